// The data-source edit button on a navigation panel: the coupled DataView,
// ModalAction and ReadOnly setters, the modeless view a click opens and a
// second click brings forward, BeforeShowForm, the modal record view, the
// application views named by FormName and their errors.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "NavTestSupport.h"
#include "controls/panels/Kivsplit.h"
#include "grids/Kivedwin.h"
#include "grids/Kivhgrid.h"
#include "navpanel/Kivfnpdg.h"
#include "navpanel/Kivfnpds.h"
#include "navpanel/Kivfnphg.h"
#include "navpanel/Kivfnpsg.h"
#include "navpanel/Kivnpedt.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Filer.h"
#include "platform/core/Stream.h"
#include "platform/core/TextForm.h"
#include "platform/db/Fields.h"
#include "platform/db/Table.h"
#include "platform/dbctrls/DBGrids.h"
#include "platform/stdctrls/Buttons.h"
#include "platform/ui/Application.h"
#include "platform/ui/Automation.h"
#include "platform/ui/Input.h"
#include "platform/ui/Screen.h"

using namespace plat;
using namespace kiv;

namespace {

// An application's own views.
class TCustomerView : public TkivnfDataSourceEditRec {
  // The class macro gives the view a class identity of its own, which FormName lookup and
  // ClassName in the tests rely on.
  KIV_CLASS(TCustomerView, TkivnfDataSourceEditRec)
public:
  using TkivnfDataSourceEditRec::TkivnfDataSourceEditRec;
};
class TCustomerGridView : public TkivnfDataSourceEditGrid {
  KIV_CLASS(TCustomerGridView, TkivnfDataSourceEditGrid)
public:
  using TkivnfDataSourceEditGrid::TkivnfDataSourceEditGrid;
};
KIV_IMPLEMENT_CLASS(TCustomerView)
KIV_IMPLEMENT_CLASS(TCustomerGridView)
// A view form put in the class registry without its builder.
class TUnbuiltView : public TkivnfDataSourceEditRec {
  // Registered below with RegisterClass only, not RegisterAutoForm, so the name resolves to a
  // class for which no builder exists.
  KIV_CLASS(TUnbuiltView, TkivnfDataSourceEditRec)
public:
  using TkivnfDataSourceEditRec::TkivnfDataSourceEditRec;
};
KIV_IMPLEMENT_CLASS(TUnbuiltView)

class SourceEditDb : public navtest::NavDb {
protected:
  // Fixture for the data-source button: a three-row customer table from the base fixture's
  // Customers, a panel with no source of its own yet, and the button bound straight to the source
  // and placed on the panel.
  void SetUp() override {
    navtest::NavDb::SetUp();
    if (IsSkipped()) return;
    // The registry is shared by the whole process while SetUp runs for every test and driver, so
    // the flag limits registration to the first SetUp.
    static bool registered = false;
    if (!registered) {
      registered = true;
      RegisterAutoForm<TCustomerView>();
      RegisterAutoForm<TCustomerGridView>();
      // Without a builder, this name reaches the clear refusal checked in the library-view test.
      RegisterClass(TUnbuiltView::StaticClass());
    }
    fForm = fUi->Keep(new navtest::TTestNpForm(nullptr));
    fForm->SetBounds(50, 50, 640, 400);
    Application->SetMainForm(fForm);
    fTable = Customers("customer", 3);
    fSource = new TDataSource(fForm);
    fSource->SetDataSet(fTable);
    fPanel = new TNavPanel(fForm);
    fPanel->SetParent(fForm);
    fPanel->SetHeight(30);
    // The panel gets no data source here; the click tests expect the panel to take the button's
    // source when a view opens.
    fButton = new TnpDataSourceEdit(fForm);
    fButton->SetName("DataSourceEdit");
    fButton->SetBounds(4, 2, 25, 25);
    fButton->SetDataSource(fSource);
    fButton->SetParent(fPanel);
    fForm->Show();
    input::Settle();
  }

