// TWriter: writes objects as the binary component stream. Properties equal
// to their default (or to the ancestor's, for inherited forms) are left out,
// sub-objects are written under dotted names, references by name, events by
// method name, and unchanged inherited components not at all.
#include <cstring>
#include <limits>

#include "platform/core/Collection.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Filer.h"
#include "platform/core/FilerPrivate.h"
#include "platform/core/SysUtils.h"

namespace plat {

KIV_IMPLEMENT_CLASS(TWriter)

struct TWriter::Impl {
  std::string Buffer;    // written but not yet passed to the stream
  int64_t Base = 0;      // stream position of Buffer[0]
  std::string PropPath;  // "Font." while writing a sub-object
  std::vector<TComponent*>* AncestorList = nullptr;
  int AncestorPos = 0;
  int ChildPos = 0;
  int Depth = 0;
};

namespace {

class WriteNest {
public:
  explicit WriteNest(int& depth) : fDepth(depth) {
    if (++fDepth > kMaxStreamNesting) {
      --fDepth;
      throw EWriteError("Nesting deeper than " + std::to_string(kMaxStreamNesting) + " levels");
    }
  }
  ~WriteNest() { --fDepth; }
  WriteNest(const WriteNest&) = delete;
  WriteNest& operator=(const WriteNest&) = delete;

private:
  int& fDepth;
};

// Same method of the same class, ignoring the object it is bound to.
bool SameMethodCode(const TMethod& a, const TMethod& b) {
  if (!a.Assigned() || !b.Assigned()) return a.Assigned() == b.Assigned();
  if (a.Callable || b.Callable) return a.Callable == b.Callable;
  return a.Thunk == b.Thunk && std::memcmp(a.Code, b.Code, sizeof a.Code) == 0;
}

}  // namespace

// Base starts at the stream's current position, so everything buffered is later written back from
// exactly that offset.
TWriter::TWriter(TStream& stream) : TFiler(stream), fImpl(std::make_unique<Impl>()) {
  fImpl->Base = stream.Position();
}

// FlushBuffer can throw from the stream, and an exception leaving a destructor would end the
// program, so any failure here is swallowed.
TWriter::~TWriter() {
  try {
    FlushBuffer();
  } catch (...) {
    // A destructor cannot report it; callers that care call FlushBuffer.
  }
}

// Position counts buffered bytes on top of Base, so it moves forward even before anything reaches
// the stream; WriteData uses these values to find bytes it may cut back.
int64_t TWriter::Position() const { return fImpl->Base + static_cast<int64_t>(fImpl->Buffer.size()); }

// Seeking to Base first puts the bytes right after the last flush even if the stream position
// moved meanwhile; Base then grows by the flushed size, so Position reads the same before and
// after a flush.
void TWriter::FlushBuffer() {
  Impl& m = *fImpl;
  if (m.Buffer.empty()) return;
  fStream.Seek(m.Base, soBeginning);
  fStream.WriteBuffer(m.Buffer.data(), static_cast<int64_t>(m.Buffer.size()));
  m.Base += static_cast<int64_t>(m.Buffer.size());
  m.Buffer.clear();
}

// All output only collects in Buffer until FlushBuffer, which is what lets WriteData drop a
// component it has already written.
void TWriter::Write(const void* buffer, size_t count) {
  fImpl->Buffer.append(static_cast<const char*>(buffer), count);
}

// ---------------------------------------------------------------------------
// Values.

void TWriter::WriteValue(TValueType value) {
  auto b = static_cast<uint8_t>(value);
  Write(&b, 1);
}

void TWriter::WriteListBegin() { WriteValue(vaList); }

void TWriter::WriteListEnd() { WriteValue(vaNull); }

void TWriter::WriteBoolean(bool value) { WriteValue(value ? vaTrue : vaFalse); }

void TWriter::WriteChar(char value) { WriteString(std::string(1, value)); }

// The bytes are built little-endian from the unsigned value, whatever the host order, and the
// smallest tag that holds the value is chosen: 100 gives vaInt8 and 64, 200 gives vaInt16 and C8
// 00, -1 gives vaInt8 and FF.
void TWriter::WriteInteger(int64_t value) {
  uint8_t b[8];
  auto u = static_cast<uint64_t>(value);
  for (int i = 0; i < 8; ++i) b[i] = static_cast<uint8_t>(u >> (8 * i));
  if (value >= -128 && value <= 127) {
    WriteValue(vaInt8);
    Write(b, 1);
  } else if (value >= -32768 && value <= 32767) {
    WriteValue(vaInt16);
    Write(b, 2);
  } else if (value >= std::numeric_limits<int32_t>::min() && value <= std::numeric_limits<int32_t>::max()) {
    WriteValue(vaInt32);
    Write(b, 4);
  } else {
    WriteValue(vaInt64);
    Write(b, 8);
  }
}

// DoubleToExtended fills the ten bytes that follow the vaExtended tag.
void TWriter::WriteFloat(double value) {
  uint8_t b[10];
  DoubleToExtended(value, b);
  WriteValue(vaExtended);
  Write(b, 10);
}

// The float is copied in host byte order, unlike WriteInteger, which fixes the order itself.
void TWriter::WriteSingle(float value) {
  uint8_t b[4];
  std::memcpy(b, &value, 4);
  WriteValue(vaSingle);
  Write(b, 4);
}

// The date is copied as the raw 8 bytes of the double in host byte order.
void TWriter::WriteDate(double value) {
  uint8_t b[8];
  std::memcpy(b, &value, 8);
  WriteValue(vaDate);
  Write(b, 8);
}

// Currency always takes all 8 little-endian bytes, with no narrowing to a smaller tag as
// WriteInteger does.
void TWriter::WriteCurrency(int64_t value) {
  uint8_t b[8];
  auto u = static_cast<uint64_t>(value);
  for (int i = 0; i < 8; ++i) b[i] = static_cast<uint8_t>(u >> (8 * i));
  WriteValue(vaCurrency);
  Write(b, 8);
}

// Up to 255 bytes is written as vaString with one length byte; longer text is written as vaLString
// with a 4-byte little-endian length, so 300 bytes gives 2C 01 00 00, and then the bytes follow in
// both cases.
void TWriter::WriteString(const std::string& value) {
  size_t n = value.size();
  if (n <= 255) {
    WriteValue(vaString);
    auto len = static_cast<uint8_t>(n);
    Write(&len, 1);
  } else {
    if (n > static_cast<size_t>(std::numeric_limits<int32_t>::max()))
      throw EWriteError("String of " + std::to_string(n) + " bytes is too long for the stream");
    WriteValue(vaLString);
    uint8_t b[4] = {uint8_t(n), uint8_t(n >> 8), uint8_t(n >> 16), uint8_t(n >> 24)};
    Write(b, 4);
  }
  Write(value.data(), n);
}

// Matching ignores case, so "TRUE" or "nil" becomes a single tag byte with no text; any other
// identifier is written as vaIdent plus a short string.
void TWriter::WriteIdent(const std::string& ident) {
  if (SameText(ident, "False"))
    WriteValue(vaFalse);
  else if (SameText(ident, "True"))
    WriteValue(vaTrue);
  else if (SameText(ident, "Null"))
    WriteValue(vaNull);
  else if (SameText(ident, "nil"))
    WriteValue(vaNil);
  else {
    WriteValue(vaIdent);
    WriteStr(ident);
  }
}

// A short string carries no type tag: one length byte and then the bytes. It is used for names, so
// anything over 255 bytes is refused rather than cut short.
void TWriter::WriteStr(const std::string& value) {
  if (value.size() > 255)
    throw EWriteError("Name too long for the stream (255 bytes at most): " + value.substr(0, 40) + "...");
  auto len = static_cast<uint8_t>(value.size());
  Write(&len, 1);
  Write(value.data(), value.size());
}

void TWriter::WriteSignature() { Write("TPF0", 4); }

// Empty flags write no byte at all. Otherwise one byte 0xF0 joined with the low four flag bits is
// written, so a mask of 0x05 gives 0xF5. The child position follows as a tagged integer only when
// ffChildPos is set.
void TWriter::WritePrefix(TFilerFlags flags, int32_t childPosition) {
  if (flags.Empty()) return;
  auto prefix = static_cast<uint8_t>(0xF0 | (flags.Mask() & 0x0F));
  Write(&prefix, 1);
  if (flags.Contains(ffChildPos)) WriteInteger(childPosition);
}

// The data is gathered in memory first because its length must come before it; a null proc still
// writes vaBinary with a zero length.
void TWriter::WriteBinary(const TStreamProc& writeData) {
  TMemoryStream data;
  if (writeData) writeData(data);
  int64_t n = data.Size();
  if (n > std::numeric_limits<int32_t>::max())
    throw EWriteError("Binary data of " + std::to_string(n) + " bytes is too long for the stream");
  WriteValue(vaBinary);
  auto u = static_cast<uint32_t>(n);
  uint8_t b[4] = {uint8_t(u), uint8_t(u >> 8), uint8_t(u >> 16), uint8_t(u >> 24)};
  Write(b, 4);
  Write(data.Memory(), static_cast<size_t>(n));
}

// ---------------------------------------------------------------------------
// Components.

void TWriter::WriteRootComponent(TComponent* root) { WriteDescendent(root, nullptr); }

// Both the root and the lookup root are the component being written, and the given ancestor (null
// for a plain root) is what its properties are compared with; the closing flush pushes the whole
// buffered stream out.
void TWriter::WriteDescendent(TComponent* root, TComponent* ancestor) {
  fRootAncestor = ancestor;
  fAncestor = ancestor;
  fRoot = root;
  fLookupRoot = root;
  WriteSignature();
  WriteComponent(root);
  FlushBuffer();
}

// The ancestor for this component is the same-named entry (case-insensitive) of the current
// ancestor list, or null if there is none. fOnFindAncestor may replace it, but it is asked only
// when that ancestor is null or a component.
void TWriter::WriteComponent(TComponent* component) {
  WriteNest nest(fImpl->Depth);
  TPersistent* oldAncestor = fAncestor;
  TComponent* oldRootAncestor = fRootAncestor;
  // This guard restores the caller's ancestor and root ancestor and clears csWriting when the
  // scope ends, also when WriteState throws, so siblings are compared with the right ancestor.
  struct Restore {
    TWriter& w;
    TComponent* component;
    TPersistent* ancestor;
    TComponent* rootAncestor;
    ~Restore() {
      component->ExcludeState(csWriting);
      w.fAncestor = ancestor;
      w.fRootAncestor = rootAncestor;
    }
  } restore{*this, component, oldAncestor, oldRootAncestor};

  component->IncludeState(csWriting);
  // When an ancestor list exists, the inherited ancestor is reset first, so a component missing
  // from the list counts as new rather than keeping its parent's ancestor.
  if (fImpl->AncestorList != nullptr) {
    fAncestor = nullptr;
    for (TComponent* a : *fImpl->AncestorList)
      if (SameText(a->Name(), component->Name())) {
        fAncestor = a;
        break;
      }
  }
  if (fOnFindAncestor && (fAncestor == nullptr || ObjectCast<TComponent>(fAncestor) != nullptr)) {
    auto* ancestorComponent = static_cast<TComponent*>(fAncestor);
    fOnFindAncestor(this, component, component->Name(), ancestorComponent, fRootAncestor);
    fAncestor = ancestorComponent;
  }
  component->WriteState(*this);
}

// Writes the prefix, class and name, the properties, a vaNull, the children and a second vaNull;
// an inherited component that added nothing is then cut back out of the buffer.
void TWriter::WriteData(TComponent* instance) {
  Impl& m = *fImpl;
  int64_t previous = Position();
  TFilerFlags flags;
  // An inline component is marked inherited only when it came from an ancestor's child list;
  // otherwise it is marked inline.
  if (instance->ComponentState().Contains(csInline)) {
    if (fAncestor != nullptr && instance->ComponentState().Contains(csAncestor) && m.AncestorList != nullptr)
      flags.Include(ffInherited);  // it came from an ancestor form
    else
      flags.Include(ffInline);  // the ancestor is the frame's own class
  } else if (fAncestor != nullptr) {
    flags.Include(ffInherited);
  }
  // ffChildPos is set when this component has no ancestor or is not the next inherited child
  // expected, so the reader can place it. For example, with ancestors [A, B] and B written first
  // at AncestorPos 0, B differs from A and B gets ffChildPos with ChildPos 0.
  bool inAncestorList = m.AncestorList != nullptr && m.AncestorPos < static_cast<int>(m.AncestorList->size());
  if (inAncestorList &&
      (fAncestor == nullptr || (*m.AncestorList)[static_cast<size_t>(m.AncestorPos)] != fAncestor))
    flags.Include(ffChildPos);
  // A longer length byte would read as a component prefix.
  if (std::strlen(instance->ClassName()) >= 0xF0)
    throw EWriteError(std::string("Class name too long for the stream (239 bytes at most): ") + instance->ClassName());
  WritePrefix(flags, m.ChildPos);
  WriteStr(instance->ClassName());
  WriteStr(instance->Name());
  // This marks the end of the header; the check after the children uses it to tell whether
  // anything followed.
  int64_t propertiesPosition = Position();
  // ChildPos counts every child at this level; AncestorPos advances only for a child that has an
  // ancestor.
  if (inAncestorList) {
    if (fAncestor != nullptr) ++m.AncestorPos;
    ++m.ChildPos;
  }
  WriteProperties(instance);
  WriteListEnd();

  {
    // Each nesting level needs its own ancestor list, positions and roots; this guard puts the
    // parent's back after the children, also on an exception.
    struct Restore {
      TWriter& w;
      std::vector<TComponent*>* list;
      int ancestorPos, childPos;
      TComponent* root;
      TComponent* rootAncestor;
      ~Restore() {
        w.fImpl->AncestorList = list;
        w.fImpl->AncestorPos = ancestorPos;
        w.fImpl->ChildPos = childPos;
        w.fRoot = root;
        w.fRootAncestor = rootAncestor;
      }
    } restore{*this, m.AncestorList, m.AncestorPos, m.ChildPos, fRoot, fRootAncestor};

    std::vector<TComponent*> ancestors;
    m.AncestorList = nullptr;
    m.AncestorPos = 0;
    m.ChildPos = 0;
    if (!fIgnoreChildren) {
      // The ancestor's children are gathered with fRootAncestor as their root, after switching it
      // to an inline ancestor, so the ancestor list mirrors the children about to be written.
      if (auto* ancestor = ObjectCast<TComponent>(fAncestor)) {
        if (ancestor->ComponentState().Contains(csInline)) fRootAncestor = ancestor;
        ancestor->GetChildren([&ancestors](TComponent* c) { ancestors.push_back(c); }, fRootAncestor);
        m.AncestorList = &ancestors;
      }
      // Inside an inline component its children are enumerated with the component itself as root.
      if (instance->ComponentState().Contains(csInline)) fRoot = instance;
      instance->GetChildren([this](TComponent* c) { WriteComponent(c); }, fRoot);
    }
  }
  // Nothing was written after the header when Position is just propertiesPosition plus 2, the two
  // vaNull bytes. previous >= Base checks that the header is still in Buffer; cutting Buffer to
  // previous minus Base then removes the header and those two bytes.
  WriteListEnd();
  // An inherited component that changed nothing is left out.
  if (instance != fRoot && flags == TFilerFlags{ffInherited} && Position() == propertiesPosition + 2 &&
      previous >= m.Base)
    m.Buffer.resize(static_cast<size_t>(previous - m.Base));
}

// ---------------------------------------------------------------------------
// Properties.

void TWriter::WritePropName(const std::string& name) { WriteStr(fImpl->PropPath + name); }

// Comparison with the ancestor is only valid when both have the same class (or this is the root)
// and the ancestor has the class that declares the property; otherwise callers fall back to type
// defaults.
bool TWriter::AncestorValid(TPersistent* instance, const TPropInfo& prop) const {
  if (fAncestor == nullptr) return false;
  if (&instance->ClassType() != &fAncestor->ClassType() && instance != fRoot) return false;
  return prop.DeclaredIn == nullptr || fAncestor->InheritsFrom(*prop.DeclaredIn);
}

// The published properties that IsStoredProp accepts come first; then DefineProperties lets the
// instance add custom ones through DefineProperty and DefineBinaryProperty.
void TWriter::WriteProperties(TPersistent* instance) {
  WriteNest nest(fImpl->Depth);
  for (const TPropInfo* prop : instance->ClassType().Published)
    if (IsStoredProp(instance, *prop)) WriteProperty(instance, *prop);
  instance->DefineProperties(*this);
}

// Each kind is skipped when it equals the ancestor's value or, with no valid ancestor, the
// default; read-only properties are skipped, except object ones, whose sub-objects are still
// written.
void TWriter::WriteProperty(TPersistent* instance, const TPropInfo& prop) {
  if (!prop.Access) return;
  switch (prop.Kind) {
    case pkInteger:
    case pkInt64:
    case pkChar:
    case pkEnumeration:
    case pkBool:
    case pkSet: {
      if (!prop.Writable()) return;
      int64_t value = GetOrdProp(instance, prop);
      bool isDefault = AncestorValid(instance, prop) ? value == GetOrdProp(fAncestor, prop)
                                                     : IsDefaultPropValue(instance, prop);
      if (isDefault) return;
      WritePropName(prop.Name);
      switch (prop.Kind) {
        case pkChar: WriteChar(static_cast<char>(value)); return;
        case pkEnumeration:
        case pkBool: {
          // An enumeration or bool value is written by its name, and a value with no name is an
          // error rather than a number.
          const std::string& name = prop.Enum->Name(static_cast<int>(value));
          if (name.empty())
            throw EWriteError("Value " + std::to_string(value) + " of " + prop.Name + " has no name in " +
                              prop.Enum->TypeName());
          WriteIdent(name);
          return;
        }
        // A set is written as vaSet, then the name of each set bit in order, then an empty name as
        // terminator. Mask 0b101 writes the names of values 0 and 2; bits from the enumeration's
        // count or from 64 upward are ignored.
        case pkSet: {
          WriteValue(vaSet);
          auto mask = static_cast<uint64_t>(value);
          for (int i = 0; i < prop.Enum->Count() && i < 64; ++i)
            if (mask & (uint64_t{1} << i)) WriteStr(prop.Enum->Name(i));
          WriteStr("");
          return;
        }
        // Integer, int64 and char-free ordinals may be turned into an identifier through
        // IntToIdent; otherwise they are written as integers.
        default: {
          std::string ident;
          if (prop.Idents != nullptr && prop.Idents->IntToIdent != nullptr && prop.Idents->IntToIdent(value, ident))
            WriteIdent(ident);
          else
            WriteInteger(value);
          return;
        }
      }
    }
    case pkFloat: {
      if (!prop.Writable()) return;
      double value = GetFloatProp(instance, prop);
      // Floats count as unchanged only when exactly equal to the ancestor's value.
      bool isDefault = AncestorValid(instance, prop) ? value == GetFloatProp(fAncestor, prop)
                                                     : IsDefaultPropValue(instance, prop);
      if (isDefault) return;
      WritePropName(prop.Name);
      WriteFloat(value);
      return;
    }
    case pkString: {
      if (!prop.Writable()) return;
      std::string value = GetStrProp(instance, prop);
      // With no valid ancestor, the empty string is a string property's default.
      bool isDefault = AncestorValid(instance, prop) ? value == GetStrProp(fAncestor, prop) : value.empty();
      if (isDefault) return;
      WritePropName(prop.Name);
      WriteString(value);
      return;
    }
    case pkClass:
    case pkComponent: WriteObjectProp(instance, prop); return;
    case pkMethod: WriteMethodProp(instance, prop); return;
  }
}

// The name is relative to the lookup root. A component owned by it gives "Button1", the lookup
// root itself gives "Owner", a component owned by a named owner gives "Owner1.Edit1", and a named
// component without a named owner gives "X.Owner". Otherwise the result is empty and nothing is
// written.
std::string TWriter::ComponentValue(TComponent* component) const {
  TComponent* lookup = LookupRoot();
  TComponent* owner = component->Owner();
  if (lookup != nullptr && owner == lookup) return component->Name();
  if (component == lookup) return "Owner";
  if (owner != nullptr && !owner->Name().empty() && !component->Name().empty())
    return owner->Name() + "." + component->Name();
  if (!component->Name().empty()) return component->Name() + ".Owner";
  return "";
}

// Three routes follow: a nil value, a component written by name, or a sub-object whose own
// properties are written under a dotted prefix.
void TWriter::WriteObjectProp(TPersistent* instance, const TPropInfo& prop) {
  TObject* value = GetObjectProp(instance, prop);
  bool valid = AncestorValid(instance, prop);
  TObject* ancestorValue = valid ? GetObjectProp(fAncestor, prop) : nullptr;
  auto* component = ObjectCast<TComponent>(value);
  bool byName = component != nullptr && !component->ComponentStyle().Contains(csSubComponent);
  if (byName) {
    // The ancestor's reference to its own component equals ours to the
    // inherited component of the same name.
    auto* ancestorComponent = ObjectCast<TComponent>(ancestorValue);
    if (ancestorComponent != nullptr && ancestorComponent->Owner() == fRootAncestor && component->Owner() == fRoot &&
        SameText(ancestorComponent->Name(), component->Name()))
      ancestorValue = value;
  }
  if (value == nullptr) {
    // Nil is written only to clear a value the ancestor had; with no such value, nothing is
    // written.
    if (ancestorValue != nullptr && prop.Writable()) {
      WritePropName(prop.Name);
      WriteValue(vaNil);
    }
    return;
  }
  if (byName) {
    // A reference equal to the ancestor's, including the same-named match above, is left out.
    if (!prop.Writable() || value == ancestorValue) return;
    std::string text = ComponentValue(component);
    if (!text.empty()) {
      WritePropName(prop.Name);
      WriteIdent(text);
    }
    return;
  }
  auto* object = ObjectCast<TPersistent>(value);
  if (object == nullptr) return;

  // A sub-object is compared with the ancestor's sub-object only when the ancestor comparison is
  // valid.
  TPersistent* subAncestor = valid ? ObjectCast<TPersistent>(ancestorValue) : nullptr;
  {
    // While the sub-object is written, the prefix grows, so Font's Size is written as "Font.Size";
    // the old prefix and ancestor come back even on an exception.
    struct Restore {
      TWriter& w;
      TPersistent* ancestor;
      std::string path;
      ~Restore() {
        w.fAncestor = ancestor;
        w.fImpl->PropPath = std::move(path);
      }
    } restore{*this, fAncestor, fImpl->PropPath};
    fImpl->PropPath += prop.Name + ".";
    fAncestor = subAncestor;
    WriteProperties(object);
  }
  // A collection is written as one property holding all its items, after its own properties, and
  // only when it differs from the ancestor's. The prefix is cleared while the items are written
  // and then restored.
  if (auto* collection = ObjectCast<TCollection>(object)) {
    auto* ancestorCollection = ObjectCast<TCollection>(subAncestor);
    if (ancestorCollection == nullptr || !CollectionsEqual(collection, ancestorCollection)) {
      WritePropName(prop.Name);
      std::string path = std::move(fImpl->PropPath);
      fImpl->PropPath.clear();
      try {
        WriteCollection(collection);
      } catch (...) {
        fImpl->PropPath = std::move(path);
        throw;
      }
      fImpl->PropPath = std::move(path);
    }
  }
}

// Unchanged handlers are skipped. A cleared handler is written as vaNil; an assigned one is
// written as the method name that MethodName finds under the lookup root.
void TWriter::WriteMethodProp(TPersistent* instance, const TPropInfo& prop) {
  if (!prop.Writable()) return;
  TMethod value = GetMethodProp(instance, prop);
  TMethod ancestorValue = AncestorValid(instance, prop) ? GetMethodProp(fAncestor, prop) : TMethod();
  std::string name = value.Assigned() ? MethodName(LookupRoot(), value) : std::string();
  // A handler that is not a published method of the root cannot be written.
  if (SameMethodCode(value, ancestorValue) || (value.Assigned() && name.empty())) return;
  WritePropName(prop.Name);
  if (!value.Assigned())
    WriteValue(vaNil);
  else
    WriteIdent(name);
}

// With no ancestor set, each item's properties are compared with defaults; the old ancestor is put
// back on both the normal and the exception path.
void TWriter::WriteCollection(TCollection* collection) {
  TPersistent* oldAncestor = fAncestor;
  fAncestor = nullptr;
  try {
    WriteValue(vaCollection);
    if (collection != nullptr)
      for (int i = 0; i < collection->Count(); ++i) {
        WriteListBegin();
        WriteProperties(collection->Items(i));
        WriteListEnd();
      }
    WriteListEnd();
  } catch (...) {
    fAncestor = oldAncestor;
    throw;
  }
  fAncestor = oldAncestor;
}

// Collections of different class or count differ at once. Otherwise both are written with separate
// writers, the second rooted at the root ancestor so references resolve to the same names, and the
// bytes are compared.
bool TWriter::CollectionsEqual(TCollection* a, TCollection* b) {
  if (&a->ClassType() != &b->ClassType() || a->Count() != b->Count()) return false;
  TMemoryStream first, second;
  {
    TWriter w(first);
    w.fRoot = fRoot;
    w.fLookupRoot = LookupRoot();
    w.WriteCollection(a);
    w.FlushBuffer();
  }
  {
    TWriter w(second);
    w.fRoot = fRootAncestor;
    w.fLookupRoot = fRootAncestor;
    w.WriteCollection(b);
    w.FlushBuffer();
  }
  return first.Bytes() == second.Bytes();
}

void TWriter::DefineProperty(const std::string& name, const TReaderProc&, const TWriterProc& writeData,
                             bool hasData) {
  // Nothing is written when hasData is false or no writer proc is given; the name carries the
  // current dotted prefix.
  if (!hasData || !writeData) return;
  WritePropName(name);
  writeData(*this);
}

void TWriter::DefineBinaryProperty(const std::string& name, const TStreamProc&, const TStreamProc& writeData,
                                   bool hasData) {
  // Same as DefineProperty, but the proc's bytes are wrapped as a vaBinary value.
  if (!hasData || !writeData) return;
  WritePropName(name);
  WriteBinary(writeData);
}

}  // namespace plat
