// INI files: the line-preserving document model, its strict reader, the
// atomic rewrite, and the write-through and in-memory file classes (see the
// design note of IniFiles.h).
#include "platform/core/IniFiles.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <unordered_map>

#include "platform/core/SysUtils.h"
#include "platform/core/Text.h"
#include "platform/core/TypeInfo.h"

namespace plat {

namespace {

// Only space and tab are blanks; other control characters stay part of names and values.
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string Trim(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && IsBlank(s[b])) ++b;
  while (e > b && IsBlank(s[e - 1])) --e;
  return s.substr(b, e - b);
}

// Line numbers are 1-based.
[[noreturn]] void RaiseLine(const std::string& fileName, size_t line, const std::string& what) {
  throw EIniFileException("Error in INI file \"" + fileName + "\", line " + std::to_string(line) + ": " + what);
}

// UTF-16 (after its byte order mark) to UTF-8. A surrogate without its
// partner is kept as its own three-byte sequence, so that Utf16FromUtf8
// gives back exactly the units that were read.
std::string Utf8FromUtf16(std::string_view bytes, bool bigEndian, const std::string& fileName) {
  if (bytes.size() % 2 != 0) RaiseLine(fileName, 1, "UTF-16 text with an odd number of bytes");
  auto unit = [&](size_t i) {
    auto a = static_cast<unsigned char>(bytes[i]), b = static_cast<unsigned char>(bytes[i + 1]);
    return static_cast<uint32_t>(bigEndian ? (a << 8) | b : (b << 8) | a);
  };
  std::string out;
  out.reserve(bytes.size());
  for (size_t i = 0; i < bytes.size(); i += 2) {
    uint32_t u = unit(i);
    // A high surrogate followed by a low one becomes one code point: D83D DE00 gives 0x10000 +
    // (0x3D << 10) + 0x200 = 0x1F600.
    if (u >= 0xD800 && u <= 0xDBFF && i + 3 < bytes.size()) {
      uint32_t low = unit(i + 2);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        Utf8Append(out, 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00));
        i += 2;
        continue;
      }
    }
    if (u >= 0xD800 && u <= 0xDFFF) {
      // A lone surrogate: its own three-byte sequence (Utf8Append would
      // write U+FFFD, which could not be written back as the same unit).
      out += static_cast<char>(0xE0 | (u >> 12));
      out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (u & 0x3F));
      continue;
    }
    Utf8Append(out, u);
  }
  return out;
}

// UTF-8 as Utf8FromUtf16 makes it (text written by the program is valid
// UTF-8; a byte that is not is written as the unit of the same number).
std::string Utf16FromUtf8(std::string_view text, bool bigEndian) {
  std::string out;
  out.reserve(text.size() * 2);
  auto unit = [&](uint32_t u) {
    char hi = static_cast<char>(u >> 8), lo = static_cast<char>(u & 0xFF);
    out += bigEndian ? hi : lo;
    out += bigEndian ? lo : hi;
  };
  size_t i = 0;
  while (i < text.size()) {
    auto c = static_cast<unsigned char>(text[i]);
    // The lead byte gives the count of continuation bytes; 0x80 to 0xBF and 0xF5 to 0xFF fail the
    // validity check below.
    int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
    // The mask keeps the lead byte's payload bits: 0x1F for two-byte, 0x0F for three-byte and 0x07
    // for four-byte sequences.
    uint32_t cp = extra == 0 ? c : c & (0x3F >> extra);
    bool valid = c < 0x80 || (c >= 0xC0 && c <= 0xF4 && i + static_cast<size_t>(extra) < text.size());
    for (int k = 1; valid && k <= extra; ++k) {
      auto d = static_cast<unsigned char>(text[i + static_cast<size_t>(k)]);
      if ((d & 0xC0) != 0x80) valid = false;
      cp = (cp << 6) | (d & 0x3F);
    }
    // An invalid byte becomes the unit of the same number, so a stray 0xE9 is written as U+00E9.
    if (!valid) {
      unit(c);
      ++i;
      continue;
    }
    i += static_cast<size_t>(extra) + 1;
    // Code points above 0xFFFF are split back into a surrogate pair, the inverse of the
    // combination in Utf8FromUtf16.
    if (cp >= 0x10000) {
      cp -= 0x10000;
      unit(0xD800 + (cp >> 10));
      unit(0xDC00 + (cp & 0x3FF));
    } else {
      unit(cp);
    }
  }
  return out;
}

}  // namespace

// The lines of an INI file, as read, with the parsed meaning of each.
class TIniDocument {
public:
  // lkSkipped: a line that is neither blank, comment, section nor entry (a
  // block comment, a key without '=', an entry before the first section).
  // It means nothing and is written back as it was.
  enum TLineKind : uint8_t { lkBlank, lkComment, lkSection, lkEntry, lkSkipped };
  // The encoding of the file as read; FileBytes writes it back in the same one.
  enum TEncoding : uint8_t { enUtf8, enUtf16LE, enUtf16BE };
  // Raw and Eol together reproduce the line byte for byte; Name and Value hold only the parsed
  // meaning that lookups use.
  struct TLine {
    TLineKind Kind = lkBlank;
    std::string Raw;    // the line as stored, without its line end
    std::string Eol;    // its line end as read ("" for a last line without one)
    std::string Name;   // section or key name, trimmed
    std::string Value;  // entry value, trimmed and unquoted
  };