  void Click() {
    input::ClickControl(fButton, 5, 5);
    input::Settle();
  }

  // Counts the button's owned components that derive from TnpAutoForm; views are owned by the
  // button, so zero means any view has been freed.
  int ViewsOwned() const {
    int n = 0;
    for (int i = 0; i < fButton->ComponentCount(); ++i)
      if (fButton->Components(i)->InheritsFrom(TnpAutoForm::StaticClass())) ++n;
    return n;
  }

  navtest::TTestNpForm* fForm = nullptr;
  TTable* fTable = nullptr;
  TDataSource* fSource = nullptr;
  TNavPanel* fPanel = nullptr;
  TnpDataSourceEdit* fButton = nullptr;
};

INSTANTIATE_TEST_SUITE_P(Drivers, SourceEditDb, testing::ValuesIn(dbtest::TestDrivers()));

// A plain test with no database: the setters of one button are called in turn, and after each the
// four coupled properties are read back.
TEST(SourceEdit, DataViewModalActionAndReadOnlyAreCoupled) {
  TnpDataSourceEdit button(nullptr);
  EXPECT_EQ(button.DataView(), npvGrid);
  EXPECT_EQ(button.ModalAction(), mfaNone);
  EXPECT_TRUE(button.ModalAutoPost());
  EXPECT_FALSE(button.ReadOnly());
  struct Step {
    std::function<void()> Do;
    TnpDataView View;
    TkivPopupFormStyle Style;
    TnpModalFormAction Action;
    bool ReadOnly;
  };
  // Traced: a modal style survives a later change of view only as long as the view is not changed
  // again, since going back to npvGrid and then to npvSplit resets the style to pfsNormal;
  // SetReadOnly(true) clears mfaEdit to mfaNone; mfaAppend clears ReadOnly; returning to mfaNone
  // gives ReadOnly back.
  const Step steps[] = {
      {[&] { button.SetDataView(npvRecord); }, npvRecord, pfsNormal, mfaNone, false},
      {[&] { button.SetPopupFormStyle(pfsModal); }, npvRecord, pfsModal, mfaNone, false},
      {[&] { button.SetDataView(npvGrid); }, npvGrid, pfsNormal, mfaNone, false},
      {[&] { button.SetPopupFormStyle(pfsModal); }, npvGrid, pfsModal, mfaNone, false},
      {[&] { button.SetModalAction(mfaEdit); }, npvGrid, pfsModal, mfaEdit, false},
      {[&] { button.SetReadOnly(true); }, npvGrid, pfsModal, mfaNone, true},
      {[&] { button.SetModalAction(mfaAppend); }, npvGrid, pfsModal, mfaAppend, false},
      {[&] { button.SetModalAction(mfaNone); }, npvGrid, pfsModal, mfaNone, true},
      {[&] { button.SetReadOnly(false); }, npvGrid, pfsModal, mfaNone, false},
      {[&] { button.SetDataView(npvSplit); }, npvSplit, pfsNormal, mfaNone, false},
  };
  int n = 0;
  for (const Step& s : steps) {
    SCOPED_TRACE("step " + std::to_string(++n));
    s.Do();
    EXPECT_EQ(button.DataView(), s.View);
    EXPECT_EQ(button.PopupFormStyle(), s.Style);
    EXPECT_EQ(button.ModalAction(), s.Action);
    EXPECT_EQ(button.ReadOnly(), s.ReadOnly);
  }
}

// The first click is cancelled by the handler and opens nothing; later clicks open the grid view,
// bring it back from minimised, and closing it frees it.
TEST_P(SourceEditDb, AClickOpensTheViewOnceBringsItBackAndClosingFreesIt) {
  EXPECT_TRUE(fPanel->AutoDataSource());
  int asked = 0;
  bool cancel = true;
  fButton->SetBeforeShowForm([&](TObject* sender, bool& c) {
    EXPECT_EQ(sender, fButton);
    ++asked;
    c = cancel;
  });
  Click();
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(ViewsOwned(), 0);
  cancel = false;
  Click();
  ASSERT_EQ(ViewsOwned(), 1);
  TnpAutoForm* view = fButton->Form();
  ASSERT_NE(view, nullptr);
  EXPECT_TRUE(view->InheritsFrom(TkivnfDataSourceEditGrid::StaticClass()));
  EXPECT_TRUE(view->Visible());
  // Opening the view gave the auto-source panel the button's source.
  EXPECT_EQ(fPanel->DataSource(), fSource);
  view->SetWindowState(wsMinimized);
  Click();
  EXPECT_EQ(ViewsOwned(), 1);
  EXPECT_EQ(fButton->Form(), view);
  EXPECT_EQ(view->WindowState(), wsNormal);
  input::ClickControl(static_cast<TkivnfDataSourceEditGrid*>(view)->btnClose, 5, 5);
  input::Settle();
  // Closing only releases the view; it is freed and leaves the button's list when the pending
  // releases are processed.
  navtest::ProcessReleases();
  EXPECT_EQ(ViewsOwned(), 0);
  EXPECT_FALSE(fButton->FormExists());
  EXPECT_EQ(fButton->Form(), nullptr);
  // Off a navigation panel the button does nothing.
  fButton->SetParent(fForm);
  Click();
  EXPECT_EQ(ViewsOwned(), 0);
  // Three asks in all: the cancelled click, the opening click and the bring-forward click; the
  // click off the panel adds none.
  EXPECT_EQ(asked, 3);
}

// npvHGrid is set, yet the modal style with an action opens the record view, which the automation
// handler matches by class name.
TEST_P(SourceEditDb, TheModalRecordViewKeepsItsResultWhateverDataViewSays) {
  fButton->SetDataView(npvHGrid);
  fButton->SetPopupFormStyle(pfsModal);
  fButton->SetModalAction(mfaAppend);
  const int before = fTable->RecordCount();
  for (bool ok : {false, true}) {
    SCOPED_TRACE(ok ? "OK" : "Cancel");
    // Runs while the modal record view is shown; mfaAppend has put the table into a new record, so
    // the fields set here go into it, and OK posts it because ModalAutoPost is on by default.
    Automation().OnModalForm("TkivnfDataSourceEditRec", [&](TCustomForm& form) {
      auto& rec = static_cast<TkivnfDataSourceEditRec&>(form);
      fTable->FieldByName("Id")->SetAsInteger(77);
      fTable->FieldByName("Name")->SetAsString("Modal");
      input::ClickControl(ok ? rec.btnOK : rec.btnCancel, 5, 5);
      input::Settle();
    });
    Click();
    EXPECT_EQ(fButton->ModalResult(), ok ? mrOk : mrCancel);
    // Cancel leaves the count unchanged; OK adds one record, e.g. 3 becomes 4.
    EXPECT_EQ(fTable->RecordCount(), before + (ok ? 1 : 0));
    // The button lets go of a modal view as soon as the modal run ends; freeing it waits for the
    // pending releases.
    EXPECT_EQ(fButton->Form(), nullptr);
    navtest::ProcessReleases();
    EXPECT_EQ(ViewsOwned(), 0);
  }
}

TEST_P(SourceEditDb, FormNameOpensTheRegisteredApplicationViewModelessAndModal) {
  // The button adds the T prefix: "CustomerView" finds TCustomerView.
  fButton->SetFormName("CustomerView");
  Click();
  ASSERT_EQ(ViewsOwned(), 1);
  EXPECT_STREQ(fButton->Form()->ClassName(), "TCustomerView");
  // Deleting the view outside the button clears the button's Form, so the button hears of its
  // view's destruction.
  delete fButton->Form();
  EXPECT_EQ(fButton->Form(), nullptr);
  fButton->SetDataView(npvRecord);
  fButton->SetPopupFormStyle(pfsModal);
  // The modal result the view ends with, here mrAbort, is what the button reports.
  Automation().OnModalForm("TCustomerView", [](TCustomForm& form) { form.SetModalResult(mrAbort); });
  Click();
  EXPECT_EQ(fButton->ModalResult(), mrAbort);
  EXPECT_EQ(fButton->Form(), nullptr);
  navtest::ProcessReleases();
  EXPECT_EQ(ViewsOwned(), 0);
  // A modal view that refuses the modal run is freed before the error passes on.
  fButton->SetFormName("CustomerGridView");
  try {
    fButton->ShowForm();
    ADD_FAILURE() << "no error";
  } catch (const Exception& e) {
    // The grid-based view raises this message when shown modally, and the button passes it on
    // after freeing the view.
    EXPECT_EQ(e.Message(), "Function not Supported");
  }
  EXPECT_EQ(ViewsOwned(), 0);
  EXPECT_EQ(fButton->Form(), nullptr);
  // Names of no class and of a class that is no view form.
  fButton->SetFormName("NoSuchView");
  // An unknown name raises the registry's own EClassNotFound, not the panel's exception.
  EXPECT_THROW(fButton->ShowForm(), EClassNotFound);
  // "DataSource" names a registered class that is no TnpAutoForm, so the button refuses it with
  // its own exception before making anything.
  fButton->SetFormName("DataSource");
  try {
    fButton->ShowForm();
    ADD_FAILURE() << "no error";
  } catch (const ENavPanelEditException& e) {
    EXPECT_EQ(e.Message(), "FormClass is not TnpAutoForm");
  }
  EXPECT_EQ(ViewsOwned(), 0);
}

// The library's four views are found by name just like application views, open bound to the
// button's source, and a name without a builder fails with a message saying what to do.
TEST_P(SourceEditDb, FormNameAlsoNamesTheLibraryViewsAndAViewWithoutBuilderIsRefusedClearly) {
  for (const char* name :
       {"kivnfDataSourceEditGrid", "kivnfDataSourceEditHGrid", "kivnfDataSourceEditRec", "kivnfDataSourceEditSplit"}) {
    SCOPED_TRACE(name);
    fButton->SetFormName(name);
    Click();
    ASSERT_EQ(ViewsOwned(), 1);
    // The class name is the given name with T in front, e.g. "kivnfDataSourceEditGrid" gives
    // "TkivnfDataSourceEditGrid".
    EXPECT_EQ(fButton->Form()->ClassName(), "T" + std::string(name));
    EXPECT_EQ(fButton->Form()->DataSource(), fSource);
    delete fButton->Form();
  }
  fButton->SetFormName("UnbuiltView");
  try {
    fButton->ShowForm();
    ADD_FAILURE() << "no error";
  } catch (const ENavPanelEditException& e) {
    EXPECT_EQ(e.Message(), "FormClass TUnbuiltView has no builder: register it with RegisterAutoForm");
  }
  EXPECT_EQ(ViewsOwned(), 0);
}

// The visible buttons of a view's row, left to right, or "(no row)".
std::string Row(TnpAutoForm* view) {
  // The helper assumes every view has a button panel named pnlButtons; a hidden panel means the
  // view has no row at all.
  auto* row = view->FindComponentOf<TPanel>("pnlButtons");
  if (!row->Visible()) return "(no row)";
  std::string text;
  std::vector<TBitBtn*> shown;
  for (const char* name : {"btnHelp", "btnClose", "btnOK", "btnCancel"})
    if (auto* b = view->FindComponentOf<TBitBtn>(name); b->Visible()) shown.push_back(b);
  std::sort(shown.begin(), shown.end(), [](TBitBtn* a, TBitBtn* b) { return a->Left() < b->Left(); });
  for (TBitBtn* b : shown) text += (text.empty() ? "" : " ") + b->Name();
  return text;
}

// The data controls of a view bound to `source` with `readOnly`, as "Name,Name".
std::string BoundData(TnpAutoForm* view, TDataSource* source, bool readOnly) {
  std::string names;
  auto add = [&](const std::string& name, bool bound) {
    if (bound) names += (names.empty() ? "" : ",") + name;
  };
  if (auto* g = view->FindComponentOf<TDBGrid>("DBGrid1"))
    add("DBGrid1", g->DataSource() == source && g->ReadOnly() == readOnly);
  if (auto* h = view->FindComponentOf<THDBGrid>("HDBGrid1"))
    add("HDBGrid1", h->DataSource() == source && h->ReadOnly() == readOnly);
  if (auto* e = view->FindComponentOf<TDBEditWin>("DBEditWin1"))
    add("DBEditWin1", e->DataSource() == source && e->ReadOnly() == readOnly);
  return names;
}

// Each of the four views, writable and read-only, opens with its own controls bound to the
// button's source, takes the button's help number, comes forward from behind the main form and
// from minimised, and is freed after Close.
TEST_P(SourceEditDb, EachDataViewOpensThroughAClickComesBackFromMinimisedAndClosingFreesIt) {
  struct Case {
    TnpDataView View;
    bool ReadOnly;
    int32_t Help;
    const char* Class;
    const char* Data;
    const char* Row;
  };
  // A read-only modeless view adds Help beside Close only because these rows also set a help
  // number; Close stands left of Help.
  const Case cases[] = {
      {npvGrid, false, 0, "TkivnfDataSourceEditGrid", "DBGrid1", "btnClose"},
      {npvHGrid, false, 0, "TkivnfDataSourceEditHGrid", "HDBGrid1", "btnClose"},
      {npvRecord, false, 0, "TkivnfDataSourceEditRec", "DBEditWin1", "btnClose"},
      {npvSplit, false, 0, "TkivnfDataSourceEditSplit", "DBGrid1,DBEditWin1", "btnClose"},
      {npvGrid, true, 12, "TkivnfDataSourceEditGrid", "DBGrid1", "btnClose btnHelp"},
      {npvHGrid, true, 12, "TkivnfDataSourceEditHGrid", "HDBGrid1", "btnClose btnHelp"},
      {npvRecord, true, 12, "TkivnfDataSourceEditRec", "DBEditWin1", "btnClose btnHelp"},
      {npvSplit, true, 12, "TkivnfDataSourceEditSplit", "DBGrid1,DBEditWin1", "btnClose btnHelp"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.Class) + (c.ReadOnly ? " read-only" : ""));
    fButton->SetDataView(c.View);
    fButton->SetReadOnly(c.ReadOnly);
    fButton->SetHelpContext(c.Help);
    // Clearing the panel's source before each click checks that opening the view hands the
    // button's source back to the panel.
    fPanel->SetDataSource(nullptr);
    Click();
    ASSERT_EQ(ViewsOwned(), 1);
    TnpAutoForm* view = fButton->Form();
    ASSERT_NE(view, nullptr);
    EXPECT_STREQ(view->ClassName(), c.Class);
    EXPECT_TRUE(view->Visible());
    EXPECT_EQ(view->DataSource(), fSource);
    // The view knows the panel it was opened from.
    EXPECT_EQ(view->NavPanel(), fPanel);
    EXPECT_EQ(view->HelpContext(), c.Help);
    EXPECT_EQ(BoundData(view, fSource, c.ReadOnly), c.Data);
    EXPECT_EQ(Row(view), c.Row);
    EXPECT_EQ(fPanel->DataSource(), fSource);
    EXPECT_EQ(Screen->ActiveForm(), view);
    // Behind the main form, a second click brings the same view forward ...
    fForm->SetFocus();
    input::Settle();
    ASSERT_NE(Screen->ActiveForm(), view);
    Click();
    EXPECT_EQ(fButton->Form(), view);
    EXPECT_EQ(Screen->ActiveForm(), view);
    // ... and minimised, it restores it.
    view->SetWindowState(wsMinimized);
    fForm->SetFocus();
    input::Settle();
    ASSERT_NE(Screen->ActiveForm(), view);
    Click();
    EXPECT_EQ(ViewsOwned(), 1);
    EXPECT_EQ(fButton->Form(), view);
    EXPECT_EQ(view->WindowState(), wsNormal);
    EXPECT_EQ(Screen->ActiveForm(), view);
    // The view's own Close button is used, and the release processed, so each row ends with no
    // view and the next row opens a fresh one.
    input::ClickControl(view->FindComponentOf<TBitBtn>("btnClose"), 5, 5);
    input::Settle();
    navtest::ProcessReleases();
    EXPECT_EQ(ViewsOwned(), 0);
    EXPECT_EQ(fButton->Form(), nullptr);
  }
}

