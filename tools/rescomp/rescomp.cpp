// rescomp: the build-time resource compiler.
//
// Turns a resource list into a C++ source that holds the module's resource
// table (see platform/core/Resources.h) as constant-initialised data, so a
// module carries its bitmaps, cursors, forms, raw data and strings inside its
// own read-only data and finds them without touching the file system.
//
// Resource list (one resource a line; '#' starts a comment line; a path
// relative to the list file's folder, in double quotes if it has blanks):
//     NAME  KIND  path
// KIND is BITMAP, CURSOR, ICON, FORM, RCDATA, STRINGTABLE or any other word,
// which becomes a free-form type name (WAVE, ...). Names and type names are
// stored in upper case. STRINGTABLE files add numbered strings; their NAME
// only labels the line.
//
// String table (one string a line; '#' starts a comment line):
//     16000 "Commit all changes in this transaction?"
// The text is in double quotes with the escapes \" \\ \n \r \t and \xHH; it
// must be valid UTF-8. An id may appear only once in a module.
//
// Usage:
//     rescomp --list FILE --output FILE.cpp --symbol NAME [--depfile FILE.d]
//             [--register MODULE [--kind library|program]]
// --register adds an ELF constructor and destructor that register the table
// as a module of its own (for resource libraries and programs; packages
// register their table with their package information instead).
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct TError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

[[noreturn]] void Fail(const std::string& file, int line, const std::string& message) {
  throw TError(file + ":" + std::to_string(line) + ": " + message);
}

struct TKind {
  const char* Keyword;
  const char* Enumerator;
  int Order;  // the enumerator's value in TResourceKind
};

constexpr TKind kKinds[] = {
    {"BITMAP", "rkBitmap", 0}, {"CURSOR", "rkCursor", 1}, {"ICON", "rkIcon", 2},  {"STRINGTABLE", "rkStringTable", 3},
    {"FORM", "rkForm", 4},     {"RCDATA", "rkRCData", 5}, {nullptr, "rkCustom", 6},
};

struct TResource {
  std::string Name;
  const TKind* Kind;
  std::string TypeName;  // rkCustom only
  std::string Path;
  std::string Bytes;
};

struct TString {
  int32_t Id;
  std::string Text;
};

std::string Upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

std::string ReadFile(const std::string& path, const std::string& from, int line) {
  std::ifstream in(path, std::ios::binary);
  if (!in) Fail(from, line, "cannot read \"" + path + "\"");
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) Fail(from, line, "cannot read \"" + path + "\"");
  return bytes;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::string current;
  for (char c : text) {
    if (c == '\n') {
      if (!current.empty() && current.back() == '\r') current.pop_back();
      lines.push_back(current);
      current.clear();
    } else {
      current += c;
    }
  }
  if (!current.empty()) lines.push_back(current);
  return lines;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

bool ValidUtf8(const std::string& s) {
  size_t i = 0, n = s.size();
  while (i < n) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      ++i;
      continue;
    }
    size_t len;
    uint32_t cp;
    if (c >= 0xC2 && c <= 0xDF) {
      len = 2;
      cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      len = 3;
      cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      len = 4;
      cp = c & 0x07;
    } else {
      return false;
    }
    if (i + len > n) return false;
    for (size_t k = 1; k < len; ++k) {
      unsigned char cc = static_cast<unsigned char>(s[i + k]);
      if ((cc & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (cc & 0x3F);
    }
    if (len == 3 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) return false;
    if (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)) return false;
    i += len;
  }
  return true;
}

// Splits a list line into words; a word in double quotes may hold blanks.
std::vector<std::string> Words(const std::string& line, const std::string& file, int lineNo) {
  std::vector<std::string> words;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && IsBlank(line[i])) ++i;
    if (i >= line.size()) break;
    std::string word;
    if (line[i] == '"') {
      size_t end = line.find('"', i + 1);
      if (end == std::string::npos) Fail(file, lineNo, "unterminated quoted path");
      word = line.substr(i + 1, end - i - 1);
      i = end + 1;
      if (i < line.size() && !IsBlank(line[i])) Fail(file, lineNo, "blank expected after the quoted path");
    } else {
      while (i < line.size() && !IsBlank(line[i])) word += line[i++];
    }
    words.push_back(word);
  }
  return words;
}