  // Parses file contents; raises EIniFileException naming `fileName` and the line.
  static TIniDocument Parse(const std::string& fileBytes, const std::string& fileName) {
    TIniDocument doc;
    // A UTF-16 file (known by its byte order mark) is read as UTF-8 and
    // written back in UTF-16.
    std::string decoded;
    const std::string* source = &fileBytes;
    // Only the two UTF-16 byte order marks are recognised; any other text, including UTF-16
    // without a mark, is read as UTF-8.
    if (fileBytes.compare(0, 2, "\xFF\xFE") == 0 || fileBytes.compare(0, 2, "\xFE\xFF") == 0) {
      bool bigEndian = fileBytes[0] == '\xFE';
      doc.fEncoding = bigEndian ? enUtf16BE : enUtf16LE;
      decoded = Utf8FromUtf16(std::string_view(fileBytes).substr(2), bigEndian, fileName);
      source = &decoded;
    }
    const std::string& bytes = *source;
    size_t pos = 0;
    // A UTF-8 mark is noted and skipped so that Serialize can put it back.
    if (doc.fEncoding == enUtf8 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) {
      doc.fBom = true;
      pos = 3;
    }
    bool haveSection = false;
    bool eolKnown = false;
    size_t lineNo = 0;
    while (pos < bytes.size()) {
      ++lineNo;
      size_t end = bytes.find('\n', pos);
      // The last line may lack a '\n'; its Eol is then empty.
      size_t next = end == std::string::npos ? bytes.size() : end + 1;
      if (end == std::string::npos) end = bytes.size();
      size_t contentEnd = end;
      // A '\r' counts as part of the line end only before a '\n'; a '\r' at the very end of the
      // text stays in Raw and is rejected below.
      if (contentEnd > pos && bytes[contentEnd - 1] == '\r' && end < bytes.size()) {
        --contentEnd;
        // The first line that has a line end decides whether inserted lines get "\r\n" or keep the
        // default "\n".
        if (!eolKnown) doc.fEol = "\r\n";
      }
      if (end < bytes.size()) eolKnown = true;
      TLine line;
      line.Raw = bytes.substr(pos, contentEnd - pos);
      line.Eol = bytes.substr(contentEnd, next - contentEnd);
      pos = next;
      // A NUL anywhere fails the whole parse, as does a '\r' inside a line.
      if (line.Raw.find('\0') != std::string::npos) RaiseLine(fileName, lineNo, "NUL byte (binary data)");
      if (line.Raw.find('\r') != std::string::npos) RaiseLine(fileName, lineNo, "carriage return inside the line");
      std::string text = Trim(line.Raw);
      // What cannot be read as a line of its kind is skipped, as the classic
      // profile functions do, and kept for writing back.
      if (text.empty()) {
        line.Kind = lkBlank;
      } else if (text[0] == ';' || text[0] == '#') {
        line.Kind = lkComment;
      } else if (text[0] == '[') {
        // The name runs up to the first ']': "[ A ]x" names section "A", while "[" alone or "[]"
        // is skipped.
        size_t close = text.find(']');
        std::string name = close == std::string::npos ? std::string() : Trim(text.substr(1, close - 1));
        // Text after the ']' is ignored, as the classic functions do.
        if (name.empty()) {
          line.Kind = lkSkipped;
        } else {
          line.Kind = lkSection;
          line.Name = name;
          haveSection = true;
        }
      } else {
        size_t eq = text.find('=');
        std::string name = eq == std::string::npos ? std::string() : Trim(text.substr(0, eq));
        // Entries before the first section header, lines without '=' and empty keys are skipped;
        // duplicate keys are all kept, and lookups take the first.
        if (name.empty() || !haveSection) {
          line.Kind = lkSkipped;
        } else {
          line.Kind = lkEntry;
          line.Name = name;
          // Surrounding blanks go first, then one pair of enclosing double quotes: key = " a "
          // reads as the value " a ".
          line.Value = Unquote(Trim(text.substr(eq + 1)));
        }
      }
      doc.fLines.push_back(std::move(line));
    }
    return doc;
  }

  // The text of the document (UTF-8), every line with the line end it had.
  std::string Serialize() const {
    // A UTF-8 document parsed and left unchanged gives back exactly the input bytes, since the Raw
    // and Eol of the lines cover the text with nothing left over.
    std::string out;
    if (fBom) out = "\xEF\xBB\xBF";
    for (const TLine& line : fLines) {
      out += line.Raw;
      out += line.Eol;
    }
    return out;
  }

  // The bytes of the file, in the encoding it came in.
  std::string FileBytes() const {
    switch (fEncoding) {
      // UTF-16 output goes through the UTF-8 text and back to units, so lone surrogates read by
      // Parse come out as the same units.
      case enUtf16LE: return "\xFF\xFE" + Utf16FromUtf8(Serialize(), false);
      case enUtf16BE: return "\xFE\xFF" + Utf16FromUtf8(Serialize(), true);
      default: return Serialize();
    }
  }

  // Section and key are trimmed as Set trims them; the first matching entry in any block of the
  // section wins.
  const TLine* FindEntry(const std::string& section, const std::string& key) const {
    int index = FindEntryIndex(Trim(section), Trim(key));
    return index < 0 ? nullptr : &fLines[static_cast<size_t>(index)];
  }

  bool HasSection(const std::string& section) const { return FindSectionIndex(Trim(section)) >= 0; }

  std::vector<std::string> Sections() const {
    std::vector<std::string> names;
    for (const TLine& line : fLines)
      if (line.Kind == lkSection && !Contains(names, line.Name)) names.push_back(line.Name);
    return names;
  }

  // The entries of a section (all blocks of that name), first of each key.
  std::vector<const TLine*> Entries(const std::string& section) const {
    std::string name = Trim(section);
    std::vector<const TLine*> entries;
    std::vector<std::string> keys;
    bool in = false;
    for (const TLine& line : fLines) {
      // A later block of the same name turns the flag on again, so keys from every block are
      // collected; a key already seen is left out.
      if (line.Kind == lkSection)
        in = SameText(line.Name, name);
      else if (in && line.Kind == lkEntry && !Contains(keys, line.Name)) {
        keys.push_back(line.Name);
        entries.push_back(&line);
      }
    }
    return entries;
  }

