// Parsing numbers: integers (decimal and "$" hexadecimal), floating-point
// and currency text in the settings' decimal separator, and the StrTo...
// routines built on them.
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

namespace {

// ---------------------------------------------------------------------------
// Parsing.

// Decimal text: blanks, sign, digits with the decimal separator, optional
// exponent, blanks. `digits` gets the significant digits without leading
// zeros and `exponent` the decimal exponent of 0.digits.
bool ParseDecimal(std::string_view s, const TFormatSettings& fs, bool& negative, std::string& digits,
                  int64_t& exponent) {
  size_t i = 0, n = s.size();
  // Any byte up to the space character counts as blank, control characters included; the unsigned
  // cast keeps bytes above 127 from counting as blanks.
  auto blank = [&](size_t k) { return static_cast<unsigned char>(s[k]) <= ' '; };
  while (i < n && blank(i)) ++i;
  negative = false;
  // At most one sign is taken; in "+-5" the second sign leaves no digits to read, and the parse
  // fails.
  if (i < n && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  digits.clear();
  exponent = 0;
  bool anyDigit = false;
  while (i < n && s[i] >= '0' && s[i] <= '9') {
    anyDigit = true;
    // Integer-part zeros before the first significant digit are neither stored nor counted:
    // "007.5" gives digits "75" and exponent 1, that is 0.75 x 10^1, while "100" gives "100" and
    // exponent 3 before the trailing zeros are cut.
    if (!digits.empty() || s[i] != '0') digits.push_back(s[i]);
    if (!digits.empty()) ++exponent;
    ++i;
  }
  if (i < n && s[i] == fs.DecimalSeparator) {
    ++i;
    while (i < n && s[i] >= '0' && s[i] <= '9') {
      anyDigit = true;
      // Fraction zeros before the first significant digit lower the exponent instead: "0.005"
      // gives digits "5" and exponent -2.
      if (digits.empty() && s[i] == '0')
        --exponent;
      else
        digits.push_back(s[i]);
      ++i;
    }
  }
  // Digits are needed on at least one side of the separator, so "", "-" and a lone separator fail
  // while "5." and ".5" pass.
  if (!anyDigit) return false;
  if (i < n && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    bool negExp = false;
    if (i < n && (s[i] == '+' || s[i] == '-')) negExp = s[i++] == '-';
    // An exponent letter needs at least one digit after its optional sign, so "1e" and "1e+" fail.
    if (i >= n || s[i] < '0' || s[i] > '9') return false;
    int64_t e = 0;
    while (i < n && s[i] >= '0' && s[i] <= '9') {
      // Digits past the cap are still consumed but no longer added, so a very long exponent cannot
      // overflow and still ends far outside the range the callers accept.
      if (e < 100000000) e = e * 10 + (s[i] - '0');
      ++i;
    }
    exponent += negExp ? -e : e;
  }
  while (i < n && blank(i)) ++i;
  // Any text left after the trailing blanks fails the whole parse; no prefix of the text is
  // accepted on its own.
  if (i != n) return false;
  while (!digits.empty() && digits.back() == '0') digits.pop_back();
  // After the cut, "100" is digits "1" with exponent 3; an all-zero input ends with empty digits
  // and exponent 0, whatever exponent it was written with.
  if (digits.empty()) exponent = 0;
  return true;
}

bool ParseFloat(std::string_view s, double& value, const TFormatSettings& fs) {
  bool negative;
  std::string digits;
  int64_t exponent;
  if (!ParseDecimal(s, fs, negative, digits, exponent)) return false;
  if (digits.empty()) {
    // A zero keeps its sign, so "-0" gives -0.0.
    value = negative ? -0.0 : 0.0;
    return true;
  }
  // 0.d x 10^401 is at least 10^400, far above the largest double, and 0.d x 10^-401 is far below
  // the smallest subnormal, so both cases are settled without converting.
  if (exponent > 400) return false;  // beyond the double range
  if (exponent < -400) {
    value = negative ? -0.0 : 0.0;  // below it: zero
    return true;
  }
  // The digits are rebuilt as canonical "0.<digits>e<exponent>" text so that std::from_chars does
  // the correctly rounded conversion: "12.5" becomes "0.125e2".
  std::string text = "0." + digits + "e" + std::to_string(exponent);
  double result = 0;
  auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), result);
  // std::from_chars leaves the result untouched when the value is out of range, so overflow fails
  // here and underflow is set to zero explicitly.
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
  // "12.345" has digits "12345" and exponent 2, hence 6 integer digits and the scaled integer
  // 123450; more than 19 digits cannot fit int64, and exactly 19 is settled by the limit check
  // below.
  if (integerDigits > 19) return false;
  // A 128-bit accumulator holds any 19-digit number plus the rounding increment without wrapping.
  unsigned __int128 raw = 0;
  // Positions past the stored digits count as zeros, so "5" with exponent 1 gives 50000; with no
  // integer digits the loop does nothing and raw stays 0.
  for (int64_t k = 0; k < integerDigits; ++k)
    raw = raw * 10 +
          (k < static_cast<int64_t>(digits.size()) ? static_cast<unsigned>(digits[static_cast<size_t>(k)] - '0') : 0u);
  // Round half to even on the digits below the fourth decimal.
  if (integerDigits < static_cast<int64_t>(digits.size())) {
    int first = 0;     // the first digit dropped
    bool rest = true;  // anything non-zero after it
    // With a negative count the first dropped digit is one of the implied leading zeros, so first
    // stays 0 and the value rounds to zero.
    if (integerDigits >= 0) {
      size_t k = static_cast<size_t>(integerDigits);
      first = digits[k] - '0';
      rest = digits.find_first_not_of('0', k + 1) != std::string::npos;
    }
    // "0.00015" keeps raw 1 and drops a lone 5, so the odd raw rounds up to 2; "0.00005" keeps raw
    // 0 and stays 0.
    if (first > 5 || (first == 5 && (rest || (raw & 1) != 0))) ++raw;
  }
  // A negative amount may reach 2^63 in magnitude so that the int64 minimum is accepted.
  unsigned __int128 limit = negative ? static_cast<unsigned __int128>(std::numeric_limits<int64_t>::max()) + 1
                                     : static_cast<unsigned __int128>(std::numeric_limits<int64_t>::max());
  if (raw > limit) return false;
  // The negation is done in uint64 so that a magnitude of 2^63 wraps to the int64 minimum without
  // signed overflow.
  int64_t signedRaw = negative ? static_cast<int64_t>(0 - static_cast<uint64_t>(raw)) : static_cast<int64_t>(raw);
  value = TCurrency::FromRaw(signedRaw);
  return true;
}

