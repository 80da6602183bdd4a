// String, file-name and file routines of the run-time library.
//
// Strings are UTF-8; positions are 1-based byte positions where the classic
// routine returns a position (Pos, LastDelimiter), 0 meaning "not found".
// The plain routines (UpperCase, CompareText, ...; they live in Text.h) work
// on ASCII only and are byte exact; the Ansi... routines know letters beyond
// ASCII (Latin-1, Latin Extended-A, Greek and Cyrillic) and compare like a
// person reads: letters first by their base letter, then by accent, then
// (AnsiCompareStr only) by case with lower case first. Bytes that are not valid UTF-8 are kept as they
// are and sort after every character.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/EnumInfo.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Set.h"
#include "platform/core/Text.h"

namespace plat {

// ---------------------------------------------------------------------------
// Case and comparison.

std::string AnsiUpperCase(std::string_view s);
std::string AnsiLowerCase(std::string_view s);

// Byte-wise comparison: < 0, 0 or > 0. (CompareText and SameText, the ASCII
// case-folded ones, are in Text.h.)
int CompareStr(std::string_view a, std::string_view b);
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
// File names. The path delimiter is '/'; there are no drives on this
// platform, so ExtractFileDrive is always empty.

constexpr char PathDelim = '/';
constexpr char PathSep = ':';

// Up to and including the last '/' ("" when there is none).
std::string ExtractFilePath(std::string_view fileName);
// The directory without its trailing '/' (the root stays "/").
std::string ExtractFileDir(std::string_view fileName);
std::string ExtractFileName(std::string_view fileName);
// From the last '.' of the name on, including the dot ("" when none).
std::string ExtractFileExt(std::string_view fileName);
std::string ExtractFileDrive(std::string_view fileName);
// Replaces the extension (or appends `extension` when there is none).
std::string ChangeFileExt(std::string_view fileName, std::string_view extension);
// The absolute form relative to the current directory, with "." and ".."
// resolved and repeated delimiters collapsed (symbolic links are kept).
std::string ExpandFileName(std::string_view fileName);
std::string IncludeTrailingPathDelimiter(std::string_view path);
// Removes a trailing '/', except from the root "/" itself.
std::string ExcludeTrailingPathDelimiter(std::string_view path);
bool IsPathDelimiter(std::string_view s, int index);

// Raised for a malformed mask: "'<mask>' is an invalid mask at (<position>)".
KIV_DECLARE_EXCEPTION(EMaskException, Exception);
// File-name masks: '*' any run of characters, '?' one character, [abc],
// [a-z] and [!a-z] sets; letters match regardless of case unless asked.
bool MatchesMask(std::string_view fileName, std::string_view mask, bool caseSensitive = false);

// ---------------------------------------------------------------------------
// Files and directories. The bool routines return false on failure (errno
// tells why); nothing here reports a failure as success.

bool FileExists(const std::string& fileName);       // a file, not a directory
bool DirectoryExists(const std::string& directory);
// Creates `directory` and its missing parents; raises EInOutError for "".
bool ForceDirectories(const std::string& directory);
bool CreateDir(const std::string& directory);
bool RemoveDir(const std::string& directory);
bool DeleteFile(const std::string& fileName);
// Renames or moves; fails rather than replace an existing `newName`.
bool RenameFile(const std::string& oldName, const std::string& newName);
std::string GetCurrentDir();
bool SetCurrentDir(const std::string& directory);
// Local modification time; -1 (or false) when the file does not exist.
double FileAge(const std::string& fileName);
bool FileAge(const std::string& fileName, double& age);
// Sets the modification time (local time); 0 on success, else the errno value.
int FileSetDate(const std::string& fileName, double age);
// Bytes free for the user / in total on the file system of `path`; -1 on failure.
int64_t DiskFree(const std::string& path = ".");
int64_t DiskSize(const std::string& path = ".");
// The directory for temporary files ($TMPDIR or /tmp), with a trailing '/'.
std::string GetTempDir();
// Creates a new empty file with a unique name (`prefix` + random characters)
// in `directory` (default: GetTempDir()) and returns its name; raises
// EInOutError when it cannot.
std::string GetTempFileName(const std::string& directory = "", const std::string& prefix = "kiv");

// Attributes of found files.
constexpr int32_t faReadOnly = 0x01;   // not writable by this process
constexpr int32_t faHidden = 0x02;     // name starts with '.'
constexpr int32_t faSysFile = 0x04;    // device, socket or pipe
constexpr int32_t faVolumeID = 0x08;
constexpr int32_t faDirectory = 0x10;
constexpr int32_t faArchive = 0x20;    // every plain file
constexpr int32_t faAnyFile = 0x3F;

struct TSearchState;
struct TSearchRec {
  double Time = 0;    // local modification time (TDateTime)
  int64_t Size = 0;   // 0 for directories
  int32_t Attr = 0;
  std::string Name;
  int32_t ExcludeAttr = 0;
  std::shared_ptr<TSearchState> FindHandle;  // released by FindClose or with the record
};

// Finds the entries of the directory part of `path` whose names match its
// mask ("*.*" and "*" match every name, case-insensitively), in name order.
// Plain and read-only files are always found; hidden and system files and
// directories (with "." and "..") only when `attr` asks for them. Returns 0,
// or an errno value (ENOENT when nothing matches).
int FindFirst(const std::string& path, int32_t attr, TSearchRec& f);
int FindNext(TSearchRec& f);
void FindClose(TSearchRec& f);

// ---------------------------------------------------------------------------
// The program.

// Number of command-line arguments after the program name.
int ParamCount();
// Argument `index` (0: the program's file name); "" beyond the last.
std::string ParamStr(int index);
// Full path of the running program (from /proc/self/exe).
std::string ExeName();
// The value of an environment variable ("" when unset).
std::string GetEnvironmentVariable(const std::string& name);

}  // namespace plat