  // Names are trimmed, then checked, so a bad name or value raises before the document is touched.
  // The first existing entry is rewritten in place; otherwise the entry goes into the section or
  // into a new section at the end.
  void Set(const std::string& fileName, const std::string& section, const std::string& key, const std::string& value) {
    std::string s = Trim(section), k = Trim(key);
    CheckSection(fileName, s);
    CheckKey(fileName, s, k);
    CheckValue(fileName, s, k, value);
    int index = FindEntryIndex(s, k);
    if (index >= 0) {
      TLine& line = fLines[static_cast<size_t>(index)];
      // The stored key spelling and the line's position are kept; the raw text is rebuilt, so the
      // old spacing and quoting are replaced.
      line.Raw = line.Name + "=" + Quote(value);
      line.Value = value;
      return;
    }
    TLine entry;
    entry.Kind = lkEntry;
    entry.Name = k;
    entry.Value = value;
    entry.Raw = k + "=" + Quote(value);
    int header = FindSectionIndex(s);
    if (header >= 0) {
      // After the last entry of the section's first block (comments and blank
      // lines in front of the next section stay with it).
      size_t at = static_cast<size_t>(header) + 1;
      // With "[A]", "x=1", ";c", "", "[B]", the new entry goes right after "x=1", ahead of the
      // comment and the blank line.
      for (size_t i = at; i < fLines.size() && fLines[i].Kind != lkSection; ++i)
        if (fLines[i].Kind == lkEntry) at = i + 1;
      InsertLine(at, std::move(entry));
      return;
    }
    // A blank line separates a new section from what precedes it, unless the document is empty or
    // already ends with a blank line.
    if (!fLines.empty() && fLines.back().Kind != lkBlank) InsertLine(fLines.size(), TLine{});
    TLine head;
    head.Kind = lkSection;
    head.Name = s;
    head.Raw = "[" + s + "]";
    InsertLine(fLines.size(), std::move(head));
    InsertLine(fLines.size(), std::move(entry));
  }

  // A new line ends with the file's line end; a last line that had none
  // gets one when a line follows it.
  void InsertLine(size_t at, TLine line) {
    // An inserted line always gets the document's line end, so a file that gets a line appended
    // ends with one.
    line.Eol = fEol;
    // Without this the old last line and the new one would be joined into a single line.
    if (at > 0 && fLines[at - 1].Eol.empty()) fLines[at - 1].Eol = fEol;
    fLines.insert(fLines.begin() + static_cast<std::ptrdiff_t>(at), std::move(line));
  }

  // Removes every block of the section; returns whether there was one.
  bool EraseSection(const std::string& section) {
    // Every line from a matching header up to the next header of another name is dropped, comments
    // and blank lines included.
    std::string name = Trim(section);
    bool erased = false, in = false;
    std::vector<TLine> kept;
    for (TLine& line : fLines) {
      if (line.Kind == lkSection) in = SameText(line.Name, name);
      if (in) erased = true;
      else kept.push_back(std::move(line));
    }
    fLines = std::move(kept);
    return erased;
  }

  bool DeleteKey(const std::string& section, const std::string& key) {
    std::string s = Trim(section), k = Trim(key);
    bool erased = false, in = false;
    std::vector<TLine> kept;
    for (TLine& line : fLines) {
      if (line.Kind == lkSection) in = SameText(line.Name, s);
      // Every entry of that key in every block of the section is removed, not just the first.
      if (in && line.Kind == lkEntry && SameText(line.Name, k))
        erased = true;
      else kept.push_back(std::move(line));
    }
    fLines = std::move(kept);
    return erased;
  }

  // Empties the document; it keeps the file's encoding.
  void Clear() {
    fLines.clear();
    fBom = false;
    // Line end and byte order mark go back to their defaults while fEncoding stays, so a cleared
    // UTF-16 file is written back in UTF-16.
    fEol = "\n";
  }

private:
  static bool Contains(const std::vector<std::string>& names, const std::string& name) {
    for (const std::string& n : names)
      if (SameText(n, name)) return true;
    return false;
  }

  static std::string Unquote(const std::string& v) {
    // Only one pair of enclosing double quotes is removed; a single '"' stays.
    if (v.size() >= 2 && v.front() == '"' && v.back() == '"') return v.substr(1, v.size() - 2);
    return v;
  }

  // Quotes a value that would not read back as written.
  static std::string Quote(const std::string& v) {
    // Outer blanks would be trimmed on reading and an enclosing pair of quotes would be stripped,
    // so such values get quotes: " a" is written with a pair around it, and so is "x" with its own
    // quotes, both reading back unchanged.
    bool needs = !v.empty() && (IsBlank(v.front()) || IsBlank(v.back()) ||
                                (v.size() >= 2 && v.front() == '"' && v.back() == '"'));
    return needs ? "\"" + v + "\"" : v;
  }

  static void RaiseWrite(const std::string& fileName, const std::string& what) {
    throw EIniFileException("Cannot write to INI file \"" + fileName + "\": " + what);
  }

  static void CheckSection(const std::string& fileName, const std::string& s) {
    if (s.empty()) RaiseWrite(fileName, "empty section name");
    // A ']' would end the header early on reading, and a line break or NUL would split the line or
    // fail Parse.
    if (s.find_first_of("]\r\n") != std::string::npos || s.find('\0') != std::string::npos)
      RaiseWrite(fileName, "invalid section name \"" + s + "\"");
  }

  static void CheckKey(const std::string& fileName, const std::string& s, const std::string& k) {
    if (k.empty()) RaiseWrite(fileName, "empty key name in section [" + s + "]");
    // A '=' would split the key, and a leading ';', '#' or '[' would make the line read as a
    // comment or a section.
    if (k.find_first_of("=\r\n") != std::string::npos || k.find('\0') != std::string::npos || k[0] == ';' ||
        k[0] == '#' || k[0] == '[')
      RaiseWrite(fileName, "invalid key name \"" + k + "\" in section [" + s + "]");
  }

