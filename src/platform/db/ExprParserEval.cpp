// Per-record evaluation of filter expressions, in SQL's three-valued logic
// so that it keeps exactly the records the SQL translation selects.
#include <cmath>
#include <cstdlib>

#include "platform/core/Text.h"
#include "platform/db/ExprParserPrivate.h"

namespace plat {

namespace {

// Maps a condition's truth to a value. Unknown becomes a blank value, so a condition used inside
// arithmetic or IS NULL acts like a NULL operand. True and false become 1 and 0.
TDbValue Truth(TTruth t) { return t == tvUnknown ? TDbValue() : TDbValue::Integer(t == tvTrue ? 1 : 0); }

// A stored value in the kind its expression type compares in.
TDbValue FieldValue(const TExprNode& n, const TCursorRow& row) {
  // A column index outside the row yields a blank value, so any comparison on it becomes unknown
  // instead of reading past the vector.
  if (n.Column < 0 || static_cast<size_t>(n.Column) >= row.Values.size()) return {};
  const TDbValue& v = row.Values[static_cast<size_t>(n.Column)];
  switch (n.Type) {
    case etText:
      // Blob bytes are rewrapped as text, so string comparison and prefix matching see the same
      // bytes.
      if (v.Kind == dvBlob) return TDbValue::Text(v.Bytes);
      return v;
    case etNumber:
    case etDate:
      // Exact numerics may arrive as decimal text.
      if (v.Kind == dvText || v.Kind == dvBlob) {
        char* end = nullptr;
        // Only a leading number is read, and a value with no digits becomes blank. For example,
        // "12.50" gives 12.5, "12abc" gives 12 and "abc" gives blank.
        double d = std::strtod(v.Bytes.c_str(), &end);
        return end != v.Bytes.c_str() ? TDbValue::Real(d) : TDbValue();
      }
      return v;
    case etBool:
      // A float is reduced to 0 or 1, so a Boolean stored as 2.0 compares equal to the constant
      // TRUE (1).
      if (v.Kind == dvFloat) return TDbValue::Integer(v.Float != 0 ? 1 : 0);
      return v;
  }
  return v;
}

double AsDouble(const TDbValue& v) { return v.Kind == dvInteger ? static_cast<double>(v.Int) : v.Float; }

TDbValue Arithmetic(TExprOp op, const TDbValue& a, const TDbValue& b) {
  if (a.IsNull() || b.IsNull()) return {};
  // Integer +, - and * stay exact unless they overflow. INT64_MAX + 1 overflows and falls through
  // to the double arithmetic below. Division always uses doubles, so 7 / 2 gives 3.5.
  if (a.Kind == dvInteger && b.Kind == dvInteger && op != eoDiv) {
    int64_t r = 0;
    bool overflow = op == eoAdd   ? __builtin_add_overflow(a.Int, b.Int, &r)
                    : op == eoSub ? __builtin_sub_overflow(a.Int, b.Int, &r)
                                  : __builtin_mul_overflow(a.Int, b.Int, &r);
    if (!overflow) return TDbValue::Integer(r);
  }
  double x = AsDouble(a), y = AsDouble(b), r = 0;
  switch (op) {
    case eoAdd: r = x + y; break;
    case eoSub: r = x - y; break;
    case eoMul: r = x * y; break;
    default:
      // Division by zero has no value, like a blank field.
      if (y == 0) return {};
      r = x / y;
  }
  // Infinite or NaN results are blank, e.g. 1e308 * 10.
  return std::isfinite(r) ? TDbValue::Real(r) : TDbValue();
}

TDbValue EvalValue(const TExprNode& n, const TCursorRow& row) {
  switch (n.Op) {
    case eoField: return FieldValue(n, row);
    case eoConst: return n.Value;
    case eoAdd:
    case eoSub:
    case eoMul:
    case eoDiv: return Arithmetic(n.Op, EvalValue(*n.Left, row), EvalValue(*n.Right, row));
    case eoNeg: {
      TDbValue v = EvalValue(*n.Left, row);
      // Negating INT64_MIN would overflow int64, so that one value is negated as a real. A blank
      // or text operand yields blank.
      if (v.Kind == dvInteger && v.Int != INT64_MIN) return TDbValue::Integer(-v.Int);
      if (v.Kind == dvInteger) return TDbValue::Real(-static_cast<double>(v.Int));
      if (v.Kind == dvFloat) return TDbValue::Real(-v.Float);
      return {};
    }
    // Condition operators used as values pass through Truth.
    default: return Truth(EvalCondition(n, row));
  }
}

bool HasPrefix(const std::string& s, const std::string& prefix, bool noCase) {
  // Bytes are compared, with only ASCII letters folded, so "Smith" has the prefix "sm" only when
  // NoCase is set.
  if (s.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    char a = s[i], b = prefix[i];
    if (noCase) {
      a = AsciiLower(a);
      b = AsciiLower(b);
    }
    if (a != b) return false;
  }
  return true;
}

}  // namespace

TTruth EvalCondition(const TExprNode& n, const TCursorRow& row) {
  switch (n.Op) {
    case eoAnd: {
      TTruth a = EvalCondition(*n.Left, row);
      // False wins over unknown. False AND unknown is false, while true AND unknown is unknown.
      if (a == tvFalse) return tvFalse;
      TTruth b = EvalCondition(*n.Right, row);
      if (b == tvFalse) return tvFalse;
      return a == tvTrue && b == tvTrue ? tvTrue : tvUnknown;
    }
    case eoOr: {
      TTruth a = EvalCondition(*n.Left, row);
      // True wins over unknown. True OR unknown is true, while false OR unknown is unknown.
      if (a == tvTrue) return tvTrue;
      TTruth b = EvalCondition(*n.Right, row);
      if (b == tvTrue) return tvTrue;
      return a == tvFalse && b == tvFalse ? tvFalse : tvUnknown;
    }
    case eoNot: {
      TTruth a = EvalCondition(*n.Left, row);
      return a == tvUnknown ? tvUnknown : (a == tvTrue ? tvFalse : tvTrue);
    }
    case eoIsNull:
    case eoIsNotNull: {
      // IS NULL and IS NOT NULL never yield unknown; a blank operand is simply tested.
      bool null = EvalValue(*n.Left, row).IsNull();
      return null == (n.Op == eoIsNull) ? tvTrue : tvFalse;
    }
    case eoPrefix:
    case eoNotPrefix: {
      TDbValue a = EvalValue(*n.Left, row);
      if (a.IsNull()) return tvUnknown;
      // The prefix is the constant value stored in Right; Right is not evaluated per record.
      bool has = HasPrefix(a.Bytes, n.Right->Value.Bytes, n.NoCase);
      return has == (n.Op == eoPrefix) ? tvTrue : tvFalse;
    }
    case eoEq:
    case eoNe:
    case eoLt:
    case eoGt:
    case eoLe:
    case eoGe: {
      TDbValue a = EvalValue(*n.Left, row), b = EvalValue(*n.Right, row);
      // Any blank operand makes even = unknown, so blank = blank never keeps a record.
      if (a.IsNull() || b.IsNull()) return tvUnknown;
      int c = CompareDbValues(a, b, n.NoCase);
      bool r = n.Op == eoEq   ? c == 0
               : n.Op == eoNe ? c != 0
               : n.Op == eoLt ? c < 0
               : n.Op == eoGt ? c > 0
               : n.Op == eoLe ? c <= 0
                              : c >= 0;
      return r ? tvTrue : tvFalse;
    }
    default: {
      // A Boolean field or constant used as a condition.
      TDbValue v = EvalValue(n, row);
      // A nonzero value counts as true, e.g. 1 or 0.5.
      if (v.IsNull()) return tvUnknown;
      return AsDouble(v) != 0 ? tvTrue : tvFalse;
    }
  }
}

}  // namespace plat
