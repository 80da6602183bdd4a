// The split view of a data source and what the four view forms share, on the
// local store and the server: the split view's panes, settings and binding,
// its focus on activation and its modal run; the caption each caption style
// leaves, the button row of each style and the help button of every view.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "NavTestSupport.h"
#include "controls/panels/Kivsplit.h"
#include "grids/Kivedwin.h"
#include "navpanel/Kivfnpdg.h"
#include "navpanel/Kivfnpds.h"
#include "navpanel/Kivfnphg.h"
#include "navpanel/Kivfnpsg.h"
#include "platform/db/Fields.h"
#include "platform/db/Table.h"
#include "platform/dbctrls/DBGrids.h"
#include "platform/stdctrls/Buttons.h"
#include "platform/stdctrls/ExtCtrls.h"
#include "platform/ui/Application.h"
#include "platform/ui/Automation.h"
#include "platform/ui/Input.h"
#include "platform/ui/Screen.h"

using namespace plat;
using namespace kiv;

namespace {

// Builds one of the four library views with the constructor arguments.
using TViewMaker =
    std::function<TnpAutoForm*(TComponent* owner, TCustomNavPanel* panel, TDataSource* source, TkivPopupFormStyle style,
                               bool readOnly, int32_t help, TnpAutoFormCaptionStyle captionStyle)>;

// Passes true as the constructor's sixth argument and no created callback, so a test can build any
// of the four view kinds through one call shape.
template <class V>
TViewMaker Maker() {
  return [](TComponent* owner, TCustomNavPanel* panel, TDataSource* source, TkivPopupFormStyle style, bool readOnly,
            int32_t help, TnpAutoFormCaptionStyle captionStyle) -> TnpAutoForm* {
    return new V(owner, panel, source, style, readOnly, true, help, nullptr, captionStyle);
  };
}

// Pairs a view's class name with the caption it keeps under afcNoChange and a factory for it.
struct TViewKind {
  const char* Class;
  const char* ResourceCaption;
  TViewMaker Make;
};

// Built once on first call and reused; the order is grid, record, horizontal grid, split.
const std::vector<TViewKind>& ViewKinds() {
  static const std::vector<TViewKind> kinds = {
      {"TkivnfDataSourceEditGrid", "KIV Auto DataSource Grid View Edit", Maker<TkivnfDataSourceEditGrid>()},
      {"TkivnfDataSourceEditRec", "KIV Auto DataSource Field Edit Window View/Edit", Maker<TkivnfDataSourceEditRec>()},
      {"TkivnfDataSourceEditHGrid", "KIV Auto DataSource Horz Grid View Edit", Maker<TkivnfDataSourceEditHGrid>()},
      {"TkivnfDataSourceEditSplit", "KIV Auto DataSource Record/Grid View/Edit", Maker<TkivnfDataSourceEditSplit>()},
  };
  return kinds;
}

// Looks the button up by component name and yields null when the view has no such component.
TBitBtn* Button(TnpAutoForm* view, const char* name) { return view->FindComponentOf<TBitBtn>(name); }

// The visible buttons of a view's row, left to right, or "(no row)".
std::string Row(TnpAutoForm* view) {
  // Unlike the record-only helper, a view without a pnlButtons component reports "(missing row)",
  // and a hidden row returns before any button is looked at.
  auto* row = view->FindComponentOf<TPanel>("pnlButtons");
  if (row == nullptr) return "(missing row)";
  if (!row->Visible()) return "(no row)";
  std::vector<TBitBtn*> shown;
  for (const char* name : {"btnHelp", "btnClose", "btnOK", "btnCancel"})
    if (TBitBtn* b = Button(view, name); b != nullptr && b->Visible()) shown.push_back(b);
  std::sort(shown.begin(), shown.end(), [](TBitBtn* a, TBitBtn* b) { return a->Left() < b->Left(); });
  std::string text;
  for (TBitBtn* b : shown) text += (text.empty() ? "" : " ") + b->Name();
  return text;
}

// Same setup as the record view fixture but with four customer records, so the split view's grid
// has rows to show beyond the current one.
class ViewsDb : public navtest::NavDb {
protected:
  void SetUp() override {
    navtest::NavDb::SetUp();
    if (IsSkipped()) return;
    fForm = fUi->Keep(new navtest::TTestNpForm(nullptr));
    fForm->SetBounds(50, 50, 640, 400);
    Application->SetMainForm(fForm);
    fTable = Customers("customer", 4);
    fSource = new TDataSource(fForm);
    fSource->SetDataSet(fTable);
    fPanel = new TNavPanel(fForm);
    fPanel->SetParent(fForm);
    fPanel->SetHeight(30);
    fOwner = new TComponent(fForm);
    fForm->Show();
    input::Settle();
  }

