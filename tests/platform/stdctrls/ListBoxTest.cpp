// List boxes driven by injected keys and mouse: single, multiple and
// extended selection, type-ahead, the LB_ messages descendants rely on,
// owner drawing with the classic states and rectangles, variable heights,
// scrolling, painting and streaming.
#include <gtest/gtest.h>

#include "StdCtrlsTestSupport.h"
#include "platform/core/TextForm.h"
#include "platform/stdctrls/StdCtrls.h"

using namespace plat;
using namespace stdtest;

namespace {

// A list box that logs the draw requests and LB_DELETESTRING that reach it,
// as descendants see them.
class TLogListBox : public TListBox {
  KIV_CLASS(TLogListBox, TListBox)
public:
  explicit TLogListBox(TComponent* owner) : TListBox(owner) {}
  // Draws holds a copy of every draw request in the order it arrived. Deleted holds the wParam of
  // every LB_DELETESTRING, including indexes the list then rejects.
  std::vector<TDrawItemStruct> Draws;
  std::vector<int32_t> Deleted;

protected:
  // The struct is copied before the inherited dispatch, so the log shows what reached the list
  // box. DispatchInherited passes the message on, so the item is still drawn and OnDrawItem still
  // fires.
  void CNDrawItem(TWMDrawItem& message) {
    Draws.push_back(*message.DrawItemStruct());
    DispatchInherited(TLogListBox::StaticClass(), message);
  }
  // The index is logged before the inherited handler checks it, so an out-of-range index such as
  // 42 is recorded even though the message returns LB_ERR.
  void LBDeleteString(TMessage& message) {
    Deleted.push_back(static_cast<int32_t>(message.WParam));
    DispatchInherited(TLogListBox::StaticClass(), message);
  }
};

class ListBoxTest : public StdCtrlsTest {
protected:
  // Builds a 121-pixel-wide list at (10,10) on a new form, filled with "Item 0" to "Item n-1",
  // with OnClick counted by fClicks. The focus is set only after the form is shown.
  TLogListBox* NewList(TForm*& form, int items, int32_t height = 97) {
    form = NewForm();
    auto* list = Make<TLogListBox>(form, 10, 10, 121, height);
    for (int i = 0; i < items; ++i) list->Items()->Add("Item " + std::to_string(i));
    list->SetOnClick(fClicks.Event());
    form->Show();
    list->SetFocus();
    return list;
  }
  // The middle of item `index` as it shows now.
  TPoint Middle(TCustomListBox* list, int32_t index) {
    TRect r = list->ItemRect(index);
    // Twenty pixels in from the left, on the middle row of the item. For example, ItemRect
    // {0,26,117,39} gives (20,32).
    return {r.Left + 20, (r.Top + r.Bottom) / 2};
  }
  void ClickItem(TCustomListBox* list, int32_t index, TShiftState shift = {}) {
    TPoint p = Middle(list, index);
    Click(list, p.X, p.Y, shift);
  }
  // The loop stays within Count because Selected throws EListError for an index past the end.
  std::vector<int32_t> SelectedItems(TCustomListBox* list) {
    std::vector<int32_t> out;
    for (int32_t i = 0; i < list->Items()->Count(); ++i)
      if (list->Selected(i)) out.push_back(i);
    return out;
  }
  // Counts the OnClick events of every list made by NewList.
  TCounter fClicks;
};

}  // namespace

// These entries route CN_DRAWITEM and LB_DELETESTRING to the logging handlers. Without them, Draws
// and Deleted stay empty.
KIV_BEGIN_CLASS(TLogListBox)
  b.Message(CN_DRAWITEM, &TLogListBox::CNDrawItem);
  b.Message(LB_DELETESTRING, &TLogListBox::LBDeleteString);
KIV_END_CLASS

