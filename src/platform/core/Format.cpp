// Number formatting and parsing, picture formats and Format.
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
#include "platform/core/SysUtils.h"

namespace plat {

// ---------------------------------------------------------------------------
// Settings.

TFormatSettings& FormatSettings() {
  static TFormatSettings settings;
  return settings;
}

TFormatSettings DefaultFormatSettings() { return TFormatSettings(); }

TFormatSettingsGuard::TFormatSettingsGuard() : fSaved(FormatSettings()) {}

TFormatSettingsGuard::~TFormatSettingsGuard() { std::swap(FormatSettings(), fSaved); }

namespace {

// ---------------------------------------------------------------------------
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

void StripTrailingZeros(TDecimal& d) {
  while (!d.Digits.empty() && d.Digits.back() == '0') d.Digits.pop_back();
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
  int n = std::snprintf(buffer, sizeof buffer, "%.*e", kDoubleDigits - 1, std::fabs(value));
  // "d.dddddddddddddde+XX"
  std::string_view text(buffer, static_cast<size_t>(n));
  size_t e = text.find('e');
  d.Digits.push_back(text[0]);
  d.Digits.append(text.substr(2, e - 2));
  int exponent = 0;
  std::from_chars(text.data() + e + 1 + (text[e + 1] == '+' ? 1 : 0), text.data() + text.size(), exponent);
  d.Exponent = exponent + 1;
  StripTrailingZeros(d);
  return d;
}

TDecimal CurrencyToDecimal(TCurrency value) {
  TDecimal d;
  int64_t raw = value.Raw();
  d.Negative = raw < 0;
  uint64_t magnitude = raw < 0 ? 0 - static_cast<uint64_t>(raw) : static_cast<uint64_t>(raw);
  if (magnitude == 0) {
    d.Negative = false;
    return d;
  }
  d.Digits = std::to_string(magnitude);
  d.Exponent = static_cast<int>(d.Digits.size()) - 4;
  StripTrailingZeros(d);
  return d;
}

// Keeps at most `precision` significant digits and `decimals` digits after
// the point, rounding half away from zero.
void RoundDecimal(TDecimal& d, int precision, int decimals) {
  if (d.Digits.empty()) return;
  int keep = std::min(precision, d.Exponent + std::min(decimals, kNoLimit));
  if (keep >= static_cast<int>(d.Digits.size())) return;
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
      d.Digits.insert(d.Digits.begin(), '1');
      ++d.Exponent;
    }
  }
  StripTrailingZeros(d);
}

std::string SpecialText(const TDecimal& d) {
  if (d.NaN) return "NAN";
  return d.Negative ? "-INF" : "INF";
}

// Groups `digits` by three with `separator` ('\0': no grouping).
std::string Group(const std::string& digits, char separator) {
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
  std::string digits = std::to_string(exponent < 0 ? -static_cast<int64_t>(exponent) : exponent);
  if (static_cast<int>(digits.size()) < minDigits) out.append(static_cast<size_t>(minDigits) - digits.size(), '0');
  return out + digits;
}

// Digits of the integer part (at least "0") and `count` fraction digits.
std::string IntegerPart(const TDecimal& d) {
  if (d.Exponent <= 0) return "0";
  std::string out = d.Digits.substr(0, std::min(d.Digits.size(), static_cast<size_t>(d.Exponent)));
  out.append(static_cast<size_t>(d.Exponent) - out.size(), '0');
  return out;
}