bool ValidName(const std::string& name) {
  if (name.empty()) return false;
  for (char c : name)
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '.' ||
          c == '-'))
      return false;
  return true;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

void ParseStringTable(const std::string& path, const std::string& text, std::map<int32_t, std::string>& strings,
                      std::map<int32_t, std::string>& origins) {
  std::vector<std::string> lines = Lines(text);
  for (size_t n = 0; n < lines.size(); ++n) {
    const std::string& line = lines[n];
    int lineNo = static_cast<int>(n + 1);
    size_t i = 0;
    while (i < line.size() && IsBlank(line[i])) ++i;
    if (i == line.size() || line[i] == '#') continue;
    size_t start = i;
    if (line[i] == '-') ++i;
    while (i < line.size() && line[i] >= '0' && line[i] <= '9') ++i;
    std::string digits = line.substr(start, i - start);
    if (digits.empty() || digits == "-") Fail(path, lineNo, "string id expected");
    long long id = 0;
    try {
      id = std::stoll(digits);
    } catch (...) {
      Fail(path, lineNo, "string id out of range");
    }
    if (id < INT32_MIN || id > INT32_MAX) Fail(path, lineNo, "string id out of range");
    if (i < line.size() && !IsBlank(line[i])) Fail(path, lineNo, "blank expected after the string id");
    while (i < line.size() && IsBlank(line[i])) ++i;
    if (i == line.size() || line[i] != '"') Fail(path, lineNo, "quoted text expected after the string id");
    ++i;
    std::string value;
    bool closed = false;
    while (i < line.size()) {
      char c = line[i++];
      if (c == '"') {
        closed = true;
        break;
      }
      if (c != '\\') {
        value += c;
        continue;
      }
      if (i == line.size()) Fail(path, lineNo, "escape at the end of the line");
      char e = line[i++];
      switch (e) {
        case '"': value += '"'; break;
        case '\\': value += '\\'; break;
        case 'n': value += '\n'; break;
        case 'r': value += '\r'; break;
        case 't': value += '\t'; break;
        case 'x': {
          int hi = i < line.size() ? HexDigit(line[i]) : -1;
          int lo = i + 1 < line.size() ? HexDigit(line[i + 1]) : -1;
          if (hi < 0 || lo < 0) Fail(path, lineNo, "two hex digits expected after \\x");
          value += static_cast<char>(hi * 16 + lo);
          i += 2;
          break;
        }
        default: Fail(path, lineNo, std::string("unknown escape \\") + e);
      }
    }
    if (!closed) Fail(path, lineNo, "unterminated text");
    while (i < line.size() && IsBlank(line[i])) ++i;
    if (i != line.size()) Fail(path, lineNo, "unexpected text after the closing quote");
    if (!ValidUtf8(value)) Fail(path, lineNo, "text is not valid UTF-8");
    int32_t key = static_cast<int32_t>(id);
    if (strings.count(key)) Fail(path, lineNo, "string " + digits + " is already defined in " + origins[key]);
    strings[key] = value;
    origins[key] = path + ":" + std::to_string(lineNo);
  }
}