  int ViewsOwned() const {
    int n = 0;
    for (int i = 0; i < fOwner->ComponentCount(); ++i)
      if (fOwner->Components(i)->InheritsFrom(TnpAutoForm::StaticClass())) ++n;
    return n;
  }

  // Yields null when the shown view is not a split view, so callers assert on the result before
  // using it.
  TkivnfDataSourceEditSplit* OpenSplit() {
    TnpAutoForm* view = fPanel->ShowDataSource(fOwner, fSource, npvSplit, pfsNormal, false, 0, nullptr);
    input::Settle();
    return dynamic_cast<TkivnfDataSourceEditSplit*>(view);
  }

  navtest::TTestNpForm* fForm = nullptr;
  TTable* fTable = nullptr;
  TDataSource* fSource = nullptr;
  TNavPanel* fPanel = nullptr;
  TComponent* fOwner = nullptr;
};

INSTANTIATE_TEST_SUITE_P(Drivers, ViewsDb, testing::ValuesIn(dbtest::TestDrivers()));

TEST_P(ViewsDb, TheSplitViewStacksTheEditWindowOverTheGridOfTheSameSource) {
  int created = 0;
  TnpAutoForm* opened =
      fPanel->ShowDataSource(fOwner, fSource, npvSplit, pfsNormal, false, 0, [&](TnpAutoForm*) { ++created; });
  input::Settle();
  auto* view = dynamic_cast<TkivnfDataSourceEditSplit*>(opened);
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(created, 1);
  EXPECT_TRUE(view->Visible());
  EXPECT_EQ(view->Owner(), fOwner);
  EXPECT_EQ(view->Caption(), "customer - Browse");
  EXPECT_EQ(fPanel->DataSource(), fSource);
  EXPECT_EQ(view->Width(), 491);
  EXPECT_EQ(view->Height(), 288);
  EXPECT_EQ(Row(view), "btnClose");

  TBiSplit* split = view->BiSplit1;
  EXPECT_EQ(split->Align(), alClient);
  EXPECT_EQ(split->Layout(), bslHorz);
  EXPECT_EQ(split->BevelOuter(), bvLowered);
  EXPECT_EQ(split->BorderStyle(), bsNone);
  // The bar starts at 113 and scales with the height, so its share of the split is kept when the
  // view resizes.
  EXPECT_EQ(split->SplitVPos(), 113);
  EXPECT_TRUE(split->SplitVScaled());
  // The split fills the client area above the button row, so its height is the client height minus
  // the row height.
  EXPECT_EQ(split->Height(), view->ClientHeight() - view->pnlButtons->Height());

  TDBEditWin* edit = view->DBEditWin1;
  EXPECT_EQ(edit->Parent(), split->GetPane(0));
  EXPECT_EQ(edit->Align(), alClient);
  EXPECT_EQ(edit->DataSource(), fSource);
  EXPECT_FALSE(edit->ReadOnly());
  EXPECT_EQ(edit->EditColor(), clWindow);
  EXPECT_EQ(edit->PopupFormStyle(), pfsNormal);
  EXPECT_EQ(edit->FieldReadOnly(), (TReadOnlyFieldOptions{rofEditReadOnly, rofEditColor}));
  EXPECT_EQ(edit->LabelOffsetV(), 2);
  EXPECT_EQ(edit->LabelHeight(), 16);
  EXPECT_EQ(edit->LabelWidth(), 80);
  EXPECT_EQ(edit->LayoutEdit(), leHorz);
  EXPECT_EQ(edit->MarginLeft(), 5);
  EXPECT_EQ(edit->MarginTop(), 10);
  EXPECT_EQ(edit->MaxWidth(), 550);
  // Shown, the edit window has handed the focus to its first editor.
  EXPECT_TRUE(edit->ContainsControl(view->ActiveControl()));
  // The edit window shows the current record, the grid all of them.
  ASSERT_EQ(edit->FieldCount(), 3);
  // Field index 1 is the name editor; it shows "Name 1" on the first record and follows the table
  // to "Name 2" after Next, while the grid shares the same source.
  EXPECT_EQ(edit->GetFieldEdit(1)->Text(), "Name 1");
  TDBGrid* grid = view->DBGrid1;
  EXPECT_EQ(grid->Parent(), split->GetPane(1));
  EXPECT_EQ(grid->DataSource(), fSource);
  EXPECT_FALSE(grid->ReadOnly());
  EXPECT_EQ(grid->BorderStyle(), bsNone);
  fTable->Next();
  input::Settle();
  EXPECT_EQ(edit->GetFieldEdit(1)->Text(), "Name 2");

  // The bar keeps its share of the height when the view grows.
  const int32_t before = split->Height();
  // Growing the view by exactly the split's height doubles the split, since the button row keeps
  // its height; the bar then lands at about 2 × 113 = 226, within one pixel for rounding.
  view->SetHeight(view->Height() + before);
  input::Settle();
  EXPECT_EQ(split->Height(), 2 * before);
  EXPECT_NEAR(split->SplitVPos(), 226, 1);

  input::ClickControl(view->btnClose, 5, 5);
  input::Settle();
  navtest::ProcessReleases();
  EXPECT_EQ(ViewsOwned(), 0);
}

TEST_P(ViewsDb, TheSplitViewBindsReadOnlyToBothPanes) {
  auto* view = new TkivnfDataSourceEditSplit(fOwner, fPanel, fSource, pfsStayOnTop, true, false, 0, nullptr);
  EXPECT_TRUE(view->ReadOnly());
  EXPECT_TRUE(view->DBEditWin1->ReadOnly());
  EXPECT_TRUE(view->DBGrid1->ReadOnly());
  EXPECT_EQ(view->DBEditWin1->PopupFormStyle(), pfsStayOnTop);
  EXPECT_EQ(view->FormStyle(), fsStayOnTop);
  delete view;
  EXPECT_EQ(ViewsOwned(), 0);
}

TEST_P(ViewsDb, ActivatingTheSplitViewWhileTheSplitHasTheFocusFocusesTheEditWindow) {
  TkivnfDataSourceEditSplit* view = OpenSplit();
  ASSERT_NE(view, nullptr);
  // The split is made a tab stop only so it can take the focus for this test.
  view->BiSplit1->SetTabStop(true);
  view->BiSplit1->SetFocus();
  input::Settle();
  ASSERT_TRUE(view->BiSplit1->Focused());
  // Away to the main form and back.
  fForm->SetFocus();
  input::Settle();
  ASSERT_NE(Screen->ActiveForm(), view);
  // A click on the bare button row activates the view without focusing anything.
  input::ClickControl(view->pnlButtons, 5, 5);
  input::Settle();
  EXPECT_EQ(Screen->ActiveForm(), view);
  EXPECT_FALSE(view->BiSplit1->Focused());
  ASSERT_NE(Screen->ActiveControl(), nullptr);
  EXPECT_TRUE(Screen->ActiveControl() == view->DBEditWin1 || view->DBEditWin1->ContainsControl(Screen->ActiveControl()))
      << Screen->ActiveControl()->Name();
  // A control of a pane other than the split keeps the focus it has.
  view->DBGrid1->SetFocus();
  fForm->SetFocus();
  input::Settle();
  input::ClickControl(view->pnlButtons, 5, 5);
  input::Settle();
  EXPECT_TRUE(view->DBGrid1->Focused() || view->DBGrid1->ContainsControl(Screen->ActiveControl()));
  delete view;
}

// Built with pfsModal and run through ExecModal directly, so the handler must put the table into
// edit itself; OK posts the new name, Cancel restores the old one.
TEST_P(ViewsDb, TheSplitViewRunsModallyPostingOnOkAndCancellingOtherwise) {
  int id = 0;
  for (bool ok : {true, false}) {
    SCOPED_TRACE(ok ? "OK" : "Cancel");
    fTable->First();
    const std::string was = fTable->FieldByName("Name")->AsString();
    const std::string name = "Split " + std::to_string(++id);
    auto* view = new TkivnfDataSourceEditSplit(fOwner, fPanel, fSource, pfsModal, false, true, 0, nullptr);
    Automation().OnModalForm("TkivnfDataSourceEditSplit", [&](TCustomForm& form) {
      auto& split = static_cast<TkivnfDataSourceEditSplit&>(form);
      EXPECT_EQ(Row(&split), "btnOK btnCancel");
      fTable->Edit();
      fTable->FieldByName("Name")->SetAsString(name);
      input::ClickControl(ok ? split.btnOK : split.btnCancel, 5, 5);
      input::Settle();
    });
    EXPECT_EQ(view->ExecModal(nullptr), ok ? mrOk : mrCancel);
    EXPECT_EQ(fTable->State(), dsBrowse);
    fTable->First();
    EXPECT_EQ(fTable->FieldByName("Name")->AsString(), ok ? name : was);
    navtest::ProcessReleases();
    EXPECT_EQ(ViewsOwned(), 0);
  }
}

// Under afcDataSetState the caption tracks the state, so it changes after Edit; afcDataSet shows
// only the table name; afcNoChange keeps the caption from the view's resource. Cancel returns the
// table to browse before the next case.
TEST_P(ViewsDb, EveryViewKeepsItsResourceCaptionOnlyWithNoChange) {
  for (const TViewKind& kind : ViewKinds()) {
    SCOPED_TRACE(kind.Class);
    struct Case {
      TnpAutoFormCaptionStyle Style;
      std::string Caption;
    };
    for (const Case& c : {Case{afcDataSetState, "customer - Browse"}, Case{afcDataSet, "customer"},
                          Case{afcNoChange, kind.ResourceCaption}}) {
      SCOPED_TRACE(std::to_string(c.Style));
      TnpAutoForm* view = kind.Make(fOwner, fPanel, fSource, pfsNormal, false, 0, c.Style);
      EXPECT_STREQ(view->ClassName(), kind.Class);
      EXPECT_EQ(view->CaptionStyle(), c.Style);
      EXPECT_EQ(view->Caption(), c.Caption);
      // Only the state caption follows the data source.
      fTable->Edit();
      EXPECT_EQ(view->Caption(), c.Style == afcDataSetState ? "customer- Edit" : c.Caption);
      fTable->Cancel();
      delete view;
    }
  }
  EXPECT_EQ(ViewsOwned(), 0);
}

// Every view kind must give the same row for each style, read-only flag and help context, with 77
// by 27 buttons placed 5 pixels apart from the right.
TEST_P(ViewsDb, EveryViewShowsTheButtonsOfItsStylePlacedFromTheRight) {
  struct Case {
    TkivPopupFormStyle Style;
    bool ReadOnly;
    int32_t Help;
    const char* Row;
  };
  const Case cases[] = {
      {pfsNormal, false, 0, "btnClose"},
      {pfsStayOnTop, true, 0, "btnClose"},
      {pfsNormal, false, 31, "btnClose btnHelp"},
      {pfsModal, false, 0, "btnOK btnCancel"},
      {pfsModal, false, 31, "btnOK btnCancel btnHelp"},
      {pfsModal, true, 0, "btnClose"},
      {pfsMDIChild, false, 31, "(no row)"},
  };
  for (const TViewKind& kind : ViewKinds()) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(kind.Class) + " style " + std::to_string(c.Style) + (c.ReadOnly ? " read-only" : "") +
                   " help " + std::to_string(c.Help));
      TnpAutoForm* view = kind.Make(fOwner, fPanel, fSource, c.Style, c.ReadOnly, c.Help, afcDataSetState);
      EXPECT_EQ(Row(view), c.Row);
      EXPECT_EQ(view->ReadOnly(), c.ReadOnly);
      if (c.Style != pfsMDIChild) {
        auto* row = view->FindComponentOf<TPanel>("pnlButtons");
        // With a 480 wide row, the first visible button ends at 475; if it is Help at 398, the
        // next must end at 393.
        int32_t right = row->Width() - 5;
        for (const char* name : {"btnHelp", "btnClose", "btnCancel", "btnOK"}) {
          TBitBtn* b = Button(view, name);
          if (!b->Visible()) continue;
          EXPECT_EQ(b->Width(), 77);
          EXPECT_EQ(b->Height(), 27);
          EXPECT_EQ(b->Left() + b->Width(), right) << name;
          right = b->Left() - 5;
        }
      }
      delete view;
    }
  }
  EXPECT_EQ(ViewsOwned(), 0);
}

TEST_P(ViewsDb, TheHelpButtonOfEveryViewAsksForTheViewsHelpContext) {
  // Pre-incremented per kind, so the four views ask for contexts 71 to 74 and each check tells the
  // kinds apart.
  int32_t help = 70;
  for (const TViewKind& kind : ViewKinds()) {
    SCOPED_TRACE(kind.Class);
    TnpAutoForm* view = kind.Make(fOwner, fPanel, fSource, pfsNormal, false, ++help, afcDataSetState);
    view->Show();
    input::Settle();
    const size_t asked = Application->HelpContexts().size();
    // Help must add exactly one entry to the application's list of requested contexts, carry this
    // view's context, and leave the view open.
    input::ClickControl(Button(view, "btnHelp"), 5, 5);
    input::Settle();
    ASSERT_EQ(Application->HelpContexts().size(), asked + 1);
    EXPECT_EQ(Application->HelpContexts().back(), help);
    EXPECT_TRUE(view->Visible());
    delete view;
  }
}

}  // namespace
