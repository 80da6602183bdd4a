// Test main: every test runs in a fresh temporary directory that is also its
// working directory and HOME, so no test touches the user's files or a fixed
// path, and tests can run in parallel.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace kivtest {
void SetTestDir(const std::string& dir);
}

namespace {

class TempDirListener : public testing::EmptyTestEventListener {
public:
  void OnTestStart(const testing::TestInfo&) override {
    const char* base = getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/kivtest-XXXXXX";
    std::string buffer = pattern;
    if (mkdtemp(buffer.data()) == nullptr) {
      perror("mkdtemp");
      abort();
    }
    fDir = buffer;
    if (fOriginalCwd.empty()) fOriginalCwd = std::filesystem::current_path().string();
    std::filesystem::current_path(fDir);
    setenv("HOME", fDir.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (fDir + "/.config").c_str(), 1);
    setenv("XDG_DATA_HOME", (fDir + "/.local/share").c_str(), 1);
    kivtest::SetTestDir(fDir);
  }
  void OnTestEnd(const testing::TestInfo& info) override {
    std::filesystem::current_path(fOriginalCwd);
    std::error_code ec;
    if (info.result()->Passed() || getenv("KIV_KEEP_TEST_DIRS") == nullptr) std::filesystem::remove_all(fDir, ec);
    kivtest::SetTestDir("");
  }

private:
  std::string fDir;
  std::string fOriginalCwd;
};

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  testing::UnitTest::GetInstance()->listeners().Append(new TempDirListener);
  return RUN_ALL_TESTS();
}
