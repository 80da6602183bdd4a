// The class table builder: TClassBuilder<C> and the KIV_BEGIN_CLASS /
// KIV_END_CLASS / KIV_IMPLEMENT_CLASS macros that write a class's table next
// to the class (see the design note of TypeInfo.h for the table's rules).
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
#include "platform/core/TypeInfo.h"

namespace plat {

namespace detail {

// Yields T unchanged, but the result depends on U. Inside a template this delays checking the name
// T until instantiation, so a branch discarded by if constexpr never needs T to be complete.
template <class T, class U>
struct Dependent {
  using type = T;
};

// Detects TSet<E>. Set values cross the accessor and the defaults as their 64-bit mask.
template <class T>
struct IsSet : std::false_type {};
template <class E>
struct IsSet<TSet<E>> : std::true_type {};

template <class T>
struct IsEvent : std::false_type {};
template <class S>
struct IsEvent<TEvent<S>> : std::true_type {};

// Only a const member function taking no arguments matches; any other getter shape hits the
// undefined primary template and fails to compile. remove_cvref_t makes a getter returning const
// std::string& report std::string.
template <class M>
struct Getter;
template <class C, class R>
struct Getter<R (C::*)() const> {
  using Class = C;
  using Value = std::remove_cvref_t<R>;
};

// Matches void members taking one argument. Prop uses it for setters, and Message uses it to find
// the record type a handler takes.
template <class M>
struct Setter;
template <class C, class A>
struct Setter<void (C::*)(A)> {
  using Class = C;
  using Value = std::remove_cvref_t<A>;
};

template <class C, class T, class G, class S>
class TPropAccessorImpl final : public TPropAccessor {
public:
  TPropAccessorImpl(G getter, S setter) : fGet(getter), fSet(setter) {}
  // S is std::nullptr_t when Prop or Declare got no setter. Otherwise a null member pointer passed
  // at run time also counts as read-only.
  bool CanWrite() const override {
    if constexpr (std::is_same_v<S, std::nullptr_t>)
      return false;
    else
      return fSet != nullptr;
  }

  int64_t GetOrd(const TObject* instance) const override {
    if constexpr (IsSet<T>::value)
      return static_cast<int64_t>(Get(instance).Mask());
    else if constexpr (std::is_enum_v<T> || std::is_integral_v<T>)
      return static_cast<int64_t>(Get(instance));
    else
      return TPropAccessor::GetOrd(instance);
  }
  // bool is handled before the integral case, so any nonzero ordinal becomes true. For example, 2
  // gives true.
  void SetOrd(TObject* instance, int64_t value) const override {
    if constexpr (IsSet<T>::value)
      Set(instance, T::FromMask(static_cast<uint64_t>(value)));
    else if constexpr (std::is_same_v<T, bool>)
      Set(instance, value != 0);
    else if constexpr (std::is_enum_v<T> || std::is_integral_v<T>)
      Set(instance, static_cast<T>(value));
    else
      TPropAccessor::SetOrd(instance, value);
  }
  double GetFloat(const TObject* instance) const override {
    if constexpr (std::is_floating_point_v<T>)
      return static_cast<double>(Get(instance));
    else
      return TPropAccessor::GetFloat(instance);
  }
  void SetFloat(TObject* instance, double value) const override {
    if constexpr (std::is_floating_point_v<T>)
      Set(instance, static_cast<T>(value));
    else
      TPropAccessor::SetFloat(instance, value);
  }
  std::string GetStr(const TObject* instance) const override {
    if constexpr (std::is_same_v<T, std::string>)
      return Get(instance);
    else
      return TPropAccessor::GetStr(instance);
  }
  void SetStr(TObject* instance, const std::string& value) const override {
    if constexpr (std::is_same_v<T, std::string>)
      Set(instance, value);
    else
      TPropAccessor::SetStr(instance, value);
  }
  // The const_cast lets a getter that returns a pointer to const still yield a TObject*.
  // DescribeType's static_assert guarantees that the pointee derives from TObject.
  TObject* GetObj(const TObject* instance) const override {
    if constexpr (std::is_pointer_v<T>)
      return const_cast<TObject*>(static_cast<const TObject*>(Get(instance)));
    else
      return TPropAccessor::GetObj(instance);
  }
  void SetObj(TObject* instance, TObject* value) const override {
    if constexpr (std::is_pointer_v<T>) {
      using Pointee = std::remove_pointer_t<T>;
      Set(instance, CheckedCast<std::remove_const_t<Pointee>>(value));
    } else {
      TPropAccessor::SetObj(instance, value);
    }
  }
  TMethod GetMethod(const TObject* instance) const override {
    if constexpr (IsEvent<T>::value)
      return Get(instance).AsMethod();
    else
      return TPropAccessor::GetMethod(instance);
  }
  void SetMethod(TObject* instance, const TMethod& value) const override {
    if constexpr (IsEvent<T>::value)
      Set(instance, T::FromMethod(value));
    else
      TPropAccessor::SetMethod(instance, value);
  }

private:
  // decltype(auto) keeps the getter's exact return type. A getter returning const std::string& is
  // therefore copied only when GetStr builds its result.
  decltype(auto) Get(const TObject* instance) const { return (static_cast<const C*>(instance)->*fGet)(); }
  template <class V>
  void Set(TObject* instance, V&& value) const {
    // With no setter type, the value is discarded and the call raises. With a null setter pointer,
    // RaiseReadOnly is [[noreturn]], so the member call after it is never reached.
    if constexpr (std::is_same_v<S, std::nullptr_t>) {
      (void)instance;
      (void)value;
      RaiseReadOnly();
    } else {
      if (fSet == nullptr) RaiseReadOnly();
      (static_cast<C*>(instance)->*fSet)(std::forward<V>(value));
    }
  }
  [[noreturn]] static void RaiseReadOnly();

