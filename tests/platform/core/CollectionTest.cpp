// Collections: items created through the item class, order and moves, IDs,
// change notification and batching, deletion from either side, assignment,
// name paths, and streaming as a published property.
#include <gtest/gtest.h>

#include "platform/core/Collection.h"
#include "platform/core/Component.h"
#include "platform/core/Exceptions.h"
#include "platform/core/TextForm.h"

using namespace plat;

namespace coll {

class TColumn : public TCollectionItem {
  KIV_CLASS(TColumn, TCollectionItem)
public:
  // Live is constructions minus destructions, so tests can check that collections free their
  // items.
  explicit TColumn(TCollection* collection) : TCollectionItem(collection) { ++Live; }
  ~TColumn() override { --Live; }
  std::string Title() const { return fTitle; }
  void SetTitle(const std::string& v) {
    fTitle = v;
    // Changed(false) reports this item alone ("update a"), while SetWidth's Changed(true) reports
    // the whole collection ("update all").
    Changed(false);
  }
  int32_t Width() const { return fWidth; }
  void SetWidth(int32_t v) {
    fWidth = v;
    Changed(true);
  }
  // An empty title falls back to the base display name, which the tests expect to be the class
  // name.
  std::string DisplayName() const override { return fTitle.empty() ? TCollectionItem::DisplayName() : fTitle; }
  // Only another TColumn is copied field by field; any other source goes to the base Assign.
  void Assign(TPersistent* source) override {
    if (auto* c = ObjectCast<TColumn>(source)) {
      fTitle = c->fTitle;
      fWidth = c->fWidth;
      return;
    }
    TCollectionItem::Assign(source);
  }
  static int Live;

private:
  std::string fTitle;
  int32_t fWidth = 64;
};
int TColumn::Live = 0;

KIV_BEGIN_CLASS(TColumn)
  b.Prop("Title", &TColumn::Title, &TColumn::SetTitle);
  // The default equals the initial width, so an unchanged width is not written when streaming.
  b.Prop("Width", &TColumn::Width, &TColumn::SetWidth).Default(64);
KIV_END_CLASS

class TColumns : public TOwnedCollection {
  KIV_CLASS(TColumns, TOwnedCollection)
public:
  explicit TColumns(TPersistent* owner) : TOwnedCollection(owner, TColumn::StaticClass()) {}
  TColumn* Column(int i) const { return static_cast<TColumn*>(Items(i)); }
  std::vector<std::string> Log;

protected:
  void Update(TCollectionItem* item) override {
    // A null item means the whole collection changed.
    Log.push_back(item ? "update " + item->DisplayName() : "update all");
  }
  void Notify(TCollectionItem* item, TCollectionNotification action) override {
    // Indexed by the notification value, so this relies on the enum order added, extracting,
    // deleting.
    static const char* names[] = {"added", "extracting", "deleting"};
    Log.push_back(std::string(names[action]) + " " + std::to_string(item->ID()));
  }
};
KIV_IMPLEMENT_CLASS(TColumns)

class TGrid : public TComponent {
  KIV_CLASS(TGrid, TComponent)
public:
  // The grid owns its collection; SetColumns copies items into it instead of taking the given
  // pointer.
  explicit TGrid(TComponent* owner) : TComponent(owner), fColumns(new TColumns(this)) {}
  ~TGrid() override { delete fColumns; }
  TColumns* Columns() const { return fColumns; }
  void SetColumns(TColumns* v) { fColumns->Assign(v); }

private:
  TColumns* fColumns;
};

KIV_BEGIN_CLASS(TGrid)
  b.Prop("Columns", &TGrid::Columns, &TGrid::SetColumns);
KIV_END_CLASS

std::vector<std::string> Titles(const TColumns& c) {
  std::vector<std::string> out;
  for (int i = 0; i < c.Count(); ++i) out.push_back(c.Column(i)->Title());
  return out;
}

}  // namespace coll

using namespace coll;

TEST(Collection, ItemsAreMadeByTheItemClassAndKeepOrderAndIds) {
  TGrid grid(nullptr);
  TColumns& c = *grid.Columns();
  EXPECT_EQ(&c.ItemClass(), &TColumn::StaticClass());
  for (const char* t : {"a", "b", "c"}) static_cast<TColumn*>(c.Add())->SetTitle(t);
  auto* inserted = static_cast<TColumn*>(c.Insert(1));
  inserted->SetTitle("x");
  EXPECT_EQ(Titles(c), (std::vector<std::string>{"a", "x", "b", "c"}));
  // IDs follow creation order, not position: a, b and c got 0 to 2, so x gets 3 although it sits
  // at index 1.
  EXPECT_EQ(inserted->ID(), 3);
  EXPECT_EQ(inserted->Index(), 1);
  EXPECT_EQ(c.FindItemID(2), c.Column(3));

  c.Column(0)->SetIndex(3);  // moves
  EXPECT_EQ(Titles(c), (std::vector<std::string>{"x", "b", "c", "a"}));
  // With four items the valid indexes are 0 to 3.
  EXPECT_THROW(c.Column(0)->SetIndex(4), EListError);
  EXPECT_THROW(c.Items(4), EListError);
  EXPECT_THROW(c.Insert(5), EListError);

  c.Delete(1);
  delete c.Column(0);  // an item deleted directly leaves its collection
  EXPECT_EQ(Titles(c), (std::vector<std::string>{"c", "a"}));
  // IDs 0 to 3 were used by the four earlier items, so the new one gets 4 although two were
  // deleted.
  EXPECT_EQ(c.Add()->ID(), 4);  // IDs are never reused
  // Four created, two deleted, one added: three live.
  EXPECT_EQ(TColumn::Live, 3);
  c.Clear();
  EXPECT_EQ(c.Count(), 0);
  EXPECT_EQ(TColumn::Live, 0);
  // A collection needs an item class, and a component class is refused.
  EXPECT_THROW(TCollection bad(TGrid::StaticClass()), EInvalidOperation);
}