// A C++ string literal for arbitrary bytes, in pieces of about 80 columns.
// Octal escapes always have three digits, so a following digit cannot extend
// them.
void WriteLiteral(std::ostream& out, const std::string& bytes, const char* indent) {
  if (bytes.empty()) {
    out << "\"\"";
    return;
  }
  std::string piece;
  bool first = true;
  auto flush = [&]() {
    if (!first) out << "\n" << indent;
    out << '"' << piece << '"';
    piece.clear();
    first = false;
  };
  for (unsigned char c : bytes) {
    if (c == '"' || c == '\\') {
      piece += '\\';
      piece += static_cast<char>(c);
    } else if (c >= 0x20 && c < 0x7F) {
      piece += static_cast<char>(c);
    } else {
      char buffer[8];
      std::snprintf(buffer, sizeof buffer, "\\%03o", c);
      piece += buffer;
    }
    if (piece.size() >= 76) flush();
  }
  if (!piece.empty()) flush();
}

std::string DepEscape(const std::string& path) {
  std::string out;
  for (char c : path) {
    if (c == ' ' || c == '#') out += '\\';
    if (c == '$') out += '$';
    out += c;
  }
  return out;
}

struct TOptions {
  std::string List, Output, Symbol, DepFile, Register, Kind = "library";
};