  static void CheckValue(const std::string& fileName, const std::string& s, const std::string& k,
                         const std::string& v) {
    // A line break would end the line early, and a NUL makes Parse fail on the next read.
    if (v.find_first_of("\r\n") != std::string::npos || v.find('\0') != std::string::npos)
      RaiseWrite(fileName, "the value of " + k + " in section [" + s + "] contains a line break or NUL");
  }

  // The first header of that name, compared with SameText; Set inserts new keys only into this
  // block.
  int FindSectionIndex(const std::string& name) const {
    for (size_t i = 0; i < fLines.size(); ++i)
      if (fLines[i].Kind == lkSection && SameText(fLines[i].Name, name)) return static_cast<int>(i);
    return -1;
  }

  int FindEntryIndex(const std::string& section, const std::string& key) const {
    bool in = false;
    for (size_t i = 0; i < fLines.size(); ++i) {
      const TLine& line = fLines[i];
      if (line.Kind == lkSection)
        in = SameText(line.Name, section);
      else if (in && line.Kind == lkEntry && SameText(line.Name, key))
        return static_cast<int>(i);
    }
    return -1;
  }

  // Every line in file order, skipped ones included, so writing keeps what was not understood.
  std::vector<TLine> fLines;
  // "\r\n" when the file's first terminated line used it, else "\n".
  std::string fEol = "\n";
  bool fBom = false;
  TEncoding fEncoding = enUtf8;
};

namespace {

// ---------------------------------------------------------------------------
// Files.

struct TStamp {
  // Exists is false for a missing file, so two checks of a missing file compare equal.
  bool Exists = false;
  dev_t Dev = 0;
  ino_t Ino = 0;
  off_t Size = 0;
  int64_t MTime = 0, CTime = 0;
  bool operator==(const TStamp&) const = default;
};

TStamp StampOf(const struct stat& st) {
  TStamp s;
  s.Exists = true;
  s.Dev = st.st_dev;
  s.Ino = st.st_ino;
  s.Size = st.st_size;
  // Nanosecond times from st_mtim and st_ctim; together with device, inode and size they tell a
  // replaced or rewritten file from the cached one.
  s.MTime = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  s.CTime = static_cast<int64_t>(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
  return s;
}

[[noreturn]] void RaiseFile(const char* action, const std::string& fileName, int code) {
  throw EIniFileException(std::string(action) + " INI file \"" + fileName + "\": " + SysErrorMessage(code));
}

[[noreturn]] void RaiseTooLarge(const std::string& fileName, int64_t size) {
  throw EIniFileException("INI file \"" + fileName + "\" is too large (" + std::to_string(size) +
                          " bytes; at most " + std::to_string(MaxIniFileSize) + " are read)");
}

// Changes made through this process, per file: a write bumps the count, so
// another object on the same file reads it again even when the file system's
// times are too coarse to show the change.
std::mutex& FilesMutex() {
  // Allocated once and never destroyed, so it stays usable while other static objects are being
  // destroyed.
  static std::mutex* mutex = new std::mutex;
  return *mutex;
}
std::unordered_map<std::string, uint64_t>& ChangeCounts() {
  // Keyed by resolved path; entries are never removed.
  static auto* counts = new std::unordered_map<std::string, uint64_t>;
  return *counts;
}
uint64_t ChangeCountOf(const std::string& path) {
  std::lock_guard<std::mutex> lock(FilesMutex());
  auto it = ChangeCounts().find(path);
  // A path never written through this process has count 0.
  return it == ChangeCounts().end() ? 0 : it->second;
}
uint64_t BumpChangeCount(const std::string& path) {
  std::lock_guard<std::mutex> lock(FilesMutex());
  // Returns the new count, which the writer stores so that its own write does not force a reread.
  return ++ChangeCounts()[path];
}

// Serialises the writers of one process (the folder lock below does it
// between processes).
std::mutex& WriteMutex() {
  // Both writers take it before the folder lock, keeping one lock order.
  static std::mutex* mutex = new std::mutex;
  return *mutex;
}

// The file a name stands for: absolute, with a symbolic link followed so that
// the rewrite replaces the link's target, not the link.
std::string ResolvePath(const std::string& absolute) {
  char buffer[PATH_MAX];
  // realpath fails for a file that does not exist yet, and the absolute name is then used as
  // given.
  if (::realpath(absolute.c_str(), buffer) != nullptr) return buffer;
  return absolute;
}

// Reads the file; a missing file gives empty contents and Exists false.
std::string ReadIniBytes(const std::string& path, const std::string& fileName, TStamp& stamp) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    int code = errno;
    // A missing file, or a missing folder on its way, is an empty document rather than an error;
    // the stamp is reset to the missing state.
    if (code == ENOENT || code == ENOTDIR) {
      stamp = TStamp{};
      return "";
    }
    RaiseFile("Cannot read", fileName, code);
  }
  struct Closer {
    int fd;
    // Closes the descriptor on every exit, the exceptions raised below included.
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat st;
  if (::fstat(fd, &st) != 0) RaiseFile("Cannot read", fileName, errno);
  if (S_ISDIR(st.st_mode)) RaiseFile("Cannot read", fileName, EISDIR);
  // Checked against the fstat size first and again while reading, since the file may grow in
  // between.
  if (st.st_size > MaxIniFileSize) RaiseTooLarge(fileName, st.st_size);
  stamp = StampOf(st);
  std::string bytes;
  bytes.reserve(static_cast<size_t>(st.st_size));
  char buffer[65536];
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0) {
      // An interrupted read is retried.
      if (errno == EINTR) continue;
      RaiseFile("Cannot read", fileName, errno);
    }
    if (n == 0) break;
    if (static_cast<int64_t>(bytes.size()) + n > MaxIniFileSize)
      RaiseTooLarge(fileName, static_cast<int64_t>(bytes.size()) + n);
    bytes.append(buffer, static_cast<size_t>(n));
  }
  return bytes;
}

