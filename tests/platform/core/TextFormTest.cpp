// The text form: byte-exact conversion both ways for every kind of value,
// the writer's layout of long strings, binary data and collections, the
// liberties the parser allows, and errors by line and column (text) or byte
// offset (binary).
#include <gtest/gtest.h>

#include <functional>

#include "StreamingFixture.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Filer.h"
#include "platform/core/FormStream.h"
#include "platform/core/TextForm.h"
#include "support/TestSupport.h"

using namespace plat;

namespace {

// Runs f and reduces the outcome to one comparable string. An EReadError gives its bare message,
// and so does anything derived from it, such as the EParserError checked at the end of
// ErrorsInTextNameLineAndColumn. Any other Exception gives "other ", its class name and its
// message, which is how EClassNotFound shows up in ReadingTextFormsReportsReaderErrorsByLine. A
// normal return gives "no error". The EReadError clause comes first, so read errors are caught
// unprefixed before the general clause is tried.
std::string ErrorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const EReadError& e) {
    return e.Message();
  } catch (const Exception& e) {
    return std::string("other ") + e.ClassName() + ": " + e.Message();
  }
  return "no error";
}

// Wraps one value text as the only property P of object A of class TX. It uses the writer's own
// two-space layout, so ObjectBinaryToText output can be compared with it byte for byte.
std::string WithProperty(const std::string& value) { return "object A: TX\n  P = " + value + "\nend\n"; }

}  // namespace

// Every listed value is already spelled the way the writer spells it: "1.0" for a float, a
// trailing s, d or c for single, date or currency, and #39 between quoted parts. That is what lets
// text to binary to text return the input unchanged, and the regenerated text give the same binary
// again.
TEST(TextForm, EveryKindOfValueConvertsBothWaysByteForByte) {
  const char* const values[] = {
      "0", "-1", "127", "128", "-32769", "2147483648", "-9223372036854775808",
      "1.0", "0.1", "-2.5E-20", "123456789012345.0", "1E15", "1.7976931348623157E308", "5E-324", "-0.0",
      "INF", "-INF", "NAN", "1.5s", "-INFs", "45000.5d", "15000c", "-1c", "9223372036854775807c",
      "''", "'abc'", "'It'#39's'", "#0#1#127#128#159", "'Caf\xC3\xA9'", "'x\xC3y'", "#13#10'next'",
      "clRed", "Form2.Table1", "Form2.INF", "True", "False", "nil", "Null", "[]", "[opA, opB]", "[0, 3]",
      "[INF, NANs]", "{}", "{00FF}",
      "(\n    1\n    'x'\n    (\n      [])\n    ())",
      "<>", "<\n    item\n    end>",
      "<\n    item [2]\n      A = 1\n      B = <\n        item\n          C = 'd'\n        end>\n    end\n    item\n    end>",
  };
  for (const char* value : values) {
    std::string text = WithProperty(value);
    std::string binary;
    // ASSERT stops at the first value the parser rejects, since the two checks below would
    // otherwise run against an empty binary.
    ASSERT_NO_THROW(binary = ObjectTextToBinary(text)) << value;
    EXPECT_EQ(ObjectBinaryToText(binary), text) << value;
    EXPECT_EQ(ObjectTextToBinary(ObjectBinaryToText(binary)), binary) << value;
  }
  // INF and NAN are floats as values only; as names they are names.
  const std::string floatWords = "object INF: NAN\n  INF.NANs = 1\nend\n";
  // An object named INF of class NAN with property path INF.NANs round-trips as names, so the
  // float words are only taken as numbers where a value is expected.
  EXPECT_EQ(ObjectBinaryToText(ObjectTextToBinary(floatWords)), floatWords);
  // The tags chosen for numbers keep them apart.
  auto tagOf = [](const char* value) { return static_cast<int>(ObjectTextToBinary(WithProperty(value))[11]); };
  EXPECT_EQ(tagOf("1"), vaInt8);
  EXPECT_EQ(tagOf("1.0"), vaExtended);
  EXPECT_EQ(tagOf("1.0s"), vaSingle);
  EXPECT_EQ(tagOf("1d"), vaDate);
  EXPECT_EQ(tagOf("1c"), vaCurrency);
  // "2147483648" is one past the largest 32-bit integer, so it is the smallest text that must get
  // the 64-bit tag.
  EXPECT_EQ(tagOf("2147483648"), vaInt64);
  EXPECT_EQ(tagOf("nil"), vaNil);
  EXPECT_EQ(tagOf("Null"), vaNull);
}

