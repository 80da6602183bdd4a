// Published-property type information: the tables of each class and the
// queries and typed access by name. The builder that fills the tables and
// the KIV_BEGIN_CLASS macros are in ClassBuilder.h, which this header brings
// along so that every class table compiles wherever its class is declared.
//
// Design note
// -----------
// Each class has one table, written next to the class in its .cpp:
//
//   KIV_BEGIN_CLASS(TCustomThing)
//     b.Declare("Caption", &TCustomThing::Caption, &TCustomThing::SetCaption);
//     b.Message(WM_SIZE, &TCustomThing::WMSize);
//   KIV_END_CLASS
//
//   KIV_BEGIN_CLASS(TThing)
//     b.Publish("Caption");                                  // publish a declared one
//     b.Prop("Color", &TThing::Color, &TThing::SetColor).Default(clWindow).Idents(ColorIdents());
//     b.Prop("Font", &TThing::Font, &TThing::SetFont);        // sub-object
//     b.Prop("OnClick", &TThing::OnClick, &TThing::SetOnClick);
//     b.Method("ThingClick", &TThing::ThingClick);           // bindable by name
//   KIV_END_CLASS
//
// The kind of a property follows from the getter's type: integers, int64,
// char, enumerations declared with KIV_ENUM, bool, TSet<E>, floating point,
// std::string, pointers to TPersistent descendants (sub-objects, written in
// place) or to TComponent descendants (references, written by name), and
// TEvent<...> (methods, written by method name).
//
// Behaviour classes (TCustom...) declare their properties without publishing
// them; the plain class publishes them by name, optionally with a new default
// or stored rule. Published order is the streaming order: the ancestors'
// published properties first, then the class's own in the order of its table;
// publishing a name that is already published replaces it in place (the
// classic redeclaration).
//
// Ordinal defaults follow the classic rule: a property whose value equals its
// declared default is not written; a property without a declared default (or
// declared NoDefault) is always written. Strings are not written when empty,
// floats when zero, methods and references when unassigned.
#pragma once

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "platform/core/EnumInfo.h"
#include "platform/core/Event.h"
#include "platform/core/Object.h"
#include "platform/core/Set.h"

namespace plat {

class TPersistent;
class TComponent;
class TCollection;

enum TPropKind : uint8_t {
  pkInteger,  // up to 32 bits
  pkInt64,
  pkChar,
  pkEnumeration,
  pkBool,
  pkSet,
  pkFloat,
  pkString,
  pkClass,      // TPersistent sub-object, streamed in place
  pkComponent,  // reference to a component, streamed by name
  pkMethod,     // event
};

const char* PropKindName(TPropKind kind);

// Identifier names for some values of an integer type (colour and cursor names).
struct TIdentMap {
  bool (*IntToIdent)(int64_t value, std::string& ident) = nullptr;
  bool (*IdentToInt)(const std::string& ident, int64_t& value) = nullptr;
};

// Typed access to a property of some object; the table builder makes one per
// property. Operations that do not fit the property's kind raise EPropertyError.
class TPropAccessor {
public:
  virtual ~TPropAccessor() = default;
  virtual bool CanWrite() const = 0;
  virtual int64_t GetOrd(const TObject* instance) const;
  virtual void SetOrd(TObject* instance, int64_t value) const;
  virtual double GetFloat(const TObject* instance) const;
  virtual void SetFloat(TObject* instance, double value) const;
  virtual std::string GetStr(const TObject* instance) const;
  virtual void SetStr(TObject* instance, const std::string& value) const;
  virtual TObject* GetObj(const TObject* instance) const;
  virtual void SetObj(TObject* instance, TObject* value) const;
  virtual TMethod GetMethod(const TObject* instance) const;
  virtual void SetMethod(TObject* instance, const TMethod& value) const;
};

struct TPropInfo {
  std::string Name;
  TPropKind Kind = pkInteger;
  const TClassInfo* DeclaredIn = nullptr;
  bool Published = false;
  const TEnumInfo* Enum = nullptr;            // enumeration, bool and the element type of sets
  const TClassInfo& (*ClassOf)() = nullptr;   // class and component kinds
  const std::type_info* EventType = nullptr;  // method kind: the handler's signature
  const TIdentMap* Idents = nullptr;          // integer kind: value names
  int32_t OrdSize = 4;                        // bytes of an integer property
  bool HasDefault = false;                    // ordinal kinds
  int64_t Default = 0;
  int8_t StoredConst = 1;  // 1 stored, 0 never, -1 ask StoredFn
  std::function<bool(const TObject*)> StoredFn;
  std::shared_ptr<const TPropAccessor> Access;

