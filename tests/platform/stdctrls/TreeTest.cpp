// Outlines and tree views: items from indented lines, branches opened and
// closed by click, double click and keys with their events (which can
// refuse), selection that leaves a closing branch, label editing, and
// items streamed with the form.
#include <gtest/gtest.h>

#include "StdCtrlsTestSupport.h"
#include "platform/core/TextForm.h"
#include "platform/stdctrls/Outline.h"
#include "platform/stdctrls/TreeView.h"

using namespace plat;
using namespace stdtest;

namespace {

// Each helper builds a fresh form named Holder, shows it, focuses the tree control and settles, so
// keys typed by a test reach that control at once.
class TreeTest : public StdCtrlsTest {
protected:
  TOutline* NewOutline() {
    TForm* form = NewForm();
    form->SetName("Holder");
    auto* outline = Make<TOutline>(form, 10, 10, 200, 200);
    outline->SetName("Outline");
    // The tab count sets the level: Animals and Plants are level 1, Cats and Dogs level 2, Lion
    // level 3, giving items 1 to 5 in line order.
    outline->Lines()->SetText("Animals\r\n\tCats\r\n\t\tLion\r\n\tDogs\r\nPlants\r\n");
    form->Show();
    outline->SetFocus();
    input::Settle();
    return outline;
  }
  TTreeView* NewTree() {
    TForm* form = NewForm();
    form->SetName("Holder");
    auto* tree = Make<TTreeView>(form, 10, 10, 200, 200);
    tree->SetName("Tree");
    TTreeNode* fruit = tree->Items()->Add(nullptr, "Fruit");
    tree->Items()->AddChild(fruit, "Apple");
    TTreeNode* pear = tree->Items()->AddChild(fruit, "Pear");
    tree->Items()->AddChild(pear, "Williams");
    // Add with Fruit makes a sibling of Fruit, so Vegetables is a second top-level node; the tree
    // holds five nodes in all.
    tree->Items()->Add(fruit, "Vegetables");
    form->Show();
    tree->SetFocus();
    input::Settle();
    return tree;
  }
  // Clicks the centre of the rectangle, rounding down with integer division.
  void ClickAt(TControl* c, const TRect& r) { Click(c, (r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2); }
  void DoubleClickAt(TControl* c, const TRect& r) {
    // Puts a second between this double click and any earlier click.
    Clock().Advance(1000);
    DoubleClick(c, (r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
  }
  // Round-trips the form through its text form; the copy goes into fForms so TearDown frees it.
  TForm* Reload(TCustomForm* form) {
    std::string text = ComponentToText(form);
    auto* copy = new TForm(nullptr);
    fForms.push_back(copy);
    TextToComponent(text, copy);
    return copy;
  }
};

}  // namespace

TEST_F(TreeTest, OutlineItemsComeFromIndentedLinesAndAreFoundByPath) {
  TOutline* outline = NewOutline();
  ASSERT_EQ(outline->ItemCount(), 5);
  struct Row {
    int32_t Index;
    int32_t Level;
    const char* Path;
  };
  // Paths join the item texts from the top level down with a backslash, and GetTextItem maps a
  // path back to its 1-based index.
  for (const Row& r : {Row{1, 1, "Animals"}, Row{2, 2, "Animals\\Cats"}, Row{3, 3, "Animals\\Cats\\Lion"},
                       Row{4, 2, "Animals\\Dogs"}, Row{5, 1, "Plants"}}) {
    EXPECT_EQ(outline->Items(r.Index)->Level(), r.Level) << r.Path;
    EXPECT_EQ(outline->Items(r.Index)->FullPath(), r.Path);
    EXPECT_EQ(outline->GetTextItem(r.Path), r.Index);
  }
  // A path that matches no item gives 0, which can never be a valid index since indexes start at
  // 1.
  EXPECT_EQ(outline->GetTextItem("Animals\\Birds"), 0);
  EXPECT_EQ(outline->Lines()->Text(), "Animals\r\n\tCats\r\n\t\tLion\r\n\tDogs\r\nPlants\r\n");
  // With five items, 0, 6 and -1 all lie outside the valid range 1 to 5 and must throw
  // EOutlineError.
  for (int32_t bad : {0, 6, -1}) {
    try {
      outline->Items(bad);
      ADD_FAILURE() << bad;
    } catch (const EOutlineError& e) {
      EXPECT_EQ(e.Message(), "Invalid outline index");
    }
  }
  // A line indented too deep lands one level under the line before it.
  outline->Lines()->Add("\t\t\tDeep");
  // Three tabs would mean level 4, but the line before is Plants at level 1, so Deep lands at
  // level 2 as Plants' child.
  EXPECT_EQ(outline->Items(6)->Level(), 2);
  EXPECT_EQ(outline->Items(6)->Parent(), outline->Items(5));
  // Stored with the form through Lines.
  TForm* copy = Reload(GetParentForm(outline));
  auto* outline2 = copy->FindComponentOf<TOutline>("Outline");
  ASSERT_NE(outline2, nullptr);
  // The added line was streamed with the rest, so the copy has six items and finds Deep under
  // Plants.
  EXPECT_EQ(outline2->ItemCount(), 6);
  EXPECT_EQ(outline2->GetTextItem("Plants\\Deep"), 6);
}

TEST_F(TreeTest, OutlineBranchesOpenAndCloseByMouseAndKeys) {
  TOutline* outline = NewOutline();
  std::vector<std::string> events;
  outline->SetOnExpand([&](TObject*, int32_t i) { events.push_back("+" + std::to_string(i)); });
  outline->SetOnCollapse([&](TObject*, int32_t i) { events.push_back("-" + std::to_string(i)); });
  // Every branch starts closed, so only the two top-level items are rows.
  EXPECT_EQ(outline->RowCount(), 2);  // Animals, Plants
  ClickAt(outline, outline->GlyphRect(1));
  EXPECT_TRUE(outline->Items(1)->Expanded());
  EXPECT_EQ(outline->RowCount(), 4);
  // Rows count from 0: Animals 0, Cats 1, Dogs 2, Plants 3.
  EXPECT_EQ(outline->RowOfItem(5), 3);
  // Double-clicking Cats both opens it and selects it.
  DoubleClickAt(outline, outline->CellRect(0, outline->RowOfItem(2)));  // Cats
  EXPECT_TRUE(outline->Items(2)->Expanded());
  EXPECT_EQ(outline->SelectedItem(), 2);
  Press(VK_DOWN);
  EXPECT_EQ(outline->SelectedItem(), 3);  // Lion
  // Closing a branch above the selection selects the branch.
  outline->Items(1)->Collapse();
  EXPECT_EQ(outline->SelectedItem(), 1);
  EXPECT_EQ(outline->RowCount(), 2);
  // '*' opens every branch (5 rows), '-' closes the selected Animals (2 rows), and '+' reopens it
  // with Cats still open inside (5 rows).
  Type("*");
  EXPECT_EQ(outline->RowCount(), 5);
  Type("-");
  EXPECT_EQ(outline->RowCount(), 2);
  Type("+");
  EXPECT_EQ(outline->RowCount(), 5);  // Cats stayed open inside
  Press(VK_LEFT);
  EXPECT_FALSE(outline->Items(1)->Expanded());
  Press(VK_RIGHT);
  Press(VK_RIGHT);
  EXPECT_EQ(outline->SelectedItem(), 2);
  Press(VK_LEFT);  // Cats is open: closes it
  Press(VK_LEFT);  // then up to Animals
  EXPECT_EQ(outline->SelectedItem(), 1);
  // Trace: glyph +1, double click +2, Collapse -1, '*' +1 only, as Cats was already open, '-' -1,
  // '+' +1, Left -1, first Right +1, second Right only moves to Cats, Left -2, and the last Left
  // only moves up without an event.
  EXPECT_EQ(events, (std::vector<std::string>{"+1", "+2", "-1", "+1", "-1", "+1", "-1", "+1", "-2"}));
  // Selecting an item opens the branches above it.
  outline->FullCollapse();
  // Selecting Lion opens Animals and Cats so that it can be shown.
  outline->SetSelectedItem(3);
  EXPECT_TRUE(outline->Items(2)->Expanded());
  EXPECT_EQ(outline->SelectedItem(), 3);
  // Deleting Cats removes its child Lion too: 5 - 2 = 3 items, and the selection moves to Animals.
  outline->Delete(2);
  EXPECT_EQ(outline->ItemCount(), 3);
  EXPECT_EQ(outline->SelectedItem(), 1);
}

TEST_F(TreeTest, TreeViewExpandsByButtonDoubleClickAndKeysUnlessRefused) {
  TTreeView* tree = NewTree();
  TTreeNode* fruit = tree->Items()->GetFirstNode();
  TTreeNode* pear = fruit->Item(1);
  std::vector<std::string> events;
  bool allowCollapse = true;
  // The expanding handler only logs; it leaves allow as given, so every expansion goes through.
  tree->SetOnExpanding([&](TObject*, TTreeNode* n, bool&) { events.push_back("expanding " + n->Text()); });
  tree->SetOnCollapsing([&](TObject*, TTreeNode* n, bool& allow) {
    events.push_back("collapsing " + n->Text());
    allow = allowCollapse;
  });
  EXPECT_EQ(tree->Items()->Count(), 5);
  EXPECT_EQ(tree->RowCount(), 2);
  ClickAt(tree, tree->ButtonRect(fruit));
  EXPECT_TRUE(fruit->Expanded());
  // Opening Fruit adds Apple and Pear: 2 + 2 = 4 rows.
  EXPECT_EQ(tree->RowCount(), 4);
  EXPECT_EQ(tree->Selected(), nullptr);  // the button does not select
  ClickAt(tree, tree->LabelRect(pear));
  EXPECT_EQ(tree->Selected(), pear);
  Press(VK_RIGHT);
  EXPECT_TRUE(pear->Expanded());
  Press(VK_RIGHT);
  EXPECT_EQ(tree->Selected()->Text(), "Williams");
  // Williams has no children, so Left moves the selection up to its parent Pear.
  Press(VK_LEFT);
  EXPECT_EQ(tree->Selected(), pear);
  allowCollapse = false;
  // The refused collapse is still logged as an event, but Pear stays open.
  Press(VK_LEFT);
  EXPECT_TRUE(pear->Expanded());
  allowCollapse = true;
  // Double-clicking an open node's label closes it.
  DoubleClickAt(tree, tree->LabelRect(pear));
  EXPECT_FALSE(pear->Expanded());
  Type("+");
  EXPECT_TRUE(pear->Expanded());
  // Closing the branch that holds the selection selects the branch.
  tree->SetSelected(pear->Item(0));
  fruit->Collapse(false);
  EXPECT_EQ(tree->Selected(), fruit);
  // Both Left presses on Pear fire collapsing; only the second one, with the double click,
  // actually closes it, and the Pear expanded by '+' is logged again.
  EXPECT_EQ(events, (std::vector<std::string>{"expanding Fruit", "expanding Pear", "collapsing Pear",
                                              "collapsing Pear", "expanding Pear", "collapsing Fruit"}));
  EXPECT_EQ(pear->Level(), 1);
  // Absolute indexes count every node in order: Fruit 0, Apple 1, Pear 2.
  EXPECT_EQ(pear->AbsoluteIndex(), 2);
  // Fruit has two children, so index 2 is past the end.
  EXPECT_THROW(fruit->Item(2), EListError);
}

TEST_F(TreeTest, TreeViewSelectionChangesAskOnChangingAndReportOnChange) {
  TTreeView* tree = NewTree();
  TTreeNode* fruit = tree->Items()->GetFirstNode();
  TTreeNode* veg = fruit->GetNextSibling();
  std::vector<std::string> changes;
  TTreeNode* refuse = nullptr;
  // With refuse null every change is allowed; once it names a node, moving the selection to that
  // node is refused.
  tree->SetOnChanging([&](TObject*, TTreeNode* n, bool& allow) { allow = n != refuse; });
  tree->SetOnChange([&](TObject*, TTreeNode* n) { changes.push_back(n->Text()); });
  ClickAt(tree, tree->LabelRect(fruit));
  Press(VK_DOWN);
  EXPECT_EQ(tree->Selected(), veg);
  refuse = fruit;
  Press(VK_UP);
  // A refused change leaves the selection on Vegetables and fires no OnChange, so only the two
  // allowed changes are recorded.
  EXPECT_EQ(tree->Selected(), veg);
  ClickAt(tree, tree->LabelRect(fruit));
  EXPECT_EQ(tree->Selected(), veg);
  EXPECT_EQ(changes, (std::vector<std::string>{"Fruit", "Vegetables"}));
  // Deleting the selected node leaves nothing selected.
  veg->Delete();
  // Deleting the selected node clears the selection and leaves 5 - 1 = 4 nodes.
  EXPECT_EQ(tree->Selected(), nullptr);
  EXPECT_EQ(tree->Items()->Count(), 4);
}

TEST_F(TreeTest, TreeViewEditsLabelsInPlaceUnlessReadOnly) {
  TTreeView* tree = NewTree();
  TTreeNode* fruit = tree->Items()->GetFirstNode();
  std::vector<std::string> edited;
  tree->SetOnEdited([&](TObject*, TTreeNode*, std::string& s) {
    edited.push_back(s);
    // OnEdited may rewrite the text; the rewritten value is what the node stores.
    if (s == "shout") s = "SHOUT";
  });
  ClickAt(tree, tree->LabelRect(fruit));
  Press(VK_F2);
  ASSERT_TRUE(tree->IsEditing());
  EXPECT_EQ(tree->InplaceEditor()->Text(), "Fruit");
  Type("Fruits");
  EXPECT_EQ(fruit->Text(), "Fruit");  // nothing changes before the edit ends
  Press(VK_ESCAPE);
  EXPECT_FALSE(tree->IsEditing());
  EXPECT_EQ(fruit->Text(), "Fruit");
  Press(VK_F2);
  // The carriage return ends the edit and accepts it, unlike Escape.
  Type("shout\r");
  EXPECT_FALSE(tree->IsEditing());
  EXPECT_EQ(fruit->Text(), "SHOUT");
  // Escape ended the first edit without calling OnEdited, so only the accepted edit appears here.
  EXPECT_EQ(edited, std::vector<std::string>{"shout"});
  tree->SetOnEditing([](TObject*, TTreeNode*, bool& allow) { allow = false; });
  Press(VK_F2);
  EXPECT_FALSE(tree->IsEditing());
  tree->SetOnEditing({});
  tree->SetReadOnly(true);
  // A read-only tree refuses to start an edit, so EditText returns false.
  EXPECT_FALSE(fruit->EditText());
}

TEST_F(TreeTest, TreeViewNodesAreStoredWithTheForm) {
  TTreeView* tree = NewTree();
  // Fruit's child at index 1 is Pear, absolute index 2, which is where the copy is checked.
  tree->Items()->GetFirstNode()->Item(1)->SetImageIndex(3);
  tree->SetShowRoot(false);
  TForm* copy = Reload(GetParentForm(tree));
  auto* tree2 = copy->FindComponentOf<TTreeView>("Tree");
  ASSERT_NE(tree2, nullptr);
  ASSERT_EQ(tree2->Items()->Count(), 5);
  std::vector<std::string> order;
  // GetNext walks depth-first, parent before children, which gives the level-prefixed order below.
  for (TTreeNode* n = tree2->Items()->GetFirstNode(); n != nullptr; n = n->GetNext())
    order.push_back(std::to_string(n->Level()) + n->Text());
  EXPECT_EQ(order, (std::vector<std::string>{"0Fruit", "1Apple", "1Pear", "2Williams", "0Vegetables"}));
  EXPECT_EQ(tree2->Items()->Item(2)->ImageIndex(), 3);
  EXPECT_FALSE(tree2->ShowRoot());
  EXPECT_EQ(tree2->TopItem(), tree2->Items()->GetFirstNode());
}
