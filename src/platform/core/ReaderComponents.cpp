// TReader's properties and components: property lists, sub-objects,
// collections, component creation and naming, reference fix-ups and the
// Loaded pass (see Reader.cpp for the buffer and values).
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
#include "platform/core/ReaderPrivate.h"
#include "platform/core/SysUtils.h"

namespace plat {

using namespace reader;

// ---------------------------------------------------------------------------
// Properties.

void TReader::ReadProperties(TPersistent* instance) {
  while (!EndOfList()) ReadProperty(instance);
}

// Reads one property entry: its name, which may be a dotted path such as "Font.Name", then its
// value into the object at the end of that path. PropStart and PropContext point at this entry
// while it is read, for pending references and messages. A failure may be offered once to Error.
// If Error accepts it, the value is skipped and reading goes on with the next entry; otherwise the
// exception leaves as a TLocatedReadError.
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
  // SaveState already holds the caller's values, and its destructor puts them back on return and
  // on throw. A nested ReadProperty inside a collection item therefore never leaves its own start,
  // context or handling flag behind.
  m.PropStart = nameStart;
  m.PropContext = context;

  // Builds the position and message of a failure. An error that a nested read already located
  // keeps its position and gets this property's context put before its message. Any other error is
  // placed at the start of this entry's name.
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
      // Walks every path segment but the last through class or component properties. For
      // "Font.Name", dot is 4, so PropName becomes "Font" and target becomes its object; the
      // second pass finds no dot and leaves PropName "Name" for the value.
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
        // A missing segment, a segment that is not an object property, and a nil object all end
        // here.
        if (next == nullptr) throw EReadError("Property " + m.PropName + " does not exist");
        target = next;
        start = dot + 1;
      }
      if (const TPropInfo* prop = GetPropInfo(target, m.PropName)) {
        ReadPropValue(target, *prop);
      } else {
        // A defined property cannot be skipped reliably once it started reading.
        m.CanHandleExcepts = false;
        // DefineProperties lets the object offer its own readers. A matching DefineProperty or
        // DefineBinaryProperty clears PropName and reads the value, so a PropName still set
        // afterwards means no reader claimed it.
        target->DefineProperties(*this);
        m.CanHandleExcepts = true;
        if (!m.PropName.empty()) throw EReadError("Property " + m.PropName + " does not exist");
      }
    } catch (std::exception& e) {
      // With handling switched off, as inside a defined property's reader, the error goes straight
      // to the outer catch.
      if (!m.CanHandleExcepts) throw;
      auto* l = dynamic_cast<detail::TLocatedReadError*>(&e);
      // A nested ReadProperty already offered this error to Error and it was declined, so it is
      // not offered a second time.
      if (l != nullptr && l->Offered) throw;
      std::string where, bare;
      located(e, where, bare);
      // Error returning false means declined, and the flag tells the outer catch to mark the
      // wrapped error as already offered.
      if (!Error(where + ": " + bare)) {
        declined = true;
        throw;
      }
      // Accepted: rewind to the value's tag and skip the whole value, which leaves the stream at
      // the next entry.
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

// Reads a set as a list of element names ended by an empty name, and each name sets the bit of its
// enumeration ordinal. Names with ordinals 1 and 3 give mask 0b1010, which is 10. An ordinal
// outside 0..63 cannot fit the 64-bit mask and is raised at the position of that name.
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

// Stores the next value into one property according to the property's kind. Component references
// are not set here; they are queued as pending references.
void TReader::ReadPropValue(TPersistent* instance, const TPropInfo& prop) {
  if (!prop.Access) throw EReadError("Property " + prop.Name + " has no accessors");
  // Collections are read into the object the property holds, setter or not.
  bool inPlace = prop.Kind == pkClass && NextValue() == vaCollection;
  // A read-only property accepts only a collection, which fills the object the property already
  // holds.
  if (!prop.Writable() && !inPlace) throw EReadError("Property is read-only");
  switch (prop.Kind) {
    case pkInteger:
    case pkInt64:
      // An identifier given for an integer property is translated through the property's Idents
      // mapping. A missing mapping or an unknown identifier is a value error.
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
    // Going through unsigned char keeps characters above 127 from becoming negative ordinals.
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
          // The collection must already exist in the property; it is filled in place and never
          // replaced.
          auto* collection = ObjectCast<TCollection>(GetObjectProp(instance, prop));
          if (collection == nullptr) PropValueError();
          ReadCollection(collection);
          return;
        }
        // The unexpected tag is consumed before the error is raised.
        default: ReadValue(); PropValueError();
      }
    case pkComponent:
      switch (NextValue()) {
        case vaNil:
          ReadValue();
          SetObjectProp(instance, prop, nullptr);
          return;
        case vaIdent: {
          // The reference keeps the holder, lookup root and root that are current now, because the
          // named component may not have been read yet.
          TFixup f;
          f.Instance = instance;
          f.Holder = fImpl->Holder;
          f.LookupRoot = LookupRoot();
          f.Root = fRoot;
          f.Prop = &prop;
          f.Name = ReadIdent();
          f.Context = fImpl->PropContext;
          f.Offset = fImpl->PropStart;
          // Watching these three components drops the entry, by setting Instance to nullptr, if
          // any of them is freed before the reference is resolved.
          fImpl->FixupWatch->Watch(f.Holder);
          fImpl->FixupWatch->Watch(f.LookupRoot);
          fImpl->FixupWatch->Watch(f.Root);
          fImpl->Fixups.push_back(std::move(f));
          // Outside a reference scope the reference is resolved at once.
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
        // If FindMethod and the OnFindMethod handler leave the method unassigned, the property
        // stays as it was.
        TMethod method = FindMethod(fRoot, ReadIdent());
        if (method.Assigned()) SetMethodProp(instance, prop, method);
      }
      return;
  }
}

