// Components: the owner tree, names, notifications, and destruction in the
// classic order with notifications sent while the owner is whole.
#include <gtest/gtest.h>

#include <memory>

#include "platform/core/Component.h"
#include "platform/core/Exceptions.h"

using namespace plat;

namespace comp {

std::vector<std::string>* gLog = nullptr;

void Log(const std::string& s) {
  if (gLog) gLog->push_back(s);
}

// Logs its destruction and the notifications it receives.
class TProbe : public TComponent {
  KIV_CLASS(TProbe, TComponent)
public:
  explicit TProbe(TComponent* owner, const std::string& name = "") : TComponent(owner) { SetName(name); }
  ~TProbe() override { Log("~" + fLabel); }
  void BeforeDestruction() override {
    fLabel = Name();
    Log("free " + fLabel);
    TComponent::BeforeDestruction();
  }

protected:
  void Notification(TComponent* c, TOperation op) override {
    TComponent::Notification(c, op);
    if (op == opRemove) Log(Name() + " sees " + c->Name() + " go");
  }

private:
  std::string fLabel;
};
KIV_IMPLEMENT_CLASS(TProbe)

// Keeps a pointer to a component it does not own and must let go of it.
class TWatcher : public TComponent {
  KIV_CLASS(TWatcher, TComponent)
public:
  using TComponent::TComponent;
  TComponent* Target() const { return fTarget; }
  void SetTarget(TComponent* t) {
    if (fTarget) fTarget->RemoveFreeNotification(this);
    fTarget = t;
    if (t) t->FreeNotification(this);
  }
  // Whole-object state the owner's notifications must still find intact.
  std::vector<std::string> removals;

protected:
  void Notification(TComponent* c, TOperation op) override {
    TComponent::Notification(c, op);
    if (op == opRemove) {
      removals.push_back(c->Name());
      if (c == fTarget) fTarget = nullptr;
    }
  }

private:
  TComponent* fTarget = nullptr;
};
KIV_IMPLEMENT_CLASS(TWatcher)

class LogScope {
public:
  LogScope() { gLog = &log; }
  ~LogScope() { gLog = nullptr; }
  std::vector<std::string> log;
};

}  // namespace comp

using namespace comp;

TEST(Component, OwnedListKeepsCreationOrderAndIndexMoves) {
  TComponent owner(nullptr);
  auto* a = new TComponent(&owner);
  auto* b = new TComponent(&owner);
  auto* c = new TComponent(&owner);
  EXPECT_EQ(owner.ComponentCount(), 3);
  EXPECT_EQ(a->ComponentIndex(), 0);
  EXPECT_EQ(c->ComponentIndex(), 2);
  c->SetComponentIndex(0);
  EXPECT_EQ(owner.Components(0), c);
  EXPECT_EQ(owner.Components(1), a);
  EXPECT_EQ(owner.Components(2), b);
  EXPECT_THROW(owner.Components(3), EListError);
  owner.RemoveComponent(b);
  EXPECT_EQ(b->Owner(), nullptr);
  EXPECT_EQ(owner.ComponentCount(), 2);
  delete b;
}

TEST(Component, NamesAreIdentifiersUniquePerOwner) {
  TComponent owner(nullptr);
  auto* a = new TComponent(&owner);
  a->SetName("Button1");
  auto* b = new TComponent(&owner);
  try {
    b->SetName("button1");
    FAIL() << "duplicate accepted";
  } catch (const EComponentError& e) {
    EXPECT_EQ(e.Message(), "A component named button1 already exists");
  }
  EXPECT_EQ(b->Name(), "");
  a->SetName("BUTTON1");  // renaming itself in another case is fine
  EXPECT_EQ(owner.FindComponent("button1"), a);
  for (const char* bad : {"1abc", "a b", "a-b", "é"}) EXPECT_THROW(b->SetName(bad), EComponentError) << bad;
  try {
    b->SetName("2nd");
  } catch (const EComponentError& e) {
    EXPECT_EQ(e.Message(), "'2nd' is not a valid component name");
  }
  b->SetName("_ok2");
  EXPECT_EQ(owner.FindComponent("_OK2"), b);
  TComponent other(nullptr);
  auto* c = new TComponent(&other);
  c->SetName("Button1");  // other owner: no clash
  EXPECT_EQ(other.FindComponent("Button1"), c);
}

