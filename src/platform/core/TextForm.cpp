// Conversion between the binary component stream and the text form, and the
// text form helpers for components. Text is parsed by a small tokenizer that
// knows lines and columns; the binary side goes through TReader and TWriter
// so both directions share their checks and encodings. Reading a text form
// into components keeps a map from binary offsets to text positions, so that
// errors the reader finds are reported by line and column.
#include "platform/core/TextForm.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <vector>

#include "platform/core/Filer.h"
#include "platform/core/FilerPrivate.h"
#include "platform/core/SysUtils.h"

namespace plat {

namespace {

// The message both directions raise when objects or values nest beyond kMaxStreamNesting.
const std::string kTooDeep = "Nesting deeper than " + std::to_string(kMaxStreamNesting) + " levels";

// A place in the text for a place in the binary it was converted to.
struct TTextPos {
  // Offset is relative to where the binary form starts, and Line and Column are 1-based token
  // positions. Mark appends entries in writing order; the binary search in DescribePosition needs
  // the offsets ascending.
  int64_t Offset;
  int Line;
  int Column;
};
using TPositionMap = std::vector<TTextPos>;

bool IsIdentStart(unsigned char c) { return std::isalpha(c) || c == '_'; }
bool IsIdentChar(unsigned char c) { return std::isalnum(c) || c == '_'; }

// ---------------------------------------------------------------------------
// Text to binary.

enum TTokenKind : uint8_t { tkEOF, tkSymbol, tkString, tkInteger, tkFloat, tkChar };

class TTextParser {
public:
  explicit TTextParser(std::string_view text) : fText(text) {
    // Skipping the mark keeps it from being reported as an invalid character before the first
    // token.
    if (fText.substr(0, 3) == "\xEF\xBB\xBF") fPos = 3;  // UTF-8 byte order mark
    // The first token is read at once, so Kind and Token describe it from the start; each
    // NextToken replaces it.
    NextToken();
  }

  TTokenKind Kind() const { return fKind; }
  const std::string& Token() const { return fToken; }
  int64_t TokenInt() const { return fInt; }
  double TokenFloat() const { return fFloat; }
  char FloatType() const { return fFloatType; }
  const std::string& NumberText() const { return fNumberText; }
  int Line() const { return fTokLine; }
  int Column() const { return fTokCol; }

  // The fToken of a tkChar token always holds exactly one character.
  bool IsChar(char c) const { return fKind == tkChar && fToken[0] == c; }
  bool SymbolIs(const char* name) const { return fKind == tkSymbol && SameText(fToken, name); }

  [[noreturn]] void Error(const std::string& message) const { ErrorAt(fTokLine, fTokCol, message); }
  [[noreturn]] void ErrorAt(int line, int column, const std::string& message) const {
    throw EParserError("Line " + std::to_string(line) + ", column " + std::to_string(column) + ": " + message);
  }
  [[noreturn]] void Expected(const std::string& what) const { Error(what + " expected, found " + Found()); }

  void CheckChar(char c) const {
    if (!IsChar(c)) Expected(std::string("'") + c + "'");
  }
  // INF and NAN read as floats in values but are names everywhere else.
  bool IsName() const { return fKind == tkSymbol || (fKind == tkFloat && fWord); }
  void CheckSymbol() const {
    if (!IsName()) Expected("Identifier");
  }
  void CheckSymbol(const char* name) const {
    if (!SymbolIs(name)) Expected(std::string("'") + name + "'");
  }
  void CheckString() const {
    if (fKind != tkString) Expected("String");
  }

  // Description of the current token for messages.
  std::string Found() const {
    switch (fKind) {
      case tkEOF: return "end of text";
      case tkString: return "a string";
      case tkChar: return "'" + fToken + "'";
      default: return "'" + fToken + "'";
    }
  }

  void NextToken() {
    SkipBlanks();
    // The token position is taken after the blanks, so errors point at the token's first
    // character.
    fTokLine = fLine;
    fTokCol = fCol;
    fToken.clear();
    fWord = false;
    if (fPos >= fText.size()) {
      fKind = tkEOF;
      return;
    }
    auto c = static_cast<unsigned char>(fText[fPos]);
    if (IsIdentStart(c)) {
      size_t start = fPos;
      while (fPos < fText.size() && IsIdentChar(static_cast<unsigned char>(fText[fPos]))) Advance();
      fToken.assign(fText.substr(start, fPos - start));
      fKind = tkSymbol;
      // A word such as INF or NaNd becomes a float token but keeps fWord, so IsName still accepts
      // it where a name is required.
      if (SpecialFloat(fToken, false)) {
        fKind = tkFloat;
        fWord = true;
      }
    } else if (c == '\'' || c == '#') {
      ReadString();
    } else if (c == '-' || std::isdigit(c)) {
      ReadNumber();
    } else if (c == '$') {
      ReadHex();
    } else if (std::strchr("=.:[](){}<>,+", static_cast<int>(c)) != nullptr && c != 0) {
      fToken.assign(1, static_cast<char>(c));
      fKind = tkChar;
      Advance();
    } else {
      char text[16];
      if (c >= 0x20 && c < 0x7F)
        std::snprintf(text, sizeof text, "'%c'", c);
      else
        std::snprintf(text, sizeof text, "$%02X", c);
      // Printable bytes are shown quoted, others in hex: a lead byte 0xC3 of a UTF-8 letter shows
      // as $C3.
      ErrorAt(fLine, fCol, std::string("Invalid character ") + text);
    }
  }

