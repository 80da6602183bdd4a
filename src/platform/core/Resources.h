// Named resources and numbered strings of the loaded modules.
//
// Design note
// -----------
// * Every module (a package, the program, a library loaded for its resources;
//   see Modules.h) carries one TResourceTable, produced at build time by the
//   resource compiler (tools/rescomp) from a resource list and linked into the
//   module as constant-initialised data. Nothing is copied at load time: the
//   bytes a lookup returns point into the module's read-only data and stay
//   valid while the module is loaded.
// * A resource is found by name and kind; names and free-form type names
//   compare case-insensitively (the compiler stores them in upper case, sorted,
//   so a lookup is a binary search). Searching all modules goes from the most
//   recently loaded module to the first, so a later module can override a
//   resource of an earlier one.
// * Strings are kept apart from the named resources: each module has a table
//   from 32-bit id to text, sorted by id. LoadStr searches the tables of all
//   loaded modules in the same order; an id nobody carries yields "".
// * The table layout is what generated code fills in; keep it an aggregate of
//   pointers and counts so that it stays constant-initialised.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/core/Format.h"
#include "platform/core/Stream.h"

namespace plat {

class TModule;
using HMODULE = const TModule*;

enum TResourceKind : uint8_t {
  rkBitmap,       // a BMP file
  rkCursor,       // a cursor file
  rkIcon,         // an ICO file
  rkStringTable,  // numbered strings; found by id with LoadStr, never by name
  rkForm,         // the streamed (text or binary) definition of one form class
  rkRCData,       // raw application data
  rkCustom,       // any other type, identified by its type name ("WAVE", ...)
};

// One named resource. Name and TypeName are upper case; TypeName is empty
// except for rkCustom.
struct TResourceEntry {
  const char* Name;
  TResourceKind Kind;
  const char* TypeName;
  const unsigned char* Data;
  uint32_t Size;
};

// One numbered string (UTF-8, Length bytes, also NUL-terminated).
struct TStringEntry {
  int32_t Id;
  const char* Text;
  uint32_t Length;
};

// The resources of one module. Resources are sorted by (Name, Kind,
// TypeName), strings by Id; both without duplicates.
struct TResourceTable {
  const TResourceEntry* Resources;
  uint32_t ResourceCount;
  const TStringEntry* Strings;
  uint32_t StringCount;
};

// The bytes of a found resource.
struct TResourceBytes {
  const unsigned char* Data = nullptr;
  size_t Size = 0;
  HMODULE Module = nullptr;

  std::string_view View() const { return {reinterpret_cast<const char*>(Data), Size}; }
};

// Name of a kind for messages ("bitmap", "cursor", ..., "raw data").
const char* ResourceKindName(TResourceKind kind);

// Resource `name` of `kind` in one module (module null: all loaded modules,
// most recently loaded first); nullptr when there is none.
const TResourceEntry* FindResource(HMODULE module, const std::string& name, TResourceKind kind);
// Resource `name` of the free-form type `typeName` ("WAVE"); the classic type
// names BITMAP, CURSOR, ICON, STRINGTABLE, FORM and RCDATA select those kinds.
const TResourceEntry* FindResource(HMODULE module, const std::string& name, const std::string& typeName);

// As FindResource, but a missing resource raises EResNotFound naming the
// resource, its kind and where it was looked for.
TResourceBytes LoadResource(HMODULE module, const std::string& name, TResourceKind kind);
TResourceBytes LoadResource(HMODULE module, const std::string& name, const std::string& typeName);

// Text of string `id` from the loaded modules, most recently loaded first;
// "" when no module has an entry for it.
std::string LoadStr(int32_t id);
// The same, but reports whether an entry exists (an entry may be empty).
bool FindStr(int32_t id, std::string& text);
// Text of string `id` from one module only.
bool FindStr(HMODULE module, int32_t id, std::string& text);

// Text of string `id` used as the format of Format with typed arguments
// ("%s" takes a text, "%d" an integer); argument texts are inserted as they are.
template <class... Args>
std::string FmtLoadStr(int32_t id, const Args&... args) {
  return Format(LoadStr(id), args...);
}

// A read-only stream over a resource (classic TResourceStream); raises
// EResNotFound when the resource does not exist.
class TResourceStream : public TReadOnlyMemoryStream {
  KIV_CLASS(TResourceStream, TReadOnlyMemoryStream)
public:
  TResourceStream(HMODULE module, const std::string& name, TResourceKind kind);
  TResourceStream(HMODULE module, const std::string& name, const std::string& typeName);

private:
  explicit TResourceStream(const TResourceBytes& bytes);
};

}  // namespace plat

// Declares the resource table the resource compiler generated for a module
// under `symbol` (see kiv_add_resources). Hidden: each module has its own.
#define KIV_RESOURCE_TABLE(symbol) \
  extern __attribute__((visibility("hidden"))) const ::plat::TResourceTable symbol
