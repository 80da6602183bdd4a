// The decimal form shared by the files of Format.h: every number is turned
// into sign, digit string and decimal exponent before it is laid out, so
// that doubles and currency values share the rounding and layout rules.
#pragma once

#include <string>
#include <string_view>

#include "platform/core/Currency.h"
#include "platform/core/Format.h"

namespace plat::format {

// The decimal form: value = 0.D1D2D3... x 10^Exponent.
struct TDecimal {
  bool Negative = false;
  bool NaN = false;
  bool Infinite = false;
  int Exponent = 0;
  std::string Digits;  // no leading or trailing zeros; empty for zero

  bool IsZero() const { return Digits.empty() && !NaN && !Infinite; }
};

constexpr int kDoubleDigits = 15;
constexpr int kCurrencyDigits = 19;
constexpr int kNoLimit = 9999;

TDecimal DoubleToDecimal(double value);
TDecimal CurrencyToDecimal(TCurrency value);
// Keeps at most `precision` significant digits and `decimals` digits after
// the point (kNoLimit: no limit), rounding half away from zero.
void RoundDecimal(TDecimal& d, int precision, int decimals);
// "NAN", "INF" or "-INF".
std::string SpecialText(const TDecimal& d);
// The exponent digits of a scientific text, signed ("-", or "+" when
// `plusSign`), with at least `minDigits` digits ("+003").
std::string ExponentText(int exponent, int minDigits, bool plusSign);
// Digits of the integer part (at least "0").
std::string IntegerPart(const TDecimal& d);
// The text of FloatToStrF / CurrToStrF for `format`.
std::string DecimalToText(const TDecimal& d, TFloatFormat format, int precision, int digits, int maxPrecision,
                          const TFormatSettings& fs);
// Applies a picture format; `generalText` is the value in the general
// format, used when the picture cannot show it.
std::string FormatPicture(std::string_view format, const TDecimal& value, int maxPrecision,
                          const std::string& generalText, const TFormatSettings& fs);

}  // namespace plat::format
