// The system profile: a small INI file of system-wide settings read with the
// classic GetProfileString. It lives in the platform's configuration folder
// ($XDG_CONFIG_HOME/kiv/profile.ini, ~/.config/... without it; KIV_PROFILE
// names another file). A section missing from the file reads from the
// built-in defaults, which hold the classic "mci extensions" table
// (wav -> waveaudio, mid and rmi -> sequencer, avi -> avivideo).
#pragma once

#include <string>

namespace plat {

// The file the profile is read from.
std::string ProfileFileName();
// The value of `key` in `section` (both compared without case), else `defaultValue`.
std::string GetProfileString(const std::string& section, const std::string& key, const std::string& defaultValue);

}  // namespace plat
