// TReader: reads the binary component stream into objects (values,
// properties, sub-objects, collections, components, reference fix-ups and
// the Loaded pass), checking every length and tag against the stream so that
// malformed input ends in an EReadError that says where.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <optional>

#include "platform/core/Collection.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Filer.h"
#include "platform/core/FilerPrivate.h"
#include "platform/core/SysUtils.h"

namespace plat {

KIV_IMPLEMENT_CLASS(TReader)

namespace {

constexpr size_t kBufferSize = 4096;

// A component reference read before its target may exist.
struct TFixup {
  TPersistent* Instance = nullptr;  // nullptr: dropped (its holder was freed)
  TComponent* Holder = nullptr;     // the component whose properties were read
  TComponent* LookupRoot = nullptr;
  TComponent* Root = nullptr;
  const TPropInfo* Prop = nullptr;
  std::string Name;     // the value: "Table1", "Form2.Table1"
  std::string Context;  // "Button1.DataSource", for messages
  int64_t Offset = 0;   // where the property starts
};

class NestGuard {
public:
  explicit NestGuard(int& depth) : fDepth(depth) { ++fDepth; }
  ~NestGuard() { --fDepth; }
  NestGuard(const NestGuard&) = delete;
  NestGuard& operator=(const NestGuard&) = delete;
  bool TooDeep() const { return fDepth > kMaxStreamNesting; }

private:
  int& fDepth;
};

const std::string kTooDeep = "Nesting deeper than " + std::to_string(kMaxStreamNesting) + " levels";

std::string InstanceName(const TPersistent* instance) {
  if (auto* c = ObjectCast<TComponent>(instance))
    if (!c->Name().empty()) return c->Name();
  return instance->ClassName();
}

}  // namespace

struct TReader::Impl {
  std::vector<uint8_t> Buffer = std::vector<uint8_t>(kBufferSize);
  int64_t BufferBase = 0;  // stream position of Buffer[0]
  size_t BufferPos = 0;
  size_t BufferEnd = 0;
  int64_t ValueStart = 0;  // where the last value tag was read

  std::vector<TFixup> Fixups;
  bool FixupsActive = false;
  detail::TFreeWatch* FixupWatch = nullptr;
  std::unique_ptr<detail::TLoadedList> OwnLoaded;
  detail::TLoadedList* Loaded = nullptr;

  std::string PropName;  // the property DefineProperties is asked about
  bool CanHandleExcepts = true;
  TComponent* Holder = nullptr;  // the component whose properties are being read
  int64_t PropStart = 0;
  std::string PropContext;  // "Button1.Font.Name" of the property being read
  int Depth = 0;

