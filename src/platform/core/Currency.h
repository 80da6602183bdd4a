// TCurrency: the classic fixed-point money type, an int64 holding the value
// times 10000 (four decimal places, about +-922 337 203 685 477.5807).
//
// Arithmetic is exact where the result fits; products and quotients round
// half to even at the fourth decimal. A result beyond the range raises
// EOverflow, division by zero EZeroDivide; converting a double that is not a
// number or out of range raises ERangeError. Conversions with double are
// exact over the whole range: FromDouble rounds the double's exact binary
// value half to even at the fourth decimal, ToDouble gives the double
// nearest to the exact decimal value (no rounding of the scaled integer
// first), so every value with up to 15 significant digits survives a round
// trip through double.
#pragma once

#include <compare>
#include <cstdint>
#include <string>
#include <string_view>

namespace plat {

class TCurrency {
public:
  static constexpr int64_t kScale = 10000;

  constexpr TCurrency() = default;
  // The value `raw` / 10000.
  static constexpr TCurrency FromRaw(int64_t raw) {
    TCurrency c;
    c.fValue = raw;
    return c;
  }
  // Whole units; raises EOverflow beyond the range.
  static TCurrency FromInt(int64_t units);
  static TCurrency FromDouble(double value);
  // Text in the current number format; raises EConvertError ("'x' is not a
  // valid floating point value").
  static TCurrency FromString(const std::string& text);
  // Plain decimal text independent of the locale ("-12.5", "7"; an optional
  // sign, digits, an optional '.' and digits, nothing else), as databases
  // exchange exact numbers. Digits past the fourth decimal round half to
  // even. False when the text is not such a number or out of range.
  static bool TryFromDecimalText(std::string_view text, TCurrency& value);

  constexpr int64_t Raw() const { return fValue; }
  double ToDouble() const;
  // The shortest plain decimal text of the exact value ("-0.0001", "12.5",
  // "7"), independent of the locale; TryFromDecimalText reads it back.
  std::string ToDecimalText() const;
  // As CurrToStr: the shortest exact text ("12.5", "-0.0001").
  std::string ToString() const;

  TCurrency operator-() const;
  TCurrency operator+(TCurrency other) const;
  TCurrency operator-(TCurrency other) const;
  TCurrency operator*(TCurrency other) const;
  TCurrency operator/(TCurrency other) const;
  TCurrency operator*(int64_t factor) const;
  TCurrency operator/(int64_t divisor) const;
  TCurrency& operator+=(TCurrency other) { return *this = *this + other; }
  TCurrency& operator-=(TCurrency other) { return *this = *this - other; }
  TCurrency& operator*=(TCurrency other) { return *this = *this * other; }
  TCurrency& operator/=(TCurrency other) { return *this = *this / other; }

  constexpr auto operator<=>(const TCurrency&) const = default;

private:
  int64_t fValue = 0;
};

}  // namespace plat
