// Peak memory of a piece of work, measured in a child process so that each
// measurement starts from the same state.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>

namespace kivbench {

// The peak resident size of this process in kB (-1 when unknown).
inline long PeakKb() {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
  return -1;
}

// Runs `work` in a child process; returns the child's peak in kB, or -1.
inline long ChildPeakKb(const std::function<bool()>& work) {
  int fd[2];
  if (pipe(fd) != 0) return -1;
  pid_t child = fork();
  if (child == 0) {
    close(fd[0]);
    bool ok = work();
    long peak = PeakKb();
    (void)!write(fd[1], &peak, sizeof peak);
    _exit(ok ? 0 : 1);
  }
  close(fd[1]);
  long peak = -1;
  if (read(fd[0], &peak, sizeof peak) != static_cast<ssize_t>(sizeof peak)) peak = -1;
  close(fd[0]);
  int status = 0;
  waitpid(child, &status, 0);
  return peak;
}

}  // namespace kivbench
