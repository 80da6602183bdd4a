// Run-time library routines: case mapping and collation, trimming, quoting,
// searching, replacing, line breaks and wrapping.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/core/SysUtils.h"

using namespace plat;

namespace {
int Sign(int v) { return v < 0 ? -1 : v > 0 ? 1 : 0; }
}  // namespace

TEST(SysUtilsStrings, CaseMapping) {
  EXPECT_EQ(UpperCase("abc xyz \xC3\xA9"), "ABC XYZ \xC3\xA9");  // ASCII only
  EXPECT_EQ(LowerCase("ABC \xC3\x89"), "abc \xC3\x89");
  struct Case {
    const char* lower;
    const char* upper;
  } cases[] = {
      {"stra\xC3\x9F" "e", "STRA\xC3\x9F" "E"},         // sharp s has no one-letter capital
      {"\xC3\xA0\xC3\xA9\xC3\xAE\xC3\xB5\xC3\xBC", "\xC3\x80\xC3\x89\xC3\x8E\xC3\x95\xC3\x9C"},  // àéîõü
      {"\xC3\xBF", "\xC5\xB8"},                           // ÿ Ÿ
      {"\xC5\x82\xC3\xB3" "d\xC5\xBA", "\xC5\x81\xC3\x93" "D\xC5\xB9"},  // łódź
      {"\xCE\xB1\xCE\xB2\xCE\xB3", "\xCE\x91\xCE\x92\xCE\x93"},      // αβγ
      {"\xD0\xBC\xD0\xB8\xD1\x80", "\xD0\x9C\xD0\x98\xD0\xA0"},      // мир
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AnsiUpperCase(c.lower), c.upper) << c.lower;
    EXPECT_EQ(AnsiLowerCase(c.upper), c.lower) << c.upper;
  }
  // Bytes that are not UTF-8 pass through unchanged.
  EXPECT_EQ(AnsiUpperCase("a\xE9z\xC3"), "A\xE9Z\xC3");
  EXPECT_EQ(AnsiLowerCase(std::string("A\0B", 3)), std::string("a\0b", 3));
}

TEST(SysUtilsStrings, Comparisons) {
  EXPECT_LT(CompareStr("a", "b"), 0);
  EXPECT_GT(CompareStr("a", "B"), 0);  // bytes: 'a' > 'B'
  EXPECT_LT(CompareStr("ab", "abc"), 0);
  EXPECT_EQ(CompareText("Hello", "hELLO"), 0);
  EXPECT_LT(CompareText("a", "B"), 0);
  EXPECT_NE(CompareText("\xC3\xA9", "\xC3\x89"), 0);  // é/É differ outside ASCII
  EXPECT_TRUE(SameText("Abc", "aBC"));
  EXPECT_FALSE(SameText("Abc", "Abcd"));

  // Collation: a person's order, not the bytes'.
  struct Case {
    const char* a;
    const char* b;
    int text;  // sign of AnsiCompareText
    int str;   // sign of AnsiCompareStr
  } cases[] = {
      {"a", "B", -1, -1},
      {"B", "a", 1, 1},
      {"a", "A", 0, -1},                    // lower case first
      {"abc", "ABC", 0, -1},
      {"\xC3\xA9t\xC3\xA9", "ETE", 1, 1},   // été after ETE (accent), both before f
      {"\xC3\xA9t\xC3\xA9", "f", -1, -1},
      {"\xC3\xA9t\xC3\xA9", "\xC3\x89T\xC3\x89", 0, -1},
      {"cote", "c\xC3\xB4te", -1, -1},
      {"z", "\xC3\xA9", 1, 1},              // é sorts with e, not after z
      {"", "a", -1, -1},
      {"same", "same", 0, 0},
      {"a\xFF", "a\xC3\xBF", 1, 1},         // an invalid byte sorts after every letter
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Sign(AnsiCompareText(c.a, c.b)), c.text) << c.a << " vs " << c.b;
    EXPECT_EQ(Sign(AnsiCompareText(c.b, c.a)), -c.text) << c.b << " vs " << c.a;
    EXPECT_EQ(Sign(AnsiCompareStr(c.a, c.b)), c.str) << c.a << " vs " << c.b;
    EXPECT_EQ(Sign(AnsiCompareStr(c.b, c.a)), -c.str) << c.b << " vs " << c.a;
  }
  EXPECT_TRUE(AnsiSameText("\xC3\x84rger", "\xC3\xA4RGER"));
  EXPECT_FALSE(AnsiSameStr("a", "A"));

  std::vector<std::string> words = {"zebra", "\xC3\x89lan", "apple", "Eagle", "echo", "Apple"};
  std::stable_sort(words.begin(), words.end(), [](const std::string& x, const std::string& y) {
    return AnsiCompareStr(x, y) < 0;
  });
  EXPECT_EQ(words, (std::vector<std::string>{"apple", "Apple", "Eagle", "echo", "\xC3\x89lan", "zebra"}));
}