  // The bytes of "{ hex }"; the current token is the '{'. Afterwards the
  // position is after the '}' (call NextToken to go on).
  std::string ReadBinaryBody() {
    // Blanks may appear anywhere, even between the two digits of a byte: "{0A FF}" and "{0 AFF}"
    // both give the bytes 0A FF.
    std::string bytes;
    int nibbles = 0;
    unsigned value = 0;
    for (;;) {
      SkipBlanks();
      // An unterminated body is reported at its '{' token.
      if (fPos >= fText.size()) ErrorAt(fTokLine, fTokCol, "Unterminated binary value");
      char c = fText[fPos];
      if (c == '}') {
        if (nibbles % 2 != 0) ErrorAt(fLine, fCol, "Invalid binary value: odd number of hex digits");
        Advance();
        return bytes;
      }
      int digit = HexDigit(c);
      if (digit < 0) ErrorAt(fLine, fCol, "Invalid binary value");
      value = (value << 4) | static_cast<unsigned>(digit);
      // Every second digit completes a byte, high digit first; value is then reset, so it never
      // exceeds 0xFF.
      if (++nibbles % 2 == 0) {
        bytes += static_cast<char>(value & 0xFF);
        value = 0;
      }
      Advance();
    }
  }

private:
  static int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  }

  void Advance() {
    char c = fText[fPos++];
    // "\r\n" counts as one line break: the '\r' neither ends the line nor moves the column, and
    // the '\n' ends it. A lone '\r' ends a line too.
    if (c == '\n' || (c == '\r' && (fPos >= fText.size() || fText[fPos] != '\n'))) {
      ++fLine;
      fCol = 1;
    } else if (c != '\r') {
      ++fCol;
    }
  }

  void SkipBlanks() {
    while (fPos < fText.size()) {
      char c = fText[fPos];
      if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v')
        Advance();
      else
        break;
    }
  }

  // INF, NAN (and -INF), optionally with the s or d suffix.
  bool SpecialFloat(const std::string& word, bool negative) {
    std::string w = UpperCase(word);
    char suffix = 0;
    // Only the suffixes s and d are accepted on these words: "INFs" is a single-precision infinity
    // and "NANd" a date.
    if (w.size() == 4 && (w[3] == 'S' || w[3] == 'D')) {
      suffix = static_cast<char>(w[3] - 'A' + 'a');
      w.pop_back();
    }
    if (w != "INF" && w != "NAN") return false;
    // "-NAN" is rejected; a NaN carries no sign here.
    if (w == "NAN" && negative) return false;
    fFloat = w == "INF" ? std::numeric_limits<double>::infinity() : std::numeric_limits<double>::quiet_NaN();
    if (negative) fFloat = -fFloat;
    fFloatType = suffix;
    // fNumberText keeps the word as written, suffix included.
    fNumberText = (negative ? "-" : "") + word;
    return true;
  }

  void ReadString() {
    fKind = tkString;
    int line = fLine, column = fCol;
    // A UTF-16 high surrogate given as a code waits for its low half in the
    // next code; a half without its partner becomes U+FFFD, so the string
    // is always valid UTF-8 where it is not given byte by byte.
    uint32_t highSurrogate = 0;
    // A pending high half is flushed before any character other than a '#' code, and at the end of
    // the text.
    auto flushSurrogate = [&] {
      if (highSurrogate != 0) Utf8Append(fToken, 0xFFFD);
      highSurrogate = 0;
    };
    for (;;) {
      if (fPos >= fText.size()) {
        flushSurrogate();
        return;
      }
      char c = fText[fPos];
      if (c != '#') flushSurrogate();
      // Quoted runs and #codes follow each other without separators: 'ab'#13#10'cd' is one string.
      if (c == '\'') {
        Advance();
        for (;;) {
          // A quoted run must end on its own line.
          if (fPos >= fText.size() || fText[fPos] == '\n' || fText[fPos] == '\r')
            ErrorAt(line, column, "Unterminated string");
          char d = fText[fPos];
          Advance();
          if (d == '\'') {
            // Two quotes inside a run stand for one: 'it''s' reads as it's.
            if (fPos < fText.size() && fText[fPos] == '\'') {
              fToken += '\'';
              Advance();
              continue;
            }
            break;
          }
          // Quoted bytes are copied unchanged, whatever their encoding.
          fToken += d;
        }
      } else if (c == '#') {
        int codeLine = fLine, codeColumn = fCol;
        Advance();
        uint64_t code = 0;
        int digits = 0;
        // "#$41" is hex and "#65" decimal; both give 'A'.
        bool hex = fPos < fText.size() && fText[fPos] == '$';
        if (hex) Advance();
        while (fPos < fText.size()) {
          int d = hex ? HexDigit(fText[fPos]) : (std::isdigit(static_cast<unsigned char>(fText[fPos])) ? fText[fPos] - '0' : -1);
          if (d < 0) break;
          code = code * (hex ? 16 : 10) + static_cast<uint64_t>(d);
          // Checking after each digit keeps code within 0x10FFFF, so it cannot overflow.
          if (code > 0x10FFFF) ErrorAt(codeLine, codeColumn, "Invalid character code");
          ++digits;
          Advance();
        }
        if (digits == 0) ErrorAt(codeLine, codeColumn, "Invalid character code");
        // "#$D83D#$DE00" joins into U+1F600, stored as four UTF-8 bytes.
        if (code >= 0xDC00 && code <= 0xDFFF && highSurrogate != 0) {
          Utf8Append(fToken, 0x10000 + ((highSurrogate - 0xD800) << 10) + (static_cast<uint32_t>(code) - 0xDC00));
          highSurrogate = 0;
          continue;
        }
        flushSurrogate();
        // #n is the character U+n (read into UTF-8), also from 128 to 255.
        if (code < 0x80)
          fToken += static_cast<char>(code);
        else if (code >= 0xD800 && code <= 0xDBFF)
          highSurrogate = static_cast<uint32_t>(code);
        else if (code >= 0xDC00 && code <= 0xDFFF)
          Utf8Append(fToken, 0xFFFD);
        else
          Utf8Append(fToken, static_cast<uint32_t>(code));
      } else {
        flushSurrogate();
        return;
      }
    }
  }

