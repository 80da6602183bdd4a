// Fuzz target of the INI reader: any input is either refused with
// EIniFileException or read into a document that lists, converts, writes
// back and reads again to the same text.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/core/IniFiles.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  plat::TMemIniFile ini("");
  try {
    ini.SetText(text);
  } catch (const plat::EIniFileException&) {
    return 0;
  }
  std::vector<std::string> sections = ini.ReadSections();
  for (const std::string& section : sections) {
    if (!ini.SectionExists(section)) std::abort();
    for (const std::string& key : ini.ReadSection(section)) {
      if (!ini.ValueExists(section, key)) std::abort();
      ini.ReadInteger(section, key, 0);
      ini.ReadFloat(section, key, 0);
      ini.ReadDateTime(section, key, 0);
      ini.ReadTime(section, key, 0);
    }
    ini.ReadSectionValues(section);
  }
  // What was read is written back in a form that reads again the same way.
  std::string written = ini.Text();
  plat::TMemIniFile again("");
  again.SetText(written);
  if (again.Text() != written || again.ReadSections() != sections) std::abort();
  if (!sections.empty()) {
    const std::string& section = sections.front();
    std::vector<std::string> keys = ini.ReadSection(section);
    std::string value = keys.empty() ? " padded " : ini.ReadString(section, keys.front(), "");
    ini.WriteString(section, "fuzz key", value);
    again.SetText(ini.Text());
    if (again.ReadString(section, "fuzz key", "") != value) std::abort();
    ini.EraseSection(section);
    again.SetText(ini.Text());
    if (again.SectionExists(section)) std::abort();
  }
  return 0;
}
