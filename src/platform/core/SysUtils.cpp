// String routines of the run-time library: case mapping, comparison and
// collation, trimming, quoting, searching, replacing and wrapping. File-name
// and file routines live in SysUtilsFiles.cpp.
#include "platform/core/SysUtils.h"

#include <algorithm>

namespace plat {

namespace {

// Simple (one to one) case mappings of the letters the Ansi routines know.
uint32_t ToUpperCp(uint32_t c) {
  // ASCII letters only: 'a'..'z' move down by 32, so 'b' (98) becomes 'B' (66); every other byte
  // below 0x80 stays as it is.
  if (c < 0x80) return (c >= 'a' && c <= 'z') ? c - 32 : c;
  // In this block the upper-case partner lies 32 below; 0xF7 is left out and maps to itself.
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 32;
  if (c == 0xFF) return 0x178;
  // Here cases form adjacent pairs; by the rule on the last line of this block, the upper case has
  // the even code point, so an odd one drops by 1 (0x101 becomes 0x100).
  if (c >= 0x100 && c <= 0x17F) {
    if (c == 0x131) return 'I';
    if (c == 0x17F) return 'S';
    // These have no partner in the pair scheme and map to themselves.
    if (c == 0x130 || c == 0x138 || c == 0x149) return c;
    // In these two runs the pairs are shifted by one, with the upper case at the odd code point,
    // so an even one drops by 1 (0x13A becomes 0x139).
    if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) return (c % 2 == 0) ? c - 1 : c;
    if (c == 0x178) return c;
    return (c % 2 == 1) ? c - 1 : c;
  }
  // This block maps 32 down, except 0x3C2, which shares 0x3A3 with 0x3C3.
  if (c >= 0x3B1 && c <= 0x3C9) return c == 0x3C2 ? 0x3A3 : c - 32;
  if (c == 0x3AC) return 0x386;
  if (c >= 0x3AD && c <= 0x3AF) return c - 37;
  if (c == 0x3CA || c == 0x3CB) return c - 32;
  if (c == 0x3CC) return 0x38C;
  if (c == 0x3CD || c == 0x3CE) return c - 63;
  // Two blocks with different offsets: 0x430..0x44F go 32 down and 0x450..0x45F go 80 down, to
  // 0x400..0x40F.
  if (c >= 0x430 && c <= 0x44F) return c - 32;
  if (c >= 0x450 && c <= 0x45F) return c - 80;
  // Pairs in these runs have the upper case at the even code point.
  if (((c >= 0x460 && c <= 0x481) || (c >= 0x48A && c <= 0x4BF)) && c % 2 == 1) return c - 1;
  return c;
}

// Mirrors ToUpperCp for the paired letters; the exceptions differ, e.g. 0x130 folds to ASCII 'i',
// while 0x131 and 0x17F keep their code point here.
uint32_t ToLowerCp(uint32_t c) {
  if (c < 0x80) return (c >= 'A' && c <= 'Z') ? c + 32 : c;
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 32;
  if (c == 0x178) return 0xFF;
  if (c >= 0x100 && c <= 0x17F) {
    if (c == 0x130) return 'i';
    if (c == 0x131 || c == 0x138 || c == 0x149 || c == 0x17F) return c;
    if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) return (c % 2 == 1) ? c + 1 : c;
    // Plain pair rule: an even code point is upper case and gains 1 (0x100 becomes 0x101).
    return (c % 2 == 0) ? c + 1 : c;
  }
  if (c >= 0x391 && c <= 0x3A9 && c != 0x3A2) return c + 32;
  if (c == 0x386) return 0x3AC;
  if (c >= 0x388 && c <= 0x38A) return c + 37;
  if (c == 0x3AA || c == 0x3AB) return c + 32;
  if (c == 0x38C) return 0x3CC;
  if (c == 0x38E || c == 0x38F) return c + 63;
  if (c >= 0x410 && c <= 0x42F) return c + 32;
  if (c >= 0x400 && c <= 0x40F) return c + 80;
  if (((c >= 0x460 && c <= 0x481) || (c >= 0x48A && c <= 0x4BF)) && c % 2 == 0) return c + 1;
  return c;
}

// Base letters of U+00C0..U+00FF and U+0100..U+017F ('\0': a letter of its own).
constexpr char kLatin1Base[] =
    "AAAAAA\0CEEEEIIII\0NOOOOO\0OUUUUY\0\0aaaaaa\0ceeeeiiii\0nooooo\0ouuuuy\0y";
