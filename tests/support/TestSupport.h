// Helpers shared by the test programs.
#pragma once

#include <string>

namespace kivtest {

// The temporary directory the current test runs in (also its working
// directory and HOME); removed after the test.
const std::string& TestDir();

// Path of `name` inside the test directory.
std::string TestPath(const std::string& name);

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& bytes);
bool FileExists(const std::string& path);

// Directory of the running test program.
std::string ProgramDir();

}  // namespace kivtest
