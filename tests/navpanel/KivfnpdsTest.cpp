// The record view of a data source and the panel's ShowDataSource and
// ShowModalDataSource, on the local store and the server: the binding and
// button row of each style, the place of the buttons, closing that frees the
// view, the modal view answered with OK and Cancel after each action, the
// checks that refuse a data source, and the errors that leave no view behind.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "NavTestSupport.h"
#include "grids/Kivedwin.h"
#include "grids/Kivhgrid.h"
#include "navpanel/Kivfnpdg.h"
#include "navpanel/Kivfnpds.h"
#include "navpanel/Kivfnphg.h"
#include "platform/db/Fields.h"
#include "platform/db/Table.h"
#include "platform/dbctrls/DBGrids.h"
#include "platform/stdctrls/Buttons.h"
#include "platform/stdctrls/ExtCtrls.h"
#include "platform/ui/Application.h"
#include "platform/ui/Automation.h"
#include "platform/ui/Input.h"

using namespace plat;
using namespace kiv;

namespace {

class RecViewDb : public navtest::NavDb {
protected:
  // When the base fixture skips the test, SetUp returns before building anything, so every field
  // stays null and no test body should touch them.
  void SetUp() override {
    navtest::NavDb::SetUp();
    if (IsSkipped()) return;
    fForm = fUi->Keep(new navtest::TTestNpForm(nullptr));
    fForm->SetBounds(50, 50, 640, 400);
    Application->SetMainForm(fForm);
    // Three customer records back every test; fSource is bound to this table, and the views opened
    // in the tests show it under the caption prefix "customer".
    fTable = Customers("customer", 3);
    fSource = new TDataSource(fForm);
    fSource->SetDataSet(fTable);
    fPanel = new TNavPanel(fForm);
    fPanel->SetParent(fForm);
    fPanel->SetHeight(30);
    // Views are given this bare component as owner instead of the form, so ViewsOwned counts only
    // views and a view that is not freed shows up as a count above zero.
    fOwner = new TComponent(fForm);
    // The main form is shown and the event queue settled before any view opens, so views open over
    // a visible main form.
    fForm->Show();
    input::Settle();
  }

  // Counts the owner's children that inherit TnpAutoForm; a closed view that is only hidden still
  // counts, so zero means the view was really freed.
  int ViewsOwned() const {
    int n = 0;
    for (int i = 0; i < fOwner->ComponentCount(); ++i)
      if (fOwner->Components(i)->InheritsFrom(TnpAutoForm::StaticClass())) ++n;
    return n;
  }

  // The visible buttons of the row, left to right.
  static std::string Row(TkivnfDataSourceEditRec* view) {
    // Only the four row buttons are considered; the invisible ones are dropped before sorting, so
    // the text lists what a user sees.
    std::vector<TBitBtn*> shown;
    for (TBitBtn* b : {view->btnHelp, view->btnClose, view->btnOK, view->btnCancel})
      if (b->Visible()) shown.push_back(b);
    // Sorting by Left gives screen order, not declaration order; e.g. OK at 240 and Cancel at 325
    // give "btnOK btnCancel".
    std::sort(shown.begin(), shown.end(), [](TBitBtn* a, TBitBtn* b) { return a->Left() < b->Left(); });
    std::string row;
    for (TBitBtn* b : shown) row += (row.empty() ? "" : " ") + b->Name();
    // A hidden button panel reports "(no row)" whatever the buttons' own Visible flags say, since
    // those buttons are not on screen.
    return view->pnlButtons->Visible() ? row : "(no row)";
  }