  G fGet;
  S fSet;
};

// Defined in ClassBuilder.cpp, where it throws EPropertyError ("Property is read-only"). This
// keeps the throw out of every template instance.
[[noreturn]] void RaiseReadOnlyProperty();
template <class C, class T, class G, class S>
void TPropAccessorImpl<C, T, G, S>::RaiseReadOnly() {
  RaiseReadOnlyProperty();
}

// Builds TPropInfo fields from the value type T.
template <class T>
void DescribeType(TPropInfo& p) {
  // The order of the tests matters: bool and char are integral types, so they must be matched
  // before the integral branch. For example, int32_t gives pkInteger with OrdSize 4, and int64_t
  // gives pkInt64 with OrdSize 8.
  if constexpr (std::is_same_v<T, bool>) {
    p.Kind = pkBool;
    p.Enum = &EnumInfoOf(static_cast<bool*>(nullptr));
    p.OrdSize = 1;
  } else if constexpr (std::is_same_v<T, char>) {
    p.Kind = pkChar;
    p.OrdSize = 1;
  } else if constexpr (std::is_enum_v<T>) {
    p.Kind = pkEnumeration;
    p.Enum = &EnumInfoOf(static_cast<T*>(nullptr));
    p.OrdSize = sizeof(T);
  } else if constexpr (IsSet<T>::value) {
    p.Kind = pkSet;
    p.Enum = &EnumInfoOf(static_cast<typename T::Element*>(nullptr));
    // A set always takes 8 bytes here, matching the uint64_t mask that GetOrd and Default store.
    p.OrdSize = 8;
  } else if constexpr (std::is_integral_v<T>) {
    static_assert(sizeof(T) <= 8);
    p.Kind = sizeof(T) == 8 ? pkInt64 : pkInteger;
    p.OrdSize = sizeof(T);
  } else if constexpr (std::is_floating_point_v<T>) {
    p.Kind = pkFloat;
  } else if constexpr (std::is_same_v<T, std::string>) {
    p.Kind = pkString;
  } else if constexpr (IsEvent<T>::value) {
    p.Kind = pkMethod;
    p.EventType = &typeid(typename T::Signature);
  } else if constexpr (std::is_pointer_v<T>) {
    using Pointee = std::remove_const_t<std::remove_pointer_t<T>>;
    static_assert(std::is_base_of_v<TObject, Pointee>, "class properties hold TObject descendants");
    // A pointer to a TComponent descendant is a component reference; any other TObject descendant
    // is an owned class value. Dependent keeps TComponent unchecked until this branch is
    // instantiated.
    p.Kind = std::is_base_of_v<typename Dependent<TComponent, T>::type, Pointee> ? pkComponent : pkClass;
    p.ClassOf = &Pointee::StaticClass;
  } else {
    // The condition depends on T and is never true. The assertion therefore fires only when a type
    // reaches this branch.
    static_assert(sizeof(T) == 0, "unsupported property type");
  }
}

// Code holds the handler's member pointer as raw bytes, copied back into M before the call. The
// message is cast to the handler's record type unchecked, so the sender must pass the record that
// matches the id.
template <class C, class M>
void MessageThunk(TObject* self, TMessage& message, const void* code) {
  M handler;
  std::memcpy(&handler, code, sizeof handler);
  using Arg = typename Setter<M>::Value;
  (static_cast<C*>(self)->*handler)(static_cast<Arg&>(message));
}

// Builder state shared by all classes (implemented in TypeInfo.cpp).
class TClassBuilderBase {
public:
  // Returned by Prop, Declare and Publish, so that Default, Stored and Idents chain onto the
  // property just added.
  class PropRef {
  public:
    explicit PropRef(TPropInfo* prop) : fProp(prop) {}
    template <class V>
    PropRef& Default(V value) {
      fProp->HasDefault = true;
      if constexpr (IsSet<V>::value)
        fProp->Default = static_cast<int64_t>(value.Mask());
      else
        fProp->Default = static_cast<int64_t>(value);
      return *this;
    }
    PropRef& NoDefault() {
      fProp->HasDefault = false;
      return *this;
    }
    // StoredConst 1 or 0 fixes the answer and drops any predicate. The overload below sets -1,
    // which tells readers to call StoredFn instead.
    PropRef& Stored(bool stored) {
      fProp->StoredConst = stored ? 1 : 0;
      fProp->StoredFn = nullptr;
      return *this;
    }
    template <class C>
    PropRef& Stored(bool (C::*predicate)() const) {
      fProp->StoredConst = -1;
      fProp->StoredFn = [predicate](const TObject* o) { return (static_cast<const C*>(o)->*predicate)(); };
      return *this;
    }
    // Only the address is kept, so the map must live as long as the class table does.
    PropRef& Idents(const TIdentMap& idents) {
      fProp->Idents = &idents;
      return *this;
    }