std::string FractionPart(const TDecimal& d, int count) {
  std::string out;
  for (int k = 0; k < count; ++k) {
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
  if (d.Exponent > precision || d.Exponent < -4) {
    out.push_back(d.Digits[0]);
    if (n > 1) {
      out.push_back(fs.DecimalSeparator);
      out.append(d.Digits.substr(1));
    }
    out.push_back('E');
    out += ExponentText(d.Exponent - 1, expDigits, false);
    return out;
  }
  out += IntegerPart(d);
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
  if (d.Exponent > precision) return FormatGeneral(d, precision, 0, fs);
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
  RoundDecimal(rounded, precision, decimals);
  std::string number = FormatFixed(rounded, precision, decimals, true, false, fs);
  const std::string& c = fs.CurrencyString;
  if (!rounded.Negative) {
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

// ---------------------------------------------------------------------------
// Picture formats.

struct TSection {
  std::string_view Text;
  int DigitCount = 0;      // digit placeholders outside the exponent
  int DecimalIndex = -1;   // placeholders before the decimal point
  int FirstDigit = -1;     // index of the first '0' placeholder (-1: none)
  int LastDigit = 0;       // placeholders up to and including the last '0'
  bool Thousands = false;
  bool Scientific = false;
};

// The sections of a picture format, split at unquoted ';' (at most three count).
std::vector<std::string_view> SplitSections(std::string_view format) {
  std::vector<std::string_view> sections;
  size_t start = 0;
  char quote = 0;
  for (size_t i = 0; i < format.size() && sections.size() < 3; ++i) {
    char c = format[i];
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == ';') {
      sections.push_back(format.substr(start, i - start));
      start = i + 1;
    }
  }
  if (sections.size() < 3) sections.push_back(format.substr(start));
  return sections;
}

bool IsExponentMark(std::string_view s, size_t i) {
  return (s[i] == 'E' || s[i] == 'e') && i + 1 < s.size() && (s[i + 1] == '+' || s[i + 1] == '-');
}

TSection ScanSection(std::string_view text, const TFormatSettings& fs) {
  TSection s;
  s.Text = text;
  char quote = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (quote) {
      if (c == quote) quote = 0;
      continue;
    }
    switch (c) {
      case '"':
      case '\'':
        quote = c;
        break;
      case '#':
        ++s.DigitCount;
        break;
      case '0':
        if (s.FirstDigit < 0) s.FirstDigit = s.DigitCount;
        ++s.DigitCount;
        s.LastDigit = s.DigitCount;
        break;
      case '.':
        if (s.DecimalIndex < 0) s.DecimalIndex = s.DigitCount;
        break;
      case ',':
        s.Thousands = fs.ThousandSeparator != 0;
        break;
      default:
        if (!s.Scientific && IsExponentMark(text, i)) {
          s.Scientific = true;
          i += 1;  // the sign; the exponent's zeros are skipped below
          while (i + 1 < text.size() && text[i + 1] == '0') ++i;
        }
        break;
    }
  }
  if (s.DecimalIndex < 0) s.DecimalIndex = s.DigitCount;
  return s;
}

// Applies a scanned section to a rounded value.
std::string ApplySection(const TSection& s, const TDecimal& d, bool minus, const TFormatSettings& fs) {
  std::string intDigits, fracDigits;
  int exponent = 0;
  if (!s.Scientific) {
    if (d.Exponent > 0) intDigits = IntegerPart(d);
    if (static_cast<int>(d.Digits.size()) > d.Exponent)
      fracDigits = d.Digits.substr(static_cast<size_t>(std::max(d.Exponent, 0)));
    if (d.Exponent < 0) fracDigits.insert(0, static_cast<size_t>(-d.Exponent), '0');
  } else if (!d.Digits.empty()) {
    size_t intCount = static_cast<size_t>(s.DecimalIndex);
    intDigits = d.Digits.substr(0, std::min(intCount, d.Digits.size()));
    intDigits.append(intCount - intDigits.size(), '0');
    if (d.Digits.size() > intCount) fracDigits = d.Digits.substr(intCount);
    exponent = d.Exponent - s.DecimalIndex;
  } else if (s.DecimalIndex > 0) {
    intDigits = "0";  // zero in scientific form still shows a digit ("0E0")
  }
  // Leading zeros demanded by '0' placeholders before the point.
  int minInt = (s.FirstDigit >= 0 && s.FirstDigit < s.DecimalIndex) ? s.DecimalIndex - s.FirstDigit : 0;
  if (static_cast<int>(intDigits.size()) < minInt) intDigits.insert(0, static_cast<size_t>(minInt) - intDigits.size(), '0');
  // Fraction digits: as many as placeholders, trailing zeros dropped down to the last '0'.
  int fracPlaces = s.DigitCount - s.DecimalIndex;
  fracDigits.resize(static_cast<size_t>(std::max(fracPlaces, 0)), '0');
  int minFrac = std::max(0, s.LastDigit - s.DecimalIndex);
  while (static_cast<int>(fracDigits.size()) > minFrac && fracDigits.back() == '0') fracDigits.pop_back();

  std::string out = minus ? "-" : "";
  const int intLen = static_cast<int>(intDigits.size());
  int intPlaceholder = 0, fracPlaceholder = 0;
  bool leadEmitted = false, pointSeen = false, exponentDone = false;
  auto emitIntDigit = [&](int j) {
    out.push_back(intDigits[static_cast<size_t>(j)]);
    int left = intLen - 1 - j;
    if (s.Thousands && left > 0 && left % 3 == 0) out.push_back(fs.ThousandSeparator);
  };
  // Integer digits beyond the placeholders go before the first placeholder.
  auto emitLead = [&] {
    if (leadEmitted) return;
    leadEmitted = true;
    for (int j = 0; j < intLen - s.DecimalIndex; ++j) emitIntDigit(j);
  };
  std::string_view text = s.Text;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    switch (c) {
      case '"':
      case '\'': {
        size_t end = text.find(c, i + 1);
        if (end == std::string_view::npos) end = text.size();
        out.append(text.substr(i + 1, end - i - 1));
        i = end;
        break;
      }
      case '#':
      case '0':
        if (!pointSeen && intPlaceholder < s.DecimalIndex) {
          emitLead();
          int j = intPlaceholder - (s.DecimalIndex - intLen);
          if (j >= 0) emitIntDigit(j);
          ++intPlaceholder;
        } else {
          if (fracPlaceholder < static_cast<int>(fracDigits.size())) out.push_back(fracDigits[static_cast<size_t>(fracPlaceholder)]);
          ++fracPlaceholder;
        }
        break;
      case '.':
        if (!pointSeen) {
          emitLead();
          pointSeen = true;
          if (!fracDigits.empty()) out.push_back(fs.DecimalSeparator);
        }
        break;
      case ',':
        break;
      default:
        if (s.Scientific && !exponentDone && IsExponentMark(text, i)) {
          exponentDone = true;
          emitLead();
          bool plus = text[i + 1] == '+';
          out.push_back(c);
          i += 1;
          int expDigits = 0;
          while (i + 1 < text.size() && text[i + 1] == '0') {
            ++i;
            ++expDigits;
          }
          out += ExponentText(exponent, std::min(expDigits, 4), plus);
        } else {
          out.push_back(c);
        }
        break;
    }
  }
  if (s.DigitCount > 0) emitLead();  // a format whose placeholders all follow the point
  return out;
}

