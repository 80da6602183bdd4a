// Form streaming: TFiler, TReader and TWriter over the binary value stream.
//
// Design note
// -----------
// A component stream is the classic binary form: the signature "TPF0", then one
// component: an optional prefix byte (0xF0 | flags: inherited 1, child
// position 2, inline 4; child position follows as an integer value), the class
// name and the component name as short strings (1-byte length), its
// properties as (short-string name, tagged value) pairs ending with a 0 byte,
// then its child components the same way, ending with a 0 byte.
//
// Value tags: vaNull 0, vaList 1, vaInt8 2, vaInt16 3, vaInt32 4,
// vaExtended 5 (10-byte extended float), vaString 6 (1-byte length),
// vaIdent 7, vaFalse 8, vaTrue 9, vaBinary 10 (4-byte length), vaSet 11
// (names, ending with an empty name), vaLString 12 (4-byte little-endian
// length), vaNil 13, vaCollection 14, vaSingle 15, vaCurrency 16, vaDate 17,
// vaWString 18, vaInt64 19, vaUTF8String 20. Integers are written with the
// smallest tag that holds them. Strings are UTF-8 bytes; vaWString (UTF-16)
// is read and converted but never written.
//
// Reading: properties are read into the existing object (sub-objects such as
// Font are filled in place, "Font.Name" walks into Font); component references
// are collected and resolved after the whole root is read and before any
// Loaded runs (a reference may name a component that comes later in the
// stream, or "Form2.Table1" in another root found by FindGlobalComponent; a
// root that is not there yet is resolved when it is read). Events are bound
// to published methods of the root by name. Loaded runs on the root first,
// then on every component in the order their reading finished (a component
// after the components it contains).
//
// Writing: only properties whose value differs from the default (or from the
// ancestor's, when writing an inherited form) and whose stored predicate holds
// are written; sub-objects are written as dotted names ("Font.Name").
//
// Errors: malformed, truncated or oversized input raises EReadError whose
// message starts with where it was found: "Byte offset 57: ..." (text forms
// read through TextToComponent say "Line 12, column 5: ..." instead). An
// error in a property reads "...: Error reading Button1.Caption: <reason>".
// The reader never reads past the end of its stream, limits nesting to
// kMaxStreamNesting levels and frees a component that failed to read.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/Set.h"
#include "platform/core/Stream.h"

namespace plat {

class TCollection;
class TReader;
class TWriter;

enum TValueType : uint8_t {
  vaNull,
  vaList,
  vaInt8,
  vaInt16,
  vaInt32,
  vaExtended,
  vaString,
  vaIdent,
  vaFalse,
  vaTrue,
  vaBinary,
  vaSet,
  vaLString,
  vaNil,
  vaCollection,
  vaSingle,
  vaCurrency,
  vaDate,
  vaWString,
  vaInt64,
  vaUTF8String,
};

KIV_ENUM(TFilerFlag, ffInherited, ffChildPos, ffInline)
using TFilerFlags = TSet<TFilerFlag>;

// Deepest nesting of components, lists and collections a stream may have.
constexpr int kMaxStreamNesting = 128;

using TReaderProc = std::function<void(TReader& reader)>;
using TWriterProc = std::function<void(TWriter& writer)>;
using TStreamProc = std::function<void(TStream& stream)>;

// Reader events.
using TFindMethodEvent = TEvent<void(TReader* reader, const std::string& methodName, TMethod& method, bool& error)>;
using TSetNameEvent = TEvent<void(TReader* reader, TComponent* component, std::string& name)>;
using TReferenceNameEvent = TEvent<void(TReader* reader, std::string& name)>;
using TReaderError = TEvent<void(TReader* reader, const std::string& message, bool& handled)>;
using TFindComponentClassEvent =
    TEvent<void(TReader* reader, const std::string& className, const TClassInfo*& componentClass)>;
using TCreateComponentEvent =
    TEvent<void(TReader* reader, const TClassInfo& componentClass, TComponent*& component)>;
// Writer event: the ancestor to compare `component` with when writing.
using TFindAncestorEvent = TEvent<void(TWriter* writer, TComponent* component, const std::string& name,
                                       TComponent*& ancestor, TComponent*& rootAncestor)>;

class TFiler : public TObject {
  KIV_CLASS(TFiler, TObject)
public:
  explicit TFiler(TStream& stream);

