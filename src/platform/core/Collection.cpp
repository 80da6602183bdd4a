// TCollection and TCollectionItem: item ownership, order, IDs, change
// batching and assignment. Streaming of collections is in Reader.cpp and
// Writer.cpp.
#include "platform/core/Collection.h"

#include <algorithm>

#include "platform/core/Exceptions.h"

namespace plat {

KIV_IMPLEMENT_CLASS(TCollectionItem)
KIV_IMPLEMENT_CLASS(TCollection)
KIV_IMPLEMENT_CLASS(TOwnedCollection)

// ---------------------------------------------------------------------------
// TCollectionItem

TCollectionItem::TCollectionItem(TCollection* collection) { SetCollection(collection); }

// When BeforeDestruction already ran, fCollection is null here and nothing happens twice.
TCollectionItem::~TCollectionItem() {
  // An item that was not freed by delete still leaves its collection.
  if (fCollection != nullptr) fCollection->RemoveItem(this);
}

void TCollectionItem::BeforeDestruction() {
  // Leaving the collection first means Notify(cnExtracting) and the change report see the item
  // while it is still whole.
  SetCollection(nullptr);
  TPersistent::BeforeDestruction();
}

void TCollectionItem::SetCollection(TCollection* value) {
  if (fCollection == value) return;
  // Joining a collection appends the item and gives it a fresh ID from that collection, so moving
  // an item changes both its Index and its ID.
  if (fCollection != nullptr) fCollection->RemoveItem(this);
  if (value != nullptr) value->InsertItem(this);
}

int TCollectionItem::Index() const {
  if (fCollection == nullptr) return -1;
  auto& items = fCollection->fItems;
  auto it = std::find(items.begin(), items.end(), this);
  return it == items.end() ? -1 : static_cast<int>(it - items.begin());
}

void TCollectionItem::SetIndex(int value) {
  int current = Index();
  // Does nothing for an item outside any collection or already at `value`; otherwise `value` must
  // be in 0..Count-1, with the item itself counted.
  if (current < 0 || current == value) return;
  fCollection->CheckIndex(value);
  auto& items = fCollection->fItems;
  items.erase(items.begin() + current);
  // With [A, B, C], C.SetIndex(0) erases at 2 giving [A, B], then inserts at 0 giving [C, A, B].
  items.insert(items.begin() + value, this);
  Changed(true);
}

std::string TCollectionItem::DisplayName() const { return ClassName(); }

// The value is ignored here; only this item's change is reported.
void TCollectionItem::SetDisplayName(const std::string&) { Changed(false); }

std::string TCollectionItem::GetNamePath() const {
  if (fCollection == nullptr) return ClassName();
  // Appends the index to the collection path, as in "Form1.Grid1.Columns[2]"; Index is a linear
  // search.
  return fCollection->GetNamePath() + "[" + std::to_string(Index()) + "]";
}

void TCollectionItem::Changed(bool allItems) {
  // Inside a BeginUpdate batch nothing is sent; the outer EndUpdate reports Update(nullptr)
  // instead.
  if (fCollection != nullptr && fCollection->fUpdateCount == 0) fCollection->Update(allItems ? nullptr : this);
}

TPersistent* TCollectionItem::GetOwner() const { return fCollection; }

// ---------------------------------------------------------------------------
// TCollection

TCollection::TCollection(const TClassInfo& itemClass) : fItemClass(&itemClass) {
  if (!itemClass.InheritsFrom(TCollectionItem::StaticClass()))
    throw EInvalidOperation(std::string("Collection items must be TCollectionItem descendants, not ") +
                            itemClass.Name);
}

TCollection::~TCollection() {
  // Runs only when BeforeDestruction did not already free the items.
  if (!fItemsFreed) FreeItems();
}

void TCollection::BeforeDestruction() {
  FreeItems();
  TPersistent::BeforeDestruction();
}

void TCollection::FreeItems() {
  fItemsFreed = true;
  // Never reset: the collection is going away, so no Update follows.
  fUpdateCount = 1;  // nobody is told while the items go
  while (!fItems.empty()) {
    TCollectionItem* item = fItems.back();
    // Deleting from the back lets each item's BeforeDestruction remove it from fItems, so the loop
    // normally just shrinks the list.
    delete item;
    // An item whose delete was already under way (held by a guard) has left
    // the list in its BeforeDestruction; make sure the loop ends regardless.
    if (!fItems.empty() && fItems.back() == item) {
      fItems.pop_back();
      item->fCollection = nullptr;
    }
  }
}

TCollectionItem* TCollection::Items(int index) const {
  CheckIndex(index);
  return fItems[static_cast<size_t>(index)];
}

// Copies into the existing item through its Assign; the item pointer at `index` stays the same.
void TCollection::SetItems(int index, TCollectionItem* value) { Items(index)->Assign(value); }

void TCollection::CheckIndex(int index) const {
  if (index < 0 || index >= Count()) throw EListError("List index out of bounds (" + std::to_string(index) + ")");
}

TCollectionItem* TCollection::Add() {
  // The factory gets this collection, so an item constructor that passes it on has already joined;
  // otherwise SetCollection below adds it. An object that is not a collection item is deleted
  // before the throw.
  TObject* object = fItemClass->CreateWith(this);
  auto* item = ObjectCast<TCollectionItem>(object);
  if (item == nullptr) {
    delete object;
    throw EInvalidOperation(std::string("Class ") + fItemClass->Name + " did not create a collection item");
  }
  if (item->fCollection != this) item->SetCollection(this);
  return item;
}

TCollectionItem* TCollection::Insert(int index) {
  // `index` may equal Count, which appends. With Count 3, Insert(1) adds the item at index 3 and
  // then moves it to 1.
  if (index < 0 || index > Count()) throw EListError("List index out of bounds (" + std::to_string(index) + ")");
  TCollectionItem* item = Add();
  item->SetIndex(index);
  return item;
}

void TCollection::Delete(int index) {
  TCollectionItem* item = Items(index);
  // The item first hears cnDeleting; the delete then removes it, which sends cnExtracting.
  Notify(item, cnDeleting);
  delete item;
}

void TCollection::Clear() {
  if (fItems.empty()) return;
  // The batch turns all removals into one Update(nullptr) at EndUpdate; an empty collection
  // returns early and reports nothing.
  BeginUpdate();
  while (!fItems.empty()) {
    TCollectionItem* item = fItems.back();
    delete item;
    if (!fItems.empty() && fItems.back() == item) {
      fItems.pop_back();
      item->fCollection = nullptr;
    }
  }
  EndUpdate();
}

TCollectionItem* TCollection::FindItemID(int id) const {
  for (TCollectionItem* item : fItems)
    if (item->fID == id) return item;
  return nullptr;
}

void TCollection::BeginUpdate() { ++fUpdateCount; }

void TCollection::EndUpdate() {
  // The count never goes below zero, but Changed still runs, so a surplus EndUpdate also triggers
  // Update(nullptr).
  if (fUpdateCount > 0) --fUpdateCount;
  Changed();
}

void TCollection::Changed() {
  if (fUpdateCount == 0) Update(nullptr);
}

void TCollection::Update(TCollectionItem*) {}

void TCollection::Notify(TCollectionItem*, TCollectionNotification) {}

void TCollection::InsertItem(TCollectionItem* item) {
  fItems.push_back(item);
  item->fCollection = this;
  // IDs start at 0 and only grow, so an ID is never reused even after its item is freed.
  item->fID = fNextID++;
  Notify(item, cnAdded);
  Changed();
}

void TCollection::RemoveItem(TCollectionItem* item) {
  Notify(item, cnExtracting);
  auto it = std::find(fItems.begin(), fItems.end(), item);
  // The item is detached even when it was not in the list.
  if (it != fItems.end()) fItems.erase(it);
  item->fCollection = nullptr;
  Changed();
}

void TCollection::Assign(TPersistent* source) {
  auto* other = ObjectCast<TCollection>(source);
  if (other == nullptr) {
    TPersistent::Assign(source);
    return;
  }
  // Assigning a collection to itself would otherwise clear it before copying.
  if (other == this) return;
  BeginUpdate();
  // The try block keeps the update count balanced when Clear, Add or an item's Assign throws.
  try {
    Clear();
    // Each copy is a new item of this collection's ItemClass, filled by that item's Assign.
    for (int i = 0; i < other->Count(); ++i) Add()->Assign(other->Items(i));
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

std::string TCollection::PropName() const {
  TPersistent* owner = GetOwner();
  if (owner == nullptr) return "";
  // Finds the owner's published class property whose value is this collection; with none, the
  // result is "".
  for (const TPropInfo* p : owner->ClassType().Published)
    if (p->Kind == pkClass && GetObjectProp(owner, *p) == this) return p->Name;
  return "";
}

std::string TCollection::GetNamePath() const {
  TPersistent* owner = GetOwner();
  // Each missing piece (owner, owner path, property name) falls back to the plain class name.
  if (owner == nullptr) return ClassName();
  std::string ownerPath = owner->GetNamePath();
  if (ownerPath.empty()) return ClassName();
  std::string prop = PropName();
  if (prop.empty()) return ClassName();
  return ownerPath + "." + prop;
}

}  // namespace plat