TEST_F(ListBoxTest, ArrowsPageKeysHomeAndEndMoveTheSelection) {
  // NewList returns the form through this out parameter, so `form` holds it once the call returns.
  TForm* form;
  TLogListBox* list = NewList(form, 30);
  EXPECT_EQ(list->ItemIndex(), -1);
  // The number of whole rows that fit in the client area. For example, a client height of 93 and
  // an item height of 13 give 7.
  int32_t visible = list->ClientHeight() / list->ItemHeight();
  struct Case {
    uint16_t key;
    int32_t index;
  };
  // The first Down goes from -1 to 0, and the second Up stays at 0. PgDn from 0 lands on the last
  // visible row, visible-1, and PgUp from 29 climbs visible-1 rows. In a single column, Right and
  // Left act like Down and Up.
  const Case cases[] = {{VK_DOWN, 0},  {VK_DOWN, 1},   {VK_UP, 0},      {VK_UP, 0},
                        {VK_NEXT, visible - 1},        {VK_END, 29},    {VK_PRIOR, 29 - (visible - 1)},
                        {VK_HOME, 0},  {VK_RIGHT, 1},  {VK_LEFT, 0}};
  int clicks = 0;
  int32_t previous = -1;
  for (const Case& c : cases) {
    Press(c.key);
    EXPECT_EQ(list->ItemIndex(), c.index) << "key " << c.key;
    // A click is expected only when the index changes, so the repeated Up at 0 adds none.
    if (c.index != previous) ++clicks;
    previous = c.index;
  }
  // Each change of the selection is one click.
  EXPECT_EQ(fClicks.Count, clicks);
  // The selection is kept in view.
  Press(VK_END);
  // End brings item 29 onto the bottom row, so the top index is 30 minus the visible rows.
  EXPECT_EQ(list->TopIndex(), 30 - visible);
  Press(VK_HOME);
  EXPECT_EQ(list->TopIndex(), 0);
}

TEST_F(ListBoxTest, ClickSelectsAndDoubleClickReports) {
  TForm* form;
  TLogListBox* list = NewList(form, 5);
  TCounter doubles;
  list->SetOnDblClick(doubles.Event());
  ClickItem(list, 3);
  EXPECT_EQ(list->ItemIndex(), 3);
  EXPECT_EQ(fClicks.Count, 1);
  EXPECT_TRUE(list->Selected(3));
  EXPECT_FALSE(list->Selected(2));
  TPoint p = Middle(list, 1);
  DoubleClick(list, p.X, p.Y);
  EXPECT_EQ(list->ItemIndex(), 1);
  EXPECT_EQ(doubles.Count, 1);
  // Dragging carries the selection along.
  Clock().Advance(1000);
  input::Drag(list->ClientToScreen(Middle(list, 0)), list->ClientToScreen(Middle(list, 4)));
  EXPECT_EQ(list->ItemIndex(), 4);
}

TEST_F(ListBoxTest, ExtendedSelectionTakesRangesWithShiftAndSinglesWithCtrl) {
  TForm* form;
  TLogListBox* list = NewList(form, 8);
  // ExtendedSelect is already on, as asserted next, so turning on MultiSelect gives the extended
  // mode.
  list->SetMultiSelect(true);
  ASSERT_TRUE(list->ExtendedSelect());
  ClickItem(list, 1);
  // Shift extends the range from the anchor at 1 to 4, and the caret moves to 4.
  ClickItem(list, 4, {ssShift});
  EXPECT_EQ(SelectedItems(list), (std::vector<int32_t>{1, 2, 3, 4}));
  EXPECT_EQ(list->SelCount(), 4);
  EXPECT_EQ(list->ItemIndex(), 4);  // the caret
  ClickItem(list, 6, {ssCtrl});
  EXPECT_EQ(SelectedItems(list), (std::vector<int32_t>{1, 2, 3, 4, 6}));
  ClickItem(list, 2, {ssCtrl});  // takes one out
  EXPECT_EQ(SelectedItems(list), (std::vector<int32_t>{1, 3, 4, 6}));
  // A plain click clears the selection and makes 5 the anchor. Two Shift+Down then select 5 to 7,
  // and a plain Up leaves only 6.
  ClickItem(list, 5);  // a plain click starts over
  EXPECT_EQ(SelectedItems(list), (std::vector<int32_t>{5}));
  Press(VK_DOWN, {ssShift});
  Press(VK_DOWN, {ssShift});
  EXPECT_EQ(SelectedItems(list), (std::vector<int32_t>{5, 6, 7}));
  Press(VK_UP);
  EXPECT_EQ(SelectedItems(list), (std::vector<int32_t>{6}));
  // Ctrl moves the focus alone; Ctrl+Space adds the item there.
  Press(VK_UP, {ssCtrl});
  Press(VK_UP, {ssCtrl});
  EXPECT_EQ(SelectedItems(list), (std::vector<int32_t>{6}));
  Press(VK_SPACE, {ssCtrl});
  EXPECT_EQ(SelectedItems(list), (std::vector<int32_t>{4, 6}));
  EXPECT_GT(fClicks.Count, 0);
}

