// ASCII case and UTF-8 conversions (see Text.h). Everything that compares
// names without regard to case or converts between encodings goes through
// here, so that every layer agrees on what is valid text.
#include "platform/core/Text.h"

#include <algorithm>

namespace plat {

// ---------------------------------------------------------------------------
// ASCII case.

std::string UpperCase(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = AsciiUpper(c);
  return out;
}

std::string LowerCase(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = AsciiLower(c);
  return out;
}

int CompareText(std::string_view a, std::string_view b) {
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    int ca = static_cast<unsigned char>(AsciiUpper(a[i]));
    int cb = static_cast<unsigned char>(AsciiUpper(b[i]));
    // Bytes compare as unsigned values after ASCII folding. "abc" against "ABD" gives 'C' - 'D' =
    // -1, and a byte 0xE9 sorts after any ASCII letter.
    if (ca != cb) return ca - cb;
  }
  // When the common part is equal, the shorter string sorts first.
  return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

// Comparing sizes first skips the byte loop for strings that cannot be equal.
bool SameText(std::string_view a, std::string_view b) { return a.size() == b.size() && CompareText(a, b) == 0; }

bool StartsText(std::string_view prefix, std::string_view s) {
  return s.size() >= prefix.size() && SameText(s.substr(0, prefix.size()), prefix);
}

std::string_view TrimAsciiSpace(std::string_view s) {
  // '\t' through '\r' covers tab, line feed, vertical tab, form feed and carriage return.
  auto space = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
  size_t b = 0, e = s.size();
  while (b < e && space(s[b])) ++b;
  while (e > b && space(s[e - 1])) --e;
  return s.substr(b, e - b);
}

// ---------------------------------------------------------------------------
// UTF-8.

uint32_t Utf8Decode(std::string_view s, size_t& pos) {
  auto byte = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
  // Precondition: pos < s.size(), since the byte at pos is read unchecked.
  unsigned char c = byte(pos);
  auto invalid = [&]() {
    ++pos;
    return kInvalidUtf8Byte + c;
  };
  if (c < 0x80) {
    ++pos;
    return c;
  }
  int extra;
  uint32_t cp;
  // Lead bytes 0xC0 and 0xC1 could only give overlong two-byte forms, and 0xF5 and above only
  // values past U+10FFFF. They, and stray continuation bytes, are invalid at once.
  if (c >= 0xC2 && c <= 0xDF) {
    extra = 1;
    cp = c & 0x1F;
  } else if (c >= 0xE0 && c <= 0xEF) {
    extra = 2;
    cp = c & 0x0F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    extra = 3;
    cp = c & 0x07;
  } else {
    return invalid();
  }
  for (int i = 1; i <= extra; ++i) {
    // A sequence cut short by the end of the text is invalid and costs only its lead byte.
    if (pos + i >= s.size()) return invalid();
    unsigned char d = byte(pos + i);
    if ((d & 0xC0) != 0x80) return invalid();
    // Each continuation byte adds six bits: E2 82 AC builds 0x2, then 0x82, then 0x20AC.
    cp = (cp << 6) | (d & 0x3F);
  }
  // Reject overlong forms, surrogates and values beyond Unicode.
  if ((extra == 2 && cp < 0x800) || (extra == 3 && (cp < 0x10000 || cp > 0x10FFFF)) || (cp >= 0xD800 && cp <= 0xDFFF))
    return invalid();
  pos += extra + 1;
  return cp;
}

char32_t Utf8NextChar(std::string_view s, size_t& pos) {
  uint32_t cp = Utf8Decode(s, pos);
  return cp >= kInvalidUtf8Byte ? kReplacementChar : cp;
}

void Utf8Append(std::string& out, uint32_t cp) {
  // The 256 invalid-byte codes are written back as the raw byte, so decoding and re-encoding keeps
  // malformed bytes exactly.
  if (cp >= kInvalidUtf8Byte && cp <= kInvalidUtf8Byte + 0xFF) {
    out.push_back(static_cast<char>(cp - kInvalidUtf8Byte));
    return;
  }
  if ((cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) cp = kReplacementChar;
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    // Two bytes carry 11 bits: U+00E9 becomes C3 A9.
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

std::string Utf8Encode(uint32_t cp) {
  std::string out;
  Utf8Append(out, cp);
  return out;
}

int Utf8Length(std::string_view s) {
  int n = 0;
  // Each Utf8Decode call consumes at least one byte, so the loop ends; "a\xFFb" has length 3 and
  // "" has 0.
  for (size_t pos = 0; pos < s.size(); ++n) Utf8Decode(s, pos);
  return n;
}

std::u32string Utf8ToUtf32(std::string_view s) {
  std::u32string out;
  // Reserving the byte count is always enough, since no character takes less than one byte.
  out.reserve(s.size());
  for (size_t pos = 0; pos < s.size();) out.push_back(Utf8NextChar(s, pos));
  return out;
}

std::string Utf16ToUtf8(std::string_view bytes) {
  std::string out;
  size_t n = bytes.size() / 2;
  auto unit = [&](size_t i) {
    return static_cast<uint32_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                 (static_cast<unsigned char>(bytes[2 * i + 1]) << 8));
  };
  for (size_t i = 0; i < n; ++i) {
    uint32_t u = unit(i);
    // A high half followed by a low half combines: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200
    // = U+1F600.
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < n && unit(i + 1) >= 0xDC00 && unit(i + 1) <= 0xDFFF) {
      u = 0x10000 + ((u - 0xD800) << 10) + (unit(i + 1) - 0xDC00);
      ++i;
    }
    Utf8Append(out, u);  // a lone half becomes U+FFFD there
  }
  return out;
}

std::string Utf8ToUtf16(std::string_view s) {
  std::string out;
  auto put = [&](uint32_t unit) {
    out += static_cast<char>(unit & 0xFF);
    out += static_cast<char>(unit >> 8);
  };
  for (size_t pos = 0; pos < s.size();) {
    // Utf8NextChar maps invalid bytes to U+FFFD, so every cp here is a real character no higher
    // than U+10FFFF.
    uint32_t cp = Utf8NextChar(s, pos);
    // Characters above U+FFFF become a pair. For U+1F600, subtracting 0x10000 gives 0xF600, which
    // yields D83D then DE00; each unit is written low byte first.
    if (cp >= 0x10000) {
      cp -= 0x10000;
      put(0xD800 | (cp >> 10));
      put(0xDC00 | (cp & 0x3FF));
    } else {
      put(cp);
    }
  }
  return out;
}

}  // namespace plat
