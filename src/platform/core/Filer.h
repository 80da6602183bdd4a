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
// smallest tag that holds them. Strings are UTF-8 bytes.
//
// Reading: properties are read into the existing object (sub-objects such as
// Font are filled in place); component references are collected and resolved
// after the whole root is read and before any Loaded runs; events are bound
// to published methods of the root by name. Writing: only properties whose
// value differs from the default (or from the ancestor's, when writing an
// inherited form) and whose stored predicate holds are written.
//
// Malformed input raises EReadError with the byte offset where it was found;
// the reader never reads past the end of its stream and limits nesting.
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
  explicit TReader(TStream& stream);
  ~TReader() override;

  // Values.
  TValueType NextValue();
  TValueType ReadValue();
  void CheckValue(TValueType expected);
  bool EndOfList();
  void ReadListBegin();
  void ReadListEnd();
  bool ReadBoolean();
  char ReadChar();
  int32_t ReadInteger();
  int64_t ReadInt64();
  double ReadFloat();
  double ReadDate();
  int64_t ReadCurrency();  // value x 10000
  std::string ReadString();
  std::string ReadIdent();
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
  // that was read.
  TComponent* ReadRootComponent(TComponent* root);
  // Reads one component; when `component` is nullptr it is created from the
  // stream's class name with the current Owner.
  TComponent* ReadComponent(TComponent* component);
  // Reads the child components of a stream into `owner` / `parent`; `proc`
  // is called for each (used for pasting components).
  void ReadComponents(TComponent* owner, TComponent* parent, const std::function<void(TComponent*)>& proc);
  // Reads the properties of `instance` up to the end of its property list.
  void ReadProperties(TPersistent* instance);
  void ReadCollection(TCollection* collection);
  // Reads the properties and children of `instance` (TComponent::ReadState's default).
  void ReadData(TComponent* instance);

  TComponent* Owner() const { return fOwner; }
  void SetOwner(TComponent* owner) { fOwner = owner; }
  TComponent* Parent() const { return fParent; }
  void SetParent(TComponent* parent) { fParent = parent; }
  // Byte offset in the stream (for messages).
  int64_t Position() const;

  // Reference resolution (public for nested readers of inherited forms).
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
  // Reports a recoverable error; returns true when OnError handled it
  // (the value is then skipped), else raises EReadError.
  virtual bool Error(const std::string& message);
  virtual TMethod FindMethod(TComponent* root, const std::string& methodName);
  virtual void SetName(TComponent* component, std::string& name);
  virtual void ReferenceName(std::string& name);
  [[noreturn]] void RaiseReadError(const std::string& message);

private:
  struct Impl;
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
  explicit TWriter(TStream& stream);
  ~TWriter() override;

  // Values.
  void WriteValue(TValueType value);
  void WriteListBegin();
  void WriteListEnd();
  void WriteBoolean(bool value);
  void WriteChar(char value);
  void WriteInteger(int64_t value);  // smallest tag that holds it
  void WriteFloat(double value);
  void WriteDate(double value);
  void WriteCurrency(int64_t value);
  void WriteString(const std::string& value);
  void WriteIdent(const std::string& ident);
  void WriteStr(const std::string& value);  // short string without a tag
  void WriteSignature();
  void WritePrefix(TFilerFlags flags, int32_t childPosition);
  void WriteBinary(const TStreamProc& writeData);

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
  struct Impl;
  std::unique_ptr<Impl> fImpl;
  TComponent* fRootAncestor = nullptr;
  TFindAncestorEvent fOnFindAncestor;
};

// Streams a component tree to and from its binary form.
void WriteComponentToStream(TStream& stream, TComponent* root);
// Reads into `root` (or creates the root from the stream's class when nullptr).
TComponent* ReadComponentFromStream(TStream& stream, TComponent* root, TComponent* owner = nullptr);

}  // namespace plat