  TComponent* Root() const { return fRoot; }
  void SetRoot(TComponent* root) { fRoot = root; }
  // The root that component names are looked up from (the inline root, else Root).
  TComponent* LookupRoot() const { return fLookupRoot ? fLookupRoot : fRoot; }
  // While writing an inherited form: the ancestor object whose values count as defaults.
  TPersistent* Ancestor() const { return fAncestor; }
  void SetAncestor(TPersistent* ancestor) { fAncestor = ancestor; }
  bool IgnoreChildren() const { return fIgnoreChildren; }
  void SetIgnoreChildren(bool value) { fIgnoreChildren = value; }
  TStream& Stream() const { return fStream; }

  // Unpublished data of an object, defined in its DefineProperties. `hasData`
  // tells the writer whether to write it at all.
  virtual void DefineProperty(const std::string& name, const TReaderProc& readData, const TWriterProc& writeData,
                              bool hasData) = 0;
  virtual void DefineBinaryProperty(const std::string& name, const TStreamProc& readData,
                                    const TStreamProc& writeData, bool hasData) = 0;

protected:
  TStream& fStream;
  TComponent* fRoot = nullptr;
  TComponent* fLookupRoot = nullptr;
  TPersistent* fAncestor = nullptr;
  bool fIgnoreChildren = false;
};

class TReader : public TFiler {
  KIV_CLASS(TReader, TFiler)
public:
  // Reads from the stream's current position.
  explicit TReader(TStream& stream);
  ~TReader() override;

  // Values. Each raises EReadError ("Invalid property value") when the next
  // value is of another type, and never reads past the end of the stream.
  // Peeks at the next tag without consuming it.
  TValueType NextValue();
  TValueType ReadValue();
  void CheckValue(TValueType expected);
  // True when the next tag is vaNull (not consumed).
  bool EndOfList();
  void ReadListBegin();
  void ReadListEnd();
  bool ReadBoolean();
  char ReadChar();
  // vaInt8, vaInt16, vaInt32 (and vaInt64 within 32 bits).
  int32_t ReadInteger();
  // Any integer tag.
  int64_t ReadInt64();
  // vaExtended, vaSingle, vaDate, vaCurrency or an integer.
  double ReadFloat();
  float ReadSingle();
  double ReadDate();
  int64_t ReadCurrency();  // value x 10000
  // vaString, vaLString, vaUTF8String or vaWString (converted to UTF-8).
  std::string ReadString();
  // vaIdent, or the names of vaFalse, vaTrue, vaNil and vaNull.
  std::string ReadIdent();
  // The bytes of a vaBinary value.
  std::string ReadBinary();
  // A short string without a value tag (names in the stream).
  std::string ReadStr();
  void ReadSignature();
  void ReadPrefix(TFilerFlags& flags, int32_t& childPosition);
  void SkipValue();
  // Copies the next value to a writer unchanged.
  void CopyValue(TWriter& writer);

  // Components.
  // Reads a whole root component into `root` (created from the stream's class
  // name when nullptr); resolves references, then runs Loaded on everything
  // that was read. A root it created is freed again when reading fails.
  TComponent* ReadRootComponent(TComponent* root);
  // Reads one component; when `component` is nullptr it is created from the
  // stream's class name with the current Owner (or, for an inherited entry,
  // the existing component of that name under LookupRoot is updated). Returns
  // nullptr when OnError skipped a component that could not be created.
  TComponent* ReadComponent(TComponent* component);
  // Reads a list of components, each with its own signature, ending with
  // vaNull, into `owner` / `parent`; `proc` is called for each (pasting).
  void ReadComponents(TComponent* owner, TComponent* parent, const std::function<void(TComponent*)>& proc);
  // Reads properties of `instance` up to the vaNull that ends the list (not consumed).
  void ReadProperties(TPersistent* instance);
  // Reads the items of a collection after its vaCollection tag, replacing
  // the collection's items.
  void ReadCollection(TCollection* collection);
  // Reads the properties and children of `instance` (TComponent::ReadState's default).
  void ReadData(TComponent* instance);

  TComponent* Owner() const { return fOwner; }
  void SetOwner(TComponent* owner) { fOwner = owner; }
  TComponent* Parent() const { return fParent; }
  void SetParent(TComponent* parent) { fParent = parent; }
  // Byte offset in the stream (for messages).
  int64_t Position() const;

  // Reference resolution around ReadComponent calls made by hand: Begin,
  // then FixupReferences (resolves and runs Loaded), then End (always).
  void BeginReferences();
  void FixupReferences();
  void EndReferences();

