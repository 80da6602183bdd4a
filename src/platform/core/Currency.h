// TCurrency: the classic fixed-point money type, an int64 holding the value
// times 10000 (four decimal places, about +-922 337 203 685 477.5807).
//
// Arithmetic is exact where the result fits; products and quotients round
// half to even at the fourth decimal. A result beyond the range raises
// EOverflow, division by zero EZeroDivide; converting a double that is not a
// number or out of range raises ERangeError. Conversion from double rounds
// half to even.
#pragma once

#include <compare>
#include <cstdint>
#include <string>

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

  constexpr int64_t Raw() const { return fValue; }
  double ToDouble() const { return static_cast<double>(fValue) / kScale; }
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