// Covers the three header keywords, a child index in brackets (including -1) and a header with
// only a class name. All of them must come back from binary exactly as written.
TEST(TextForm, HeadersOfObjectsInheritedAndInlineComponents) {
  const std::string text =
      "inherited Form2: TForm2\n"
      "  object Panel1: TPanel [0]\n"
      "    inline Frame1: TFrame1 [-1]\n"
      "      inherited Button1: TButton\n"
      "      end\n"
      "    end\n"
      "  end\n"
      "  object TNoName\n"
      "  end\n"
      "end\n";
  std::string binary = ObjectTextToBinary(text);
  EXPECT_EQ(ObjectBinaryToText(binary), text);
  // The byte after the signature is pinned here. In a plain object's form offset 4 holds the class
  // name's length, as the "class name" case in the binary error test shows.
  EXPECT_EQ(binary.substr(0, 5), std::string("TPF0\xF1", 5));
}

// Builds the binary with TWriter directly, so the expected text pins the writer's line breaking. A
// string is split into 64-byte quoted pieces joined by " +": 70 'a' become 64 + 6. The UTF-8
// string breaks after 63 'b' so the two-byte é is not cut. The control byte \x01 after 64 'd' is
// written as #1. Binary data goes 32 bytes (64 hex digits) per line: 70 bytes give 32 + 32 + 6.
// The 31-byte value stays inline in its braces.
TEST(TextForm, WriterLayoutOfLongStringsBinaryDataAndLists) {
  // 70 ASCII bytes, then a string whose 64-byte line would end inside "é".
  std::string longAscii(70, 'a');
  std::string utf8 = std::string(63, 'b') + "\xC3\xA9" + "c";
  std::string binary(70, '\x5A');
  TMemoryStream stream;
  {
    // The call order follows the binary layout: signature, class name, object name, then
    // name/value pairs. The two WriteListEnd calls close the form, matching the two zero bytes
    // that end the hand-built form in the binary error test.
    TWriter w(stream);
    w.WriteSignature();
    w.WriteStr("TX");
    w.WriteStr("A");
    w.WriteStr("S1");
    w.WriteString(longAscii);
    w.WriteStr("S2");
    w.WriteString(utf8);
    w.WriteStr("S3");
    w.WriteString(std::string(64, 'd') + "\x01" + std::string(3, 'e'));
    w.WriteStr("Data");
    w.WriteBinary([&](TStream& s) { s.WriteString(binary); });
    w.WriteStr("Short");
    w.WriteBinary([&](TStream& s) { s.WriteString(std::string(31, '\x01')); });
    w.WriteListEnd();
    w.WriteListEnd();
    // Flushed inside the scope so stream.Bytes() read below holds everything the writer buffered.
    w.FlushBuffer();
  }
  std::string hexLine;
  for (int i = 0; i < 32; ++i) hexLine += "5A";
  std::string expected =
      "object A: TX\n"
      "  S1 = \n"
      "    '" + std::string(64, 'a') + "' +\n"
      "    'aaaaaa'\n"
      "  S2 = \n"
      "    '" + std::string(63, 'b') + "' +\n"
      "    '\xC3\xA9" "c'\n"
      "  S3 = \n"
      "    '" + std::string(64, 'd') + "' +\n"
      "    #1'eee'\n"
      "  Data = {\n"
      "    " + hexLine + "\n"
      "    " + hexLine + "\n"
      "    5A5A5A5A5A5A}\n"
      "  Short = {01010101010101010101010101010101010101010101010101010101010101}\n"
      "end\n";
  EXPECT_EQ(ObjectBinaryToText(stream.Bytes()), expected);
  // The reverse direction must also be exact, so this layout is one the parser reads back to the
  // same bytes.
  EXPECT_EQ(ObjectTextToBinary(expected), stream.Bytes());
}

