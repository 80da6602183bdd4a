// Fuzz target of the alias configuration reader: any input is refused with
// EDBEngineError or read into entries that write back and read again to the
// same entries.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/db/Session.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<plat::TAliasConfigEntry> entries;
  try {
    entries = plat::ParseAliasConfig(text);
  } catch (const plat::EDBEngineError&) {
    return 0;
  }
  auto again = plat::ParseAliasConfig(plat::FormatAliasConfig(entries));
  if (again.size() != entries.size()) std::abort();
  for (size_t i = 0; i < entries.size(); ++i)
    if (again[i].Name != entries[i].Name || again[i].Params != entries[i].Params) std::abort();
  return 0;
}
