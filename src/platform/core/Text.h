// Text helpers every layer shares: ASCII case mapping and comparison, and
// UTF-8 encoding and decoding. The header depends on nothing but the standard
// library, so the lowest files (back ends, the font engine, modules) can use it.
//
// Case rules here are ASCII only and byte exact: 'a'..'z' and 'A'..'Z' fold,
// every other byte compares as it is. Letters beyond ASCII are the business of
// the Ansi... routines of SysUtils.h.
//
// UTF-8 decoding is strict: overlong forms, surrogates, values beyond U+10FFFF
// and truncated sequences are invalid, and an invalid sequence always costs
// exactly one byte, so a decoder never skips over text that follows it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace plat {

// ---------------------------------------------------------------------------
// ASCII case.

constexpr char AsciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
constexpr char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string UpperCase(std::string_view s);
std::string LowerCase(std::string_view s);

// Byte-wise comparison with ASCII letters folded to upper case: < 0, 0 or > 0.
int CompareText(std::string_view a, std::string_view b);
bool SameText(std::string_view a, std::string_view b);
// Whether `s` begins with `prefix`, ASCII case folded.
bool StartsText(std::string_view prefix, std::string_view s);
// `s` without the ASCII white space (blank, tab, CR, LF, VT, FF) at its ends.
std::string_view TrimAsciiSpace(std::string_view s);

// ---------------------------------------------------------------------------
// UTF-8.

constexpr uint32_t kReplacementChar = 0xFFFD;
// Utf8Decode returns kInvalidUtf8Byte + byte for a byte that starts no valid
// sequence, so that callers that must keep such bytes can (Utf8Append writes
// the byte back unchanged).
constexpr uint32_t kInvalidUtf8Byte = 0x110000;

// Decodes the character at byte `pos`; returns its code point and moves `pos`
// past it. An invalid byte decodes as kInvalidUtf8Byte + byte and advances one.
uint32_t Utf8Decode(std::string_view s, size_t& pos);
// The same, with an invalid byte read as U+FFFD.
char32_t Utf8NextChar(std::string_view s, size_t& pos);
// Appends the UTF-8 form of a code point. kInvalidUtf8Byte + byte appends the
// byte; a surrogate or a value beyond U+10FFFF appends U+FFFD, so the output
// is always as valid as the input it came from.
void Utf8Append(std::string& out, uint32_t codePoint);
std::string Utf8Encode(uint32_t codePoint);
// Number of characters (code points; invalid bytes count one each).
int Utf8Length(std::string_view s);
// The whole text as code points, invalid bytes as U+FFFD.
std::u32string Utf8ToUtf32(std::string_view s);

// UTF-16 little-endian bytes to UTF-8: a surrogate pair is one character, a
// lone half U+FFFD; an odd last byte is ignored.
std::string Utf16ToUtf8(std::string_view littleEndian);
// UTF-8 to UTF-16 little-endian bytes (no terminator); invalid bytes as U+FFFD.
std::string Utf8ToUtf16(std::string_view s);

}  // namespace plat