  Impl() {
    FixupWatch = new detail::TFreeWatch([this](TComponent* gone) {
      for (auto& f : Fixups)
        if (f.Holder == gone || f.LookupRoot == gone || f.Root == gone) f.Instance = nullptr;
    });
  }
  ~Impl() { delete FixupWatch; }
};

TReader::TReader(TStream& stream) : TFiler(stream), fImpl(std::make_unique<Impl>()) {
  fImpl->BufferBase = stream.Position();
}

TReader::~TReader() {
  // Leave the stream just after what was read, not after what was buffered.
  try {
    fStream.Seek(Position(), soBeginning);
  } catch (...) {
  }
}

// ---------------------------------------------------------------------------
// Positions and errors.

int64_t TReader::Position() const { return fImpl->BufferBase + static_cast<int64_t>(fImpl->BufferPos); }

std::string TReader::DescribePosition(int64_t offset) const { return "Byte offset " + std::to_string(offset); }

void TReader::RaiseReadError(const std::string& message) { RaiseReadErrorAt(Position(), message); }

void TReader::RaiseReadErrorAt(int64_t offset, const std::string& message) {
  throw detail::TLocatedReadError(DescribePosition(offset), message);
}

void TReader::PropValueError() { RaiseReadErrorAt(fImpl->ValueStart, "Invalid property value"); }

bool TReader::Error(const std::string& message) {
  bool handled = false;
  if (fOnError) fOnError(this, message, handled);
  return handled;
}

// ---------------------------------------------------------------------------
// Bytes.

bool TReader::FillBuffer() {
  Impl& m = *fImpl;
  if (m.BufferPos < m.BufferEnd) return true;
  m.BufferBase += static_cast<int64_t>(m.BufferEnd);
  m.BufferPos = m.BufferEnd = 0;
  int64_t n = fStream.Read(m.Buffer.data(), static_cast<int64_t>(m.Buffer.size()));
  if (n <= 0) return false;
  m.BufferEnd = static_cast<size_t>(n);
  return true;
}

void TReader::SeekTo(int64_t offset) {
  Impl& m = *fImpl;
  if (offset >= m.BufferBase && offset <= m.BufferBase + static_cast<int64_t>(m.BufferEnd)) {
    m.BufferPos = static_cast<size_t>(offset - m.BufferBase);
    return;
  }
  fStream.Seek(offset, soBeginning);
  m.BufferBase = offset;
  m.BufferPos = m.BufferEnd = 0;
}

int64_t TReader::Remaining() const {
  const Impl& m = *fImpl;
  int64_t streamed = fStream.Size() - (m.BufferBase + static_cast<int64_t>(m.BufferEnd));
  return std::max<int64_t>(0, streamed) + static_cast<int64_t>(m.BufferEnd - m.BufferPos);
}

void TReader::ReadBytes(void* buffer, int64_t count) {
  if (count <= 0) return;
  int64_t start = Position();
  auto* out = static_cast<uint8_t*>(buffer);
  Impl& m = *fImpl;
  while (count > 0) {
    if (!FillBuffer()) RaiseReadErrorAt(start, "Unexpected end of stream");
    size_t n = std::min(static_cast<size_t>(count), m.BufferEnd - m.BufferPos);
    std::memcpy(out, m.Buffer.data() + m.BufferPos, n);
    m.BufferPos += n;
    out += n;
    count -= static_cast<int64_t>(n);
  }
}

uint8_t TReader::ReadByteValue() {
  if (!FillBuffer()) RaiseReadError("Unexpected end of stream");
  return fImpl->Buffer[fImpl->BufferPos++];
}

void TReader::SkipBytes(int64_t count) {
  if (count <= 0) return;
  if (count > Remaining()) RaiseReadError("Unexpected end of stream");
  Impl& m = *fImpl;
  size_t available = m.BufferEnd - m.BufferPos;
  if (static_cast<size_t>(count) <= available) {
    m.BufferPos += static_cast<size_t>(count);
    return;
  }
  SeekTo(Position() + count);
}

uint32_t TReader::ReadLength(const char* what, int64_t unitSize) {
  int64_t at = Position();
  uint8_t b[4];
  ReadBytes(b, 4);
  uint32_t n = uint32_t{b[0]} | (uint32_t{b[1]} << 8) | (uint32_t{b[2]} << 16) | (uint32_t{b[3]} << 24);
  int64_t left = Remaining();
  if (n > static_cast<uint32_t>(std::numeric_limits<int32_t>::max()) || static_cast<int64_t>(n) * unitSize > left)
    RaiseReadErrorAt(at, std::string(what) + " length " + std::to_string(n) + " exceeds the " +
                             std::to_string(left) + " bytes left in the stream");
  return n;
}

// ---------------------------------------------------------------------------
// Values.

TValueType TReader::NextValue() {
  if (!FillBuffer()) RaiseReadError("Unexpected end of stream");
  return static_cast<TValueType>(fImpl->Buffer[fImpl->BufferPos]);
}

TValueType TReader::ReadValue() {
  fImpl->ValueStart = Position();
  return static_cast<TValueType>(ReadByteValue());
}

void TReader::CheckValue(TValueType expected) {
  if (ReadValue() != expected) PropValueError();
}

bool TReader::EndOfList() { return NextValue() == vaNull; }

void TReader::ReadListBegin() { CheckValue(vaList); }

void TReader::ReadListEnd() { CheckValue(vaNull); }

bool TReader::ReadBoolean() {
  switch (ReadValue()) {
    case vaTrue: return true;
    case vaFalse: return false;
    default: PropValueError();
  }
}

char TReader::ReadChar() {
  std::string s = ReadString();
  if (s.size() != 1) PropValueError();
  return s[0];
}

int32_t TReader::ReadInteger() {
  switch (ReadValue()) {
    case vaInt8: {
      uint8_t b = ReadByteValue();
      return static_cast<int8_t>(b);
    }
    case vaInt16: {
      uint8_t b[2];
      ReadBytes(b, 2);
      return static_cast<int16_t>(static_cast<uint16_t>(b[0] | (b[1] << 8)));
    }
    case vaInt32: {
      uint8_t b[4];
      ReadBytes(b, 4);
      return static_cast<int32_t>(uint32_t{b[0]} | (uint32_t{b[1]} << 8) | (uint32_t{b[2]} << 16) |
                                  (uint32_t{b[3]} << 24));
    }
    case vaInt64: {
      int64_t at = fImpl->ValueStart;
      uint8_t b[8];
      ReadBytes(b, 8);
      uint64_t u = 0;
      for (int i = 0; i < 8; ++i) u |= uint64_t{b[i]} << (8 * i);
      auto v = static_cast<int64_t>(u);
      if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max())
        RaiseReadErrorAt(at, "Integer value " + std::to_string(v) + " out of range");
      return static_cast<int32_t>(v);
    }
    default: PropValueError();
  }
}

