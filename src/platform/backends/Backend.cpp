// The back-end registry and the choice of back end at start.
#include "platform/backends/Backend.h"

#include <cstdlib>
#include <map>

#include "platform/backends/Headless.h"
#include "platform/core/Exceptions.h"

namespace plat {

namespace {

std::map<std::string, TBackendFactory>& Factories() {
  static auto* factories = new std::map<std::string, TBackendFactory>{
      {"headless", [] { return std::unique_ptr<TBackend>(new THeadlessBackend()); }}};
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
  if (display != nullptr && *display != '\0' && BackendRegistered("x11")) return CreateBackend("x11");
  return CreateBackend("headless");
}

}  // namespace plat