// The loose text packs in every liberty at once and is compared only at the binary level. It has a
// BOM, upper-case and mixed-case keywords, a tab, spaces around ':' and '.', CRLF and bare CR line
// ends, and a '+' joining strings across lines. It also uses #$E9 and #8364 codes, a $FF hex
// integer, list items on one line, two properties on one line, lower-case hex digits split across
// lines, and trailing blanks and empty lines.
TEST(TextForm, ParserAcceptsAnyLayoutCaseAndLineEnds) {
  const std::string canonical =
      "object A: TX\n"
      "  Font.Name = 'Ab'#233'\xE2\x82\xAC'\n"
      "  N = 255\n"
      "  L = (\n"
      "    1\n"
      "    2)\n"
      "  S = [x, y]\n"
      "  B = {0A0B}\n"
      "  object B: TY\n"
      "    C = <\n"
      "      item\n"
      "      end>\n"
      "  end\n"
      "end\n";
  const std::string loose =
      "\xEF\xBB\xBF  OBJECT A : TX\r\n"
      "\tFont . Name='A' +\r\n   'b'#$E9#8364\r\n"
      "  N = $FF\r"
      "  L = (1 2)\n"
      "  S = [ x , y ]  B = { 0a\n 0B }\n"
      "  Object B: TY C = < Item END > End\n"
      "END   \n\n";
  EXPECT_EQ(ObjectTextToBinary(loose), ObjectTextToBinary(canonical));
}

// A high half directly followed by a low half becomes one code point, and a quoted part between
// them keeps them apart. Any half left without a partner becomes U+FFFD. In the last case the
// first high half is followed by another high half, so it is replaced, while the second high half
// pairs with the low half.
TEST(TextForm, SurrogateCodesBecomeOneCharacterOrTheReplacementCharacter) {
  struct Case {
    const char* given;
    const char* same;  // the same string written without surrogate codes
  } cases[] = {
      {"#55357#56832", "'\xF0\x9F\x98\x80'"},           // a pair: U+1F600
      {"'a'#55357#56832'b'", "'a\xF0\x9F\x98\x80" "b'"},  // between quoted parts
      {"#55296", "#65533"},                                 // a lone high half
      {"#56320'x'", "#65533'x'"},                           // a lone low half
      {"#55296'x'#56320", "#65533'x'#65533"},               // halves split by text
      {"#55296#55296#56320", "#65533'\xF0\x90\x80\x80'"},  // a high half replaced by the next
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.given);
    EXPECT_EQ(ObjectTextToBinary(WithProperty(c.given)), ObjectTextToBinary(WithProperty(c.same)));
  }
}

