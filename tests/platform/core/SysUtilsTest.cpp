// Run-time library routines: case mapping and collation, trimming, quoting,
// searching, replacing, line breaks and wrapping; file names, masks, files,
// directory search and the program's own name and arguments.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "platform/core/DateTime.h"
#include "platform/core/SysUtils.h"
#include "support/TestSupport.h"

using namespace plat;

namespace {
// Reduces a comparison result to -1, 0 or 1, so the tests check only the sign, not the magnitude.
int Sign(int v) { return v < 0 ? -1 : v > 0 ? 1 : 0; }
}  // namespace

TEST(SysUtilsStrings, CaseMapping) {
  EXPECT_EQ(UpperCase("abc xyz \xC3\xA9"), "ABC XYZ \xC3\xA9");  // ASCII only
  EXPECT_EQ(LowerCase("ABC \xC3\x89"), "abc \xC3\x89");
  struct Case {
    const char* lower;
    const char* upper;
  } cases[] = {
      {"stra\xC3\x9F" "e", "STRA\xC3\x9F" "E"},         // sharp s has no one-letter capital
      {"\xC3\xA0\xC3\xA9\xC3\xAE\xC3\xB5\xC3\xBC", "\xC3\x80\xC3\x89\xC3\x8E\xC3\x95\xC3\x9C"},  // àéîõü
      {"\xC3\xBF", "\xC5\xB8"},                           // ÿ Ÿ
      {"\xC5\x82\xC3\xB3" "d\xC5\xBA", "\xC5\x81\xC3\x93" "D\xC5\xB9"},  // łódź
      {"\xCE\xB1\xCE\xB2\xCE\xB3", "\xCE\x91\xCE\x92\xCE\x93"},      // αβγ
      {"\xD0\xBC\xD0\xB8\xD1\x80", "\xD0\x9C\xD0\x98\xD0\xA0"},      // мир
  };
  // Each pair is checked in both directions, so the upper- and lower-case mappings must undo each
  // other.
  for (const Case& c : cases) {
    EXPECT_EQ(AnsiUpperCase(c.lower), c.upper) << c.lower;
    EXPECT_EQ(AnsiLowerCase(c.upper), c.lower) << c.upper;
  }
  // Bytes that are not UTF-8 pass through unchanged.
  EXPECT_EQ(AnsiUpperCase("a\xE9z\xC3"), "A\xE9Z\xC3");
  // The string is built with an explicit length of 3, so the embedded NUL must pass through and
  // keep the length.
  EXPECT_EQ(AnsiLowerCase(std::string("A\0B", 3)), std::string("a\0b", 3));
}