  TFindMethodEvent OnFindMethod() const { return fOnFindMethod; }
  void SetOnFindMethod(TFindMethodEvent handler) { fOnFindMethod = std::move(handler); }
  TSetNameEvent OnSetName() const { return fOnSetName; }
  void SetOnSetName(TSetNameEvent handler) { fOnSetName = std::move(handler); }
  TReferenceNameEvent OnReferenceName() const { return fOnReferenceName; }
  void SetOnReferenceName(TReferenceNameEvent handler) { fOnReferenceName = std::move(handler); }
  TReaderError OnError() const { return fOnError; }
  void SetOnError(TReaderError handler) { fOnError = std::move(handler); }
  TFindComponentClassEvent OnFindComponentClass() const { return fOnFindComponentClass; }
  void SetOnFindComponentClass(TFindComponentClassEvent handler) { fOnFindComponentClass = std::move(handler); }
  TCreateComponentEvent OnCreateComponent() const { return fOnCreateComponent; }
  void SetOnCreateComponent(TCreateComponentEvent handler) { fOnCreateComponent = std::move(handler); }

  void DefineProperty(const std::string& name, const TReaderProc& readData, const TWriterProc& writeData,
                      bool hasData) override;
  void DefineBinaryProperty(const std::string& name, const TStreamProc& readData, const TStreamProc& writeData,
                            bool hasData) override;

protected:
  // Offers a recoverable error to OnError; true when it was handled (the
  // reader then skips what failed), false when the caller must raise it.
  virtual bool Error(const std::string& message);
  // The published method `methodName` of `root`, as OnFindMethod may adjust
  // it; raises EReadError when there is none.
  virtual TMethod FindMethod(TComponent* root, const std::string& methodName);
  virtual void SetName(TComponent* component, std::string& name);
  virtual void ReferenceName(std::string& name);
  // How messages name a stream position ("Byte offset 57").
  virtual std::string DescribePosition(int64_t offset) const;
  // Raises EReadError for the current position.
  [[noreturn]] void RaiseReadError(const std::string& message);
  [[noreturn]] void RaiseReadErrorAt(int64_t offset, const std::string& message);

private:
  friend void GlobalFixupReferences();
  friend void RemoveFixupReferences(TComponent* root, const std::string& rootName);
  struct Impl;

  void ReadBytes(void* buffer, int64_t count);
  uint8_t ReadByteValue();
  bool FillBuffer();
  void SeekTo(int64_t offset);
  int64_t Remaining() const;
  uint32_t ReadLength(const char* what, int64_t unitSize);
  void SkipBytes(int64_t count);
  void SkipSetBody();
  void SkipCollection();
  void SkipProperty();
  void SkipComponent(bool skipHeader);
  [[noreturn]] void PropValueError();
  void ReadProperty(TPersistent* instance);
  void ReadPropValue(TPersistent* instance, const TPropInfo& prop);
  uint64_t ReadSet(const TPropInfo& prop);
  void ReadDataInner(TComponent* instance);
  void DoFixupReferences();
  const TClassInfo& FindComponentClass(const std::string& className);
  TComponent* FindAncestorComponent(const std::string& name);
  void AddLoaded(TComponent* component);
  void NotifyLoaded();
  static void SetFixupsState(TComponent* root, bool pending);

  std::unique_ptr<Impl> fImpl;
  TComponent* fOwner = nullptr;
  TComponent* fParent = nullptr;
  TFindMethodEvent fOnFindMethod;
  TSetNameEvent fOnSetName;
  TReferenceNameEvent fOnReferenceName;
  TReaderError fOnError;
  TFindComponentClassEvent fOnFindComponentClass;
  TCreateComponentEvent fOnCreateComponent;
};

class TWriter : public TFiler {
  KIV_CLASS(TWriter, TFiler)
public:
  // Writes at the stream's current position. Output is collected and passed
  // to the stream at the end of each WriteRootComponent / WriteDescendent and
  // by FlushBuffer; the destructor flushes what is left but cannot report a
  // failure, so code that writes values by hand calls FlushBuffer itself.
  explicit TWriter(TStream& stream);
  ~TWriter() override;

