// Formatting and parsing of numbers, and Format with typed arguments.
//
// Design note
// -----------
// * Format(fmt, args...) takes its arguments as C++ values, converted to the
//   tagged TFormatArg (integers of every width, bool as 0/1, enumerations as
//   their ordinal, float/double, char, C and std strings, pointers,
//   TCurrency; other types join by declaring FormatArgOf(const T&) in their
//   namespace). Specifiers are "%" [index ":"] ["-"] [width] ["." precision]
//   type, with "*" taking a number from the arguments, types d u x e f g n m
//   p s (either case) and "%%". A specifier that does not fit its argument,
//   a missing argument or a malformed specifier raises EConvertError
//   "Format '<fmt>' invalid or incompatible with argument". Argument text is
//   inserted as it is; it is never read as a format. Width and precision of
//   %s count characters, not bytes, so UTF-8 text is never cut in half.
// * Floating-point text follows the classic rules: doubles carry 15
//   significant digits, decimal rounding is half away from zero on those
//   digits, %e and ffExponent write at least three exponent digits with a
//   sign, ffGeneral switches to scientific form when the value has more
//   integer digits than the precision or is below 0.00001, NaN and infinities
//   read "NAN", "INF" and "-INF". A value that rounds to zero has no minus sign.
// * Locale: the global TFormatSettings (FormatSettings()) supplies separators,
//   currency and date and time formats; every routine also has an overload
//   that takes the settings explicitly. TFormatSettingsGuard restores the
//   global settings when it goes out of scope.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/core/Currency.h"
#include "platform/core/TypeInfo.h"

namespace plat {

// ---------------------------------------------------------------------------
// Locale settings.

struct TFormatSettings {
  uint8_t CurrencyFormat = 0;   // 0 "$1", 1 "1$", 2 "$ 1", 3 "1 $"
  uint8_t NegCurrFormat = 0;    // 0 "($1)" ... 15 "(1 $)"
  char ThousandSeparator = ',';  // '\0': no grouping
  char DecimalSeparator = '.';
  uint8_t CurrencyDecimals = 2;
  char DateSeparator = '/';
  char TimeSeparator = ':';
  char ListSeparator = ',';
  std::string CurrencyString = "$";
  std::string ShortDateFormat = "M/d/yyyy";
  std::string LongDateFormat = "dddd, MMMM d, yyyy";
  std::string TimeAMString = "AM";
  std::string TimePMString = "PM";
  std::string ShortTimeFormat = "h:mm AMPM";
  std::string LongTimeFormat = "h:mm:ss AMPM";
  std::array<std::string, 12> ShortMonthNames = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                 "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  std::array<std::string, 12> LongMonthNames = {"January", "February", "March",     "April",   "May",      "June",
                                                "July",    "August",   "September", "October", "November", "December"};
  std::array<std::string, 7> ShortDayNames = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  std::array<std::string, 7> LongDayNames = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                             "Thursday", "Friday", "Saturday"};
  // Two-digit years fall within this many years before the current one
  // (0: the current century).
  uint16_t TwoDigitYearCenturyWindow = 50;
};

// The settings the routines without a settings argument use (US English at start).
TFormatSettings& FormatSettings();
// The US English defaults.
TFormatSettings DefaultFormatSettings();

// Restores the global settings, as they were at construction, at destruction.
class TFormatSettingsGuard {
public:
  TFormatSettingsGuard();
  ~TFormatSettingsGuard();
  TFormatSettingsGuard(const TFormatSettingsGuard&) = delete;
  TFormatSettingsGuard& operator=(const TFormatSettingsGuard&) = delete;

private:
  TFormatSettings fSaved;
};

// ---------------------------------------------------------------------------
// Format.

// One argument of Format. Strings are referenced, not copied: the argument
// must outlive the call.
struct TFormatArg {
  enum TKind : uint8_t { fkInteger, fkInt64, fkUInt64, fkFloat, fkCurrency, fkString, fkChar, fkPointer };
  TKind Kind = fkInteger;
  int64_t Int = 0;        // fkInteger (32-bit values), fkInt64, fkUInt64 (as bits), fkChar
  double Float = 0;       // fkFloat
  TCurrency Currency;     // fkCurrency
  std::string_view Text;  // fkString
  const void* Pointer = nullptr;  // fkPointer
};

