// The expression tree shared by the parser, the per-record evaluation and
// the SQL translation of filter expressions (not part of the public API).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/db/Cursor.h"
#include "platform/db/DBTypes.h"
#include "platform/db/drivers/Driver.h"

namespace plat {

enum TExprOp : uint8_t {
  eoField,  // Column, FieldType
  eoConst,  // Value (never NULL: a NULL constant only appears in = / <> NULL)
  eoAnd,
  eoOr,
  eoNot,
  eoEq,
  eoNe,
  eoLt,
  eoGt,
  eoLe,
  eoGe,
  eoIsNull,
  eoIsNotNull,
  eoPrefix,  // Left begins with the text of Right
  eoNotPrefix,
  eoAdd,
  eoSub,
  eoMul,
  eoDiv,
  eoNeg,
};

// What a node yields. Dates are day numbers (TDateTime) but compare only
// with dates.
enum TExprType : uint8_t { etBool, etNumber, etText, etDate };

struct TExprNode {
  TExprOp Op = eoConst;
  TExprType Type = etBool;
  size_t Pos = 0;  // 1-based position in the text
  int Height = 1;  // levels of the tree from here down
  // eoField: the column (FieldNo - 1) and its field type.
  int Column = -1;
  TFieldType FieldType = ftUnknown;
  std::string FieldName;
  // eoConst: the value (dvInteger, dvFloat or dvText; booleans as 0/1).
  TDbValue Value;
  // Text comparisons fold ASCII letters.
  bool NoCase = false;
  std::unique_ptr<TExprNode> Left, Right;
};

// Three-valued result of a condition.
enum TTruth : uint8_t { tvFalse, tvTrue, tvUnknown };

// Evaluates a condition node on a row of column values.
TTruth EvalCondition(const TExprNode& node, const TCursorRow& row);
// The SQL of a condition node; false when SQL cannot express it as the
// per-record evaluation does.
bool ConditionSql(const TExprNode& node, const TSqlDialect& dialect, const std::vector<TColumnDesc>& columns,
                  std::string& sql, std::vector<TDbValue>& binds);

}  // namespace plat
