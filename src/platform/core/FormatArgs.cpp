// Format: the directives of a format string ("%s", "%-8.2f", "%*d", "%1:s")
// applied to a list of arguments.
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

using namespace format;

namespace {

// ---------------------------------------------------------------------------
// Format.

class TFormatter {
public:
  // Only views of the format and the arguments are stored, plus a reference to the settings, so
  // the formatter must not outlive any of them.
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
      // "%%" writes a single '%' and consumes no argument.
      if (i < n && fFormat[i] == '%') {
        out.push_back('%');
        ++i;
        continue;
      }
      // Specifier moves `i` past the whole specifier, type letter included.
      out += Specifier(i);
    }
    return out;
  }

private:
  // The limit is 1048576. It bounds the padding a width can request and keeps `value * 10` in the
  // parsing loop far from overflow.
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
      // A '*' needs a signed integer argument; an fkUInt64 argument is rejected.
      if (a.Kind != TFormatArg::fkInteger && a.Kind != TFormatArg::fkInt64) Fail();
      if (a.Int > kMaxNumber || a.Int < -kMaxNumber) Fail();
      return a.Int;
    }
    if (i >= n || fFormat[i] < '0' || fFormat[i] > '9') return std::nullopt;
    int64_t value = 0;
    while (i < n && fFormat[i] >= '0' && fFormat[i] <= '9') {
      value = value * 10 + (fFormat[i] - '0');
      // The limit is checked after each digit, so a long digit run fails before it can overflow.
      if (value > kMaxNumber) Fail();
      ++i;
    }
    return value;
  }

  const TFormatArg& NextArg() {
    // Arguments are consumed in order from fArgIndex; an explicit "n:" index moves that position,
    // and the specifiers after it continue from there.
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
      // A number followed by ':' is an argument index: "%1:s" formats argument 1, and the next
      // plain specifier takes argument 2. Without the ':', the same number is the width, as in
      // "%8s".
      if (first && i < n && fFormat[i] == ':') {
        if (*first < 0) Fail();
        fArgIndex = static_cast<size_t>(*first);
        ++i;
      } else {
        width = first;
        widthParsed = first.has_value();
      }
    }
    // This branch runs after an index or when no leading number was read; it handles "%-8s" and
    // "%1:-8s".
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
      // A '.' with no number means precision 0, so "%.s" prints nothing of its string.
      precision = !p ? 0 : (*p < 0 ? kNone : *p);  // a negative '*' precision means none
    }
    if (i >= n) Fail();
    char type = fFormat[i++];
    // Type letters are folded to upper case, so "%d" and "%D" behave the same.
    if (type >= 'a' && type <= 'z') type = static_cast<char>(type - 32);
    std::string text = Convert(type, precision);
    // Width is measured in UTF-8 characters, not bytes, and the padding is spaces.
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
        // fkUInt64 keeps its bits in Int, and this cast recovers the unsigned value.
        if (a.Kind == TFormatArg::fkUInt64) return ZeroPad(std::to_string(static_cast<uint64_t>(a.Int)), precision);
        // Negating in unsigned arithmetic keeps the most negative int64 from overflowing.
        uint64_t magnitude = a.Int < 0 ? 0 - static_cast<uint64_t>(a.Int) : static_cast<uint64_t>(a.Int);
        return (a.Int < 0 ? "-" : "") + ZeroPad(std::to_string(magnitude), precision);
      }
      case 'U': {
        const TFormatArg& a = NextArg();
        if (!IsIntegerKind(a)) Fail();
        // An fkInteger shows its 32-bit pattern (-1 gives 4294967295); the 64-bit kinds show 64
        // bits.
        uint64_t bits = a.Kind == TFormatArg::fkInteger ? static_cast<uint32_t>(a.Int) : static_cast<uint64_t>(a.Int);
        return ZeroPad(std::to_string(bits), precision);
      }
      case 'X': {
        const TFormatArg& a = NextArg();
        if (!IsIntegerKind(a)) Fail();
        uint64_t bits = a.Kind == TFormatArg::fkInteger ? static_cast<uint32_t>(a.Int) : static_cast<uint64_t>(a.Int);
        // For %x the precision is the minimum digit count, capped at 64.
        return UIntToHexText(bits, static_cast<int>(precision == kNone ? 0 : std::min<int64_t>(precision, 64)));
      }
      case 'E':
      case 'F':
      case 'G':
      case 'N':
      case 'M': return FloatText(type, precision);
      case 'P': {
        const TFormatArg& a = NextArg();
        if (a.Kind != TFormatArg::fkPointer) Fail();
        // A pointer is always padded to two digits per byte of a pointer, for example 16 digits
        // when pointers are 8 bytes.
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
          // The precision counts characters: Utf8Decode moves `pos` past one whole character at a
          // time, and the text is cut there.
          for (int64_t k = 0; k < precision && pos < text.size(); ++k) Utf8Decode(text, pos);
          text.resize(pos);
        }
        return text;
      }
      default: Fail();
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
    // The precision is capped at 99; kNone (-1) passes through unchanged.
    int prec = static_cast<int>(std::min<int64_t>(precision, 99));
    switch (type) {
      // %e and %g default to 15 significant digits and write at least three exponent digits.
      case 'E': return DecimalToText(d, ffExponent, prec == kNone ? 15 : prec, 3, maxPrecision, fSettings);
      // For %f, %n and %m the precision means decimals, defaulting to 2 (for %m, the settings'
      // CurrencyDecimals), and the significant digits are set to the maximum.
      case 'F': return DecimalToText(d, ffFixed, maxPrecision, prec == kNone ? 2 : prec, maxPrecision, fSettings);
      case 'G': return DecimalToText(d, ffGeneral, prec == kNone ? 15 : prec, 3, maxPrecision, fSettings);
      case 'N': return DecimalToText(d, ffNumber, maxPrecision, prec == kNone ? 2 : prec, maxPrecision, fSettings);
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

}  // namespace

std::string FormatArgs(std::string_view format, std::span<const TFormatArg> args) {
  return FormatArgs(format, args, FormatSettings());
}

std::string FormatArgs(std::string_view format, std::span<const TFormatArg> args, const TFormatSettings& settings) {
  return TFormatter(format, args, settings).Run();
}

}  // namespace plat