int64_t TReader::ReadInt64() {
  if (NextValue() != vaInt64) return ReadInteger();
  ReadValue();
  uint8_t b[8];
  ReadBytes(b, 8);
  uint64_t u = 0;
  for (int i = 0; i < 8; ++i) u |= uint64_t{b[i]} << (8 * i);
  return static_cast<int64_t>(u);
}

double TReader::ReadFloat() {
  switch (NextValue()) {
    case vaExtended: {
      ReadValue();
      uint8_t b[10];
      ReadBytes(b, 10);
      return ExtendedToDouble(b);
    }
    case vaSingle: return ReadSingle();
    case vaDate: return ReadDate();
    case vaCurrency: return static_cast<double>(ReadCurrency()) / 10000.0;
    case vaInt8:
    case vaInt16:
    case vaInt32:
    case vaInt64: return static_cast<double>(ReadInt64());
    default: ReadValue(); PropValueError();
  }
}

float TReader::ReadSingle() {
  if (NextValue() != vaSingle) return static_cast<float>(ReadFloat());
  ReadValue();
  uint8_t b[4];
  ReadBytes(b, 4);
  float f;
  std::memcpy(&f, b, 4);
  return f;
}

double TReader::ReadDate() {
  if (NextValue() != vaDate) return ReadFloat();
  ReadValue();
  uint8_t b[8];
  ReadBytes(b, 8);
  double d;
  std::memcpy(&d, b, 8);
  return d;
}

int64_t TReader::ReadCurrency() {
  if (NextValue() == vaCurrency) {
    ReadValue();
    uint8_t b[8];
    ReadBytes(b, 8);
    uint64_t u = 0;
    for (int i = 0; i < 8; ++i) u |= uint64_t{b[i]} << (8 * i);
    return static_cast<int64_t>(u);
  }
  int64_t at = Position();
  TValueType next = NextValue();
  if (next == vaInt8 || next == vaInt16 || next == vaInt32 || next == vaInt64) {
    int64_t units = ReadInt64();
    if (units > std::numeric_limits<int64_t>::max() / 10000 || units < std::numeric_limits<int64_t>::min() / 10000)
      RaiseReadErrorAt(at, "Currency value out of range");
    return units * 10000;
  }
  double scaled = ReadFloat() * 10000.0;
  if (!(std::fabs(scaled) < 9.2e18)) RaiseReadErrorAt(at, "Currency value out of range");
  return static_cast<int64_t>(std::nearbyint(scaled));
}

std::string TReader::ReadString() {
  std::string s;
  switch (ReadValue()) {
    case vaString: {
      uint8_t n = ReadByteValue();
      s.resize(n);
      ReadBytes(s.data(), n);
      return s;
    }
    case vaLString:
    case vaUTF8String: {
      uint32_t n = ReadLength("String", 1);
      s.resize(n);
      ReadBytes(s.data(), n);
      return s;
    }
    case vaWString: {
      uint32_t n = ReadLength("Wide string", 2);
      s.resize(size_t{n} * 2);
      ReadBytes(s.data(), static_cast<int64_t>(s.size()));
      return Utf16ToUtf8(s);
    }
    default: PropValueError();
  }
}

std::string TReader::ReadIdent() {
  switch (ReadValue()) {
    case vaIdent: return ReadStr();
    case vaFalse: return "False";
    case vaTrue: return "True";
    case vaNil: return "nil";
    case vaNull: return "Null";
    default: PropValueError();
  }
}

std::string TReader::ReadBinary() {
  CheckValue(vaBinary);
  uint32_t n = ReadLength("Binary data", 1);
  std::string s(n, '\0');
  ReadBytes(s.data(), n);
  return s;
}

std::string TReader::ReadStr() {
  uint8_t n = ReadByteValue();
  std::string s(n, '\0');
  ReadBytes(s.data(), n);
  return s;
}

void TReader::ReadSignature() {
  int64_t at = Position();
  char signature[4];
  ReadBytes(signature, 4);
  if (std::memcmp(signature, "TPF0", 4) != 0) RaiseReadErrorAt(at, "Invalid stream format");
}

