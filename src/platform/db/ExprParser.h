// Filter expressions: the parser of the classic filter syntax and the
// compiled expression it produces.
//
// Design note
// -----------
// TExprParser reads a filter text for one dataset with a hand-written
// recursive-descent parser. Field names are bare (Name) or bracketed
// ([Last Name], anything but ']' inside); strings are single-quoted with a
// doubled quote inside; numbers; NULL, TRUE and FALSE; the comparisons
// = <> < > <= >=, IS [NOT] NULL, AND, OR, NOT, parentheses and + - * / on
// numbers. A quoted constant compared with a date, time or date-time field
// is read as a date (the locale's format, or yyyy-mm-dd [hh:nn[:ss]]). A
// string constant ending in '*' compared with = or <> matches by prefix
// unless foNoPartialCompare is set; foCaseInsensitive compares strings with
// ASCII letters folded. "= NULL" and "<> NULL" mean IS NULL and IS NOT NULL.
//
// The whole text is parsed and type-checked before anything is returned:
// errors raise EDatabaseError naming the 1-based position and the problem
// ("Field 'Nmae' not found", "Operator expected at 12"), so a broken text
// is never partly applied.
//
// Comparisons follow SQL's three-valued logic: a comparison with a blank
// (NULL) value is unknown, NOT of unknown is unknown, and a record is kept
// only when the whole expression is true. So the same expression gives the
// same records whether a cursor evaluates it per record (Matches) or runs it
// inside its SQL (SqlCondition); every constant goes to SQL as a bound value.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/db/DBTypes.h"
#include "platform/db/Engine.h"

namespace plat {

class TDataSet;
class TField;
struct TExprNode;

// The compiled filter expression that DbiAddFilter accepts. Copies share
// the immutable tree.
class TFilterExpr final : public TCANExpr {
public:
  TFilterExpr(std::shared_ptr<const TExprNode> root, std::string text);
  ~TFilterExpr() override;

  bool Matches(hDBICur cursor, const TCursorRow& record) const override;
  std::unique_ptr<TCANExpr> Clone() const override;
  bool SqlCondition(const TSqlDialect& dialect, const std::vector<TColumnDesc>& columns,
                    TSqlCondition& condition) const override;
  // Matches on a row of column values (the data fields by FieldNo - 1).
  bool MatchesRow(const TCursorRow& record) const;
  const std::string& Text() const { return fText; }

private:
  std::shared_ptr<const TExprNode> fRoot;
  std::string fText;
};

class TExprParser {
public:
  // Parses `text` against the fields of `dataSet`; raises EDatabaseError on
  // any syntax or type error.
  TExprParser(TDataSet* dataSet, const std::string& text, TFilterOptions options);
  ~TExprParser();
  TExprParser(const TExprParser&) = delete;
  TExprParser& operator=(const TExprParser&) = delete;

  // The compiled expression, owned by the parser (DbiAddFilter keeps a copy).
  const TCANExpr* FilterData() const { return fExpr.get(); }
  const TFilterExpr& Expr() const { return *fExpr; }

private:
  std::unique_ptr<TFilterExpr> fExpr;
};

// The search of Locate as a compiled expression: every field equals its
// value (a NULL value: the field is blank); loPartialKey matches string
// fields by prefix. nullptr when a field is not a stored field of a type
// the expressions compare, or when loCaseInsensitive must fold letters
// beyond ASCII (the caller then searches record by record).
std::unique_ptr<TFilterExpr> LocateExpr(const std::vector<TField*>& fields, const std::vector<TDbValue>& values,
                                        TLocateOptions options);

}  // namespace plat