std::string FormatPicture(std::string_view format, const TDecimal& value, int maxPrecision,
                          const std::string& generalText, const TFormatSettings& fs) {
  if (value.NaN || value.Infinite) return SpecialText(value);
  std::vector<std::string_view> sections = SplitSections(format);
  if (sections.empty() || sections[0].empty()) return generalText;
  auto has = [&](size_t i) { return sections.size() > i && !sections[i].empty(); };

  size_t index = 0;
  if (value.IsZero())
    index = has(2) ? 2 : 0;
  else if (value.Negative)
    index = has(1) ? 1 : 0;
  for (int attempt = 0; attempt < 2; ++attempt) {
    TSection s = ScanSection(sections[index], fs);
    TDecimal d = value;
    if (s.Scientific)
      RoundDecimal(d, std::clamp(s.DigitCount, 1, maxPrecision), kNoLimit);
    else
      RoundDecimal(d, maxPrecision, s.DigitCount - s.DecimalIndex);
    if (!s.Scientific && d.Exponent > 18) return generalText;
    if (d.IsZero() && !value.IsZero() && index != 2) {
      // Rounded to zero: the zero section, or this one without a sign.
      if (has(2) && attempt == 0) {
        index = 2;
        continue;
      }
      if (index == 1 && attempt == 0) {
        index = 0;
        continue;
      }
    }
    bool minus = index == 0 && value.Negative && !d.IsZero();
    return ApplySection(s, d, minus, fs);
  }
  return generalText;
}

// ---------------------------------------------------------------------------
// Format.

class TFormatter {
public:
  TFormatter(std::string_view format, std::span<const TFormatArg> args, const TFormatSettings& fs)
      : fFormat(format), fArgs(args), fSettings(fs) {}

  std::string Run() {
    std::string out;
    size_t i = 0, n = fFormat.size();
    while (i < n) {
      size_t percent = fFormat.find('%', i);
      if (percent == std::string_view::npos) {
        out.append(fFormat.substr(i));
        break;
      }
      out.append(fFormat.substr(i, percent - i));
      i = percent + 1;
      if (i < n && fFormat[i] == '%') {
        out.push_back('%');
        ++i;
        continue;
      }
      out += Specifier(i);
    }
    return out;
  }

private:
  static constexpr int64_t kMaxNumber = 1 << 20;  // width, precision and index limit
  static constexpr int kNone = -1;

