// Notebooks, tab sets and tabbed notebooks: page changes by click, key and
// code through OnChange (which can refuse them), the index errors, the
// tab shapes and scroll arrows, and pages streamed as children with the
// controls placed on them.
#include <gtest/gtest.h>

#include "StdCtrlsTestSupport.h"
#include "platform/core/Exceptions.h"
#include "platform/core/TextForm.h"
#include "platform/stdctrls/Notebook.h"
#include "platform/stdctrls/StdCtrls.h"
#include "platform/stdctrls/TabNotBk.h"
#include "platform/stdctrls/Tabs.h"

using namespace plat;
using namespace stdtest;

namespace {

class NotebookTest : public StdCtrlsTest {
protected:
  // Records every OnChange and answers with `allow`.
  struct TChangeLog {
    std::vector<int32_t> asked;
    bool allow = true;
    TPageChangeEvent Event() {
      return [this](TObject*, int32_t tab, bool& ok) {
        asked.push_back(tab);
        ok = allow;
      };
    }
  };
  TForm* Reload(TForm* form) {
    std::string text = ComponentToText(form);
    auto* copy = new TForm(nullptr);
    fForms.push_back(copy);
    TextToComponent(text, copy);
    return copy;
  }
};

}  // namespace

TEST_F(NotebookTest, NotebookShowsOnePageAtATimeAndStreamsItsPagesWithTheirControls) {
  TForm* form = NewForm();
  form->SetName("Holder");
  auto* book = Make<TNotebook>(form, 10, 10, 200, 150);
  book->SetName("Book");
  book->Pages()->SetStrings(0, "First");
  book->Pages()->Add("Second");
  book->Pages()->Add("Third");
  TCounter changed;
  book->SetOnPageChanged(changed.Event());
  auto* button = new TButton(form);
  button->SetName("OnSecond");
  button->SetParent(book->PageControl(1));
  form->Show();
  EXPECT_EQ(book->PageIndex(), 0);
  EXPECT_TRUE(book->PageControl(0)->Visible());
  EXPECT_FALSE(button->Showing());
  book->SetActivePage("Second");
  EXPECT_EQ(book->PageIndex(), 1);
  EXPECT_TRUE(button->Showing());
  EXPECT_FALSE(book->PageControl(0)->Visible());
  EXPECT_EQ(changed.Count, 1);
  // Out of range, unknown names and the same page change nothing.
  for (int32_t bad : {-1, 3, 1}) book->SetPageIndex(bad);
  book->SetActivePage("Nowhere");
  EXPECT_EQ(book->PageIndex(), 1);
  EXPECT_EQ(changed.Count, 1);
  try {
    (void)book->Pages()->Strings(3);
    ADD_FAILURE() << "no error";
  } catch (const EListError& e) {
    EXPECT_EQ(e.Message(), "List index out of bounds (3)");
  }
  // Showing a control turns to its page.
  book->ShowControl(book->PageControl(2));
  EXPECT_EQ(book->ActivePage(), "Third");
  book->SetPageIndex(1);

  TForm* copy = Reload(form);
  auto* book2 = copy->FindComponentOf<TNotebook>("Book");
  ASSERT_NE(book2, nullptr);
  ASSERT_EQ(book2->Pages()->Count(), 3);
  EXPECT_EQ(book2->Pages()->Strings(0), "First");
  EXPECT_EQ(book2->Pages()->Strings(2), "Third");
  EXPECT_EQ(book2->PageIndex(), 1);
  auto* button2 = copy->FindComponentOf<TButton>("OnSecond");
  ASSERT_NE(button2, nullptr);
  EXPECT_EQ(button2->Parent(), book2->PageControl(1));
  EXPECT_TRUE(book2->PageControl(1)->Visible());
  EXPECT_FALSE(book2->PageControl(0)->Visible());
  // Deleting the page shown keeps the index on a page.
  book2->Pages()->Delete(1);
  EXPECT_EQ(book2->Pages()->Count(), 2);
  EXPECT_EQ(book2->PageIndex(), 0);  // deleting the page shown turns to the first
  EXPECT_TRUE(book2->PageControl(0)->Visible());
  EXPECT_EQ(copy->FindComponentOf<TButton>("OnSecond"), nullptr);
}

