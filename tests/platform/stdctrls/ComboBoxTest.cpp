// Combo boxes driven by injected keys and mouse: a drop-down list selecting
// with the arrow keys, the real list window dropping down and choosing with
// the mouse, editing in the drop-down style, type-ahead, owner drawing of
// the face and the items, the CB_ messages and streaming.
#include <gtest/gtest.h>

#include <algorithm>

#include "StdCtrlsTestSupport.h"
#include "platform/core/TextForm.h"
#include "platform/stdctrls/StdCtrls.h"

using namespace plat;
using namespace stdtest;

namespace {

class ComboBoxTest : public StdCtrlsTest {
protected:
  TComboBox* NewCombo(TForm*& form, TComboBoxStyle style, int items = 5) {
    form = NewForm();
    TComboBox* combo = Make<TComboBox>(form, 20, 20);
    combo->SetStyle(style);
    for (int i = 0; i < items; ++i) combo->Items()->Add("Choice " + std::to_string(i));
    combo->SetOnChange(fChanges.Event());
    combo->SetOnClick(fClicks.Event());
    combo->SetOnDropDown(fDrops.Event());
    form->Show();
    combo->SetFocus();
    return combo;
  }
  // The top-level window of the dropped list (the topmost other than `form`).
  HWND DropWindow(TForm* form) {
    for (HWND h : GetTopLevelWindows())
      if (h != form->Handle() && IsWindowVisible(h)) return h;
    return 0;
  }
  TCounter fChanges, fClicks, fDrops;
};

}  // namespace

TEST_F(ComboBoxTest, ADropDownListSelectsWithTheArrowKeys) {
  TForm* form;
  TComboBox* combo = NewCombo(form, csDropDownList);
  EXPECT_EQ(combo->ItemIndex(), -1);
  EXPECT_EQ(combo->Text(), "");
  Press(VK_DOWN);
  EXPECT_EQ(combo->ItemIndex(), 0);
  EXPECT_EQ(combo->Text(), "Choice 0");
  Press(VK_DOWN);
  Press(VK_DOWN);
  EXPECT_EQ(combo->ItemIndex(), 2);
  Press(VK_UP);
  EXPECT_EQ(combo->ItemIndex(), 1);
  Press(VK_END);
  EXPECT_EQ(combo->ItemIndex(), 4);
  Press(VK_DOWN);  // already at the end: no change
  EXPECT_EQ(combo->ItemIndex(), 4);
  Press(VK_HOME);
  EXPECT_EQ(combo->ItemIndex(), 0);
  // One OnChange and one OnClick per change of the selection.
  EXPECT_EQ(fChanges.Count, 6);
  EXPECT_EQ(fClicks.Count, 6);
  EXPECT_FALSE(combo->DroppedDown());
  // Setting the index in code notifies nobody.
  combo->SetItemIndex(3);
  EXPECT_EQ(combo->Text(), "Choice 3");
  EXPECT_EQ(fChanges.Count, 6);
  // The text of a list style names an item.
  combo->SetText("choice 1");
  EXPECT_EQ(combo->ItemIndex(), 1);
}

TEST_F(ComboBoxTest, TheListDropsDownAsAWindowAndTheMouseChooses) {
  TForm* form;
  TComboBox* combo = NewCombo(form, csDropDownList, 12);
  Click(combo);
  EXPECT_TRUE(combo->DroppedDown());
  EXPECT_EQ(fDrops.Count, 1);
  HWND drop = DropWindow(form);
  ASSERT_NE(drop, 0u);
  TRect dropRect, comboRect;
  GetWindowRect(drop, dropRect);
  GetWindowRect(combo->Handle(), comboRect);
  EXPECT_EQ(dropRect.Top, comboRect.Bottom);
  EXPECT_EQ(dropRect.Left, comboRect.Left);
  EXPECT_EQ(dropRect.Width(), comboRect.Width());
  // Eight rows show; the rest scroll.
  EXPECT_EQ(dropRect.Height(), 8 * combo->ItemHeight() + 2);
  EXPECT_TRUE(combo->Focused());  // the keys stay with the combo box
  // Choosing the third row.
  int32_t h = combo->ItemHeight();
  Clock().Advance(1000);
  input::Click(dropRect.Left + 20, dropRect.Top + 1 + 2 * h + h / 2);
  EXPECT_FALSE(combo->DroppedDown());
  EXPECT_FALSE(IsWindowVisible(drop));
  EXPECT_EQ(combo->ItemIndex(), 2);
  EXPECT_EQ(fChanges.Count, 1);
  // A press outside closes the list and changes nothing.
  Press(VK_F4);
  EXPECT_TRUE(combo->DroppedDown());
  Clock().Advance(1000);
  TPoint away = form->ClientToScreen({350, 250});
  input::Click(away.X, away.Y);
  EXPECT_FALSE(combo->DroppedDown());
  EXPECT_EQ(combo->ItemIndex(), 2);
  EXPECT_EQ(fChanges.Count, 1);
  // Arrows in the open list change the selection; Enter closes it.
  Press(VK_DOWN, {ssAlt});
  EXPECT_TRUE(combo->DroppedDown());
  Press(VK_DOWN);
  EXPECT_EQ(combo->ItemIndex(), 3);
  Press(VK_ESCAPE);
  EXPECT_FALSE(combo->DroppedDown());
  EXPECT_EQ(combo->ItemIndex(), 3);
  TButton* ok = Make<TButton>(form, 20, 200);
  ok->SetDefault(true);
  TCounter okClicks;
  ok->SetOnClick(okClicks.Event());
  combo->SetFocus();
  Press(VK_F4);
  EXPECT_TRUE(combo->DroppedDown());
  Press(VK_RETURN);
  EXPECT_FALSE(combo->DroppedDown());
  EXPECT_EQ(okClicks.Count, 0);  // Enter was the list's
  Press(VK_RETURN);
  EXPECT_EQ(okClicks.Count, 1);
}

