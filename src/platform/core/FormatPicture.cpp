// Picture formats of FormatFloat and FormatCurr ("#,##0.00;(#,##0.00);Zero"):
// the sections, their placeholders, and laying a rounded value into one.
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

namespace plat::format {

namespace {

// ---------------------------------------------------------------------------
// Picture formats.

struct TSection {
  // A view into the caller's format string, so that string must outlive the section.
  std::string_view Text;
  int DigitCount = 0;     // digit placeholders outside the exponent
  int DecimalIndex = -1;  // placeholders before the decimal point
  int FirstDigit = -1;    // index of the first '0' placeholder (-1: none)
  int LastDigit = 0;      // placeholders up to and including the last '0'
  // Set by any unquoted ',' wherever it stands, but only when the settings have a non-zero
  // thousand separator.
  bool Thousands = false;
  // Set by the first unquoted exponent mark; later marks are laid out as literal text.
  bool Scientific = false;
};

// The sections of a picture format, split at unquoted ';' (at most three count).
std::vector<std::string_view> SplitSections(std::string_view format) {
  // A ';' inside quotes does not split, and an unclosed quote runs to the end. Scanning stops once
  // three sections exist, so in "a;b;c;d" the "d" is dropped.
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

// An E or e counts only when a sign follows it, so a bare "E" stays literal text.
bool IsExponentMark(std::string_view s, size_t i) {
  return (s[i] == 'E' || s[i] == 'e') && i + 1 < s.size() && (s[i + 1] == '+' || s[i + 1] == '-');
}

// For "#,##0.00" the scan gives DigitCount 6, FirstDigit 3, DecimalIndex 4 and LastDigit 6, with
// Thousands set.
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
      case '\'': quote = c; break;
      case '#': ++s.DigitCount; break;
      case '0':
        if (s.FirstDigit < 0) s.FirstDigit = s.DigitCount;
        ++s.DigitCount;
        s.LastDigit = s.DigitCount;
        break;
      case '.':
        if (s.DecimalIndex < 0) s.DecimalIndex = s.DigitCount;
        break;
      case ',': s.Thousands = fs.ThousandSeparator != 0; break;
      default:
        if (!s.Scientific && IsExponentMark(text, i)) {
          s.Scientific = true;
          i += 1;  // the sign; the exponent's zeros are skipped below
          while (i + 1 < text.size() && text[i + 1] == '0') ++i;
        }
        break;
    }
  }
  // Without a point every placeholder belongs to the integer part.
  if (s.DecimalIndex < 0) s.DecimalIndex = s.DigitCount;
  return s;
}

