// INI files: TIniFile (write-through) and TMemIniFile (in memory until
// UpdateFile).
//
// Design note
// -----------
// * Format: "[Section]" lines open sections, "Key=Value" lines are entries,
//   lines whose first non-blank character is ';' or '#' are comments, blank
//   lines are kept. Names and values are trimmed of blanks; a value written
//   with surrounding blanks or quotes is stored in double quotes, and one pair
//   of surrounding double quotes is removed when reading (so every value
//   reads back as written). Section and key names compare case-insensitively
//   (ASCII); the first of duplicate keys wins. LF or CR LF line ends, each
//   line's own kept; a UTF-8 byte order mark is kept. A file that starts
//   with a UTF-16 byte order mark (either byte order) is read as text and
//   written back in UTF-16 with the same mark.
// * A line that is neither blank, comment, section nor entry (a block
//   comment such as "/** ... */", a key without '=', an unterminated or
//   empty section name, an entry before the first section) is skipped, as
//   the classic profile functions do: it gives no key, and it is kept as it
//   stands, in its place, whenever the file is written back, so nothing in
//   the file is lost.
// * Binary data is refused, never half read: a NUL byte, a carriage return
//   inside a line, or a file larger than MaxIniFileSize raise
//   EIniFileException naming the file and the line. A file whose lines did
//   not change is written back byte for byte. A missing file reads as
//   empty. Names and values that cannot be stored (line breaks, a key with
//   '=' or starting with ';', '#' or '[', a section name with ']') are
//   refused on writing.
// * TIniFile writes through: every write rewrites the file at once, by
//   writing a temporary file in the same folder, flushing it to the disk and
//   renaming it over the old one, so a reader never sees half a file and a
//   crash never loses the old contents. The rewrite keeps comments, blank
//   lines and the order and spelling of all other lines, and the file's
//   permissions; a symbolic link is followed. Every read sees the latest
//   contents: the file is read again when it changed (its identity, size and
//   times, plus a change count kept per file within the process), so several
//   TIniFile objects on one file, in this process or others, stay consistent.
//   Writers of one folder are serialised with an advisory lock on the folder.
// * Numbers, booleans and dates are stored locale-independently: integers in
//   decimal (reading also takes "$1F" and "0x1F"), booleans as 1 and 0
//   (any integer other than 0 reads as true), floats in the shortest form
//   that reads back exactly with '.' as the decimal separator, dates as
//   "yyyy-mm-dd", times as "hh:nn:ss.zzz", date-times as both joined by a
//   blank. A value that does not convert reads as the default.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Exceptions.h"
#include "platform/core/Object.h"

namespace plat {

KIV_DECLARE_EXCEPTION(EIniFileException, Exception);

// Largest INI file read (bytes).
constexpr int64_t MaxIniFileSize = 16 * 1024 * 1024;

class TIniDocument;

class TCustomIniFile : public TObject {
  KIV_CLASS(TCustomIniFile, TObject)
public:
  explicit TCustomIniFile(const std::string& fileName);
  ~TCustomIniFile() override;

  const std::string& FileName() const { return fFileName; }

  std::string ReadString(const std::string& section, const std::string& ident, const std::string& defaultValue);
  void WriteString(const std::string& section, const std::string& ident, const std::string& value);
  int32_t ReadInteger(const std::string& section, const std::string& ident, int32_t defaultValue);
  void WriteInteger(const std::string& section, const std::string& ident, int32_t value);
  bool ReadBool(const std::string& section, const std::string& ident, bool defaultValue);
  void WriteBool(const std::string& section, const std::string& ident, bool value);
  double ReadFloat(const std::string& section, const std::string& ident, double defaultValue);
  void WriteFloat(const std::string& section, const std::string& ident, double value);
  // TDateTime values (days since 1899-12-30).
  double ReadDate(const std::string& section, const std::string& ident, double defaultValue);
  void WriteDate(const std::string& section, const std::string& ident, double value);
  double ReadDateTime(const std::string& section, const std::string& ident, double defaultValue);
  void WriteDateTime(const std::string& section, const std::string& ident, double value);
  double ReadTime(const std::string& section, const std::string& ident, double defaultValue);
  void WriteTime(const std::string& section, const std::string& ident, double value);

  bool SectionExists(const std::string& section);
  bool ValueExists(const std::string& section, const std::string& ident);
  // Key names of a section, in file order, each once.
  std::vector<std::string> ReadSection(const std::string& section);
  // Section names, in file order, each once.
  std::vector<std::string> ReadSections();
  // "Key=Value" for each key of a section.
  std::vector<std::string> ReadSectionValues(const std::string& section);
  // The same into a string list (anything with Clear() and Add(text)); the
  // list is cleared first.
  template <class Strings>
    requires requires(Strings& s, std::string t) {
      s.Clear();
      s.Add(t);
    }
  void ReadSection(const std::string& section, Strings& strings) { Fill(ReadSection(section), strings); }
  template <class Strings>
    requires requires(Strings& s, std::string t) {
      s.Clear();
      s.Add(t);
    }
  void ReadSections(Strings& strings) { Fill(ReadSections(), strings); }
  template <class Strings>
    requires requires(Strings& s, std::string t) {
      s.Clear();
      s.Add(t);
    }
  void ReadSectionValues(const std::string& section, Strings& strings) {
    Fill(ReadSectionValues(section), strings);
  }

  // Removes a section with all its lines.
  void EraseSection(const std::string& section);
  // Removes a key (every line of it) from a section.
  void DeleteKey(const std::string& section, const std::string& ident);
  // Writes pending changes to the file (TIniFile has none).
  virtual void UpdateFile() = 0;

protected:
  // The document to read; TIniFile brings it up to date with the file first.
  virtual const TIniDocument& ForReading() = 0;
  // Applies `change` to the document and stores it (TIniFile: to the file).
  virtual void Change(const std::function<void(TIniDocument&)>& change) = 0;

  std::string fFileName;

private:
  template <class Strings>
  static void Fill(const std::vector<std::string>& items, Strings& strings) {
    strings.Clear();
    for (const std::string& item : items) strings.Add(item);
  }
};

// Reads and writes the file on every call.
class TIniFile : public TCustomIniFile {
  KIV_CLASS(TIniFile, TCustomIniFile)
public:
  explicit TIniFile(const std::string& fileName);
  ~TIniFile() override;

  void UpdateFile() override {}

protected:
  const TIniDocument& ForReading() override;
  void Change(const std::function<void(TIniDocument&)>& change) override;

private:
  struct TState;
  std::unique_ptr<TState> fState;
};

// Holds the file in memory: reads it once at construction (raising for bad
// contents), changes only the memory, writes it (atomically) on UpdateFile.
class TMemIniFile : public TCustomIniFile {
  KIV_CLASS(TMemIniFile, TCustomIniFile)
public:
  explicit TMemIniFile(const std::string& fileName);
  ~TMemIniFile() override;

  void UpdateFile() override;
  // The whole contents as text, and replacing them from text (raising
  // EIniFileException for bad text, leaving the contents as they were).
  std::string Text() const;
  void SetText(const std::string& text);
  // Empties the contents (the file changes on UpdateFile).
  void Clear();

protected:
  const TIniDocument& ForReading() override;
  void Change(const std::function<void(TIniDocument&)>& change) override;

private:
  std::unique_ptr<TIniDocument> fDocument;
};

}  // namespace plat