TEST_F(ListBoxTest, MultipleSelectionTogglesEachItem) {
  TForm* form;
  TLogListBox* list = NewList(form, 5);
  // ExtendedSelect is turned off first, so the list enters the simple multiple mode where each
  // click toggles one item.
  list->SetExtendedSelect(false);
  list->SetMultiSelect(true);
  ClickItem(list, 1);
  ClickItem(list, 3);
  EXPECT_EQ(SelectedItems(list), (std::vector<int32_t>{1, 3}));
  ClickItem(list, 1);
  EXPECT_EQ(SelectedItems(list), (std::vector<int32_t>{3}));
  Press(VK_DOWN);  // the focus rectangle moves from 1, the selection stays
  EXPECT_EQ(SelectedItems(list), (std::vector<int32_t>{3}));
  Press(VK_SPACE);
  EXPECT_EQ(SelectedItems(list), (std::vector<int32_t>{2, 3}));
  list->SetSelected(0, true);
  EXPECT_TRUE(list->Selected(0));
  // An index past the end throws instead of returning false.
  EXPECT_THROW(list->Selected(9), EListError);
  // Back to a single selection: one item stays selected.
  list->SetMultiSelect(false);
  EXPECT_EQ(list->ItemIndex(), 0);
  // SelCount reports -1 once the list is no longer multi-select.
  EXPECT_EQ(list->SelCount(), -1);
}

TEST_F(ListBoxTest, TypingSelectsTheItemsThatBeginWithTheLetters) {
  TForm* form = NewForm();
  TListBox* list = Make<TListBox>(form, 10, 10);
  for (const char* s : {"apple", "banana", "blueberry", "cherry", "Blackberry"}) list->Items()->Add(s);
  form->Show();
  list->SetFocus();
  Type("b");
  EXPECT_EQ(list->ItemIndex(), 1);
  // The 1.5-second pause ends the typed prefix, so each Type call starts a fresh search.
  Clock().Advance(1500);
  Type("b");
  EXPECT_EQ(list->ItemIndex(), 2);  // the same letter again steps on
  Clock().Advance(1500);
  Type("b");
  EXPECT_EQ(list->ItemIndex(), 4);  // case does not matter
  Clock().Advance(1500);
  // The 'b' starts the search after item 4 and wraps to "banana" at 1. The 'l' then extends the
  // prefix to "bl", which first matches "blueberry" at 2.
  Type("bl");  // quickly: a prefix, the first letter searched after the selection
  EXPECT_EQ(list->ItemIndex(), 2);
  Clock().Advance(1500);
  Type("ch");
  EXPECT_EQ(list->ItemIndex(), 3);
  Clock().Advance(1500);
  // No item begins with 'z', so the selection stays at 3.
  Type("z");
  EXPECT_EQ(list->ItemIndex(), 3);
}