  [[noreturn]] void Fail() const {
    throw EConvertError("Format '" + std::string(fFormat) + "' invalid or incompatible with argument");
  }

  // A number or '*' (taken from the arguments); nothing when there is neither.
  std::optional<int64_t> Number(size_t& i) {
    size_t n = fFormat.size();
    if (i < n && fFormat[i] == '*') {
      ++i;
      const TFormatArg& a = NextArg();
      if (a.Kind != TFormatArg::fkInteger && a.Kind != TFormatArg::fkInt64) Fail();
      if (a.Int > kMaxNumber || a.Int < -kMaxNumber) Fail();
      return a.Int;
    }
    if (i >= n || fFormat[i] < '0' || fFormat[i] > '9') return std::nullopt;
    int64_t value = 0;
    while (i < n && fFormat[i] >= '0' && fFormat[i] <= '9') {
      value = value * 10 + (fFormat[i] - '0');
      if (value > kMaxNumber) Fail();
      ++i;
    }
    return value;
  }

  const TFormatArg& NextArg() {
    if (fArgIndex >= fArgs.size()) Fail();
    return fArgs[fArgIndex++];
  }

  std::string Specifier(size_t& i) {
    size_t n = fFormat.size();
    bool left = false;
    std::optional<int64_t> width;
    int64_t precision = kNone;
    bool widthParsed = false;
    if (i < n && fFormat[i] != '-') {
      std::optional<int64_t> first = Number(i);
      if (first && i < n && fFormat[i] == ':') {
        if (*first < 0) Fail();
        fArgIndex = static_cast<size_t>(*first);
        ++i;
      } else {
        width = first;
        widthParsed = first.has_value();
      }
    }
    if (!widthParsed) {
      if (i < n && fFormat[i] == '-') {
        left = true;
        ++i;
      }
      width = Number(i);
    }
    if (width && *width < 0) {  // a negative width from '*' left-justifies
      left = true;
      width = -*width;
    }
    if (i < n && fFormat[i] == '.') {
      ++i;
      std::optional<int64_t> p = Number(i);
      precision = !p ? 0 : (*p < 0 ? kNone : *p);  // a negative '*' precision means none
    }
    if (i >= n) Fail();
    char type = fFormat[i++];
    if (type >= 'a' && type <= 'z') type = static_cast<char>(type - 32);
    std::string text = Convert(type, precision);
    int length = Utf8Length(text);
    if (width && *width > length) {
      std::string pad(static_cast<size_t>(*width - length), ' ');
      text = left ? text + pad : pad + text;
    }
    return text;
  }

  static bool IsIntegerKind(const TFormatArg& a) {
    return a.Kind == TFormatArg::fkInteger || a.Kind == TFormatArg::fkInt64 || a.Kind == TFormatArg::fkUInt64;
  }

  static std::string ZeroPad(std::string digits, int64_t precision) {
    if (precision != kNone && static_cast<int64_t>(digits.size()) < precision)
      digits.insert(0, static_cast<size_t>(precision) - digits.size(), '0');
    return digits;
  }

  std::string Convert(char type, int64_t precision) {
    switch (type) {
      case 'D': {
        const TFormatArg& a = NextArg();
        if (!IsIntegerKind(a)) Fail();
        if (a.Kind == TFormatArg::fkUInt64) return ZeroPad(std::to_string(static_cast<uint64_t>(a.Int)), precision);
        uint64_t magnitude = a.Int < 0 ? 0 - static_cast<uint64_t>(a.Int) : static_cast<uint64_t>(a.Int);
        return (a.Int < 0 ? "-" : "") + ZeroPad(std::to_string(magnitude), precision);
      }
      case 'U': {
        const TFormatArg& a = NextArg();
        if (!IsIntegerKind(a)) Fail();
        uint64_t bits = a.Kind == TFormatArg::fkInteger ? static_cast<uint32_t>(a.Int) : static_cast<uint64_t>(a.Int);
        return ZeroPad(std::to_string(bits), precision);
      }
      case 'X': {
        const TFormatArg& a = NextArg();
        if (!IsIntegerKind(a)) Fail();
        uint64_t bits = a.Kind == TFormatArg::fkInteger ? static_cast<uint32_t>(a.Int) : static_cast<uint64_t>(a.Int);
        return UIntToHexText(bits, static_cast<int>(precision == kNone ? 0 : std::min<int64_t>(precision, 64)));
      }
      case 'E':
      case 'F':
      case 'G':
      case 'N':
      case 'M':
        return FloatText(type, precision);
      case 'P': {
        const TFormatArg& a = NextArg();
        if (a.Kind != TFormatArg::fkPointer) Fail();
        return UIntToHexText(reinterpret_cast<uintptr_t>(a.Pointer), static_cast<int>(sizeof(void*) * 2));
      }
      case 'S': {
        const TFormatArg& a = NextArg();
        std::string text;
        if (a.Kind == TFormatArg::fkString)
          text = std::string(a.Text);
        else if (a.Kind == TFormatArg::fkChar)
          text = std::string(1, static_cast<char>(a.Int));
        else
          Fail();
        if (precision != kNone) {
          size_t pos = 0;
          for (int64_t k = 0; k < precision && pos < text.size(); ++k) Utf8Decode(text, pos);
          text.resize(pos);
        }
        return text;
      }
      default:
        Fail();
    }
  }