TEST(SysUtilsStrings, TrimAndQuote) {
  EXPECT_EQ(Trim(" \t\r\n x y \x01"), "x y");
  EXPECT_EQ(TrimLeft("  x  "), "x  ");
  EXPECT_EQ(TrimRight("  x  "), "  x");
  EXPECT_EQ(Trim("   "), "");
  EXPECT_EQ(Trim("\xC2\xA0x"), "\xC2\xA0x");  // only characters <= ' '

  EXPECT_EQ(QuotedStr("it's"), "'it''s'");
  EXPECT_EQ(QuotedStr(""), "''");
  EXPECT_EQ(AnsiQuotedStr("say \"x\"", '"'), "\"say \"\"x\"\"\"");

  struct Case {
    const char* src;
    size_t start;
    const char* result;
    size_t end;
  } cases[] = {
      {"'abc' rest", 0, "abc", 5},
      {"'it''s'", 0, "it's", 7},
      {"x'a'", 1, "a", 4},
      {"'open", 0, "open", 5},
      {"''", 0, "", 2},
      {"abc", 0, "", 0},   // not at a quote: nothing read
      {"'a'", 7, "", 7},   // beyond the end: nothing read
  };
  for (const Case& c : cases) {
    size_t pos = c.start;
    EXPECT_EQ(AnsiExtractQuotedStr(c.src, pos, '\''), c.result) << c.src;
    EXPECT_EQ(pos, c.end) << c.src;
  }
  EXPECT_EQ(AnsiDequotedStr("'a''b'", '\''), "a'b");
  EXPECT_EQ(AnsiDequotedStr("plain", '\''), "plain");
  EXPECT_EQ(AnsiDequotedStr("'a' b", '\''), "'a' b");
}

