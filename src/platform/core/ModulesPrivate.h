// Shared between Modules.cpp and Resources.cpp: the module registry.
#pragma once

#include <functional>
#include <string>

#include "platform/core/Modules.h"

namespace plat {

// Calls `visit` for each loaded module, most recently loaded first, with the
// registry locked, until it returns true. Returns whether one did.
bool VisitModulesNewestFirst(const std::function<bool(const TModule&)>& visit);

}  // namespace plat