// Indexed by code point minus 0x100, like kLatin1Base with 0xC0; each entry is a base letter or
// '\0'.
constexpr char kLatinExtABase[] =
    "AaAaAaCcCcCcCcDdDdEeEeEeEeEeGgGgGgGgHhHhIiIiIiIiIi\0\0JjKkkLlLlLlLlLlNnNnNnnNnOoOoOo\0\0RrRrRrSsSsSsSsTtTtTt"
    "UuUuUuUuUuUuWwYyYZzZzZzs";
// The size checks keep the lookups `lower - 0xC0` and `lower - 0x100` inside the tables.
static_assert(sizeof(kLatin1Base) == 64 + 1, "one base letter per character of U+00C0..U+00FF");
static_assert(sizeof(kLatinExtABase) == 128 + 1, "one base letter per character of U+0100..U+017F");

// Collation levels of one character: primary (base letter, lower case),
// secondary (accent: 0 for none) and tertiary (case: 0 lower, 1 upper).
struct TCollationKey {
  uint32_t Primary;
  uint32_t Accent;
  uint32_t Case;
};

// Case is taken off first, so it only shows at the third level. A letter with a table entry gets
// its base letter, forced to lower case by | 0x20, as primary and its own lower-case code point as
// accent; any other character is its own primary with accent 0. 'E' gives {'e', 0, 1} and 'e'
// gives {'e', 0, 0}: they differ only at the case level.
TCollationKey CollationKey(uint32_t c) {
  uint32_t lower = ToLowerCp(c);
  uint32_t caseLevel = (lower != c) ? 1 : 0;
  char base = 0;
  if (lower >= 0xC0 && lower <= 0xFF)
    base = kLatin1Base[lower - 0xC0];
  else if (lower >= 0x100 && lower <= 0x17F)
    base = kLatinExtABase[lower - 0x100];
  if (base != 0) return {static_cast<uint32_t>(static_cast<unsigned char>(base)) | 0x20u, lower, caseLevel};
  return {lower, 0, caseLevel};
}

int Sign(int64_t v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }

// Each level decodes both strings again from the start. Levels 1 and 2 are reached only when the
// primaries matched over the same number of characters, and AnsiCompareText (withCase false) stops
// after the accent level.
int Collate(std::string_view a, std::string_view b, bool withCase) {
  // Level by level: the first difference at the most significant level wins.
  for (int level = 0; level < (withCase ? 3 : 2); ++level) {
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
      TCollationKey ka = CollationKey(Utf8Decode(a, i));
      TCollationKey kb = CollationKey(Utf8Decode(b, j));
      uint32_t va = level == 0 ? ka.Primary : level == 1 ? ka.Accent : ka.Case;
      uint32_t vb = level == 0 ? kb.Primary : level == 1 ? kb.Accent : kb.Case;
      if (va != vb) return va < vb ? -1 : 1;
    }
    // When one string runs out at the primary level, the shorter sorts first: "ab" against "abc"
    // gives -1.
    if (level == 0 && (i < a.size() || j < b.size())) return i < a.size() ? 1 : -1;
  }
  // Without the case level, strings differing only in case are equal: "A" and "a" give 0.
  if (!withCase) return 0;
  // Equal at every level yet different bytes (canonical duplicates): order by bytes.
  return CompareStr(a, b);
}

// Decodes each UTF-8 character, maps it and encodes it again, so the byte length can change: 0x131
// (two bytes) upper-cases to 'I' (one byte).
template <class Map>
std::string MapCodePoints(std::string_view s, Map map) {
  std::string out;
  out.reserve(s.size());
  for (size_t pos = 0; pos < s.size();) Utf8Append(out, map(Utf8Decode(s, pos)));
  return out;
}

// Every byte up to ' ' counts as blank; UTF-8 bytes of non-ASCII characters are all 0x80 or above
// and are never trimmed.
inline bool IsBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }

// Byte offset of the first match of `pattern` at or after `from`, matching
// characters case-insensitively; `matchLength` receives the matched byte count.
size_t FindIgnoreCase(std::string_view s, std::string_view pattern, size_t from, size_t& matchLength) {
  // The pattern is folded to upper case once; the text is folded character by character while
  // matching.
  std::vector<uint32_t> folded;
  for (size_t p = 0; p < pattern.size();) folded.push_back(ToUpperCp(Utf8Decode(pattern, p)));
  for (size_t start = from; start < s.size();) {
    size_t p = start;
    size_t k = 0;
    while (k < folded.size() && p < s.size() && ToUpperCp(Utf8Decode(s, p)) == folded[k]) ++k;
    if (k == folded.size()) {
      matchLength = p - start;
      return start;
    }
    // Advances by a whole character, so a match always starts on a character boundary.
    Utf8Decode(s, start);
  }
  return std::string_view::npos;
}

}  // namespace

// ---------------------------------------------------------------------------
// Case and comparison.

std::string AnsiUpperCase(std::string_view s) { return MapCodePoints(s, ToUpperCp); }
std::string AnsiLowerCase(std::string_view s) { return MapCodePoints(s, ToLowerCp); }

// Returns the difference of the first unequal bytes, not just its sign ("abc" against "abd" gives
// -1); equal prefixes fall back to the sign of the length difference.
int CompareStr(std::string_view a, std::string_view b) {
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    int d = static_cast<unsigned char>(a[i]) - static_cast<unsigned char>(b[i]);
    if (d != 0) return d;
  }
  return Sign(static_cast<int64_t>(a.size()) - static_cast<int64_t>(b.size()));
}

int AnsiCompareStr(std::string_view a, std::string_view b) { return Collate(a, b, true); }
int AnsiCompareText(std::string_view a, std::string_view b) { return Collate(a, b, false); }
// Byte equality, which agrees with AnsiCompareStr being 0, since its last step orders by bytes.
bool AnsiSameStr(std::string_view a, std::string_view b) { return a == b; }
// Ignores case but not accents.
bool AnsiSameText(std::string_view a, std::string_view b) { return AnsiCompareText(a, b) == 0; }

// ---------------------------------------------------------------------------
// Trimming and quoting.

std::string Trim(std::string_view s) { return TrimRight(TrimLeft(s)); }

std::string TrimLeft(std::string_view s) {
  size_t i = 0;
  while (i < s.size() && IsBlank(s[i])) ++i;
  return std::string(s.substr(i));
}

std::string TrimRight(std::string_view s) {
  size_t n = s.size();
  while (n > 0 && IsBlank(s[n - 1])) --n;
  return std::string(s.substr(0, n));
}

std::string QuotedStr(std::string_view s) { return AnsiQuotedStr(s, '\''); }

// it's with quote '\'' becomes 'it''s'.
std::string AnsiQuotedStr(std::string_view s, char quote) {
  std::string out;
  out.reserve(s.size() + 2);
  out.push_back(quote);
  for (char c : s) {
    out.push_back(c);
    if (c == quote) out.push_back(quote);
  }
  out.push_back(quote);
  return out;
}

std::string AnsiExtractQuotedStr(std::string_view src, size_t& pos, char quote) {
  // No opening quote: "" comes back and `pos` does not move.
  if (pos >= src.size() || src[pos] != quote) return std::string();
  std::string out;
  size_t i = pos + 1;
  while (i < src.size()) {
    if (src[i] == quote) {
      // A doubled quote stands for one quote character and does not end the text.
      if (i + 1 < src.size() && src[i + 1] == quote) {
        out.push_back(quote);
        i += 2;
        continue;
      }
      ++i;  // past the closing quote
      break;
    }
    out.push_back(src[i++]);
  }
  pos = i;
  return out;
}

std::string AnsiDequotedStr(std::string_view s, char quote) {
  size_t pos = 0;
  if (s.empty() || s[0] != quote) return std::string(s);
  // "'a''b'" yields a'b; "'a'b" comes back unchanged because text follows the closing quote.
  std::string out = AnsiExtractQuotedStr(s, pos, quote);
  // Text after the closing quote means `s` was not one quoted string.
  return pos == s.size() && s.size() >= 2 && s.back() == quote ? out : std::string(s);
}

// ---------------------------------------------------------------------------
// Searching and replacing.

std::string StringReplace(std::string_view s, std::string_view oldPattern, std::string_view newPattern,
                          TReplaceFlags flags) {
  // An empty pattern would match everywhere, so `s` comes back unchanged.
  if (oldPattern.empty()) return std::string(s);
  std::string out;
  size_t from = 0;
  while (from <= s.size()) {
    size_t length = oldPattern.size();
    // In case-insensitive mode `length` receives the bytes matched in `s`, so `from` skips exactly
    // the matched text.
    size_t at = flags.Contains(rfIgnoreCase) ? FindIgnoreCase(s, oldPattern, from, length) : s.find(oldPattern, from);
    if (at == std::string_view::npos) break;
    out.append(s.substr(from, at - from));
    out.append(newPattern);
    // The search resumes after the match, so inserted text is never searched again: replacing
    // every "a" in "aa" with "aa" gives "aaaa".
    from = at + length;
    if (!flags.Contains(rfReplaceAll)) break;
  }
  // Copies the unmatched tail; after a match at the very end `from` equals the size and nothing is
  // added.
  if (from < s.size()) out.append(s.substr(from));
  return out;
}