  void ReadNumber() {
    int line = fLine, column = fCol;
    size_t start = fPos;
    bool negative = fText[fPos] == '-';
    if (negative) {
      Advance();
      // A letter after '-' must make a special float word such as -INF or -INFs; "-abc" is an
      // error.
      if (fPos < fText.size() && IsIdentStart(static_cast<unsigned char>(fText[fPos]))) {
        size_t wordStart = fPos;
        while (fPos < fText.size() && IsIdentChar(static_cast<unsigned char>(fText[fPos]))) Advance();
        std::string word(fText.substr(wordStart, fPos - wordStart));
        if (!SpecialFloat(word, true)) ErrorAt(line, column, "Invalid number '-" + word + "'");
        fKind = tkFloat;
        fToken = fNumberText;
        return;
      }
    }
    auto digit = [&] { return fPos < fText.size() && std::isdigit(static_cast<unsigned char>(fText[fPos])); };
    // After '-', a digit must follow at once: "- 1" fails.
    if (!digit()) ErrorAt(line, column, "Invalid number");
    while (digit()) Advance();
    bool isFloat = false;
    // Digits after the dot are optional, so "1." reads as a float.
    if (fPos < fText.size() && fText[fPos] == '.') {
      isFloat = true;
      Advance();
      while (digit()) Advance();
    }
    if (fPos < fText.size() && (fText[fPos] == 'e' || fText[fPos] == 'E')) {
      isFloat = true;
      Advance();
      if (fPos < fText.size() && (fText[fPos] == '+' || fText[fPos] == '-')) Advance();
      if (!digit()) ErrorAt(line, column, "Invalid number");
      while (digit()) Advance();
    }
    size_t end = fPos;
    fFloatType = 0;
    // A suffix s, c or d makes the value a float of that kind even without a dot: "12c" is
    // currency and "5d" a date.
    if (fPos < fText.size() && std::strchr("sScCdD", fText[fPos]) != nullptr) {
      fFloatType = static_cast<char>(std::tolower(static_cast<unsigned char>(fText[fPos])));
      isFloat = true;
      Advance();
    }
    // A letter, digit or dot right after the number is an error, which catches "12ab" and "1.2.3".
    if (fPos < fText.size() && (IsIdentChar(static_cast<unsigned char>(fText[fPos])) || fText[fPos] == '.'))
      ErrorAt(line, column, "Invalid number");
    // fNumberText leaves out the suffix for from_chars and the currency path, while fToken keeps
    // the text as written for messages.
    fNumberText.assign(fText.substr(start, end - start));
    fToken.assign(fText.substr(start, fPos - start));
    const char* first = fNumberText.data();
    const char* last = first + fNumberText.size();
    if (isFloat) {
      auto [ptr, ec] = std::from_chars(first, last, fFloat);
      if (ec != std::errc() || ptr != last) ErrorAt(line, column, "Number out of range: " + fToken);
      fKind = tkFloat;
    } else {
      // Integers beyond int64 fail with result_out_of_range and are reported, not wrapped.
      auto [ptr, ec] = std::from_chars(first, last, fInt);
      if (ec != std::errc() || ptr != last) ErrorAt(line, column, "Number out of range: " + fToken);
      fKind = tkInteger;
    }
  }

  void ReadHex() {
    int line = fLine, column = fCol;
    size_t start = fPos;
    Advance();
    uint64_t value = 0;
    int digits = 0;
    while (fPos < fText.size() && HexDigit(fText[fPos]) >= 0) {
      // Up to 16 digits fill 64 bits. The value is then read as signed, so $FFFFFFFFFFFFFFFF is
      // -1.
      if (++digits > 16) ErrorAt(line, column, "Number out of range");
      value = (value << 4) | static_cast<uint64_t>(HexDigit(fText[fPos]));
      Advance();
    }
    if (digits == 0 || (fPos < fText.size() && IsIdentChar(static_cast<unsigned char>(fText[fPos]))))
      ErrorAt(line, column, "Invalid number");
    fToken.assign(fText.substr(start, fPos - start));
    // NumberText holds the decimal form, so a hex set element such as $10 is written as "16".
    fNumberText = std::to_string(static_cast<int64_t>(value));
    fInt = static_cast<int64_t>(value);
    fKind = tkInteger;
  }