TEST_F(ComboBoxTest, PressDragAndReleaseOnAnItemChooses) {
  TForm* form;
  TComboBox* combo = NewCombo(form, csDropDownList, 5);
  Clock().Advance(1000);
  input::MoveOver(combo);
  input::MouseDown();
  HWND drop = DropWindow(form);
  ASSERT_NE(drop, 0u);
  TRect dropRect;
  GetWindowRect(drop, dropRect);
  int32_t h = combo->ItemHeight();
  input::MoveTo(dropRect.Left + 30, dropRect.Top + 1 + 4 * h + h / 2);
  input::MouseUp();
  EXPECT_FALSE(combo->DroppedDown());
  EXPECT_EQ(combo->ItemIndex(), 4);
  // Pressing and releasing on the face leaves the list open.
  Clock().Advance(1000);
  input::ClickControl(combo);
  EXPECT_TRUE(combo->DroppedDown());
  Clock().Advance(1000);
  input::ClickControl(combo);  // the face again closes it
  EXPECT_FALSE(combo->DroppedDown());
}

TEST_F(ComboBoxTest, TheDropDownStyleEditsAndSelects) {
  TForm* form;
  TComboBox* combo = NewCombo(form, csDropDown);
  combo->SetItemIndex(1);
  EXPECT_EQ(combo->Text(), "Choice 1");
  EXPECT_TRUE(combo->Focused());
  combo->SelectAll();
  Type("new");
  EXPECT_EQ(combo->Text(), "new");
  EXPECT_EQ(fChanges.Count, 3);  // one per character
  EXPECT_EQ(combo->ItemIndex(), -1);  // typing ends the selection
  Press(VK_DOWN);
  EXPECT_EQ(combo->ItemIndex(), 0);
  EXPECT_EQ(combo->Text(), "Choice 0");
  EXPECT_EQ(combo->SelLength(), 8);
  Press(VK_END);
  Press(VK_BACK);
  EXPECT_EQ(combo->Text(), "Choice ");
  combo->SetSelStart(0);
  combo->SetSelLength(6);
  EXPECT_EQ(combo->SelText(), "Choice");
  // Clicking the button (not the text) drops the list down.
  TRect client = combo->ClientRect();
  Click(combo, client.Right - 5, client.Bottom / 2);
  EXPECT_TRUE(combo->DroppedDown());
  Press(VK_ESCAPE);
  EXPECT_FALSE(combo->DroppedDown());
  // Clear empties the text and the list.
  combo->Clear();
  EXPECT_EQ(combo->Text(), "");
  EXPECT_EQ(combo->Items()->Count(), 0);
}

TEST_F(ComboBoxTest, TypeAheadInADropDownList) {
  TForm* form = NewForm();
  TComboBox* combo = Make<TComboBox>(form, 20, 20);
  combo->SetStyle(csDropDownList);
  combo->SetSorted(true);
  for (const char* s : {"Oslo", "Berlin", "Bern", "Paris"}) combo->Items()->Add(s);
  EXPECT_EQ(combo->Items()->Strings(0), "Berlin");
  form->Show();
  combo->SetFocus();
  Type("p");
  EXPECT_EQ(combo->Text(), "Paris");
  Clock().Advance(2000);
  Type("b");
  EXPECT_EQ(combo->Text(), "Berlin");
  Clock().Advance(2000);
  Type("b");
  EXPECT_EQ(combo->Text(), "Bern");
}

