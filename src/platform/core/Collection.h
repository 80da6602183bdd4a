// TCollection and TCollectionItem: an owned, ordered list of persistent items
// of one class, streamed with the component that publishes it.
//
// Design note
// -----------
// * A collection is created with the class of its items (ItemClass); Add
//   creates items through that class's factory, which passes the collection
//   (an item class declares a constructor taking TCollection*), so streaming
//   can recreate items of the right class. The collection owns its items:
//   deleting an item removes it from its collection, Clear and the
//   collection's own deletion free them.
// * Items have an Index (setting it moves the item) and an ID that is unique
//   within the collection for its lifetime and never reused.
// * Changes are reported through the virtual Update(item): item == nullptr
//   means "everything may have changed". BeginUpdate / EndUpdate batch them
//   into one Update(nullptr) at the outer EndUpdate.
// * A published property whose value is a TCollection streams as a
//   collection value: the items with their published properties, in order.
//   Reading it replaces the items.
// * GetNamePath: "Form1.Grid1.Columns" for a collection owned by a component
//   property (TOwnedCollection, or a subclass that overrides GetOwner), and
//   "Form1.Grid1.Columns[2]" for an item.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Persistent.h"
#include "platform/core/TypeInfo.h"

namespace plat {

class TCollection;

KIV_ENUM(TCollectionNotification, cnAdded, cnExtracting, cnDeleting)

class TCollectionItem : public TPersistent {
  KIV_CLASS(TCollectionItem, TPersistent)
public:
  // Adds the new item to `collection` (which may be nullptr).
  explicit TCollectionItem(TCollection* collection);
  ~TCollectionItem() override;

  TCollection* Collection() const { return fCollection; }
  // Moves the item to another collection (or out of any, with nullptr).
  virtual void SetCollection(TCollection* value);
  int ID() const { return fID; }
  // Position in the collection; -1 when the item is in none.
  int Index() const;
  // Moves the item to `value` (EListError when out of range).
  virtual void SetIndex(int value);
  // Text for lists and editors; the class name unless a subclass says more.
  virtual std::string DisplayName() const;
  virtual void SetDisplayName(const std::string& value);
  std::string GetNamePath() const override;

  void BeforeDestruction() override;

protected:
  // Tells the collection this item changed (all items when `allItems`).
  void Changed(bool allItems);
  TPersistent* GetOwner() const override;

private:
  friend class TCollection;
  TCollection* fCollection = nullptr;
  int fID = 0;
};

class TCollection : public TPersistent {
  KIV_CLASS(TCollection, TPersistent)
public:
  explicit TCollection(const TClassInfo& itemClass);
  ~TCollection() override;

  const TClassInfo& ItemClass() const { return *fItemClass; }
  int Count() const { return static_cast<int>(fItems.size()); }
  // Item `index`; EListError "List index out of bounds (N)" when out of range.
  TCollectionItem* Items(int index) const;
  // Assigns `value` to item `index`.
  void SetItems(int index, TCollectionItem* value);
  // The persistent that owns the collection (for name paths), or nullptr.
  TPersistent* Owner() const { return GetOwner(); }
  int UpdateCount() const { return fUpdateCount; }

  // A new item of ItemClass at the end.
  TCollectionItem* Add();
  // A new item at `index`.
  TCollectionItem* Insert(int index);
  // Frees item `index`.
  void Delete(int index);
  // Frees all items.
  void Clear();
  TCollectionItem* FindItemID(int id) const;
  void BeginUpdate();
  void EndUpdate();

  // Copies the items of another collection (each item's Assign does the copy).
  void Assign(TPersistent* source) override;
  std::string GetNamePath() const override;
  void BeforeDestruction() override;

protected:
  // `item` changed (nullptr: possibly all items). Called outside batches.
  virtual void Update(TCollectionItem* item);
  // An item was added, is being taken out, or is being deleted.
  virtual void Notify(TCollectionItem* item, TCollectionNotification action);
  // Reports a change: Update(nullptr) unless inside a batch.
  void Changed();
  // Name of the owner's published property that holds this collection.
  std::string PropName() const;

private:
  friend class TCollectionItem;
  void InsertItem(TCollectionItem* item);
  void RemoveItem(TCollectionItem* item);
  void CheckIndex(int index) const;
  void FreeItems();

  const TClassInfo* fItemClass;
  std::vector<TCollectionItem*> fItems;
  int fUpdateCount = 0;
  int fNextID = 0;
  bool fItemsFreed = false;
};

// A collection that names its owner (the component or persistent publishing it).
class TOwnedCollection : public TCollection {
  KIV_CLASS(TOwnedCollection, TCollection)
public:
  TOwnedCollection(TPersistent* owner, const TClassInfo& itemClass) : TCollection(itemClass), fOwner(owner) {}

protected:
  TPersistent* GetOwner() const override { return fOwner; }

private:
  TPersistent* fOwner;
};

}  // namespace plat
