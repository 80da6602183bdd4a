// TCurrency arithmetic and conversions. Intermediate products use 128-bit
// integers, so every result that fits the range is exact or correctly rounded.
#include "platform/core/Currency.h"

#include <cmath>
#include <limits>

#include "platform/core/Exceptions.h"
#include "platform/core/Format.h"
#include "platform/core/MathUtils.h"

namespace plat {

namespace {

using Int128 = __int128;

[[noreturn]] void Overflow() { throw EOverflow("Currency value out of range"); }

TCurrency Checked(Int128 raw) {
  if (raw > std::numeric_limits<int64_t>::max() || raw < std::numeric_limits<int64_t>::min()) Overflow();
  return TCurrency::FromRaw(static_cast<int64_t>(raw));
}

// numerator / denominator rounded half to even.
Int128 DivideHalfEven(Int128 numerator, Int128 denominator) {
  Int128 q = numerator / denominator;
  Int128 r = numerator % denominator;
  if (r == 0) return q;
  Int128 twice = (r < 0 ? -r : r) * 2;
  Int128 d = denominator < 0 ? -denominator : denominator;
  bool negative = (numerator < 0) != (denominator < 0);
  if (twice > d || (twice == d && (q % 2 != 0))) q += negative ? -1 : 1;
  return q;
}

}  // namespace

TCurrency TCurrency::FromInt(int64_t units) { return Checked(static_cast<Int128>(units) * kScale); }

TCurrency TCurrency::FromDouble(double value) {
  double scaled = value * kScale;
  // 2^63 is exactly representable; anything at or beyond it does not fit.
  if (!std::isfinite(scaled) || scaled >= 9223372036854775808.0 || scaled < -9223372036854775808.0)
    throw ERangeError("Value " + FloatToStr(value) + " is out of the Currency range");
  return FromRaw(RoundHalfEven(scaled));
}

TCurrency TCurrency::FromString(const std::string& text) { return StrToCurr(text); }

std::string TCurrency::ToString() const { return CurrToStr(*this); }

TCurrency TCurrency::operator-() const { return Checked(-static_cast<Int128>(fValue)); }

TCurrency TCurrency::operator+(TCurrency other) const {
  return Checked(static_cast<Int128>(fValue) + other.fValue);
}

TCurrency TCurrency::operator-(TCurrency other) const {
  return Checked(static_cast<Int128>(fValue) - other.fValue);
}

TCurrency TCurrency::operator*(TCurrency other) const {
  return Checked(DivideHalfEven(static_cast<Int128>(fValue) * other.fValue, kScale));
}

TCurrency TCurrency::operator/(TCurrency other) const {
  if (other.fValue == 0) throw EZeroDivide("Floating point division by zero");
  return Checked(DivideHalfEven(static_cast<Int128>(fValue) * kScale, other.fValue));
}

TCurrency TCurrency::operator*(int64_t factor) const { return Checked(static_cast<Int128>(fValue) * factor); }

TCurrency TCurrency::operator/(int64_t divisor) const {
  if (divisor == 0) throw EZeroDivide("Floating point division by zero");
  return Checked(DivideHalfEven(fValue, divisor));
}

}  // namespace plat