template <class T>
TFormatArg MakeFormatArg(const T& value) {
  TFormatArg a;
  using U = std::remove_cv_t<T>;
  if constexpr (std::is_same_v<U, bool>) {
    a.Kind = TFormatArg::fkInteger;
    a.Int = value ? 1 : 0;
  } else if constexpr (std::is_same_v<U, char>) {
    a.Kind = TFormatArg::fkChar;
    a.Int = static_cast<unsigned char>(value);
  } else if constexpr (std::is_integral_v<U>) {
    static_assert(sizeof(U) <= 8);
    if constexpr (std::is_signed_v<U>) {
      a.Kind = sizeof(U) <= 4 ? TFormatArg::fkInteger : TFormatArg::fkInt64;
      a.Int = static_cast<int64_t>(value);
    } else if constexpr (sizeof(U) < 4) {
      a.Kind = TFormatArg::fkInteger;
      a.Int = static_cast<int64_t>(value);
    } else if constexpr (sizeof(U) == 4) {
      a.Kind = TFormatArg::fkInt64;
      a.Int = static_cast<int64_t>(value);
    } else {
      a.Kind = TFormatArg::fkUInt64;
      a.Int = static_cast<int64_t>(value);
    }
  } else if constexpr (std::is_enum_v<U>) {
    return MakeFormatArg(static_cast<std::underlying_type_t<U>>(value));
  } else if constexpr (std::is_floating_point_v<U>) {
    a.Kind = TFormatArg::fkFloat;
    a.Float = static_cast<double>(value);
  } else if constexpr (std::is_same_v<U, TCurrency>) {
    a.Kind = TFormatArg::fkCurrency;
    a.Currency = value;
  } else if constexpr (std::is_array_v<U>) {
    static_assert(std::is_same_v<std::remove_cv_t<std::remove_extent_t<U>>, char>, "arrays format as char text only");
    a.Kind = TFormatArg::fkString;
    a.Text = std::string_view(value, strnlen(value, std::extent_v<U>));
  } else if constexpr (std::is_pointer_v<U>) {
    using P = std::remove_cv_t<std::remove_pointer_t<U>>;
    if constexpr (std::is_same_v<P, char>) {
      a.Kind = TFormatArg::fkString;
      if (value != nullptr) a.Text = std::string_view(value);
    } else {
      a.Kind = TFormatArg::fkPointer;
      a.Pointer = static_cast<const void*>(value);
    }
  } else if constexpr (std::is_null_pointer_v<U>) {
    a.Kind = TFormatArg::fkPointer;
  } else if constexpr (std::is_convertible_v<const U&, std::string_view>) {
    a.Kind = TFormatArg::fkString;
    a.Text = std::string_view(value);
  } else if constexpr (std::is_same_v<U, TFormatArg>) {
    a = value;
  } else {
    a = FormatArgOf(value);  // found by argument-dependent lookup
  }
  return a;
}

std::string FormatArgs(std::string_view format, std::span<const TFormatArg> args);
std::string FormatArgs(std::string_view format, std::span<const TFormatArg> args, const TFormatSettings& settings);

template <class... A>
std::string Format(std::string_view format, const A&... args) {
  if constexpr (sizeof...(A) == 0) {
    return FormatArgs(format, {});
  } else {
    const TFormatArg list[] = {MakeFormatArg(args)...};
    return FormatArgs(format, list);
  }
}

// ---------------------------------------------------------------------------
// Numbers to text.

KIV_ENUM(TFloatFormat, ffGeneral, ffExponent, ffFixed, ffNumber, ffCurrency)

template <class T>
  requires std::is_integral_v<T>
std::string IntToStr(T value) {
  return std::to_string(value);
}
std::string UIntToHexText(uint64_t bits, int digits);
// Upper-case hex with at least `digits` digits; negative values of up to 32
// bits show their 32-bit pattern, 64-bit ones their 64-bit pattern.
template <class T>
  requires std::is_integral_v<T>
std::string IntToHex(T value, int digits) {
  if constexpr (sizeof(T) <= 4)
    return UIntToHexText(static_cast<uint32_t>(value), digits);
  else
    return UIntToHexText(static_cast<uint64_t>(value), digits);
}

// General format with 15 significant digits.
std::string FloatToStr(double value);
std::string FloatToStr(double value, const TFormatSettings& settings);
// `precision`: significant digits; `digits`: minimum exponent digits for
// ffGeneral and ffExponent, decimals for ffFixed, ffNumber and ffCurrency.
std::string FloatToStrF(double value, TFloatFormat format, int precision, int digits);
std::string FloatToStrF(double value, TFloatFormat format, int precision, int digits,
                        const TFormatSettings& settings);
std::string CurrToStr(TCurrency value);
std::string CurrToStr(TCurrency value, const TFormatSettings& settings);
std::string CurrToStrF(TCurrency value, TFloatFormat format, int digits);
std::string CurrToStrF(TCurrency value, TFloatFormat format, int digits, const TFormatSettings& settings);

// Picture formats: sections "positive;negative;zero" of 0 (digit), # (digit
// if significant), . (decimal separator), , (thousands grouping), E+ E- e+ e-
// (scientific, followed by exponent digits), "text" and 'text'; anything else
// is copied. An empty format gives FloatToStr.
std::string FormatFloat(std::string_view format, double value);
std::string FormatFloat(std::string_view format, double value, const TFormatSettings& settings);
std::string FormatCurr(std::string_view format, TCurrency value);
std::string FormatCurr(std::string_view format, TCurrency value, const TFormatSettings& settings);

// ---------------------------------------------------------------------------
// Text to numbers. Leading blanks are allowed; "$" or "0x" start a hex number.
// Failures raise EConvertError "'x' is not a valid integer value" or
// "'x' is not a valid floating point value".

int32_t StrToInt(std::string_view s);
int64_t StrToInt64(std::string_view s);
int32_t StrToIntDef(std::string_view s, int32_t defaultValue);
int64_t StrToInt64Def(std::string_view s, int64_t defaultValue);
bool TryStrToInt(std::string_view s, int32_t& value);
bool TryStrToInt64(std::string_view s, int64_t& value);

double StrToFloat(std::string_view s);
double StrToFloat(std::string_view s, const TFormatSettings& settings);
double StrToFloatDef(std::string_view s, double defaultValue);
bool TryStrToFloat(std::string_view s, double& value);
bool TryStrToFloat(std::string_view s, double& value, const TFormatSettings& settings);
TCurrency StrToCurr(std::string_view s);
TCurrency StrToCurr(std::string_view s, const TFormatSettings& settings);
TCurrency StrToCurrDef(std::string_view s, TCurrency defaultValue);
bool TryStrToCurr(std::string_view s, TCurrency& value);
bool TryStrToCurr(std::string_view s, TCurrency& value, const TFormatSettings& settings);

}  // namespace plat