// Binds the named method from root's class method table to root. OnFindMethod may supply another
// method or clear the error flag. An error flag still set is raised at the start of the last value
// tag read.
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

// Replaces a collection's items with the items in the stream.
void TReader::ReadCollection(TCollection* collection) {
  NestGuard nest(fImpl->Depth);
  if (nest.TooDeep()) RaiseReadError(kTooDeep);
  // References still to be set on the items that are about to go are dropped.
  for (auto& f : fImpl->Fixups)
    for (int i = 0; i < collection->Count(); ++i)
      if (f.Instance == collection->Items(i)) f.Instance = nullptr;
  // BeginUpdate is balanced by EndUpdate on both the normal path and the exception path.
  collection->BeginUpdate();
  try {
    collection->Clear();
    while (!EndOfList()) {
      TValueType next = NextValue();
      // An integer before an item gives its order. It is read and discarded, and items are added
      // in stream order.
      if (next == vaInt8 || next == vaInt16 || next == vaInt32) ReadInteger();  // the item's order
      TCollectionItem* item = collection->Add();
      ReadListBegin();
      while (!EndOfList()) ReadProperty(item);
      ReadListEnd();
    }
    // Closes the list of the collection itself.
    ReadListEnd();
  } catch (...) {
    collection->EndUpdate();
    throw;
  }
  collection->EndUpdate();
}

void TReader::DefineProperty(const std::string& name, const TReaderProc& readData, const TWriterProc&, bool) {
  // Runs readData only when asked about the property that ReadProperty is looking for, compared
  // case-insensitively. Clearing PropName marks it handled, so ReadProperty raises no "does not
  // exist" error and later definitions of the same name are ignored.
  if (!readData || fImpl->PropName.empty() || !SameText(name, fImpl->PropName)) return;
  fImpl->PropName.clear();
  readData(*this);
}

void TReader::DefineBinaryProperty(const std::string& name, const TStreamProc& readData, const TStreamProc&, bool) {
  if (!readData || fImpl->PropName.empty() || !SameText(name, fImpl->PropName)) return;
  fImpl->PropName.clear();
  // A value of another type is skipped whole, so the error can be handled.
  fImpl->CanHandleExcepts = true;
  // The bytes are copied into a memory stream rewound to 0, so readData sees them from the start.
  // An empty value gives an empty stream.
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
  // OnFindComponentClass may replace or supply the class, and the result must descend from
  // TComponent.
  if (fOnFindComponentClass) fOnFindComponentClass(this, className, cls);
  if (cls == nullptr || !cls->InheritsFrom(TComponent::StaticClass()))
    throw EClassNotFound("Class " + className + " not found");
  return *cls;
}

TComponent* TReader::FindAncestorComponent(const std::string& name) {
  TComponent* root = LookupRoot();
  // An ancestor component is looked up by name among the components of the lookup root.
  TComponent* found = root != nullptr ? root->FindComponent(name) : nullptr;
  if (found == nullptr) throw EReadError("Ancestor for '" + name + "' not found");
  return found;
}

void TReader::SetName(TComponent* component, std::string& name) {
  // The handler receives name by reference and can change it before it is applied.
  if (fOnSetName) fOnSetName(this, component, name);
  component->SetName(name);
}

void TReader::ReferenceName(std::string& name) {
  if (fOnReferenceName) fOnReferenceName(this, name);
}

void TReader::AddLoaded(TComponent* component) {
  // Without a Loaded list, outside a reference scope, nothing is recorded or notified.
  if (fImpl->Loaded != nullptr) fImpl->Loaded->Add(component);
}

void TReader::NotifyLoaded() {
  if (fImpl->Loaded != nullptr) fImpl->Loaded->NotifyLoaded();
}

// The outermost ReadData opens the reference scope and resolves the queued references once the
// whole instance, children included, has been read. Nested calls only read. On failure the pending
// references are discarded and the scope is closed before rethrowing.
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

// Reads an instance's property list and then its child component list. Restore puts back Holder,
// parent and owner on return and on throw.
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
  // Holder returns to the outer value before the children are read.
  fImpl->Holder = restore.holder;

  // Children get the parent and owner the instance names, and without an owner they belong to the
  // root.
  fParent = instance->GetChildParent();
  fOwner = instance->GetChildOwner();
  if (fOwner == nullptr) fOwner = fRoot;
  while (!EndOfList()) ReadComponent(nullptr);
  ReadListEnd();
}