TEST_F(ListBoxTest, ListMessagesSetAndReportTheState) {
  TForm* form;
  TLogListBox* list = NewList(form, 10);
  // Tab stops need the tab-stop style.
  int32_t stops[] = {20, 40};
  // LB_SETTABSTOPS returns 0 while the list lacks LBS_USETABSTOPS. SetTabWidth adds that style,
  // and then the same call returns 1.
  EXPECT_EQ(list->Perform(LB_SETTABSTOPS, 2, reinterpret_cast<LPARAM>(stops)), 0);
  list->SetTabWidth(16);
  EXPECT_NE(GetWindowLong(list->Handle(), GWL_STYLE) & LBS_USETABSTOPS, 0);
  EXPECT_EQ(list->Perform(LB_SETTABSTOPS, 2, reinterpret_cast<LPARAM>(stops)), 1);
  // A horizontal extent beyond the width shows the horizontal bar.
  EXPECT_EQ(GetWindowLong(list->Handle(), GWL_STYLE) & WS_HSCROLL, 0);
  // 400 is wider than the 121-pixel list, so WS_HSCROLL appears. An extent of 0 removes it.
  list->Perform(LB_SETHORIZONTALEXTENT, 400, 0);
  EXPECT_EQ(list->Perform(LB_GETHORIZONTALEXTENT, 0, 0), 400);
  EXPECT_NE(GetWindowLong(list->Handle(), GWL_STYLE) & WS_HSCROLL, 0);
  list->Perform(LB_SETHORIZONTALEXTENT, 0, 0);
  EXPECT_EQ(GetWindowLong(list->Handle(), GWL_STYLE) & WS_HSCROLL, 0);
  // Selection and top.
  EXPECT_EQ(list->Perform(LB_SETCURSEL, 7, 0), 7);
  EXPECT_EQ(list->Perform(LB_GETCURSEL, 0, 0), 7);
  // An index out of range returns LB_ERR and also clears the selection to -1.
  EXPECT_EQ(list->Perform(LB_SETCURSEL, 99, 0), LB_ERR);
  EXPECT_EQ(list->ItemIndex(), -1);
  EXPECT_EQ(list->Perform(LB_SETTOPINDEX, 3, 0), 0);
  EXPECT_EQ(list->Perform(LB_GETTOPINDEX, 0, 0), 3);
  // The wParam 1 means select, and the lParam is the item index. A single-selection list refuses
  // the message with LB_ERR.
  EXPECT_EQ(list->Perform(LB_SETSEL, 1, 2), LB_ERR);  // single selection
  list->SetMultiSelect(true);
  EXPECT_EQ(list->Perform(LB_SETSEL, 1, 2), 0);
  EXPECT_EQ(list->Perform(LB_GETSEL, 2, 0), 1);
  // An lParam of -1 applies the message to every item, so all 10 items are selected.
  EXPECT_EQ(list->Perform(LB_SETSEL, 1, -1), 0);  // all
  EXPECT_EQ(list->Perform(LB_GETSELCOUNT, 0, 0), 10);
  EXPECT_EQ(list->Perform(LB_SETCARETINDEX, 5, 0), 0);
  EXPECT_EQ(list->Perform(LB_GETCARETINDEX, 0, 0), 5);
  EXPECT_EQ(list->ItemIndex(), 5);
  // Items.
  char buffer[32];
  // The result is the text length, 6 for "Item 4", not counting the terminator.
  EXPECT_EQ(list->Perform(LB_GETTEXT, 4, reinterpret_cast<LPARAM>(buffer)), 6);
  EXPECT_STREQ(buffer, "Item 4");
  // A wParam of -1 searches from the start, and the match ignores case, so "item 8" finds "Item
  // 8".
  EXPECT_EQ(list->Perform(LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("item 8")), 8);
  // The result is the count left, 10 - 1 = 9.
  EXPECT_EQ(list->Perform(LB_DELETESTRING, 0, 0), 9);
  EXPECT_EQ(list->Perform(LB_DELETESTRING, 42, 0), LB_ERR);
  // Deleting through Items also arrives as LB_DELETESTRING, which is why 3 is logged.
  list->Items()->Delete(3);
  EXPECT_EQ(list->Deleted, (std::vector<int32_t>{0, 42, 3}));
  // The count is 10 minus the deletions of item 0 and item 3, giving 8; the rejected 42 removed
  // nothing.
  EXPECT_EQ(list->Perform(LB_GETCOUNT, 0, 0), 8);
  list->Perform(LB_RESETCONTENT, 0, 0);
  EXPECT_EQ(list->Items()->Count(), 0);
  EXPECT_EQ(list->ItemIndex(), -1);
}