void TReader::ReadPrefix(TFilerFlags& flags, int32_t& childPosition) {
  flags = TFilerFlags();
  uint8_t b = static_cast<uint8_t>(NextValue());
  if ((b & 0xF0) != 0xF0) return;
  int64_t at = Position();
  ReadByteValue();
  if (b & 0x08) {
    char text[8];
    std::snprintf(text, sizeof text, "$%02X", b);
    RaiseReadErrorAt(at, std::string("Invalid component prefix ") + text);
  }
  flags = TFilerFlags::FromMask(b & 0x07);
  if (flags.Contains(ffChildPos)) childPosition = ReadInteger();
}

void TReader::SkipSetBody() {
  while (!ReadStr().empty()) {
  }
}

void TReader::SkipCollection() {
  while (!EndOfList()) {
    TValueType next = NextValue();
    if (next == vaInt8 || next == vaInt16 || next == vaInt32) SkipValue();
    CheckValue(vaList);
    while (!EndOfList()) SkipProperty();
    ReadListEnd();
  }
  ReadListEnd();
}

void TReader::SkipProperty() {
  ReadStr();
  SkipValue();
}

void TReader::SkipValue() {
  NestGuard nest(fImpl->Depth);
  if (nest.TooDeep()) RaiseReadError(kTooDeep);
  int64_t at = Position();
  TValueType tag = ReadValue();
  switch (tag) {
    case vaNull:
    case vaFalse:
    case vaTrue:
    case vaNil: return;
    case vaList:
      while (!EndOfList()) SkipValue();
      ReadListEnd();
      return;
    case vaInt8: SkipBytes(1); return;
    case vaInt16: SkipBytes(2); return;
    case vaInt32:
    case vaSingle: SkipBytes(4); return;
    case vaExtended: SkipBytes(10); return;
    case vaCurrency:
    case vaDate:
    case vaInt64: SkipBytes(8); return;
    case vaString:
    case vaIdent: SkipBytes(ReadByteValue()); return;
    case vaBinary:
    case vaLString:
    case vaUTF8String: SkipBytes(ReadLength(tag == vaBinary ? "Binary data" : "String", 1)); return;
    case vaWString: SkipBytes(int64_t{ReadLength("Wide string", 2)} * 2); return;
    case vaSet: SkipSetBody(); return;
    case vaCollection: SkipCollection(); return;
  }
  RaiseReadErrorAt(at, "Unknown value tag " + std::to_string(static_cast<int>(tag)));
}

void TReader::CopyValue(TWriter& writer) {
  int64_t start = Position();
  SkipValue();
  int64_t end = Position();
  SeekTo(start);
  std::string bytes(static_cast<size_t>(end - start), '\0');
  ReadBytes(bytes.data(), end - start);
  writer.Write(bytes.data(), bytes.size());
}

void TReader::SkipComponent(bool skipHeader) {
  NestGuard nest(fImpl->Depth);
  if (nest.TooDeep()) RaiseReadError(kTooDeep);
  if (skipHeader) {
    TFilerFlags flags;
    int32_t position = 0;
    ReadPrefix(flags, position);
    ReadStr();
    ReadStr();
  }
  while (!EndOfList()) SkipProperty();
  ReadListEnd();
  while (!EndOfList()) SkipComponent(true);
  ReadListEnd();
}

// ---------------------------------------------------------------------------
// Properties.

void TReader::ReadProperties(TPersistent* instance) {
  while (!EndOfList()) ReadProperty(instance);
}