// Reads one component: the prefix, class name and name. It then finds, creates or reuses the
// component and lets it read its own state.
TComponent* TReader::ReadComponent(TComponent* component) {
  if (fImpl->Loaded == nullptr) {
    // Called on its own: give it a reference scope and a Loaded pass.
    BeginReferences();
    try {
      // The recursive call sees the Loaded list that BeginReferences set up and reads normally.
      // FixupReferences then resolves references and runs the Loaded pass.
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
  // Only a component created here is freed on error; a passed-in or inherited one is left alone.
  bool creating = !inherited && component == nullptr;
  TComponent* result = component;
  std::optional<TObjectGuard> guard;
  auto freeResult = [&] {
    // guard keeps a component that freed itself during reading from being deleted a second time.
    if (creating && result != nullptr && !(guard && guard->Destroyed())) delete result;
    result = nullptr;
  };

  // Find or create it, and name it.
  try {
    if (result == nullptr) {
      if (inherited) {
        // An inherited entry updates a component from the ancestor instead of making a new one,
        // and its parent defaults to the root.
        result = FindAncestorComponent(componentName);
        fParent = result->GetParentComponent();
        if (fParent == nullptr) fParent = fRoot;
      } else {
        const TClassInfo& cls = FindComponentClass(className);
        TComponent* made = nullptr;
        // OnCreateComponent may create the instance; otherwise the class creates it, owned by
        // fOwner.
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
    // An inline component becomes the lookup root for the names read inside it, and Restore resets
    // this afterwards.
    if (result->ComponentState().Contains(csInline)) fLookupRoot = result;
    result->IncludeState(csReading);
    result->ReadState(*this);
    // ReadState may free the component itself, which guard detects.
    if (guard->Destroyed())
      RaiseReadErrorAt(headerStart, "Component " + componentName + " was freed while it was read");
    result->ExcludeState(csReading);
    // A child position in the prefix reorders the component under its parent after it is read.
    if (flags.Contains(ffChildPos) && fParent != nullptr) fParent->SetChildOrder(result, childPosition);
    AddLoaded(result);
  } catch (...) {
    // Failures during ReadState are not offered to Error: the component is freed only if it was
    // created here, and the error propagates.
    freeResult();
    throw;
  }
  return result;
}

// Resolves queued component references. Each name first passes through ReferenceName and is then
// searched under the entry's lookup root. A dotted name such as "Form2.Table1" falls back to the
// global component "Form2" and then to "Table1" inside it. A missing target or a failing setter
// goes to Error, and a decline raises a located error.
void TReader::DoFixupReferences() {
  Impl& m = *fImpl;
  // Entries die (Instance == nullptr) when their holder is freed meanwhile.
  for (size_t i = 0; i < m.Fixups.size(); ++i) {
    if (m.Fixups[i].Instance == nullptr) continue;
    // f is a copy, and later checks read the live entry through the index.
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
        // The watch may have dropped this entry during FindGlobalComponent, so the live entry is
        // checked again.
        if (m.Fixups[i].Instance == nullptr) continue;
        // A global root that is missing or still loading gets a global entry, left for
        // GlobalFixupReferences. SetFixupsState marks the instance's root as having such entries.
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
  // All entries are discarded, resolved or not.
  m.Fixups.clear();
}

// Opens a reference scope with a fresh Loaded list that the reader owns. FixupReferences and
// EndReferences follow it, and ReadComponent and ReadComponents call EndReferences on both paths.
void TReader::BeginReferences() {
  fImpl->OwnLoaded = std::make_unique<detail::TLoadedList>();
  fImpl->Loaded = fImpl->OwnLoaded.get();
  fImpl->Fixups.clear();
  fImpl->FixupsActive = true;
}

void TReader::FixupReferences() {
  // Local references go first, then global ones, then the Loaded notifications.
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

// Reads a list of components in one reference scope, each with its own signature, owned by owner
// and placed under parent. proc is called for each component read. A component skipped after an
// accepted error comes back as nullptr and is not passed to proc.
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

// Reads the signature, header and state of a root component. With no root given, the class named
// in the stream creates one owned by the current owner, and it takes the streamed name. A given
// root is reused.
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
        // While designing, the streamed name is read but not applied.
        if (!result->Designing()) {
          result->IncludeState(csLoading);
          result->IncludeState(csReading);
          // Another global component of that name (a second instance of a
          // form) makes this one Name_1, Name_2, ...
          std::string unique = name;
          // Example: the stream says "Form1" and another global "Form1" exists, so "Form1_1" is
          // tried, then "Form1_2", until a name is free or belongs to this root. An empty name is
          // applied unchanged.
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
    // A global Loaded list, when present, collects the root and is not notified here. Otherwise
    // the reader owns a list and notifies it right after ReadState.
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
    // Pending global references are resolved once the root has been read.
    GlobalFixupReferences();
  } catch (...) {
    // On failure the Loaded list is released, and RemoveFixupReferences is called for the root.
    // The root is deleted if it was created here; otherwise it loses csReading.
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