  std::string_view fText;
  size_t fPos = 0;
  int fLine = 1, fCol = 1;
  TTokenKind fKind = tkEOF;
  bool fWord = false;  // a float spelt as a word (INF, NAN)
  std::string fToken;
  int64_t fInt = 0;
  double fFloat = 0;
  char fFloatType = 0;
  std::string fNumberText;
  // Position of the current token's first character, while fLine and fCol follow the reading
  // position.
  int fTokLine = 1, fTokCol = 1;
};

class TTextToBinary {
public:
  // start is the writer's position before the signature. map may be null when no positions are
  // wanted.
  TTextToBinary(TTextParser& parser, TWriter& writer, int64_t start, TPositionMap* map)
      : p(parser), w(writer), fStart(start), fMap(map) {}

  void Convert() {
    w.WriteSignature();
    ConvertObject(0);
    // Exactly one root object is allowed, and anything after its end is an error.
    if (p.Kind() != tkEOF) p.Expected("End of text");
  }

private:
  void Mark() {
    // Recording the offset before each object, property, value and set element lets a later reader
    // error be traced back to the text that produced those bytes.
    if (fMap != nullptr) fMap->push_back({w.Position() - fStart, p.Line(), p.Column()});
  }

  void WriteName(const std::string& name, int line, int column) {
    // Names longer than 255 bytes are rejected at the name's own position.
    if (name.size() > 255) p.ErrorAt(line, column, "Name too long (more than 255 bytes)");
    w.WriteStr(name);
  }

  void Nest(int depth) {
    if (depth > kMaxStreamNesting) p.Error(kTooDeep);
  }

  std::optional<int32_t> ConvertOrderModifier() {
    // Without a '[' nothing is consumed and no order is returned.
    if (!p.IsChar('[')) return std::nullopt;
    p.NextToken();
    if (p.Kind() != tkInteger) p.Expected("Integer");
    int64_t value = p.TokenInt();
    // The order must fit int32, so "[3000000000]" is out of range.
    if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max())
      p.Error("Number out of range: " + p.Token());
    p.NextToken();
    p.CheckChar(']');
    p.NextToken();
    return static_cast<int32_t>(value);
  }

  // Nest limits object nesting here; values are limited by the same depth count in ConvertValue.
  void ConvertObject(int depth) {
    Nest(depth);
    Mark();
    bool isInherited = p.SymbolIs("inherited");
    bool isInline = p.SymbolIs("inline");
    if (!isInherited && !isInline && !p.SymbolIs("object")) p.Expected("'object'");
    p.NextToken();

    p.CheckSymbol();
    int line = p.Line(), column = p.Column();
    std::string className = p.Token();
    std::string objectName;
    p.NextToken();
    // With a colon, the first word is the component name: "object Form1: TForm1" gives objectName
    // Form1 and className TForm1. Without one, the single word is the class and the name stays
    // empty; errors then point at the class name.
    if (p.IsChar(':')) {
      p.NextToken();
      p.CheckSymbol();
      objectName = className;
      className = p.Token();
      line = p.Line();
      column = p.Column();
      p.NextToken();
    }
    std::optional<int32_t> position = ConvertOrderModifier();
    TFilerFlags flags;
    if (isInherited) flags.Include(ffInherited);
    if (isInline) flags.Include(ffInline);
    if (position) flags.Include(ffChildPos);
    // A longer length byte would read as a component prefix.
    if (className.size() >= 0xF0) p.ErrorAt(line, column, "Class name too long (more than 239 bytes)");
    // An object's binary layout: prefix, class name and component name, then properties ended by a
    // list end, then children ended by another.
    w.WritePrefix(flags, position.value_or(0));
    WriteName(className, line, column);
    WriteName(objectName, line, column);

    auto atObjectKeyword = [&] {
      return p.SymbolIs("end") || p.SymbolIs("object") || p.SymbolIs("inherited") || p.SymbolIs("inline");
    };
    // Properties run until a keyword: "end" closes the object, and the other keywords begin a
    // child.
    while (!atObjectKeyword()) {
      if (p.Kind() == tkEOF) p.Expected("'end'");
      ConvertProperty(depth);
    }
    w.WriteListEnd();
    // After the properties only child objects may appear before "end".
    while (!p.SymbolIs("end")) {
      if (p.Kind() == tkEOF) p.Expected("'end'");
      ConvertObject(depth + 1);
    }
    w.WriteListEnd();
    p.NextToken();
  }