// Holds the advisory lock of a folder while a writer reads, changes and
// replaces a file in it. Best effort: a folder that cannot be locked is
// written without.
class TFolderLock {
public:
  explicit TFolderLock(const std::string& folder) {
    // If the folder cannot be opened, Fd stays -1 and the writer goes on without a lock.
    fFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // flock is retried only while interrupted; any other failure leaves the descriptor open but
    // unlocked. Closing the descriptor in the destructor releases the lock.
    if (fFd >= 0)
      while (::flock(fFd, LOCK_EX) != 0 && errno == EINTR) {
      }
  }
  ~TFolderLock() {
    if (fFd >= 0) ::close(fFd);
  }
  TFolderLock(const TFolderLock&) = delete;
  TFolderLock& operator=(const TFolderLock&) = delete;
  int Fd() const { return fFd; }

private:
  int fFd = -1;
};

std::string FolderOf(const std::string& path) {
  std::string folder = std::filesystem::path(path).parent_path().string();
  // A bare file name belongs to the current folder.
  return folder.empty() ? "." : folder;
}

// Replaces the file with `bytes`: a temporary file in the same folder,
// flushed, given the old file's permissions, renamed over the old one, and
// the folder flushed. On failure the old file is untouched.
void WriteIniBytes(const std::string& path, const std::string& fileName, const std::string& bytes, int folderFd) {
  // Shared by all threads of the process; with the process id it gives each temporary file a name
  // of its own.
  static std::atomic<uint64_t> counter{0};
  std::string folder = FolderOf(path);
  std::string base = std::filesystem::path(path).filename().string();
  std::string temp;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    // The temporary file sits in the target's folder so that the rename stays within one file
    // system.
    temp = folder + "/." + base + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(++counter);
    fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    // A name clash tries the next number, up to 100 times; any other open error stops at once.
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) RaiseFile("Cannot write to", fileName, errno);
  // Closes and removes the temporary file, then raises; RaiseFile does not return, so no later
  // step runs after a failure.
  auto fail = [&](int code) {
    ::close(fd);
    ::unlink(temp.c_str());
    RaiseFile("Cannot write to", fileName, code);
  };
  struct stat old;
  // An existing file's permission bits are carried over; a new file gets 0666 less the umask.
  if (::stat(path.c_str(), &old) == 0) {
    if (::fchmod(fd, old.st_mode & 07777) != 0) fail(errno);
    if (::fchown(fd, old.st_uid, old.st_gid) != 0) {
      // Only the owner's own files keep their group; others stay ours.
    }
  }
  size_t done = 0;
  while (done < bytes.size()) {
    // write may take fewer bytes than asked, so it loops until every byte is out.
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      fail(errno);
    }
    done += static_cast<size_t>(n);
  }
  // The data is flushed before the rename, so the name never points at a file whose bytes are
  // still only in memory.
  if (::fsync(fd) != 0) fail(errno);
  // After a failed close the descriptor is not closed again; only the temporary file is removed.
  if (::close(fd) != 0) {
    int code = errno;
    ::unlink(temp.c_str());
    RaiseFile("Cannot write to", fileName, code);
  }
  // rename replaces the old file in one step, so readers see either the old file or the new one.
  if (::rename(temp.c_str(), path.c_str()) != 0) {
    int code = errno;
    ::unlink(temp.c_str());
    RaiseFile("Cannot write to", fileName, code);
  }
  // Flushes the folder so that the rename itself is recorded; the result is not checked.
  if (folderFd >= 0) ::fsync(folderFd);
}

// ---------------------------------------------------------------------------
// Conversions.

bool ParseInt32(const std::string& text, int32_t& result) {
  // Surrounding blanks, an optional sign, then "$" or "0x" before hexadecimal digits;
  // std::from_chars reads the rest, and any character left over fails.
  std::string s = Trim(text);
  if (s.empty()) return false;
  size_t i = 0;
  bool negative = false;
  if (s[i] == '+' || s[i] == '-') negative = s[i++] == '-';
  int base = 10;
  if (i < s.size() && s[i] == '$') {
    base = 16;
    ++i;
  } else if (i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
    base = 16;
    i += 2;
  }
  if (i >= s.size()) return false;
  uint64_t value = 0;
  // std::from_chars into an unsigned type accepts no sign of its own, so "+-5" fails.
  auto [end, ec] = std::from_chars(s.data() + i, s.data() + s.size(), value, base);
  if (ec != std::errc() || end != s.data() + s.size()) return false;
  if (base == 16) {
    // Hexadecimal gives the 32 bits as they are ($FFFFFFFF is -1).
    if (value > 0xFFFFFFFFull) return false;
    uint32_t bits = static_cast<uint32_t>(value);
    // A signed hexadecimal value negates the pattern: "-$1" gives 0xFFFFFFFF, that is -1.
    if (negative) bits = 0u - bits;
    // memcpy carries the bit pattern over into the signed result unchanged.
    std::memcpy(&result, &bits, sizeof bits);
    return true;
  }
  // Decimal "-2147483648" passes while "2147483648" fails.
  if (negative ? value > 2147483648ull : value > 2147483647ull) return false;
  result = negative ? static_cast<int32_t>(-static_cast<int64_t>(value)) : static_cast<int32_t>(value);
  return true;
}

