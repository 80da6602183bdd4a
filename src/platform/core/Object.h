// The object model of the platform: TObject, class information, message
// dispatch and safe destruction.
//
// Design note
// -----------
// * Every class of the platform and the library derives from TObject and
//   carries class information (TClassInfo): its name, its parent's class
//   information, a factory for virtual construction by class, its published
//   properties and methods (TypeInfo.h) and its message handlers. A class
//   declares KIV_CLASS(Name, Base) at the top of its body and defines its
//   table with KIV_BEGIN_CLASS(Name) ... KIV_END_CLASS in its .cpp. Tables are
//   built on first use, so no static initialisation order is involved.
// * Virtual construction: TClassInfo::Create(owner) runs the constructor of the
//   class itself (for components the one taking the owner).
// * Messages: a class declares handlers for message ids in its table; Dispatch
//   finds the handler of the object's class or its nearest ancestor, else calls
//   DefaultHandler. A handler reaches the ancestor's handler for the same id
//   with DispatchInherited.
// * Destruction: `delete` on any TObject goes through a destroying operator
//   delete that first calls BeforeDestruction() while the object is still whole
//   (components use it to free what they own and to send notifications), then
//   runs the C++ destructors. A delete that arrives while a TObjectGuard holds
//   the object (an event handler freeing the object that is calling it) runs
//   BeforeDestruction at once and leaves the destructors and the memory to the
//   last guard, so the caller can still look at Destroyed() safely.
#pragma once

#include <cstdint>
#include <new>
#include <string>
#include <unordered_map>
#include <vector>

namespace plat {

class TObject;
class TComponent;
struct TPropInfo;
struct TMethodEntry;
struct TMessage;

// One message handler of a class: a thunk that calls the member function.
using TMessageThunk = void (*)(TObject* self, TMessage& message, const void* code);
struct TMessageHandler {
  TMessageThunk Thunk = nullptr;
  alignas(void*) unsigned char Code[2 * sizeof(void*)] = {};
};

// Class information of one class. Built once by TClassBuilder (TypeInfo.h).
struct TClassInfo {
  const char* Name = "";
  const TClassInfo* Parent = nullptr;
  // Constructs an instance; null for abstract classes. The argument is the
  // owner for components, the collection for collection items, else unused.
  TObject* (*Factory)(TObject* argument) = nullptr;
  // Published properties, inherited ones first, in streaming order.
  std::vector<const TPropInfo*> Published;
  // Properties this class declares without publishing them (found by
  // descendants that publish them).
  std::vector<const TPropInfo*> Declared;
  // Published methods of this class and its ancestors, by lower-case name.
  std::unordered_map<std::string, const TMethodEntry*> Methods;
  // Message handlers of this class and its ancestors, by message id.
  std::unordered_map<uint32_t, TMessageHandler> Handlers;

  bool InheritsFrom(const TClassInfo& ancestor) const;
  bool IsAbstract() const { return Factory == nullptr; }
  // Virtual construction; raises EInvalidOperation for an abstract class.
  TObject* Create(TComponent* owner = nullptr) const;
  // Construction with the factory argument of collection items (the collection).
  TObject* CreateWith(TObject* argument) const;
};

using TClass = const TClassInfo*;

// The message record every window and control message travels in.
struct TMessage {
  uint32_t Msg = 0;
  uintptr_t WParam = 0;
  intptr_t LParam = 0;
  intptr_t Result = 0;
};

class TObject {
public:
  TObject() = default;
  TObject(const TObject&) = delete;
  TObject& operator=(const TObject&) = delete;
  virtual ~TObject();

  static const TClassInfo& StaticClass();
  virtual const TClassInfo& ClassType() const { return StaticClass(); }
  const char* ClassName() const { return ClassType().Name; }
  bool InheritsFrom(const TClassInfo& ancestor) const { return ClassType().InheritsFrom(ancestor); }
  template <class T>
  bool Is() const { return InheritsFrom(T::StaticClass()); }

  // Called by delete while the object is whole, before any destructor runs.
  // Overrides call the inherited version last. Must not throw.
  virtual void BeforeDestruction() {}

  // Message dispatch by id through the class chain.
  virtual void Dispatch(TMessage& message);
  // Runs the handler for message.Msg found above `ofClass`, else DefaultHandler.
  void DispatchInherited(const TClassInfo& ofClass, TMessage& message);
  virtual void DefaultHandler(TMessage& message);

  // True once a delete of this object has begun (its BeforeDestruction ran).
  bool DeletePending() const { return fDeletePending; }

  // Allocation pairs with the destroying delete below (plain global memory).
  static void* operator new(std::size_t size);
  static void* operator new(std::size_t, void* place) noexcept { return place; }
  // Frees the memory when a constructor throws (delete expressions always
  // take the destroying form).
  static void operator delete(void* memory) noexcept;
  static void operator delete(void*, void*) noexcept {}
  void operator delete(TObject* object, std::destroying_delete_t) noexcept;

private:
  friend class TObjectGuard;
  static void FinishDelete(TObject* object) noexcept;

  uint32_t fGuards = 0;
  bool fDeletePending = false;
};

// Keeps an object's memory alive across a call that might delete it. After the
// call, Destroyed() tells whether it was deleted meanwhile; the caller must
// then not touch the object beyond that test. The last guard completes a
// deferred delete. Guards nest.
class TObjectGuard {
public:
  explicit TObjectGuard(TObject* object) noexcept;
  ~TObjectGuard();
  TObjectGuard(const TObjectGuard&) = delete;
  TObjectGuard& operator=(const TObjectGuard&) = delete;

  bool Destroyed() const noexcept { return fObject == nullptr || fObject->fDeletePending; }

private:
  TObject* fObject;
};

// Checked down-cast between class-info-carrying types: nullptr when `object`
// is not a T (or is nullptr).
template <class T>
T* ObjectCast(TObject* object) {
  return object && object->InheritsFrom(T::StaticClass()) ? static_cast<T*>(object) : nullptr;
}
template <class T>
const T* ObjectCast(const TObject* object) {
  return object && object->InheritsFrom(T::StaticClass()) ? static_cast<const T*>(object) : nullptr;
}

// Raises EInvalidCast unless `object` is a T; nullptr passes through.
template <class T>
T* CheckedCast(TObject* object);

// Class registration for streaming and virtual construction by name.
void RegisterClass(const TClassInfo& cls);
void RegisterClasses(std::initializer_list<const TClassInfo*> classes);
void UnRegisterClass(const TClassInfo& cls);
// Alias under which a class can also be found (classic RegisterClassAlias).
void RegisterClassAlias(const TClassInfo& cls, const std::string& alias);
// Case-insensitive look-up; nullptr when not registered.
const TClassInfo* GetClass(const std::string& name);
// As GetClass, but raises EClassNotFound ("Class X not found").
const TClassInfo& FindClass(const std::string& name);
template <class T>
void RegisterClass() { RegisterClass(T::StaticClass()); }

[[noreturn]] void RaiseInvalidCast(const char* from, const char* to);

template <class T>
T* CheckedCast(TObject* object) {
  if (object == nullptr) return nullptr;
  if (!object->InheritsFrom(T::StaticClass())) RaiseInvalidCast(object->ClassName(), T::StaticClass().Name);
  return static_cast<T*>(object);
}

}  // namespace plat

// Put at the top of the body of every class that carries class information.
#define KIV_CLASS(Name, Base)                                                 \
public:                                                                      \
  using inherited = Base;                                                    \
  static const ::plat::TClassInfo& StaticClass();                            \
  const ::plat::TClassInfo& ClassType() const override { return StaticClass(); } \
                                                                             \
private:
