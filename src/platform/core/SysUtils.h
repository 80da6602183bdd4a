// String, file-name and file routines of the run-time library.
//
// Strings are UTF-8; positions are 1-based byte positions where the classic
// routine returns a position (Pos, LastDelimiter), 0 meaning "not found".
// The plain routines (UpperCase, CompareText, ...) work on ASCII only and are
// byte exact; the Ansi... routines know letters beyond ASCII (Latin-1, Latin
// Extended-A, Greek and Cyrillic) and compare like a person reads: letters
// first by their base letter, then by accent, then (AnsiCompareStr only) by
// case with lower case first. Bytes that are not valid UTF-8 are kept as they
// are and sort after every character.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Exceptions.h"
#include "platform/core/Set.h"
#include "platform/core/TypeInfo.h"

namespace plat {

// ---------------------------------------------------------------------------
// Case and comparison.

std::string UpperCase(std::string_view s);
std::string LowerCase(std::string_view s);
std::string AnsiUpperCase(std::string_view s);
std::string AnsiLowerCase(std::string_view s);

// Byte-wise comparison: < 0, 0 or > 0.
int CompareStr(std::string_view a, std::string_view b);
// Byte-wise comparison with ASCII letters folded to upper case.
int CompareText(std::string_view a, std::string_view b);
bool SameText(std::string_view a, std::string_view b);
// Collating comparisons (see the note above).
int AnsiCompareStr(std::string_view a, std::string_view b);
int AnsiCompareText(std::string_view a, std::string_view b);
bool AnsiSameStr(std::string_view a, std::string_view b);
bool AnsiSameText(std::string_view a, std::string_view b);

// ---------------------------------------------------------------------------
// Trimming, quoting, searching and replacing.

// Remove the characters <= ' ' (control characters and blanks) at the ends.
std::string Trim(std::string_view s);
std::string TrimLeft(std::string_view s);
std::string TrimRight(std::string_view s);

// 'text' with each ' doubled.
std::string QuotedStr(std::string_view s);
// `s` between `quote` characters, with each `quote` inside doubled.
std::string AnsiQuotedStr(std::string_view s, char quote);
// Reads a quoted string starting at byte `pos` (0-based) of `src`: doubled
// quotes become one, the text ends at the closing quote (or at the end of
// `src` when there is none) and `pos` moves past it. Returns "" and leaves
// `pos` alone when src[pos] is not `quote`.
std::string AnsiExtractQuotedStr(std::string_view src, size_t& pos, char quote);
// The unquoted text of `s` when it starts with `quote`, else `s` itself.
std::string AnsiDequotedStr(std::string_view s, char quote);

KIV_ENUM(TReplaceFlag, rfReplaceAll, rfIgnoreCase)
using TReplaceFlags = TSet<TReplaceFlag>;

// Replaces the first (or every, with rfReplaceAll) occurrence of `oldPattern`;
// rfIgnoreCase matches letters as AnsiSameText does. Replaced text is never
// searched again.
std::string StringReplace(std::string_view s, std::string_view oldPattern, std::string_view newPattern,
                          TReplaceFlags flags);

// 1-based byte position of `substr` in `s` at or after byte `offset` (1-based);
// 0 when absent or when `substr` is empty.
int Pos(std::string_view substr, std::string_view s, int offset = 1);
// 1-based position of the last byte of `s` that is one of `delimiters`; 0 if none.
int LastDelimiter(std::string_view delimiters, std::string_view s);
// True when byte `index` (1-based) of `s` is one of `delimiters`.
bool IsDelimiter(std::string_view delimiters, std::string_view s, int index);
std::string StringOfChar(char ch, int count);

KIV_ENUM(TTextLineBreakStyle, tlbsLF, tlbsCRLF)
// Converts every line break (CR, LF, CR LF, LF CR) to CR LF (or LF).
std::string AdjustLineBreaks(std::string_view s, TTextLineBreakStyle style = tlbsCRLF);

// Breaks `line` into lines of at most `maxCol` characters where it can: after
// one of `breakChars`, never inside '...' or "..." quotes. An existing
// `breakStr` in the text starts a new line. A word longer than `maxCol` stays
// whole.
std::string WrapText(std::string_view line, std::string_view breakStr, std::string_view breakChars, int maxCol);
std::string WrapText(std::string_view line, int maxCol = 45);

// ---------------------------------------------------------------------------
// UTF-8 helpers used by the routines above and by text controls.

// Decodes the character at byte `pos`; returns its code point and moves `pos`
// past it. An invalid byte decodes as 0x110000 + byte and advances one byte.
uint32_t Utf8Decode(std::string_view s, size_t& pos);
void Utf8Append(std::string& out, uint32_t codePoint);
// Number of characters (code points; invalid bytes count one each).
int Utf8Length(std::string_view s);

}  // namespace plat