bool ParseDouble(const std::string& text, double& result) {
  std::string s = Trim(text);
  // std::from_chars takes no leading '+', so one is skipped; a lone "+" is not skipped and fails.
  size_t i = s.size() > 1 && s[0] == '+' ? 1 : 0;
  if (i >= s.size()) return false;
  // std::from_chars always reads '.' as the point, whatever the locale, and also accepts "inf" and
  // "nan".
  auto [end, ec] = std::from_chars(s.data() + i, s.data() + s.size(), result, std::chars_format::general);
  return ec == std::errc() && end == s.data() + s.size();
}

std::string FormatDouble(double value) {
  char buffer[64];
  // std::to_chars writes the shortest text that reads back as the same double, so WriteFloat then
  // ReadFloat keeps the value.
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  return ec == std::errc() ? std::string(buffer, end) : std::string("0");
}

// Days since 1899-12-30 for a civil date, and back (proleptic Gregorian).
int64_t DaysFromCivil(int64_t y, int m, int d) {
  // Counting years from March puts the leap day at the year's end: 1970-01-01 becomes year 1969,
  // era 4, yoe 369, doy 306, doe 135080, giving 719468 - 719468 + 25569 = 25569.
  y -= m <= 2;
  // Rounds the division down for negative years instead of toward zero.
  int64_t era = (y >= 0 ? y : y - 399) / 400;
  int64_t yoe = y - era * 400;
  int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468 + 25569;  // 1970-01-01 is day 25569
}

void CivilFromDays(int64_t days, int64_t& y, int& m, int& d) {
  // Inverse of DaysFromCivil: day 25569 gives z 719468 and comes back as 1970-01-01.
  int64_t z = days - 25569 + 719468;
  int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  int64_t doe = z - era * 146097;
  int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  int64_t mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  y = yoe + era * 400 + (m <= 2);
}

int DaysInMonth(int64_t y, int m) {
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // Gregorian leap rule: a century year has 29 February days only when divisible by 400.
  bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  return m == 2 && leap ? 29 : days[m - 1];
}

// A TDateTime split into whole days and milliseconds of the day (the
// classic encoding: the fraction is the time of day also before 1899-12-30).
void SplitDateTime(double value, int64_t& days, int64_t& ms) {
  // trunc cuts toward zero and the fraction's magnitude is the time of day: -1.25 gives days -1
  // and 21600000 ms, 06:00.
  double whole = std::trunc(value);
  days = static_cast<int64_t>(whole);
  ms = std::llround(std::fabs(value - whole) * 86400000.0);
  // Rounding may reach a whole day, as for 0.9999999999; it then carries into the day count.
  if (ms >= 86400000) {
    ms -= 86400000;
    days += value < 0 ? -1 : 1;
  }
}

double JoinDateTime(int64_t days, int64_t ms) {
  double fraction = static_cast<double>(ms) / 86400000.0;
  // Negative days subtract the fraction, undoing SplitDateTime: days -1 with 21600000 ms gives
  // -1.25.
  return days >= 0 ? static_cast<double>(days) + fraction : static_cast<double>(days) - fraction;
}

std::string FormatDate(int64_t days) {
  int64_t y;
  int m, d;
  CivilFromDays(days, y, m, d);
  char buffer[32];
  // The year is padded to at least four digits.
  std::snprintf(buffer, sizeof buffer, "%04lld-%02d-%02d", static_cast<long long>(y), m, d);
  return buffer;
}

std::string FormatTime(int64_t ms) {
  char buffer[32];
  int h = static_cast<int>(ms / 3600000), n = static_cast<int>(ms / 60000 % 60), s = static_cast<int>(ms / 1000 % 60);
  int z = static_cast<int>(ms % 1000);
  // Milliseconds are written only when non-zero.
  if (z == 0) std::snprintf(buffer, sizeof buffer, "%02d:%02d:%02d", h, n, s);
  else std::snprintf(buffer, sizeof buffer, "%02d:%02d:%02d.%03d", h, n, s, z);
  return buffer;
}

bool Digits(const std::string& s, size_t& i, size_t minCount, size_t maxCount, int64_t& value) {
  size_t start = i;
  value = 0;
  while (i < s.size() && i - start < maxCount && s[i] >= '0' && s[i] <= '9') value = value * 10 + (s[i++] - '0');
  return i - start >= minCount;
}

bool ParseDatePart(const std::string& s, size_t& i, int64_t& days) {
  int64_t y, m, d;
  // Accepts a four-digit year, then one- or two-digit month and day, each after a '-'.
  if (!Digits(s, i, 4, 4, y) || i >= s.size() || s[i++] != '-' || !Digits(s, i, 1, 2, m) || i >= s.size() ||
      s[i++] != '-' || !Digits(s, i, 1, 2, d))
    return false;
  // Year 0 and impossible days, such as February 29 in a year that is not leap, fail.
  if (y < 1 || m < 1 || m > 12 || d < 1 || d > DaysInMonth(y, static_cast<int>(m))) return false;
  days = DaysFromCivil(y, static_cast<int>(m), static_cast<int>(d));
  return true;
}

bool ParseTimePart(const std::string& s, size_t& i, int64_t& ms) {
  int64_t h, n, sec = 0, z = 0;
  // Hours take one or two digits, minutes exactly two; seconds and milliseconds are optional.
  if (!Digits(s, i, 1, 2, h) || i >= s.size() || s[i++] != ':' || !Digits(s, i, 2, 2, n)) return false;
  if (i < s.size() && s[i] == ':') {
    ++i;
    if (!Digits(s, i, 2, 2, sec)) return false;
    if (i < s.size() && s[i] == '.') {
      ++i;
      size_t start = i;
      if (!Digits(s, i, 1, 3, z)) return false;
      // Fraction digits are scaled to milliseconds: ".5" gives 500 and ".05" gives 50.
      for (size_t k = i - start; k < 3; ++k) z *= 10;
    }
  }
  // Only times within one day pass, so "24:00" fails.
  if (h > 23 || n > 59 || sec > 59) return false;
  ms = ((h * 60 + n) * 60 + sec) * 1000 + z;
  return true;
}

}  // namespace