// In the modal record view, OK and Cancel show when the view is writable, Help joins them when a
// help number is set, and a read-only view shows Close alone.
TEST_P(SourceEditDb, AModalClickShowsOkAndCancelOnlyOnAWritableView) {
  fButton->SetDataView(npvRecord);
  fButton->SetPopupFormStyle(pfsModal);
  struct Case {
    bool ReadOnly;
    TnpModalFormAction Action;
    int32_t Help;
    const char* Row;
  };
  // Worked rows: mfaEdit with no help gives "btnOK btnCancel"; a help number of 3 adds btnHelp to
  // the right; read-only with mfaNone gives "btnClose".
  for (const Case& c : {Case{false, mfaEdit, 0, "btnOK btnCancel"}, Case{false, mfaNone, 3, "btnOK btnCancel btnHelp"},
                        Case{true, mfaNone, 0, "btnClose"}}) {
    SCOPED_TRACE(c.Row);
    fButton->SetModalAction(c.Action);
    fButton->SetReadOnly(c.ReadOnly);
    fButton->SetHelpContext(c.Help);
    std::string row;
    Automation().OnModalForm("TkivnfDataSourceEditRec", [&](TCustomForm& form) {
      auto& view = static_cast<TnpAutoForm&>(form);
      row = Row(&view);
      EXPECT_EQ(view.ReadOnly(), c.ReadOnly);
      // Only mfaEdit puts the table into edit state before the view shows; with mfaNone it stays
      // in browse.
      EXPECT_EQ(fTable->State(), c.Action == mfaEdit ? dsEdit : dsBrowse);
      input::ClickControl(view.FindComponentOf<TBitBtn>(c.ReadOnly ? "btnClose" : "btnCancel"), 5, 5);
      input::Settle();
    });
    Click();
    EXPECT_EQ(row, c.Row);
    // Both Cancel and Close end the modal run with mrCancel, and the table is back in browse
    // either way.
    EXPECT_EQ(fButton->ModalResult(), mrCancel);
    EXPECT_EQ(fTable->State(), dsBrowse);
    navtest::ProcessReleases();
    EXPECT_EQ(ViewsOwned(), 0);
  }
}