TEST_F(NotebookTest, TabSetChangesByClickAndCodeOnlyWhenOnChangeAllows) {
  TForm* form = NewForm();
  auto* tabs = Make<TTabSet>(form, 10, 10, 300, 21);
  tabs->Tabs()->SetText("One\r\nTwo\r\nThree\r\n");
  TChangeLog log;
  tabs->SetOnChange(log.Event());
  TCounter clicks;
  tabs->SetOnClick(clicks.Event());
  form->Show();
  input::Settle();
  TRect second = tabs->ItemRect(1);
  ASSERT_FALSE(second.Empty());
  Click(tabs, (second.Left + second.Right) / 2, 8);
  EXPECT_EQ(tabs->TabIndex(), 1);
  EXPECT_EQ(log.asked, std::vector<int32_t>{1});
  EXPECT_EQ(clicks.Count, 1);
  log.allow = false;
  TRect third = tabs->ItemRect(2);
  Click(tabs, (third.Left + third.Right) / 2, 8);
  tabs->SetTabIndex(0);
  EXPECT_EQ(tabs->TabIndex(), 1);
  EXPECT_EQ(log.asked, (std::vector<int32_t>{1, 2, 0}));
  EXPECT_EQ(clicks.Count, 1);
  // Outside the tabs and the control's margin: nothing.
  Click(tabs, 295, 8);
  EXPECT_EQ(log.asked.size(), 3u);
  for (int32_t bad : {3, -2}) {
    try {
      tabs->SetTabIndex(bad);
      ADD_FAILURE() << bad;
    } catch (const EListError& e) {
      EXPECT_EQ(e.Message(), "List index out of bounds (" + std::to_string(bad) + ")");
    }
  }
  log.allow = true;
  tabs->SetTabIndex(-1);  // no tab selected is allowed
  EXPECT_EQ(tabs->TabIndex(), -1);
}

TEST_F(NotebookTest, TabSetDrawsTheSelectedTabJoinedToTheEdgeAndTheOthersBehind) {
  TForm* form = NewForm();
  auto* tabs = Make<TTabSet>(form, 10, 10, 300, 21);
  tabs->SetDitherBackground(false);
  tabs->SetSelectedColor(clYellow);
  tabs->SetUnselectedColor(clWhite);
  tabs->SetBackgroundColor(clBtnFace);
  tabs->Tabs()->SetText("One\r\nTwo\r\nThree\r\n");
  tabs->SetTabIndex(1);
  form->Show();
  input::Settle();
  TRect sel = tabs->ItemRect(1);
  TRect other = tabs->ItemRect(0);
  int32_t selMid = (sel.Left + sel.Right) / 2, otherMid = other.Left + 3;
  EXPECT_TRUE(PixelIs(tabs, selMid, 0, clYellow));     // no edge line over the selected tab
  EXPECT_TRUE(PixelIs(tabs, otherMid, 0, clBlack));    // the edge runs over the others
  EXPECT_TRUE(PixelIs(tabs, otherMid, 3, clWhite));
  EXPECT_TRUE(PixelIs(tabs, selMid, 19, clBlack));     // the bottom outline
  EXPECT_TRUE(PixelIs(tabs, selMid, 20, clBtnFace));   // background under the tabs
  EXPECT_TRUE(PixelIs(tabs, 290, 10, clBtnFace));      // and after the last one
  // The slope: inside at the top of the tab's outline, outside lower down.
  TRect first = tabs->ItemRect(0);
  int32_t outlineLeft = first.Left - 9;
  EXPECT_TRUE(PixelIs(tabs, outlineLeft + 2, 1, clWhite));
  EXPECT_TRUE(PixelIs(tabs, outlineLeft + 2, 17, clBtnFace));
  // Owner drawing paints each face.
  std::vector<std::pair<int32_t, bool>> drawn;
  tabs->SetOnMeasureTab([](TObject*, int32_t, int32_t& w) { w = 40; });
  tabs->SetOnDrawTab([&](TObject*, TCanvas* c, TRect r, int32_t index, bool selected) {
    drawn.emplace_back(index, selected);
    c->Brush()->SetColor(clRed);
    c->FillRect(r);
  });
  tabs->SetStyle(tsOwnerDraw);
  input::Settle();
  EXPECT_EQ(tabs->ItemRect(0).Width(), 40);
  EXPECT_EQ(drawn, (std::vector<std::pair<int32_t, bool>>{{2, false}, {0, false}, {1, true}}));
  EXPECT_TRUE(PixelIs(tabs, tabs->ItemRect(2).Left + 20, 8, clRed));
}

