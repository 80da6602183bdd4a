// Event handlers with identity, and chains of hooks on one shared event.
//
// Design note
// -----------
// An event property holds a TEvent<Signature>: a method of some object (the
// classic "method pointer": object + code) or a bound callable. Two events are
// equal when they call the same method of the same object, or are copies of the
// same callable; components rely on this to save another component's handler,
// compare it later and put it back. The untyped form, TMethod, is what the
// property tables and the form reader and writer pass around (events in form
// files are bound to published methods of the form by name).
//
// THookChain is for application-wide events that several components hook at
// once: each hook is added on top and can pass the call on to the one below it;
// hooks may be removed in any order without leaving a stale handler behind.
#pragma once

#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <type_traits>
#include <typeinfo>
#include <utility>

#include "platform/core/Object.h"

namespace plat {

// Untyped event value.
struct TMethod {
  TObject* Data = nullptr;  // the object of a method, when it is a TObject
  void* Self = nullptr;     // the object as the method's class sees it
  alignas(void*) unsigned char Code[2 * sizeof(void*)] = {};  // member function pointer
  void (*Thunk)() = nullptr;                  // typed invoker (cast back by TEvent)
  const std::type_info* Signature = nullptr;  // the handler type it was made for
  std::shared_ptr<void> Callable;             // a bound callable, when not a method

  bool Assigned() const { return Thunk != nullptr; }
  bool operator==(const TMethod& other) const;
  bool SameSignature(const std::type_info& signature) const {
    return Signature != nullptr && *Signature == signature;
  }
};

[[noreturn]] void RaiseEventSignatureMismatch(const std::type_info& expected, const std::type_info* actual);
[[noreturn]] void RaiseUnassignedEvent();

template <class Signature>
class TEvent;

template <class R, class... A>
class TEvent<R(A...)> {
public:
  using Signature = R(A...);
  using Invoker = R (*)(const TMethod&, A...);

  TEvent() = default;
  TEvent(std::nullptr_t) {}

  // A method of an object: TEvent(this, &TMyForm::ButtonClick).
  template <class C, class M>
    requires std::is_member_function_pointer_v<M>
  TEvent(C* object, M method) {
    static_assert(sizeof(M) <= sizeof(TMethod::Code), "member function pointer too large");
    if (object == nullptr || method == nullptr) return;
    if constexpr (std::is_base_of_v<TObject, C>) fMethod.Data = object;
    fMethod.Self = const_cast<void*>(static_cast<const void*>(object));
    std::memcpy(fMethod.Code, &method, sizeof method);
    fMethod.Thunk = reinterpret_cast<void (*)()>(static_cast<Invoker>(&CallMemberFor<C, M>));
    fMethod.Signature = &typeid(Signature);
  }

  // Any callable (a lambda, a function); each construction is a new identity.
  template <class F>
    requires(!std::is_same_v<std::decay_t<F>, TEvent> && !std::is_same_v<std::decay_t<F>, std::nullptr_t> &&
             std::is_invocable_r_v<R, std::decay_t<F>&, A...>)
  TEvent(F&& callable) {
    using Fn = std::decay_t<F>;
    fMethod.Callable = std::make_shared<Fn>(std::forward<F>(callable));
    fMethod.Thunk = reinterpret_cast<void (*)()>(static_cast<Invoker>(&CallCallable<Fn>));
    fMethod.Signature = &typeid(Signature);
  }

  // From the untyped form; raises EPropertyError when the method was made for
  // another handler type. An unassigned method gives an empty event.
  static TEvent FromMethod(const TMethod& method) {
    TEvent e;
    if (!method.Assigned()) return e;
    if (!method.SameSignature(typeid(Signature))) RaiseEventSignatureMismatch(typeid(Signature), method.Signature);
    e.fMethod = method;
    return e;
  }
  const TMethod& AsMethod() const { return fMethod; }

  explicit operator bool() const { return fMethod.Assigned(); }
  bool Assigned() const { return fMethod.Assigned(); }
  // The object whose method this is (nullptr for callables and empty events).
  TObject* Data() const { return fMethod.Data; }

  R operator()(A... args) const {
    if (!fMethod.Thunk) RaiseUnassignedEvent();
    return reinterpret_cast<Invoker>(fMethod.Thunk)(fMethod, std::forward<A>(args)...);
  }

  bool operator==(const TEvent& other) const { return fMethod == other.fMethod; }
  bool operator==(std::nullptr_t) const { return !fMethod.Assigned(); }

  // Invoker of method M of class C (used by the published-method tables).
  template <class C, class M>
  static R CallMemberFor(const TMethod& m, A... args) {
    M method;
    std::memcpy(&method, m.Code, sizeof method);
    return (static_cast<C*>(m.Self)->*method)(std::forward<A>(args)...);
  }

private:
  template <class Fn>
  static R CallCallable(const TMethod& m, A... args) {
    return (*static_cast<Fn*>(m.Callable.get()))(std::forward<A>(args)...);
  }

  TMethod fMethod;
};

// The classic notification event.
using TNotifyEvent = TEvent<void(TObject* Sender)>;

// Several hooks on one event. Hooks are called from the top (the latest added);
// a hook passes the call on with CallBelow(its id, ...). Removing a hook, in any
// order and also while the chain is being called, unlinks just that hook.
template <class... A>
class THookChain {
public:
  using Handler = TEvent<void(A...)>;

  // Adds `handler` on top; the id removes it again.
  int Add(Handler handler) {
    int id = ++fLastId;
    fHooks.emplace(id, std::move(handler));
    return id;
  }
  void Remove(int id) { fHooks.erase(id); }
  bool Empty() const { return fHooks.empty(); }
  int Count() const { return static_cast<int>(fHooks.size()); }

  // Calls the top hook; false when there is none.
  bool Call(A... args) const { return CallBelow(fLastId + 1, std::forward<A>(args)...); }
  // Calls the hook just below `id`; false when there is none below it.
  bool CallBelow(int id, A... args) const {
    auto it = fHooks.lower_bound(id);
    if (it == fHooks.begin()) return false;
    --it;
    Handler handler = it->second;  // the hook may remove itself while running
    handler(std::forward<A>(args)...);
    return true;
  }

private:
  std::map<int, Handler> fHooks;
  int fLastId = 0;
};

}  // namespace plat