  std::string FloatText(char type, int64_t precision) {
    const TFormatArg& a = NextArg();
    TDecimal d;
    int maxPrecision;
    if (a.Kind == TFormatArg::fkFloat) {
      d = DoubleToDecimal(a.Float);
      maxPrecision = 18;
    } else if (a.Kind == TFormatArg::fkCurrency) {
      d = CurrencyToDecimal(a.Currency);
      maxPrecision = kCurrencyDigits;
    } else {
      Fail();
    }
    int prec = static_cast<int>(std::min<int64_t>(precision, 99));
    switch (type) {
      case 'E':
        return DecimalToText(d, ffExponent, prec == kNone ? 15 : prec, 3, maxPrecision, fSettings);
      case 'F':
        return DecimalToText(d, ffFixed, maxPrecision, prec == kNone ? 2 : prec, maxPrecision, fSettings);
      case 'G':
        return DecimalToText(d, ffGeneral, prec == kNone ? 15 : prec, 3, maxPrecision, fSettings);
      case 'N':
        return DecimalToText(d, ffNumber, maxPrecision, prec == kNone ? 2 : prec, maxPrecision, fSettings);
      default:
        return DecimalToText(d, ffCurrency, maxPrecision, prec == kNone ? fSettings.CurrencyDecimals : prec,
                             maxPrecision, fSettings);
    }
  }

  std::string_view fFormat;
  std::span<const TFormatArg> fArgs;
  const TFormatSettings& fSettings;
  size_t fArgIndex = 0;
};

// ---------------------------------------------------------------------------
// Parsing.

// Decimal text: blanks, sign, digits with the decimal separator, optional
// exponent, blanks. `digits` gets the significant digits without leading
// zeros and `exponent` the decimal exponent of 0.digits.
bool ParseDecimal(std::string_view s, const TFormatSettings& fs, bool& negative, std::string& digits, int64_t& exponent) {
  size_t i = 0, n = s.size();
  auto blank = [&](size_t k) { return static_cast<unsigned char>(s[k]) <= ' '; };
  while (i < n && blank(i)) ++i;
  negative = false;
  if (i < n && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  digits.clear();
  exponent = 0;
  bool anyDigit = false;
  while (i < n && s[i] >= '0' && s[i] <= '9') {
    anyDigit = true;
    if (!digits.empty() || s[i] != '0') digits.push_back(s[i]);
    if (!digits.empty()) ++exponent;
    ++i;
  }
  if (i < n && s[i] == fs.DecimalSeparator) {
    ++i;
    while (i < n && s[i] >= '0' && s[i] <= '9') {
      anyDigit = true;
      if (digits.empty() && s[i] == '0')
        --exponent;
      else
        digits.push_back(s[i]);
      ++i;
    }
  }
  if (!anyDigit) return false;
  if (i < n && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    bool negExp = false;
    if (i < n && (s[i] == '+' || s[i] == '-')) negExp = s[i++] == '-';
    if (i >= n || s[i] < '0' || s[i] > '9') return false;
    int64_t e = 0;
    while (i < n && s[i] >= '0' && s[i] <= '9') {
      if (e < 100000000) e = e * 10 + (s[i] - '0');
      ++i;
    }
    exponent += negExp ? -e : e;
  }
  while (i < n && blank(i)) ++i;
  if (i != n) return false;
  while (!digits.empty() && digits.back() == '0') digits.pop_back();
  if (digits.empty()) exponent = 0;
  return true;
}

bool ParseFloat(std::string_view s, double& value, const TFormatSettings& fs) {
  bool negative;
  std::string digits;
  int64_t exponent;
  if (!ParseDecimal(s, fs, negative, digits, exponent)) return false;
  if (digits.empty()) {
    value = negative ? -0.0 : 0.0;
    return true;
  }
  if (exponent > 400) return false;                // beyond the double range
  if (exponent < -400) {
    value = negative ? -0.0 : 0.0;                 // below it: zero
    return true;
  }
  std::string text = "0." + digits + "e" + std::to_string(exponent);
  double result = 0;
  auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), result);
  if (ec == std::errc::result_out_of_range) {
    if (exponent > 0) return false;
    result = 0;
  } else if (ec != std::errc() || ptr != text.data() + text.size() || std::isinf(result)) {
    return false;
  }
  value = negative ? -result : result;
  return true;
}

