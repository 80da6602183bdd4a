// Number formatting: the settings, the decimal form every number goes
// through, and FloatToStr, CurrToStr, FormatFloat and FormatCurr. Picture
// formats are applied in FormatPicture.cpp, Format's directives in
// FormatArgs.cpp, text is parsed in FormatParse.cpp.
//
// Every floating-point text goes through one decimal form (TDecimal: sign,
// digit string, decimal exponent) so that doubles and currency values share
// the rounding and layout rules: a double contributes its 15 significant
// digits (correctly rounded from binary), a currency value its exact digits.
#include "platform/core/Format.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>
#include <vector>

#include "platform/core/Exceptions.h"
#include "platform/core/FormatPrivate.h"
#include "platform/core/SysUtils.h"

namespace plat {

// ---------------------------------------------------------------------------
// Settings.

TFormatSettings& FormatSettings() {
  // This is a function-local static, created on first call and shared by every caller; each
  // routine without a settings argument reads it.
  static TFormatSettings settings;
  return settings;
}

TFormatSettings DefaultFormatSettings() { return TFormatSettings(); }

TFormatSettingsGuard::TFormatSettingsGuard() : fSaved(FormatSettings()) {}

// Swapping puts the saved values back, and the guard's own copy, now holding the replaced values,
// is destroyed with the guard.
TFormatSettingsGuard::~TFormatSettingsGuard() { std::swap(FormatSettings(), fSaved); }

namespace format {

// ---------------------------------------------------------------------------
// The decimal form: value = 0.D1D2D3... x 10^Exponent.

void StripTrailingZeros(TDecimal& d) {
  while (!d.Digits.empty() && d.Digits.back() == '0') d.Digits.pop_back();
  // No digits means zero, so the exponent and sign are reset and a zero never prints a minus sign.
  if (d.Digits.empty()) {
    d.Exponent = 0;
    d.Negative = false;
  }
}

TDecimal DoubleToDecimal(double value) {
  TDecimal d;
  if (std::isnan(value)) {
    d.NaN = true;
    return d;
  }
  // The sign is taken before the infinity test so that negative infinity keeps it; the zero case
  // below clears it again.
  d.Negative = std::signbit(value);
  if (std::isinf(value)) {
    d.Infinite = true;
    return d;
  }
  if (value == 0) {
    d.Negative = false;
    return d;
  }
  char buffer[40];
  // "%.*e" with kDoubleDigits - 1 fraction digits yields kDoubleDigits significant digits, rounded
  // from the binary value by the C library.
  int n = std::snprintf(buffer, sizeof buffer, "%.*e", kDoubleDigits - 1, std::fabs(value));
  // "d.dddddddddddddde+XX"
  std::string_view text(buffer, static_cast<size_t>(n));
  size_t e = text.find('e');
  d.Digits.push_back(text[0]);
  // The digit before the point and the digits after it are joined without the point:
  // "1.23450000000000e+03" gives "123450000000000".
  d.Digits.append(text.substr(2, e - 2));
  int exponent = 0;
  // std::from_chars does not accept a leading '+', so it is skipped; a '-' is parsed as the sign.
  std::from_chars(text.data() + e + 1 + (text[e + 1] == '+' ? 1 : 0), text.data() + text.size(), exponent);
  // The C exponent is for the form D.DDD, and this form is 0.DDD, hence +1: 1234.5 ends as digits
  // "12345" with exponent 4.
  d.Exponent = exponent + 1;
  StripTrailingZeros(d);
  return d;
}

TDecimal CurrencyToDecimal(TCurrency value) {
  TDecimal d;
  int64_t raw = value.Raw();
  d.Negative = raw < 0;
  // Negating in unsigned arithmetic keeps the most negative int64 from overflowing.
  uint64_t magnitude = raw < 0 ? 0 - static_cast<uint64_t>(raw) : static_cast<uint64_t>(raw);
  if (magnitude == 0) {
    d.Negative = false;
    return d;
  }
  d.Digits = std::to_string(magnitude);
  // The raw value has four implied decimals: raw 12345 gives digits "12345" with exponent 1, that
  // is 1.2345.
  d.Exponent = static_cast<int>(d.Digits.size()) - 4;
  StripTrailingZeros(d);
  return d;
}

// Keeps at most `precision` significant digits and `decimals` digits after
// the point, rounding half away from zero.
void RoundDecimal(TDecimal& d, int precision, int decimals) {
  if (d.Digits.empty()) return;
  // `keep` is the count of leading digits that survive both limits. Digits "12345" with exponent
  // 1, precision 15 and decimals 2 give keep = min(15, 3) = 3, the dropped digit is '4', so the
  // result is 1.23.
  int keep = std::min(precision, d.Exponent + std::min(decimals, kNoLimit));
  if (keep >= static_cast<int>(d.Digits.size())) return;
  // A negative keep means every digit lies more than one place beyond the last kept decimal, so
  // the value rounds to zero. With keep 0, the first digit alone decides: 0.006 to two decimals
  // has digits "6" and exponent -2, rounds up to "1" with exponent -1, which is 0.01.
  if (keep < 0) {
    d.Digits.clear();
    StripTrailingZeros(d);
    return;
  }
  bool up = d.Digits[static_cast<size_t>(keep)] >= '5';
  d.Digits.resize(static_cast<size_t>(keep));
  if (up) {
    int i = keep - 1;
    while (i >= 0 && d.Digits[static_cast<size_t>(i)] == '9') d.Digits[static_cast<size_t>(i--)] = '0';
    if (i >= 0) {
      ++d.Digits[static_cast<size_t>(i)];
    } else {
      // All digits were nines: digits "999" with exponent 1, rounded to two digits, become "100"
      // with exponent 2, which is 10.
      d.Digits.insert(d.Digits.begin(), '1');
      ++d.Exponent;
    }
  }
  // Stripping the trailing zeros keeps Digits.size() equal to the count of significant digits. The
  // layout code counts on this, and it also clears the sign when everything rounded away.
  StripTrailingZeros(d);
}

std::string SpecialText(const TDecimal& d) {
  if (d.NaN) return "NAN";
  return d.Negative ? "-INF" : "INF";
}

// Groups `digits` by three with `separator` ('\0': no grouping).
std::string Group(const std::string& digits, char separator) {
  // A separator follows every digit that has a nonzero multiple of three digits after it:
  // "1234567" becomes "1,234,567".
  if (separator == 0 || digits.size() <= 3) return digits;
  std::string out;
  size_t n = digits.size();
  for (size_t i = 0; i < n; ++i) {
    out.push_back(digits[i]);
    size_t left = n - 1 - i;
    if (left > 0 && left % 3 == 0) out.push_back(separator);
  }
  return out;
}

std::string ExponentText(int exponent, int minDigits, bool plusSign) {
  std::string out;
  if (exponent < 0)
    out.push_back('-');
  else if (plusSign)
    out.push_back('+');
  // The exponent is widened to int64 before negation so that the most negative int cannot
  // overflow.
  std::string digits = std::to_string(exponent < 0 ? -static_cast<int64_t>(exponent) : exponent);
  if (static_cast<int>(digits.size()) < minDigits) out.append(static_cast<size_t>(minDigits) - digits.size(), '0');
  return out + digits;
}

// Digits of the integer part (at least "0") and `count` fraction digits.
std::string IntegerPart(const TDecimal& d) {
  if (d.Exponent <= 0) return "0";
  std::string out = d.Digits.substr(0, std::min(d.Digits.size(), static_cast<size_t>(d.Exponent)));
  // Places beyond the stored digits are zeros: digits "12" with exponent 4 give "1200".
  out.append(static_cast<size_t>(d.Exponent) - out.size(), '0');
  return out;
}

std::string FractionPart(const TDecimal& d, int count) {
  std::string out;
  for (int k = 0; k < count; ++k) {
    // Fraction digit k sits at index Exponent + k; negative indexes are the leading zeros. Digits
    // "5" with exponent -1 and count 3 give "050".
    int index = d.Exponent + k;
    out.push_back(index >= 0 && index < static_cast<int>(d.Digits.size()) ? d.Digits[static_cast<size_t>(index)] : '0');
  }
  return out;
}

std::string FormatGeneral(TDecimal d, int precision, int expDigits, const TFormatSettings& fs) {
  RoundDecimal(d, precision, kNoLimit);
  if (d.Digits.empty()) return "0";
  std::string out = d.Negative ? "-" : "";
  int n = static_cast<int>(d.Digits.size());
  // Scientific form is used when there are more integer digits than the precision, or when the
  // value is below 0.00001. Digits "1" with exponent -4 (0.00001) stay fixed, while exponent -5
  // gives "1E-6".
  if (d.Exponent > precision || d.Exponent < -4) {
    out.push_back(d.Digits[0]);
    if (n > 1) {
      out.push_back(fs.DecimalSeparator);
      out.append(d.Digits.substr(1));
    }
    out.push_back('E');
    // Subtracting 1 converts from the 0.D form to the D.DDD form shown.
    out += ExponentText(d.Exponent - 1, expDigits, false);
    return out;
  }
  out += IntegerPart(d);
  // The fraction count includes leading zeros when the exponent is negative: digits "1" with
  // exponent -4 give 5 places, "0.00001".
  int fraction = n - d.Exponent;
  if (fraction > 0) {
    out.push_back(fs.DecimalSeparator);
    out += FractionPart(d, fraction);
  }
  return out;
}

std::string FormatExponent(TDecimal d, int precision, int expDigits, const TFormatSettings& fs) {
  RoundDecimal(d, precision, kNoLimit);
  std::string mantissa = d.Digits;
  // The mantissa is padded to the full precision, so ffExponent always shows `precision` digits;
  // for zero, every digit is '0' and the exponent is 0.
  mantissa.resize(static_cast<size_t>(precision), '0');
  std::string out = d.Negative ? "-" : "";
  out.push_back(mantissa[0]);
  if (precision > 1) {
    out.push_back(fs.DecimalSeparator);
    out.append(mantissa.substr(1));
  }
  out.push_back('E');
  out += ExponentText(d.Digits.empty() ? 0 : d.Exponent - 1, expDigits, true);
  return out;
}

// Fixed and number formats; `grouped` adds thousands separators. Values with
// more integer digits than `precision` fall back to the general format.
std::string FormatFixed(TDecimal d, int precision, int decimals, bool grouped, bool withSign,
                        const TFormatSettings& fs) {
  RoundDecimal(d, precision, decimals);
  // A value whose integer part does not fit in `precision` digits goes to the general form with no
  // minimum exponent digits.
  if (d.Exponent > precision) return FormatGeneral(d, precision, 0, fs);
  // Currency passes withSign false, because its own layouts place the sign.
  std::string out = d.Negative && withSign ? "-" : "";
  std::string integer = IntegerPart(d);
  out += grouped ? Group(integer, fs.ThousandSeparator) : integer;
  if (decimals > 0) {
    out.push_back(fs.DecimalSeparator);
    out += FractionPart(d, decimals);
  }
  return out;
}

std::string FormatCurrencyText(const TDecimal& d, int precision, int decimals, const TFormatSettings& fs) {
  TDecimal rounded = d;
  // The sign test below uses the rounded value: -0.001 with two decimals rounds to zero, loses its
  // sign, and takes the positive layout.
  RoundDecimal(rounded, precision, decimals);
  std::string number = FormatFixed(rounded, precision, decimals, true, false, fs);
  const std::string& c = fs.CurrencyString;
  if (!rounded.Negative) {
    // A CurrencyFormat above 3 falls back to the layout "$1", and a NegCurrFormat of 0 or above 15
    // falls back to "($1)".
    switch (fs.CurrencyFormat) {
      case 1: return number + c;
      case 2: return c + " " + number;
      case 3: return number + " " + c;
      default: return c + number;
    }
  }
  switch (fs.NegCurrFormat) {
    case 1: return "-" + c + number;
    case 2: return c + "-" + number;
    case 3: return c + number + "-";
    case 4: return "(" + number + c + ")";
    case 5: return "-" + number + c;
    case 6: return number + "-" + c;
    case 7: return number + c + "-";
    case 8: return "-" + number + " " + c;
    case 9: return "-" + c + " " + number;
    case 10: return number + " " + c + "-";
    case 11: return c + " " + number + "-";
    case 12: return c + " -" + number;
    case 13: return number + "- " + c;
    case 14: return "(" + c + " " + number + ")";
    case 15: return "(" + number + " " + c + ")";
    default: return "(" + c + number + ")";
  }
}

std::string DecimalToText(const TDecimal& d, TFloatFormat format, int precision, int digits, int maxPrecision,
                          const TFormatSettings& fs) {
  if (d.NaN || d.Infinite) return SpecialText(d);
  // The precision is forced into 1..maxPrecision; each format then clamps `digits` to its own
  // range.
  precision = std::clamp(precision, 1, maxPrecision);
  switch (format) {
    case ffExponent:
      return FormatExponent(d, precision, std::clamp(digits, 0, 4), fs);
    case ffFixed:
      return FormatFixed(d, precision, std::clamp(digits, 0, 18), false, true, fs);
    case ffNumber:
      return FormatFixed(d, precision, std::clamp(digits, 0, 18), true, true, fs);
    case ffCurrency:
      return FormatCurrencyText(d, precision, std::clamp(digits, 0, 18), fs);
    case ffGeneral:
    default:
      return FormatGeneral(d, precision, std::clamp(digits, 0, 4), fs);
  }
}

}  // namespace format

using namespace format;

// ---------------------------------------------------------------------------
// Public routines.

std::string UIntToHexText(uint64_t bits, int digits) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  // The do-while always emits at least one digit, so 0 gives "0".
  do {
    out.push_back(kHex[bits & 15]);
    bits >>= 4;
  } while (bits != 0);
  if (digits > 64) digits = 64;
  while (static_cast<int>(out.size()) < digits) out.push_back('0');
  // Digits are produced lowest first, so the padding zeros appended above end up in front after
  // the reversal.
  std::reverse(out.begin(), out.end());
  return out;
}