  void ConvertProperty(int depth) {
    Mark();
    p.CheckSymbol();
    int line = p.Line(), column = p.Column();
    std::string name = p.Token();
    p.NextToken();
    // Dotted names such as Font.Style are one property name.
    while (p.IsChar('.')) {
      p.NextToken();
      p.CheckSymbol();
      name += "." + p.Token();
      p.NextToken();
    }
    WriteName(name, line, column);
    p.CheckChar('=');
    p.NextToken();
    // depth + 1 counts the property level, so values nested in lists add to the same limit.
    ConvertValue(depth + 1);
  }

  void ConvertValue(int depth) {
    Nest(depth);
    Mark();
    switch (p.Kind()) {
      case tkString: {
        std::string value = p.Token();
        p.NextToken();
        // Strings joined by '+' are written as one value: 'ab' + 'cd' gives "abcd".
        while (p.IsChar('+')) {
          p.NextToken();
          p.CheckString();
          value += p.Token();
          p.NextToken();
        }
        w.WriteString(value);
        return;
      }
      case tkSymbol: {
        int line = p.Line(), column = p.Column();
        // A keyword here means the value is missing, as in "Caption = end".
        if (p.SymbolIs("end") || p.SymbolIs("object") || p.SymbolIs("inherited") || p.SymbolIs("inline"))
          p.Expected("Property value");
        std::string ident = p.Token();
        p.NextToken();
        while (p.IsChar('.')) {
          p.NextToken();
          p.CheckSymbol();
          ident += "." + p.Token();
          p.NextToken();
        }
        if (ident.size() > 255) p.ErrorAt(line, column, "Name too long (more than 255 bytes)");
        w.WriteIdent(ident);
        return;
      }
      case tkInteger:
        w.WriteInteger(p.TokenInt());
        p.NextToken();
        return;
      case tkFloat:
        ConvertFloat();
        p.NextToken();
        return;
      // Expected never returns, so control does not fall through into tkChar.
      case tkEOF: p.Expected("Property value");
      case tkChar: break;
    }
    switch (p.Token()[0]) {
      case '[': {
        p.NextToken();
        w.WriteValue(vaSet);
        if (!p.IsChar(']'))
          for (;;) {
            Mark();
            // A set element is a name or an integer; integers are written in decimal through
            // NumberText.
            if (p.Kind() == tkInteger)
              w.WriteStr(p.NumberText());
            else {
              p.CheckSymbol();
              w.WriteStr(p.Token());
            }
            p.NextToken();
            if (p.IsChar(']')) break;
            p.CheckChar(',');
            p.NextToken();
          }
        // An empty string ends the set, so "[]" writes only this terminator.
        w.WriteStr("");
        p.NextToken();
        return;
      }
      case '(': {
        p.NextToken();
        w.WriteListBegin();
        while (!p.IsChar(')')) {
          if (p.Kind() == tkEOF) p.Expected("')'");
          ConvertValue(depth + 1);
        }
        w.WriteListEnd();
        p.NextToken();
        return;
      }
      case '{': {
        // The current token is '{'. ReadBinaryBody reads straight from the text after it, and
        // NextToken then moves past the '}'.
        std::string bytes = p.ReadBinaryBody();
        w.WriteBinary([&bytes](TStream& s) {
          if (!bytes.empty()) s.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
        });
        p.NextToken();
        return;
      }
      case '<': {
        p.NextToken();
        w.WriteValue(vaCollection);
        while (!p.IsChar('>')) {
          Nest(depth + 1);
          p.CheckSymbol("item");
          p.NextToken();
          // "item [n]" writes its order integer before the item's property list.
          if (std::optional<int32_t> order = ConvertOrderModifier()) w.WriteInteger(*order);
          w.WriteListBegin();
          while (!p.SymbolIs("end")) {
            if (p.Kind() == tkEOF) p.Expected("'end'");
            ConvertProperty(depth + 1);
          }
          w.WriteListEnd();
          // Consumes the item's 'end'.
          p.NextToken();
        }
        w.WriteListEnd();
        p.NextToken();
        return;
      }
      default: p.Expected("Property value");
    }
  }

  void ConvertFloat() {
    switch (p.FloatType()) {
      case 's': w.WriteSingle(static_cast<float>(p.TokenFloat())); return;
      case 'd': w.WriteDate(p.TokenFloat()); return;
      case 'c': {
        // Currency is written in units of 1/10000; integers stay exact.
        const std::string& text = p.NumberText();
        int64_t units = 0;
        auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), units);
        // Integral text keeps full int64 precision: "12c" is written as 12.
        if (ec == std::errc() && ptr == text.data() + text.size()) {
          w.WriteCurrency(units);
          return;
        }
        double value = p.TokenFloat();
        // The negated test also rejects NaN, since any comparison with NaN is false, and keeps the
        // cast within int64. "2.5c" is rounded by the current rounding mode, to nearest even by
        // default, giving 2.
        if (!(std::fabs(value) < 9.2e18)) p.Error("Currency value out of range: " + p.Token());
        w.WriteCurrency(static_cast<int64_t>(std::nearbyint(value)));
        return;
      }
      default: w.WriteFloat(p.TokenFloat()); return;
    }
  }

  TTextParser& p;
  TWriter& w;
  int64_t fStart;
  TPositionMap* fMap;
};