  private:
    TPropInfo* fProp;
  };

  explicit TClassBuilderBase(TClassInfo& info) : fInfo(info) {}
  // Publishes an inherited property (declared or published) under its name.
  PropRef Publish(const char* name);

protected:
  // A published property whose name matches an existing one (compared with SameText) takes that
  // entry's place and keeps its position. Unpublished properties go to Declared, where only
  // Publish finds them.
  PropRef AddProp(std::unique_ptr<TPropInfo> prop, bool published);
  void AddMethod(std::unique_ptr<TMethodEntry> method);
  void AddMessage(uint32_t id, TMessageHandler handler);

  TClassInfo& fInfo;
};

// Finishes a class table: inherit the parent's tables, run the user part.
void InitClassInfo(TClassInfo& info, const char* name, const TClassInfo* parent);

}  // namespace detail

template <class C>
class TClassBuilder : public detail::TClassBuilderBase {
public:
  using TClassBuilderBase::TClassBuilderBase;
  using PropRef = TClassBuilderBase::PropRef;

  // A new published property.
  template <class G, class S = std::nullptr_t>
  PropRef Prop(const char* name, G getter, S setter = nullptr) {
    return AddProp(MakeProp(name, getter, setter), true);
  }
  // A new property that descendants may publish.
  template <class G, class S = std::nullptr_t>
  PropRef Declare(const char* name, G getter, S setter = nullptr) {
    return AddProp(MakeProp(name, getter, setter), false);
  }
  // A method that form files can bind events to by name.
  template <class M>
  void Method(const char* name, M method) {
    // The member pointer is copied bytewise into Code. AddMethod keys the entry by the lower-cased
    // name, so an entry with the same name, including an inherited one, is replaced.
    auto entry = std::make_unique<TMethodEntry>();
    entry->Name = name;
    entry->DeclaredIn = &fInfo;
    static_assert(sizeof(M) <= sizeof(entry->Code));
    std::memcpy(entry->Code, &method, sizeof method);
    BindSignature(*entry, method);
    entry->ToSelf = [](TObject* o) -> void* { return static_cast<C*>(o); };
    AddMethod(std::move(entry));
  }
  // A handler for a message id; the handler takes TMessage& or a record
  // derived from TMessage.
  template <class M>
  void Message(uint32_t id, M handler) {
    // A handler registered for an id the parent already handles overwrites the inherited entry.
    static_assert(std::is_base_of_v<TMessage, typename detail::Setter<M>::Value>);
    TMessageHandler h;
    h.Thunk = &detail::MessageThunk<C, M>;
    static_assert(sizeof(M) <= sizeof(h.Code));
    std::memcpy(h.Code, &handler, sizeof handler);
    AddMessage(id, h);
  }