  bool Writable() const { return Access && Access->CanWrite(); }
  bool IsOrdinal() const {
    return Kind == pkInteger || Kind == pkInt64 || Kind == pkChar || Kind == pkEnumeration || Kind == pkBool ||
           Kind == pkSet;
  }
  const TClassInfo* PropClass() const { return ClassOf ? &ClassOf() : nullptr; }
};

// A published method, found by name when a form file binds an event to it.
struct TMethodEntry {
  std::string Name;
  const TClassInfo* DeclaredIn = nullptr;
  alignas(void*) unsigned char Code[2 * sizeof(void*)] = {};
  void (*Thunk)() = nullptr;
  const std::type_info* Signature = nullptr;
  void* (*ToSelf)(TObject* instance) = nullptr;

  // The method bound to `instance` (which must be of the declaring class).
  TMethod Bind(TObject* instance) const;
};

// ---------------------------------------------------------------------------
// Queries and typed access by name (raise EPropertyError on misuse).

// Published property by name (case-insensitive); nullptr when none.
const TPropInfo* GetPropInfo(const TClassInfo& cls, const std::string& name);
const TPropInfo* GetPropInfo(const TObject* instance, const std::string& name);
// Published property of the given kind; nullptr when absent or of another kind.
const TPropInfo* GetPropInfo(const TObject* instance, const std::string& name, TPropKind kind);
const std::vector<const TPropInfo*>& GetPropList(const TClassInfo& cls);
// Declared or published property by name, searching the class and its ancestors.
const TPropInfo* FindDeclaredProp(const TClassInfo& cls, const std::string& name);

int64_t GetOrdProp(const TObject* instance, const TPropInfo& prop);
void SetOrdProp(TObject* instance, const TPropInfo& prop, int64_t value);
std::string GetEnumProp(const TObject* instance, const TPropInfo& prop);
void SetEnumProp(TObject* instance, const TPropInfo& prop, const std::string& valueName);
// Sets as text: "[a,b]"; brackets are optional when setting.
std::string GetSetProp(const TObject* instance, const TPropInfo& prop, bool brackets = true);
void SetSetProp(TObject* instance, const TPropInfo& prop, const std::string& value);
std::string GetStrProp(const TObject* instance, const TPropInfo& prop);
void SetStrProp(TObject* instance, const TPropInfo& prop, const std::string& value);
double GetFloatProp(const TObject* instance, const TPropInfo& prop);
void SetFloatProp(TObject* instance, const TPropInfo& prop, double value);
TObject* GetObjectProp(const TObject* instance, const TPropInfo& prop);
void SetObjectProp(TObject* instance, const TPropInfo& prop, TObject* value);
TMethod GetMethodProp(const TObject* instance, const TPropInfo& prop);
void SetMethodProp(TObject* instance, const TPropInfo& prop, const TMethod& value);

// The value of any property as display text, and back (ordinals by name where
// they have names, sets as "[a,b]", objects by component name).
std::string GetPropValueText(const TObject* instance, const TPropInfo& prop);
void SetPropValueText(TObject* instance, const TPropInfo& prop, const std::string& text);

// Stored predicate of the property for this instance.
bool IsStoredProp(const TObject* instance, const TPropInfo& prop);
// True when the value equals what is assumed without writing it (see note).
bool IsDefaultPropValue(const TObject* instance, const TPropInfo& prop);

std::string SetToString(const TEnumInfo& elements, uint64_t mask, bool brackets = true);
uint64_t StringToSet(const TEnumInfo& elements, const std::string& text);

// Published method of a class by name (case-insensitive); nullptr when none.
const TMethodEntry* FindMethodEntry(const TClassInfo& cls, const std::string& name);
// Name of the published method of `root`'s class that `method` calls on `root`;
// empty when it is not one.
std::string MethodName(const TObject* root, const TMethod& method);

}  // namespace plat

#include "platform/core/ClassBuilder.h"  // IWYU pragma: export