TEST_F(ComboBoxTest, OwnerDrawnCombosDrawTheFaceAndTheItems) {
  TForm* form = NewForm();
  TComboBox* combo = Make<TComboBox>(form, 20, 20);
  combo->SetStyle(csOwnerDrawFixed);
  combo->SetItemHeight(18);
  for (const char* s : {"red", "green", "blue"}) combo->Items()->Add(s);
  struct TSeen {
    int32_t Index;
    TRect Rect;
    TOwnerDrawState State;
  };
  std::vector<TSeen> seen;
  combo->SetOnDrawItem([&seen](TWinControl*, int32_t index, TRect rect, TOwnerDrawState state) {
    seen.push_back({index, rect, state});
  });
  form->Show();
  combo->SetItemIndex(1);
  combo->SetFocus();
  seen.clear();
  combo->Repaint();
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.back().Index, 1);
  EXPECT_TRUE(seen.back().State.Contains(odComboBoxEdit));
  EXPECT_TRUE(seen.back().State.Contains(odSelected));
  EXPECT_TRUE(seen.back().State.Contains(odFocused));
  EXPECT_EQ(combo->Height(), 18 + 8);
  seen.clear();
  Press(VK_F4);
  input::Settle();
  // The face draws again too; the list's rows are the others.
  seen.erase(std::remove_if(seen.begin(), seen.end(), [](const TSeen& s) { return s.State.Contains(odComboBoxEdit); }),
             seen.end());
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0].Rect.Height(), 18);
  EXPECT_FALSE(seen[0].State.Contains(odComboBoxEdit));
  EXPECT_TRUE(seen[1].State.Contains(odSelected));  // the current item, highlighted
  EXPECT_EQ(seen[2].Rect.Top, 36);
  Press(VK_ESCAPE);
}

TEST_F(ComboBoxTest, ComboMessagesAndStreaming) {
  TForm* form;
  TComboBox* combo = NewCombo(form, csDropDown, 3);
  EXPECT_EQ(combo->Perform(CB_GETCOUNT, 0, 0), 3);
  EXPECT_EQ(combo->Perform(CB_SETCURSEL, 2, 0), 2);
  EXPECT_EQ(combo->Perform(CB_GETCURSEL, 0, 0), 2);
  char buffer[32];
  EXPECT_EQ(combo->Perform(CB_GETLBTEXT, 1, reinterpret_cast<LPARAM>(buffer)), 8);
  EXPECT_STREQ(buffer, "Choice 1");
  EXPECT_EQ(combo->Perform(CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("choice 0")), 0);
  EXPECT_EQ(combo->Perform(CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("Choice 1")), 1);
  EXPECT_EQ(combo->Text(), "Choice 1");
  EXPECT_EQ(combo->Perform(CB_DELETESTRING, 1, 0), 2);
  EXPECT_EQ(combo->ItemIndex(), -1);
  EXPECT_EQ(combo->Perform(CB_INSERTSTRING, 0, reinterpret_cast<LPARAM>("First")), 0);
  combo->Perform(CB_SHOWDROPDOWN, 1, 0);
  EXPECT_EQ(combo->Perform(CB_GETDROPPEDSTATE, 0, 0), 1);
  combo->SetDroppedDown(false);
  EXPECT_FALSE(combo->DroppedDown());

  form->SetName("Holder");
  combo->SetName("Choices");
  combo->SetStyle(csDropDownList);
  combo->SetItemIndex(1);
  combo->SetDropDownCount(4);
  std::string text = ComponentToText(form);
  EXPECT_NE(text.find("Items.Strings = ("), std::string::npos) << text;
  EXPECT_NE(text.find("Style = csDropDownList"), std::string::npos) << text;
  auto* copy = new TForm(nullptr);
  fForms.push_back(copy);
  TextToComponent(text, copy);
  auto* combo2 = copy->FindComponentOf<TComboBox>("Choices");
  ASSERT_NE(combo2, nullptr);
  EXPECT_EQ(combo2->Items()->Count(), 3);
  EXPECT_EQ(combo2->Style(), csDropDownList);
  EXPECT_EQ(combo2->DropDownCount(), 4);
  EXPECT_EQ(combo2->Text(), "Choice 0");  // the text names the selected item
}
