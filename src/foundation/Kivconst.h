// Kivconst: the string catalogue of the library.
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
// The packages, the folders that make each of them, their package frames and
// how to add a module: src/PACKAGES.md.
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
