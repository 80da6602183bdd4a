// TComponent: ownership, names, notifications and the streaming hooks.
//
// Design note
// -----------
// * A component is owned by the component given to its constructor; the owner
//   keeps its owned components in creation order (ComponentIndex) and frees
//   them, last first, when it goes. Names are identifiers, unique among the
//   components of one owner (case-insensitive).
// * Freeing: `delete` first runs BeforeDestruction while the whole object is
//   still intact: csDestroying is set on the component and everything it owns,
//   components that asked for FreeNotification are told (opRemove), the owned
//   components are freed, and the component leaves its owner (which tells all
//   its components). Only then do the C++ destructors run. So a C++ destructor
//   must not free components that this component owns (they are gone); a class
//   that must release things before its owned components go overrides
//   BeforeDestruction and calls the inherited one last.
// * A component declared as a local variable or a member is not freed by
//   delete, so BeforeDestruction has not run when its destructors start. A
//   class whose BeforeDestruction undoes registrations with other objects
//   calls FinishDestruction() first thing in its destructor: the whole
//   BeforeDestruction chain then runs there, while the object is still whole
//   down to that class.
// * Every pointer a component keeps to a component it does not own must be
//   registered with FreeNotification and cleared in Notification(opRemove).
// * A component can be freed from inside its own event handler: the code that
//   calls a handler holds a TObjectGuard and stops when Destroyed() is true.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/Persistent.h"
#include "platform/core/Set.h"
#include "platform/core/TypeInfo.h"

namespace plat {

class TReader;
class TWriter;

KIV_ENUM(TComponentStateFlag, csLoading, csReading, csWriting, csDestroying, csDesigning, csAncestor, csUpdating,
         csFixups, csFreeNotification, csInline, csDesignInstance)
using TComponentState = TSet<TComponentStateFlag>;

KIV_ENUM(TComponentStyleFlag, csInheritable, csCheckPropAvail, csSubComponent, csTransient)
using TComponentStyle = TSet<TComponentStyleFlag>;

KIV_ENUM(TOperation, opInsert, opRemove)

// Callback of GetChildren: called once for each child to stream.
using TGetChildProc = std::function<void(TComponent* child)>;

class TComponent : public TPersistent {
  KIV_CLASS(TComponent, TPersistent)
public:
  explicit TComponent(TComponent* owner);
  ~TComponent() override;

  // Ownership.
  TComponent* Owner() const { return fOwner; }
  int ComponentCount() const { return static_cast<int>(fComponents.size()); }
  TComponent* Components(int index) const;
  // Position in the owner's list (-1 without owner); setting moves it there.
  int ComponentIndex() const;
  void SetComponentIndex(int index);
  void InsertComponent(TComponent* component);
  void RemoveComponent(TComponent* component);
  // Frees all owned components, last first.
  void DestroyComponents();
  // Marks this component and all it owns as being destroyed.
  void Destroying();

  // Names: empty or a valid identifier, unique among the owner's components.
  const std::string& Name() const { return fName; }
  virtual void SetName(const std::string& newName);
  int32_t Tag() const { return fTag; }
  void SetTag(int32_t value) { fTag = value; }
  // Owned component by name, case-insensitive; nullptr when none.
  TComponent* FindComponent(const std::string& name) const;
  template <class T>
  T* FindComponentOf(const std::string& name) const { return ObjectCast<T>(FindComponent(name)); }

  TComponentState ComponentState() const { return fState; }
  bool Loading() const { return fState.Contains(csLoading); }
  bool Designing() const { return fState.Contains(csDesigning); }
  bool Destroyed() const { return fState.Contains(csDestroying); }
  TComponentStyle ComponentStyle() const { return fStyle; }
  // Packed left/top position of a non-visual component on its form at design time.
  int32_t DesignInfo() const { return fDesignInfo; }
  void SetDesignInfo(int32_t value) { fDesignInfo = value; }

  // Notifications: `component` is told when this one is freed, and the other way round.
  void FreeNotification(TComponent* component);
  void RemoveFreeNotification(TComponent* component);

  // Streaming hooks.
  virtual void GetChildren(const TGetChildProc& proc, TComponent* root);
  virtual TComponent* GetChildOwner() { return nullptr; }
  virtual TComponent* GetChildParent() { return this; }
  // True for components that stream as children of a parent component rather
  // than of their owner (controls do).
  virtual bool HasParent() const { return false; }
  virtual TComponent* GetParentComponent() const { return nullptr; }
  virtual void SetParentComponent(TComponent* parent);
  virtual void SetChildOrder(TComponent* child, int order);
  virtual void ReadState(TReader& reader);
  virtual void WriteState(TWriter& writer);
  std::string GetNamePath() const override;

  void BeforeDestruction() override;

  // Design-time state, for the designer and tests.
  void SetDesigning(bool value, bool setChildren = true);
  void SetAncestor(bool value);
  void SetInline(bool value);

  // Called after all properties of this component (and its children) were read.
  virtual void Loaded();

protected:
  // `component` was inserted into or removed from this component's owner, or
  // a component this one registered with FreeNotification is being freed.
  // Overrides call the inherited version (it passes the news on to the owned
  // components).
  virtual void Notification(TComponent* component, TOperation operation);
  virtual void ValidateRename(TComponent* component, const std::string& curName, const std::string& newName);
  virtual void ValidateInsert(TComponent* component);
  virtual void ValidateContainer(TComponent* component);
  virtual void ChangeName(const std::string& newName) { fName = newName; }
  // Called when this component's name changes on its owner; forms bind their
  // component fields by name here.
  virtual void SetReference(bool enable);
  virtual void Updating();
  virtual void Updated();
  void DefineProperties(TFiler& filer) override;
  TPersistent* GetOwner() const override { return fOwner; }

  void SetComponentStyle(TComponentStyle style) { fStyle = style; }
  void IncludeState(TComponentStateFlag flag) { fState.Include(flag); }
  void ExcludeState(TComponentStateFlag flag) { fState.Exclude(flag); }
  // Runs BeforeDestruction unless a delete already did; for destructors.
  // Never throws.
  void FinishDestruction() noexcept;

  friend class TReader;
  friend class TWriter;

private:
  void Insert(TComponent* component);
  void Remove(TComponent* component);
  void RemoveNotification(TComponent* component);
  void SendFreeNotifications();

  TComponent* fOwner = nullptr;
  std::string fName;
  int32_t fTag = 0;
  std::vector<TComponent*> fComponents;
  std::vector<TComponent*> fFreeNotifies;
  TComponentState fState;
  TComponentStyle fStyle{csInheritable};
  int32_t fDesignInfo = 0;
  bool fBeforeDestructionDone = false;
};

// True for a valid identifier: a letter or underscore, then letters, digits
// or underscores.
bool IsValidIdent(const std::string& ident);

}  // namespace plat
