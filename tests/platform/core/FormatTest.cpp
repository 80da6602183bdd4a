// Format with typed arguments, float and currency text, picture formats and
// the number parsers, in the default (US English) settings unless a case
// changes them.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/core/Exceptions.h"
#include "platform/core/Format.h"

using namespace plat;

namespace {

// actual is computed while the row list is built, so an exception in any row aborts the whole
// CheckRows call before any comparison.
struct Row {
  std::string actual;
  const char* expected;
};

// Each failure names its row index, since the rows carry no label of their own.
void CheckRows(const std::vector<Row>& rows) {
  for (size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(rows[i].actual, rows[i].expected) << "row " << i;
}

// A call that unexpectedly succeeds returns "no error: " followed by its output, so the failing
// assertion shows what was produced.
std::string FormatError(const std::function<std::string()>& f) {
  try {
    return "no error: " + f();
  } catch (const EConvertError& e) {
    return e.Message();
  }
}

const double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::numeric_limits<double>::quiet_NaN();

}  // namespace

// Width pads left and '-' pads right, but width never truncates; precision is a minimum digit
// count with the sign outside, as in -00042. %d takes any integer type, bool as 1/0. %u and %x
// reinterpret by the argument's width: int -1 gives 4294967295 or FFFFFFFF, int64_t -1 the 64-bit
// forms. %x is upper case and upper-case specifier letters act like lower-case ones.
TEST(Format, IntegerSpecifiers) {
  CheckRows({
      {Format("%d", 42), "42"},
      {Format("%5d|", 42), "   42|"},
      {Format("%-5d|", 42), "42   |"},
      {Format("%.5d", -42), "-00042"},
      {Format("%3d", -12345), "-12345"},
      {Format("%d", std::numeric_limits<int64_t>::min()), "-9223372036854775808"},
      {Format("%d", std::numeric_limits<uint64_t>::max()), "18446744073709551615"},
      {Format("%d", 4000000000u), "4000000000"},
      {Format("%d", static_cast<uint8_t>(200)), "200"},
      {Format("%d", static_cast<int16_t>(-3)), "-3"},
      {Format("%d %d", true, false), "1 0"},
      {Format("%u", -1), "4294967295"},
      {Format("%u", int64_t{-1}), "18446744073709551615"},
      {Format("%.4u", 7), "0007"},
      {Format("%x", 255), "FF"},
      {Format("%.4x", 255), "00FF"},
      {Format("%x", -1), "FFFFFFFF"},
      {Format("%x", int64_t{-1}), "FFFFFFFFFFFFFFFF"},
      {Format("%X %D %U", 10, 10, 10), "A 10 10"},
  });
}

// 2.675 is held in binary just below 2.675; rounding to 15 significant digits first makes it
// 2.67500000000000, then half away from zero gives 2.68. So 0.5, 1.5 and 2.5 round to 1, 2 and 3,
// and a result rounded to zero loses its minus. For %e the precision counts significant digits,
// with a three-digit exponent (9996 to three digits carries to 1.00E+004); %g switches to exponent
// form at 0.000001; %m puts negatives in parentheses; TCurrency raw units are ten-thousandths; NaN
// and infinities ignore the specifier.
TEST(Format, FloatSpecifiers) {
  CheckRows({
      {Format("%f", 3.14159), "3.14"},
      {Format("%8.3f|", 3.14159), "   3.142|"},
      {Format("%.2f", 2.675), "2.68"},  // 15 significant digits, then half away from zero
      {Format("%.3f", 2.0005), "2.001"},
      {Format("%.0f %.0f %.0f", 0.5, 1.5, 2.5), "1 2 3"},
      {Format("%.2f", -0.001), "0.00"},  // no minus on a zero result
      {Format("%f", -1.5), "-1.50"},
      {Format("%.1f", 1e-20), "0.0"},
      {Format("%f", 1e20), "1E20"},
      {Format("%e", 1234.5), "1.23450000000000E+003"},
      {Format("%.3e", 1234.5), "1.23E+003"},
      {Format("%.3e", 9996.0), "1.00E+004"},
      {Format("%e", -0.000123), "-1.23000000000000E-004"},
      {Format("%.2e", 0.0), "0.0E+000"},
      {Format("%g", 1234.5), "1234.5"},
      {Format("%g", 0.00001), "0.00001"},
      {Format("%g", 0.000001), "1E-006"},
      {Format("%.3g", 1234.5), "1.23E003"},
      {Format("%g", 100.0), "100"},
      {Format("%n", 1234567.891), "1,234,567.89"},
      {Format("%.0n", 1234.5), "1,235"},
      {Format("%n", -1234.5), "-1,234.50"},
      {Format("%.1n", 999.96), "1,000.0"},
      {Format("%m", 1234.5), "$1,234.50"},
      {Format("%m", -1234.5), "($1,234.50)"},
      {Format("%.0m", 2.5), "$3"},
      {Format("%m", TCurrency::FromRaw(12345)), "$1.23"},
      {Format("%.4f", TCurrency::FromRaw(-12345)), "-1.2345"},
      {Format("%f %e %g", kNaN, kInf, -kInf), "NAN INF -INF"},
      {Format("%10.1f|%-6.1f|", 2.25, 2.25), "       2.3|2.3   |"},
      {Format("%f", 1.5f), "1.50"},
  });
}

// Width counts characters too, so a two-byte character padded to 4 gets three spaces. An unindexed
// specifier continues after the last indexed one, so "%1:s %s" takes b then c. '*' reads width or
// precision from the next integer argument, and a negative width left-justifies. %p pads to two
// hex digits per pointer byte.
TEST(Format, StringsCharsPointersAndIndexes) {
  std::string text = "std";
  std::string_view view = "view";
  const char* nullText = nullptr;
  int object = 0;
  CheckRows({
      {Format("%s", "abc"), "abc"},
      {Format("%5s|%-5s|", "ab", "cd"), "   ab|cd   |"},
      {Format("%.2s", "abcdef"), "ab"},
      {Format("%.2s", "\xC3\xA9\xC3\xA8\xC3\xA0"), "\xC3\xA9\xC3\xA8"},  // characters, not bytes
      {Format("%4s", "\xC3\xA9"), "   \xC3\xA9"},
      {Format("%s%s%s", text, view, 'c'), "stdviewc"},
      {Format("[%s]", nullText), "[]"},
      {Format("%s|%d", "%s%d", 3), "%s%d|3"},  // argument text is never a format
      {Format("%1:s %0:s", "a", "b"), "b a"},
      {Format("%1:s %s", "a", "b", "c"), "b c"},
      {Format("%0:s-%0:s", "x"), "x-x"},
      {Format("%*d|%-*d|", 5, 42, 4, 7), "   42|7   |"},
      {Format("%*d|", -4, 7), "7   |"},
      {Format("%.*f", 1, 2.25), "2.3"},
      {Format("%%d 100%%"), "%d 100%"},
      {Format("no specifiers"), "no specifiers"},
      {Format("%p", nullptr), "0000000000000000"},
      {Format("%S", "up"), "up"},
  });
  EXPECT_EQ(Format("%p", &object).size(), sizeof(void*) * 2);
  // The char array is read as C text, stopping at the first zero byte.
  char buffer[8] = {'a', 'b', 'c', 0, 'x', 0, 0, 0};
  EXPECT_EQ(Format("%s", buffer), "abc");
}

// The message quotes the failing format, so the loop below only checks the common suffix.
TEST(Format, MismatchesRaiseTheClassicError) {
  EXPECT_EQ(FormatError([] { return Format("%d", 1.5); }), "Format '%d' invalid or incompatible with argument");
  std::vector<std::function<std::string()>> bad = {
      [] { return Format("%f", 1); },          // integers are not floats
      [] { return Format("%s", 5); },
      [] { return Format("%d", "5"); },
      [] { return Format("%d", 'c'); },
      [] { return Format("%p", 1); },
      [] { return Format("%x", 1.0); },
      [] { return Format("%d"); },             // missing argument
      [] { return Format("%d %d", 1); },
      [] { return Format("%2:d", 1, 2); },
      [] { return Format("%"); },               // no type
      [] { return Format("abc %5"); },
      [] { return Format("%y", 1); },           // unknown type
      [] { return Format("%*d", "x", 1); },     // '*' needs an integer
      [] { return Format("%99999999d", 1); },   // absurd width
      [] { return Format("%.99999999f", 1.0); },
      [] { return Format("%*d", 1 << 30, 1); },
      [] { return Format("%-:d", 1); },
  };
  for (size_t i = 0; i < bad.size(); ++i)
    EXPECT_NE(FormatError(bad[i]).find("invalid or incompatible with argument"), std::string::npos) << "case " << i;
}

// FloatToStr keeps 15 significant digits: 123456789012345 stays plain but 1e15 needs 16 and goes
// to exponent form, as does 0.000001. In FloatToStrF the precision counts significant digits, so
// ffFixed with 4 rounds 1234.5678 to 1235 before padding to 1235.00. For ffExponent the last
// argument is the minimum exponent digits (E+03 vs E+3); ffGeneral stays plain only when the value
// fits the precision, and pads its unsigned exponent to that minimum (E03).
TEST(Format, FloatToStrAndFloatToStrF) {
  CheckRows({
      {FloatToStr(0), "0"},
      {FloatToStr(-0.0), "0"},
      {FloatToStr(1.5), "1.5"},
      {FloatToStr(-2), "-2"},
      {FloatToStr(0.1), "0.1"},
      {FloatToStr(1.0 / 3), "0.333333333333333"},
      {FloatToStr(2.0 / 3), "0.666666666666667"},
      {FloatToStr(123456789012345.0), "123456789012345"},
      {FloatToStr(1e15), "1E15"},
      {FloatToStr(0.00001), "0.00001"},
      {FloatToStr(0.000001), "1E-6"},
      {FloatToStr(-1.23e-10), "-1.23E-10"},
      {FloatToStr(2.5e300), "2.5E300"},
      {FloatToStr(kNaN), "NAN"},
      {FloatToStr(-kInf), "-INF"},
      {FloatToStrF(1234.5678, ffFixed, 15, 2), "1234.57"},
      {FloatToStrF(1234.5678, ffFixed, 4, 2), "1235.00"},
      {FloatToStrF(1234.5678, ffFixed, 15, 0), "1235"},
      {FloatToStrF(1234.5678, ffNumber, 15, 2), "1,234.57"},
      {FloatToStrF(-999999.999, ffNumber, 15, 2), "-1,000,000.00"},
      {FloatToStrF(1234.5678, ffExponent, 4, 2), "1.235E+03"},
      {FloatToStrF(1234.5678, ffExponent, 4, 0), "1.235E+3"},
      {FloatToStrF(1234.5678, ffGeneral, 4, 0), "1235"},
      {FloatToStrF(1234.5678, ffGeneral, 3, 0), "1.23E3"},
      {FloatToStrF(1234.5678, ffGeneral, 3, 2), "1.23E03"},
      {FloatToStrF(-1234.5, ffCurrency, 15, 2), "($1,234.50)"},
      {FloatToStrF(1e20, ffFixed, 15, 2), "1E20"},
      {FloatToStrF(0.5, ffFixed, 15, 0), "1"},
  });
}

// CurrencyFormat 0 to 3 places the currency string before or after the number, with or without a
// space; NegCurrFormat 0 to 15 picks one of 16 negative layouts, shown on -1 with no decimals.
// CurrencyDecimals sets the default %m decimals, and %f, %n, FloatToStr and StrToFloat all follow
// the separators, so '.' is rejected as a decimal point here.
TEST(Format, CurrencyFormatsFollowTheSettings) {
  TFormatSettingsGuard guard;
  TFormatSettings& fs = FormatSettings();
  fs.CurrencyString = "\xE2\x82\xAC";
  fs.ThousandSeparator = '.';
  fs.DecimalSeparator = ',';
  const char* positive[] = {"\xE2\x82\xAC" "1.234,50", "1.234,50\xE2\x82\xAC", "\xE2\x82\xAC 1.234,50",
                            "1.234,50 \xE2\x82\xAC"};
  for (uint8_t f = 0; f < 4; ++f) {
    fs.CurrencyFormat = f;
    EXPECT_EQ(Format("%m", 1234.5), positive[f]);
  }
  const char* negative[] = {
      "(\xE2\x82\xAC" "1)", "-\xE2\x82\xAC" "1", "\xE2\x82\xAC-1", "\xE2\x82\xAC" "1-", "(1\xE2\x82\xAC)",
      "-1\xE2\x82\xAC", "1-\xE2\x82\xAC", "1\xE2\x82\xAC-", "-1 \xE2\x82\xAC", "-\xE2\x82\xAC 1", "1 \xE2\x82\xAC-",
      "\xE2\x82\xAC 1-", "\xE2\x82\xAC -1", "1- \xE2\x82\xAC", "(\xE2\x82\xAC 1)", "(1 \xE2\x82\xAC)",
  };
  for (uint8_t f = 0; f < 16; ++f) {
    fs.NegCurrFormat = f;
    EXPECT_EQ(Format("%.0m", -1.0), negative[f]) << "NegCurrFormat " << int(f);
  }
  fs.CurrencyDecimals = 3;
  fs.NegCurrFormat = 1;
  EXPECT_EQ(Format("%m", -0.5), "-\xE2\x82\xAC" "0,500");
  EXPECT_EQ(Format("%8.1f|%n", 2.25, 1234.5), "     2,3|1.234,50");
  EXPECT_EQ(FloatToStr(1.5), "1,5");
  EXPECT_EQ(StrToFloat("1,5"), 1.5);
  EXPECT_THROW(StrToFloat("1.5"), EConvertError);
  // Explicit settings do not look at the global ones.
  TFormatSettings us = DefaultFormatSettings();
  EXPECT_EQ(FloatToStrF(1234.5, ffCurrency, 15, 2, us), "$1,234.50");
}

// After the inner scope every edited value is back, and the checks also pin the default date and
// time formats.
TEST(Format, SettingsGuardRestores) {
  {
    TFormatSettingsGuard guard;
    FormatSettings().DecimalSeparator = ',';
    FormatSettings().ShortMonthNames[0] = "Jan.";
  }
  EXPECT_EQ(FormatSettings().DecimalSeparator, '.');
  EXPECT_EQ(FormatSettings().ShortMonthNames[0], "Jan");
  EXPECT_EQ(FormatSettings().ShortDateFormat, "M/d/yyyy");
  EXPECT_EQ(FormatSettings().LongTimeFormat, "h:mm:ss AMPM");
}

// Values are in ten-thousandths and trailing zeros are dropped, so raw 125000 prints 12.5; both
// int64 extremes print exactly, and ffNumber with 2 digits rounds 1234.5678 to 1,234.57.
TEST(Format, CurrencyText) {
  CheckRows({
      {CurrToStr(TCurrency::FromRaw(125000)), "12.5"},
      {CurrToStr(TCurrency::FromRaw(-1)), "-0.0001"},
      {CurrToStr(TCurrency::FromInt(100)), "100"},
      {CurrToStr(TCurrency()), "0"},
      {CurrToStr(TCurrency::FromRaw(std::numeric_limits<int64_t>::max())), "922337203685477.5807"},
      {CurrToStr(TCurrency::FromRaw(std::numeric_limits<int64_t>::min())), "-922337203685477.5808"},
      {CurrToStrF(TCurrency::FromRaw(12345678), ffNumber, 2), "1,234.57"},
      {CurrToStrF(TCurrency::FromRaw(-12345678), ffCurrency, 2), "($1,234.57)"},
      {FormatCurr("#,##0.0000", TCurrency::FromRaw(std::numeric_limits<int64_t>::max())),
       "922,337,203,685,477.5807"},
      {TCurrency::FromRaw(5).ToString(), "0.0005"},
  });
}

// '0' forces a digit, '#' prints one only if needed, ',' turns on grouping. ';' splits positive,
// negative and zero sections: a negative section is used without an added minus, an empty one
// falls back to the first section with a minus, and a fourth is ignored. E+ always signs the
// exponent, E- only when negative; text-only formats get the minus in front, and literals between
// digits split them, so 00-00 turns 1234 into 12-34.
TEST(Format, PictureFormats) {
  struct Case {
    const char* format;
    const char* results[4];  // 1234, -1234, 0.5, 0
  } cases[] = {
      {"0", {"1234", "-1234", "1", "0"}},
      {"0.00", {"1234.00", "-1234.00", "0.50", "0.00"}},
      {"#.##", {"1234", "-1234", ".5", ""}},
      {"#,##0.00", {"1,234.00", "-1,234.00", "0.50", "0.00"}},
      {"#,##0.00;(#,##0.00)", {"1,234.00", "(1,234.00)", "0.50", "0.00"}},
      {"#,##0.00;;Zero", {"1,234.00", "-1,234.00", "0.50", "Zero"}},
      {"0.000E+00", {"1.234E+03", "-1.234E+03", "5.000E-01", "0.000E+00"}},
      {"#.###E-0", {"1.234E3", "-1.234E3", "5E-1", "0E0"}},
      {"\"$\"#,##0.00", {"$1,234.00", "-$1,234.00", "$0.50", "$0.00"}},
      {"00000", {"01234", "-01234", "00001", "00000"}},
      {"00-00", {"12-34", "-12-34", "00-01", "00-00"}},
      {"0 'kg'", {"1234 kg", "-1234 kg", "1 kg", "0 kg"}},
      {"#", {"1234", "-1234", "1", ""}},
      {"", {"1234", "-1234", "0.5", "0"}},
      {"text only", {"text only", "-text only", "text only", "text only"}},
      {"0.0;-0.0;'nil';ignored", {"1234.0", "-1234.0", "0.5", "nil"}},
  };
  // Same order as each row's four result columns.
  const double values[4] = {1234, -1234, 0.5, 0};
  for (const Case& c : cases)
    for (int v = 0; v < 4; ++v) EXPECT_EQ(FormatFloat(c.format, values[v]), c.results[v]) << c.format << " / " << values[v];

  // 1.005 rounds up through the 15-digit step; 1234567.5 rounds half away to 1,234,568; '%' is
  // plain text, not a scale; -0.001 rounds to zero and takes the positive form, or the zero
  // section when there is one; past 15 significant digits the output is padded with zeros.
  CheckRows({
      {FormatFloat("0.##", 1), "1"},
      {FormatFloat("0.##", 1.005), "1.01"},
      {FormatFloat(".00", 12.5), "12.50"},
      {FormatFloat("#,##0", 1234567.5), "1,234,568"},
      {FormatFloat("0", 1e20), "1E20"},
      {FormatFloat("0.00;(0.00)", -0.001), "0.00"},  // rounds to zero: no sign
      {FormatFloat("0.00;(0.00);zero", -0.001), "zero"},
      {FormatFloat("0%", 50), "50%"},
      {FormatFloat("0.0", kNaN), "NAN"},
      {FormatFloat("0.0", kInf), "INF"},
      {FormatFloat("'unterminated 0", 5), "unterminated 0"},
      {FormatFloat("0.0000000000000000000", 0.1), "0.1000000000000000000"},
  });
}

// Leading spaces, a sign, '$' or 0x hex and leading zeros are accepted. Hex text is taken as a bit
// pattern, so $ffffffff is -1 as 32-bit but 4294967295 as 64-bit.
TEST(Format, IntegerParsing) {
  struct Case {
    const char* text;
    int64_t value;
  } good[] = {
      {"42", 42}, {" 42", 42}, {"-42", -42}, {"+7", 7}, {"$FF", 255}, {"0x10", 16}, {"$ffffffff", -1},
      {"2147483647", 2147483647}, {"-2147483648", -2147483648LL}, {"007", 7},
  };
  for (const Case& c : good) {
    EXPECT_EQ(StrToInt(c.text), c.value) << c.text;
    EXPECT_EQ(StrToInt64(c.text), c.text == std::string("$ffffffff") ? 4294967295LL : c.value) << c.text;
  }
  // Trailing space, junk, values one past either 32-bit end, nine hex digits, a double sign, 0x
  // with no digits and a decimal point are all rejected with the same message.
  for (const char* bad : {"", " ", "42 ", "4x", "2147483648", "-2147483649", "$100000000", "--1", "0x", "1.0",
                          "\xC3\xA9"}) {
    try {
      StrToInt(bad);
      ADD_FAILURE() << "accepted '" << bad << "'";
    } catch (const EConvertError& e) {
      EXPECT_EQ(e.Message(), "'" + std::string(bad) + "' is not a valid integer value");
    }
  }
  EXPECT_EQ(StrToInt64("9223372036854775807"), std::numeric_limits<int64_t>::max());
  EXPECT_EQ(StrToInt64("-9223372036854775808"), std::numeric_limits<int64_t>::min());
  EXPECT_EQ(StrToInt64("$FFFFFFFFFFFFFFFF"), -1);
  EXPECT_THROW(StrToInt64("9223372036854775808"), EConvertError);
  EXPECT_EQ(StrToIntDef("x", -5), -5);
  EXPECT_EQ(StrToInt64Def("12", -5), 12);
  int32_t v = 0;
  // TryStrToInt reports 32-bit overflow by returning false.
  EXPECT_FALSE(TryStrToInt("99999999999", v));
  EXPECT_EQ(IntToStr(-17), "-17");
  EXPECT_EQ(IntToStr(std::numeric_limits<uint64_t>::max()), "18446744073709551615");
  // The digit count is a minimum; the argument's width decides how many digits appear, and int8_t
  // -1 is widened to 32 bits, giving eight F's.
  EXPECT_EQ(IntToHex(255, 4), "00FF");
  EXPECT_EQ(IntToHex(-1, 2), "FFFFFFFF");
  EXPECT_EQ(IntToHex(int64_t{-1}, 2), "FFFFFFFFFFFFFFFF");
  EXPECT_EQ(IntToHex(static_cast<int8_t>(-1), 2), "FFFFFFFF");
}

// Surrounding spaces, ".5" and "5." parse, and underflow (1E-400) gives 0, but overflow (1e400),
// inf and nan text fail.
TEST(Format, FloatAndCurrencyParsing) {
  struct Case {
    const char* text;
    double value;
  } good[] = {
      {"1.5", 1.5}, {" -2.5e3 ", -2500}, {".5", 0.5}, {"5.", 5}, {"1E-400", 0}, {"0.1", 0.1},
      {"+1e+2", 100}, {"123456789012345678901234567890", 1.2345678901234568e29}, {"1.7976931348623157e308", 1.7976931348623157e308},
  };
  for (const Case& c : good) EXPECT_EQ(StrToFloat(c.text), c.value) << c.text;
  for (const char* bad : {"", "abc", "1,5", "1e", "1e400", "1.2.3", "e5", "inf", "nan", "- 1", "1 2"}) {
    try {
      StrToFloat(bad);
      ADD_FAILURE() << "accepted '" << bad << "'";
    } catch (const EConvertError& e) {
      EXPECT_EQ(e.Message(), "'" + std::string(bad) + "' is not a valid floating point value");
    }
  }
  EXPECT_EQ(StrToFloatDef("x", 2.5), 2.5);
  double d = 0;
  EXPECT_TRUE(TryStrToFloat("3", d));
  EXPECT_EQ(d, 3);
  // Round trips of values with up to 15 significant digits.
  for (double x : {0.1, 123.456, -9.87654321e-7, 6.02214076e23, 1e-300, 1.5e300})
    EXPECT_DOUBLE_EQ(StrToFloat(FloatToStr(x)), x);

  // Text is rounded to four decimals with ties to even: 12.34565 keeps 6 (123456), 12.34575 moves
  // 7 up to 8 (123458), and anything past the tie (12.345651, 0.00006) rounds away from zero;
  // -0.00005 becomes 0 and -0.00015 becomes -2.
  struct CurrCase {
    const char* text;
    int64_t raw;
  } currencies[] = {
      {"12.34", 123400}, {"12.34565", 123456}, {"12.34575", 123458}, {"12.345651", 123457}, {"-0.00005", 0},
      {"-0.00015", -2}, {"1e3", 10000000}, {"922337203685477.5807", std::numeric_limits<int64_t>::max()},
      {"-922337203685477.5808", std::numeric_limits<int64_t>::min()}, {"0.000049", 0}, {"0.00006", 1},
  };
  for (const CurrCase& c : currencies) EXPECT_EQ(StrToCurr(c.text).Raw(), c.raw) << c.text;
  // One raw unit past the maximum fails, 1e20 overflows, and ',' is not the decimal point in the
  // default settings.
  EXPECT_THROW(StrToCurr("922337203685477.5808"), EConvertError);
  EXPECT_THROW(StrToCurr("1e20"), EConvertError);
  EXPECT_THROW(StrToCurr("12,5"), EConvertError);
  EXPECT_EQ(StrToCurrDef("?", TCurrency::FromInt(3)), TCurrency::FromInt(3));
}
