// Translation of filter expressions into SQL conditions for a table cursor.
// Only what SQL evaluates exactly as the per-record evaluation does is
// translated: comparisons of a stored field with a constant, IS [NOT] NULL,
// prefix matches, Boolean fields, and AND / OR / NOT of those. Every
// constant becomes a bound value; no text of the expression reaches the
// statement except the quoted column names.
#include <cmath>

#include "platform/core/Text.h"
#include "platform/db/ExprParserPrivate.h"

namespace plat {

namespace {

bool IsIntegerType(TFieldType t) { return t == ftSmallint || t == ftInteger || t == ftWord || t == ftAutoInc; }

// Fields whose stored form compares in SQL as their values do here.
bool Translatable(const TExprNode& field, const std::vector<TColumnDesc>& columns) {
  if (field.Op != eoField || field.Column < 0 || static_cast<size_t>(field.Column) >= columns.size()) return false;
  // Memos may be stored as blobs, which do not compare with text.
  return field.FieldType != ftMemo && field.FieldType != ftFmtMemo;
}

// Text that every server takes as a bound value and compares to its end:
// valid UTF-8 without NUL bytes (LIKE patterns end at a NUL; servers refuse
// both). Other text is compared per record.
bool SafeText(const std::string& s) {
  size_t i = 0, n = s.size();
  while (i < n) {
    auto c = static_cast<unsigned char>(s[i]);
    if (c == 0) return false;
    size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    if (len == 0 || i + len > n) return false;
    uint32_t cp = len == 1 ? c : c & (0x7F >> len);
    for (size_t k = 1; k < len; ++k) {
      auto d = static_cast<unsigned char>(s[i + k]);
      if ((d & 0xC0) != 0x80) return false;
      cp = cp << 6 | (d & 0x3F);
    }
    // Overlong forms, surrogates and values past the last code point.
    if ((len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000) || cp > 0x10FFFF ||
        (cp >= 0xD800 && cp <= 0xDFFF))
      return false;
    i += len;
  }
  return true;
}

std::string Column(const TExprNode& field, const TSqlDialect& dialect, const std::vector<TColumnDesc>& columns) {
  return dialect.QuoteIdent(columns[static_cast<size_t>(field.Column)].Name);
}

TExprOp Mirror(TExprOp op) {
  switch (op) {
    case eoLt: return eoGt;
    case eoGt: return eoLt;
    case eoLe: return eoGe;
    case eoGe: return eoLe;
    default: return op;
  }
}

const char* OpSql(TExprOp op) {
  switch (op) {
    case eoEq: return " = ";
    case eoNe: return " <> ";
    case eoLt: return " < ";
    case eoGt: return " > ";
    case eoLe: return " <= ";
    default: return " >= ";
  }
}

bool CompareSql(const TExprNode& n, const TSqlDialect& dialect, const std::vector<TColumnDesc>& columns,
                std::string& sql, std::vector<TDbValue>& binds) {
  const TExprNode* field = n.Left.get();
  const TExprNode* constant = n.Right.get();
  TExprOp op = n.Op;
  if (field->Op == eoConst) {
    std::swap(field, constant);
    op = Mirror(op);
  }
  if (constant->Op != eoConst || !Translatable(*field, columns)) return false;
  if (constant->Value.Kind == dvText && !SafeText(constant->Value.Bytes)) return false;
  std::string column = Column(*field, dialect, columns);
  TDbValue value = constant->Value;
  std::string param = "?";
  if (value.Kind == dvFloat) {
    // A date field stores whole days: a constant with a time of day is
    // left to the per-record path, where it compares as given.
    if (field->FieldType == ftDate && value.Float != std::floor(value.Float)) return false;
    // An integer column would take a fractional constant as an integer.
    if (IsIntegerType(field->FieldType) && value.Float != std::floor(value.Float))
      param = "CAST(? AS DOUBLE PRECISION)";
  }
  if (n.NoCase) {
    column = dialect.NoCase(column);
    value.Bytes = LowerCase(value.Bytes);
  }
  sql = column + OpSql(op) + param;
  binds.push_back(value);
  return true;
}

}  // namespace

bool ConditionSql(const TExprNode& n, const TSqlDialect& dialect, const std::vector<TColumnDesc>& columns,
                  std::string& sql, std::vector<TDbValue>& binds) {
  switch (n.Op) {
    case eoAnd:
    case eoOr: {
      std::string a, b;
      if (!ConditionSql(*n.Left, dialect, columns, a, binds)) return false;
      if (!ConditionSql(*n.Right, dialect, columns, b, binds)) return false;
      sql = "(" + a + (n.Op == eoAnd ? " AND " : " OR ") + b + ")";
      return true;
    }
    case eoNot: {
      std::string a;
      if (!ConditionSql(*n.Left, dialect, columns, a, binds)) return false;
      sql = "(NOT " + a + ")";
      return true;
    }
    case eoIsNull:
    case eoIsNotNull:
      if (!Translatable(*n.Left, columns)) return false;
      sql = Column(*n.Left, dialect, columns) + (n.Op == eoIsNull ? " IS NULL" : " IS NOT NULL");
      return true;
    case eoPrefix:
    case eoNotPrefix: {
      if (!Translatable(*n.Left, columns) || !SafeText(n.Right->Value.Bytes)) return false;
      std::string match = dialect.PrefixMatch(Column(*n.Left, dialect, columns), n.Right->Value.Bytes, n.NoCase, binds);
      sql = n.Op == eoPrefix ? match : "(NOT " + match + ")";
      return true;
    }
    case eoEq:
    case eoNe:
    case eoLt:
    case eoGt:
    case eoLe:
    case eoGe: return CompareSql(n, dialect, columns, sql, binds);
    case eoField:
      if (n.Type != etBool || !Translatable(n, columns)) return false;
      sql = Column(n, dialect, columns) + " = ?";
      binds.push_back(TDbValue::Integer(1));
      return true;
    case eoConst:
      if (n.Type != etBool || n.Value.IsNull()) return false;
      sql = n.Value.Int != 0 ? "(1 = 1)" : "(1 = 0)";
      return true;
    default: return false;
  }
}

}  // namespace plat