// Applies a scanned section to a rounded value.
std::string ApplySection(const TSection& s, const TDecimal& d, bool minus, const TFormatSettings& fs) {
  // The fixed form splits the rounded value at its exponent: 1.2345 (digits "12345", exponent 1)
  // gives "1" and "2345", and 0.005 (digits "5", exponent -2) gives the fraction "005".
  std::string intDigits, fracDigits;
  int exponent = 0;
  if (!s.Scientific) {
    if (d.Exponent > 0) intDigits = IntegerPart(d);
    if (static_cast<int>(d.Digits.size()) > d.Exponent)
      fracDigits = d.Digits.substr(static_cast<size_t>(std::max(d.Exponent, 0)));
    if (d.Exponent < 0) fracDigits.insert(0, static_cast<size_t>(-d.Exponent), '0');
  } else if (!d.Digits.empty()) {
    // The scientific form fills every integer placeholder from the leading digits and moves the
    // rest into the exponent: with "0.00E+00", 1234.5 rounded to "123" with exponent 4 gives "1",
    // "23" and exponent 3.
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
  // For "#,##0.00", FirstDigit 3 and DecimalIndex 4 demand one integer digit, so 0.5 shows as
  // "0.50".
  if (static_cast<int>(intDigits.size()) < minInt)
    intDigits.insert(0, static_cast<size_t>(minInt) - intDigits.size(), '0');
  // Fraction digits: as many as placeholders, trailing zeros dropped down to the last '0'.
  int fracPlaces = s.DigitCount - s.DecimalIndex;
  fracDigits.resize(static_cast<size_t>(std::max(fracPlaces, 0)), '0');
  // For "0.##" minFrac is 0, so 1.50 shows as "1.5" and 1.00 as "1".
  int minFrac = std::max(0, s.LastDigit - s.DecimalIndex);
  while (static_cast<int>(fracDigits.size()) > minFrac && fracDigits.back() == '0') fracDigits.pop_back();

  // The caller decides the sign; the other sections carry their own marks as literal text.
  std::string out = minus ? "-" : "";
  const int intLen = static_cast<int>(intDigits.size());
  int intPlaceholder = 0, fracPlaceholder = 0;
  bool leadEmitted = false, pointSeen = false, exponentDone = false;
  // A separator follows a digit whose count of digits to its right is a positive multiple of
  // three: "1234567" gives "1,234,567".
  auto emitIntDigit = [&](int j) {
    out.push_back(intDigits[static_cast<size_t>(j)]);
    int left = intLen - 1 - j;
    if (s.Thousands && left > 0 && left % 3 == 0) out.push_back(fs.ThousandSeparator);
  };
  // Integer digits beyond the placeholders go before the first placeholder.
  auto emitLead = [&] {
    // Runs once, at the first integer placeholder, the point or the exponent mark, whichever comes
    // first, so surplus digits come before the whole placeholder run.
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
        // An unclosed quote takes the rest of the section as literal text.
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
          // Right-aligns the digits on the placeholders: "#0" with 12345 leads with "123", then
          // its placeholders take j 3 and 4; "###" with 7 gives j -2, -1 and 0, so only the last
          // one shows "7".
          int j = intPlaceholder - (s.DecimalIndex - intLen);
          if (j >= 0) emitIntDigit(j);
          ++intPlaceholder;
        } else {
          // Fraction placeholders beyond the kept digits emit nothing, which is how the dropped
          // trailing zeros disappear.
          if (fracPlaceholder < static_cast<int>(fracDigits.size()))
            out.push_back(fracDigits[static_cast<size_t>(fracPlaceholder)]);
          ++fracPlaceholder;
        }
        break;
      case '.':
        if (!pointSeen) {
          emitLead();
          pointSeen = true;
          // The separator appears only when fraction digits remain, so "0.##" with 2 gives "2".
          if (!fracDigits.empty()) out.push_back(fs.DecimalSeparator);
        }
        break;
      // Separators come from emitIntDigit, never from where the ',' stands.
      case ',': break;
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
          // The sign character of the format is not copied; ExponentText writes the sign, with '+'
          // only when the format had it, and the count of zeros, capped at 4, sets the minimum
          // width.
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

}  // namespace

std::string FormatPicture(std::string_view format, const TDecimal& value, int maxPrecision,
                          const std::string& generalText, const TFormatSettings& fs) {
  // NaN and infinity never use the picture.
  if (value.NaN || value.Infinite) return SpecialText(value);
  std::vector<std::string_view> sections = SplitSections(format);
  // An empty format or an empty first section gives the general text.
  if (sections.empty() || sections[0].empty()) return generalText;
  auto has = [&](size_t i) { return sections.size() > i && !sections[i].empty(); };

  size_t index = 0;
  // Zero takes the third section and a negative value the second, each only when present and
  // non-empty; otherwise the first is used.
  if (value.IsZero())
    index = has(2) ? 2 : 0;
  else if (value.Negative)
    index = has(1) ? 1 : 0;
  // A second pass is needed only when rounding turns a non-zero value into zero, which can call
  // for another section.
  for (int attempt = 0; attempt < 2; ++attempt) {
    TSection s = ScanSection(sections[index], fs);
    TDecimal d = value;
    // Scientific rounding keeps as many significant digits as there are placeholders (1 to
    // maxPrecision); fixed rounding limits the digits after the point.
    if (s.Scientific)
      RoundDecimal(d, std::clamp(s.DigitCount, 1, maxPrecision), kNoLimit);
    else
      RoundDecimal(d, maxPrecision, s.DigitCount - s.DecimalIndex);
    // An integer part of more than 18 digits falls back to the general text.
    if (!s.Scientific && d.Exponent > 18) return generalText;
    if (d.IsZero() && !value.IsZero() && index != 2) {
      // Rounded to zero: the zero section, or this one without a sign.
      if (has(2) && attempt == 0) {
        index = 2;
        continue;
      }
      // With "0.00;(0.00)", -0.001 rounds to zero; with no zero section it is laid out by the
      // first section, and then without a minus.
      if (index == 1 && attempt == 0) {
        index = 0;
        continue;
      }
    }
    // Only the first section gets a '-'; the second supplies its own marks, and a value rounded to
    // zero gets none.
    bool minus = index == 0 && value.Negative && !d.IsZero();
    return ApplySection(s, d, minus, fs);
  }
  return generalText;
}

}  // namespace plat::format