void TextToBinary(std::string_view text, TStream& output, TPositionMap* map) {
  TTextParser parser(text);
  TWriter writer(output);
  // Offsets in the map are measured from where this conversion starts in output, which need not be
  // 0.
  TTextToBinary converter(parser, writer, writer.Position(), map);
  converter.Convert();
  // Flushing makes the buffered bytes reach output.
  writer.FlushBuffer();
}

// ---------------------------------------------------------------------------
// Binary to text.

class TConvertReader : public TReader {
public:
  using TReader::RaiseReadError;
  using TReader::RaiseReadErrorAt;
  using TReader::TReader;
};

// Words the text reads as floats in a value.
bool IsFloatWord(const std::string& name) {
  std::string w = UpperCase(name);
  // Accepts the same words as SpecialFloat: INF or NAN in any case, with an optional s or d
  // suffix.
  if (w.size() == 4 && (w[3] == 'S' || w[3] == 'D')) w.pop_back();
  return w == "INF" || w == "NAN";
}

// These words end or open an object in the text, so a property or identifier starting with one
// could not be read back.
bool IsKeyword(const std::string& name) {
  return SameText(name, "object") || SameText(name, "inherited") || SameText(name, "inline") ||
         SameText(name, "end");
}

// "Font.Name" style: identifiers joined by dots.
bool IsDottedIdent(const std::string& name) {
  if (name.empty()) return false;
  size_t start = 0;
  // The <= makes an empty segment after a final dot checked and rejected, as in "Font.".
  while (start <= name.size()) {
    size_t dot = name.find('.', start);
    if (dot == std::string::npos) dot = name.size();
    if (!IsValidIdent(name.substr(start, dot - start))) return false;
    start = dot + 1;
  }
  return true;
}

bool IsDecimal(const std::string& s) {
  // Callers pass only non-empty strings. "-12" is decimal, "-" is not.
  size_t i = s[0] == '-' ? 1 : 0;
  return i < s.size() && std::all_of(s.begin() + static_cast<std::ptrdiff_t>(i), s.end(),
                                     [](unsigned char c) { return std::isdigit(c); });
}

class TBinaryToText {
public:
  TBinaryToText(TConvertReader& reader, std::string& out) : r(reader), fOut(out) {}

  // Mirrors TTextToBinary::Convert: the signature, then one root object.
  void Convert() {
    r.ReadSignature();
    ConvertObject(0);
  }

private:
  // Two spaces per level.
  void Indent() { fOut.append(static_cast<size_t>(2 * fLevel), ' '); }
  void NewLine() {
    fOut += '\n';
    Indent();
  }
  void Nest(int depth) {
    if (depth > kMaxStreamNesting) r.RaiseReadError(kTooDeep);
  }
  // A class or component name: an identifier (a component's may be empty).
  std::string ReadName(const char* what, bool allowEmpty) {
    int64_t at = r.Position();
    std::string name = r.ReadStr();
    // The component name may be empty, the class name may not.
    if ((name.empty() && allowEmpty) || IsValidIdent(name)) return name;
    r.RaiseReadErrorAt(at, std::string("Invalid ") + what + " name '" + name + "'");
  }

  // A property name: identifiers joined by dots, not starting with a keyword
  // that would end the object in the text.
  std::string ReadPropertyName() {
    int64_t at = r.Position();
    std::string name = r.ReadStr();
    // Only the first segment is checked against the keywords, since only a line beginning with one
    // would be read as such.
    if (IsDottedIdent(name) && !IsKeyword(name.substr(0, name.find('.')))) return name;
    r.RaiseReadErrorAt(at, "Invalid property name '" + name + "'");
  }

  void ConvertObject(int depth) {
    Nest(depth);
    TFilerFlags flags;
    int32_t position = 0;
    // Flags and child order come first, mirroring WritePrefix on the text side.
    r.ReadPrefix(flags, position);
    std::string className = ReadName("class", false);
    std::string objectName = ReadName("component", true);
    Indent();
    if (flags.Contains(ffInherited))
      fOut += "inherited ";
    else if (flags.Contains(ffInline))
      fOut += "inline ";
    else
      fOut += "object ";
    if (!objectName.empty()) fOut += objectName + ": ";
    fOut += className;
    // The child order is printed only when the flag marks it present, so an explicit "[0]"
    // round-trips.
    if (flags.Contains(ffChildPos)) fOut += " [" + std::to_string(position) + "]";
    fOut += '\n';
    ++fLevel;
    while (!r.EndOfList()) ConvertProperty(depth);
    r.ReadListEnd();
    while (!r.EndOfList()) ConvertObject(depth + 1);
    r.ReadListEnd();
    --fLevel;
    Indent();
    fOut += "end\n";
  }

  void ConvertProperty(int depth) {
    Indent();
    fOut += ReadPropertyName() + " = ";
    ConvertValue(depth + 1);
    fOut += '\n';
  }

