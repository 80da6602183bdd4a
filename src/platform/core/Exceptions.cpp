// Root exception class and the small helpers that raise the classic errors.
#include "platform/core/Exceptions.h"

#include <cerrno>
#include <cstring>

namespace plat {

Exception::Exception(std::string message, int32_t helpContext)
    : fMessage(std::move(message)), fHelpContext(helpContext) {}

const char* Exception::ParentClassName(int depth) const {
  return depth == 0 ? "Exception" : nullptr;
}

bool Exception::InheritsFrom(const char* className) const {
  for (int depth = 0;; ++depth) {
    const char* name = ParentClassName(depth);
    if (name == nullptr) return false;
    if (std::strcmp(name, className) == 0) return true;
  }
}

void Abort() { throw EAbort("Operation aborted"); }

std::string SysErrorMessage(int errorCode) {
  char buffer[256];
  // GNU strerror_r may return a static string instead of filling the buffer.
  const char* text = strerror_r(errorCode, buffer, sizeof buffer);
  return text ? std::string(text) : std::string("System error ") + std::to_string(errorCode);
}

void RaiseLastOSError(const std::string& what) {
  int code = errno;
  throw EOSError(what + ": " + SysErrorMessage(code) + " (" + std::to_string(code) + ")");
}

}  // namespace plat
