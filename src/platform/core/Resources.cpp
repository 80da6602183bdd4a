// Look-up of named resources and numbered strings in the resource tables of
// the loaded modules (see Resources.h for the table layout).
#include "platform/core/Resources.h"

#include <algorithm>
#include <cstring>

#include "platform/core/Exceptions.h"
#include "platform/core/Modules.h"
#include "platform/core/ModulesPrivate.h"
#include "platform/core/Text.h"
#include "platform/core/TypeInfo.h"

namespace plat {

namespace {

// One row links a kind to its type keyword and to its text for messages; rkCustom has no row.
struct TKindName {
  TResourceKind Kind;
  const char* TypeName;  // the classic resource type keyword
  const char* Text;      // for messages
};

// ResourceKindName and KindOfTypeName both scan this table. A kind without a row reads as
// "custom", and a keyword without a row becomes rkCustom.
constexpr TKindName kKindNames[] = {
    {rkBitmap, "BITMAP", "bitmap"},         {rkCursor, "CURSOR", "cursor"}, {rkIcon, "ICON", "icon"},
    {rkStringTable, "STRINGTABLE", "string table"}, {rkForm, "FORM", "form"}, {rkRCData, "RCDATA", "raw data"},
};

// The generated tables are sorted by this order (byte-wise names, then kind,
// then type name); tools/rescomp sorts the same way.
int CompareEntry(const TResourceEntry& entry, const char* name, TResourceKind kind, const char* typeName) {
  // Returns a negative, zero or positive result as the entry sorts before, equal to or after the
  // key. Names compare byte-wise, so callers pass upper-case keys to match the stored names.
  int c = std::strcmp(entry.Name, name);
  if (c != 0) return c;
  if (entry.Kind != kind) return entry.Kind < kind ? -1 : 1;
  return std::strcmp(entry.TypeName, typeName);
}

// Binary search over the sorted entries. lower_bound finds the first entry not below the key; the
// 0 it is passed is unused, since the comparator takes the key from the captures. A final compare
// checks that the entry is equal. Kinds other than rkCustom search with "" as type, which matches
// their empty TypeName.
const TResourceEntry* FindInTable(const TResourceTable& table, const std::string& upperName, TResourceKind kind,
                                  const std::string& upperType) {
  const TResourceEntry* first = table.Resources;
  const TResourceEntry* last = table.Resources + table.ResourceCount;
  const char* type = kind == rkCustom ? upperType.c_str() : "";
  const TResourceEntry* it = std::lower_bound(first, last, 0, [&](const TResourceEntry& e, int) {
    return CompareEntry(e, upperName.c_str(), kind, type) < 0;
  });
  if (it != last && CompareEntry(*it, upperName.c_str(), kind, type) == 0) return it;
  return nullptr;
}

// The same binary search over the strings sorted by Id; nullptr when the id is absent.
const TStringEntry* FindInStrings(const TResourceTable& table, int32_t id) {
  const TStringEntry* first = table.Strings;
  const TStringEntry* last = table.Strings + table.StringCount;
  const TStringEntry* it =
      std::lower_bound(first, last, id, [](const TStringEntry& e, int32_t value) { return e.Id < value; });
  return it != last && it->Id == id ? it : nullptr;
}

// Maps a type name to a kind: the classic keywords select their kind, any
// other name is a free-form type.
TResourceKind KindOfTypeName(const std::string& upperType) {
  // Example: "BITMAP" gives rkBitmap and "WAVE" gives rkCustom; the comparison expects an
  // upper-case name.
  for (const TKindName& k : kKindNames)
    if (upperType == k.TypeName) return k.Kind;
  return rkCustom;
}

// Finds a resource in `module` (null: all modules); `owner` receives the
// module that holds it.
const TResourceEntry* Find(HMODULE module, const std::string& name, TResourceKind kind, const std::string& type,
                           HMODULE* owner = nullptr) {
  // Name and type are upper-cased once for every table searched.
  std::string upperName = UpperCase(name);
  std::string upperType = UpperCase(type);
  const TResourceEntry* found = nullptr;
  if (module != nullptr) {
    // An unloaded module finds nothing. Otherwise owner is set to the module whether or not the
    // resource was found.
    if (!module->Loaded()) return nullptr;
    found = FindInTable(module->Resources(), upperName, kind, upperType);
    if (owner != nullptr) *owner = module;
    return found;
  }
  // Returning true stops the visit, so the newest module with a match wins.
  VisitModulesNewestFirst([&](const TModule& m) {
    found = FindInTable(m.Resources(), upperName, kind, upperType);
    if (found != nullptr && owner != nullptr) *owner = &m;
    return found != nullptr;
  });
  return found;
}

TResourceBytes Load(HMODULE module, const std::string& name, TResourceKind kind, const std::string& type) {
  HMODULE owner = nullptr;
  const TResourceEntry* entry = Find(module, name, kind, type, &owner);
  if (entry == nullptr) {
    // Example: "Logo" as rkBitmap, found in no module, gives "Resource Logo (bitmap) not found in
    // any loaded module". The message keeps the name as given, and a module that is no longer
    // loaded gets its own wording.
    std::string what = kind == rkCustom ? "Resource " + name + " of type " + UpperCase(type)
                                        : "Resource " + name + " (" + ResourceKindName(kind) + ")";
    if (module == nullptr) throw EResNotFound(what + " not found in any loaded module");
    if (!module->Loaded()) throw EResNotFound(what + " not found: module " + module->Name() + " is no longer loaded");
    throw EResNotFound(what + " not found in module " + module->Name());
  }
  // The bytes point at the entry's data, and Module records which module holds them.
  TResourceBytes bytes;
  bytes.Data = entry->Data;
  bytes.Size = entry->Size;
  bytes.Module = owner;
  return bytes;
}

}  // namespace

const char* ResourceKindName(TResourceKind kind) {
  for (const TKindName& k : kKindNames)
    if (k.Kind == kind) return k.Text;
  return "custom";
}

const TResourceEntry* FindResource(HMODULE module, const std::string& name, TResourceKind kind) {
  return Find(module, name, kind, "");
}

const TResourceEntry* FindResource(HMODULE module, const std::string& name, const std::string& typeName) {
  // The upper-cased type both chooses the kind and, for rkCustom, serves as the search key.
  std::string upperType = UpperCase(typeName);
  return Find(module, name, KindOfTypeName(upperType), upperType);
}

TResourceBytes LoadResource(HMODULE module, const std::string& name, TResourceKind kind) {
  return Load(module, name, kind, "");
}

TResourceBytes LoadResource(HMODULE module, const std::string& name, const std::string& typeName) {
  std::string upperType = UpperCase(typeName);
  return Load(module, name, KindOfTypeName(upperType), upperType);
}

bool FindStr(HMODULE module, int32_t id, std::string& text) {
  // Searches this module only: a null or unloaded module yields false rather than a search of all
  // modules.
  if (module == nullptr || !module->Loaded()) return false;
  const TStringEntry* entry = FindInStrings(module->Resources(), id);
  if (entry == nullptr) return false;
  // Assigning with Length takes exactly the entry's byte count.
  text.assign(entry->Text, entry->Length);
  return true;
}

bool FindStr(int32_t id, std::string& text) {
  // The newest module that has the id supplies the text. When none has it, text is left unchanged
  // and the result is false.
  return VisitModulesNewestFirst([&](const TModule& m) {
    const TStringEntry* entry = FindInStrings(m.Resources(), id);
    if (entry == nullptr) return false;
    text.assign(entry->Text, entry->Length);
    return true;
  });
}

// An absent id gives "", the same as an empty entry.
std::string LoadStr(int32_t id) {
  std::string text;
  FindStr(id, text);
  return text;
}

KIV_IMPLEMENT_CLASS(TResourceStream)

TResourceStream::TResourceStream(const TResourceBytes& bytes)
    : TReadOnlyMemoryStream(bytes.Data, static_cast<int64_t>(bytes.Size)) {}

// The resource is looked up before the stream is built, so a missing one raises EResNotFound and
// no stream is made.
TResourceStream::TResourceStream(HMODULE module, const std::string& name, TResourceKind kind)
    : TResourceStream(LoadResource(module, name, kind)) {}

TResourceStream::TResourceStream(HMODULE module, const std::string& name, const std::string& typeName)
    : TResourceStream(LoadResource(module, name, typeName)) {}

}  // namespace plat
