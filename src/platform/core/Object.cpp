// TObject: class information, message dispatch, guarded destruction and the
// class registry used for streaming and virtual construction by name.
#include "platform/core/Object.h"

#include <algorithm>
#include <map>
#include <mutex>

#include "platform/core/Component.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Text.h"
#include "platform/core/TypeInfo.h"

namespace plat {

KIV_IMPLEMENT_CLASS(TObject)

bool TClassInfo::InheritsFrom(const TClassInfo& ancestor) const {
  // Walks the parent chain starting at this class itself, so a class counts as inheriting from
  // itself. For example, with C whose parent is B whose parent is TObject, C.InheritsFrom(B) is
  // true on the second step, and the walk ends at TObject's null Parent.
  for (const TClassInfo* c = this; c != nullptr; c = c->Parent)
    if (c == &ancestor) return true;
  return false;
}

TObject* TClassInfo::Create(TComponent* owner) const {
  // An abstract class has a null factory, so construction by class raises here instead of calling
  // through null. The owner is handed to the factory as its TObject argument.
  if (Factory == nullptr) throw EInvalidOperation(std::string("Cannot create an instance of abstract class ") + Name);
  return Factory(owner);
}

TObject* TClassInfo::CreateWith(TObject* argument) const {
  if (Factory == nullptr) throw EInvalidOperation(std::string("Cannot create an instance of abstract class ") + Name);
  return Factory(argument);
}

TObject::~TObject() = default;

void TObject::Dispatch(TMessage& message) {
  const TClassInfo& cls = ClassType();
  // Handlers holds the entries of the class and of its ancestors, so this one look-up finds the
  // nearest handler. The thunk receives the stored Code bytes so it can call the member function.
  auto it = cls.Handlers.find(message.Msg);
  if (it != cls.Handlers.end())
    it->second.Thunk(this, message, it->second.Code);
  else
    DefaultHandler(message);
}

void TObject::DispatchInherited(const TClassInfo& ofClass, TMessage& message) {
  if (ofClass.Parent != nullptr) {
    // The search starts at the parent of `ofClass`, not at the object's own class, so a handler
    // passing the class that declares it reaches the next handler up. With no parent or no entry
    // there, DefaultHandler runs.
    auto it = ofClass.Parent->Handlers.find(message.Msg);
    if (it != ofClass.Parent->Handlers.end()) {
      it->second.Thunk(this, message, it->second.Code);
      return;
    }
  }
  DefaultHandler(message);
}

void TObject::DefaultHandler(TMessage&) {}

// Out of line, so that the compiler pairs the class's own allocation and
// deallocation functions instead of seeing the global ones inside.
void* TObject::operator new(std::size_t size) { return ::operator new(size); }

void TObject::operator delete(void* memory) noexcept { ::operator delete(memory); }

void TObject::operator delete(TObject* object, std::destroying_delete_t) noexcept {
  // A second delete of an object whose delete has already begun returns at once, so
  // BeforeDestruction runs only once per object.
  if (object == nullptr || object->fDeletePending) return;
  object->fDeletePending = true;
  // Guards taken while BeforeDestruction runs (notifications it sends) must
  // not finish the delete under it: hold one ourselves until it returns.
  ++object->fGuards;
  object->BeforeDestruction();
  // With no outside guard the count drops back to zero and the object is finished here. Otherwise
  // the last TObjectGuard to go calls FinishDelete.
  if (--object->fGuards == 0) FinishDelete(object);
}

void TObject::FinishDelete(TObject* object) noexcept {
  // dynamic_cast to void* gives the start of the most derived object, which is the address
  // operator new returned. The right block is therefore freed even when `object` points at a base
  // part, and the virtual destructor runs the whole chain.
  void* memory = dynamic_cast<void*>(object);
  object->~TObject();
  ::operator delete(memory);
}

TObjectGuard::TObjectGuard(TObject* object) noexcept : fObject(object) {
  if (fObject) ++fObject->fGuards;
}

TObjectGuard::~TObjectGuard() {
  // Only the guard that brings the count to zero completes a pending delete. Releasing a guard
  // while no delete is pending leaves the object alone.
  if (fObject && --fObject->fGuards == 0 && fObject->fDeletePending) TObject::FinishDelete(fObject);
}

void RaiseInvalidCast(const char* from, const char* to) {
  throw EInvalidCast(std::string("Invalid class typecast: ") + from + " is not a " + to);
}

// ---------------------------------------------------------------------------
// Class registry.

namespace {

struct Registry {
  std::mutex lock;
  std::map<std::string, const TClassInfo*> classes;  // by lower-case name or alias
};

Registry& TheRegistry() {
  // As a function-local static it is created on the first call, so a registration made from any
  // static initialiser finds it already built.
  static Registry* registry = new Registry();  // outlives every module's shut-down
  return *registry;
}

void Register(const std::string& name, const TClassInfo& cls) {
  Registry& r = TheRegistry();
  std::lock_guard<std::mutex> guard(r.lock);
  // Keys are lower-cased, so look-ups ignore case. Registering the same class again under the same
  // name does nothing, while a different class under a taken name raises EFilerError.
  auto [it, inserted] = r.classes.emplace(LowerCase(name), &cls);
  if (!inserted && it->second != &cls) throw EFilerError("A class named " + name + " already exists");
}

}  // namespace

void RegisterClass(const TClassInfo& cls) { Register(cls.Name, cls); }

void RegisterClasses(std::initializer_list<const TClassInfo*> classes) {
  for (const TClassInfo* cls : classes) RegisterClass(*cls);
}

void RegisterClassAlias(const TClassInfo& cls, const std::string& alias) { Register(alias, cls); }

void UnRegisterClass(const TClassInfo& cls) {
  Registry& r = TheRegistry();
  std::lock_guard<std::mutex> guard(r.lock);
  // Removes every key that maps to `cls`, its aliases included. erase returns the next iterator,
  // which keeps the loop valid.
  for (auto it = r.classes.begin(); it != r.classes.end();)
    it = it->second == &cls ? r.classes.erase(it) : std::next(it);
}

const TClassInfo* GetClass(const std::string& name) {
  Registry& r = TheRegistry();
  std::lock_guard<std::mutex> guard(r.lock);
  // The name is lower-cased exactly as Register stores it, so "TButton" and "tbutton" find the
  // same entry.
  auto it = r.classes.find(LowerCase(name));
  return it == r.classes.end() ? nullptr : it->second;
}

const TClassInfo& FindClass(const std::string& name) {
  const TClassInfo* cls = GetClass(name);
  if (cls == nullptr) throw EClassNotFound("Class " + name + " not found");
  return *cls;
}

}  // namespace plat