TEST(Component, DestructionFreesOwnedLastFirstWithNotificationsWhileOwnerIsWhole) {
  LogScope scope;
  auto* form = new TWatcher(nullptr);
  form->SetName("Form");
  auto* a = new TProbe(form, "A");
  auto* b = new TProbe(form, "B");
  new TProbe(b, "B1");
  b->FreeNotification(a);  // a watches b, same owner
  delete form;
  // B goes first (created last): it leaves the form, which tells A, then it
  // frees its own child; A goes after it.
  std::vector<std::string> expected = {"A sees B go", "free B", "free B1", "~B1", "~B", "free A", "~A"};
  EXPECT_EQ(scope.log, expected);
}

TEST(Component, OwnerSeesRemovalOfEveryChildThatAskedForIt) {
  auto* form = new TWatcher(nullptr);
  auto* a = new TProbe(form, "A");
  new TProbe(form, "B");
  a->FreeNotification(form);
  // Deleting one child: the owner (and its other components) hear of it.
  delete a;
  ASSERT_FALSE(form->removals.empty());
  EXPECT_EQ(form->removals.front(), "A");
  delete form;
}

TEST(Component, FreeNotificationClearsReferencesAcrossOwners) {
  auto* form1 = new TComponent(nullptr);
  auto* form2 = new TComponent(nullptr);
  auto* watcher = new TWatcher(form1);
  auto* target = new TProbe(form2, "Target");
  watcher->SetTarget(target);
  delete form2;  // frees target
  EXPECT_EQ(watcher->Target(), nullptr);
  // And the other way round: a freed watcher is forgotten by its target.
  auto* target2 = new TProbe(form1, "T2");
  auto* watcher2 = new TWatcher(nullptr);
  watcher2->SetTarget(target2);
  delete watcher2;
  delete target2;  // must not notify the freed watcher (sanitizers catch it)
  delete form1;
}

TEST(Component, LocalComponentStillLeavesItsOwner) {
  TComponent owner(nullptr);
  {
    TProbe local(&owner, "Local");
    EXPECT_EQ(owner.ComponentCount(), 1);
  }
  EXPECT_EQ(owner.ComponentCount(), 0);
}

TEST(Component, StateFlagsPropagate) {
  TComponent owner(nullptr);
  auto* child = new TComponent(&owner);
  owner.SetDesigning(true);
  EXPECT_TRUE(child->Designing());
  auto* late = new TComponent(&owner);  // inserted into a designing owner
  EXPECT_TRUE(late->Designing());
  EXPECT_FALSE(owner.Destroyed());
  owner.Destroying();
  EXPECT_TRUE(child->Destroyed());
}

namespace comp {

// Frees its owner from inside its own event; the caller is guarded.
class TButtonLike : public TComponent {
  KIV_CLASS(TButtonLike, TComponent)
public:
  using TComponent::TComponent;
  TNotifyEvent OnClick;
  int afterClicks = 0;
  void Click() {
    TObjectGuard guard(this);
    if (OnClick) OnClick(this);
    if (guard.Destroyed()) return;
    ++afterClicks;
  }
};
KIV_IMPLEMENT_CLASS(TButtonLike)

}  // namespace comp

TEST(Component, FreeingTheOwnerInsideAnEventHandlerIsSafe) {
  auto* form = new TWatcher(nullptr);
  auto* button = new TButtonLike(form);
  bool freed = false;
  button->OnClick = [&](TObject*) {
    delete form;
    freed = true;
  };
  button->Click();  // the sanitizers check nothing touches freed memory
  EXPECT_TRUE(freed);
  auto* form2 = new TComponent(nullptr);
  auto* button2 = new TButtonLike(form2);
  button2->Click();
  EXPECT_EQ(button2->afterClicks, 1);
  delete form2;
}
