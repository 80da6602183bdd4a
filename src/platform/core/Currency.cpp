// TCurrency arithmetic and conversions. Intermediate products use 128-bit
// integers, so every result that fits the range is exact or correctly rounded.
#include "platform/core/Currency.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "platform/core/Exceptions.h"
#include "platform/core/Format.h"

namespace plat {

namespace {

using Int128 = __int128;

[[noreturn]] void Overflow() { throw EOverflow("Currency value out of range"); }

// Narrows a 128-bit intermediate back to int64 and raises EOverflow outside that range; each
// arithmetic operator below routes its result through here.
TCurrency Checked(Int128 raw) {
  if (raw > std::numeric_limits<int64_t>::max() || raw < std::numeric_limits<int64_t>::min()) Overflow();
  return TCurrency::FromRaw(static_cast<int64_t>(raw));
}

// numerator / denominator rounded half to even.
Int128 DivideHalfEven(Int128 numerator, Int128 denominator) {
  // C++ division truncates toward zero and the remainder takes the numerator's sign, so the test
  // compares twice the magnitude of r with the magnitude of d. Examples: 25/10 gives q 2 and a
  // tie, and 2 is even, so it stays 2. 35/10 gives q 3, which is odd, so it becomes 4. -35/10
  // gives q -3 and becomes -4.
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

// Whole units are scaled by 10000, so 5 becomes raw 50000.
TCurrency TCurrency::FromInt(int64_t units) { return Checked(static_cast<Int128>(units) * kScale); }

TCurrency TCurrency::FromDouble(double value) {
  if (!std::isfinite(value)) throw ERangeError("Value " + FloatToStr(value) + " is out of the Currency range");
  // value = mantissa * 2^exponent exactly, with a 53-bit integer mantissa;
  // the scaled value mantissa * 10000 * 2^exponent is then rounded in
  // 128-bit integers, so no digit is lost on the way.
  int exponent = 0;
  // frexp returns a fraction in [0.5, 1) and ldexp by 53 makes it an exact integer. For 1.5:
  // fraction 0.75 and exponent 1, then exponent becomes -52, so raw is 0.75 * 2^53 * 10000 / 2^52
  // = 15000. Zero gives mantissa 0 and raw 0.
  double fraction = std::frexp(value, &exponent);
  auto mantissa = static_cast<int64_t>(std::ldexp(fraction, 53));
  exponent -= 53;
  Int128 scaled = static_cast<Int128>(mantissa) * kScale;
  Int128 raw = 0;
  if (exponent >= 0) {
    // Above this shift the product would exceed the int64 range for any nonzero mantissa.
    if (exponent > 62) throw ERangeError("Value " + FloatToStr(value) + " is out of the Currency range");
    raw = scaled << exponent;
  } else if (exponent > -120) {
    raw = DivideHalfEven(scaled, static_cast<Int128>(1) << -exponent);
  }
  if (raw > std::numeric_limits<int64_t>::max() || raw < std::numeric_limits<int64_t>::min())
    throw ERangeError("Value " + FloatToStr(value) + " is out of the Currency range");
  return FromRaw(static_cast<int64_t>(raw));
}

double TCurrency::ToDouble() const {
  // The exact decimal text read back gives the correctly rounded double.
  std::string text = ToDecimalText();
  double result = 0;
  std::from_chars(text.data(), text.data() + text.size(), result);
  return result;
}

std::string TCurrency::ToDecimalText() const {
  bool negative = fValue < 0;
  // Negating in unsigned arithmetic also handles the int64 minimum, whose negation does not fit
  // int64.
  uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(fValue) : static_cast<uint64_t>(fValue);
  std::string text = std::to_string(magnitude / kScale);
  auto fraction = static_cast<unsigned>(magnitude % kScale);
  if (fraction != 0) {
    // Adding kScale forces four digits: fraction 5 gives "10005" and then "0005". Trailing zeros
    // are then dropped, so raw -125000 prints "-12.5".
    std::string digits = std::to_string(fraction + kScale).substr(1);  // four digits with leading zeros
    while (digits.back() == '0') digits.pop_back();
    text += '.' + digits;
  }
  return negative ? '-' + text : text;
}

bool TCurrency::TryFromDecimalText(std::string_view text, TCurrency& value) {
  size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  Int128 raw = 0;
  int digits = 0, decimals = 0;
  bool point = false, roundUp = false, sticky = false;
  int roundDigit = -1;  // the fifth decimal, deciding the rounding
  for (; i < text.size(); ++i) {
    char c = text[i];
    if (c == '.' && !point) {
      point = true;
      continue;
    }
    if (c < '0' || c > '9') return false;
    ++digits;
    // Only four decimals enter raw. The fifth digit decides the rounding, and any later nonzero
    // digit marks an exact half as above half. "0.12345" keeps 1234 because it is even, while
    // "0.12355" becomes 1236.
    if (point && decimals >= 4) {
      if (roundDigit < 0)
        roundDigit = c - '0';
      else if (c != '0')
        sticky = true;
      continue;
    }
    raw = raw * 10 + (c - '0');
    if (point) ++decimals;
    // Stops a long run of digits early. The exact range check comes after the sign is applied.
    if (raw > (static_cast<Int128>(1) << 64)) return false;
  }
  // Rejects "", "-" and ".", but accepts "5." and ".5".
  if (digits == 0) return false;
  // Scales to four decimals: "12.5" gives 125 and then 125000.
  for (; decimals < 4; ++decimals) raw *= 10;
  // The parity is taken on the magnitude before the sign, so rounding is symmetric around zero.
  if (roundDigit > 5 || (roundDigit == 5 && (sticky || raw % 2 != 0))) roundUp = true;
  if (roundUp) ++raw;
  if (negative) raw = -raw;
  if (raw > std::numeric_limits<int64_t>::max() || raw < std::numeric_limits<int64_t>::min()) return false;
  value = FromRaw(static_cast<int64_t>(raw));
  return true;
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
  // Both raw values carry the 10000 scale, so the product is divided once by kScale. For 1.5 *
  // 2.5: 15000 * 25000 / 10000 = 37500, which is 3.75.
  return Checked(DivideHalfEven(static_cast<Int128>(fValue) * other.fValue, kScale));
}

TCurrency TCurrency::operator/(TCurrency other) const {
  if (other.fValue == 0) throw EZeroDivide("Floating point division by zero");
  // The dividend is scaled up first so the quotient keeps four decimals. For 1/3: 100000000 /
  // 30000 rounds to 3333.
  return Checked(DivideHalfEven(static_cast<Int128>(fValue) * kScale, other.fValue));
}

// An integer factor carries no scale, so the raw value is multiplied directly.
TCurrency TCurrency::operator*(int64_t factor) const { return Checked(static_cast<Int128>(fValue) * factor); }

TCurrency TCurrency::operator/(int64_t divisor) const {
  if (divisor == 0) throw EZeroDivide("Floating point division by zero");
  // Divides the raw value directly. Raw 10000 / 3 gives 3333.
  return Checked(DivideHalfEven(fValue, divisor));
}

}  // namespace plat