// Unlike ParseDecimal, leading blanks are skipped but trailing ones fail the parse; "$", "0x" and
// a bare "x" all select hexadecimal.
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
  // Empty text, a lone sign or a lone prefix has no digits and fails.
  if (i >= n) return false;
  uint64_t magnitude = 0;
  // Any bits value other than 64 bounds the magnitude to 32 bits.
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
    // Checked before multiplying so the unsigned magnitude never wraps: with 32 bits "4294967296"
    // fails on its last digit.
    if (magnitude > (maxUnsigned - static_cast<uint64_t>(digit)) / static_cast<uint64_t>(base)) return false;
    magnitude = magnitude * static_cast<uint64_t>(base) + static_cast<uint64_t>(digit);
  }
  const uint64_t maxPositive = bits == 64 ? static_cast<uint64_t>(std::numeric_limits<int64_t>::max()) : 0x7FFFFFFFull;
  // An unsigned hexadecimal number is the bit pattern of the width, so with 32 bits "$FFFFFFFF" is
  // -1 and "$80000000" is the int32 minimum.
  if (base == 16 && !negative) {
    // Hex digits give the bit pattern of the full width.
    value = bits == 64 ? static_cast<int64_t>(magnitude)
                       : static_cast<int64_t>(static_cast<int32_t>(static_cast<uint32_t>(magnitude)));
    return true;
  }
  if (negative) {
    // A negative value may be one larger in magnitude than the positive bound, so "-2147483648"
    // passes with 32 bits; signed hexadecimal text such as "-$10" is range-checked here like a
    // decimal.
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

bool TryStrToInt64(std::string_view s, int64_t& value) { return ParseInteger(s, 64, value); }

bool TryStrToInt(std::string_view s, int32_t& value) {
  int64_t v;
  if (!ParseInteger(s, 32, v)) return false;
  // With 32 bits ParseInteger only yields values in the int32 range, so the narrowing keeps the
  // value.
  value = static_cast<int32_t>(v);
  return true;
}

int32_t StrToInt(std::string_view s) {
  int32_t v;
  // The 32-bit limits apply here, so text that only fits int64 raises EConvertError quoting the
  // input.
  if (!TryStrToInt(s, v)) InvalidInteger(s);
  return v;
}

int64_t StrToInt64(std::string_view s) {
  int64_t v;
  if (!TryStrToInt64(s, v)) InvalidInteger(s);
  return v;
}

// Any failure, an out-of-range value included, returns the default without raising.
int32_t StrToIntDef(std::string_view s, int32_t defaultValue) {
  int32_t v;
  return TryStrToInt(s, v) ? v : defaultValue;
}

int64_t StrToInt64Def(std::string_view s, int64_t defaultValue) {
  int64_t v;
  return TryStrToInt64(s, v) ? v : defaultValue;
}

// The overloads without settings take the decimal separator from FormatSettings().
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
  // A currency text that fails to parse reports the same floating-point message as StrToFloat.
  if (!ParseCurrency(s, v, settings)) InvalidFloat(s);
  return v;
}

TCurrency StrToCurrDef(std::string_view s, TCurrency defaultValue) {
  TCurrency v;
  return TryStrToCurr(s, v) ? v : defaultValue;
}

}  // namespace plat