TEST_F(NotebookTest, TabSetScrollsItsTabsWithTheArrows) {
  TForm* form = NewForm();
  auto* tabs = Make<TTabSet>(form, 10, 10, 200, 21);
  for (int i = 0; i < 12; ++i) tabs->Tabs()->Add("Tab number " + std::to_string(i));
  form->Show();
  input::Settle();
  ASSERT_TRUE(tabs->ScrollerShown());
  int32_t shown = tabs->VisibleTabs();
  EXPECT_GE(shown, 1);
  EXPECT_LT(shown, 12);
  TRect arrows = tabs->ScrollerRect();
  EXPECT_LE(tabs->ItemRect(shown - 1).Right, arrows.Left);
  Click(tabs, arrows.Right - 4, 8);  // right arrow
  Click(tabs, arrows.Right - 4, 8);
  EXPECT_EQ(tabs->FirstIndex(), 2);
  Click(tabs, arrows.Left + 4, 8);  // left arrow
  EXPECT_EQ(tabs->FirstIndex(), 1);
  // Selecting a tab beyond the shown ones brings it into view.
  tabs->SetTabIndex(11);
  EXPECT_FALSE(tabs->ItemRect(11).Empty());
  EXPECT_EQ(tabs->FirstIndex() + tabs->VisibleTabs(), 12);
  for (int i = 0; i < 20; ++i) Click(tabs, arrows.Right - 4, 8);
  EXPECT_EQ(tabs->FirstIndex() + tabs->VisibleTabs(), 12);  // no scrolling past the last tab
}

TEST_F(NotebookTest, TabbedNotebookTurnsPagesByTabAndCtrlTabThroughOnChange) {
  TForm* form = NewForm(400, 300);
  form->SetName("Holder");
  auto* book = Make<TTabbedNotebook>(form, 10, 10, 360, 260);
  book->SetName("Tabbed");
  book->Pages()->SetText("Alpha\r\nBeta\r\nGamma\r\nDelta\r\n");
  auto* edit = new TEdit(form);
  edit->SetName("OnBeta");
  edit->SetParent(book->PageControl(1));
  TChangeLog log;
  book->SetOnChange(log.Event());
  form->Show();
  input::Settle();
  EXPECT_EQ(book->TabAreaHeight(), 2 + 2 * book->TabRowHeight());  // 4 tabs at 3 per row
  // The pages fill the framed area under the tabs.
  EXPECT_EQ(book->PageControl(0)->ClientOrigin().Y - book->ClientOrigin().Y, book->TabAreaHeight() + 2);
  EXPECT_EQ(book->PageControl(0)->Width(), 356);
  TRect beta = book->TabRect(1);
  Click(book, (beta.Left + beta.Right) / 2, (beta.Top + beta.Bottom) / 2);
  EXPECT_EQ(book->PageIndex(), 1);
  EXPECT_EQ(book->ActivePage(), "Beta");
  EXPECT_TRUE(edit->Showing());
  // The selected tab's row moves next to the pages.
  TRect delta = book->TabRect(3);
  EXPECT_LT(delta.Top, book->TabRect(1).Top);
  Click(book, (delta.Left + delta.Right) / 2, (delta.Top + delta.Bottom) / 2);
  EXPECT_EQ(book->PageIndex(), 3);
  EXPECT_GT(book->TabRect(3).Top, book->TabRect(0).Top);
  log.allow = false;
  TRect alpha = book->TabRect(0);
  Click(book, (alpha.Left + alpha.Right) / 2, (alpha.Top + alpha.Bottom) / 2);
  EXPECT_EQ(book->PageIndex(), 3);
  log.allow = true;
  book->SetFocus();
  Press(VK_TAB, {ssCtrl});
  EXPECT_EQ(book->PageIndex(), 0);  // wraps
  Press(VK_TAB, {ssCtrl, ssShift});
  EXPECT_EQ(book->PageIndex(), 3);
  EXPECT_EQ(log.asked, (std::vector<int32_t>{1, 3, 0, 0, 3}));
  book->SetPageIndex(1);

  TForm* copy = Reload(form);
  auto* book2 = copy->FindComponentOf<TTabbedNotebook>("Tabbed");
  ASSERT_NE(book2, nullptr);
  ASSERT_EQ(book2->Pages()->Count(), 4);
  EXPECT_EQ(book2->Pages()->Strings(3), "Delta");
  EXPECT_EQ(book2->PageIndex(), 1);
  EXPECT_TRUE(book2->PageControl(1)->InheritsFrom(TTabPage::StaticClass()));
  auto* edit2 = copy->FindComponentOf<TEdit>("OnBeta");
  ASSERT_NE(edit2, nullptr);
  EXPECT_EQ(edit2->Parent(), book2->PageControl(1));
}

TEST_F(NotebookTest, ControlsWithoutAParentWindowStillTakeTheirIndexes) {
  TTabSet tabs(nullptr);
  tabs.Tabs()->SetText("One\r\nTwo\r\n");
  tabs.SetTabIndex(1);
  EXPECT_EQ(tabs.TabIndex(), 1);
  TTabbedNotebook book(nullptr);
  book.Pages()->SetText("A\r\nB\r\n");
  book.SetPageIndex(1);
  EXPECT_EQ(book.ActivePage(), "B");
}
