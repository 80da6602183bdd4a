// Shared helpers of the test programs: per-test temporary directories and file access.
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace kivtest {

namespace {
// Holds the current test's directory and is empty between tests, when TestPath("a") gives "/a".
std::string gTestDir;
}

void SetTestDir(const std::string& dir) { gTestDir = dir; }

const std::string& TestDir() { return gTestDir; }

std::string TestPath(const std::string& name) { return gTestDir + "/" + name; }

// Reads in binary mode, so CR/LF bytes come back unchanged; a file that cannot be opened throws
// runtime_error.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) throw std::runtime_error("cannot write " + path);
  out << bytes;
}

// True for any entry stat can reach, directories included.
bool FileExists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

std::string ProgramDir() {
  char buffer[4096];
  // readlink writes no terminator, so one byte is kept free for the one set below; if the link
  // cannot be read, "." is returned.
  ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (n <= 0) return ".";
  buffer[n] = 0;
  return std::filesystem::path(buffer).parent_path().string();
}

}  // namespace kivtest