bool ParseCurrency(std::string_view s, TCurrency& value, const TFormatSettings& fs) {
  bool negative;
  std::string digits;
  int64_t exponent;
  if (!ParseDecimal(s, fs, negative, digits, exponent)) return false;
  if (digits.empty()) {
    value = TCurrency();
    return true;
  }
  // Scaled by 10000: the integer has exponent + 4 digits.
  int64_t integerDigits = exponent + 4;
  if (integerDigits > 19) return false;
  unsigned __int128 raw = 0;
  for (int64_t k = 0; k < integerDigits; ++k)
    raw = raw * 10 + (k < static_cast<int64_t>(digits.size()) ? static_cast<unsigned>(digits[static_cast<size_t>(k)] - '0') : 0u);
  // Round half to even on the digits below the fourth decimal.
  if (integerDigits < static_cast<int64_t>(digits.size())) {
    int first = 0;       // the first digit dropped
    bool rest = true;    // anything non-zero after it
    if (integerDigits >= 0) {
      size_t k = static_cast<size_t>(integerDigits);
      first = digits[k] - '0';
      rest = digits.find_first_not_of('0', k + 1) != std::string::npos;
    }
    if (first > 5 || (first == 5 && (rest || (raw & 1) != 0))) ++raw;
  }
  unsigned __int128 limit = negative ? static_cast<unsigned __int128>(std::numeric_limits<int64_t>::max()) + 1
                                     : static_cast<unsigned __int128>(std::numeric_limits<int64_t>::max());
  if (raw > limit) return false;
  int64_t signedRaw = negative ? static_cast<int64_t>(0 - static_cast<uint64_t>(raw)) : static_cast<int64_t>(raw);
  value = TCurrency::FromRaw(signedRaw);
  return true;
}

bool ParseInteger(std::string_view s, int bits, int64_t& value) {
  size_t i = 0, n = s.size();
  while (i < n && static_cast<unsigned char>(s[i]) <= ' ') ++i;
  bool negative = false;
  if (i < n && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  int base = 10;
  if (i < n && s[i] == '$') {
    base = 16;
    ++i;
  } else if (i + 1 < n && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
    base = 16;
    i += 2;
  } else if (i < n && (s[i] == 'x' || s[i] == 'X')) {
    base = 16;
    ++i;
  }
  if (i >= n) return false;
  uint64_t magnitude = 0;
  const uint64_t maxUnsigned = bits == 64 ? std::numeric_limits<uint64_t>::max() : 0xFFFFFFFFull;
  for (; i < n; ++i) {
    char c = s[i];
    int digit;
    if (c >= '0' && c <= '9')
      digit = c - '0';
    else if (base == 16 && c >= 'a' && c <= 'f')
      digit = c - 'a' + 10;
    else if (base == 16 && c >= 'A' && c <= 'F')
      digit = c - 'A' + 10;
    else
      return false;
    if (magnitude > (maxUnsigned - static_cast<uint64_t>(digit)) / static_cast<uint64_t>(base)) return false;
    magnitude = magnitude * static_cast<uint64_t>(base) + static_cast<uint64_t>(digit);
  }
  const uint64_t maxPositive = bits == 64 ? static_cast<uint64_t>(std::numeric_limits<int64_t>::max()) : 0x7FFFFFFFull;
  if (base == 16 && !negative) {
    // Hex digits give the bit pattern of the full width.
    value = bits == 64 ? static_cast<int64_t>(magnitude) : static_cast<int64_t>(static_cast<int32_t>(static_cast<uint32_t>(magnitude)));
    return true;
  }
  if (negative) {
    if (magnitude > maxPositive + 1) return false;
    value = static_cast<int64_t>(0 - magnitude);
    return true;
  }
  if (magnitude > maxPositive) return false;
  value = static_cast<int64_t>(magnitude);
  return true;
}

[[noreturn]] void InvalidInteger(std::string_view s) {
  throw EConvertError("'" + std::string(s) + "' is not a valid integer value");
}

[[noreturn]] void InvalidFloat(std::string_view s) {
  throw EConvertError("'" + std::string(s) + "' is not a valid floating point value");
}

}  // namespace