// Pos("b", "abcb", 3) searches from byte index 2, finds index 3 and returns 4.
int Pos(std::string_view substr, std::string_view s, int offset) {
  if (substr.empty() || offset < 1 || static_cast<size_t>(offset) > s.size()) return 0;
  size_t at = s.find(substr, static_cast<size_t>(offset - 1));
  return at == std::string_view::npos ? 0 : static_cast<int>(at) + 1;
}

int LastDelimiter(std::string_view delimiters, std::string_view s) {
  size_t at = s.find_last_of(delimiters);
  return at == std::string_view::npos ? 0 : static_cast<int>(at) + 1;
}

bool IsDelimiter(std::string_view delimiters, std::string_view s, int index) {
  if (index < 1 || static_cast<size_t>(index) > s.size()) return false;
  return delimiters.find(s[static_cast<size_t>(index - 1)]) != std::string_view::npos;
}

// A zero or negative count gives "".
std::string StringOfChar(char ch, int count) { return count > 0 ? std::string(static_cast<size_t>(count), ch) : ""; }

std::string AdjustLineBreaks(std::string_view s, TTextLineBreakStyle style) {
  const char* lineBreak = style == tlbsCRLF ? "\r\n" : "\n";
  std::string out;
  // Reserves some room beyond the input for CR LF output.
  out.reserve(s.size() + s.size() / 16);
  for (size_t i = 0; i < s.size(); ++i) {
    char c = s[i];
    if (c == '\r' || c == '\n') {
      // CR LF and LF CR are one break each.
      if (i + 1 < s.size() && (s[i + 1] == '\r' || s[i + 1] == '\n') && s[i + 1] != c) ++i;
      out.append(lineBreak);
    } else {
      out.push_back(c);
    }
  }
  return out;
}

std::string WrapText(std::string_view line, std::string_view breakStr, std::string_view breakChars, int maxCol) {
  std::string out;
  size_t lineStart = 0;   // byte where the current output line starts
  size_t lastBreak = 0;   // byte just after the last break character of this line (0: none)
  int col = 0;            // characters on the current line so far
  char quote = 0;
  size_t pos = 0;
  while (pos < line.size()) {
    // An existing breakStr outside quotes is copied through and restarts the line and column
    // count.
    if (quote == 0 && !breakStr.empty() && line.substr(pos).starts_with(breakStr)) {
      pos += breakStr.size();
      out.append(line.substr(lineStart, pos - lineStart));
      lineStart = pos;
      lastBreak = 0;
      col = 0;
      continue;
    }
    char c = line[pos];
    // Utf8Decode moves `pos` past the whole character so `col` counts characters; `c` is only its
    // first byte.
    Utf8Decode(line, pos);
    ++col;
    if (c == '\'' || c == '"') {
      if (quote == c)
        quote = 0;
      else if (quote == 0)
        quote = c;
    } else if (quote == 0 && breakChars.find(c) != std::string_view::npos) {
      // The break comes after the break character, so that character stays at the end of the line.
      lastBreak = pos;
    }
    // With breakStr " " and maxCol 3, "aa bb" has lastBreak 3 when 'b' makes col 4; out gets "aa "
    // and breakStr, and the rest goes on the next line. A break at the very end of the text is not
    // used.
    if (quote == 0 && col > maxCol && lastBreak > lineStart && lastBreak < line.size()) {
      out.append(line.substr(lineStart, lastBreak - lineStart));
      out.append(breakStr);
      lineStart = lastBreak;
      // The characters already read past the break start the new line's count.
      col = Utf8Length(line.substr(lineStart, pos - lineStart));
      lastBreak = 0;
    }
  }
  out.append(line.substr(lineStart));
  return out;
}

// Breaks with CR LF after a blank, hyphen or tab.
std::string WrapText(std::string_view line, int maxCol) { return WrapText(line, "\r\n", " -\t", maxCol); }

}  // namespace plat