void TReader::ReadProperty(TPersistent* instance) {
  Impl& m = *fImpl;
  int64_t nameStart = Position();
  std::string path = ReadStr();
  int64_t valueStart = Position();
  std::string context = InstanceName(instance) + "." + path;

  // Nested reads (collection items) have their own state; restore ours after.
  struct SaveState {
    Impl& m;
    bool canHandle = m.CanHandleExcepts;
    int64_t propStart = m.PropStart;
    std::string propContext = m.PropContext;
    ~SaveState() {
      m.CanHandleExcepts = canHandle;
      m.PropStart = propStart;
      m.PropContext = std::move(propContext);
    }
  } save{m};
  m.PropStart = nameStart;
  m.PropContext = context;

  auto located = [&](const std::exception& e, std::string& where, std::string& bare) {
    if (auto* l = dynamic_cast<const detail::TLocatedReadError*>(&e)) {
      where = l->Where;
      bare = "Error reading " + context + ": " + l->Bare;
    } else {
      where = DescribePosition(nameStart);
      bare = "Error reading " + context + ": " + e.what();
    }
  };

  bool declined = false;
  try {
    try {
      m.CanHandleExcepts = true;
      TPersistent* target = instance;
      size_t start = 0;
      for (;;) {
        size_t dot = path.find('.', start);
        if (dot == std::string::npos) {
          m.PropName = path.substr(start);
          break;
        }
        m.PropName = path.substr(start, dot - start);
        const TPropInfo* p = GetPropInfo(target, m.PropName);
        TPersistent* next = nullptr;
        if (p != nullptr && (p->Kind == pkClass || p->Kind == pkComponent))
          next = ObjectCast<TPersistent>(GetObjectProp(target, *p));
        if (next == nullptr) throw EReadError("Property " + m.PropName + " does not exist");
        target = next;
        start = dot + 1;
      }
      if (const TPropInfo* prop = GetPropInfo(target, m.PropName)) {
        ReadPropValue(target, *prop);
      } else {
        // A defined property cannot be skipped reliably once it started reading.
        m.CanHandleExcepts = false;
        target->DefineProperties(*this);
        m.CanHandleExcepts = true;
        if (!m.PropName.empty()) throw EReadError("Property " + m.PropName + " does not exist");
      }
    } catch (std::exception& e) {
      if (!m.CanHandleExcepts) throw;
      auto* l = dynamic_cast<detail::TLocatedReadError*>(&e);
      if (l != nullptr && l->Offered) throw;
      std::string where, bare;
      located(e, where, bare);
      if (!Error(where + ": " + bare)) {
        declined = true;
        throw;
      }
      SeekTo(valueStart);
      SkipValue();
    }
  } catch (const std::exception& e) {
    std::string where, bare;
    located(e, where, bare);
    detail::TLocatedReadError wrapped(where, bare);
    auto* l = dynamic_cast<const detail::TLocatedReadError*>(&e);
    wrapped.Offered = declined || (l != nullptr && l->Offered);
    throw wrapped;
  }
}

uint64_t TReader::ReadSet(const TPropInfo& prop) {
  if (ReadValue() != vaSet) PropValueError();
  uint64_t mask = 0;
  for (;;) {
    int64_t at = Position();
    std::string name = ReadStr();
    if (name.empty()) break;
    int v = prop.Enum->Value(name);
    if (v < 0 || v >= 64) RaiseReadErrorAt(at, "Invalid property element " + name);
    mask |= uint64_t{1} << v;
  }
  return mask;
}

void TReader::ReadPropValue(TPersistent* instance, const TPropInfo& prop) {
  if (!prop.Access) throw EReadError("Property " + prop.Name + " has no accessors");
  // Collections are read into the object the property holds, setter or not.
  bool inPlace = prop.Kind == pkClass && NextValue() == vaCollection;
  if (!prop.Writable() && !inPlace) throw EReadError("Property is read-only");
  switch (prop.Kind) {
    case pkInteger:
    case pkInt64:
      if (NextValue() == vaIdent) {
        std::string ident = ReadIdent();
        int64_t value = 0;
        if (prop.Idents == nullptr || prop.Idents->IdentToInt == nullptr || !prop.Idents->IdentToInt(ident, value))
          PropValueError();
        SetOrdProp(instance, prop, value);
      } else {
        SetOrdProp(instance, prop, ReadInt64());
      }
      return;
    case pkChar: SetOrdProp(instance, prop, static_cast<unsigned char>(ReadChar())); return;
    case pkEnumeration:
    case pkBool: SetEnumProp(instance, prop, ReadIdent()); return;
    case pkSet: SetOrdProp(instance, prop, static_cast<int64_t>(ReadSet(prop))); return;
    case pkFloat: SetFloatProp(instance, prop, ReadFloat()); return;
    case pkString: SetStrProp(instance, prop, ReadString()); return;
    case pkClass:
      switch (NextValue()) {
        case vaNil:
          ReadValue();
          SetObjectProp(instance, prop, nullptr);
          return;
        case vaCollection: {
          ReadValue();
          auto* collection = ObjectCast<TCollection>(GetObjectProp(instance, prop));
          if (collection == nullptr) PropValueError();
          ReadCollection(collection);
          return;
        }
        default: ReadValue(); PropValueError();
      }
    case pkComponent:
      switch (NextValue()) {
        case vaNil:
          ReadValue();
          SetObjectProp(instance, prop, nullptr);
          return;
        case vaIdent: {
          TFixup f;
          f.Instance = instance;
          f.Holder = fImpl->Holder;
          f.LookupRoot = LookupRoot();
          f.Root = fRoot;
          f.Prop = &prop;
          f.Name = ReadIdent();
          f.Context = fImpl->PropContext;
          f.Offset = fImpl->PropStart;
          fImpl->FixupWatch->Watch(f.Holder);
          fImpl->FixupWatch->Watch(f.LookupRoot);
          fImpl->FixupWatch->Watch(f.Root);
          fImpl->Fixups.push_back(std::move(f));
          if (!fImpl->FixupsActive) DoFixupReferences();
          return;
        }
        default: ReadValue(); PropValueError();
      }
    case pkMethod:
      if (NextValue() == vaNil) {
        ReadValue();
        SetMethodProp(instance, prop, TMethod());
      } else {
        TMethod method = FindMethod(fRoot, ReadIdent());
        if (method.Assigned()) SetMethodProp(instance, prop, method);
      }
      return;
  }
}