TEST_F(ListBoxTest, ItemsKeepTheirObjectsSortedPlacesAndSurviveANewWindow) {
  TForm* form;
  TLogListBox* list = NewList(form, 0);
  TObject a, b;
  list->Items()->AddObject("pear", &a);
  list->Items()->AddObject("Apple", &b);
  // Sorting moves each object with its string, so "Apple" and &b move to index 0 together. A later
  // Add inserts in sorted order, which puts "banana" at 1.
  list->SetSorted(true);
  EXPECT_EQ(list->Items()->Strings(0), "Apple");
  EXPECT_EQ(list->Items()->Objects(0), &b);
  list->Items()->Add("banana");
  EXPECT_EQ(list->Items()->IndexOf("banana"), 1);
  list->SetItemIndex(2);
  HWND before = list->Handle();
  // Both changes re-create the window. The checks that follow show that the item index, items,
  // objects and focus are carried into the new window.
  list->SetItemHeight(20);
  list->SetStyle(lbOwnerDrawFixed);  // both re-create the window
  EXPECT_NE(list->Handle(), before);
  EXPECT_EQ(list->ItemIndex(), 2);
  EXPECT_EQ(list->Items()->Count(), 3);
  EXPECT_EQ(list->Items()->Objects(2), &a);
  EXPECT_TRUE(list->Focused());
  // With a fixed height of 20, item 1 spans y 20 to 40.
  EXPECT_EQ(list->ItemRect(1), (TRect{0, 20, list->ClientWidth(), 40}));
  EXPECT_EQ(list->ItemAtPos({5, 25}, true), 1);
  // y=90 lies below the last item, which ends at 60. With true the result is -1; with false it is
  // the count, 3.
  EXPECT_EQ(list->ItemAtPos({5, 90}, true), -1);
  EXPECT_EQ(list->ItemAtPos({5, 90}, false), 3);
}

TEST_F(ListBoxTest, OwnerDrawItemsComeWithTheClassicStatesAndRectangles) {
  TForm* form = NewForm();
  auto* list = Make<TLogListBox>(form, 10, 10, 121, 97);
  list->SetStyle(lbOwnerDrawFixed);
  list->SetItemHeight(18);
  for (const char* s : {"one", "two", "three"}) list->Items()->Add(s);
  struct TSeen {
    int32_t Index;
    TRect Rect;
    TOwnerDrawState State;
  };
  std::vector<TSeen> seen;
  list->SetOnDrawItem([&seen](TWinControl*, int32_t index, TRect rect, TOwnerDrawState state) {
    seen.push_back({index, rect, state});
  });
  form->Show();
  list->SetFocus();
  list->SetItemIndex(1);
  // The logs are cleared after setup, so only the draws from Repaint are counted.
  list->Draws.clear();
  seen.clear();
  list->Repaint();
  ASSERT_EQ(list->Draws.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    const TDrawItemStruct& d = list->Draws[i];
    EXPECT_EQ(d.CtlType, ODT_LISTBOX);
    EXPECT_EQ(d.itemID, i);
    EXPECT_EQ(d.itemAction, ODA_DRAWENTIRE);
    EXPECT_EQ(d.hwndItem, list->Handle());
    // Rows are 18 pixels high, so item i spans i*18 to i*18+18. For example, item 2 spans 36 to
    // 54.
    int32_t top = static_cast<int32_t>(i) * 18;
    EXPECT_EQ(d.rcItem, (TRect{0, top, list->ClientWidth(), top + 18}));
  }
  // Item 1 is both selected and focused because the list holds the focus.
  EXPECT_EQ(list->Draws[1].itemState, ODS_SELECTED | ODS_FOCUS);
  EXPECT_EQ(list->Draws[0].itemState, 0u);
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_TRUE(seen[1].State.Contains(odSelected));
  EXPECT_TRUE(seen[1].State.Contains(odFocused));
  EXPECT_EQ(seen[2].Rect, (TRect{0, 36, list->ClientWidth(), 54}));
  // A disabled list draws its items with ODS_DISABLED.
  list->SetEnabled(false);
  list->Draws.clear();
  list->Repaint();
  ASSERT_FALSE(list->Draws.empty());
  EXPECT_NE(list->Draws[0].itemState & ODS_DISABLED, 0u);
}