// With an MDI main form and the pfsMDIChild style, each view opens as an MDI child and hides its
// button row even though a help number is set.
TEST_P(SourceEditDb, AsAnMdiChildTheViewHasNoButtonRow) {
  auto* main = fUi->Keep(new TForm(nullptr));
  main->SetFormStyle(fsMDIForm);
  main->SetBounds(0, 455, 800, 300);  // below the form with the button
  Application->SetMainForm(main);
  main->Show();
  input::Settle();
  fButton->SetPopupFormStyle(pfsMDIChild);
  for (TnpDataView view : {npvGrid, npvHGrid, npvRecord, npvSplit}) {
    SCOPED_TRACE(std::to_string(view));
    fButton->SetDataView(view);
    fButton->SetHelpContext(4);
    Click();
    ASSERT_EQ(ViewsOwned(), 1);
    TnpAutoForm* child = fButton->Form();
    EXPECT_EQ(child->FormStyle(), fsMDIChild);
    EXPECT_EQ(Row(child), "(no row)");
    // Closing the child and processing releases frees it, so each view type starts from no view.
    child->Close();
    input::Settle();
    navtest::ProcessReleases();
    EXPECT_EQ(ViewsOwned(), 0);
  }
  // The fixture's form becomes the main form again.
  Application->SetMainForm(fForm);
}

