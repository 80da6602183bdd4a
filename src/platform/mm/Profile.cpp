// GetProfileString over the profile INI file and its built-in defaults.
#include "platform/mm/Profile.h"

#include <cstdlib>

#include "platform/core/IniFiles.h"
#include "platform/core/SysUtils.h"

namespace plat {

namespace {

struct TDefaultEntry {
  const char* Section;
  const char* Key;
  const char* Value;
};

const TDefaultEntry kDefaults[] = {
    {"mci extensions", "wav", "waveaudio"},
    {"mci extensions", "mid", "sequencer"},
    {"mci extensions", "rmi", "sequencer"},
    {"mci extensions", "avi", "avivideo"},
};

}  // namespace

// A non-empty KIV_PROFILE wins outright; otherwise the folder is XDG_CONFIG_HOME, then HOME plus
// /.config, then the current directory, each skipped when unset or empty.
std::string ProfileFileName() {
  if (const char* env = std::getenv("KIV_PROFILE"); env != nullptr && *env != '\0') return env;
  std::string base;
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg != nullptr && *xdg != '\0')
    base = xdg;
  else if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0')
    base = std::string(home) + "/.config";
  else
    base = ".";
  return base + "/kiv/profile.ini";
}

std::string GetProfileString(const std::string& section, const std::string& key, const std::string& defaultValue) {
  std::string file = ProfileFileName();
  if (FileExists(file)) {
    // A profile that cannot be read leaves the defaults in force.
    try {
      TIniFile ini(file);
      // Once the section exists in the file its answer is final: a key missing there returns
      // defaultValue, and the built-in table is not consulted.
      if (ini.SectionExists(section)) return ini.ReadString(section, key, defaultValue);
    } catch (const Exception&) {
    }
  }
  // Reached when the file is absent, unreadable or lacks the section; the first entry matching
  // both section and key wins.
  for (const TDefaultEntry& e : kDefaults)
    if (SameText(section, e.Section) && SameText(key, e.Key)) return e.Value;
  return defaultValue;
}

}  // namespace plat