TMethod TReader::FindMethod(TComponent* root, const std::string& methodName) {
  TMethod method;
  const TMethodEntry* entry = root != nullptr ? FindMethodEntry(root->ClassType(), methodName) : nullptr;
  if (entry != nullptr) method = entry->Bind(root);
  bool error = entry == nullptr;
  if (fOnFindMethod) fOnFindMethod(this, methodName, method, error);
  if (error)
    RaiseReadErrorAt(fImpl->ValueStart, "Method " + methodName + " not found in " +
                                            (root != nullptr ? root->ClassName() : "a form without root"));
  return method;
}

void TReader::ReadCollection(TCollection* collection) {
  NestGuard nest(fImpl->Depth);
  if (nest.TooDeep()) RaiseReadError(kTooDeep);
  // References still to be set on the items that are about to go are dropped.
  for (auto& f : fImpl->Fixups)
    for (int i = 0; i < collection->Count(); ++i)
      if (f.Instance == collection->Items(i)) f.Instance = nullptr;
  collection->BeginUpdate();
  try {
    collection->Clear();
    while (!EndOfList()) {
      TValueType next = NextValue();
      if (next == vaInt8 || next == vaInt16 || next == vaInt32) ReadInteger();  // the item's order
      TCollectionItem* item = collection->Add();
      ReadListBegin();
      while (!EndOfList()) ReadProperty(item);
      ReadListEnd();
    }
    ReadListEnd();
  } catch (...) {
    collection->EndUpdate();
    throw;
  }
  collection->EndUpdate();
}

void TReader::DefineProperty(const std::string& name, const TReaderProc& readData, const TWriterProc&, bool) {
  if (!readData || fImpl->PropName.empty() || !SameText(name, fImpl->PropName)) return;
  fImpl->PropName.clear();
  readData(*this);
}

void TReader::DefineBinaryProperty(const std::string& name, const TStreamProc& readData, const TStreamProc&,
                                   bool) {
  if (!readData || fImpl->PropName.empty() || !SameText(name, fImpl->PropName)) return;
  fImpl->PropName.clear();
  // A value of another type is skipped whole, so the error can be handled.
  fImpl->CanHandleExcepts = true;
  std::string bytes = ReadBinary();
  TMemoryStream data;
  if (!bytes.empty()) data.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
  data.SetPosition(0);
  readData(data);
}

// ---------------------------------------------------------------------------
// Components.

const TClassInfo& TReader::FindComponentClass(const std::string& className) {
  const TClassInfo* cls = GetClass(className);
  if (fOnFindComponentClass) fOnFindComponentClass(this, className, cls);
  if (cls == nullptr || !cls->InheritsFrom(TComponent::StaticClass()))
    throw EClassNotFound("Class " + className + " not found");
  return *cls;
}

TComponent* TReader::FindAncestorComponent(const std::string& name) {
  TComponent* root = LookupRoot();
  TComponent* found = root != nullptr ? root->FindComponent(name) : nullptr;
  if (found == nullptr) throw EReadError("Ancestor for '" + name + "' not found");
  return found;
}

void TReader::SetName(TComponent* component, std::string& name) {
  if (fOnSetName) fOnSetName(this, component, name);
  component->SetName(name);
}

void TReader::ReferenceName(std::string& name) {
  if (fOnReferenceName) fOnReferenceName(this, name);
}

void TReader::AddLoaded(TComponent* component) {
  if (fImpl->Loaded != nullptr) fImpl->Loaded->Add(component);
}

void TReader::NotifyLoaded() {
  if (fImpl->Loaded != nullptr) fImpl->Loaded->NotifyLoaded();
}

void TReader::ReadData(TComponent* instance) {
  if (fImpl->FixupsActive) {
    ReadDataInner(instance);
    return;
  }
  fImpl->FixupsActive = true;
  try {
    ReadDataInner(instance);
    DoFixupReferences();
  } catch (...) {
    fImpl->Fixups.clear();
    fImpl->FixupsActive = false;
    throw;
  }
  fImpl->Fixups.clear();
  fImpl->FixupsActive = false;
}

