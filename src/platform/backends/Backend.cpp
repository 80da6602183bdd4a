// The back-end registry and the choice of back end at start.
#include "platform/backends/Backend.h"

#include <cstdio>
#include <cstdlib>
#include <map>

#include "platform/backends/Headless.h"
#include "platform/core/Exceptions.h"
#ifdef KIV_HAVE_X11
#include "platform/backends/X11Backend.h"
#endif

namespace plat {

namespace {

std::map<std::string, TBackendFactory>& Factories() {
  static auto* factories = new std::map<std::string, TBackendFactory>{
      {"headless", [] { return std::unique_ptr<TBackend>(new THeadlessBackend()); }},
#ifdef KIV_HAVE_X11
      {"x11", [] { return std::unique_ptr<TBackend>(new TX11Backend()); }},
#endif
  };
  return *factories;
}

}  // namespace

void RegisterBackend(const std::string& name, TBackendFactory factory) { Factories()[name] = std::move(factory); }

bool BackendRegistered(const std::string& name) { return Factories().count(name) != 0; }

std::unique_ptr<TBackend> CreateBackend(const std::string& name) {
  auto it = Factories().find(name);
  if (it == Factories().end()) throw EInvalidOperation("Unknown window back end \"" + name + "\"");
  return it->second();
}

std::unique_ptr<TBackend> CreateBackendFromEnvironment() {
  const char* wanted = std::getenv("KIV_BACKEND");
  if (wanted != nullptr && *wanted != '\0') return CreateBackend(wanted);
  const char* display = std::getenv("DISPLAY");
  if (display != nullptr && *display != '\0' && BackendRegistered("x11")) {
    // A display that cannot be opened leaves the program running headless;
    // only a back end asked for by name must open or fail.
    try {
      return CreateBackend("x11");
    } catch (const Exception& e) {
      std::fprintf(stderr, "%s; running without windows\n", e.Message().c_str());
    }
  }
  return CreateBackend("headless");
}

}  // namespace plat