// ---------------------------------------------------------------------------

KIV_IMPLEMENT_CLASS(TCustomIniFile)

TCustomIniFile::TCustomIniFile(const std::string& fileName) : fFileName(fileName) {}

TCustomIniFile::~TCustomIniFile() = default;

std::string TCustomIniFile::ReadString(const std::string& section, const std::string& ident,
                                       const std::string& defaultValue) {
  // ForReading supplies each class's document; for TIniFile it may reread the file first.
  const TIniDocument::TLine* line = ForReading().FindEntry(section, ident);
  return line != nullptr ? line->Value : defaultValue;
}

void TCustomIniFile::WriteString(const std::string& section, const std::string& ident, const std::string& value) {
  Change([&](TIniDocument& doc) { doc.Set(fFileName, section, ident, value); });
}

int32_t TCustomIniFile::ReadInteger(const std::string& section, const std::string& ident, int32_t defaultValue) {
  int32_t value;
  // A missing key reads as "", which ParseInt32 rejects, so absent and unparsable values both give
  // the default.
  return ParseInt32(ReadString(section, ident, ""), value) ? value : defaultValue;
}

void TCustomIniFile::WriteInteger(const std::string& section, const std::string& ident, int32_t value) {
  WriteString(section, ident, std::to_string(value));
}

bool TCustomIniFile::ReadBool(const std::string& section, const std::string& ident, bool defaultValue) {
  // Any non-zero integer is true; text that is not an integer gives the default.
  return ReadInteger(section, ident, defaultValue ? 1 : 0) != 0;
}

void TCustomIniFile::WriteBool(const std::string& section, const std::string& ident, bool value) {
  WriteString(section, ident, value ? "1" : "0");
}

double TCustomIniFile::ReadFloat(const std::string& section, const std::string& ident, double defaultValue) {
  double value;
  return ParseDouble(ReadString(section, ident, ""), value) ? value : defaultValue;
}

void TCustomIniFile::WriteFloat(const std::string& section, const std::string& ident, double value) {
  WriteString(section, ident, FormatDouble(value));
}

double TCustomIniFile::ReadDate(const std::string& section, const std::string& ident, double defaultValue) {
  std::string s = Trim(ReadString(section, ident, ""));
  size_t i = 0;
  int64_t days;
  if (!ParseDatePart(s, i, days) || i != s.size()) return defaultValue;
  // Only a date with nothing after it is accepted; the result is a whole day count.
  return static_cast<double>(days);
}

void TCustomIniFile::WriteDate(const std::string& section, const std::string& ident, double value) {
  int64_t days, ms;
  SplitDateTime(value, days, ms);
  // The time of day is dropped.
  WriteString(section, ident, FormatDate(days));
}

double TCustomIniFile::ReadDateTime(const std::string& section, const std::string& ident, double defaultValue) {
  std::string s = Trim(ReadString(section, ident, ""));
  size_t i = 0;
  int64_t days = 0, ms = 0;
  if (ParseDatePart(s, i, days)) {
    if (i < s.size()) {
      // A date may be followed by ' ' or 'T' and a time of day.
      if (s[i] != ' ' && s[i] != 'T') return defaultValue;
      ++i;
      if (!ParseTimePart(s, i, ms)) return defaultValue;
    }
  } else {
    // Without a date part the text is read as a time of day on day 0.
    i = 0;
    days = 0;
    if (!ParseTimePart(s, i, ms)) return defaultValue;
  }
  return i == s.size() ? JoinDateTime(days, ms) : defaultValue;
}

void TCustomIniFile::WriteDateTime(const std::string& section, const std::string& ident, double value) {
  int64_t days, ms;
  SplitDateTime(value, days, ms);
  // Written as "YYYY-MM-DD HH:MM:SS", with ".mmm" when there are milliseconds, which ReadDateTime
  // reads back.
  WriteString(section, ident, FormatDate(days) + " " + FormatTime(ms));
}

double TCustomIniFile::ReadTime(const std::string& section, const std::string& ident, double defaultValue) {
  std::string s = Trim(ReadString(section, ident, ""));
  size_t i = 0;
  int64_t ms;
  if (!ParseTimePart(s, i, ms) || i != s.size()) return defaultValue;
  return JoinDateTime(0, ms);
}

void TCustomIniFile::WriteTime(const std::string& section, const std::string& ident, double value) {
  int64_t days, ms;
  SplitDateTime(value, days, ms);
  // Only the time of day is written; the day part is dropped.
  WriteString(section, ident, FormatTime(ms));
}

bool TCustomIniFile::SectionExists(const std::string& section) { return ForReading().HasSection(section); }

bool TCustomIniFile::ValueExists(const std::string& section, const std::string& ident) {
  return ForReading().FindEntry(section, ident) != nullptr;
}

std::vector<std::string> TCustomIniFile::ReadSection(const std::string& section) {
  std::vector<std::string> keys;
  // Each key once, even when repeated or spread over several blocks of the section.
  for (const TIniDocument::TLine* line : ForReading().Entries(section)) keys.push_back(line->Name);
  return keys;
}

std::vector<std::string> TCustomIniFile::ReadSections() { return ForReading().Sections(); }

std::vector<std::string> TCustomIniFile::ReadSectionValues(const std::string& section) {
  std::vector<std::string> values;
  // Values appear as read, trimmed and unquoted.
  for (const TIniDocument::TLine* line : ForReading().Entries(section)) values.push_back(line->Name + "=" + line->Value);
  return values;
}

void TCustomIniFile::EraseSection(const std::string& section) {
  // Goes through Change, so TIniFile rewrites the file even when no section matched.
  Change([&](TIniDocument& doc) { doc.EraseSection(section); });
}

