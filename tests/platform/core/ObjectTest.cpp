// Object model: class information, virtual construction, message dispatch,
// guarded deletion and the class registry.
#include <gtest/gtest.h>

#include "platform/core/Component.h"
#include "platform/core/Exceptions.h"
#include "platform/core/TypeInfo.h"

using namespace plat;

namespace {

// Exercises the object model through small test classes. The classes cover class information and
// its parent chain, checked and unchecked casts, and creating an object from its class
// information, which abstract classes refuse. They also cover message dispatch by id through
// per-class handler tables, with inherited calls and a default handler, and the case-insensitive
// class registry with aliases. Finally they cover deleting an object from inside its own handler
// while a TObjectGuard watches it. TAnimal and TDog bind their handlers to ids in their
// KIV_BEGIN_CLASS blocks, and dispatch picks the handler of the nearest class in the chain.
constexpr uint32_t kPing = 0x9001;
constexpr uint32_t kPong = 0x9002;

struct TPingMessage : TMessage {
  // WParam carries the count; the cast narrows it to int.
  int Count() const { return static_cast<int>(WParam); }
};

class TAnimal : public TComponent {
  KIV_CLASS(TAnimal, TComponent)
public:
  using TComponent::TComponent;
  std::vector<std::string> Log;

protected:
  // Runs for any id that no class in the chain binds; the Result of -1 lets tests tell it apart
  // from a handled message.
  void DefaultHandler(TMessage& m) override {
    Log.push_back("default " + std::to_string(m.Msg));
    m.Result = -1;
  }
  // Bound to kPing in TAnimal's block; the Result of 1 is what TDog's Ping adds 10 to.
  void Ping(TPingMessage& m) {
    Log.push_back("animal ping " + std::to_string(m.Count()));
    m.Result = 1;
  }
  // Lets the builder take the address of the protected handlers.
  friend class plat::TClassBuilder<TAnimal>;
};

KIV_BEGIN_CLASS(TAnimal)
  b.Message(kPing, &TAnimal::Ping);
KIV_END_CLASS

class TDog : public TAnimal {
  KIV_CLASS(TDog, TAnimal)
public:
  using TAnimal::TAnimal;

protected:
  void Ping(TPingMessage& m) {
    Log.push_back("dog ping");
    // Passing TDog's own class makes the search start above TDog, so TAnimal's Ping runs and sets
    // Result to 1 before the +10.
    DispatchInherited(StaticClass(), m);
    m.Result += 10;
  }
  void Pong(TMessage& m) {
    Log.push_back("dog pong");
    // No ancestor binds kPong, so this ends in DefaultHandler.
    DispatchInherited(StaticClass(), m);
  }
  friend class plat::TClassBuilder<TDog>;
};

KIV_BEGIN_CLASS(TDog)
  b.Message(kPing, &TDog::Ping);
  b.Message(kPong, &TDog::Pong);
KIV_END_CLASS

class TAbstractThing : public TComponent {
  KIV_CLASS(TAbstractThing, TComponent)
public:
  using TComponent::TComponent;
  // Being pure virtual makes the class information report abstract, and Create throws for it.
  virtual void Do() = 0;
};
// Registers class information without a builder block, since this class binds no handlers.
KIV_IMPLEMENT_CLASS(TAbstractThing)

}  // namespace

TEST(ObjectModel, ClassInfoChainsToTheBase) {
  TDog dog(nullptr);
  EXPECT_STREQ(dog.ClassName(), "TDog");
  EXPECT_EQ(TDog::StaticClass().Parent, &TAnimal::StaticClass());
  EXPECT_TRUE(dog.InheritsFrom(TComponent::StaticClass()));
  EXPECT_TRUE(dog.Is<TPersistent>());
  EXPECT_FALSE(TAnimal::StaticClass().InheritsFrom(TDog::StaticClass()));
  // ObjectCast gives back the pointer when the object is a TDog or a descendant and nullptr
  // otherwise; CheckedCast throws EInvalidCast instead.
  EXPECT_EQ(ObjectCast<TDog>(static_cast<TObject*>(&dog)), &dog);
  TAnimal animal(nullptr);
  EXPECT_EQ(ObjectCast<TDog>(static_cast<TObject*>(&animal)), nullptr);
  EXPECT_THROW(CheckedCast<TDog>(&animal), EInvalidCast);
}

TEST(ObjectModel, VirtualConstructionByClass) {
  TComponent owner(nullptr);
  const TClassInfo& cls = TDog::StaticClass();
  TObject* made = cls.Create(&owner);
  ASSERT_NE(made, nullptr);
  EXPECT_STREQ(made->ClassName(), "TDog");
  // Create hands the owner to the constructor.
  EXPECT_EQ(static_cast<TComponent*>(made)->Owner(), &owner);
  EXPECT_TRUE(TAbstractThing::StaticClass().IsAbstract());
  EXPECT_THROW(TAbstractThing::StaticClass().Create(&owner), EInvalidOperation);
}