  void ConvertValue(int depth) {
    Nest(depth);
    // at is taken before the tag, so errors point at the value's first byte.
    int64_t at = r.Position();
    TValueType tag = r.NextValue();
    switch (tag) {
      case vaList:
        r.ReadValue();
        // Each element goes on its own line one level deeper; the closing ')' follows the last
        // element directly.
        fOut += '(';
        ++fLevel;
        while (!r.EndOfList()) {
          NewLine();
          ConvertValue(depth + 1);
        }
        r.ReadListEnd();
        --fLevel;
        fOut += ')';
        return;
      case vaInt8:
      case vaInt16:
      case vaInt32: fOut += std::to_string(r.ReadInteger()); return;
      case vaInt64: fOut += std::to_string(r.ReadInt64()); return;
      case vaExtended: fOut += detail::FloatToText(r.ReadFloat()); return;
      case vaSingle: fOut += detail::SingleToText(r.ReadSingle()) + "s"; return;
      case vaCurrency: fOut += std::to_string(r.ReadCurrency()) + "c"; return;
      case vaDate: fOut += detail::FloatToText(r.ReadDate()) + "d"; return;
      case vaString:
      case vaLString:
      case vaWString:
      case vaUTF8String: ConvertString(r.ReadString()); return;
      case vaIdent: {
        std::string ident = r.ReadIdent();
        std::string first = ident.substr(0, ident.find('.'));
        // Identifiers the text would read differently are refused: a keyword, or INF or NAN, which
        // would become floats.
        if (!IsDottedIdent(ident) || IsKeyword(first) || IsFloatWord(first))
          r.RaiseReadErrorAt(at, "Invalid identifier '" + ident + "'");
        fOut += ident;
        return;
      }
      case vaFalse:
      case vaTrue:
      case vaNil:
      // False, True, nil and Null are printed by their names through ReadIdent.
      case vaNull: fOut += r.ReadIdent(); return;
      case vaBinary: ConvertBinary(r.ReadBinary()); return;
      case vaSet: {
        r.ReadValue();
        fOut += '[';
        for (int i = 0;; ++i) {
          int64_t nameAt = r.Position();
          std::string name = r.ReadStr();
          // The empty string that ends the set.
          if (name.empty()) break;
          // Only names and decimal integers are accepted, the forms the text side writes.
          if (!IsValidIdent(name) && !IsDecimal(name)) r.RaiseReadErrorAt(nameAt, "Invalid set element '" + name + "'");
          if (i > 0) fOut += ", ";
          fOut += name;
        }
        fOut += ']';
        return;
      }
      case vaCollection: {
        r.ReadValue();
        fOut += '<';
        ++fLevel;
        while (!r.EndOfList()) {
          Nest(depth + 1);
          NewLine();
          fOut += "item";
          TValueType next = r.NextValue();
          // An integer before the property list is the item's order, printed as " [n]".
          if (next == vaInt8 || next == vaInt16 || next == vaInt32) fOut += " [" + std::to_string(r.ReadInteger()) + "]";
          fOut += '\n';
          r.CheckValue(vaList);
          ++fLevel;
          while (!r.EndOfList()) ConvertProperty(depth + 1);
          r.ReadListEnd();
          --fLevel;
          Indent();
          // No newline follows "end"; the next item starts with its own NewLine, or '>' follows
          // directly.
          fOut += "end";
        }
        r.ReadListEnd();
        --fLevel;
        fOut += '>';
        return;
      }
      default: break;
    }
    r.RaiseReadErrorAt(at, "Unknown value tag " + std::to_string(static_cast<int>(tag)));
  }

  // Length of what is written as it stands inside quotes at `i`, or 0: a
  // valid UTF-8 sequence of a printable character, or a byte that is not
  // part of valid UTF-8 (a code-page string), which reads back as the same
  // byte from inside quotes but would change as a code.
  static size_t PrintableLength(const std::string& s, size_t i) {
    auto c = static_cast<unsigned char>(s[i]);
    // Printable ASCII other than the quote and DEL stands as it is; the quote itself becomes #39.
    if (c < 0x80) return (c >= 0x20 && c != '\'' && c != 0x7F) ? 1 : 0;
    size_t pos = i;
    uint32_t cp = Utf8Decode(s, pos);
    if (cp >= 0x110000) return 1;
    // C1 controls from U+0080 to U+009F are written as codes, like ASCII controls.
    if (cp >= 0x80 && cp < 0xA0) return 0;
    return pos - i;
  }

  void ConvertString(const std::string& s) {
    constexpr size_t kLineLength = 64;
    size_t length = s.size();
    if (length == 0) {
      fOut += "''";
      return;
    }
    ++fLevel;
    // A string longer than one line starts on its own line one level deeper, so its pieces align.
    if (length > kLineLength) NewLine();
    size_t lineStart = 0;
    size_t i = 0;
    while (i < length) {
      bool lineBreak = false;
      size_t n = PrintableLength(s, i);
      if (n > 0) {
        size_t runStart = i;
        for (;;) {
          i += n;
          if (i >= length) break;
          // Lines are measured in source bytes from lineStart. 100 printable ASCII bytes become a
          // 64-byte quoted run, " +" and a new line, then the remaining 36.
          if (i - lineStart >= kLineLength) {
            lineBreak = true;
            break;
          }
          n = PrintableLength(s, i);
          if (n == 0) break;
          // A multi-byte character that would cross the limit starts the next line instead.
          if (i + n - lineStart > kLineLength) {
            lineBreak = true;
            break;
          }
        }
        fOut += '\'';
        fOut.append(s, runStart, i - runStart);
        fOut += '\'';
      } else {
        // A control character, written as the code of its character.
        size_t next = i;
        uint32_t cp = Utf8Decode(s, next);
        // The code is the decimal code point: a line feed becomes #10 and U+0085 #133, which the
        // text side turns back into the same bytes.
        fOut += '#' + std::to_string(cp);
        i = next;
        // A long stretch of codes also breaks the line once it reaches the limit.
        if (i - lineStart >= kLineLength) lineBreak = true;
      }
      if (lineBreak && i < length) {
        fOut += " +";
        NewLine();
        lineStart = i;
      }
    }
    --fLevel;
  }