void TReader::ReadDataInner(TComponent* instance) {
  struct Restore {
    TReader& r;
    TComponent* holder;
    TComponent* parent;
    TComponent* owner;
    ~Restore() {
      r.fImpl->Holder = holder;
      r.fParent = parent;
      r.fOwner = owner;
    }
  } restore{*this, fImpl->Holder, fParent, fOwner};

  fImpl->Holder = instance;
  while (!EndOfList()) ReadProperty(instance);
  ReadListEnd();
  fImpl->Holder = restore.holder;

  fParent = instance->GetChildParent();
  fOwner = instance->GetChildOwner();
  if (fOwner == nullptr) fOwner = fRoot;
  while (!EndOfList()) ReadComponent(nullptr);
  ReadListEnd();
}

TComponent* TReader::ReadComponent(TComponent* component) {
  if (fImpl->Loaded == nullptr) {
    // Called on its own: give it a reference scope and a Loaded pass.
    BeginReferences();
    try {
      TComponent* result = ReadComponent(component);
      FixupReferences();
      EndReferences();
      return result;
    } catch (...) {
      EndReferences();
      throw;
    }
  }

  NestGuard nest(fImpl->Depth);
  if (nest.TooDeep()) RaiseReadError(kTooDeep);
  int64_t headerStart = Position();
  TFilerFlags flags;
  int32_t childPosition = 0;
  ReadPrefix(flags, childPosition);
  std::string className = ReadStr();
  std::string componentName = ReadStr();

  struct Restore {
    TReader& r;
    TComponent* parent;
    TComponent* lookupRoot;
    ~Restore() {
      r.fParent = parent;
      r.fLookupRoot = lookupRoot;
    }
  } restore{*this, fParent, fLookupRoot};

  bool inherited = flags.Contains(ffInherited);
  bool creating = !inherited && component == nullptr;
  TComponent* result = component;
  std::optional<TObjectGuard> guard;
  auto freeResult = [&] {
    if (creating && result != nullptr && !(guard && guard->Destroyed())) delete result;
    result = nullptr;
  };

  // Find or create it, and name it.
  try {
    if (result == nullptr) {
      if (inherited) {
        result = FindAncestorComponent(componentName);
        fParent = result->GetParentComponent();
        if (fParent == nullptr) fParent = fRoot;
      } else {
        const TClassInfo& cls = FindComponentClass(className);
        TComponent* made = nullptr;
        if (fOnCreateComponent) fOnCreateComponent(this, cls, made);
        if (made == nullptr) made = static_cast<TComponent*>(cls.Create(fOwner));
        result = made;
      }
    }
    guard.emplace(result);
    if (flags.Contains(ffInline)) result->SetInline(true);
    result->IncludeState(csLoading);
    if (!inherited) {
      if (fParent != nullptr) result->SetParentComponent(fParent);
      std::string name = componentName;
      SetName(result, name);
    }
  } catch (Exception& e) {
    if (dynamic_cast<detail::TLocatedReadError*>(&e) == nullptr)
      e.SetMessage(DescribePosition(headerStart) + ": " + e.Message());
    freeResult();
    if (!Error(e.Message())) throw;
    SkipComponent(false);
    return nullptr;
  } catch (...) {
    freeResult();
    throw;
  }

  // Read it.
  try {
    if (result->ComponentState().Contains(csInline)) fLookupRoot = result;
    result->IncludeState(csReading);
    result->ReadState(*this);
    if (guard->Destroyed()) RaiseReadErrorAt(headerStart, "Component " + componentName + " was freed while it was read");
    result->ExcludeState(csReading);
    if (flags.Contains(ffChildPos) && fParent != nullptr) fParent->SetChildOrder(result, childPosition);
    AddLoaded(result);
  } catch (...) {
    freeResult();
    throw;
  }
  return result;
}

void TReader::DoFixupReferences() {
  Impl& m = *fImpl;
  // Entries die (Instance == nullptr) when their holder is freed meanwhile.
  for (size_t i = 0; i < m.Fixups.size(); ++i) {
    if (m.Fixups[i].Instance == nullptr) continue;
    TFixup f = m.Fixups[i];
    auto report = [&](const std::string& reason) {
      std::string where = DescribePosition(f.Offset);
      std::string bare = "Error reading " + f.Context + ": " + reason;
      if (!Error(where + ": " + bare)) throw detail::TLocatedReadError(where, bare);
    };
    std::string name = f.Name;
    ReferenceName(name);
    TComponent* reference = FindNestedComponent(f.LookupRoot, name);
    if (reference == nullptr) {
      size_t dot = name.find('.');
      if (dot != std::string::npos) {
        std::string rootName = name.substr(0, dot);
        TComponent* globalRoot = FindGlobalComponent(rootName);
        if (m.Fixups[i].Instance == nullptr) continue;
        if (globalRoot == nullptr || globalRoot->Loading()) {
          // Resolved when that root has been read.
          detail::TGlobalFixup g;
          g.Instance = f.Instance;
          g.Holder = f.Holder;
          g.InstanceRoot = f.Root;
          g.Prop = f.Prop;
          g.RootName = rootName;
          g.Name = name.substr(dot + 1);
          detail::AddGlobalFixup(std::move(g));
          SetFixupsState(f.Root, true);
          continue;
        }
        reference = FindNestedComponent(globalRoot, name.substr(dot + 1));
      }
    }
    if (reference == nullptr) {
      report("Component " + name + " not found");
      continue;
    }
    try {
      SetObjectProp(f.Instance, *f.Prop, reference);
    } catch (const std::exception& e) {
      report(e.what());
    }
  }
  m.Fixups.clear();
}