TEST(SysUtilsStrings, Comparisons) {
  EXPECT_LT(CompareStr("a", "b"), 0);
  EXPECT_GT(CompareStr("a", "B"), 0);  // bytes: 'a' > 'B'
  EXPECT_LT(CompareStr("ab", "abc"), 0);
  // CompareText folds ASCII case only, so letters outside ASCII still differ by case.
  EXPECT_EQ(CompareText("Hello", "hELLO"), 0);
  EXPECT_LT(CompareText("a", "B"), 0);
  EXPECT_NE(CompareText("\xC3\xA9", "\xC3\x89"), 0);  // é/É differ outside ASCII
  EXPECT_TRUE(SameText("Abc", "aBC"));
  EXPECT_FALSE(SameText("Abc", "Abcd"));

  // Collation: a person's order, not the bytes'.
  struct Case {
    const char* a;
    const char* b;
    int text;  // sign of AnsiCompareText
    int str;   // sign of AnsiCompareStr
  } cases[] = {
      {"a", "B", -1, -1},
      {"B", "a", 1, 1},
      {"a", "A", 0, -1},                    // lower case first
      {"abc", "ABC", 0, -1},
      {"\xC3\xA9t\xC3\xA9", "ETE", 1, 1},   // été after ETE (accent), both before f
      {"\xC3\xA9t\xC3\xA9", "f", -1, -1},
      {"\xC3\xA9t\xC3\xA9", "\xC3\x89T\xC3\x89", 0, -1},
      {"cote", "c\xC3\xB4te", -1, -1},
      {"z", "\xC3\xA9", 1, 1},              // é sorts with e, not after z
      {"", "a", -1, -1},
      {"same", "same", 0, 0},
      {"a\xFF", "a\xC3\xBF", 1, 1},         // an invalid byte sorts after every letter
  };
  // Each pair is also checked reversed with the sign negated, so both functions must give
  // mirror-image answers.
  for (const Case& c : cases) {
    EXPECT_EQ(Sign(AnsiCompareText(c.a, c.b)), c.text) << c.a << " vs " << c.b;
    EXPECT_EQ(Sign(AnsiCompareText(c.b, c.a)), -c.text) << c.b << " vs " << c.a;
    EXPECT_EQ(Sign(AnsiCompareStr(c.a, c.b)), c.str) << c.a << " vs " << c.b;
    EXPECT_EQ(Sign(AnsiCompareStr(c.b, c.a)), -c.str) << c.b << " vs " << c.a;
  }
  EXPECT_TRUE(AnsiSameText("\xC3\x84rger", "\xC3\xA4RGER"));
  EXPECT_FALSE(AnsiSameStr("a", "A"));

  // Primary order is by letter, case is only a tie-break: "Eagle" sorts before "echo" because "a"
  // < "c", while "apple" precedes "Apple".
  std::vector<std::string> words = {"zebra", "\xC3\x89lan", "apple", "Eagle", "echo", "Apple"};
  std::stable_sort(words.begin(), words.end(), [](const std::string& x, const std::string& y) {
    return AnsiCompareStr(x, y) < 0;
  });
  EXPECT_EQ(words, (std::vector<std::string>{"apple", "Apple", "Eagle", "echo", "\xC3\x89lan", "zebra"}));
}

TEST(SysUtilsStrings, TrimAndQuote) {
  // Every character <= ' ' is trimmed, control characters such as \x01 included.
  EXPECT_EQ(Trim(" \t\r\n x y \x01"), "x y");
  EXPECT_EQ(TrimLeft("  x  "), "x  ");
  EXPECT_EQ(TrimRight("  x  "), "  x");
  EXPECT_EQ(Trim("   "), "");
  EXPECT_EQ(Trim("\xC2\xA0x"), "\xC2\xA0x");  // only characters <= ' '

  // Embedded quote characters are doubled inside the added quotes.
  EXPECT_EQ(QuotedStr("it's"), "'it''s'");
  EXPECT_EQ(QuotedStr(""), "''");
  EXPECT_EQ(AnsiQuotedStr("say \"x\"", '"'), "\"say \"\"x\"\"\"");

  struct Case {
    const char* src;
    size_t start;
    const char* result;
    size_t end;
  } cases[] = {
      {"'abc' rest", 0, "abc", 5},
      {"'it''s'", 0, "it's", 7},
      {"x'a'", 1, "a", 4},
      {"'open", 0, "open", 5},
      {"''", 0, "", 2},
      {"abc", 0, "", 0},   // not at a quote: nothing read
      {"'a'", 7, "", 7},   // beyond the end: nothing read
  };
  // pos is a 0-based in/out offset that ends just past the closing quote, or at the end for an
  // unterminated string; it is left unchanged when nothing is read.
  for (const Case& c : cases) {
    size_t pos = c.start;
    EXPECT_EQ(AnsiExtractQuotedStr(c.src, pos, '\''), c.result) << c.src;
    EXPECT_EQ(pos, c.end) << c.src;
  }
  EXPECT_EQ(AnsiDequotedStr("'a''b'", '\''), "a'b");
  EXPECT_EQ(AnsiDequotedStr("plain", '\''), "plain");
  // Text follows the closing quote, so the string is not one quoted item and comes back unchanged.
  EXPECT_EQ(AnsiDequotedStr("'a' b", '\''), "'a' b");
}