  void ConvertBinary(const std::string& bytes) {
    constexpr size_t kBytesPerLine = 32;
    static const char* const hex = "0123456789ABCDEF";
    fOut += '{';
    ++fLevel;
    // Data of 32 bytes or more is written in rows of 32 bytes each on its own line, indented
    // deeper; shorter data stays inline, as in {0AFF}.
    bool multiLine = bytes.size() >= kBytesPerLine;
    for (size_t offset = 0; offset < bytes.size(); offset += kBytesPerLine) {
      if (multiLine) NewLine();
      size_t end = std::min(bytes.size(), offset + kBytesPerLine);
      for (size_t k = offset; k < end; ++k) {
        auto b = static_cast<unsigned char>(bytes[k]);
        fOut += hex[b >> 4];
        fOut += hex[b & 15];
      }
    }
    --fLevel;
    fOut += '}';
  }

  TConvertReader& r;
  std::string& fOut;
  int fLevel = 0;
};

// Reads a converted text form; positions are told as the text's lines.
class TTextFormReader : public TReader {
public:
  TTextFormReader(TStream& stream, const TPositionMap& map) : TReader(stream), fMap(map) {}

protected:
  std::string DescribePosition(int64_t offset) const override {
    // Finds the last entry at or before offset: with entries at 0, 12 and 40, offset 20 maps to
    // the entry at 12.
    auto it = std::upper_bound(fMap.begin(), fMap.end(), offset,
                               [](int64_t value, const TTextPos& pos) { return value < pos.Offset; });
    // An offset before the first entry falls back to the start of the text.
    if (it == fMap.begin()) return "Line 1, column 1";
    --it;
    return "Line " + std::to_string(it->Line) + ", column " + std::to_string(it->Column);
  }

private:
  // The map is held by reference and must outlive the reader, as it does in TextToComponent.
  const TPositionMap& fMap;
};

}  // namespace

TStreamOriginalFormat TestStreamFormat(TStream& stream) {
  // Only peeks: the position is restored, so the caller reads from where it was.
  int64_t position = stream.Position();
  char head[32] = {};
  int64_t n = stream.Read(head, sizeof head);
  stream.SetPosition(position);
  std::string_view s(head, static_cast<size_t>(std::max<int64_t>(n, 0)));
  if (s.substr(0, 4) == "TPF0") return sofBinary;
  if (s.substr(0, 3) == "\xEF\xBB\xBF") s.remove_prefix(3);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  for (const char* keyword : {"object", "inherited", "inline"}) {
    size_t k = std::strlen(keyword);
    // The keyword must be followed by white space, so "objects" is not taken for the text form.
    if (s.size() > k && SameText(s.substr(0, k), keyword) && std::isspace(static_cast<unsigned char>(s[k])))
      return sofText;
  }
  return sofUnknown;
}

// The whole text is built in memory and written only after conversion succeeds, so a read error
// leaves output untouched.
void ObjectBinaryToText(TStream& input, TStream& output) {
  std::string text;
  {
    TConvertReader reader(input);
    TBinaryToText converter(reader, text);
    converter.Convert();
  }
  output.WriteBuffer(text.data(), static_cast<int64_t>(text.size()));
}

void ObjectTextToBinary(TStream& input, TStream& output) {
  // No position map is needed here: the parser reports lines and columns itself.
  std::string text = input.ReadAll();
  TextToBinary(text, output, nullptr);
}

std::string ObjectBinaryToText(std::string_view binary) {
  TReadOnlyMemoryStream input(binary.data(), static_cast<int64_t>(binary.size()));
  TMemoryStream output;
  ObjectBinaryToText(input, output);
  return output.Bytes();
}

std::string ObjectTextToBinary(std::string_view text) {
  TMemoryStream output;
  TextToBinary(text, output, nullptr);
  return output.Bytes();
}

std::string ComponentToText(TComponent* component) {
  TMemoryStream binary;
  WriteComponentToStream(binary, component);
  // Rewinds so the conversion reads the component from its start.
  binary.SetPosition(0);
  TMemoryStream text;
  ObjectBinaryToText(binary, text);
  return text.Bytes();
}

TComponent* TextToComponent(std::string_view text, TComponent* instance, TComponent* owner) {
  TPositionMap map;
  TMemoryStream binary;
  // The map lets reader errors, which know only binary offsets, name the line and column in the
  // text.
  TextToBinary(text, binary, &map);
  binary.SetPosition(0);
  TTextFormReader reader(binary, map);
  reader.SetOwner(owner);
  return reader.ReadRootComponent(instance);
}

}  // namespace plat