TEST_F(ListBoxTest, VariableOwnerDrawMeasuresEachItem) {
  TForm* form = NewForm();
  auto* list = Make<TLogListBox>(form, 10, 10, 121, 97);
  list->SetStyle(lbOwnerDrawVariable);
  // The heights are 10, 15 and 20, which stack as 0-10, 10-25 and 25-45. That puts y=30 in item 2.
  list->SetOnMeasureItem([](TWinControl*, int32_t index, int32_t& height) { height = 10 + 5 * index; });
  form->Show();
  for (const char* s : {"a", "b", "c"}) list->Items()->Add(s);
  EXPECT_EQ(list->ItemRect(0), (TRect{0, 0, list->ClientWidth(), 10}));
  EXPECT_EQ(list->ItemRect(1), (TRect{0, 10, list->ClientWidth(), 25}));
  EXPECT_EQ(list->ItemRect(2), (TRect{0, 25, list->ClientWidth(), 45}));
  EXPECT_EQ(list->ItemAtPos({3, 30}, true), 2);
}

TEST_F(ListBoxTest, TheSelectedItemPaintsInHighlightColoursAndScrollsWithTheBar) {
  TForm* form;
  TLogListBox* list = NewList(form, 40);
  list->SetItemIndex(2);
  TRect r = list->ItemRect(2);
  // The pixel sits just inside the row near its right edge, inside item 2's row.
  EXPECT_TRUE(PixelIs(list, r.Right - 2, r.Top + 1, clHighlight));
  EXPECT_TRUE(PixelIs(list, r.Right - 2, list->ItemRect(3).Top + 1, clWindow));
  // Forty items need the vertical bar; a press on its lower arrow scrolls a line.
  EXPECT_NE(GetWindowLong(list->Handle(), GWL_STYLE) & WS_VSCROLL, 0);
  TRect outer;
  GetWindowRect(list->Handle(), outer);
  Clock().Advance(1000);
  // A point 10 pixels inside the bottom-right corner of the window rect lands on the lower arrow
  // of the vertical bar.
  input::Click(outer.Right - 10, outer.Bottom - 10);
  EXPECT_EQ(list->TopIndex(), 1);
  list->Perform(WM_VSCROLL, SB_PAGEDOWN, 0);
  EXPECT_GT(list->TopIndex(), 1);
  list->Perform(WM_VSCROLL, SB_BOTTOM, 0);
  // SB_BOTTOM shows the last page, so the top index is 40 minus the whole rows that fit.
  EXPECT_EQ(list->TopIndex(), 40 - list->ClientHeight() / list->ItemHeight());
}

TEST_F(ListBoxTest, ColumnsFlowTheItemsAcross) {
  TForm* form;
  TLogListBox* list = NewList(form, 20, 60);
  list->SetColumns(2);
  int32_t per = list->ClientHeight() / list->ItemHeight();
  // (121 + 2 - 3) / 2 = 60, so item `per` opens the second column at x=60, y=0.
  int32_t width = (121 + 2 - 3) / 2;
  EXPECT_EQ(list->ItemRect(per).Left, width);
  EXPECT_EQ(list->ItemRect(per).Top, 0);
  list->SetItemIndex(0);
  // Right moves one column, from item 0 to item `per`.
  Press(VK_RIGHT);
  EXPECT_EQ(list->ItemIndex(), per);
  // Twenty items overflow two columns of `per` rows each, so the horizontal bar shows.
  EXPECT_NE(GetWindowLong(list->Handle(), GWL_STYLE) & WS_HSCROLL, 0);
}

TEST_F(ListBoxTest, ListBoxesStreamTheirItems) {
  TForm* form = NewForm();
  form->SetName("Holder");
  TListBox* list = Make<TListBox>(form, 5, 5);
  list->SetName("Choices");
  list->Items()->SetCommaText("red,green,blue");
  list->SetMultiSelect(true);
  list->SetColumns(2);
  // The items are written as an Items.Strings list and read back into a fresh form. That form is
  // kept in fForms alongside the ones from NewForm.
  std::string text = ComponentToText(form);
  EXPECT_NE(text.find("Items.Strings = ("), std::string::npos) << text;
  auto* copy = new TForm(nullptr);
  fForms.push_back(copy);
  TextToComponent(text, copy);
  auto* list2 = copy->FindComponentOf<TListBox>("Choices");
  ASSERT_NE(list2, nullptr);
  EXPECT_EQ(list2->Items()->CommaText(), "red,green,blue");
  EXPECT_TRUE(list2->MultiSelect());
  EXPECT_EQ(list2->Columns(), 2);
}