  // Used by KIV_BEGIN_CLASS.
  template <class Fill>
  static const TClassInfo& Build(const char* name, Fill fill) {
    // The parent's published properties, methods and handlers are copied first, so the fill
    // lambda's entries override them. The factory is set before fill runs.
    auto* info = new TClassInfo();  // lives for the whole process
    detail::InitClassInfo(*info, name, ParentInfo());
    info->Factory = MakeFactory();
    TClassBuilder builder(*info);
    fill(builder);
    return *info;
  }

private:
  // C::inherited must name the direct parent. Calling its StaticClass builds the parent's table
  // first, so it is complete before being copied.
  static const TClassInfo* ParentInfo() {
    if constexpr (std::is_same_v<C, TObject>)
      return nullptr;
    else
      return &C::inherited::StaticClass();
  }
  // Constructors are tried in a fixed order: owner TComponent*, then TCollection*, then default.
  // For example, a class with both of the first two gets the component factory. Abstract classes
  // and classes with none of these get no factory.
  static TObject* (*MakeFactory())(TObject*) {
    if constexpr (std::is_abstract_v<C>) {
      return nullptr;
    } else if constexpr (std::is_constructible_v<C, TComponent*>) {
      return [](TObject* arg) -> TObject* {
        return new C(static_cast<typename detail::Dependent<TComponent, C>::type*>(arg));
      };
    } else if constexpr (std::is_constructible_v<C, TCollection*>) {
      return [](TObject* arg) -> TObject* {
        return new C(static_cast<typename detail::Dependent<TCollection, C>::type*>(arg));
      };
    } else if constexpr (std::is_default_constructible_v<C>) {
      return [](TObject*) -> TObject* { return new C(); };
    } else {
      return nullptr;
    }
  }

  template <class G, class S>
  std::unique_ptr<TPropInfo> MakeProp(const char* name, G getter, S setter) {
    using GT = detail::Getter<G>;
    using T = typename GT::Value;
    // The getter and setter may be members of C or of any of its bases. The types compare after
    // remove_cvref, so a const std::string& getter pairs with a setter taking const std::string&.
    static_assert(std::is_base_of_v<typename GT::Class, C>, "getter of another class");
    if constexpr (!std::is_same_v<S, std::nullptr_t>) {
      using ST = detail::Setter<S>;
      static_assert(std::is_base_of_v<typename ST::Class, C>, "setter of another class");
      static_assert(std::is_same_v<typename ST::Value, T>, "getter and setter disagree on the type");
    }
    auto prop = std::make_unique<TPropInfo>();
    prop->Name = name;
    prop->DeclaredIn = &fInfo;
    detail::DescribeType<T>(*prop);
    // Shared, so the copy that Publish makes of an inherited entry reads and writes through the
    // same accessor.
    prop->Access = std::make_shared<detail::TPropAccessorImpl<C, T, G, S>>(getter, setter);
    return prop;
  }

  // K may be a base of C. The typeid of R(A...) identifies the signature, and the invoker is
  // stored under the generic function-pointer type void(*)().
  template <class K, class R, class... A>
  static void BindSignature(TMethodEntry& entry, R (K::*)(A...)) {
    static_assert(std::is_base_of_v<K, C>);
    using Event = TEvent<R(A...)>;
    entry.Signature = &typeid(R(A...));
    entry.Thunk = reinterpret_cast<void (*)()>(
        static_cast<typename Event::Invoker>(&TEvent<R(A...)>::template CallMemberFor<C, R (K::*)(A...)>));
  }
};

}  // namespace plat

// Opens and closes the class table of `Name` (see the design note).
#define KIV_BEGIN_CLASS(Name)                     \
  const ::plat::TClassInfo& Name::StaticClass() { \
    static const ::plat::TClassInfo& info =                                     \
        ::plat::TClassBuilder<Name>::Build(#Name, [](::plat::TClassBuilder<Name>& b) { \
          (void)b;
// Closes the fill lambda and the Build call. The function-local static builds the table once, on
// the first StaticClass call, and C++ makes that initialization thread-safe.
#define KIV_END_CLASS \
  });                 \
  return info;        \
  }

// A class without published properties, methods or message handlers.
#define KIV_IMPLEMENT_CLASS(Name) \
  KIV_BEGIN_CLASS(Name)           \
  KIV_END_CLASS
