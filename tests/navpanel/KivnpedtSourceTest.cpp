// The data-source edit button on a navigation panel: the coupled DataView,
// ModalAction and ReadOnly setters, the modeless view a click opens and a
// second click brings forward, BeforeShowForm, the modal record view, the
// application views named by FormName and their errors.
#include <gtest/gtest.h>

#include <string>

#include "NavTestSupport.h"
#include "navpanel/Kivfnpdg.h"
#include "navpanel/Kivfnpds.h"
#include "navpanel/Kivnpedt.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Fields.h"
#include "platform/db/Table.h"
#include "platform/stdctrls/Buttons.h"
#include "platform/ui/Application.h"
#include "platform/ui/Automation.h"
#include "platform/ui/Input.h"

using namespace plat;
using namespace kiv;

namespace {

// An application's own views.
class TCustomerView : public TkivnfDataSourceEditRec {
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

class SourceEditDb : public navtest::NavDb {
protected:
  void SetUp() override {
    navtest::NavDb::SetUp();
    if (IsSkipped()) return;
    static bool registered = false;
    if (!registered) {
      registered = true;
      RegisterAutoForm<TCustomerView>();
      RegisterAutoForm<TCustomerGridView>();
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
  EXPECT_EQ(fPanel->DataSource(), fSource);
  view->SetWindowState(wsMinimized);
  Click();
  EXPECT_EQ(ViewsOwned(), 1);
  EXPECT_EQ(fButton->Form(), view);
  EXPECT_EQ(view->WindowState(), wsNormal);
  input::ClickControl(static_cast<TkivnfDataSourceEditGrid*>(view)->btnClose, 5, 5);
  input::Settle();
  navtest::ProcessReleases();
  EXPECT_EQ(ViewsOwned(), 0);
  EXPECT_FALSE(fButton->FormExists());
  EXPECT_EQ(fButton->Form(), nullptr);
  // Off a navigation panel the button does nothing.
  fButton->SetParent(fForm);
  Click();
  EXPECT_EQ(ViewsOwned(), 0);
  EXPECT_EQ(asked, 3);
}

TEST_P(SourceEditDb, TheModalRecordViewKeepsItsResultWhateverDataViewSays) {
  fButton->SetDataView(npvHGrid);
  fButton->SetPopupFormStyle(pfsModal);
  fButton->SetModalAction(mfaAppend);
  const int before = fTable->RecordCount();
  for (bool ok : {false, true}) {
    SCOPED_TRACE(ok ? "OK" : "Cancel");
    Automation().OnModalForm("TkivnfDataSourceEditRec", [&](TCustomForm& form) {
      auto& rec = static_cast<TkivnfDataSourceEditRec&>(form);
      fTable->FieldByName("Id")->SetAsInteger(77);
      fTable->FieldByName("Name")->SetAsString("Modal");
      input::ClickControl(ok ? rec.btnOK : rec.btnCancel, 5, 5);
      input::Settle();
    });
    Click();
    EXPECT_EQ(fButton->ModalResult(), ok ? mrOk : mrCancel);
    EXPECT_EQ(fTable->RecordCount(), before + (ok ? 1 : 0));
    EXPECT_EQ(fButton->Form(), nullptr);
    navtest::ProcessReleases();
    EXPECT_EQ(ViewsOwned(), 0);
  }
}

TEST_P(SourceEditDb, FormNameOpensTheRegisteredApplicationViewModelessAndModal) {
  fButton->SetFormName("CustomerView");
  Click();
  ASSERT_EQ(ViewsOwned(), 1);
  EXPECT_STREQ(fButton->Form()->ClassName(), "TCustomerView");
  delete fButton->Form();
  EXPECT_EQ(fButton->Form(), nullptr);
  fButton->SetDataView(npvRecord);
  fButton->SetPopupFormStyle(pfsModal);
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
    EXPECT_EQ(e.Message(), "Function not Supported");
  }
  EXPECT_EQ(ViewsOwned(), 0);
  EXPECT_EQ(fButton->Form(), nullptr);
  // Names of no class and of a class that is no view form.
  fButton->SetFormName("NoSuchView");
  EXPECT_THROW(fButton->ShowForm(), EClassNotFound);
  fButton->SetFormName("DataSource");
  try {
    fButton->ShowForm();
    ADD_FAILURE() << "no error";
  } catch (const ENavPanelEditException& e) {
    EXPECT_EQ(e.Message(), "FormClass is not TnpAutoForm");
  }
  EXPECT_EQ(ViewsOwned(), 0);
}

}  // namespace