TEST(ObjectModel, DispatchFindsNearestHandlerElseDefault) {
  TDog dog(nullptr);
  TMessage ping{kPing, 3, 0, 0};
  dog.Dispatch(ping);
  // Traced: Ping logs "dog ping", the inherited call logs "animal ping 3" and sets 1, and then 10
  // is added, giving 11.
  EXPECT_EQ(ping.Result, 11);  // the animal's handler ran through the inherited call
  TMessage pong{kPong, 0, 0, 0};
  dog.Dispatch(pong);  // no ancestor handles it: default handler
  TMessage other{0x1234, 0, 0, 0};
  dog.Dispatch(other);
  EXPECT_EQ(other.Result, -1);
  // DefaultHandler logs Msg in decimal: 36866 is kPong (0x9002) and 4660 is 0x1234.
  std::vector<std::string> expected = {"dog ping", "animal ping 3", "dog pong", "default 36866", "default 4660"};
  EXPECT_EQ(dog.Log, expected);
}

TEST(ObjectModel, RegistryFindsClassesByNameCaseInsensitive) {
  RegisterClass<TDog>();
  RegisterClass<TDog>();  // registering twice is harmless
  // The lower-case name matches, so the lookup ignores case.
  EXPECT_EQ(GetClass("tdog"), &TDog::StaticClass());
  EXPECT_EQ(&FindClass("TDog"), &TDog::StaticClass());
  EXPECT_EQ(GetClass("TNoSuchClass"), nullptr);
  try {
    FindClass("TNoSuchClass");
    FAIL();
  } catch (const EClassNotFound& e) {
    // FindClass throws with the name in the text, where GetClass returns nullptr.
    EXPECT_EQ(e.Message(), "Class TNoSuchClass not found");
  }
  RegisterClassAlias(TDog::StaticClass(), "THound");
  EXPECT_EQ(GetClass("THound"), &TDog::StaticClass());
  // Removing the class also removes its aliases.
  UnRegisterClass(TDog::StaticClass());
  EXPECT_EQ(GetClass("TDog"), nullptr);
  EXPECT_EQ(GetClass("THound"), nullptr);
}

namespace {

class TSelfDeleter : public TComponent {
  KIV_CLASS(TSelfDeleter, TComponent)
public:
  using TComponent::TComponent;
  TNotifyEvent OnFire;
  bool* destroyed = nullptr;
  ~TSelfDeleter() override {
    if (destroyed) *destroyed = true;
  }
  // Calls the handler the way controls do: guarded, and stops when freed.
  bool Fire() {
    // While the guard lives, a delete of this object from the handler is put off; the guard
    // reports it and finishes the destruction when it leaves scope.
    TObjectGuard guard(this);
    if (OnFire) OnFire(this);
    // Once freed, return at once and touch no member.
    if (guard.Destroyed()) return false;
    Tag();  // still safe to use
    return true;
  }
};
KIV_IMPLEMENT_CLASS(TSelfDeleter)

}  // namespace

TEST(ObjectModel, DeleteInsideOwnHandlerIsDeferredToTheGuard) {
  bool destroyed = false;
  auto* owner = new TComponent(nullptr);
  auto* c = new TSelfDeleter(owner);
  c->destroyed = &destroyed;
  c->OnFire = [&](TObject* sender) {
    // Inside the guard, delete detaches the object from its owner but holds back the destructor.
    delete sender;
    // Already out of its owner, destructor not yet run.
    EXPECT_EQ(owner->ComponentCount(), 0);
    EXPECT_FALSE(destroyed);
    delete sender;  // a second delete while pending is ignored
  };
  EXPECT_FALSE(c->Fire());
  // The destructor ran when the guard inside Fire went out of scope.
  EXPECT_TRUE(destroyed);
  delete owner;
}

TEST(Exceptions, ClassNamesAndAncestry) {
  EReadError e("bad");
  EXPECT_STREQ(e.ClassName(), "EReadError");
  // Ancestry by name walks EReadError, EFilerError, EStreamError and then Exception.
  EXPECT_TRUE(e.InheritsFrom("EFilerError"));
  EXPECT_TRUE(e.InheritsFrom("EStreamError"));
  EXPECT_TRUE(e.InheritsFrom("Exception"));
  EXPECT_FALSE(e.InheritsFrom("EConvertError"));
  EXPECT_EQ(std::string(e.what()), "bad");
  try {
    Abort();
  } catch (const EAbort& a) {
    EXPECT_EQ(a.Message(), "Operation aborted");
  }
  EInOutError io("disk", 5);
  EXPECT_EQ(io.ErrorCode, 5);
  EXPECT_STREQ(io.ClassName(), "EInOutError");
}