// A #NNN code is a Unicode code point stored as UTF-8: #228 gives C3 A4, not the byte E4. Bytes
// inside quotes are stored as they are, even when they are not valid UTF-8. The writer puts
// printable characters back inside quotes but keeps code points 128 and 159 as #codes.
TEST(TextForm, CharacterCodesAreCodePointsAndRawBytesStayRaw) {
  struct Case {
    const char* given;
    const char* value;    // the string read
    const char* written;  // how the writer gives it back
  } cases[] = {
      {"'Pr'#228'fung'", "Pr\xC3\xA4" "fung", "'Pr\xC3\xA4" "fung'"},
      {"#220'bersicht'", "\xC3\x9C" "bersicht", "'\xC3\x9C" "bersicht'"},
      {"'20'#176'C'", "20\xC2\xB0" "C", "'20\xC2\xB0" "C'"},
      {"#8364' 5'", "\xE2\x82\xAC 5", "'\xE2\x82\xAC 5'"},
      {"#$FC", "\xC3\xBC", "'\xC3\xBC'"},
      {"#128#159'x'", "\xC2\x80\xC2\x9F" "x", "#128#159'x'"},  // control characters stay codes
      // An old code-page file: bytes that are not UTF-8 inside quotes.
      {"'Pr\xE4" "fung'", "Pr\xE4" "fung", "'Pr\xE4" "fung'"},
      {"'\xDC" "bersicht '#9'\xB0'", "\xDC" "bersicht \t\xB0", "'\xDC" "bersicht '#9'\xB0'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.given);
    std::string binary = ObjectTextToBinary(WithProperty(c.given));
    // The string is the value of the only property: compare with a form
    // that gives it as one quoted piece of bytes.
    std::string expected = ObjectTextToBinary(WithProperty(std::string("'") + c.value + "'"));
    EXPECT_EQ(binary, expected);
    std::string text = ObjectBinaryToText(binary);
    EXPECT_EQ(text, WithProperty(c.written));
    EXPECT_EQ(ObjectTextToBinary(text), binary);
  }
}

TEST(TextForm, ErrorsInTextNameLineAndColumn) {
  struct Case {
    std::string text, message;
  };
  // Lines and columns count from 1, and most messages point at the offending token. In "  P 1"
  // column 5 is the '1', and in "{0A0}" column 11 is the closing brace reached with an odd digit
  // count. The name limits are 255 and 239 bytes, so 256 'p' and 240 'T' just fail. The nesting
  // case starts its parentheses at column 7, so column 135 is the 129th '(' and the first past 128
  // levels.
  const Case cases[] = {
      {"", "Line 1, column 1: 'object' expected, found end of text"},
      {"objekt A: TX\nend\n", "Line 1, column 1: 'object' expected, found 'objekt'"},
      {"object A: TX\n  P 1\nend\n", "Line 2, column 5: '=' expected, found '1'"},
      {"object A: TX\n  P = \nend\n", "Line 3, column 1: Property value expected, found 'end'"},
      {"object A: TX\n  P = 'abc\nend\n", "Line 2, column 7: Unterminated string"},
      {"object A: TX\n  P = 'a' + 5\nend\n", "Line 2, column 13: String expected, found '5'"},
      {"object A: TX\n  P = {0G}\nend\n", "Line 2, column 9: Invalid binary value"},
      {"object A: TX\n  P = {0A0}\nend\n", "Line 2, column 11: Invalid binary value: odd number of hex digits"},
      {"object A: TX\n  P = {0A", "Line 2, column 7: Unterminated binary value"},
      {"object A: TX\n  P = 99999999999999999999\nend\n", "Line 2, column 7: Number out of range: 99999999999999999999"},
      {"object A: TX\n  P = 1E999\nend\n", "Line 2, column 7: Number out of range: 1E999"},
      {"object A: TX\n  P = 12ab\nend\n", "Line 2, column 7: Invalid number"},
      {"object A: TX\n  P = #\nend\n", "Line 2, column 7: Invalid character code"},
      {"object A: TX\n  P = #1114112\nend\n", "Line 2, column 7: Invalid character code"},
      {"object A: TX\n  P = [a b]\nend\n", "Line 2, column 10: ',' expected, found 'b'"},
      {"object A: TX\n  P = <\n    itm\n  end>\nend\n", "Line 3, column 5: 'item' expected, found 'itm'"},
      {"object A: TX\n  P = (1 2\n", "Line 3, column 1: ')' expected, found end of text"},
      {"object A: TX\n  P = 1\n", "Line 3, column 1: 'end' expected, found end of text"},
      {"object A: TX\n  P = 1\nend\nend\n", "Line 4, column 1: End of text expected, found 'end'"},
      {"object A: TX\n  P = @\nend\n", "Line 2, column 7: Invalid character '@'"},
      {"object A: TX [x]\nend\n", "Line 1, column 15: Integer expected, found 'x'"},
      {"object A: TX\n  " + std::string(256, 'p') + " = 1\nend\n", "Line 2, column 3: Name too long (more than 255 bytes)"},
      {"object " + std::string(240, 'T') + "\nend\n", "Line 1, column 8: Class name too long (more than 239 bytes)"},
      {"object A: TX\n  P = " + std::string(150, '(') + "\nend\n", "Line 2, column 135: Nesting deeper than 128 levels"},
  };
  for (const Case& c : cases) {
    std::string message = ErrorOf([&] { ObjectTextToBinary(c.text); });
    EXPECT_EQ(message, c.message) << c.text;
  }
  // A lone "object" must raise an EParserError that reports EReadError as an ancestor. That is why
  // ErrorOf returns parser messages without a prefix.
  try {
    ObjectTextToBinary("object");
    FAIL();
  } catch (const EParserError& e) {
    EXPECT_STREQ(e.ClassName(), "EParserError");
    EXPECT_TRUE(e.InheritsFrom("EReadError"));
  }
}

// The cases patch a known good form at fixed offsets: 9-10 hold the property name and 11 the value
// tag. After the tag come a length byte at 12 and 'abc' at 13-15, since each replacement resumes
// at byte 16. Cut to 14 bytes, the 3-byte string read starting at 13 runs short, and that start is
// the offset reported. The set element is reported at 12, after the tag byte.
TEST(TextForm, ErrorsInBinaryNameTheByteOffset) {
  auto binary = [](const std::string& text) { return ObjectTextToBinary(text); };
  std::string good = binary("object A: TX\n  P = 'abc'\nend\n");
  struct Case {
    std::string name, input, message;
  };
  const Case cases[] = {
      {"signature", "TPFX" + good.substr(4), "Byte offset 0: Invalid stream format"},
      {"truncated", good.substr(0, 14), "Byte offset 13: Unexpected end of stream"},
      {"unknown tag", good.substr(0, 11) + "\x63" + good.substr(12), "Byte offset 11: Unknown value tag 99"},
      {"property name", good.substr(0, 9) + "\x01 " + good.substr(11), "Byte offset 9: Invalid property name ' '"},
      {"identifier", good.substr(0, 11) + "\x07\x03" "end" + good.substr(16), "Byte offset 11: Invalid identifier 'end'"},
      {"set element", good.substr(0, 11) + "\x0B\x03" "a b" + good.substr(16), "Byte offset 12: Invalid set element 'a b'"},
      {"class name", std::string("TPF0\x03T X\x01" "A\x00\x00", 12), "Byte offset 4: Invalid class name 'T X'"},
  };
  for (const Case& c : cases) EXPECT_EQ(ErrorOf([&] { ObjectBinaryToText(c.input); }), c.message) << c.name;
  // A hand-built form whose first property name, at offset 9, is "end". Such a name would read
  // back as the keyword in text, so the binary reader rejects it.
  std::string endName = "TPF0\x02TX\x01" "A" "\x03" "end" "\x02\x01\x00\x00";
  EXPECT_EQ(ErrorOf([&] { ObjectBinaryToText(endName); }), "Byte offset 9: Invalid property name 'end'");
}

// Binary is recognised by its signature. Text is recognised by a header keyword after an optional
// BOM and blanks, in any case and followed by a space or tab. "objects" is not taken as the
// keyword, and empty input is unknown.
TEST(TextForm, StreamFormatIsDetectedWithoutMovingTheStream) {
  struct Case {
    std::string bytes;
    TStreamOriginalFormat format;
  };
  const Case cases[] = {
      {"TPF0\x02TX", sofBinary},
      {"object A: TX\nend\n", sofText},
      {"\xEF\xBB\xBF\n  Inherited A: TX\nend\n", sofText},
      {"inline\tF: TF end", sofText},
      {"objects", sofUnknown},
      {"", sofUnknown},
  };
  for (const Case& c : cases) {
    TMemoryStream stream(c.bytes);
    // Set to 0 explicitly so the check below, that detection left the position at 0, proves
    // something.
    stream.SetPosition(0);
    EXPECT_EQ(TestStreamFormat(stream), c.format) << c.bytes;
    EXPECT_EQ(stream.Position(), 0);
  }
}

TEST(TextForm, ReadingTextFormsReportsReaderErrorsByLine) {
  strmfix::RegisterFixtureClasses();
  struct Case {
    std::string text, message;
  };
  // Bad values are reported at the value's column ("Color = clPurple" gives column 13). Unknown
  // properties, missing components and incompatible methods are reported at the name's column (5).
  // The owner name and property path prefix each message, and an item inside a collection adds its
  // class name. A missing class comes out as EClassNotFound, which ErrorOf prefixes with "other".
  const Case cases[] = {
      {"object F: TFxForm\n  object W: TFxWidget\n    Colour = clRed\n  end\nend\n",
       "Line 3, column 5: Error reading W.Colour: Property Colour does not exist"},
      {"object F: TFxForm\n  object W: TFxWidget\n    Color = clPurple\n  end\nend\n",
       "Line 3, column 13: Error reading W.Color: Invalid property value"},
      {"object F: TFxForm\n  object W: TFxWidget\n    Font.Style = [fsBold, fsWide]\n  end\nend\n",
       "Line 3, column 27: Error reading W.Font.Style: Invalid property element fsWide"},
      {"object F: TFxForm\n  object W: TFxWidget\n    Buddy = Nowhere\n  end\nend\n",
       "Line 3, column 5: Error reading W.Buddy: Component Nowhere not found"},
      {"object F: TFxForm\n  object W: TFxWidget\n    OnValue = WidgetClick\n  end\nend\n",
       "Line 3, column 5: Error reading W.OnValue: Method is not compatible with event OnValue"},
      {"object F: TFxForm\n  object W: TFxWidget\n    Font = 1\n  end\nend\n",
       "Line 3, column 12: Error reading W.Font: Invalid property value"},
      {"object F: TFxForm\n  object D: TFxData\n    Items = <\n      item\n        Width = 'wide'\n      end>\n"
       "  end\nend\n",
       "Line 5, column 17: Error reading D.Items: Error reading TFxItem.Width: Invalid property value"},
      {"object F: TFxForm\n  object D: TFxData\n    Blob = 5\n  end\nend\n",
       "Line 3, column 12: Error reading D.Blob: Invalid property value"},
      {"object F: TFxForm\n  object W: TNothing\n  end\nend\n",
       "other EClassNotFound: Line 2, column 3: Class TNothing not found"},
      {"object F: TFxForm\n  object 1W: TFxWidget\n  end\nend\n", "Line 2, column 10: Invalid number"},
  };
  for (const Case& c : cases) {
    // The count must be unchanged after each failure, so any component built before the error has
    // been freed. The delete only runs when TextToComponent returns.
    int live = strmfix::LiveComponents();
    EXPECT_EQ(ErrorOf([&] { delete TextToComponent(c.text); }), c.message) << c.text;
    EXPECT_EQ(strmfix::LiveComponents(), live);
  }
}

TEST(TextForm, FormFilesAndFormDataInEitherFormat) {
  strmfix::RegisterFixtureClasses();
  const std::string text = "object F: TFxForm\n  Caption = 'file'\n  object W: TFxWidget\n  end\nend\n";
  std::unique_ptr<TComponent> a(TextToComponent(text));
  WriteComponentToFile(kivtest::TestPath("form.txt"), a.get());
  // Passing false writes the binary form. The default writes text, as the two file checks below
  // show.
  WriteComponentToFile(kivtest::TestPath("form.bin"), a.get(), false);
  EXPECT_EQ(kivtest::ReadFile(kivtest::TestPath("form.txt")), text);
  EXPECT_EQ(kivtest::ReadFile(kivtest::TestPath("form.bin")), ObjectTextToBinary(text));
  // Both files are read back through the same call, whose result is checked below. The form inside
  // the file decides how it is read.
  for (const char* name : {"form.txt", "form.bin"}) {
    std::unique_ptr<TComponent> b(ReadComponentFromFile(kivtest::TestPath(name), nullptr));
    EXPECT_EQ(ComponentToText(b.get()), text) << name;
  }
  kivtest::WriteFile(kivtest::TestPath("broken.txt"), "object F: TFxForm\n  Caption = \nend\n");
  // Errors from a file are prefixed with the file's path before the line and column.
  EXPECT_EQ(ErrorOf([&] { ReadComponentFromFile(kivtest::TestPath("broken.txt"), nullptr); }),
            kivtest::TestPath("broken.txt") + ": Line 3, column 1: Property value expected, found 'end'");
}
