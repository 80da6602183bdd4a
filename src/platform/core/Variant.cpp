// TVariant conversions, comparison and arithmetic under the classic rules.
#include "platform/core/Variant.h"

#include <cmath>
#include <limits>

#include "platform/core/DateTime.h"
#include "platform/core/Exceptions.h"
#include "platform/core/MathUtils.h"
#include "platform/core/SysUtils.h"

namespace plat {

namespace {

// Each of the three helpers throws EVariantError and never returns, so a switch case can end with
// one of them instead of a return value.
[[noreturn]] void InvalidConversion() { throw EVariantError("Invalid variant type conversion"); }
[[noreturn]] void Overflow() { throw EVariantError("Variant overflow"); }
[[noreturn]] void InvalidOperation() { throw EVariantError("Invalid variant operation"); }

// Boolean counts as an integer type because its value sits in fInt as 1 or 0; AsBoolean,
// CompareValues and Arith rely on this to handle it with the integers.
bool IsIntegerType(TVarType t) {
  return t == varSmallint || t == varInteger || t == varByte || t == varInt64 || t == varBoolean;
}
// Date counts as a float because it is stored in fFloat; Arith uses this test to leave integer
// arithmetic when either side is a single, double or date.
bool IsFloatType(TVarType t) { return t == varSingle || t == varDouble || t == varDate; }

// A double rounded half to even into 64 bits; "Variant overflow" outside.
int64_t RoundChecked(double value) {
  try {
    return RoundHalfEven(value);
  } catch (const ERangeError&) {
    // The ERangeError from RoundHalfEven is turned into EVariantError, so callers only ever see
    // the variant messages.
    Overflow();
  }
}

// Text is first read as a whole integer, so values beyond double precision keep every digit.
// Otherwise it is read as a float and rounded half to even, so "2.5" gives 2 and "3.5" gives 4.
// Any other text raises "Invalid variant type conversion".
int64_t ParseInt64(const std::string& s) {
  int64_t i;
  if (TryStrToInt64(s, i)) return i;
  double d;
  if (TryStrToFloat(s, d)) return RoundChecked(d);
  InvalidConversion();
}

// Both currency helpers turn the library's overflow or range exception into "Variant overflow".
TCurrency CurrencyOfInt(int64_t value) {
  try {
    return TCurrency::FromInt(value);
  } catch (const EOverflow&) {
    Overflow();
  }
}

TCurrency CurrencyOfDouble(double value) {
  try {
    return TCurrency::FromDouble(value);
  } catch (const ERangeError&) {
    Overflow();
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// Construction.

void TVariant::CheckUInt64(uint64_t value) {
  // Only unsigned 64-bit values can exceed int64. Anything above int64 max raises instead of
  // wrapping to a negative fInt.
  if (value > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) Overflow();
}

TVariant TVariant::FromDate(double dateTime) {
  TVariant v;
  v.fType = varDate;
  v.fFloat = dateTime;
  return v;
}

TVariant TVariant::NullValue() {
  TVariant v;
  v.fType = varNull;
  return v;
}

TVariant TVariant::ArrayOf(std::initializer_list<TVariant> items) { return ArrayOf(std::vector<TVariant>(items)); }

TVariant TVariant::ArrayOf(std::vector<TVariant> items) {
  TVariant v;
  // IsArray tests only the varArray bit, and VarTypeName prints this code as "Array of Variant".
  v.fType = varArray | varVariant;
  v.fItems = std::move(items);
  return v;
}

// ---------------------------------------------------------------------------
// Conversions.

int64_t TVariant::AsInt64() const {
  switch (fType) {
    case varEmpty: return 0;
    case varSmallint:
    case varInteger:
    case varByte:
    case varInt64: return fInt;
    // A stored true of 1 reads as -1 when used as a number.
    case varBoolean: return fInt ? -1 : 0;
    case varSingle:
    case varDouble:
    case varDate: return RoundChecked(fFloat);
    case varCurrency: {
      // Raw / 10000, halves to even.
      int64_t q = fInt / TCurrency::kScale, r = fInt % TCurrency::kScale;
      // C++ division truncates toward zero, so q and r share the sign of the raw value, and twice
      // compares the remainder with half a unit. Raw 35000 gives q 3, r 5000, twice equal to
      // kScale and q odd, so the result is 4. Raw 25000 stays 2. Raw -25001 gives twice 10002, so
      // q moves from -2 to -3.
      int64_t twice = 2 * (r < 0 ? -r : r);
      if (twice > TCurrency::kScale || (twice == TCurrency::kScale && q % 2 != 0)) q += r < 0 ? -1 : 1;
      return q;
    }
    case varString: return ParseInt64(fString);
    // Null and arrays reach this default.
    default: InvalidConversion();
  }
}

int32_t TVariant::AsInteger() const {
  int64_t v = AsInt64();
  // Narrowing checks the range instead of truncating, so an Int64 of 3000000000 raises "Variant
  // overflow".
  if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()) Overflow();
  return static_cast<int32_t>(v);
}

double TVariant::AsDouble() const {
  switch (fType) {
    case varEmpty: return 0;
    case varSmallint:
    case varInteger:
    case varByte:
    case varInt64: return static_cast<double>(fInt);
    case varBoolean: return fInt ? -1 : 0;
    case varSingle:
    case varDouble:
    case varDate: return fFloat;
    case varCurrency: return TCurrency::FromRaw(fInt).ToDouble();
    case varString: {
      double d;
      if (!TryStrToFloat(fString, d)) InvalidConversion();
      return d;
    }
    default: InvalidConversion();
  }
}

bool TVariant::AsBoolean() const {
  switch (fType) {
    case varEmpty: return false;
    case varSingle:
    case varDouble:
    case varDate: return fFloat != 0;
    case varString: {
      // "True" and "False" are matched case-insensitively before any number parsing. So "true"
      // gives true, and "0.0" gives false.
      if (SameText(fString, "True")) return true;
      if (SameText(fString, "False")) return false;
      double d;
      if (!TryStrToFloat(fString, d)) InvalidConversion();
      return d != 0;
    }
    // Null shares the default path. It is neither an integer type nor currency, so it raises. The
    // other types are true when their raw fInt is nonzero, so a currency of 0.0001 is true.
    case varNull:
    default:
      if (IsIntegerType(fType) || fType == varCurrency) return fInt != 0;
      InvalidConversion();
  }
}

std::string TVariant::AsString() const {
  switch (fType) {
    case varEmpty: return std::string();
    case varSmallint:
    case varInteger:
    case varByte:
    case varInt64: return std::to_string(fInt);
    case varBoolean: return fInt ? "True" : "False";
    // Single is printed with 7 significant digits, about a float's precision; fFloat holds it
    // widened to a double.
    case varSingle: return FloatToStrF(fFloat, ffGeneral, 7, 0);
    case varDouble: return FloatToStr(fFloat);
    case varDate: return DateTimeToStr(fFloat);
    case varCurrency: return CurrToStr(TCurrency::FromRaw(fInt));
    case varString: return fString;
    default: InvalidConversion();
  }
}

TCurrency TVariant::AsCurrency() const {
  switch (fType) {
    case varEmpty: return TCurrency();
    case varSmallint:
    case varInteger:
    case varByte:
    case varInt64: return CurrencyOfInt(fInt);
    case varBoolean: return TCurrency::FromInt(fInt ? -1 : 0);
    case varSingle:
    case varDouble:
    case varDate: return CurrencyOfDouble(fFloat);
    case varCurrency: return TCurrency::FromRaw(fInt);
    case varString: {
      TCurrency c;
      if (!TryStrToCurr(fString, c)) InvalidConversion();
      return c;
    }
    default: InvalidConversion();
  }
}

double TVariant::AsDateTime() const {
  // Only strings are parsed as dates. Every other type goes through AsDouble, so a number is taken
  // directly as a date-time value.
  if (fType == varString) {
    double d;
    if (!TryStrToDateTime(fString, d)) InvalidConversion();
    return d;
  }
  return AsDouble();
}

TVariant TVariant::AsType(TVarType type) const {
  // Asking for the current type copies the value as it is and skips the range checks below.
  if (type == fType) return *this;
  switch (type) {
    // Any value, arrays included, converts to Empty or Null without its contents being read.
    case varEmpty: return TVariant();
    case varNull: return NullValue();
    case varSmallint: {
      int64_t v = AsInt64();
      // The range is checked on the 64-bit value, so 40000 raises "Variant overflow" instead of
      // wrapping to a negative int16.
      if (v < -32768 || v > 32767) Overflow();
      return TVariant(static_cast<int16_t>(v));
    }
    case varInteger: return TVariant(AsInteger());
    case varByte: {
      int64_t v = AsInt64();
      if (v < 0 || v > 255) Overflow();
      return TVariant(static_cast<uint8_t>(v));
    }
    case varInt64: return TVariant(AsInt64());
    case varSingle: {
      double d = AsDouble();
      // Infinities and NaN pass through unchanged; only finite values beyond float max, such as
      // 1e39, overflow.
      if (std::isfinite(d) && std::fabs(d) > std::numeric_limits<float>::max()) Overflow();
      return TVariant(static_cast<float>(d));
    }
    case varDouble: return TVariant(AsDouble());
    case varDate: return FromDate(AsDateTime());
    case varCurrency: return TVariant(AsCurrency());
    case varBoolean: return TVariant(AsBoolean());
    case varString: return TVariant(AsString());
    default: InvalidConversion();
  }
}

// ---------------------------------------------------------------------------
// Arrays.

const std::vector<TVariant>& TVariant::Items() const {
  // Every array access goes through this check, so indexing a non-array raises instead of reading
  // the empty fItems.
  if (!IsArray()) throw EVariantError("Variant is not an array");
  return fItems;
}

// An empty array gives a high bound of -1.
int TVariant::ArrayHighBound() const { return static_cast<int>(Items().size()) - 1; }

const TVariant& TVariant::operator[](int index) const {
  const std::vector<TVariant>& items = Items();
  if (index < 0 || static_cast<size_t>(index) >= items.size())
    throw EVariantError("Variant or safe array index out of bounds");
  return items[static_cast<size_t>(index)];
}

TVariant& TVariant::operator[](int index) {
  // The non-const overload reuses the const bounds check. Casting away const is valid because this
  // object is not const.
  return const_cast<TVariant&>(static_cast<const TVariant&>(*this)[index]);
}

// ---------------------------------------------------------------------------
// Comparison.

namespace {

// -1, 0 or 1; both values are neither Null nor arrays.
int CompareValues(const TVariant& a, const TVariant& b) {
  TVarType ta = a.VarType(), tb = b.VarType();
  auto sign = [](auto x, auto y) { return x < y ? -1 : (x > y ? 1 : 0); };
  if (ta == varString && tb == varString) {
    // AnsiCompareStr may return any magnitude, so it is reduced to -1, 0 or 1.
    int c = AnsiCompareStr(a.StringRef(), b.StringRef());
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
  }
  // Unassigned against text is the empty string.
  if ((ta == varString && tb == varEmpty) || (ta == varEmpty && tb == varString))
    return sign(a.AsString(), b.AsString());
  // Once either side is a date, both sides compare as date-times, so a string against a date is
  // parsed as a date.
  if (ta == varDate || tb == varDate) return sign(a.AsDateTime(), b.AsDateTime());
  // Integers and Unassigned compare exactly as int64. This avoids the precision loss that doubles
  // have above 2^53.
  if ((IsIntegerType(ta) || ta == varEmpty) && (IsIntegerType(tb) || tb == varEmpty))
    return sign(a.AsInt64(), b.AsInt64());
  // Currency against currency or an integer compares exactly.
  auto exact = [](TVarType t) { return t == varCurrency || IsIntegerType(t) || t == varEmpty; };
  // Currency and integers are compared exactly in currency. If an integer is too large for
  // currency, AsCurrency raises, and the comparison falls through to doubles.
  if ((ta == varCurrency || tb == varCurrency) && exact(ta) && exact(tb)) {
    try {
      return sign(a.AsCurrency(), b.AsCurrency());
    } catch (const EVariantError&) {
      // An integer beyond the currency range: compare as doubles.
    }
  }
  // Everything left compares as double, including a string against a number. Text that is not a
  // number raises here.
  return sign(a.AsDouble(), b.AsDouble());
}

}  // namespace

bool TVariant::operator==(const TVariant& other) const {
  if (IsArray() || other.IsArray()) InvalidOperation();
  // Null equals only Null. Null against anything else is simply unequal, not an error.
  if (IsNull() || other.IsNull()) return IsNull() && other.IsNull();
  return CompareValues(*this, other) == 0;
}

bool TVariant::operator<(const TVariant& other) const {
  if (IsArray() || other.IsArray()) InvalidOperation();
  // Null sorts below every non-Null value, and Null < Null is false.
  if (IsNull() || other.IsNull()) return IsNull() && !other.IsNull();
  return CompareValues(*this, other) < 0;
}

// ---------------------------------------------------------------------------
// Arithmetic.

namespace {

enum TArith { opAdd, opSub, opMul, opDiv };

TVariant Arith(const TVariant& a, const TVariant& b, TArith op) {
  if (a.IsArray() || b.IsArray()) InvalidOperation();
  // Null propagates before any conversion, so Null + "x" is Null.
  if (a.IsNull() || b.IsNull()) return Null();
  TVarType ta = a.VarType(), tb = b.VarType();
  // Concatenation happens only when both sides are strings or Unassigned and at least one is a
  // string. So "a" + Unassigned gives "a", while "1" + 2 goes on to numeric addition and gives the
  // double 3.
  if (op == opAdd && (ta == varString || ta == varEmpty) && (tb == varString || tb == varEmpty) &&
      (ta == varString || tb == varString))
    return TVariant(a.AsString() + b.AsString());
  // Division converts both sides to double first, so 7 / 2 gives 3.5. A zero divisor raises
  // EZeroDivide even when the dividend is zero.
  if (op == opDiv) {
    double divisor = b.AsDouble();
    if (divisor == 0) throw EZeroDivide("Floating point division by zero");
    return TVariant(a.AsDouble() / divisor);
  }
  bool anyDate = ta == varDate || tb == varDate;
  // Strings count as floats, so text used with - or * is parsed as a double.
  bool anyFloat = IsFloatType(ta) || IsFloatType(tb) || ta == varString || tb == varString;
  bool anyCurrency = ta == varCurrency || tb == varCurrency;
  if (!anyFloat && !anyCurrency) {
    int64_t x = a.AsInt64(), y = b.AsInt64(), r;
    bool overflow = op == opAdd ? __builtin_add_overflow(x, y, &r)
                    : op == opSub ? __builtin_sub_overflow(x, y, &r)
                                  : __builtin_mul_overflow(x, y, &r);
    if (!overflow) {
      // The result is Integer when it fits 32 bits and neither operand is Int64. Adding the
      // Integers 2000000000 and 2000000000 gives the Int64 4000000000.
      if (r >= std::numeric_limits<int32_t>::min() && r <= std::numeric_limits<int32_t>::max() &&
          ta != varInt64 && tb != varInt64)
        return TVariant(static_cast<int32_t>(r));
      return TVariant(r);
    }
    // When the 64-bit result overflows, the currency branch is skipped. Int64 max + 1 therefore
    // yields a double.
    anyFloat = true;  // beyond 64 bits: continue in floating point
  }
  if (anyCurrency && !anyFloat) {
    try {
      // Both sides are converted to currency. An overflow in the currency operation becomes
      // "Variant overflow".
      TCurrency x = a.AsCurrency(), y = b.AsCurrency();
      return TVariant(op == opAdd ? x + y : op == opSub ? x - y : x * y);
    } catch (const EOverflow&) {
      Overflow();
    }
  }
  double x = a.AsDouble(), y = b.AsDouble();
  double r = op == opAdd ? x + y : op == opSub ? x - y : x * y;
  // A date plus or minus a number stays a date. Date minus date, and any multiplication, give a
  // plain double.
  if (anyDate && op != opMul && !(ta == varDate && tb == varDate && op == opSub)) return TVariant::FromDate(r);
  return TVariant(r);
}

}  // namespace

TVariant TVariant::operator+(const TVariant& other) const { return Arith(*this, other, opAdd); }
TVariant TVariant::operator-(const TVariant& other) const { return Arith(*this, other, opSub); }
TVariant TVariant::operator*(const TVariant& other) const { return Arith(*this, other, opMul); }
TVariant TVariant::operator/(const TVariant& other) const { return Arith(*this, other, opDiv); }
// Negation is computed as 0 - x. The Integer -2147483648 becomes the Int64 2147483648, a true
// Boolean becomes the Integer 1, and Null stays Null.
TVariant TVariant::operator-() const { return Arith(TVariant(0), *this, opSub); }

// ---------------------------------------------------------------------------
// Free routines.

TVariant Null() { return TVariant::NullValue(); }
TVariant Unassigned() { return TVariant(); }
bool VarIsNull(const TVariant& v) { return v.IsNull(); }
bool VarIsEmpty(const TVariant& v) { return v.IsEmpty(); }
bool VarIsArray(const TVariant& v) { return v.IsArray(); }
TVarType VarType(const TVariant& v) { return v.VarType(); }
// Null gives empty text, but arrays still raise through AsString.
std::string VarToStr(const TVariant& v) { return v.IsNull() ? std::string() : v.AsString(); }
TVariant VarArrayOf(std::initializer_list<TVariant> items) { return TVariant::ArrayOf(items); }
int VarArrayHighBound(const TVariant& v) { return v.ArrayHighBound(); }
TVariant VarAsType(const TVariant& v, TVarType type) { return v.AsType(type); }

std::string VarTypeName(TVarType type) {
  // The array bit is stripped and the element type is named recursively.
  if (type & varArray) return "Array of " + VarTypeName(static_cast<TVarType>(type & varTypeMask));
  switch (type) {
    case varEmpty: return "Empty";
    case varNull: return "Null";
    case varSmallint: return "Smallint";
    case varInteger: return "Integer";
    case varSingle: return "Single";
    case varDouble: return "Double";
    case varCurrency: return "Currency";
    case varDate: return "Date";
    case varBoolean: return "Boolean";
    case varVariant: return "Variant";
    case varByte: return "Byte";
    case varInt64: return "Int64";
    case varString: return "String";
    default: return "Unknown";
  }
}

TFormatArg FormatArgOf(const TVariant& v) {
  switch (v.VarType()) {
    case varSmallint:
    case varInteger:
    case varByte:
    // Booleans are passed as the integers -1 or 0. AsInteger cannot overflow for these four types.
    case varBoolean: return MakeFormatArg(v.AsInteger());
    case varInt64: return MakeFormatArg(v.AsInt64());
    case varSingle:
    case varDouble:
    case varDate: return MakeFormatArg(v.AsDouble());
    case varCurrency: return MakeFormatArg(v.AsCurrency());
    case varString: return MakeFormatArg(std::string_view(v.StringRef()));
    // Arrays also take this path.
    default: return MakeFormatArg(std::string_view());  // Null and Unassigned: no text
  }
}

}  // namespace plat
