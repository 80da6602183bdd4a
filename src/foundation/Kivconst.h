// Kivconst: the string catalogue of the library, and the package frame.
//
// Design note
// -----------
// The catalogue. Every user-visible text of the run-time packages that is not
// a literal of its own component is a numbered text of the catalogue, kept in
// src/resources/KIV30/Kivconst.str and compiled into KIV30's string table at
// build time (tools/rescomp). LoadStr(id) and FmtLoadStr(id, args...) look up
// the id in the string tables of all loaded modules, so code in KIVDB30 and
// dclKIVxx finds KIV30's texts, and the design-time texts (15000 to 15244)
// live in dclKIVxx's own table (src/resources/dclKIVxx/dclKIVxx.str). An id
// without an entry yields "". FmtLoadStr takes typed arguments ("%s" a text,
// "%d" an integer); argument texts are inserted as they are, never read as a
// format.
//
// The packages. KIV30, KIVDB30 (requires KIV30) and dclKIVxx (requires both)
// are shared libraries (libKIV30.so, ...). Each has a package frame, the last
// file of its source list: foundation/KIV30Package.cpp, data/KIVDB30Package.cpp,
// design/dclKIVxxPackage.cpp. The frame holds the package information record
// (name, run time or design time only, required packages, resource table) and
// the list of its source modules in the package's order, each with an
// optional start-up and shut-down step; KIV_PACKAGE registers it, so loading
// the library runs the start-up steps once, in list order, and unloading it
// (or the end of the process) runs the shut-down steps once, in reverse order
// (platform/core/Modules.h). The platform libraries a package links play the
// part of the classic platform packages it requires.
//
// Adding a module to a package (KIV30's Kivsplit as the example):
//  1. Add its sources to KIV30_SOURCES in src/foundation/CMakeLists.txt, in
//     front of KIV30Package.cpp (paths relative to src/foundation, e.g.
//     ../controls/panels/Kivsplit.cpp), and its resources (bitmaps, cursors,
//     forms) to src/resources/KIV30/KIV30.rlist.
//  2. If it has start-up or shut-down work, define the step in the module's
//     .cpp as `void kiv::KivsplitStartUp()` / `void kiv::KivsplitShutDown()`,
//     declare it in the block of step declarations at the top of the frame,
//     and put its address into the module's row of the module list (the rows
//     are already there, in the package's order). Module state the steps use
//     must be function-local statics or constant-initialised data: the steps
//     run from the library's ELF constructor, not after C++ globals.
//  3. A step reaches its own package's resources through KIV_THIS_MODULE().
//
// Finding a resource: plat::FindResource(module, name, kind) (nullptr when
// missing) or plat::LoadResource(module, name, kind) (raises EResNotFound
// naming it), with module = KIV_THIS_MODULE() for the caller's own package or
// nullptr for all loaded modules, most recently loaded first;
// plat::TResourceStream reads one as a stream (platform/core/Resources.h).
#pragma once

#include <cstdint>
#include <string>

#include "platform/core/Resources.h"

namespace kiv {

// Catalogue text `id`; "" when no loaded module has an entry.
std::string LoadStr(int32_t id);

// Catalogue text `id` formatted with `args` ("%s" a text, "%d" an integer).
template <class... Args>
std::string FmtLoadStr(int32_t id, const Args&... args) {
  return plat::FmtLoadStr(id, args...);
}

}  // namespace kiv
