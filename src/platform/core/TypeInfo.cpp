// Property tables: building them, looking properties up, and typed access by
// property information.
#include "platform/core/TypeInfo.h"

#include <algorithm>

#include "platform/core/Component.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Text.h"

namespace plat {

namespace {

// Builds a message that names both the property's actual kind and the kind the caller needed, so a
// wrong-kind access can be told apart from a missing accessor.
[[noreturn]] void RaiseKind(const TPropInfo& prop, const char* wanted) {
  throw EPropertyError("Property " + prop.Name + " is of kind " + PropKindName(prop.Kind) + ", not " + wanted);
}

// The kind is checked before the accessors, so a property of the wrong kind reports its kind even
// when it also has no accessors. Returning the property lets callers chain straight into
// `.Access->...` in one expression.
const TPropInfo& CheckKind(const TPropInfo& prop, bool ok, const char* wanted) {
  if (!ok) RaiseKind(prop, wanted);
  if (!prop.Access) throw EPropertyError("Property " + prop.Name + " has no accessors");
  return prop;
}

}  // namespace

// Returns "unknown" for any value outside the listed kinds, such as an integer cast to TPropKind.
const char* PropKindName(TPropKind kind) {
  switch (kind) {
    case pkInteger: return "integer";
    case pkInt64: return "int64";
    case pkChar: return "char";
    case pkEnumeration: return "enumeration";
    case pkBool: return "boolean";
    case pkSet: return "set";
    case pkFloat: return "float";
    case pkString: return "string";
    case pkClass: return "class";
    case pkComponent: return "component";
    case pkMethod: return "method";
  }
  return "unknown";
}

// The 0..63 range matches the 64-bit masks that SetToString and StringToSet use.
void RaiseSetRangeError(int ordinal) {
  throw ERangeError("Set element " + std::to_string(ordinal) + " is out of range (0..63)");
}

// `actual` may be null, in which case "none" is printed. Names from type_info::name are
// implementation-defined, so the message is for diagnosis only.
void RaiseEventSignatureMismatch(const std::type_info& expected, const std::type_info* actual) {
  throw EPropertyError(std::string("Event handler type mismatch: expected ") + expected.name() + ", got " +
                       (actual ? actual->name() : "none"));
}

void RaiseUnassignedEvent() { throw EInvalidOperation("Call of an unassigned event handler"); }

// If either side has a Callable, only the Callables are compared. Two unassigned methods are
// equal, and an unassigned one never equals an assigned one. Otherwise equality needs the same
// Self and byte-identical Code.
bool TMethod::operator==(const TMethod& other) const {
  if (Callable || other.Callable) return Callable == other.Callable;
  if (!Assigned() || !other.Assigned()) return Assigned() == other.Assigned();
  return Self == other.Self && std::memcmp(Code, other.Code, sizeof Code) == 0;
}

// ---------------------------------------------------------------------------
// Default accessor operations: the property is of another kind.

namespace {
// Shared by every default accessor operation below, so a call of the wrong kind always fails with
// the same message.
[[noreturn]] void WrongAccess(const char* what) {
  throw EPropertyError(std::string("Invalid property access: not a ") + what + " property");
}
}  // namespace

// Each default throws, so an accessor supports only the operations its own type overrides. The
// typed functions below call CheckKind first, so these defaults are reached only when the kind and
// the accessor disagree.
int64_t TPropAccessor::GetOrd(const TObject*) const { WrongAccess("ordinal"); }
void TPropAccessor::SetOrd(TObject*, int64_t) const { WrongAccess("ordinal"); }
double TPropAccessor::GetFloat(const TObject*) const { WrongAccess("float"); }
void TPropAccessor::SetFloat(TObject*, double) const { WrongAccess("float"); }
std::string TPropAccessor::GetStr(const TObject*) const { WrongAccess("string"); }
void TPropAccessor::SetStr(TObject*, const std::string&) const { WrongAccess("string"); }
TObject* TPropAccessor::GetObj(const TObject*) const { WrongAccess("class"); }
void TPropAccessor::SetObj(TObject*, TObject*) const { WrongAccess("class"); }
TMethod TPropAccessor::GetMethod(const TObject*) const { WrongAccess("method"); }
void TPropAccessor::SetMethod(TObject*, const TMethod&) const { WrongAccess("method"); }

// A null instance gives a default-constructed TMethod. A null DeclaredIn skips the class check.
// Data keeps the instance, while Self gets ToSelf's result. MethodName depends on two Binds of the
// same entry and instance comparing equal under operator==.
TMethod TMethodEntry::Bind(TObject* instance) const {
  TMethod m;
  if (instance == nullptr) return m;
  if (DeclaredIn != nullptr && !instance->InheritsFrom(*DeclaredIn))
    throw EPropertyError("Method " + Name + " belongs to " + DeclaredIn->Name + ", not to " + instance->ClassName());
  m.Data = instance;
  m.Self = ToSelf(instance);
  std::memcpy(m.Code, Code, sizeof Code);
  m.Thunk = Thunk;
  m.Signature = Signature;
  return m;
}

// ---------------------------------------------------------------------------

const TPropInfo* GetPropInfo(const TClassInfo& cls, const std::string& name) {
  // Linear, case-insensitive search over the published table; the first match wins.
  for (const TPropInfo* p : cls.Published)
    if (SameText(p->Name, name)) return p;
  return nullptr;
}

// A null instance gives nullptr instead of throwing.
const TPropInfo* GetPropInfo(const TObject* instance, const std::string& name) {
  return instance ? GetPropInfo(instance->ClassType(), name) : nullptr;
}

// The kind must match exactly, so a property of another kind looks the same as an absent one.
const TPropInfo* GetPropInfo(const TObject* instance, const std::string& name, TPropKind kind) {
  const TPropInfo* p = GetPropInfo(instance, name);
  return p && p->Kind == kind ? p : nullptr;
}

const std::vector<const TPropInfo*>& GetPropList(const TClassInfo& cls) { return cls.Published; }

// Walks from the given class up through Parent. Within each class, Declared is searched before
// Published, so the most derived class's entry wins.
const TPropInfo* FindDeclaredProp(const TClassInfo& cls, const std::string& name) {
  for (const TClassInfo* c = &cls; c != nullptr; c = c->Parent) {
    for (const TPropInfo* p : c->Declared)
      if (SameText(p->Name, name)) return p;
    for (const TPropInfo* p : c->Published)
      if (SameText(p->Name, name)) return p;
  }
  return nullptr;
}

int64_t GetOrdProp(const TObject* instance, const TPropInfo& prop) {
  return CheckKind(prop, prop.IsOrdinal(), "ordinal").Access->GetOrd(instance);
}

// Range checks happen before the store. Enumerations and booleans must lie in 0..Count-1. For a
// set with Count 3, value 8 (bit 3) gives 8>>3 = 1 and is rejected, while 5 gives 0 and is
// accepted. When Count is 64 or more, the check is skipped, since shifting by 64 would be
// undefined. Integers accept the union of the signed and unsigned ranges of their size: size 2
// takes -32768..65535. Int64 and char values are not checked here.
void SetOrdProp(TObject* instance, const TPropInfo& prop, int64_t value) {
  CheckKind(prop, prop.IsOrdinal(), "ordinal");
  if ((prop.Kind == pkEnumeration || prop.Kind == pkBool) && (value < 0 || value >= prop.Enum->Count()))
    throw ERangeError("Value " + std::to_string(value) + " is out of range for property " + prop.Name);
  if (prop.Kind == pkSet && prop.Enum->Count() < 64 && (static_cast<uint64_t>(value) >> prop.Enum->Count()) != 0)
    throw ERangeError("Set value out of range for property " + prop.Name);
  if (prop.Kind == pkInteger) {
    int64_t lo = prop.OrdSize >= 4 ? INT32_MIN : prop.OrdSize == 2 ? INT16_MIN : INT8_MIN;
    int64_t hi = prop.OrdSize >= 4 ? UINT32_MAX : prop.OrdSize == 2 ? UINT16_MAX : UINT8_MAX;
    if (value < lo || value > hi)
      throw ERangeError("Value " + std::to_string(value) + " is out of range for property " + prop.Name);
  }
  prop.Access->SetOrd(instance, value);
}

std::string GetEnumProp(const TObject* instance, const TPropInfo& prop) {
  CheckKind(prop, prop.Kind == pkEnumeration || prop.Kind == pkBool, "enumeration");
  return prop.Enum->Name(static_cast<int>(prop.Access->GetOrd(instance)));
}

// Value returns a negative number for an unknown name, and that becomes the error.
void SetEnumProp(TObject* instance, const TPropInfo& prop, const std::string& valueName) {
  CheckKind(prop, prop.Kind == pkEnumeration || prop.Kind == pkBool, "enumeration");
  int value = prop.Enum->Value(valueName);
  if (value < 0) throw EPropertyError("Invalid property value " + valueName + " for " + prop.Name);
  prop.Access->SetOrd(instance, value);
}

// Names come in ascending ordinal order, joined by commas without spaces. Bits at or above Count
// or 63 are ignored. For opSort=0 and opTrack=1, mask 3 gives "[opSort,opTrack]".
std::string SetToString(const TEnumInfo& elements, uint64_t mask, bool brackets) {
  std::string out;
  for (int i = 0; i < elements.Count() && i < 64; ++i)
    if (mask & (uint64_t{1} << i)) {
      if (!out.empty()) out += ',';
      out += elements.Name(i);
    }
  return brackets ? "[" + out + "]" : out;
}

// Brackets are optional but must be paired. The loop runs while start <= size, so the piece after
// the last comma is also read. An empty piece is allowed only at the end: "a," and "[]" parse,
// while ",a" and "a,,b" throw. "" gives 0.
uint64_t StringToSet(const TEnumInfo& elements, const std::string& text) {
  std::string s = std::string(TrimAsciiSpace(text));
  if (!s.empty() && s.front() == '[') {
    if (s.back() != ']') throw EPropertyError("Invalid set value " + text);
    s = s.substr(1, s.size() - 2);
  }
  uint64_t mask = 0;
  size_t start = 0;
  while (start <= s.size()) {
    size_t comma = s.find(',', start);
    if (comma == std::string::npos) comma = s.size();
    std::string name = std::string(TrimAsciiSpace(std::string_view(s).substr(start, comma - start)));
    if (!name.empty()) {
      int v = elements.Value(name);
      if (v < 0 || v >= 64) throw EPropertyError("Invalid property element " + name + " of " + elements.TypeName());
      mask |= uint64_t{1} << v;
    } else if (comma < s.size()) {
      throw EPropertyError("Invalid set value " + text);
    }
    start = comma + 1;
  }
  return mask;
}

std::string GetSetProp(const TObject* instance, const TPropInfo& prop, bool brackets) {
  CheckKind(prop, prop.Kind == pkSet, "set");
  return SetToString(*prop.Enum, static_cast<uint64_t>(prop.Access->GetOrd(instance)), brackets);
}

void SetSetProp(TObject* instance, const TPropInfo& prop, const std::string& value) {
  CheckKind(prop, prop.Kind == pkSet, "set");
  // This stores directly through the accessor rather than through SetOrdProp. StringToSet already
  // keeps the mask to bits of named elements below 64.
  prop.Access->SetOrd(instance, static_cast<int64_t>(StringToSet(*prop.Enum, value)));
}

std::string GetStrProp(const TObject* instance, const TPropInfo& prop) {
  return CheckKind(prop, prop.Kind == pkString, "string").Access->GetStr(instance);
}

void SetStrProp(TObject* instance, const TPropInfo& prop, const std::string& value) {
  CheckKind(prop, prop.Kind == pkString, "string").Access->SetStr(instance, value);
}

double GetFloatProp(const TObject* instance, const TPropInfo& prop) {
  return CheckKind(prop, prop.Kind == pkFloat, "float").Access->GetFloat(instance);
}

void SetFloatProp(TObject* instance, const TPropInfo& prop, double value) {
  CheckKind(prop, prop.Kind == pkFloat, "float").Access->SetFloat(instance, value);
}

TObject* GetObjectProp(const TObject* instance, const TPropInfo& prop) {
  return CheckKind(prop, prop.Kind == pkClass || prop.Kind == pkComponent, "class").Access->GetObj(instance);
}

void SetObjectProp(TObject* instance, const TPropInfo& prop, TObject* value) {
  CheckKind(prop, prop.Kind == pkClass || prop.Kind == pkComponent, "class").Access->SetObj(instance, value);
}

TMethod GetMethodProp(const TObject* instance, const TPropInfo& prop) {
  return CheckKind(prop, prop.Kind == pkMethod, "method").Access->GetMethod(instance);
}

// An unassigned value is stored without a signature check. An assigned one must match the event
// type's signature.
void SetMethodProp(TObject* instance, const TPropInfo& prop, const TMethod& value) {
  CheckKind(prop, prop.Kind == pkMethod, "method");
  if (value.Assigned() && !value.SameSignature(*prop.EventType))
    throw EPropertyError("Method is not compatible with event " + prop.Name);
  prop.Access->SetMethod(instance, value);
}

// Integers try the Idents conversion first (e.g. a colour name) and fall back to decimal. Floats
// use %.15g, so 0.75 gives "0.75" and 1/3 gives "0.333333333333333". A component gives its Name,
// another object gives "(ClassName)", and null gives "". A method's name is resolved with its own
// Data as root.
std::string GetPropValueText(const TObject* instance, const TPropInfo& prop) {
  switch (prop.Kind) {
    case pkInteger:
    case pkInt64: {
      int64_t v = GetOrdProp(instance, prop);
      std::string ident;
      if (prop.Idents && prop.Idents->IntToIdent && prop.Idents->IntToIdent(v, ident)) return ident;
      return std::to_string(v);
    }
    case pkChar: return std::string(1, static_cast<char>(GetOrdProp(instance, prop)));
    case pkEnumeration:
    case pkBool: return GetEnumProp(instance, prop);
    case pkSet: return GetSetProp(instance, prop);
    case pkFloat: {
      char buffer[64];
      std::snprintf(buffer, sizeof buffer, "%.15g", GetFloatProp(instance, prop));
      return buffer;
    }
    case pkString: return GetStrProp(instance, prop);
    case pkClass:
    case pkComponent: {
      TObject* o = GetObjectProp(instance, prop);
      if (o == nullptr) return "";
      if (auto* c = ObjectCast<TComponent>(o)) return c->Name();
      return std::string("(") + o->ClassName() + ")";
    }
    case pkMethod: {
      TMethod m = GetMethodProp(instance, prop);
      return m.Data ? MethodName(m.Data, m) : "";
    }
  }
  return "";
}

// Integers try an identifier first. stoll with base 0 then accepts "0x1F" as 31 and "010" as octal
// 8. Trailing text like "12a" is rejected, and every parse failure becomes EConvertError. Range
// errors from SetOrdProp are outside the try, so they propagate unchanged.
void SetPropValueText(TObject* instance, const TPropInfo& prop, const std::string& text) {
  switch (prop.Kind) {
    case pkInteger:
    case pkInt64: {
      int64_t v = 0;
      if (prop.Idents && prop.Idents->IdentToInt && prop.Idents->IdentToInt(text, v)) {
        SetOrdProp(instance, prop, v);
        return;
      }
      try {
        size_t used = 0;
        v = std::stoll(text, &used, 0);
        if (used != text.size()) throw EConvertError("");
      } catch (...) {
        throw EConvertError("'" + text + "' is not a valid integer value");
      }
      SetOrdProp(instance, prop, v);
      return;
    }
    // Exactly one byte is needed, so a multi-byte UTF-8 character is rejected.
    case pkChar:
      if (text.size() != 1) throw EConvertError("'" + text + "' is not a single character");
      SetOrdProp(instance, prop, static_cast<unsigned char>(text[0]));
      return;
    case pkEnumeration:
    case pkBool: SetEnumProp(instance, prop, text); return;
    case pkSet: SetSetProp(instance, prop, text); return;
    case pkFloat: {
      // EPropertyError from SetFloatProp is rethrown as is. Parse errors, including overflow from
      // stod and trailing text, become EConvertError.
      try {
        size_t used = 0;
        double v = std::stod(text, &used);
        if (used != text.size()) throw EConvertError("");
        SetFloatProp(instance, prop, v);
      } catch (const EPropertyError&) {
        throw;
      } catch (...) {
        throw EConvertError("'" + text + "' is not a valid floating point value");
      }
      return;
    }
    case pkString: SetStrProp(instance, prop, text); return;
    case pkClass:
    case pkComponent:
    // Reference and method properties need a lookup context that plain text does not give, so they
    // are refused.
    case pkMethod: throw EPropertyError("Property " + prop.Name + " cannot be set from text");
  }
}

// A non-negative StoredConst is fixed: 1 means stored, any other value means not stored. Otherwise
// StoredFn decides, and with neither, the property is stored.
bool IsStoredProp(const TObject* instance, const TPropInfo& prop) {
  if (prop.StoredConst >= 0) return prop.StoredConst == 1;
  return prop.StoredFn ? prop.StoredFn(instance) : true;
}

// Ordinal kinds count as default only when they declare a default and equal it. Floats compare to
// 0.0, so -0.0 counts and NaN never does. Strings must be empty, objects null, and methods
// unassigned.
bool IsDefaultPropValue(const TObject* instance, const TPropInfo& prop) {
  switch (prop.Kind) {
    case pkInteger:
    case pkInt64:
    case pkChar:
    case pkEnumeration:
    case pkBool:
    case pkSet: return prop.HasDefault && GetOrdProp(instance, prop) == prop.Default;
    case pkFloat: return GetFloatProp(instance, prop) == 0.0;
    case pkString: return GetStrProp(instance, prop).empty();
    case pkComponent: return GetObjectProp(instance, prop) == nullptr;
    case pkClass: return GetObjectProp(instance, prop) == nullptr;
    case pkMethod: return !GetMethodProp(instance, prop).Assigned();
  }
  return false;
}

// The name is lowercased before lookup, so the match is case-insensitive against keys stored in
// lower case.
const TMethodEntry* FindMethodEntry(const TClassInfo& cls, const std::string& name) {
  auto it = cls.Methods.find(LowerCase(name));
  return it == cls.Methods.end() ? nullptr : it->second;
}

// Only methods bound to `root` itself can be named. Each entry is bound to root and compared with
// operator==. The first match in map order gives the name, and no match gives "".
std::string MethodName(const TObject* root, const TMethod& method) {
  if (root == nullptr || !method.Assigned() || method.Data != root) return "";
  for (const auto& [key, entry] : root->ClassType().Methods) {
    TMethod bound = entry->Bind(const_cast<TObject*>(root));
    if (bound == method) return entry->Name;
  }
  return "";
}

}  // namespace plat
