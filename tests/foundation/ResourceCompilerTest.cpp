// The resource compiler refuses bad resource lists and string tables with
// the file and line, so a build never embeds half a table.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>

#include "support/TestSupport.h"

namespace {

// Status -1 means popen failed or the tool did not exit normally. Output holds stdout and stderr
// merged by 2>&1.
struct TRun {
  int Status = -1;
  std::string Output;
};

// Writes the list, runs kiv_rescomp with a fixed output path and symbol, and collects all output.
// fgets keeps the newlines, so the text can be compared exactly.
TRun Compile(const std::string& list) {
  kivtest::WriteFile(kivtest::TestPath("list.rlist"), list);
  std::string command = kivtest::ProgramDir() + "/kiv_rescomp --list " + kivtest::TestPath("list.rlist") +
                        " --output " + kivtest::TestPath("out.cpp") + " --symbol kivResources_test 2>&1";
  TRun run;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return run;
  char buffer[512];
  while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) run.Output += buffer;
  int status = ::pclose(pipe);
  run.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

// Every bad case must exit with status 1 and print one "rescomp: file:line: reason" line. No
// out.cpp may be written. A duplicate string id cites both lines.
TEST(ResourceCompiler, RefusesBadInputNamingFileAndLine) {
  kivtest::WriteFile(kivtest::TestPath("a.bin"), "abc");
  struct Case {
    std::string List;
    std::string Strings;
    std::string Error;
  };
  const std::string list = kivtest::TestPath("list.rlist");
  const std::string strs = kivtest::TestPath("s.str");
  const Case cases[] = {
      {"A RCDATA a.bin extra\n", "", list + ":1: NAME KIND path expected"},
      {"# c\nA@ RCDATA a.bin\n", "", list + ":2: invalid resource name \"A@\""},
      {"A RCDATA missing.bin\n", "", list + ":1: cannot read \"" + kivtest::TestPath("missing.bin") + "\""},
      {"A RCDATA a.bin\na rcdata a.bin\n", "", list + ":2: resource A of kind RCDATA is listed twice"},
      {"A RCDATA \"a.bin\n", "", list + ":1: unterminated quoted path"},
      {"S STRINGTABLE s.str\n", "1 \"one\"\n\n1 \"again\"\n", strs + ":3: string 1 is already defined in " + strs + ":1"},
      {"S STRINGTABLE s.str\n", "1 \"open\n", strs + ":1: unterminated text"},
      {"S STRINGTABLE s.str\n", "1 one\n", strs + ":1: quoted text expected after the string id"},
      {"S STRINGTABLE s.str\n", "99999999999 \"x\"\n", strs + ":1: string id out of range"},
      {"S STRINGTABLE s.str\n", "1 \"bad \\q\"\n", strs + ":1: unknown escape \\q"},
      {"S STRINGTABLE s.str\n", "1 \"x\" y\n", strs + ":1: unexpected text after the closing quote"},
      {"S STRINGTABLE s.str\n", "1 \"\xC3\x28\"\n", strs + ":1: text is not valid UTF-8"},
  };
  for (const Case& c : cases) {
    // The strings file is rewritten only for cases that use it.
    if (!c.Strings.empty()) kivtest::WriteFile(strs, c.Strings);
    TRun run = Compile(c.List);
    EXPECT_EQ(run.Status, 1) << c.List;
    EXPECT_EQ(run.Output, "rescomp: " + c.Error + "\n") << c.List;
    EXPECT_FALSE(kivtest::FileExists(kivtest::TestPath("out.cpp")));
  }
  // A good list compiles; the same name under two kinds is two resources.
  kivtest::WriteFile(strs, "# comment\n-7 \"minus \\x41\"\n");
  // The same name A under two kinds yields two entries, each 3 bytes long. The lower-case kind
  // "wave" becomes rkCustom with type "WAVE". The escape \x41 decodes to A, so "minus A" is 7
  // bytes.
  TRun ok = Compile("A RCDATA a.bin\nA BITMAP a.bin\nW wave \"a.bin\"\nS STRINGTABLE s.str\n");
  EXPECT_EQ(ok.Status, 0) << ok.Output;
  std::string out = kivtest::ReadFile(kivtest::TestPath("out.cpp"));
  EXPECT_NE(out.find("{\"A\", ::plat::rkBitmap, \"\", kData0, 3u}"), std::string::npos) << out;
  EXPECT_NE(out.find("{\"A\", ::plat::rkRCData, \"\", kData1, 3u}"), std::string::npos) << out;
  EXPECT_NE(out.find("{\"W\", ::plat::rkCustom, \"WAVE\", kData2, 3u}"), std::string::npos) << out;
  EXPECT_NE(out.find("{-7, \"minus A\", 7u}"), std::string::npos) << out;
}

}  // namespace
