// File-name, file, directory-search and program routines of the run-time
// library, on POSIX calls. File times are converted to and from local time.
#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "platform/core/DateTime.h"
#include "platform/core/SysUtils.h"

namespace plat {

// ---------------------------------------------------------------------------
// File names.

std::string ExtractFilePath(std::string_view fileName) {
  // ExtractFilePath keeps the trailing delimiter and ExtractFileDir drops it: for "/usr/lib/x.so"
  // this gives "/usr/lib/" here and "/usr/lib" there. A name with no '/' gives "" in both.
  size_t at = fileName.rfind(PathDelim);
  return at == std::string_view::npos ? std::string() : std::string(fileName.substr(0, at + 1));
}

std::string ExtractFileDir(std::string_view fileName) {
  size_t at = fileName.rfind(PathDelim);
  if (at == std::string_view::npos) return std::string();
  // A file directly under the root keeps "/" as its directory, since cutting before the only
  // delimiter would leave "".
  if (at == 0) return "/";
  return std::string(fileName.substr(0, at));
}

std::string ExtractFileName(std::string_view fileName) {
  size_t at = fileName.rfind(PathDelim);
  return std::string(at == std::string_view::npos ? fileName : fileName.substr(at + 1));
}

std::string ExtractFileExt(std::string_view fileName) {
  // Searching for the last '.' or '/' together means a dot inside a directory name is no
  // extension: "a.d/b" has none, while "x.tar.gz" gives ".gz" with its dot.
  size_t at = fileName.find_last_of("./");
  if (at == std::string_view::npos || fileName[at] != '.') return std::string();
  return std::string(fileName.substr(at));
}

std::string ExtractFileDrive(std::string_view) { return std::string(); }

std::string ChangeFileExt(std::string_view fileName, std::string_view extension) {
  // The extension replaces everything from the last dot of the final name, or is appended when
  // there is none. ("a.txt", ".md") and ("a", ".md") both give "a.md"; the new extension is used
  // as given, dot included.
  size_t at = fileName.find_last_of("./");
  size_t end = (at != std::string_view::npos && fileName[at] == '.') ? at : fileName.size();
  return std::string(fileName.substr(0, end)) + std::string(extension);
}

std::string ExpandFileName(std::string_view fileName) {
  if (fileName.empty()) return std::string();
  // A relative name is resolved against the current directory. From then on the work is purely
  // textual, with no file-system lookup, so symbolic links are not followed.
  std::string path = fileName[0] == PathDelim ? std::string(fileName)
                                              : IncludeTrailingPathDelimiter(GetCurrentDir()) + std::string(fileName);
  bool trailing = path.back() == PathDelim;
  std::vector<std::string> parts;
  size_t pos = 0;
  // The <= lets the segment after the last '/' be handled. Empty segments from doubled or trailing
  // slashes are dropped, and so is ".". A ".." removes the previous segment and is ignored at the
  // root: "/a//./b/../c/" becomes "/a/c/".
  while (pos <= path.size()) {
    size_t next = path.find(PathDelim, pos);
    if (next == std::string::npos) next = path.size();
    std::string part = path.substr(pos, next - pos);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    pos = next + 1;
  }
  std::string out;
  for (const std::string& part : parts) out += "/" + part;
  // When every segment cancels out, as for "/..", the result is the root.
  if (out.empty()) return "/";
  if (trailing) out.push_back(PathDelim);
  return out;
}

std::string IncludeTrailingPathDelimiter(std::string_view path) {
  std::string out(path);
  if (out.empty() || out.back() != PathDelim) out.push_back(PathDelim);
  return out;
}

std::string ExcludeTrailingPathDelimiter(std::string_view path) {
  std::string out(path);
  // A lone "/" is kept, so the root never becomes the empty string.
  if (out.size() > 1 && out.back() == PathDelim) out.pop_back();
  return out;
}

bool IsPathDelimiter(std::string_view s, int index) { return IsDelimiter("/", s, index); }

// ---------------------------------------------------------------------------
// Masks.

namespace {

uint32_t FoldCase(uint32_t c) {
  // Upper-case through the Ansi mapping, one character at a time.
  std::string one;
  // Round-tripping through a one-character UTF-8 string lets the string-based Ansi upper-case
  // mapping fold a single code point. Only the first code point of its result is kept.
  Utf8Append(one, c);
  std::string upper = AnsiUpperCase(one);
  size_t pos = 0;
  return Utf8Decode(upper, pos);
}

// One parsed mask element: a literal Char, '?' (mkAny), '*' (mkStar), or a bracket set. A set's
// inclusive Ranges hold code points already folded when case is ignored, and Negate marks
// "[!...]".
struct TMaskItem {
  enum TKind : uint8_t { mkChar, mkAny, mkStar, mkSet };
  TKind Kind = mkChar;
  uint32_t Char = 0;
  bool Negate = false;
  std::vector<std::pair<uint32_t, uint32_t>> Ranges;
};

std::vector<TMaskItem> ParseMask(std::string_view mask, bool caseSensitive) {
  // The mask is folded here and the name in MatchesMask the same way, which is what makes
  // case-insensitive matching work, set ranges included.
  auto fold = [&](uint32_t c) { return caseSensitive ? c : FoldCase(c); };
  auto invalid = [&](size_t at) -> EMaskException {
    // The reported position is the 1-based byte offset in the mask; for "[]" the empty set is
    // reported at (2).
    return EMaskException("'" + std::string(mask) + "' is an invalid mask at (" + std::to_string(at + 1) + ")");
  };
  std::vector<TMaskItem> items;
  size_t pos = 0;
  while (pos < mask.size()) {
    size_t start = pos;
    uint32_t c = Utf8Decode(mask, pos);
    TMaskItem item;
    if (c == '*') {
      // Consecutive stars collapse into one. pos has already moved past the character, so continue
      // simply drops it.
      if (!items.empty() && items.back().Kind == TMaskItem::mkStar) continue;
      item.Kind = TMaskItem::mkStar;
    } else if (c == '?') {
      item.Kind = TMaskItem::mkAny;
    } else if (c == '[') {
      item.Kind = TMaskItem::mkSet;
      if (pos < mask.size() && mask[pos] == '!') {
        item.Negate = true;
        ++pos;
      }
      bool closed = false;
      while (pos < mask.size()) {
        size_t at = pos;
        uint32_t lo = Utf8Decode(mask, pos);
        if (lo == ']') {
          if (item.Ranges.empty()) throw invalid(at);
          closed = true;
          break;
        }
        uint32_t hi = lo;
        // "a-c" becomes the range a..c. A '-' that closes the set, as in "[a-]", or ends the mask
        // is an error.
        if (pos < mask.size() && mask[pos] == '-') {
          ++pos;
          if (pos >= mask.size() || mask[pos] == ']') throw invalid(pos < mask.size() ? pos : at);
          hi = Utf8Decode(mask, pos);
        }
        lo = fold(lo);
        hi = fold(hi);
        // A reversed range such as "[z-a]" is stored as a..z, so the order of its ends does not
        // matter.
        if (hi < lo) std::swap(lo, hi);
        item.Ranges.emplace_back(lo, hi);
      }
      // A set with no closing ']' is reported at its '['.
      if (!closed) throw invalid(start);
    } else {
      item.Char = fold(c);
    }
    items.push_back(std::move(item));
  }
  return items;
}

bool ItemMatches(const TMaskItem& item, uint32_t c) {
  switch (item.Kind) {
    case TMaskItem::mkAny:
      return true;
    case TMaskItem::mkSet: {
      bool in = std::any_of(item.Ranges.begin(), item.Ranges.end(),
                            [c](const auto& r) { return c >= r.first && c <= r.second; });
      return in != item.Negate;
    }
    default:
      return c == item.Char;
  }
}

}  // namespace

bool MatchesMask(std::string_view fileName, std::string_view mask, bool caseSensitive) {
  // The mask is parsed on every call, so an invalid mask throws EMaskException even for an empty
  // name.
  std::vector<TMaskItem> items = ParseMask(mask, caseSensitive);
  std::vector<uint32_t> name;
  for (size_t pos = 0; pos < fileName.size();) {
    uint32_t c = Utf8Decode(fileName, pos);
    name.push_back(caseSensitive ? c : FoldCase(c));
  }
  // Greedy matching that backtracks only to the last '*': linear in practice,
  // never exponential.
  size_t n = 0, m = 0, starItem = SIZE_MAX, starName = 0;
  while (n < name.size()) {
    // Trace "*.txt" against "a.txt": the star is recorded with name position 0. Then '.' fails
    // against 'a', so matching restarts one name character later with the star absorbing "a", and
    // ".txt" matches item by item.
    if (m < items.size() && items[m].Kind == TMaskItem::mkStar) {
      starItem = m++;
      starName = n;
    } else if (m < items.size() && ItemMatches(items[m], name[n])) {
      ++m;
      ++n;
    } else if (starItem != SIZE_MAX) {
      // The last star swallows one more name character and the items after it are retried; earlier
      // stars are never revisited.
      m = starItem + 1;
      n = ++starName;
    } else {
      return false;
    }
  }
  while (m < items.size() && items[m].Kind == TMaskItem::mkStar) ++m;
  return m == items.size();
}

// ---------------------------------------------------------------------------
// Files and directories.

namespace {

double FileTimeToDateTime(const timespec& ts) {
  time_t seconds = ts.tv_sec;
  tm local{};
  localtime_r(&seconds, &local);
  // tm_gmtoff shifts UTC seconds to local wall-clock seconds before scaling to days. A zone one
  // hour ahead adds 3600/86400 = 0.0417 of a day, and the nanoseconds give the fraction of a
  // second.
  return kUnixDateDelta + (static_cast<double>(seconds + local.tm_gmtoff) + ts.tv_nsec / 1e9) / kSecsPerDay;
}

}  // namespace

bool FileExists(const std::string& fileName) {
  struct stat st;
  // stat follows symbolic links, so a link to a file counts, while a link to a directory or a
  // dangling link does not.
  return !fileName.empty() && ::stat(fileName.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool DirectoryExists(const std::string& directory) {
  struct stat st;
  return !directory.empty() && ::stat(directory.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool ForceDirectories(const std::string& directory) {
  if (directory.empty()) throw EInOutError("Unable to create directory", ENOENT);
  // Expanding first makes a relative path absolute, so the recursion below always ends at "/",
  // which DirectoryExists accepts.
  std::string dir = ExcludeTrailingPathDelimiter(ExpandFileName(directory));
  if (DirectoryExists(dir)) return true;
  std::string parent = ExtractFileDir(dir);
  // parent equals dir only at the root; stopping there prevents endless recursion when even the
  // root is no directory.
  if (parent.empty() || parent == dir) return false;
  if (!ForceDirectories(parent)) return false;
  // Parents are created first and the deepest directory last. EEXIST with an existing directory
  // covers another process creating the same directory in between.
  return CreateDir(dir) || (errno == EEXIST && DirectoryExists(dir));
}

bool CreateDir(const std::string& directory) {
  return !directory.empty() && ::mkdir(directory.c_str(), 0777) == 0;
}

bool RemoveDir(const std::string& directory) { return !directory.empty() && ::rmdir(directory.c_str()) == 0; }

bool DeleteFile(const std::string& fileName) {
  // Directories are refused before unlink is tried, with errno set so the caller sees a reason as
  // for other failures.
  if (DirectoryExists(fileName)) {
    errno = EISDIR;
    return false;
  }
  return !fileName.empty() && ::unlink(fileName.c_str()) == 0;
}

bool RenameFile(const std::string& oldName, const std::string& newName) {
  if (oldName.empty() || newName.empty()) return false;
  // RENAME_NOREPLACE makes the kernel refuse an existing target in one step. EINVAL or ENOSYS mean
  // the file system or kernel lacks that flag; any other error is final.
  if (::renameat2(AT_FDCWD, oldName.c_str(), AT_FDCWD, newName.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  // The file system cannot refuse to replace by itself.
  struct stat st;
  // lstat is used so that even a dangling symbolic link at the target counts as existing and is
  // not replaced.
  if (::lstat(newName.c_str(), &st) == 0) {
    errno = EEXIST;
    return false;
  }
  return ::rename(oldName.c_str(), newName.c_str()) == 0;
}

std::string GetCurrentDir() {
  std::vector<char> buffer(4096);
  // The buffer doubles while getcwd reports ERANGE, a path longer than the buffer; any other error
  // yields "".
  while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
    if (errno != ERANGE) return std::string();
    buffer.resize(buffer.size() * 2);
  }
  return buffer.data();
}

bool SetCurrentDir(const std::string& directory) { return !directory.empty() && ::chdir(directory.c_str()) == 0; }

bool FileAge(const std::string& fileName, double& age) {
  struct stat st;
  if (fileName.empty() || ::stat(fileName.c_str(), &st) != 0) return false;
  age = FileTimeToDateTime(st.st_mtim);
  return true;
}

double FileAge(const std::string& fileName) {
  double age;
  // -1 marks a missing or unreadable file.
  return FileAge(fileName, age) ? age : -1;
}

int FileSetDate(const std::string& fileName, double age) {
  // Returns 0 on success or an errno-style code. The date is broken down and rebuilt as local
  // time, the reverse of FileTimeToDateTime.
  int y, mo, d, h, mi, s, ms;
  try {
    DecodeDateTime(age, y, mo, d, h, mi, s, ms);
  } catch (const EConvertError&) {
    return EINVAL;
  }
  tm local{};
  local.tm_year = y - 1900;
  local.tm_mon = mo - 1;
  local.tm_mday = d;
  local.tm_hour = h;
  local.tm_min = mi;
  local.tm_sec = s;
  // -1 lets mktime decide whether daylight saving applies at that date.
  local.tm_isdst = -1;
  // mktime can legitimately return -1 for one second before the epoch, so errno, cleared here,
  // tells a real failure apart.
  errno = 0;
  time_t seconds = ::mktime(&local);
  if (seconds == static_cast<time_t>(-1) && errno != 0) return EINVAL;
  timespec times[2];
  times[0].tv_sec = 0;
  times[0].tv_nsec = UTIME_OMIT;  // access time stays
  times[1].tv_sec = seconds;
  // The milliseconds of the date become nanoseconds: 250 ms is 250000000 ns.
  times[1].tv_nsec = static_cast<long>(ms) * 1000000;
  if (::utimensat(AT_FDCWD, fileName.c_str(), times, 0) != 0) return errno;
  return 0;
}

int64_t DiskFree(const std::string& path) {
  struct statvfs st;
  if (::statvfs(path.c_str(), &st) != 0) return -1;
  // f_bavail counts the blocks still usable by an unprivileged process, multiplied by the fragment
  // size in bytes. -1 means statvfs failed.
  return static_cast<int64_t>(st.f_bavail) * static_cast<int64_t>(st.f_frsize);
}

int64_t DiskSize(const std::string& path) {
  struct statvfs st;
  if (::statvfs(path.c_str(), &st) != 0) return -1;
  return static_cast<int64_t>(st.f_blocks) * static_cast<int64_t>(st.f_frsize);
}

std::string GetTempDir() {
  const char* dir = std::getenv("TMPDIR");
  // An unset or empty TMPDIR falls back to /tmp, and the result always ends in '/'.
  return IncludeTrailingPathDelimiter(dir != nullptr && *dir != 0 ? dir : "/tmp");
}

std::string GetTempFileName(const std::string& directory, const std::string& prefix) {
  std::string dir = IncludeTrailingPathDelimiter(directory.empty() ? GetTempDir() : directory);
  std::string name = dir + prefix + "XXXXXX";
  // mkstemp replaces the six X characters in place and creates the file exclusively, so the
  // returned name is reserved on disk. The descriptor is closed, and the empty file is left for
  // the caller.
  int fd = ::mkstemp(name.data());
  if (fd < 0) {
    int code = errno;
    throw EInOutError("Cannot create a temporary file in " + dir + ": " + SysErrorMessage(code), code);
  }
  ::close(fd);
  return name;
}

// ---------------------------------------------------------------------------
// Directory search.

struct TSearchState {
  std::string Directory;  // with a trailing '/', or "" for the current directory
  // Names holds the matching entries, sorted and listed once by FindFirst; Next indexes the one
  // NextMatch examines next.
  std::vector<std::string> Names;
  size_t Next = 0;
};

namespace {

// Fills the record from the next matching entry; 0 or ENOENT.
int NextMatch(TSearchRec& f) {
  TSearchState& state = *f.FindHandle;
  while (state.Next < state.Names.size()) {
    const std::string& name = state.Names[state.Next++];
    std::string full = state.Directory + name;
    struct stat st;
    // stat reports what a link points to, and for a dangling link lstat still describes the link
    // itself. An entry removed since the listing is skipped.
    if (::stat(full.c_str(), &st) != 0 && ::lstat(full.c_str(), &st) != 0) continue;  // vanished meanwhile
    int32_t attr = 0;
    if (S_ISDIR(st.st_mode))
      attr |= faDirectory;
    else if (S_ISREG(st.st_mode) || S_ISLNK(st.st_mode))
      attr |= faArchive;
    else
      attr |= faSysFile;
    // Names starting with '.' count as hidden, except "." and "..".
    if (name[0] == '.' && name != "." && name != "..") attr |= faHidden;
    if (::access(full.c_str(), W_OK) != 0) attr |= faReadOnly;
    // ExcludeAttr holds the attributes the caller did not ask for. An entry carrying any of them
    // is skipped and the loop moves to the next name.
    if ((attr & f.ExcludeAttr) != 0) continue;
    f.Name = name;
    f.Attr = attr;
    // Directories report size 0.
    f.Size = S_ISDIR(st.st_mode) ? 0 : static_cast<int64_t>(st.st_size);
    f.Time = FileTimeToDateTime(st.st_mtim);
    return 0;
  }
  return ENOENT;
}

}  // namespace

int FindFirst(const std::string& path, int32_t attr, TSearchRec& f) {
  // Any previous search on the record is dropped first, so the same record can be reused.
  FindClose(f);
  auto state = std::make_shared<TSearchState>();
  state->Directory = ExtractFilePath(path);
  std::string mask = ExtractFileName(path);
  // "*.*" is treated as "*", so names without a dot match too.
  if (mask == "*.*") mask = "*";
  DIR* dir = ::opendir(state->Directory.empty() ? "." : state->Directory.c_str());
  if (dir == nullptr) return errno != 0 ? errno : ENOENT;
  try {
    errno = 0;
    while (dirent* entry = ::readdir(dir)) {
      std::string name = entry->d_name;
      // Matching runs while the directory is open; the catch below closes it when an invalid mask
      // throws.
      if (MatchesMask(name, mask)) state->Names.push_back(std::move(name));
    }
  } catch (...) {
    ::closedir(dir);
    throw;  // an invalid mask
  }
  ::closedir(dir);
  // Sorting by bytes gives a repeatable order, since readdir's own order is unspecified.
  std::sort(state->Names.begin(), state->Names.end());
  // Hidden, system, volume and directory entries are excluded unless asked for in attr; read-only
  // and archive entries always pass. For attr = faDirectory, hidden, system and volume entries
  // stay excluded.
  f.ExcludeAttr = ~attr & (faHidden | faSysFile | faVolumeID | faDirectory);
  f.FindHandle = std::move(state);
  // The first match is fetched at once, so on success f already describes it.
  int result = NextMatch(f);
  // When nothing matches, the state is released, so a following FindNext returns ENOENT.
  if (result != 0) FindClose(f);
  return result;
}

int FindNext(TSearchRec& f) {
  // After FindClose or a failed FindFirst there is no state, and the search reports ENOENT.
  if (!f.FindHandle) return ENOENT;
  return NextMatch(f);
}

void FindClose(TSearchRec& f) { f.FindHandle.reset(); }

// ---------------------------------------------------------------------------
// The program.

namespace {

const std::vector<std::string>& CommandLine() {
  // The static local is initialised once, thread-safely, on first use, so /proc is read only once.
  static const std::vector<std::string> args = [] {
    std::vector<std::string> out;
    FILE* file = ::fopen("/proc/self/cmdline", "rb");
    if (file == nullptr) return out;
    std::string current;
    int c;
    while ((c = ::fgetc(file)) != EOF) {
      // Each argument ends with a NUL byte, so an empty argument still becomes an empty string.
      // The check after the loop keeps a last argument that lacks its terminator.
      if (c == 0) {
        out.push_back(current);
        current.clear();
      } else {
        current.push_back(static_cast<char>(c));
      }
    }
    if (!current.empty()) out.push_back(current);
    ::fclose(file);
    return out;
  }();
  return args;
}

}  // namespace

int ParamCount() {
  const auto& args = CommandLine();
  // The first entry is the program itself and is not counted.
  return args.empty() ? 0 : static_cast<int>(args.size()) - 1;
}

std::string ParamStr(int index) {
  // Index 0 gives the resolved executable path rather than the first argument; indexes out of
  // range give "".
  if (index == 0) return ExeName();
  const auto& args = CommandLine();
  if (index < 0 || static_cast<size_t>(index) >= args.size()) return std::string();
  return args[static_cast<size_t>(index)];
}

std::string ExeName() {
  std::vector<char> buffer(4096);
  for (;;) {
    ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (n < 0) {
      const auto& args = CommandLine();
      // When /proc/self/exe cannot be read, the first argument is used, made absolute against the
      // current directory.
      return args.empty() ? std::string() : ExpandFileName(args[0]);
    }
    // readlink adds no terminator and truncates silently, so a result filling the whole buffer is
    // retried with twice the room.
    if (static_cast<size_t>(n) < buffer.size()) return std::string(buffer.data(), static_cast<size_t>(n));
    buffer.resize(buffer.size() * 2);
  }
}

std::string GetEnvironmentVariable(const std::string& name) {
  const char* value = std::getenv(name.c_str());
  // An unset variable and an empty one both give "".
  return value ? std::string(value) : std::string();
}

}  // namespace plat
