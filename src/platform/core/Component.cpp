// TComponent: the owner tree, names, free notifications and destruction in
// the classic order, plus the default streaming hooks.
#include "platform/core/Component.h"

#include <algorithm>
#include <cctype>

#include "platform/core/Exceptions.h"
#include "platform/core/Filer.h"
#include "platform/core/Text.h"

namespace plat {

KIV_BEGIN_CLASS(TComponent)
  b.Prop("Name", &TComponent::Name, &TComponent::SetName).Stored(false);
  b.Prop("Tag", &TComponent::Tag, &TComponent::SetTag).Default(0);
KIV_END_CLASS

namespace {

}  // namespace

// "_a1" and "Edit1" pass; "1a", "a-b" and "" fail.
bool IsValidIdent(const std::string& ident) {
  if (ident.empty()) return false;
  auto first = static_cast<unsigned char>(ident[0]);
  if (!(std::isalpha(first) || first == '_')) return false;
  return std::all_of(ident.begin() + 1, ident.end(), [](unsigned char c) { return std::isalnum(c) || c == '_'; });
}

TComponent::TComponent(TComponent* owner) {
  // The new component is still being constructed, so virtual calls made on it during insertion
  // reach only TComponent's versions.
  if (owner != nullptr) owner->InsertComponent(this);
}

TComponent::~TComponent() {
  // A component that was not freed by delete (a local or member object) still
  // leaves its owner and tells the others, though its derived parts are gone.
  if (!fBeforeDestructionDone) TComponent::BeforeDestruction();
}

// Swallows any exception so callers that must not throw can finish destruction.
void TComponent::FinishDestruction() noexcept {
  if (fBeforeDestructionDone) return;
  try {
    BeforeDestruction();
  } catch (...) {
  }
}

void TComponent::BeforeDestruction() {
  if (fBeforeDestructionDone) return;
  // Set first so any re-entry during the steps below returns at once.
  fBeforeDestructionDone = true;
  // The order matters: the whole subtree is marked csDestroying, partners forget this component,
  // owned components are freed, and only then does it leave its owner, which notifies the owner
  // and siblings.
  Destroying();
  SendFreeNotifications();
  DestroyComponents();
  if (fOwner != nullptr) fOwner->RemoveComponent(this);
  TPersistent::BeforeDestruction();
}

void TComponent::SendFreeNotifications() {
  // The list shrinks as each partner forgets us; take the last one each time.
  while (!fFreeNotifies.empty()) {
    TComponent* other = fFreeNotifies.back();
    // Popping and erasing this from the partner's list before calling Notification means the
    // partner's own cleanup finds nothing left, and each pass shrinks the list, so the loop ends.
    fFreeNotifies.pop_back();
    auto& back = other->fFreeNotifies;
    back.erase(std::remove(back.begin(), back.end(), this), back.end());
    other->Notification(this, opRemove);
  }
}

TComponent* TComponent::Components(int index) const {
  if (index < 0 || index >= ComponentCount())
    throw EListError("List index out of bounds (" + std::to_string(index) + ")");
  return fComponents[static_cast<size_t>(index)];
}

int TComponent::ComponentIndex() const {
  if (fOwner == nullptr) return -1;
  auto& list = fOwner->fComponents;
  auto it = std::find(list.begin(), list.end(), this);
  return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

void TComponent::SetComponentIndex(int index) {
  if (fOwner == nullptr) return;
  auto& list = fOwner->fComponents;
  int current = ComponentIndex();
  if (current < 0) return;
  int last = static_cast<int>(list.size()) - 1;
  // Out-of-range positions are clamped: with three components, 10 becomes 2 and -1 becomes 0.
  index = std::clamp(index, 0, last);
  if (index == current) return;
  list.erase(list.begin() + current);
  list.insert(list.begin() + index, this);
}

void TComponent::InsertComponent(TComponent* component) {
  if (component == nullptr) return;
  // A container veto or a duplicate name throws before the component is added anywhere.
  component->ValidateContainer(this);
  ValidateRename(component, "", component->fName);
  Insert(component);
  component->SetReference(true);
  if (fState.Contains(csDesigning)) component->SetDesigning(true);
  Notification(component, opInsert);
}

void TComponent::RemoveComponent(TComponent* component) {
  if (component == nullptr || component->fOwner != this) return;
  ValidateRename(component, component->fName, "");
  // Notification runs while the component is still owned, so the owner and siblings can still
  // reach it.
  Notification(component, opRemove);
  component->SetReference(false);
  Remove(component);
}

// Insert and Remove only edit the list and fOwner, with no validation or notification.
void TComponent::Insert(TComponent* component) {
  fComponents.push_back(component);
  component->fOwner = this;
}

void TComponent::Remove(TComponent* component) {
  auto it = std::find(fComponents.begin(), fComponents.end(), component);
  if (it != fComponents.end()) fComponents.erase(it);
  component->fOwner = nullptr;
}

void TComponent::DestroyComponents() {
  while (!fComponents.empty()) {
    TComponent* instance = fComponents.back();
    // Components tied to others by free notifications, and all components of an inline frame in
    // design, leave through RemoveComponent so everyone is told; the rest are detached silently.
    // Each pass removes the last entry, so the loop ends.
    if (instance->fState.Contains(csFreeNotification) ||
        (fState.Contains(csDesigning) && fState.Contains(csInline)))
      RemoveComponent(instance);
    else
      Remove(instance);
    delete instance;
  }
}

void TComponent::Destroying() {
  // The guard stops a subtree from being marked twice.
  if (fState.Contains(csDestroying)) return;
  fState.Include(csDestroying);
  for (size_t i = 0; i < fComponents.size(); ++i) fComponents[i]->Destroying();
}

void TComponent::SetName(const std::string& newName) {
  if (fName == newName) return;
  // The empty name is allowed and clears the name.
  if (!newName.empty() && !IsValidIdent(newName))
    throw EComponentError("'" + newName + "' is not a valid component name");
  if (fOwner != nullptr)
    fOwner->ValidateRename(this, fName, newName);
  else
    ValidateRename(nullptr, fName, newName);
  SetReference(false);
  ChangeName(newName);
  SetReference(true);
}

void TComponent::ValidateRename(TComponent* component, const std::string& curName, const std::string& newName) {
  // Names compare without case, so renaming "button1" to "Button1" skips the search.
  if (component != nullptr && !newName.empty() && !SameText(curName, newName)) {
    TComponent* existing = FindComponent(newName);
    if (existing != nullptr && existing != component)
      throw EComponentError("A component named " + newName + " already exists");
  }
  // In design, the rename is also checked by each owner up the chain.
  if (fState.Contains(csDesigning) && fOwner != nullptr) fOwner->ValidateRename(component, curName, newName);
}

void TComponent::ValidateInsert(TComponent*) {}

// Asks the would-be owner, through its ValidateInsert, whether this component may be added; the
// default accepts everything.
void TComponent::ValidateContainer(TComponent* component) { component->ValidateInsert(this); }

TComponent* TComponent::FindComponent(const std::string& name) const {
  // Unnamed components never match.
  if (name.empty()) return nullptr;
  for (TComponent* c : fComponents)
    if (SameText(c->fName, name)) return c;
  return nullptr;
}

void TComponent::FreeNotification(TComponent* component) {
  if (component == nullptr || component == this) return;
  // The flag is set even when the link below is skipped.
  fState.Include(csFreeNotification);
  // Components of one owner already hear of each other through the owner.
  if (fOwner != nullptr && component->fOwner == fOwner) return;
  if (std::find(fFreeNotifies.begin(), fFreeNotifies.end(), component) == fFreeNotifies.end()) {
    fFreeNotifies.push_back(component);
    // The call back finds `component` already in this list, so the recursion stops after one round
    // and both sides are linked.
    component->FreeNotification(this);
  }
}

void TComponent::RemoveFreeNotification(TComponent* component) {
  RemoveNotification(component);
  if (component) component->RemoveNotification(this);
}

void TComponent::RemoveNotification(TComponent* component) {
  fFreeNotifies.erase(std::remove(fFreeNotifies.begin(), fFreeNotifies.end(), component), fFreeNotifies.end());
  // With the last link gone, this component no longer counts as taking part in free notifications.
  if (fFreeNotifies.empty()) fState.Exclude(csFreeNotification);
}

void TComponent::Notification(TComponent* component, TOperation operation) {
  if (operation == opRemove && component != nullptr) RemoveFreeNotification(component);
  // Pass it on to the owned components; one of them may go meanwhile.
  for (size_t i = 0; i < fComponents.size(); ++i) {
    TComponent* child = fComponents[i];
    if (child != component) child->Notification(component, operation);
  }
}

void TComponent::SetReference(bool) {}

void TComponent::Updating() { fState.Include(csUpdating); }

void TComponent::Updated() { fState.Exclude(csUpdating); }

void TComponent::Loaded() { fState.Exclude(csLoading); }

void TComponent::SetDesigning(bool value, bool setChildren) {
  if (value)
    fState.Include(csDesigning);
  else
    fState.Exclude(csDesigning);
  if (setChildren)
    for (TComponent* c : fComponents) c->SetDesigning(value, true);
}

void TComponent::SetAncestor(bool value) {
  if (value)
    fState.Include(csAncestor);
  else
    fState.Exclude(csAncestor);
  // Unlike SetInline, the ancestor flag always spreads to the whole subtree.
  for (TComponent* c : fComponents) c->SetAncestor(value);
}

void TComponent::SetInline(bool value) {
  if (value)
    fState.Include(csInline);
  else
    fState.Exclude(csInline);
}

void TComponent::GetChildren(const TGetChildProc&, TComponent*) {}

void TComponent::SetParentComponent(TComponent*) {}

void TComponent::SetChildOrder(TComponent*, int) {}

void TComponent::ReadState(TReader& reader) { reader.ReadData(this); }

void TComponent::WriteState(TWriter& writer) { writer.WriteData(this); }

// Just the component's name, "" when unnamed; collections then fall back to their class name.
std::string TComponent::GetNamePath() const { return fName; }

void TComponent::DefineProperties(TFiler& filer) {
  // Non-visual components remember where they sit on their form in the designer.
  auto* ancestor = ObjectCast<TComponent>(filer.Ancestor());
  // fDesignInfo packs Left in the low 16 bits and Top in the high 16: Left 10 and Top 20 give
  // 0x0014000A. Both are written only when the value differs from the ancestor's, or from 0
  // without one.
  int32_t info = fDesignInfo;
  int32_t ancestorInfo = ancestor ? ancestor->fDesignInfo : 0;
  bool hasData = info != ancestorInfo;
  filer.DefineProperty(
      "Left",
      [this](TReader& r) {
        // Reading Left replaces only the low half; -5 becomes 0xFFFB and is written back as int16
        // -5.
        fDesignInfo = static_cast<int32_t>((static_cast<uint32_t>(fDesignInfo) & 0xFFFF0000u) |
                                           (static_cast<uint32_t>(r.ReadInteger()) & 0xFFFFu));
      },
      [this](TWriter& w) { w.WriteInteger(static_cast<int16_t>(fDesignInfo & 0xFFFF)); }, hasData);
  filer.DefineProperty(
      "Top",
      [this](TReader& r) {
        // Reading Top keeps Left and shifts the value into the high half; bits above 16 are
        // shifted out.
        fDesignInfo = static_cast<int32_t>((static_cast<uint32_t>(fDesignInfo) & 0xFFFFu) |
                                           (static_cast<uint32_t>(r.ReadInteger()) << 16));
      },
      [this](TWriter& w) { w.WriteInteger(static_cast<int16_t>(static_cast<uint32_t>(fDesignInfo) >> 16)); },
      hasData);
}

}  // namespace plat