TEST(Collection, ChangesAreReportedAndBatched) {
  TGrid grid(nullptr);
  TColumns& c = *grid.Columns();
  auto* a = static_cast<TColumn*>(c.Add());
  a->SetTitle("a");
  a->SetWidth(10);
  // Adding reports "added" and then a whole-collection update.
  EXPECT_EQ(c.Log, (std::vector<std::string>{"added 0", "update all", "update a", "update all"}));

  c.Log.clear();
  c.BeginUpdate();
  c.BeginUpdate();
  c.Add();
  a->SetTitle("b");
  c.EndUpdate();
  // Inside nested batches notifications still arrive, but updates wait for the outermost
  // EndUpdate, which sends a single "update all".
  EXPECT_EQ(c.Log, (std::vector<std::string>{"added 1"}));
  c.EndUpdate();
  EXPECT_EQ(c.Log, (std::vector<std::string>{"added 1", "update all"}));

  c.Log.clear();
  c.Delete(0);
  // Deletion notifies "deleting", then "extracting", then the update.
  EXPECT_EQ(c.Log, (std::vector<std::string>{"deleting 0", "extracting 0", "update all"}));

  // Moving an item to another collection.
  TGrid other(nullptr);
  c.Column(0)->SetCollection(other.Columns());
  EXPECT_EQ(c.Count(), 0);
  EXPECT_EQ(other.Columns()->Count(), 1);
  EXPECT_EQ(other.Columns()->Column(0)->Collection(), other.Columns());
}

TEST(Collection, AssignNamePathsAndDisplayNames) {
  TComponent form(nullptr);
  form.SetName("Form1");
  auto* grid = new TGrid(&form);
  grid->SetName("Grid1");
  for (const char* t : {"a", ""}) static_cast<TColumn*>(grid->Columns()->Add())->SetTitle(t);
  // The path starts at the collection's owner and ignores the form above it; items add their
  // index.
  EXPECT_EQ(grid->Columns()->GetNamePath(), "Grid1.Columns");
  EXPECT_EQ(grid->Columns()->Column(1)->GetNamePath(), "Grid1.Columns[1]");
  EXPECT_EQ(grid->Columns()->Owner(), grid);
  EXPECT_EQ(grid->Columns()->Column(0)->DisplayName(), "a");
  EXPECT_EQ(grid->Columns()->Column(1)->DisplayName(), "TColumn");

  TGrid copy(nullptr);
  copy.Columns()->Add();
  // Assign replaces the copy's one item with the two source items.
  copy.SetColumns(grid->Columns());
  EXPECT_EQ(Titles(*copy.Columns()), (std::vector<std::string>{"a", ""}));
  TCollection plain(TColumn::StaticClass());
  // An unowned collection's path is its class name.
  EXPECT_EQ(plain.GetNamePath(), "TCollection");
  // Assigning a component to a collection throws EConvertError.
  EXPECT_THROW(plain.Assign(&form), EConvertError);
}

TEST(Collection, StreamsAsAPublishedProperty) {
  RegisterClass<TGrid>();
  TGrid grid(nullptr);
  grid.SetName("G");
  static_cast<TColumn*>(grid.Columns()->Add())->SetTitle("Name");
  static_cast<TColumn*>(grid.Columns()->Add())->SetWidth(120);
  const std::string text =
      "object G: TGrid\n"
      "  Columns = <\n"
      "    item\n"
      "      Title = 'Name'\n"
      "    end\n"
      "    item\n"
      "      Width = 120\n"
      "    end>\n"
      "end\n";
  // The second item's title and the first item's width are at their defaults and are omitted.
  EXPECT_EQ(ComponentToText(&grid), text);

  // Reading replaces the items, also with an empty collection.
  TGrid target(nullptr);
  for (int i = 0; i < 3; ++i) target.Columns()->Add();
  // The three existing items are replaced by the two read items.
  TextToComponent(text, &target);
  EXPECT_EQ(Titles(*target.Columns()), (std::vector<std::string>{"Name", ""}));
  EXPECT_EQ(target.Columns()->Column(1)->Width(), 120);
  TextToComponent("object G: TGrid\n  Columns = <>\nend\n", &target);
  EXPECT_EQ(target.Columns()->Count(), 0);

  // An empty collection is written, so that reading it empties the other side.
  EXPECT_EQ(ComponentToText(&target), "object G: TGrid\n  Columns = <>\nend\n");
  // Only the two columns of grid remain; target is empty and earlier tests freed theirs.
  EXPECT_EQ(TColumn::Live, 2);
}