// ---------------------------------------------------------------------------
// Public routines.

std::string FormatArgs(std::string_view format, std::span<const TFormatArg> args) {
  return FormatArgs(format, args, FormatSettings());
}

std::string FormatArgs(std::string_view format, std::span<const TFormatArg> args, const TFormatSettings& settings) {
  return TFormatter(format, args, settings).Run();
}

std::string UIntToHexText(uint64_t bits, int digits) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  do {
    out.push_back(kHex[bits & 15]);
    bits >>= 4;
  } while (bits != 0);
  if (digits > 64) digits = 64;
  while (static_cast<int>(out.size()) < digits) out.push_back('0');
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
  if (d.NaN || d.Infinite) return SpecialText(d);
  return FormatPicture(format, d, kDoubleDigits, FloatToStr(value, settings), settings);
}

std::string FormatCurr(std::string_view format, TCurrency value) { return FormatCurr(format, value, FormatSettings()); }

std::string FormatCurr(std::string_view format, TCurrency value, const TFormatSettings& settings) {
  return FormatPicture(format, CurrencyToDecimal(value), kCurrencyDigits, CurrToStr(value, settings), settings);
}

bool TryStrToInt64(std::string_view s, int64_t& value) { return ParseInteger(s, 64, value); }

bool TryStrToInt(std::string_view s, int32_t& value) {
  int64_t v;
  if (!ParseInteger(s, 32, v)) return false;
  value = static_cast<int32_t>(v);
  return true;
}

int32_t StrToInt(std::string_view s) {
  int32_t v;
  if (!TryStrToInt(s, v)) InvalidInteger(s);
  return v;
}

int64_t StrToInt64(std::string_view s) {
  int64_t v;
  if (!TryStrToInt64(s, v)) InvalidInteger(s);
  return v;
}

int32_t StrToIntDef(std::string_view s, int32_t defaultValue) {
  int32_t v;
  return TryStrToInt(s, v) ? v : defaultValue;
}

int64_t StrToInt64Def(std::string_view s, int64_t defaultValue) {
  int64_t v;
  return TryStrToInt64(s, v) ? v : defaultValue;
}

bool TryStrToFloat(std::string_view s, double& value) { return ParseFloat(s, value, FormatSettings()); }

bool TryStrToFloat(std::string_view s, double& value, const TFormatSettings& settings) {
  return ParseFloat(s, value, settings);
}

double StrToFloat(std::string_view s) { return StrToFloat(s, FormatSettings()); }

double StrToFloat(std::string_view s, const TFormatSettings& settings) {
  double v;
  if (!ParseFloat(s, v, settings)) InvalidFloat(s);
  return v;
}

double StrToFloatDef(std::string_view s, double defaultValue) {
  double v;
  return TryStrToFloat(s, v) ? v : defaultValue;
}

bool TryStrToCurr(std::string_view s, TCurrency& value) { return ParseCurrency(s, value, FormatSettings()); }

bool TryStrToCurr(std::string_view s, TCurrency& value, const TFormatSettings& settings) {
  return ParseCurrency(s, value, settings);
}

TCurrency StrToCurr(std::string_view s) { return StrToCurr(s, FormatSettings()); }

TCurrency StrToCurr(std::string_view s, const TFormatSettings& settings) {
  TCurrency v;
  if (!ParseCurrency(s, v, settings)) InvalidFloat(s);
  return v;
}

TCurrency StrToCurrDef(std::string_view s, TCurrency defaultValue) {
  TCurrency v;
  return TryStrToCurr(s, v) ? v : defaultValue;
}

}  // namespace plat
