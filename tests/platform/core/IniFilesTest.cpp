// INI files: typed reads and writes, the write-through rewrite that keeps
// everything else in the file, several objects on one file, and refusal of
// bad input.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "platform/core/IniFiles.h"
#include "support/TestSupport.h"

namespace {

using kivtest::ReadFile;
using kivtest::TestPath;
using kivtest::WriteFile;
using plat::TIniFile;
using plat::TMemIniFile;

// Runs the action and returns the message of any EIniFileException it throws, or the text "no
// error" if it returns normally; other exception types escape and fail the test.
std::string ErrorOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const plat::EIniFileException& e) {
    return e.Message();
  }
  return "no error";
}

// Lists the names in the test directory, sorted, so a test can show that a rewrite left no extra
// file such as a temporary behind.
std::vector<std::string> DirEntries() {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(kivtest::TestDir())) names.push_back(e.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// A missing file reads as empty and a read creates nothing. The bare name given here is what
// FileName reports, and the test expects the file to appear at TestPath.
TEST(IniFile, MissingFileReadsAsEmptyAndFirstWriteCreatesIt) {
  TIniFile ini("settings.ini");
  EXPECT_EQ(ini.FileName(), "settings.ini");
  EXPECT_EQ(ini.ReadString("Main", "Name", "none"), "none");
  EXPECT_FALSE(ini.SectionExists("Main"));
  EXPECT_TRUE(ini.ReadSections().empty());
  EXPECT_FALSE(kivtest::FileExists(TestPath("settings.ini")));
  ini.WriteString("Main", "Name", "Kiv");
  // The first write creates the file holding only the header and the entry, each line ended by
  // "\n".
  EXPECT_EQ(ReadFile(TestPath("settings.ini")), "[Main]\nName=Kiv\n");
  ini.WriteInteger("Main", "Count", 3);
  ini.WriteString("Other", "A", "1");
  // A new key goes after the last entry of its existing section, and a new section is appended
  // after one blank separator line.
  EXPECT_EQ(ReadFile(TestPath("settings.ini")), "[Main]\nName=Kiv\nCount=3\n\n[Other]\nA=1\n");
}

// Every value is written through one object and read back through a second object on the same
// file, so each value must survive its text form in the file.
TEST(IniFile, TypedValuesRoundTrip) {
  TIniFile ini(TestPath("typed.ini"));
  // -2147483647 - 1 spells INT32_MIN without the literal 2147483648, which would not fit in an
  // int.
  ini.WriteInteger("S", "Int", -2147483647 - 1);
  ini.WriteBool("S", "Yes", true);
  ini.WriteBool("S", "No", false);
  ini.WriteFloat("S", "Pi", 3.141592653589793);
  ini.WriteFloat("S", "Tiny", 1e-300);
  ini.WriteDate("S", "Date", 45000.75);
  ini.WriteDateTime("S", "Stamp", 45000.5);
  ini.WriteDateTime("S", "Before", -1.25);  // 1899-12-29 06:00
  // 0.5 of a day is noon and 1/86400000 of a day is one millisecond, so this is 12:00:00.250, the
  // text checked at the end of this test.
  ini.WriteTime("S", "Time", 0.5 + 1.0 / 86400000 * 250);
  ini.WriteString("S", "Padded", "  two blanks  ");
  ini.WriteString("S", "Quoted", "\"already quoted\"");
  ini.WriteString("S", "Empty", "");

  TIniFile other(TestPath("typed.ini"));
  EXPECT_EQ(other.ReadInteger("S", "Int", 0), -2147483647 - 1);
  EXPECT_TRUE(other.ReadBool("S", "Yes", false));
  EXPECT_FALSE(other.ReadBool("S", "No", true));
  EXPECT_EQ(other.ReadFloat("S", "Pi", 0), 3.141592653589793);
  EXPECT_EQ(other.ReadFloat("S", "Tiny", 0), 1e-300);
  // WriteDate keeps only the day, so the .75 written above comes back as 45000.0.
  EXPECT_EQ(other.ReadDate("S", "Date", 0), 45000.0);
  EXPECT_EQ(other.ReadDateTime("S", "Stamp", 0), 45000.5);
  // The negative stamp is stored as 1899-12-29 06:00:00, checked below, and must read back as
  // exactly -1.25.
  EXPECT_EQ(other.ReadDateTime("S", "Before", 0), -1.25);
  EXPECT_NEAR(other.ReadTime("S", "Time", 0), 0.5 + 1.0 / 86400000 * 250, 1e-12);
  // Blanks at both ends and surrounding quotes are kept as written, and an empty value still
  // counts as present, so its default is not used.
  EXPECT_EQ(other.ReadString("S", "Padded", ""), "  two blanks  ");
  EXPECT_EQ(other.ReadString("S", "Quoted", ""), "\"already quoted\"");
  EXPECT_EQ(other.ReadString("S", "Empty", "default"), "");
  EXPECT_TRUE(other.ValueExists("S", "Empty"));

  std::string text = ReadFile(TestPath("typed.ini"));
  // Date-times are stored as "YYYY-MM-DD hh:mm:ss", times carry milliseconds, and booleans are
  // stored as 1.
  EXPECT_NE(text.find("Stamp=2023-03-15 12:00:00\n"), std::string::npos) << text;
  EXPECT_NE(text.find("Before=1899-12-29 06:00:00\n"), std::string::npos) << text;
  EXPECT_NE(text.find("Time=12:00:00.250\n"), std::string::npos) << text;
  EXPECT_NE(text.find("Yes=1\n"), std::string::npos) << text;
}

// Reads hand-written text and checks how each stored form converts; any text that does not convert
// gives back the default passed to the read.
TEST(IniFile, ConversionsOfStoredText) {
  WriteFile(TestPath("conv.ini"),
            "[N]\nhex=$1F\nhex2=0x10\nminus1=$FFFFFFFF\nneg=-42\nbig=2147483648\nword=twelve\nspace= 7 \n"
            "float=2.5e3\nplus=+1.5\ncomma=1,5\nbool=2\nboolword=true\n"
            "[D]\ndate=2024-02-29\nbad=2023-02-29\ntime=7:05\ntimeonly=23:59:59.9\nmixed=2024-01-01T10:30:00\n");
  TIniFile ini(TestPath("conv.ini"));
  struct IntCase {
    const char* Key;
    int32_t Expected;
  };
  // "$" and "0x" mark hex. $FFFFFFFF reads as -1 because its 32 bits are taken as signed.
  // 2147483648 is past the int32 range and "twelve" is no number, so both give the default 99.
  // Blanks around 7 are accepted.
  for (IntCase c : {IntCase{"hex", 31}, {"hex2", 16}, {"minus1", -1}, {"neg", -42}, {"big", 99}, {"word", 99},
                    {"space", 7}, {"missing", 99}})
    EXPECT_EQ(ini.ReadInteger("N", c.Key, 99), c.Expected) << c.Key;
  // An exponent and a leading plus sign are accepted in floats.
  EXPECT_EQ(ini.ReadFloat("N", "float", 0), 2500.0);
  EXPECT_EQ(ini.ReadFloat("N", "plus", 0), 1.5);
  EXPECT_EQ(ini.ReadFloat("N", "comma", -1), -1.0);  // not a number in the stored form
  // Any nonzero integer reads as true, so 2 gives true, while the word "true" is no integer and
  // gives back the default false.
  EXPECT_TRUE(ini.ReadBool("N", "bool", false));
  EXPECT_FALSE(ini.ReadBool("N", "boolword", false));  // booleans are stored as integers
  // 2024-02-29 is a real leap day and gives day 45351, but 2023-02-29 does not exist, so its read
  // returns the default -7.
  EXPECT_EQ(ini.ReadDate("D", "date", 0), 45351.0);
  EXPECT_EQ(ini.ReadDate("D", "bad", -7), -7.0);
  // 7:05 without seconds is 425 of the 1440 minutes in a day.
  EXPECT_NEAR(ini.ReadTime("D", "time", 0), (7 * 60 + 5) / 1440.0, 1e-12);
  // A time alone read as a date-time is day 0 plus a fraction; 23:59:59.9 falls 100 ms short of a
  // whole day.
  EXPECT_NEAR(ini.ReadDateTime("D", "timeonly", 0), (86400000 - 100) / 86400000.0, 1e-12);
  // ReadDateTime accepts the "T" separator, giving day 45292 plus 10.5/24 for 10:30. ReadTime
  // refuses the same text and returns its default.
  EXPECT_NEAR(ini.ReadDateTime("D", "mixed", 0), 45292 + 10.5 / 24, 1e-9);
  EXPECT_EQ(ini.ReadTime("D", "mixed", -1), -1.0);
}

// Section and key names match in any case, and a write replaces the value on the existing line.
TEST(IniFile, NamesCompareWithoutCase) {
  WriteFile(TestPath("case.ini"), "[Window Position]\nLeft=10\n");
  TIniFile ini(TestPath("case.ini"));
  EXPECT_EQ(ini.ReadInteger("WINDOW POSITION", "left", 0), 10);
  EXPECT_TRUE(ini.SectionExists("window position"));
  EXPECT_TRUE(ini.ValueExists("Window Position", "LEFT"));
  ini.WriteInteger("window POSITION", "LEFT", 20);
  // The spelling in the file stays.
  EXPECT_EQ(ReadFile(TestPath("case.ini")), "[Window Position]\nLeft=20\n");
}

// The rewrite must keep the UTF-8 byte-order mark, the comment and blank lines, CRLF line ends,
// and the exact spacing of lines it does not change; blanks around the key and value of Alpha are
// not part of them.
TEST(IniFile, RewriteKeepsCommentsOrderAndLineEnds) {
  const std::string original =
      "\xEF\xBB\xBF; settings of the demo\r\n"
      "[First]\r\n"
      "  Alpha = 1   \r\n"
      "Beta=two ; not a comment\r\n"
      "\r\n"
      "# the second section\r\n"
      "[Second]\r\n"
      "Gamma=3\r\n";
  WriteFile(TestPath("keep.ini"), original);
  TIniFile ini(TestPath("keep.ini"));
  EXPECT_EQ(ini.ReadString("First", "Alpha", ""), "1");
  // A ';' after a value is part of the value, not a comment.
  EXPECT_EQ(ini.ReadString("First", "Beta", ""), "two ; not a comment");
  // The new key is placed after the last entry of [First], before the blank line between the
  // sections, and ends with CRLF like its neighbours.
  ini.WriteString("First", "New", "n");
  ini.WriteString("Second", "Gamma", "33");
  EXPECT_EQ(ReadFile(TestPath("keep.ini")),
            "\xEF\xBB\xBF; settings of the demo\r\n"
            "[First]\r\n"
            "  Alpha = 1   \r\n"
            "Beta=two ; not a comment\r\n"
            "New=n\r\n"
            "\r\n"
            "# the second section\r\n"
            "[Second]\r\n"
            "Gamma=33\r\n");
  // Delete and erase also match names in any case. Erasing [Second] removes its header and entry,
  // but the comment line above the header stays and becomes the file's last line.
  ini.DeleteKey("first", "alpha");
  ini.EraseSection("SECOND");
  EXPECT_EQ(ReadFile(TestPath("keep.ini")),
            "\xEF\xBB\xBF; settings of the demo\r\n[First]\r\nBeta=two ; not a comment\r\nNew=n\r\n\r\n"
            "# the second section\r\n");
  EXPECT_EQ(ini.ReadSections(), std::vector<std::string>{"First"});
}

// [a] repeats [A] in another case, so both blocks form one section. Keys are listed once in
// first-seen order, and x and X are the same key.
TEST(IniFile, SectionListsAndDuplicates) {
  WriteFile(TestPath("list.ini"), "[A]\nx=1\ny=2\nX=3\n[B]\n[a]\nz=4\ny=5\n");
  TIniFile ini(TestPath("list.ini"));
  EXPECT_EQ(ini.ReadSections(), (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(ini.ReadSection("a"), (std::vector<std::string>{"x", "y", "z"}));
  // For a repeated key the first line's value is the one read: x=1 rather than X=3, and y=2 rather
  // than y=5.
  EXPECT_EQ(ini.ReadSectionValues("A"), (std::vector<std::string>{"x=1", "y=2", "z=4"}));
  EXPECT_TRUE(ini.SectionExists("B"));
  // A section with a header but no entries still exists.
  EXPECT_TRUE(ini.ReadSection("B").empty());
  // Deleting a key removes every line of it, so no older duplicate shows up.
  ini.DeleteKey("A", "x");
  EXPECT_FALSE(ini.ValueExists("A", "x"));
  // Erasing A removes both the [A] and the [a] blocks, leaving only the empty [B].
  ini.EraseSection("A");
  EXPECT_EQ(ReadFile(TestPath("list.ini")), "[B]\n");

  // Any type with Clear and Add can take the section names; the "stale" item shows that the list
  // is cleared before it is filled.
  struct List {
    std::vector<std::string> Items{"stale"};
    void Clear() { Items.clear(); }
    void Add(const std::string& s) { Items.push_back(s); }
  } list;
  ini.ReadSections(list);
  EXPECT_EQ(list.Items, std::vector<std::string>{"B"});
}

// Each object notices when the file has changed and reads it again, so writes through one object
// are seen by the other and nothing written in between is lost.
TEST(IniFile, SeveralObjectsOnOneFileStayConsistent) {
  std::string path = TestPath("shared.ini");
  TIniFile a(path), b(path);
  a.WriteString("S", "K", "1");
  EXPECT_EQ(b.ReadString("S", "K", ""), "1");
  // Same size, written within the same instant: still seen.
  b.WriteString("S", "K", "2");
  EXPECT_EQ(a.ReadString("S", "K", ""), "2");
  a.WriteString("S", "L", "x");
  b.WriteString("S", "M", "y");  // b starts from a's latest contents
  EXPECT_EQ(ReadFile(path), "[S]\nK=2\nL=x\nM=y\n");
  // A change by another program (here: by hand) is seen too.
  WriteFile(path, "[S]\nK=changed outside\n");
  // b also drops L, which the outside rewrite removed.
  EXPECT_EQ(a.ReadString("S", "K", ""), "changed outside");
  EXPECT_FALSE(b.ValueExists("S", "L"));
}

// A write through a symbolic link changes the target file and keeps it a plain 0640 file, the link
// stays a link, and only these two names remain in the directory.
TEST(IniFile, AtomicRewriteKeepsPermissionsLinksAndLeavesNoTemporaries) {
  std::string path = TestPath("perm.ini");
  WriteFile(path, "[S]\nK=1\n");
  ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
  ASSERT_EQ(::symlink("perm.ini", TestPath("link.ini").c_str()), 0);
  TIniFile ini(TestPath("link.ini"));
  ini.WriteString("S", "K", "2");
  struct stat st;
  ASSERT_EQ(::lstat(TestPath("link.ini").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_EQ(ReadFile(path), "[S]\nK=2\n");
  EXPECT_EQ(DirEntries(), (std::vector<std::string>{"link.ini", "perm.ini"}));
}

TEST(IniFile, FailedWriteRaisesAndChangesNothing) {
  std::string path = TestPath("limited.ini");
  WriteFile(path, "[S]\nK=1\n");
  TIniFile ini(path);
  // A file size limit makes the rewrite fail half-way, for any user.
  struct rlimit old;
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
  // By default SIGXFSZ ends the process when the size limit is crossed; with it ignored, the write
  // instead fails with EFBIG, reported as "File too large".
  struct sigaction ignore = {}, previous = {};
  ignore.sa_handler = SIG_IGN;
  ::sigaction(SIGXFSZ, &ignore, &previous);
  struct rlimit small = old;
  // The 4096-byte limit is below the 10000-byte value, so the rewrite fails part of the way
  // through.
  small.rlim_cur = 4096;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  // The old limit and signal action are put back right after the write, before any assertion, so
  // later tests run without the limit.
  std::string error = ErrorOf([&] { ini.WriteString("S", "Big", std::string(10000, 'x')); });
  ::setrlimit(RLIMIT_FSIZE, &old);
  ::sigaction(SIGXFSZ, &previous, nullptr);
  EXPECT_EQ(error.find("Cannot write to INI file \"" + path + "\": File too large"), 0u) << error;
  // After the failure, the object's view, the file's text and the directory are all as they were
  // before the write.
  EXPECT_FALSE(ini.ValueExists("S", "Big"));
  EXPECT_EQ(ReadFile(path), "[S]\nK=1\n");
  EXPECT_EQ(DirEntries(), std::vector<std::string>{"limited.ini"});  // no temporary file left behind
}

// A forked child and the parent each write 40 keys to the same file at the same time; both
// sections must end with all 40 keys, so no read-modify-write may drop the other process's
// entries.
TEST(IniFile, WritersInTwoProcessesLoseNothing) {
  std::string path = TestPath("race.ini");
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  // The child leaves with _exit, skipping the atexit handlers it copied from the parent; status 1
  // reports any exception it caught.
  if (child == 0) {
    int status = 0;
    try {
      TIniFile ini(path);
      for (int i = 0; i < 40; ++i) ini.WriteInteger("Child", "K" + std::to_string(i), i);
    } catch (...) {
      status = 1;
    }
    ::_exit(status);
  }
  TIniFile ini(path);
  for (int i = 0; i < 40; ++i) ini.WriteInteger("Parent", "K" + std::to_string(i), i);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  TIniFile check(path);
  EXPECT_EQ(check.ReadSection("Child").size(), 40u);
  EXPECT_EQ(check.ReadSection("Parent").size(), 40u);
  EXPECT_EQ(check.ReadInteger("Child", "K39", 0), 39);
}

// Reading with a missing folder gives the default, but a write raises, and the message carries the
// operating system's error text.
TEST(IniFile, WriteIntoMissingFolderRaises) {
  TIniFile ini(TestPath("no/such/folder/x.ini"));
  EXPECT_EQ(ini.ReadString("S", "K", "d"), "d");
  std::string error = ErrorOf([&] { ini.WriteString("S", "K", "v"); });
  EXPECT_NE(error.find("Cannot write to INI file"), std::string::npos) << error;
  EXPECT_NE(error.find("No such file or directory"), std::string::npos) << error;
}

// Each bad text must give exactly "Error in INI file", the path and the line number with the
// reason; a write must fail and leave the file's bytes unchanged, and loading the file into a
// TMemIniFile must raise too.
TEST(IniFile, BinaryInputIsRefusedNamingFileAndLine) {
  struct Case {
    std::string Text;
    const char* Error;
  };
  // The explicit length 10 keeps the NUL bytes that a plain literal would end at.
  const Case cases[] = {
      {std::string("[S]\nk=a\0b\n", 10), "line 2: NUL byte (binary data)"},
      {std::string("\x7F" "ELF\x02\x01\x01\0\0\0", 10), "line 1: NUL byte (binary data)"},
      {"[S]\nk=a\rb\n", "line 2: carriage return inside the line"},
  };
  for (const Case& c : cases) {
    std::string path = TestPath("bad.ini");
    WriteFile(path, c.Text);
    TIniFile ini(path);
    std::string error = ErrorOf([&] { ini.ReadString("S", "k", ""); });
    EXPECT_EQ(error, "Error in INI file \"" + path + "\", " + c.Error) << c.Text;
    // A bad file is never overwritten.
    EXPECT_NE(ErrorOf([&] { ini.WriteString("S", "k", "x"); }), "no error");
    EXPECT_EQ(ReadFile(path), c.Text);
    EXPECT_NE(ErrorOf([&] { TMemIniFile mem(path); }), "no error");
  }
  // Well-formed odd cases.
  WriteFile(TestPath("ok.ini"), "[S] ; comment\n\t\n  ; indented comment\nk==v\n[T]\nno final newline=1");
  TIniFile ok(TestPath("ok.ini"));
  EXPECT_EQ(ok.ReadString("S", "k", ""), "=v");
  EXPECT_EQ(ok.ReadString("T", "no final newline", ""), "1");
}

TEST(IniFile, LinesThatAreNoEntrySkippedAndKeptOnWriting) {
  // Each text holds one line that is no entry between readable ones; the
  // keys around it read, and a write elsewhere keeps it where it was.
  const std::string cases[] = {
      "/** block\n * comment\n */\n",
      "just words\n",
      "=value\n",
      "[Open\n",
      "[]\n",
  };
  for (const std::string& odd : cases) {
    SCOPED_TRACE(odd);
    std::string path = TestPath("odd.ini");
    // The odd line sits between keys a and b of [S], and the write changes only the line in [T].
    std::string text = "[S]\na=1\n" + odd + "b=2\n[T]\nc=3\n";
    WriteFile(path, text);
    TIniFile ini(path);
    EXPECT_EQ(ini.ReadString("S", "a", ""), "1");
    EXPECT_EQ(ini.ReadString("S", "b", ""), "2");
    EXPECT_EQ(ini.ReadString("T", "c", ""), "3");
    ini.WriteString("T", "c", "4");
    EXPECT_EQ(ReadFile(path), "[S]\na=1\n" + odd + "b=2\n[T]\nc=4\n");
  }
  // An entry before the first section gives no key and stays; text after
  // a section's ']' is ignored.
  std::string path = TestPath("head.ini");
  WriteFile(path, "stray=1\n[S] trailing\nk=v\n");
  // TMemIniFile parses the same way, and UpdateFile writes back the stray entry and the header
  // text that come before the changed line.
  TMemIniFile mem(path);
  EXPECT_EQ(mem.ReadSections(), std::vector<std::string>{"S"});
  EXPECT_EQ(mem.ReadString("S", "k", ""), "v");
  mem.WriteString("S", "k", "w");
  mem.UpdateFile();
  EXPECT_EQ(ReadFile(path), "stray=1\n[S] trailing\nk=w\n");
}

TEST(IniFile, UnchangedLinesAreWrittenBackByteForByte) {
  // Mixed line ends, a UTF-8 mark and no final line end survive a rewrite
  // of another key; a line added after the last one gets the file's end.
  std::string path = TestPath("ends.ini");
  WriteFile(path, "\xEF\xBB\xBF[S]\r\nk=1\nl=2\r\n[T]\r\nm=3");
  TIniFile ini(path);
  // The changed line keeps its own "\n" end while the lines around it keep "\r\n".
  ini.WriteString("S", "k", "9");
  EXPECT_EQ(ReadFile(path), "\xEF\xBB\xBF[S]\r\nk=9\nl=2\r\n[T]\r\nm=3");
  ini.WriteString("T", "n", "4");
  // The unended last line m=3 gains a CRLF before n=4 is appended, and n=4 ends with CRLF as well.
  EXPECT_EQ(ReadFile(path), "\xEF\xBB\xBF[S]\r\nk=9\nl=2\r\n[T]\r\nm=3\r\nn=4\r\n");
}

TEST(IniFile, Utf16FilesReadAndWriteBackInTheirEncoding) {
  // Builds UTF-16 bytes: the byte-order mark for the chosen order, then each 16-bit unit as two
  // bytes in that order. The character beyond the basic plane is already a surrogate pair in the
  // u16string.
  auto utf16 = [](const std::u16string& text, bool bigEndian) {
    std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (char16_t u : text) {
      char hi = static_cast<char>(u >> 8), lo = static_cast<char>(u & 0xFF);
      bytes += bigEndian ? hi : lo;
      bytes += bigEndian ? lo : hi;
    }
    return bytes;
  };
  for (bool bigEndian : {false, true}) {
    SCOPED_TRACE(bigEndian ? "big endian" : "little endian");
    std::string path = TestPath("wide.ini");
    // With a block comment, a character beyond the basic plane, and a lone
    // surrogate, which must come back as the same unit.
    const std::u16string text = u"; \u00DCbersicht\r\n/* note */\r\n[Pr\u00FCfung]\r\nName=Gr\u00F6\u00DFe \U0001F600\r\n"
                                u"Odd=\xD800x\r\n";
    const std::string bytes = utf16(text, bigEndian);
    WriteFile(path, bytes);
    {
      TMemIniFile mem(path);
      // The API takes and returns UTF-8; these literals are the UTF-8 forms of the section name
      // and value written in the text above.
      EXPECT_EQ(mem.ReadString("Pr\xC3\xBC" "fung", "Name", ""), "Gr\xC3\xB6\xC3\x9F" "e \xF0\x9F\x98\x80");
      // UpdateFile without changes must give back the same bytes, the lone surrogate included.
      mem.UpdateFile();
      EXPECT_EQ(ReadFile(path), bytes);
    }
    TIniFile ini(path);
    ini.WriteString("Pr\xC3\xBC" "fung", "Size", "\xE2\x82\xAC 5");
    // The added line is encoded in the file's own byte order and ends with CRLF.
    EXPECT_EQ(ReadFile(path), utf16(text + u"Size=\u20AC 5\r\n", bigEndian));
    EXPECT_EQ(TIniFile(path).ReadString("Pr\xC3\xBC" "fung", "Size", ""), "\xE2\x82\xAC 5");
  }
}

TEST(IniFile, OversizedFileIsRefused) {
  std::string path = TestPath("big.ini");
  {
    std::string chunk = "[S]\n" + std::string(1024 * 1024, ';') + "\n";
    std::string data;
    while (static_cast<int64_t>(data.size()) <= plat::MaxIniFileSize) data += chunk;
    WriteFile(path, data);
  }
  TIniFile ini(path);
  std::string error = ErrorOf([&] { ini.ReadString("S", "k", ""); });
  EXPECT_NE(error.find("INI file \"" + path + "\" is too large"), std::string::npos) << error;
}

// Each pair cannot be stored: an empty name, "]" or a line break in the section name, or a key
// that is empty, holds "=" or a line break, or starts with ';', '#' or '['; each write must raise.
TEST(IniFile, UnstorableNamesAndValuesAreRefused) {
  TIniFile ini(TestPath("names.ini"));
  const std::pair<const char*, const char*> bad[] = {
      {"", "k"}, {"S]", "k"}, {"S\n", "k"}, {"S", ""}, {"S", "a=b"}, {"S", ";k"}, {"S", "#k"}, {"S", "[k"}, {"S", "k\n"},
  };
  for (const auto& [section, key] : bad)
    EXPECT_NE(ErrorOf([&] { ini.WriteString(section, key, "v"); }), "no error") << section << "/" << key;
  EXPECT_NE(ErrorOf([&] { ini.WriteString("S", "k", "line\nbreak"); }).find("line break"), std::string::npos);
  EXPECT_NE(ErrorOf([&] { ini.WriteString("S", "k", std::string("nul\0", 4)); }), "no error");
  // None of the refused writes created the file.
  EXPECT_FALSE(kivtest::FileExists(TestPath("names.ini")));
}

// Writes to a TMemIniFile change only memory until UpdateFile, which keeps the head comment and
// follows the same placement rules as the file writes above.
TEST(MemIniFile, ChangesStayInMemoryUntilUpdateFile) {
  std::string path = TestPath("mem.ini");
  WriteFile(path, "; head\n[S]\nK=1\n");
  TMemIniFile mem(path);
  mem.WriteString("S", "K", "2");
  mem.WriteString("T", "L", "3");
  EXPECT_EQ(ReadFile(path), "; head\n[S]\nK=1\n");
  EXPECT_EQ(mem.ReadString("S", "K", ""), "2");
  mem.UpdateFile();
  EXPECT_EQ(ReadFile(path), "; head\n[S]\nK=2\n\n[T]\nL=3\n");
  TIniFile ini(path);
  EXPECT_EQ(ini.ReadString("T", "L", ""), "3");

  // SetText replaces the whole content; a refused text raises and leaves the previous content in
  // place.
  mem.SetText("[X]\ny=1\n");
  EXPECT_EQ(mem.ReadSections(), std::vector<std::string>{"X"});
  EXPECT_NE(ErrorOf([&] { mem.SetText(std::string("[X\0\n", 4)); }).find("line 1: NUL byte"), std::string::npos);
  EXPECT_EQ(mem.Text(), "[X]\ny=1\n");
  mem.Clear();
  EXPECT_EQ(mem.Text(), "");
  // With an empty file name UpdateFile has nowhere to write and raises.
  TMemIniFile unnamed("");
  EXPECT_NE(ErrorOf([&] { unnamed.UpdateFile(); }), "no error");
}

}  // namespace