TEST(SysUtilsStrings, StringReplace) {
  struct Case {
    const char* s;
    const char* oldPattern;
    const char* newPattern;
    TReplaceFlags flags;
    const char* result;
  } cases[] = {
      {"a-b-c", "-", "+", {}, "a+b-c"},
      {"a-b-c", "-", "+", {rfReplaceAll}, "a+b+c"},
      {"aaa", "a", "aa", {rfReplaceAll}, "aaaaaa"},          // replacements are not searched again
      {"Hello hello HELLO", "hello", "bye", {rfReplaceAll}, "Hello bye HELLO"},
      {"Hello hello HELLO", "hello", "bye", {rfReplaceAll, rfIgnoreCase}, "bye bye bye"},
      {"Hello hello", "HELLO", "x", {rfIgnoreCase}, "x hello"},
      {"\xC3\x89T\xC3\x89 \xC3\xA9t\xC3\xA9", "\xC3\xA9t\xC3\xA9", "summer", {rfReplaceAll, rfIgnoreCase},
       "summer summer"},
      {"abc", "", "x", {rfReplaceAll}, "abc"},                // empty pattern: nothing to replace
      {"abc", "abc", "", {}, ""},
      {"abcabc", "bc", "", {rfReplaceAll}, "aa"},
      {"x", "xyz", "q", {}, "x"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(StringReplace(c.s, c.oldPattern, c.newPattern, c.flags), c.result) << c.s << " / " << c.oldPattern;
}

TEST(SysUtilsStrings, PositionsAreOneBased) {
  EXPECT_EQ(Pos("b", "abcb"), 2);
  EXPECT_EQ(Pos("b", "abcb", 3), 4);
  EXPECT_EQ(Pos("z", "abc"), 0);
  EXPECT_EQ(Pos("", "abc"), 0);
  EXPECT_EQ(Pos("a", ""), 0);
  EXPECT_EQ(Pos("a", "abc", 0), 0);
  EXPECT_EQ(Pos("a", "abc", 9), 0);
  EXPECT_EQ(LastDelimiter("/.", "/usr/lib/x.so"), 11);
  EXPECT_EQ(LastDelimiter("\\", "abc"), 0);
  EXPECT_TRUE(IsDelimiter(",;", "a;b", 2));
  EXPECT_FALSE(IsDelimiter(",;", "a;b", 1));
  EXPECT_FALSE(IsDelimiter(",;", "a;b", 4));
  EXPECT_FALSE(IsDelimiter(",;", "a;b", 0));
  EXPECT_EQ(StringOfChar('*', 3), "***");
  EXPECT_EQ(StringOfChar('*', -2), "");
  EXPECT_EQ(Utf8Length("a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"), 4);
  EXPECT_EQ(Utf8Length("\xC3"), 1);
}

TEST(SysUtilsStrings, AdjustLineBreaks) {
  struct Case {
    const char* s;
    const char* crlf;
    const char* lf;
  } cases[] = {
      {"a\nb", "a\r\nb", "a\nb"},
      {"a\rb", "a\r\nb", "a\nb"},
      {"a\r\nb", "a\r\nb", "a\nb"},
      {"a\n\rb", "a\r\nb", "a\nb"},
      {"a\n\nb", "a\r\n\r\nb", "a\n\nb"},
      {"a\r\rb", "a\r\n\r\nb", "a\n\nb"},
      {"\r\n\n", "\r\n\r\n", "\n\n"},
      {"none", "none", "none"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AdjustLineBreaks(c.s), c.crlf);
    EXPECT_EQ(AdjustLineBreaks(c.s, tlbsLF), c.lf);
  }
}

TEST(SysUtilsStrings, WrapText) {
  struct Case {
    const char* line;
    int maxCol;
    const char* result;
  } cases[] = {
      {"The rain in Spain falls mainly on the plain.", 42, "The rain in Spain falls mainly on the \r\nplain."},
      {"short", 10, "short"},
      {"aaaa bbbb cccc", 5, "aaaa \r\nbbbb \r\ncccc"},
      {"averyveryverylongword next", 5, "averyveryverylongword \r\nnext"},   // a long word stays whole
      {"one-two-three", 5, "one-\r\ntwo-\r\nthree"},
      {"say 'do not break here' ok", 6, "say \r\n'do not break here' \r\nok"},
      {"line one\r\nline two", 12, "line one\r\nline two"},               // an existing break resets the column
      {"\xC3\xA9 \xC3\xA9 \xC3\xA9", 5, "\xC3\xA9 \xC3\xA9 \xC3\xA9"},  // columns are characters
      {"\xC3\xA9\xC3\xA9\xC3\xA9 xx", 4, "\xC3\xA9\xC3\xA9\xC3\xA9 \r\nxx"},
      {"ends with space ", 15, "ends with space "},
  };
  for (const Case& c : cases) EXPECT_EQ(WrapText(c.line, c.maxCol), c.result) << c.line;
  EXPECT_EQ(WrapText("a b c d", "|", " ", 2), "a |b |c |d");
}