  navtest::TTestNpForm* fForm = nullptr;
  TTable* fTable = nullptr;
  TDataSource* fSource = nullptr;
  TNavPanel* fPanel = nullptr;
  TComponent* fOwner = nullptr;
};

INSTANTIATE_TEST_SUITE_P(Drivers, RecViewDb, testing::ValuesIn(dbtest::TestDrivers()));

// Modal and writable gives OK and Cancel; modal but read-only falls back to Close; a non-zero help
// context adds Help at the right end; an MDI child hides the whole row.
TEST_P(RecViewDb, TheButtonRowFollowsStyleReadOnlyAndHelpContextPlacedFromTheRight) {
  struct Case {
    TkivPopupFormStyle Style;
    bool ReadOnly;
    int32_t Help;
    const char* Row;
  };
  const Case cases[] = {
      {pfsNormal, false, 0, "btnClose"},
      {pfsStayOnTop, false, 0, "btnClose"},
      {pfsNormal, true, 12, "btnClose btnHelp"},
      {pfsModal, false, 0, "btnOK btnCancel"},
      {pfsModal, false, 12, "btnOK btnCancel btnHelp"},
      {pfsModal, true, 0, "btnClose"},
      {pfsMDIChild, false, 12, "(no row)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.Style) + (c.ReadOnly ? " read-only" : "") + " help " + std::to_string(c.Help));
    std::vector<TnpAutoForm*> created;
    // The created callback must fire exactly once, during construction, with the new view, which
    // is why the vector is compared right after the constructor returns.
    auto* view = new TkivnfDataSourceEditRec(fOwner, fPanel, fSource, c.Style, c.ReadOnly, true, c.Help,
                                             [&](TnpAutoForm* sender) { created.push_back(sender); });
    EXPECT_EQ(created, std::vector<TnpAutoForm*>{view});
    EXPECT_EQ(view->DBEditWin1->DataSource(), fSource);
    EXPECT_EQ(view->DBEditWin1->ReadOnly(), c.ReadOnly);
    EXPECT_EQ(view->DBEditWin1->PopupFormStyle(), c.Style);
    EXPECT_EQ(view->ActiveControl(), view->DBEditWin1);
    // Every style opens at the same 491 by 288 size, whatever the row holds.
    EXPECT_EQ(view->Width(), 491);
    EXPECT_EQ(view->Height(), 288);
    EXPECT_EQ(Row(view), c.Row);
    if (c.Style != pfsMDIChild) {
      // The rightmost button ends 5 pixels inside the row, 5 pixels apart.
      // A narrower view narrows its bottom row, which places them again.
      view->Show();
      view->SetWidth(420);
      input::Settle();
      // The row is narrower than the view's outer width, which confirms it follows the client area
      // and that its buttons moved.
      ASSERT_LT(view->pnlButtons->Width(), 420);
      int32_t right = view->pnlButtons->Width() - 5;
      // Walked from the right end: Help, Close, Cancel, OK; hidden ones are skipped and do not
      // leave a gap.
      std::vector<TBitBtn*> order = {view->btnHelp, view->btnClose, view->btnCancel, view->btnOK};
      for (TBitBtn* b : order) {
        if (!b->Visible()) continue;
        // Each button's right edge must meet the running edge, which then moves to 5 pixels left
        // of that button; with a 400 wide row, Help ends at 395, and if it starts at 318 the next
        // button must end at 313.
        EXPECT_EQ(b->Left() + b->Width(), right) << b->Name();
        right = b->Left() - 5;
      }
    }
    // Deleting the view directly must also remove it from its owner, which the zero count after
    // the loop confirms.
    delete view;
  }
  EXPECT_EQ(ViewsOwned(), 0);
}

// The panel starts bound to another source with AutoDataSource off; showing a view rebinds the
// panel to the shown source and turns AutoDataSource back on.
TEST_P(RecViewDb, ShowDataSourceOpensTheRecordViewFollowsItsSourceAndClosingFreesIt) {
  auto* other = new TDataSource(fForm);
  other->SetDataSet(fTable);
  fPanel->SetDataSource(other);
  fPanel->SetAutoDataSource(false);
  TnpAutoForm* view = fPanel->ShowDataSource(fOwner, fSource, npvRecord, pfsNormal, false, 0, nullptr);
  input::Settle();
  ASSERT_NE(view, nullptr);
  EXPECT_TRUE(view->InheritsFrom(TkivnfDataSourceEditRec::StaticClass()));
  EXPECT_TRUE(view->Visible());
  EXPECT_EQ(view->Owner(), fOwner);
  // The caption combines the table name with the dataset state, here browse.
  EXPECT_EQ(view->Caption(), "customer - Browse");
  EXPECT_TRUE(fPanel->AutoDataSource());
  EXPECT_EQ(fPanel->DataSource(), fSource);
  EXPECT_EQ(ViewsOwned(), 1);
  auto* rec = static_cast<TkivnfDataSourceEditRec*>(view);
  // Close only hides the view and queues its release; the count drops to zero only after
  // ProcessReleases runs the queued frees.
  input::ClickControl(rec->btnClose, 5, 5);
  input::Settle();
  navtest::ProcessReleases();
  EXPECT_EQ(ViewsOwned(), 0);
}

// An OK on append or insert adds one record; an OK on edit renames the first record; Cancel leaves
// the count and the name as they were, and the panel's binding is never changed.
TEST_P(RecViewDb, TheModalRecordViewPostsOnOkAndLeavesNothingOnCancel) {
  struct Case {
    TnpModalFormAction Action;
    bool Ok;
  };
  // Pre-incremented per case, so each case writes a fresh Id and name, 101 for the first case, and
  // a record left over from an earlier case cannot match a later one.
  int id = 100;
  for (const Case& c : {Case{mfaAppend, true}, Case{mfaAppend, false}, Case{mfaEdit, true}, Case{mfaEdit, false},
                        Case{mfaInsert, true}}) {
    SCOPED_TRACE(std::to_string(c.Action) + (c.Ok ? " OK" : " Cancel"));
    fTable->First();
    const int before = fTable->RecordCount();
    const std::string firstName = fTable->FieldByName("Name")->AsString();
    const std::string newName = "Changed " + std::to_string(++id);
    TDataSource* panelSource = fPanel->DataSource();
    const bool autoSource = fPanel->AutoDataSource();
    // The handler runs while the modal view is open and the table is already in the action's
    // state, so fields are set straight on the table; only a new record gets an Id.
    Automation().OnModalForm("TkivnfDataSourceEditRec", [&](TCustomForm& form) {
      auto& rec = static_cast<TkivnfDataSourceEditRec&>(form);
      EXPECT_EQ(Row(&rec), "btnOK btnCancel");
      if (c.Action != mfaEdit) fTable->FieldByName("Id")->SetAsInteger(id);
      fTable->FieldByName("Name")->SetAsString(newName);
      input::ClickControl(c.Ok ? rec.btnOK : rec.btnCancel, 5, 5);
      input::Settle();
    });
    int32_t shown = 0;
    // The result is both returned and passed to the after-show callback; the two must agree.
    const int32_t result = fPanel->ShowModalDataSource(fOwner, fSource, false, 0, c.Action, true, nullptr,
                                                       [&](TForm*, int32_t modalResult) { shown = modalResult; });
    EXPECT_EQ(result, c.Ok ? mrOk : mrCancel);
    EXPECT_EQ(shown, result);
    // Either answer returns the table to browse: OK posts the record, Cancel cancels it.
    EXPECT_EQ(fTable->State(), dsBrowse);
    // With three records before, an OK on append or insert expects four; edit and Cancel expect
    // three.
    EXPECT_EQ(fTable->RecordCount(), before + (c.Ok && c.Action != mfaEdit ? 1 : 0));
    fTable->First();
    EXPECT_EQ(fTable->FieldByName("Name")->AsString(), c.Ok && c.Action == mfaEdit ? newName : firstName);
    // The panel's own source is not touched by a modal view.
    EXPECT_EQ(fPanel->DataSource(), panelSource);
    EXPECT_EQ(fPanel->AutoDataSource(), autoSource);
    // Modal views are released through the same queue, so the count is read only after it is
    // processed.
    navtest::ProcessReleases();
    EXPECT_EQ(ViewsOwned(), 0);
  }
}

// The source checks come first: nil source, then nil dataset, then inactive dataset, then a
// read-only view with an editing action; each raises ENavPanelException before any view is built.
TEST_P(RecViewDb, BadSourcesAndActionsRaiseBeforeAnyViewExists) {
  auto* noSet = new TDataSource(fForm);
  auto* closed = new TDataSource(fForm);
  // The table is never opened, which is what makes this source's dataset inactive; it is deleted
  // by hand at the end.
  TTable* closedTable = NewTable("customer");
  closed->SetDataSet(closedTable);
  struct Case {
    TDataSource* Source;
    bool ReadOnly;
    TnpModalFormAction Action;
    const char* Text;
  };
  const Case cases[] = {
      {nullptr, false, mfaNone, "datasource nil"},
      {noSet, false, mfaNone, "dataset nil"},
      {closed, false, mfaNone, "dataset inactive"},
      {fSource, true, mfaEdit, "Invalid action for read only view of dataset"},
      {fSource, true, mfaAppend, "Invalid action for read only view of dataset"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Text);
    try {
      fPanel->ShowModalDataSource(fOwner, c.Source, c.ReadOnly, 0, c.Action, true, nullptr, nullptr);
      ADD_FAILURE() << "no error";
    } catch (const ENavPanelException& e) {
      EXPECT_EQ(std::string(e.Message()), c.Text);
    }
    // ShowDataSource takes no action, so it is checked only against the three source cases, where
    // it must raise the same messages as the modal call.
    if (c.Action == mfaNone) {
      try {
        fPanel->ShowDataSource(fOwner, c.Source, npvRecord, pfsNormal, false, 0, nullptr);
        ADD_FAILURE() << "no error";
      } catch (const ENavPanelException& e) {
        EXPECT_EQ(std::string(e.Message()), c.Text);
      }
    }
    EXPECT_EQ(ViewsOwned(), 0);
  }
  delete closedTable;
}

// A refusing BeforeEdit or BeforeInsert makes the action fail inside the modal call; the exception
// must come out, the view must be freed at once, and the table must stay in browse.
TEST_P(RecViewDb, AFailingActionOrModalRunFreesTheViewAndCancels) {
  TDataSetNotifyEvent refuse = [](TDataSet*) { throw EDatabaseError("refused"); };
  struct Case {
    const char* What;
    TnpModalFormAction Action;
  };
  for (const Case& c :
       {Case{"edit refused", mfaEdit}, Case{"append refused", mfaAppend}, Case{"insert refused", mfaInsert}}) {
    SCOPED_TRACE(c.What);
    // Append and insert both go through BeforeInsert, so only edit installs the handler on
    // BeforeEdit; the other handler is cleared so the previous case cannot leak into this one.
    fTable->SetBeforeEdit(c.Action == mfaEdit ? refuse : nullptr);
    fTable->SetBeforeInsert(c.Action != mfaEdit ? refuse : nullptr);
    // The view hooks the source's state change event while it lives; the saved handler shows that
    // freeing the view hands the event back.
    TNotifyEvent kept = fSource->OnStateChange();
    EXPECT_THROW(fPanel->ShowModalDataSource(fOwner, fSource, false, 0, c.Action, true, nullptr, nullptr),
                 EDatabaseError);
    // Freed at once: no hidden view, and the source's handler is its own again.
    EXPECT_EQ(ViewsOwned(), 0);
    EXPECT_EQ(fSource->OnStateChange(), kept);
    EXPECT_EQ(fTable->State(), dsBrowse);
  }
  fTable->SetBeforeEdit(nullptr);
  fTable->SetBeforeInsert(nullptr);
  // A modal run whose event raises: the record is cancelled and the view released.
  const int before = fTable->RecordCount();
  // The modal run answers OK at once, so the failure comes only from the after-show callback; the
  // appended record must be cancelled and not posted, keeping the count unchanged.
  Automation().OnModalForm("TkivnfDataSourceEditRec", [](TCustomForm& form) { form.SetModalResult(mrOk); });
  EXPECT_THROW(fPanel->ShowModalDataSource(fOwner, fSource, false, 0, mfaAppend, true, nullptr,
                                           [](TForm*, int32_t) { throw EDatabaseError("after show"); }),
               EDatabaseError);
  EXPECT_EQ(fTable->State(), dsBrowse);
  EXPECT_EQ(fTable->RecordCount(), before);
  navtest::ProcessReleases();
  EXPECT_EQ(ViewsOwned(), 0);
}

// Non-read-only record views are covered above, so only the read-only record view is checked here
// next to both grid kinds in both modes.
TEST_P(RecViewDb, EachViewOpensModelesslyBoundToItsSourceAndTheGridsRefuseAModalRun) {
  struct Case {
    TnpDataView View;
    bool ReadOnly;
    const char* Class;
  };
  const Case cases[] = {
      {npvGrid, false, "TkivnfDataSourceEditGrid"},   {npvGrid, true, "TkivnfDataSourceEditGrid"},
      {npvHGrid, false, "TkivnfDataSourceEditHGrid"}, {npvHGrid, true, "TkivnfDataSourceEditHGrid"},
      {npvRecord, true, "TkivnfDataSourceEditRec"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.Class) + (c.ReadOnly ? " read-only" : ""));
    int created = 0;
    TnpAutoForm* view =
        fPanel->ShowDataSource(fOwner, fSource, c.View, pfsNormal, c.ReadOnly, 0, [&](TnpAutoForm*) { ++created; });
    input::Settle();
    EXPECT_EQ(created, 1);
    EXPECT_EQ(std::string(view->ClassName()), c.Class);
    EXPECT_TRUE(view->Visible());
    EXPECT_EQ(view->ReadOnly(), c.ReadOnly);
    EXPECT_EQ(view->Caption(), "customer - Browse");
    TPanel* row = nullptr;
    TBitBtn* close = nullptr;
    if (auto* g = dynamic_cast<TkivnfDataSourceEditGrid*>(view)) {
      EXPECT_EQ(g->DBGrid1->DataSource(), fSource);
      EXPECT_EQ(g->DBGrid1->ReadOnly(), c.ReadOnly);
      EXPECT_EQ(g->ActiveControl(), g->DBGrid1);
      row = g->pnlButtons;
      close = g->btnClose;
      EXPECT_FALSE(g->btnOK->Visible());
    } else if (auto* h = dynamic_cast<TkivnfDataSourceEditHGrid*>(view)) {
      EXPECT_EQ(h->HDBGrid1->DataSource(), fSource);
      EXPECT_EQ(h->HDBGrid1->ReadOnly(), c.ReadOnly);
      // The horizontal grid opens with three columns, titles right-justified and word wrap on.
      EXPECT_EQ(h->HDBGrid1->NumCols(), 3);
      EXPECT_EQ(h->HDBGrid1->AlignTitles(), taRightJustify);
      EXPECT_TRUE(h->HDBGrid1->Options().Contains(hdgWordWrap));
      EXPECT_EQ(h->ActiveControl(), h->HDBGrid1);
      row = h->pnlButtons;
      close = h->btnClose;
    } else {
      auto* r = static_cast<TkivnfDataSourceEditRec*>(view);
      row = r->pnlButtons;
      close = r->btnClose;
    }
    EXPECT_TRUE(row->Visible());
    EXPECT_TRUE(close->Visible());
    // Grid views raise "Function not Supported" from ExecModal; the view stays open and owned,
    // which the count of one below confirms.
    if (c.View != npvRecord) {
      try {
        view->ExecModal(nullptr);
        ADD_FAILURE() << "no error";
      } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "Function not Supported");
      }
    }
    EXPECT_EQ(ViewsOwned(), 1);
    // Closing through the row's Close button frees the view after the queued releases are
    // processed, the same as for the record view.
    input::ClickControl(close, 5, 5);
    input::Settle();
    navtest::ProcessReleases();
    EXPECT_EQ(ViewsOwned(), 0);
  }
  // A grid view as an MDI child has no button row.
  auto* mdi = new TkivnfDataSourceEditGrid(fOwner, fPanel, fSource, pfsMDIChild, false, false, 5, nullptr);
  EXPECT_FALSE(mdi->pnlButtons->Visible());
  delete mdi;
}

}  // namespace