void TReader::BeginReferences() {
  fImpl->OwnLoaded = std::make_unique<detail::TLoadedList>();
  fImpl->Loaded = fImpl->OwnLoaded.get();
  fImpl->Fixups.clear();
  fImpl->FixupsActive = true;
}

void TReader::FixupReferences() {
  DoFixupReferences();
  GlobalFixupReferences();
  NotifyLoaded();
}

void TReader::EndReferences() {
  fImpl->Fixups.clear();
  fImpl->FixupsActive = false;
  fImpl->Loaded = nullptr;
  fImpl->OwnLoaded.reset();
}

void TReader::ReadComponents(TComponent* owner, TComponent* parent, const std::function<void(TComponent*)>& proc) {
  fRoot = owner;
  fLookupRoot = owner;
  fOwner = owner;
  fParent = parent;
  BeginReferences();
  try {
    while (!EndOfList()) {
      ReadSignature();
      TComponent* component = ReadComponent(nullptr);
      if (component != nullptr && proc) proc(component);
    }
    ReadListEnd();
    FixupReferences();
  } catch (...) {
    EndReferences();
    throw;
  }
  EndReferences();
}

TComponent* TReader::ReadRootComponent(TComponent* root) {
  ReadSignature();
  TComponent* result = nullptr;
  bool created = false;
  TComponent* rootOwner = fOwner;
  try {
    int64_t headerStart = Position();
    TFilerFlags flags;
    int32_t childPosition = 0;
    ReadPrefix(flags, childPosition);
    std::string className = ReadStr();
    try {
      if (root == nullptr) {
        const TClassInfo& cls = FindClass(className);
        if (!cls.InheritsFrom(TComponent::StaticClass())) throw EClassNotFound("Class " + className + " not found");
        result = static_cast<TComponent*>(cls.Create(rootOwner));
        created = true;
        result->SetName(ReadStr());
      } else {
        result = root;
        std::string name = ReadStr();
        if (!result->Designing()) {
          result->IncludeState(csLoading);
          result->IncludeState(csReading);
          // Another global component of that name (a second instance of a
          // form) makes this one Name_1, Name_2, ...
          std::string unique = name;
          for (int i = 1; !unique.empty(); ++i) {
            TComponent* other = FindGlobalComponent(unique);
            if (other == nullptr || other == result) break;
            unique = name + "_" + std::to_string(i);
          }
          result->SetName(unique);
        }
      }
    } catch (Exception& e) {
      if (dynamic_cast<detail::TLocatedReadError*>(&e) == nullptr)
        e.SetMessage(DescribePosition(headerStart) + ": " + e.Message());
      throw;
    }

    fRoot = result;
    fLookupRoot = result;
    if (detail::TLoadedList* global = detail::GlobalLoadedList()) {
      fImpl->Loaded = global;
    } else {
      fImpl->OwnLoaded = std::make_unique<detail::TLoadedList>();
      fImpl->Loaded = fImpl->OwnLoaded.get();
    }
    AddLoaded(fRoot);
    fOwner = fRoot;
    fRoot->IncludeState(csLoading);
    fRoot->IncludeState(csReading);
    fRoot->ReadState(*this);
    fRoot->ExcludeState(csReading);
    if (fImpl->OwnLoaded) NotifyLoaded();
    fImpl->Loaded = nullptr;
    fImpl->OwnLoaded.reset();
    GlobalFixupReferences();
  } catch (...) {
    fImpl->Loaded = nullptr;
    fImpl->OwnLoaded.reset();
    if (result != nullptr) {
      RemoveFixupReferences(result, "");
      if (created)
        delete result;
      else
        result->ExcludeState(csReading);
    }
    throw;
  }
  return result;
}

}  // namespace plat