int Run(const TOptions& opt) {
  std::string listText = ReadFile(opt.List, opt.List, 0);
  fs::path base = fs::path(opt.List).parent_path();
  std::vector<TResource> resources;
  std::map<int32_t, std::string> strings, origins;
  std::vector<std::string> inputs{opt.List};

  std::vector<std::string> lines = Lines(listText);
  for (size_t n = 0; n < lines.size(); ++n) {
    int lineNo = static_cast<int>(n + 1);
    std::string trimmed = lines[n];
    size_t first = trimmed.find_first_not_of(" \t");
    if (first == std::string::npos || trimmed[first] == '#') continue;
    std::vector<std::string> words = Words(trimmed, opt.List, lineNo);
    if (words.size() != 3) Fail(opt.List, lineNo, "NAME KIND path expected");
    if (!ValidName(words[0])) Fail(opt.List, lineNo, "invalid resource name \"" + words[0] + "\"");
    if (!ValidName(words[1])) Fail(opt.List, lineNo, "invalid resource kind \"" + words[1] + "\"");
    TResource r;
    r.Name = Upper(words[0]);
    std::string kind = Upper(words[1]);
    r.Kind = &kKinds[6];
    for (const TKind& k : kKinds)
      if (k.Keyword != nullptr && kind == k.Keyword) r.Kind = &k;
    if (r.Kind->Keyword == nullptr) r.TypeName = kind;
    fs::path path = fs::path(words[2]);
    if (path.is_relative()) path = base / path;
    r.Path = path.lexically_normal().string();
    r.Bytes = ReadFile(r.Path, opt.List, lineNo);
    inputs.push_back(r.Path);
    if (r.Bytes.size() > 0xFFFFFFFFu) Fail(opt.List, lineNo, "resource file too large");
    if (r.Kind->Order == 3) {
      ParseStringTable(r.Path, r.Bytes, strings, origins);
      continue;
    }
    for (const TResource& other : resources)
      if (other.Name == r.Name && other.Kind == r.Kind && other.TypeName == r.TypeName)
        Fail(opt.List, lineNo, "resource " + r.Name + " of kind " + kind + " is listed twice");
    resources.push_back(std::move(r));
  }
  // The order the run-time look-up searches in: name, kind, type name.
  std::sort(resources.begin(), resources.end(), [](const TResource& a, const TResource& b) {
    if (a.Name != b.Name) return a.Name < b.Name;
    if (a.Kind->Order != b.Kind->Order) return a.Kind->Order < b.Kind->Order;
    return a.TypeName < b.TypeName;
  });

  std::ostringstream out;
  out << "// Generated by rescomp from " << opt.List << "; do not edit.\n";
  out << "#include \"platform/core/Resources.h\"\n";
  if (!opt.Register.empty()) out << "#include \"platform/core/Modules.h\"\n";
  out << "\nnamespace {\n\n";
  for (size_t i = 0; i < resources.size(); ++i) {
    const TResource& r = resources[i];
    out << "// " << r.Name << " (" << (r.Kind->Keyword ? r.Kind->Keyword : r.TypeName.c_str()) << ") from "
        << r.Path << "\n";
    out << "alignas(16) constexpr unsigned char kData" << i << "[] =\n    ";
    WriteLiteral(out, r.Bytes, "    ");
    out << ";\n\n";
  }
  if (!resources.empty()) {
    out << "constexpr ::plat::TResourceEntry kResources[] = {\n";
    for (size_t i = 0; i < resources.size(); ++i) {
      const TResource& r = resources[i];
      out << "    {\"" << r.Name << "\", ::plat::" << r.Kind->Enumerator << ", \"" << r.TypeName << "\", kData" << i
          << ", " << r.Bytes.size() << "u},\n";
    }
    out << "};\n\n";
  }
  if (!strings.empty()) {
    out << "constexpr ::plat::TStringEntry kStrings[] = {\n";
    for (const auto& [id, text] : strings) {
      out << "    {" << id << ", ";
      WriteLiteral(out, text, "        ");
      out << ", " << text.size() << "u},\n";
    }
    out << "};\n\n";
  }
  out << "}  // namespace\n\n";
  out << "KIV_RESOURCE_TABLE(" << opt.Symbol << ");\n";
  out << "const ::plat::TResourceTable " << opt.Symbol << " = {"
      << (resources.empty() ? "nullptr" : "kResources") << ", " << resources.size() << "u, "
      << (strings.empty() ? "nullptr" : "kStrings") << ", " << strings.size() << "u};\n";
  if (!opt.Register.empty()) {
    out << "\nnamespace {\n"
        << "__attribute__((constructor)) void KivResourcesLoad() {\n"
        << "  ::plat::ModuleLoadEntry(\"" << opt.Register << "\", ::plat::"
        << (opt.Kind == "program" ? "mkProgram" : "mkLibrary") << ", &" << opt.Symbol << ", &" << opt.Symbol << ");\n"
        << "}\n"
        << "__attribute__((destructor)) void KivResourcesUnload() { ::plat::ModuleUnloadEntry(&" << opt.Symbol
        << "); }\n"
        << "}  // namespace\n";
  }

  // Written whole under a temporary name, so an interrupted build never
  // leaves half a table behind.
  std::string temp = opt.Output + ".tmp";
  {
    std::ofstream file(temp, std::ios::binary | std::ios::trunc);
    file << out.str();
    if (!file) throw TError("cannot write " + temp);
  }
  fs::rename(temp, opt.Output);
  if (!opt.DepFile.empty()) {
    std::ofstream dep(opt.DepFile, std::ios::binary | std::ios::trunc);
    dep << DepEscape(opt.Output) << ":";
    for (const std::string& input : inputs) dep << " \\\n  " << DepEscape(fs::absolute(input).string());
    dep << "\n";
    if (!dep) throw TError("cannot write " + opt.DepFile);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  TOptions opt;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "rescomp: %s needs a value\n", arg.c_str());
        std::exit(2);
      }
      return argv[++i];
    };
    if (arg == "--list") opt.List = value();
    else if (arg == "--output") opt.Output = value();
    else if (arg == "--symbol") opt.Symbol = value();
    else if (arg == "--depfile") opt.DepFile = value();
    else if (arg == "--register") opt.Register = value();
    else if (arg == "--kind") opt.Kind = value();
    else {
      std::fprintf(stderr, "rescomp: unknown argument %s\n", arg.c_str());
      return 2;
    }
  }
  if (opt.List.empty() || opt.Output.empty() || opt.Symbol.empty() || (opt.Kind != "library" && opt.Kind != "program")) {
    std::fprintf(stderr,
                 "usage: rescomp --list FILE --output FILE.cpp --symbol NAME [--depfile FILE.d] "
                 "[--register MODULE [--kind library|program]]\n");
    return 2;
  }
  try {
    return Run(opt);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "rescomp: %s\n", e.what());
    return 1;
  }
}
