// The shared text helpers: ASCII case folding that leaves every other byte
// alone, strict UTF-8 decoding that never swallows the text after a bad byte,
// encoding that only ever writes valid UTF-8, and UTF-16 conversion.
#include <gtest/gtest.h>

#include <string>

#include "platform/core/Text.h"

using namespace plat;

TEST(Text, CaseFoldsAsciiOnly) {
  struct Case {
    const char* a;
    const char* b;
    int sign;  // of CompareText(a, b)
  } cases[] = {
      {"Name", "nAME", 0},
      {"a", "B", -1},
      {"ab", "AB", 0},
      {"ab", "abc", -1},
      {"[", "a", 1},                // 'A' (65) < '[' (91): letters compare upper-cased
      {"\xC3\xA9", "\xC3\x89", 1},  // é and É are different bytes here
      {"\xC3", "z", 1},             // bytes above 127 compare unsigned
      {"", "", 0},
  };
  for (const Case& c : cases) {
    int r = CompareText(c.a, c.b);
    EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.a << " vs " << c.b;
    EXPECT_EQ(SameText(c.a, c.b), c.sign == 0) << c.a << " vs " << c.b;
  }
  EXPECT_EQ(UpperCase("abc-\xC3\xA9z"), "ABC-\xC3\xA9Z");
  EXPECT_EQ(LowerCase("ABC-\xC3\x89Z"), "abc-\xC3\x89z");
  EXPECT_TRUE(StartsText("am/pm", "AM/PMxx"));
  EXPECT_FALSE(StartsText("AMPM", "AMP"));
  EXPECT_EQ(TrimAsciiSpace(" \t\r\n a b \f\v"), "a b");
  EXPECT_EQ(TrimAsciiSpace("\x01x"), "\x01x");
}

TEST(Text, DecodesValidUtf8) {
  std::string s = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80";
  size_t pos = 0;
  EXPECT_EQ(Utf8Decode(s, pos), U'a');
  EXPECT_EQ(Utf8Decode(s, pos), 0xE9u);
  EXPECT_EQ(pos, 3u);
  EXPECT_EQ(Utf8Decode(s, pos), 0x20ACu);
  EXPECT_EQ(Utf8Decode(s, pos), 0x1F600u);
  EXPECT_EQ(pos, s.size());
  EXPECT_EQ(Utf8ToUtf32(s), U"a\u00E9\u20AC\U0001F600");
  EXPECT_EQ(Utf8Length(s), 4);
}

TEST(Text, InvalidSequencesCostOneByteEach) {
  struct Case {
    const char* bytes;
    const char* what;
  } cases[] = {
      {"\x80", "lone continuation byte"},
      {"\xC0\x80", "overlong NUL"},
      {"\xC1\xBF", "overlong two-byte form"},
      {"\xE0\x80\xAF", "overlong three-byte form"},
      {"\xED\xA0\x80", "surrogate"},
      {"\xF4\x90\x80\x80", "beyond U+10FFFF"},
      {"\xF5\x80\x80\x80", "lead byte beyond Unicode"},
      {"\xE2\x82", "truncated sequence"},
      {"\xE2(", "continuation missing"},
  };
  for (const Case& c : cases) {
    std::string s = std::string(c.bytes) + "z";
    size_t pos = 0;
    uint32_t first = Utf8Decode(s, pos);
    EXPECT_EQ(first, kInvalidUtf8Byte + static_cast<unsigned char>(c.bytes[0])) << c.what;
    EXPECT_EQ(pos, 1u) << c.what;
    pos = 0;
    EXPECT_EQ(Utf8NextChar(s, pos), char32_t(kReplacementChar)) << c.what;
    // Whatever follows the bad byte still decodes: the 'z' is never eaten.
    std::u32string all = Utf8ToUtf32(s);
    ASSERT_FALSE(all.empty());
    EXPECT_EQ(all.back(), U'z') << c.what;
    // Decoding and appending again gives back the bytes unchanged.
    std::string again;
    for (size_t p = 0; p < s.size();) Utf8Append(again, Utf8Decode(s, p));
    EXPECT_EQ(again, s) << c.what;
  }
}

TEST(Text, EncodingWritesOnlyValidUtf8) {
  struct Case {
    uint32_t cp;
    const char* bytes;
  } cases[] = {
      {0x41, "A"},
      {0x7FF, "\xDF\xBF"},
      {0x800, "\xE0\xA0\x80"},
      {0xFFFF, "\xEF\xBF\xBF"},
      {0x10000, "\xF0\x90\x80\x80"},
      {0x10FFFF, "\xF4\x8F\xBF\xBF"},
      {0xD800, "\xEF\xBF\xBD"},  // a surrogate is no character
      {0xDFFF, "\xEF\xBF\xBD"},
      {0x200000, "\xEF\xBF\xBD"},  // beyond Unicode
      {kInvalidUtf8Byte + 0xFE, "\xFE"},
  };
  for (const Case& c : cases) EXPECT_EQ(Utf8Encode(c.cp), c.bytes) << std::hex << c.cp;
}

TEST(Text, Utf16Conversion) {
  auto le = [](std::u16string units) {
    std::string out;
    for (char16_t u : units) {
      out += static_cast<char>(u & 0xFF);
      out += static_cast<char>(u >> 8);
    }
    return out;
  };
  EXPECT_EQ(Utf16ToUtf8(le(u"a\u00E9\u20AC")), "a\xC3\xA9\xE2\x82\xAC");
  EXPECT_EQ(Utf16ToUtf8(le({0xD83D, 0xDE00})), "\xF0\x9F\x98\x80");
  // Lone halves, in either order or at the end, become U+FFFD.
  EXPECT_EQ(Utf16ToUtf8(le({0xDE00, 0xD83D, u'x'})), "\xEF\xBF\xBD\xEF\xBF\xBDx");
  EXPECT_EQ(Utf16ToUtf8(le({u'x', 0xD83D})), "x\xEF\xBF\xBD");
  EXPECT_EQ(Utf16ToUtf8(le(u"ab") + "c"), "ab");  // an odd last byte is no unit
  EXPECT_EQ(Utf8ToUtf16("a\xF0\x9F\x98\x80"), le({u'a', 0xD83D, 0xDE00}));
  EXPECT_EQ(Utf8ToUtf16("\xFFx"), le({0xFFFD, u'x'}));
  std::string text =
      "Gr\xC3\xBC\xC3\x9F"
      "e \xE2\x82\xAC \xF0\x9F\x98\x80";
  EXPECT_EQ(Utf16ToUtf8(Utf8ToUtf16(text)), text);
}