// A form whose handlers the two buttons name in a stream.
class TButtonsForm : public TForm {
  // A form class with published handlers, so that event properties pointing at its methods can be
  // written and read by name.
  KIV_CLASS(TButtonsForm, TForm)
public:
  explicit TButtonsForm(TComponent* owner) : TForm(owner) {}
  void ViewCreated(TnpAutoForm*) {}
  void ViewShown(TForm*, int32_t) {}
  void AskView(TObject*, bool&) {}
  void CheckBlob(TObject*, TField*, bool&) {}
  void EditBlob(TObject*, TComponent*, TDataSet*, TField*, TkivPopupFormStyle, bool, int32_t, TForm*&) {}
};
// Each method is registered under its own name; reading a stream looks the handlers up here and
// binds them to the form being read, which the round-trip checks compare against the copy.
KIV_BEGIN_CLASS(TButtonsForm)
  using C = TButtonsForm;
  b.Method("ViewCreated", &C::ViewCreated);
  b.Method("ViewShown", &C::ViewShown);
  b.Method("AskView", &C::AskView);
  b.Method("CheckBlob", &C::CheckBlob);
  b.Method("EditBlob", &C::EditBlob);
KIV_END_CLASS

TEST_P(SourceEditDb, AFormRoundTripKeepsBothButtonsInTextAndBinary) {
  auto* form = fUi->Keep(new TButtonsForm(nullptr));
  form->SetName("ButtonsForm");
  auto* table = new TTable(form);
  table->SetName("Customers");
  auto* source = new TDataSource(form);
  source->SetName("CustomerSource");
  source->SetDataSet(table);
  auto* panel = new TNavPanel(form);
  panel->SetName("Nav");
  panel->SetParent(form);
  auto* edit = new TnpDataSourceEdit(form);
  edit->SetName("SourceEdit");
  edit->SetParent(panel);
  auto* blob = new TnpBlobEdit(form);
  blob->SetName("BlobEdit");
  blob->SetParent(panel);
  // Defaults stay out of the stream.
  std::string text = ComponentToText(form);
  // A property is taken as absent when no "Name =" appears; HelpContext must be missing for both
  // buttons.
  for (const char* absent : {"DataView", "FormName", "ModalAction", "ModalAutoPost", "PopupFormStyle", "ReadOnly",
                             "AutoEdit", "EditBlobAs", "HelpContext"})
    EXPECT_EQ(text.find(std::string(absent) + " ="), std::string::npos) << absent << "\n" << text;

  edit->SetDataSource(source);
  edit->SetDataView(npvSplit);
  edit->SetFormName("CustomerView");
  edit->SetHelpContext(21);
  // mfaInsert is set after the source and view; under the coupling it leaves ReadOnly false, which
  // the read-back expects.
  edit->SetModalAction(mfaInsert);
  edit->SetModalAutoPost(false);
  edit->SetPopupFormStyle(pfsStayOnTop);
  edit->SetAfterFormCreate(TnpAfterFormCreateEvent(form, &TButtonsForm::ViewCreated));
  edit->SetAfterShowModal(TnpAfterShowModalEvent(form, &TButtonsForm::ViewShown));
  edit->SetBeforeShowForm(TCancelEvent(form, &TButtonsForm::AskView));
  blob->SetAutoEdit(TEditFieldOptions{efBlob, efMemo});
  blob->SetEditBlobAs(ebGraphic);
  blob->SetHelpContext(22);
  blob->SetPopupFormStyle(pfsModal);
  blob->SetReadOnly(true);
  blob->SetOnCheckEnabled(TFieldCheckEnabledEvent(form, &TButtonsForm::CheckBlob));
  blob->SetOnCustomBlobEdit(TkivCustomFieldEditEvent(form, &TButtonsForm::EditBlob));
  text = ComponentToText(form);

  // Shared by both formats: every property and handler must come back, with the parent, the source
  // and the handlers bound to the copy's own components and methods.
  auto check = [&](TButtonsForm* copy, const char* how) {
    SCOPED_TRACE(how);
    auto* e = copy->FindComponentOf<TnpDataSourceEdit>("SourceEdit");
    auto* b = copy->FindComponentOf<TnpBlobEdit>("BlobEdit");
    ASSERT_TRUE(e && b) << text;
    EXPECT_EQ(e->Parent(), copy->FindComponent("Nav"));
    EXPECT_EQ(e->DataSource(), copy->FindComponent("CustomerSource"));
    EXPECT_EQ(e->DataView(), npvSplit);
    EXPECT_EQ(e->FormName(), "CustomerView");
    EXPECT_EQ(e->HelpContext(), 21);
    EXPECT_EQ(e->ModalAction(), mfaInsert);
    EXPECT_FALSE(e->ReadOnly());
    EXPECT_FALSE(e->ModalAutoPost());
    EXPECT_EQ(e->PopupFormStyle(), pfsStayOnTop);
    EXPECT_EQ(e->AfterFormCreate(), TnpAfterFormCreateEvent(copy, &TButtonsForm::ViewCreated));
    EXPECT_EQ(e->AfterShowModal(), TnpAfterShowModalEvent(copy, &TButtonsForm::ViewShown));
    EXPECT_EQ(e->BeforeShowForm(), TCancelEvent(copy, &TButtonsForm::AskView));
    EXPECT_EQ(b->AutoEdit(), (TEditFieldOptions{efBlob, efMemo}));
    EXPECT_EQ(b->EditBlobAs(), ebGraphic);
    EXPECT_EQ(b->HelpContext(), 22);
    EXPECT_EQ(b->PopupFormStyle(), pfsModal);
    EXPECT_TRUE(b->ReadOnly());
    EXPECT_EQ(b->OnCheckEnabled(), TFieldCheckEnabledEvent(copy, &TButtonsForm::CheckBlob));
    EXPECT_EQ(b->OnCustomBlobEdit(), TkivCustomFieldEditEvent(copy, &TButtonsForm::EditBlob));
  };
  auto* fromText = fUi->Keep(new TButtonsForm(nullptr));
  TextToComponent(text, fromText);
  check(fromText, "text");
  TMemoryStream binary;
  WriteComponentToStream(binary, form);
  binary.SetPosition(0);
  auto* fromBinary = fUi->Keep(new TButtonsForm(nullptr));
  ReadComponentFromStream(binary, fromBinary);
  check(fromBinary, "binary");
  // Text written from the binary copy must equal the original's text, so both formats carry the
  // same properties.
  EXPECT_EQ(ComponentToText(fromBinary), text);

  // A read-only view with no action, written and read, stays read-only.
  edit->SetReadOnly(true);
  text = ComponentToText(form);
  auto* readOnly = fUi->Keep(new TButtonsForm(nullptr));
  TextToComponent(text, readOnly);
  auto* e = readOnly->FindComponentOf<TnpDataSourceEdit>("SourceEdit");
  ASSERT_NE(e, nullptr);
  EXPECT_TRUE(e->ReadOnly());
  // Setting ReadOnly cleared mfaInsert to mfaNone; reading the stream back must keep ReadOnly true
  // whatever order it sets the two properties in.
  EXPECT_EQ(e->ModalAction(), mfaNone);
}

}  // namespace