TEST(SysUtilsStrings, StringReplace) {
  struct Case {
    const char* s;
    const char* oldPattern;
    const char* newPattern;
    TReplaceFlags flags;
    const char* result;
  } cases[] = {
      {"a-b-c", "-", "+", {}, "a+b-c"},
      {"a-b-c", "-", "+", {rfReplaceAll}, "a+b+c"},
      {"aaa", "a", "aa", {rfReplaceAll}, "aaaaaa"},          // replacements are not searched again
      {"Hello hello HELLO", "hello", "bye", {rfReplaceAll}, "Hello bye HELLO"},
      {"Hello hello HELLO", "hello", "bye", {rfReplaceAll, rfIgnoreCase}, "bye bye bye"},
      {"Hello hello", "HELLO", "x", {rfIgnoreCase}, "x hello"},
      {"\xC3\x89T\xC3\x89 \xC3\xA9t\xC3\xA9", "\xC3\xA9t\xC3\xA9", "summer", {rfReplaceAll, rfIgnoreCase},
       "summer summer"},
      {"abc", "", "x", {rfReplaceAll}, "abc"},                // empty pattern: nothing to replace
      {"abc", "abc", "", {}, ""},
      {"abcabc", "bc", "", {rfReplaceAll}, "aa"},
      {"x", "xyz", "q", {}, "x"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(StringReplace(c.s, c.oldPattern, c.newPattern, c.flags), c.result) << c.s << " / " << c.oldPattern;
}

TEST(SysUtilsStrings, PositionsAreOneBased) {
  // Positions count from 1 and 0 means not found; an offset of 0 or past the end also yields 0.
  EXPECT_EQ(Pos("b", "abcb"), 2);
  EXPECT_EQ(Pos("b", "abcb", 3), 4);
  EXPECT_EQ(Pos("z", "abc"), 0);
  EXPECT_EQ(Pos("", "abc"), 0);
  EXPECT_EQ(Pos("a", ""), 0);
  EXPECT_EQ(Pos("a", "abc", 0), 0);
  EXPECT_EQ(Pos("a", "abc", 9), 0);
  // Of '/' and '.', the last one in "/usr/lib/x.so" is the dot, the 11th character.
  EXPECT_EQ(LastDelimiter("/.", "/usr/lib/x.so"), 11);
  EXPECT_EQ(LastDelimiter("\\", "abc"), 0);
  EXPECT_TRUE(IsDelimiter(",;", "a;b", 2));
  EXPECT_FALSE(IsDelimiter(",;", "a;b", 1));
  EXPECT_FALSE(IsDelimiter(",;", "a;b", 4));
  EXPECT_FALSE(IsDelimiter(",;", "a;b", 0));
  EXPECT_EQ(StringOfChar('*', 3), "***");
  EXPECT_EQ(StringOfChar('*', -2), "");
  // Counts characters, not bytes: the sequences of 1, 2, 3 and 4 bytes give 4; a lone lead byte
  // counts as one character.
  EXPECT_EQ(Utf8Length("a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"), 4);
  EXPECT_EQ(Utf8Length("\xC3"), 1);
}

TEST(SysUtilsStrings, AdjustLineBreaks) {
  struct Case {
    const char* s;
    const char* crlf;
    const char* lf;
  } cases[] = {
      {"a\nb", "a\r\nb", "a\nb"},
      {"a\rb", "a\r\nb", "a\nb"},
      {"a\r\nb", "a\r\nb", "a\nb"},
      {"a\n\rb", "a\r\nb", "a\nb"},
      {"a\n\nb", "a\r\n\r\nb", "a\n\nb"},
      {"a\r\rb", "a\r\n\r\nb", "a\n\nb"},
      {"\r\n\n", "\r\n\r\n", "\n\n"},
      {"none", "none", "none"},
  };
  for (const Case& c : cases) {
    // CR, LF, CRLF and LFCR each become one break, while a repeated CR or LF becomes two.
    EXPECT_EQ(AdjustLineBreaks(c.s), c.crlf);
    EXPECT_EQ(AdjustLineBreaks(c.s, tlbsLF), c.lf);
  }
}

TEST(SysUtilsStrings, WrapText) {
  struct Case {
    const char* line;
    int maxCol;
    const char* result;
  } cases[] = {
      {"The rain in Spain falls mainly on the plain.", 42, "The rain in Spain falls mainly on the \r\nplain."},
      {"short", 10, "short"},
      {"aaaa bbbb cccc", 5, "aaaa \r\nbbbb \r\ncccc"},
      {"averyveryverylongword next", 5, "averyveryverylongword \r\nnext"},   // a long word stays whole
      {"one-two-three", 5, "one-\r\ntwo-\r\nthree"},
      {"say 'do not break here' ok", 6, "say \r\n'do not break here' \r\nok"},
      {"line one\r\nline two", 12, "line one\r\nline two"},               // an existing break resets the column
      {"\xC3\xA9 \xC3\xA9 \xC3\xA9", 5, "\xC3\xA9 \xC3\xA9 \xC3\xA9"},  // columns are characters
      {"\xC3\xA9\xC3\xA9\xC3\xA9 xx", 4, "\xC3\xA9\xC3\xA9\xC3\xA9 \r\nxx"},
      {"ends with space ", 15, "ends with space "},
  };
  // "The rain in Spain falls mainly on the " is 38 characters, and adding "plain." would make 44 >
  // 42, so the break comes after the last space, which stays at the end of the line.
  for (const Case& c : cases) EXPECT_EQ(WrapText(c.line, c.maxCol), c.result) << c.line;
  // This overload takes its own break text "|", break characters " " and width 2, so each letter
  // ends up on a line of its own.
  EXPECT_EQ(WrapText("a b c d", "|", " ", 2), "a |b |c |d");
}

// ---------------------------------------------------------------------------
// File names, masks, files, directory search and the program.

TEST(SysUtilsFiles, FileNameParts) {
  // The extension starts at the last dot of the file-name part only, so "dir.d/file" has none, and
  // all of ".bashrc" is its extension, leaving ".bak" after ChangeFileExt.
  struct Case {
    const char* name;
    const char* path;
    const char* dir;
    const char* file;
    const char* ext;
    const char* changed;  // ChangeFileExt(name, ".bak")
  } cases[] = {
      {"/usr/lib/libx.so.1", "/usr/lib/", "/usr/lib", "libx.so.1", ".1", "/usr/lib/libx.so.bak"},
      {"file.txt", "", "", "file.txt", ".txt", "file.bak"},
      {"/file", "/", "/", "file", "", "/file.bak"},
      {"dir.d/file", "dir.d/", "dir.d", "file", "", "dir.d/file.bak"},
      {"dir/", "dir/", "dir", "", "", "dir/.bak"},
      {".bashrc", "", "", ".bashrc", ".bashrc", ".bak"},
      {"a/b.c/d.e", "a/b.c/", "a/b.c", "d.e", ".e", "a/b.c/d.bak"},
      {"name.", "", "", "name.", ".", "name.bak"},
      {"", "", "", "", "", ".bak"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ExtractFilePath(c.name), c.path) << c.name;
    EXPECT_EQ(ExtractFileDir(c.name), c.dir) << c.name;
    EXPECT_EQ(ExtractFileName(c.name), c.file) << c.name;
    EXPECT_EQ(ExtractFileExt(c.name), c.ext) << c.name;
    EXPECT_EQ(ChangeFileExt(c.name, ".bak"), c.changed) << c.name;
    EXPECT_EQ(ExtractFileDrive(c.name), "");
  }
  EXPECT_EQ(ChangeFileExt("a.txt", ""), "a");
  EXPECT_EQ(IncludeTrailingPathDelimiter("a"), "a/");
  EXPECT_EQ(IncludeTrailingPathDelimiter("a/"), "a/");
  EXPECT_EQ(ExcludeTrailingPathDelimiter("a/"), "a");
  EXPECT_EQ(ExcludeTrailingPathDelimiter("a"), "a");
  EXPECT_EQ(ExcludeTrailingPathDelimiter("/"), "/");  // the root stays the root
  // Indexes count from 1: position 2 of "a/b" is the slash.
  EXPECT_TRUE(IsPathDelimiter("a/b", 2));
  EXPECT_FALSE(IsPathDelimiter("a/b", 3));
}

TEST(SysUtilsFiles, ExpandFileName) {
  // Relative names expand against the current directory, which the test support sets to the test
  // directory.
  std::string cwd = GetCurrentDir();
  EXPECT_EQ(cwd, kivtest::TestDir());
  struct Case {
    const char* name;
    std::string expanded;
  } cases[] = {
      {"a/./b/../c", cwd + "/a/c"},
      {"x", cwd + "/x"},
      {".", cwd},
      {"sub/", cwd + "/sub/"},
      {"/x//y/", "/x/y/"},
      {"/..", "/"},
      {"/a/b/../../..", "/"},
      {"/a/./b/.", "/a/b"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(ExpandFileName(c.name), c.expanded) << c.name;
}

TEST(SysUtilsFiles, MatchesMask) {
  struct Case {
    const char* name;
    const char* mask;
    bool ignoringCase;
    bool withCase;
  } cases[] = {
      {"readme.txt", "*.txt", true, true},
      {"README.TXT", "*.txt", true, false},
      {"a.txt", "?.txt", true, true},
      {"ab.txt", "?.txt", false, false},
      {"file1", "file[0-9]", true, true},
      {"fileA", "file[0-9]", false, false},
      {"fileA", "file[!0-9]", true, true},
      {"filex", "file[a-cx]", true, true},
      {"fileX", "file[a-cx]", true, false},
      {"abc", "*", true, true},
      {"", "*", true, true},
      {"", "?", false, false},
      {"abc", "a*c", true, true},
      {"abc", "a*b", false, false},
      {"aXbYc", "a*b*c", true, true},
      {"abc", "*.*", false, false},      // a literal dot is needed
      {"a.b.c", "*.c", true, true},
      {"\xC3\xA9.txt", "?.txt", true, true},  // '?' is one character, not one byte
      {"\xC3\x89.TXT", "\xC3\xA9.*", true, false},
      {"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaab", "*a*a*a*a*a*a*a*a*a*a*c", false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MatchesMask(c.name, c.mask), c.ignoringCase) << c.name << " ~ " << c.mask;
    EXPECT_EQ(MatchesMask(c.name, c.mask, true), c.withCase) << c.name << " ~ " << c.mask << " (case)";
  }
  struct Bad {
    const char* mask;
    const char* message;
  } bad[] = {
      {"[abc", "'[abc' is an invalid mask at (1)"},
      {"x[]", "'x[]' is an invalid mask at (3)"},
      {"[a-]", "'[a-]' is an invalid mask at (4)"},
  };
  for (const Bad& b : bad) {
    try {
      MatchesMask("x", b.mask);
      ADD_FAILURE() << "accepted " << b.mask;
    } catch (const EMaskException& e) {
      EXPECT_EQ(e.Message(), b.message);
    }
  }
}

TEST(SysUtilsFiles, FilesAndDirectories) {
  kivtest::WriteFile("data.txt", "12345");
  EXPECT_TRUE(FileExists("data.txt"));
  EXPECT_FALSE(FileExists("missing.txt"));
  EXPECT_FALSE(FileExists(""));
  EXPECT_FALSE(DirectoryExists("data.txt"));

  // Missing parent levels are created, and a trailing slash is allowed; a path through a plain
  // file fails, while an empty name raises EInOutError instead of returning false.
  EXPECT_TRUE(ForceDirectories("a/b/c/"));
  EXPECT_TRUE(DirectoryExists("a/b/c"));
  EXPECT_FALSE(FileExists("a/b"));
  EXPECT_TRUE(ForceDirectories("a/b"));  // already there
  EXPECT_FALSE(ForceDirectories("data.txt/sub"));
  EXPECT_THROW(ForceDirectories(""), EInOutError);
  EXPECT_FALSE(CreateDir("a"));
  EXPECT_FALSE(RemoveDir("a"));  // not empty
  EXPECT_FALSE(DeleteFile("a/b/c"));  // a directory is not a file
  EXPECT_TRUE(DirectoryExists("a/b/c"));
  EXPECT_TRUE(RemoveDir("a/b/c"));
  EXPECT_FALSE(DirectoryExists("a/b/c"));

  kivtest::WriteFile("other.txt", "keep me");
  // A rename onto an existing file fails and the target keeps its bytes; a move into another
  // directory succeeds.
  EXPECT_FALSE(RenameFile("data.txt", "other.txt"));  // never replaces
  EXPECT_EQ(kivtest::ReadFile("other.txt"), "keep me");
  EXPECT_TRUE(RenameFile("data.txt", "a/moved.txt"));
  EXPECT_FALSE(FileExists("data.txt"));
  EXPECT_EQ(kivtest::ReadFile("a/moved.txt"), "12345");
  EXPECT_FALSE(RenameFile("missing", "x"));
  EXPECT_TRUE(DeleteFile("a/moved.txt"));
  EXPECT_FALSE(DeleteFile("a/moved.txt"));

  EXPECT_TRUE(SetCurrentDir("a"));
  EXPECT_EQ(GetCurrentDir(), kivtest::TestDir() + "/a");
  // A failed change keeps the current directory, so the relative ".." afterwards still returns to
  // the test directory.
  EXPECT_FALSE(SetCurrentDir("no/such/dir"));
  EXPECT_EQ(GetCurrentDir(), kivtest::TestDir() + "/a");
  EXPECT_TRUE(SetCurrentDir(".."));

  EXPECT_GT(DiskFree("."), 0);
  EXPECT_GE(DiskSize("."), DiskFree("."));
  EXPECT_EQ(DiskFree("/no/such/place"), -1);
}

TEST(SysUtilsFiles, FileTimes) {
  kivtest::WriteFile("stamped", "x");
  double age = 0;
  ASSERT_TRUE(FileAge("stamped", age));
  EXPECT_GT(age, 40000.0);  // some time this century
  double wanted = EncodeDateTime(2001, 7, 14, 9, 30, 15, 250);
  EXPECT_EQ(FileSetDate("stamped", wanted), 0);
  // One millisecond is about 1.16e-8 days, so the 1e-8 tolerance is a little under a millisecond.
  EXPECT_NEAR(FileAge("stamped"), wanted, 1e-8);  // within a millisecond
  // FileSetDate returns an errno value: 0 on success, ENOENT for a missing file, EINVAL for a NaN
  // date; FileAge returns -1 for a missing file.
  EXPECT_EQ(FileSetDate("missing", wanted), ENOENT);
  EXPECT_EQ(FileAge("missing"), -1);
  EXPECT_EQ(FileSetDate("stamped", std::nan("")), EINVAL);
}

TEST(SysUtilsFiles, TemporaryFiles) {
  // Each call creates its file, so two calls in a row get different names, each starting with the
  // prefix.
  std::string a = GetTempFileName(kivtest::TestDir(), "pre");
  std::string b = GetTempFileName(kivtest::TestDir(), "pre");
  EXPECT_NE(a, b);
  EXPECT_TRUE(FileExists(a));
  EXPECT_EQ(ExtractFilePath(a), kivtest::TestDir() + "/");
  EXPECT_EQ(ExtractFileName(a).rfind("pre", 0), 0u);
  EXPECT_THROW(GetTempFileName(kivtest::TestPath("no/such/dir")), EInOutError);

  std::string saved = GetEnvironmentVariable("TMPDIR");
  // Whether TMPDIR was set is tracked separately, so an unset variable is not restored as an empty
  // one.
  bool had = getenv("TMPDIR") != nullptr;
  setenv("TMPDIR", kivtest::TestDir().c_str(), 1);
  EXPECT_EQ(GetTempDir(), kivtest::TestDir() + "/");
  EXPECT_EQ(ExtractFilePath(GetTempFileName()), kivtest::TestDir() + "/");
  unsetenv("TMPDIR");
  EXPECT_EQ(GetTempDir(), "/tmp/");
  if (had) setenv("TMPDIR", saved.c_str(), 1);
}

TEST(SysUtilsFiles, FindFirstAndFindNext) {
  kivtest::WriteFile("b.txt", "0123456789");
  kivtest::WriteFile("a.TXT", "");
  kivtest::WriteFile("c.dat", "c");
  kivtest::WriteFile(".hidden.txt", "h");
  ASSERT_TRUE(CreateDir("sub"));
  // Collects names until FindFirst or FindNext returns nonzero, then closes the search; the
  // expected lists are in name order.
  auto find = [](const std::string& path, int32_t attr) {
    std::vector<std::string> names;
    TSearchRec sr;
    for (int r = FindFirst(path, attr, sr); r == 0; r = FindNext(sr)) names.push_back(sr.Name);
    FindClose(sr);
    return names;
  };
  // "*.txt" matches "a.TXT" regardless of case; dot files appear only with faHidden, and
  // directories, "." and ".." included, only with faDirectory.
  EXPECT_EQ(find("*.txt", 0), (std::vector<std::string>{"a.TXT", "b.txt"}));
  EXPECT_EQ(find(kivtest::TestDir() + "/*.txt", faHidden), (std::vector<std::string>{".hidden.txt", "a.TXT", "b.txt"}));
  EXPECT_EQ(find("*.*", 0), (std::vector<std::string>{"a.TXT", "b.txt", "c.dat"}));
  EXPECT_EQ(find("*", faDirectory), (std::vector<std::string>{".", "..", "a.TXT", "b.txt", "c.dat", "sub"}));
  EXPECT_EQ(find("s?b", faDirectory), (std::vector<std::string>{"sub"}));

  TSearchRec sr;
  ASSERT_EQ(FindFirst("b.txt", faAnyFile, sr), 0);
  EXPECT_EQ(sr.Size, 10);
  EXPECT_EQ(sr.Attr & (faDirectory | faArchive), faArchive);
  EXPECT_NEAR(sr.Time, FileAge("b.txt"), 1e-9);
  EXPECT_EQ(FindNext(sr), ENOENT);
  FindClose(sr);
  // FindNext after FindClose returns ENOENT.
  EXPECT_EQ(FindNext(sr), ENOENT);  // closed: nothing more, no crash

  ASSERT_EQ(FindFirst("sub", faDirectory, sr), 0);
  EXPECT_EQ(sr.Attr & faDirectory, faDirectory);
  EXPECT_EQ(sr.Size, 0);
  EXPECT_EQ(FindFirst("sub", 0, sr), ENOENT);  // directories only when asked
  EXPECT_EQ(FindFirst("*.none", faAnyFile, sr), ENOENT);
  EXPECT_EQ(FindFirst("no/such/dir/*", faAnyFile, sr), ENOENT);
  // A malformed mask raises EMaskException rather than returning an error code.
  EXPECT_THROW(FindFirst("[x", faAnyFile, sr), EMaskException);

  if (geteuid() != 0) {  // the super-user may write anything
    ::chmod("c.dat", 0444);
    ASSERT_EQ(FindFirst("c.dat", 0, sr), 0);
    EXPECT_EQ(sr.Attr & faReadOnly, faReadOnly);
  }
}

TEST(SysUtilsFiles, TheProgramAndItsEnvironment) {
  // ParamStr(0) is the absolute path of the program, and indexes outside 0..ParamCount give an
  // empty string.
  EXPECT_EQ(ExtractFileName(ExeName()), "test_platform_core");
  EXPECT_EQ(ExeName()[0], '/');
  EXPECT_EQ(ParamStr(0), ExeName());
  EXPECT_GE(ParamCount(), 0);
  EXPECT_EQ(ParamStr(ParamCount() + 1), "");
  EXPECT_EQ(ParamStr(-1), "");
  // The test environment sets HOME to the test directory; an unset variable reads as an empty
  // string.
  EXPECT_EQ(GetEnvironmentVariable("HOME"), kivtest::TestDir());
  EXPECT_EQ(GetEnvironmentVariable("KIV_SURELY_NOT_SET_ANYWHERE"), "");
}