  // Values.
  void WriteValue(TValueType value);
  void WriteListBegin();
  void WriteListEnd();
  void WriteBoolean(bool value);
  void WriteChar(char value);
  void WriteInteger(int64_t value);  // smallest tag that holds it
  void WriteFloat(double value);     // vaExtended
  void WriteSingle(float value);
  void WriteDate(double value);
  void WriteCurrency(int64_t value);
  // vaString up to 255 bytes, else vaLString.
  void WriteString(const std::string& value);
  // vaIdent; "True", "False", "nil" and "Null" as their own tags.
  void WriteIdent(const std::string& ident);
  // Short string without a tag; raises EWriteError beyond 255 bytes.
  void WriteStr(const std::string& value);
  void WriteSignature();
  void WritePrefix(TFilerFlags flags, int32_t childPosition);
  void WriteBinary(const TStreamProc& writeData);
  // Byte offset in the stream, including what is not flushed yet.
  int64_t Position() const;
  void FlushBuffer();

  // Components.
  void WriteRootComponent(TComponent* root);
  // Writes `root` as a descendant of `ancestor` (only differences are written).
  void WriteDescendent(TComponent* root, TComponent* ancestor);
  void WriteComponent(TComponent* component);
  void WriteCollection(TCollection* collection);
  void WriteProperties(TPersistent* instance);
  // Writes the properties and children of `instance` (TComponent::WriteState's default).
  void WriteData(TComponent* instance);

  TComponent* RootAncestor() const { return fRootAncestor; }
  void SetRootAncestor(TComponent* ancestor) { fRootAncestor = ancestor; }
  TFindAncestorEvent OnFindAncestor() const { return fOnFindAncestor; }
  void SetOnFindAncestor(TFindAncestorEvent handler) { fOnFindAncestor = std::move(handler); }

  void DefineProperty(const std::string& name, const TReaderProc& readData, const TWriterProc& writeData,
                      bool hasData) override;
  void DefineBinaryProperty(const std::string& name, const TStreamProc& readData, const TStreamProc& writeData,
                            bool hasData) override;

private:
  friend class TReader;
  struct Impl;

  void Write(const void* buffer, size_t count);
  void WritePropName(const std::string& name);
  void WriteProperty(TPersistent* instance, const TPropInfo& prop);
  void WriteObjectProp(TPersistent* instance, const TPropInfo& prop);
  void WriteMethodProp(TPersistent* instance, const TPropInfo& prop);
  bool AncestorValid(TPersistent* instance, const TPropInfo& prop) const;
  std::string ComponentValue(TComponent* component) const;
  bool CollectionsEqual(TCollection* a, TCollection* b);

  std::unique_ptr<Impl> fImpl;
  TComponent* fRootAncestor = nullptr;
  TFindAncestorEvent fOnFindAncestor;
};

// ---------------------------------------------------------------------------
// Streams and component trees.

// Writes `root` with its signature at the stream's position.
void WriteComponentToStream(TStream& stream, TComponent* root);
// Reads into `root` (or creates the root from the stream's class, owned by
// `owner`, when nullptr).
TComponent* ReadComponentFromStream(TStream& stream, TComponent* root, TComponent* owner = nullptr);

// The component a dotted path names below `root` ("Panel1.Button1"; "Owner"
// names the current component itself); nullptr when a part is missing.
TComponent* FindNestedComponent(TComponent* root, const std::string& namePath);

// Global components (forms, data modules) that references like
// "Form2.Table1" name. The user interface registers a finder that knows its
// forms; each finder is asked in turn until one knows the name.
using TFindGlobalComponentProc = std::function<TComponent*(const std::string& name)>;
int RegisterFindGlobalComponentProc(TFindGlobalComponentProc proc);
void UnregisterFindGlobalComponentProc(int id);
TComponent* FindGlobalComponent(const std::string& name);

// Resolves pending references to global components that were not there (or
// were still loading) when their referrer was read. Readers call it after
// each root; whoever creates a global root by other means may call it too.
void GlobalFixupReferences();
// Drops pending references made while reading `root` (all when nullptr) that
// name the global root `rootName` (any when empty).
void RemoveFixupReferences(TComponent* root, const std::string& rootName);

// Loading several streams into one tree (an inherited form and its
// ancestors' forms): between Begin and End every root reader adds to one
// list of loaded components and leaves Loaded to NotifyGlobalLoading.
void BeginGlobalLoading();
void NotifyGlobalLoading();
void EndGlobalLoading();

// The 10-byte extended float of the stream, converted exactly: every double
// (denormals, infinities and NaN payloads included) survives the round trip;
// extended values beyond double precision are rounded to nearest even, and
// out-of-range ones become infinity or zero.
double ExtendedToDouble(const uint8_t bytes[10]);
void DoubleToExtended(double value, uint8_t bytes[10]);

}  // namespace plat