std::string FloatToStr(double value) { return FloatToStr(value, FormatSettings()); }

std::string FloatToStr(double value, const TFormatSettings& settings) {
  return FloatToStrF(value, ffGeneral, 15, 0, settings);
}

std::string FloatToStrF(double value, TFloatFormat format, int precision, int digits) {
  return FloatToStrF(value, format, precision, digits, FormatSettings());
}

std::string FloatToStrF(double value, TFloatFormat format, int precision, int digits,
                        const TFormatSettings& settings) {
  // A precision of up to 18 is accepted for doubles; places beyond the digits DoubleToDecimal
  // supplies print as zeros.
  return DecimalToText(DoubleToDecimal(value), format, precision, digits, 18, settings);
}

std::string CurrToStr(TCurrency value) { return CurrToStr(value, FormatSettings()); }

std::string CurrToStr(TCurrency value, const TFormatSettings& settings) {
  return DecimalToText(CurrencyToDecimal(value), ffGeneral, kCurrencyDigits, 0, kCurrencyDigits, settings);
}

std::string CurrToStrF(TCurrency value, TFloatFormat format, int digits) {
  return CurrToStrF(value, format, digits, FormatSettings());
}

std::string CurrToStrF(TCurrency value, TFloatFormat format, int digits, const TFormatSettings& settings) {
  return DecimalToText(CurrencyToDecimal(value), format, kCurrencyDigits, digits, kCurrencyDigits, settings);
}

std::string FormatFloat(std::string_view format, double value) { return FormatFloat(format, value, FormatSettings()); }

std::string FormatFloat(std::string_view format, double value, const TFormatSettings& settings) {
  TDecimal d = DoubleToDecimal(value);
  // NaN and infinities bypass the picture, so FormatPicture only ever sees finite values;
  // FloatToStr's text is handed to FormatPicture for its use.
  if (d.NaN || d.Infinite) return SpecialText(d);
  return FormatPicture(format, d, kDoubleDigits, FloatToStr(value, settings), settings);
}

std::string FormatCurr(std::string_view format, TCurrency value) { return FormatCurr(format, value, FormatSettings()); }

std::string FormatCurr(std::string_view format, TCurrency value, const TFormatSettings& settings) {
  // No special-value check is needed here, because CurrencyToDecimal never sets NaN or Infinite.
  return FormatPicture(format, CurrencyToDecimal(value), kCurrencyDigits, CurrToStr(value, settings), settings);
}

}  // namespace plat