void TCustomIniFile::DeleteKey(const std::string& section, const std::string& ident) {
  Change([&](TIniDocument& doc) { doc.DeleteKey(section, ident); });
}

// ---------------------------------------------------------------------------

KIV_IMPLEMENT_CLASS(TIniFile)

struct TIniFile::TState {
  // Made once, relative to the current folder at construction time.
  std::string Absolute;  // the name made absolute at construction
  TIniDocument Document;
  // Stamp, StampPath and ChangeCount together describe the file version Document was parsed from
  // or written as.
  TStamp Stamp;
  std::string StampPath;  // the file the stamp belongs to
  uint64_t ChangeCount = 0;
  bool Loaded = false;

  // Brings the document up to date with the file.
  void Refresh(const std::string& fileName) {
    std::string path = ResolvePath(Absolute);
    uint64_t count = ChangeCountOf(path);
    struct stat st;
    TStamp now;
    if (::stat(path.c_str(), &st) == 0) now = StampOf(st);
    else if (errno != ENOENT && errno != ENOTDIR) RaiseFile("Cannot read", fileName, errno);
    // Rereads when never loaded, when the file's stamp changed, when a link now resolves
    // elsewhere, or when another object in this process wrote the file.
    if (Loaded && now == Stamp && path == StampPath && count == ChangeCount) return;
    TStamp read;
    std::string bytes = ReadIniBytes(path, fileName, read);
    // A parse error raises before any field changes, so the previous document and stamp remain.
    Document = TIniDocument::Parse(bytes, fileName);
    // The stamp from the descriptor that was read, not from the earlier stat, so it matches the
    // bytes parsed.
    Stamp = read;
    StampPath = path;
    ChangeCount = count;
    Loaded = true;
  }
};

TIniFile::TIniFile(const std::string& fileName) : TCustomIniFile(fileName), fState(std::make_unique<TState>()) {
  if (fileName.empty()) throw EIniFileException("INI file name is empty");
  // Made absolute and normalised once, so later changes of the current folder do not move the
  // file.
  fState->Absolute = std::filesystem::absolute(fileName).lexically_normal().string();
}

TIniFile::~TIniFile() = default;

const TIniDocument& TIniFile::ForReading() {
  // Every read stats the file and may reread it.
  fState->Refresh(fFileName);
  return fState->Document;
}

void TIniFile::Change(const std::function<void(TIniDocument&)>& change) {
  // Process mutex first, then folder lock; UpdateFile takes them in the same order.
  std::lock_guard<std::mutex> lock(WriteMutex());
  std::string path = ResolvePath(fState->Absolute);
  TFolderLock folderLock(FolderOf(path));
  // Under the lock, from the latest contents, so no other writer's change is lost.
  fState->Loaded = false;
  fState->Refresh(fFileName);
  // The change is made on a copy, so a failing change or write leaves the cached document matching
  // the file.
  TIniDocument changed = fState->Document;
  change(changed);
  WriteIniBytes(path, fFileName, changed.FileBytes(), folderLock.Fd());
  uint64_t count = BumpChangeCount(path);
  fState->Document = std::move(changed);
  struct stat st;
  // The stamp after the write is stored, so this object's own write does not cause a reread.
  fState->Stamp = ::stat(path.c_str(), &st) == 0 ? StampOf(st) : TStamp{};
  fState->StampPath = path;
  fState->ChangeCount = count;
}

// ---------------------------------------------------------------------------

KIV_IMPLEMENT_CLASS(TMemIniFile)

TMemIniFile::TMemIniFile(const std::string& fileName)
    : TCustomIniFile(fileName), fDocument(std::make_unique<TIniDocument>()) {
  // Without a file name the document starts empty and nothing is read.
  if (fileName.empty()) return;
  TStamp stamp;
  // Read only here; a missing file gives an empty document, and later changes to the file are not
  // seen.
  std::string path = ResolvePath(std::filesystem::absolute(fileName).lexically_normal().string());
  *fDocument = TIniDocument::Parse(ReadIniBytes(path, fileName, stamp), fileName);
}

TMemIniFile::~TMemIniFile() = default;

const TIniDocument& TMemIniFile::ForReading() { return *fDocument; }

// Changes stay in memory until UpdateFile.
void TMemIniFile::Change(const std::function<void(TIniDocument&)>& change) { change(*fDocument); }

void TMemIniFile::UpdateFile() {
  if (fFileName.empty()) throw EIniFileException("Cannot write INI file: it has no file name");
  std::lock_guard<std::mutex> lock(WriteMutex());
  std::string path = ResolvePath(std::filesystem::absolute(fFileName).lexically_normal().string());
  TFolderLock folderLock(FolderOf(path));
  // Writes the whole document through the same temporary file and rename as TIniFile.
  WriteIniBytes(path, fFileName, fDocument->FileBytes(), folderLock.Fd());
  // Bumping the count makes TIniFile objects on the same path in this process reread it.
  BumpChangeCount(path);
}

// UTF-8 text, with the UTF-8 mark if the file had one, whatever encoding the file is written in.
std::string TMemIniFile::Text() const { return fDocument->Serialize(); }

void TMemIniFile::SetText(const std::string& text) {
  // The same size limit as a file, checked before parsing; "(text)" names the source in errors
  // when there is no file name, and the text's own byte order mark decides the encoding UpdateFile
  // writes.
  if (static_cast<int64_t>(text.size()) > MaxIniFileSize)
    RaiseTooLarge(fFileName.empty() ? "(text)" : fFileName, static_cast<int64_t>(text.size()));
  *fDocument = TIniDocument::Parse(text, fFileName.empty() ? "(text)" : fFileName);
}

void TMemIniFile::Clear() { fDocument->Clear(); }

}  // namespace plat
