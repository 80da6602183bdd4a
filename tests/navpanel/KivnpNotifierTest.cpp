// The focus notifier on a shown navigation form with two data sources: real
// clicks and Tab re-bind the panels that follow the data source and field;
// controls inside a panel, plain forms, IgnoreNextFocus and a field name in
// the wrong case change what the edge cases say; a data grid is hooked for
// its column changes and unhooked again; every object the notifier knows may
// be freed while it knows it.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "NavTestSupport.h"
#include "grids/Kivhgrid.h"
#include "platform/db/Fields.h"
#include "platform/db/Table.h"
#include "platform/dbctrls/DBEdit.h"
#include "platform/dbctrls/DBGrids.h"
#include "platform/stdctrls/StdEdit.h"
#include "platform/ui/Application.h"
#include "platform/ui/Input.h"
#include "platform/ui/Screen.h"

using namespace plat;
using namespace kiv;

namespace {

// An object whose method is a grid's own column-enter handler.
class THandlerHost : public TComponent {
  KIV_CLASS(THandlerHost, TComponent)
public:
  explicit THandlerHost(TComponent* owner) : TComponent(owner) {}
  void ColEnter(TObject* sender) { Calls.emplace_back(sender, this); }
  std::vector<std::pair<TObject*, THandlerHost*>> Calls;
};
KIV_IMPLEMENT_CLASS(THandlerHost)

// Controls whose "DataSource" or "DataField" is of another kind than the
// notifier reads: a dataset under the name "DataSource", a number under the
// name "DataField".
class TOddSourceControl : public TCustomControl {
  KIV_CLASS(TOddSourceControl, TCustomControl)
public:
  explicit TOddSourceControl(TComponent* owner) : TCustomControl(owner) { SetTabStop(true); }
  TDataSet* DataSource() const { return fDataSet; }
  void SetDataSource(TDataSet* value) { fDataSet = value; }
  std::string DataField() const { return "Name"; }

private:
  TDataSet* fDataSet = nullptr;
};
KIV_BEGIN_CLASS(TOddSourceControl)
  b.Prop("DataSource", &TOddSourceControl::DataSource, &TOddSourceControl::SetDataSource);
  b.Prop("DataField", &TOddSourceControl::DataField);
KIV_END_CLASS

class TOddFieldControl : public TCustomControl {
  KIV_CLASS(TOddFieldControl, TCustomControl)
public:
  explicit TOddFieldControl(TComponent* owner) : TCustomControl(owner) { SetTabStop(true); }
  TDataSource* DataSource() const { return fSource; }
  void SetDataSource(TDataSource* value) { fSource = value; }
  int32_t DataField() const { return 1; }

private:
  TDataSource* fSource = nullptr;
};
KIV_BEGIN_CLASS(TOddFieldControl)
  b.Prop("DataSource", &TOddFieldControl::DataSource, &TOddFieldControl::SetDataSource);
  b.Prop("DataField", &TOddFieldControl::DataField);
KIV_END_CLASS

template <class T>
T* Place(TWinControl* parent, const std::string& name, int32_t left, int32_t top, int32_t width = 120,
         int32_t height = 22) {
  auto* c = new T(parent);
  c->SetName(name);
  c->SetParent(parent);
  c->SetBounds(left, top, width, height);
  return c;
}

class NotifierDb : public navtest::NavDb {
protected:
  void SetUp() override {
    navtest::NavDb::SetUp();
    if (IsSkipped()) return;
    ASSERT_NE(NavPanelNotifier, nullptr);
    fCustomers = Customers("customer", 5);
    fOrders = Customers("orders", 3);
    fForm = fUi->Keep(new navtest::TTestNpForm(nullptr));
    fForm->SetBounds(50, 50, 640, 420);
    Application->SetMainForm(fForm);
    fSource1 = new TDataSource(fForm);
    fSource1->SetDataSet(fCustomers);
    fSource2 = new TDataSource(fForm);
    fSource2->SetDataSet(fOrders);
    fPanel = new TNavPanel(fForm);
    fPanel->SetName("Nav");
    fPanel->SetParent(fForm);
    fPanel->SetHeight(40);
    fPanel->SetAutoDataSource(true);
    fPanel->SetAutoField(true);
    fPanelEdit = new TEdit(fForm);
    fPanelEdit->SetName("PanelEdit");
    fPanelEdit->SetParent(fPanel);
    fPanelEdit->SetBounds(300, 8, 100, 22);
    fEdit1 = DBEdit("Edit1", fSource1, "Name", 60);
    fEdit2 = DBEdit("Edit2", fSource2, "City", 90);
    fCaseEdit = DBEdit("CaseEdit", fSource1, "name", 120);
    fPlain = Place<TEdit>(fForm, "Plain", 10, 150);
    fGrid = Place<TDBGrid>(fForm, "Grid", 10, 190, 400, 150);
    fGrid->SetDataSource(fSource2);
    fHost = new THandlerHost(fForm);
    fOwnHandler = TNotifyEvent(fHost, &THandlerHost::ColEnter);
    fGrid->SetOnColEnter(fOwnHandler);
    fForm->Show();
    input::Settle();
  }
  TDBEdit* DBEdit(const std::string& name, TDataSource* source, const std::string& field, int32_t top) {
    auto* e = Place<TDBEdit>(fForm, name, 10, top);
    e->SetDataSource(source);
    e->SetDataField(field);
    return e;
  }
  void Click(TControl* control) {
    input::ClickControl(control, 5, 5);
    input::Settle();
  }
  // The click on a grid cell of the first data row.
  void ClickCell(int32_t col) {
    TRect r = fGrid->CellRect(col, 1);
    input::ClickControl(fGrid, (r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
    input::Settle();
  }
  void ExpectFollowing(TWinControl* control, TDataSource* source, TField* field) {
    EXPECT_EQ(NavPanelNotifier->ActiveControl(), control);
    EXPECT_EQ(NavPanelNotifier->ActiveDataSource(), source);
    EXPECT_EQ(NavPanelNotifier->ActiveField(), field);
    EXPECT_EQ(fPanel->DataSource(), source);
    EXPECT_EQ(fPanel->Field(), field);
  }

  TTable* fCustomers = nullptr;
  TTable* fOrders = nullptr;
  navtest::TTestNpForm* fForm = nullptr;
  TDataSource* fSource1 = nullptr;
  TDataSource* fSource2 = nullptr;
  TNavPanel* fPanel = nullptr;
  TEdit* fPanelEdit = nullptr;
  TDBEdit* fEdit1 = nullptr;
  TDBEdit* fEdit2 = nullptr;
  TDBEdit* fCaseEdit = nullptr;
  TEdit* fPlain = nullptr;
  TDBGrid* fGrid = nullptr;
  THandlerHost* fHost = nullptr;
  TNotifyEvent fOwnHandler;
};

// The focus tests do not depend on the driver.
INSTANTIATE_TEST_SUITE_P(Local, NotifierDb, testing::Values(std::string("STANDARD")));

}  // namespace

TEST_P(NotifierDb, ClicksAndTabRebindThePanelsAsTheEdgeCasesSay) {
  TField* name = fCustomers->FieldByName("Name");
  TField* city = fOrders->FieldByName("City");
  struct Step {
    const char* What;
    std::function<void()> Do;
    TWinControl* Control;
    TDataSource* Source;
    TField* Field;
  };
  const std::vector<Step> steps = {
      {"click a data edit", [&] { Click(fEdit1); }, fEdit1, fSource1, name},
      {"tab to the other source", [&] { input::PressKey(VK_TAB); }, fEdit2, fSource2, city},
      // The panel's own controls leave source and field alone.
      {"click inside the panel", [&] { Click(fPanelEdit); }, fPanelEdit, fSource2, city},
      // Field names match exactly: "name" is no field.
      {"field name in another case", [&] { Click(fCaseEdit); }, fCaseEdit, fSource1, nullptr},
      {"back to a field", [&] { Click(fEdit1); }, fEdit1, fSource1, name},
      // A control without "DataSource": the panels lose their source.
      {"plain edit", [&] { Click(fPlain); }, fPlain, nullptr, nullptr},
      {"again a data edit", [&] { Click(fEdit2); }, fEdit2, fSource2, city},
      // The next change is skipped entirely, the one after is followed.
      {"ignored",
       [&] {
         NavPanelNotifier->IgnoreNextFocus();
         Click(fEdit1);
       },
       fEdit2, fSource2, city},
      {"after the ignored one", [&] { Click(fCaseEdit); }, fCaseEdit, fSource1, nullptr},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.What);
    s.Do();
    ASSERT_EQ(Screen->ActiveControl(),
              s.What == std::string("ignored") ? static_cast<TWinControl*>(fEdit1) : s.Control);
    ExpectFollowing(s.Control, s.Source, s.Field);
  }
  EXPECT_TRUE(NavPanelNotifier->FocusActiveControl());

  // Properties of the right names but other kinds give no source or field.
  auto* oddSource = Place<TOddSourceControl>(fForm, "OddSource", 300, 60);
  oddSource->SetDataSource(fCustomers);
  auto* oddField = Place<TOddFieldControl>(fForm, "OddField", 300, 90);
  oddField->SetDataSource(fSource2);
  Click(fEdit1);
  Click(oddSource);
  ASSERT_EQ(Screen->ActiveControl(), oddSource);
  ExpectFollowing(oddSource, nullptr, nullptr);
  Click(oddField);
  ASSERT_EQ(Screen->ActiveControl(), oddField);
  ExpectFollowing(oddField, fSource2, nullptr);

  // Without a main form (the application starting or closing) the
  // data-source panels are left alone; the field panels still follow.
  Application->SetMainForm(nullptr);
  Click(fEdit1);
  EXPECT_EQ(NavPanelNotifier->ActiveDataSource(), fSource1);
  EXPECT_EQ(fPanel->DataSource(), fSource2);
  EXPECT_EQ(fPanel->Field(), fCustomers->FieldByName("Name"));
}

TEST_P(NotifierDb, PlainFormsAreFollowedOnlyOnceRegistered) {
  Click(fEdit1);
  auto* plain = new TForm(nullptr);
  plain->SetBounds(700, 50, 300, 200);
  auto* first = Place<TDBEdit>(plain, "PlainFirst", 10, 10);
  first->SetDataSource(fSource2);
  first->SetDataField("City");
  auto* second = Place<TDBEdit>(plain, "PlainSecond", 10, 40);
  second->SetDataSource(fSource2);
  second->SetDataField("Name");
  plain->Show();
  input::Settle();
  Click(first);
  ASSERT_EQ(Screen->ActiveControl(), first);
  EXPECT_EQ(NavPanelNotifier->ActiveForm(), plain);
  ExpectFollowing(fEdit1, fSource1, fCustomers->FieldByName("Name"));

  NavPanelNotifier->AddForm(plain);
  NavPanelNotifier->AddForm(plain);
  Click(second);
  ExpectFollowing(second, fSource2, fOrders->FieldByName("Name"));

  // Removing the form clears the active source, and the panels follow.
  NavPanelNotifier->RemoveForm(plain);
  EXPECT_FALSE(NavPanelNotifier->IsFormRegistered(plain));
  EXPECT_EQ(NavPanelNotifier->ActiveDataSource(), nullptr);
  EXPECT_EQ(fPanel->DataSource(), nullptr);
  // A registered form that is freed leaves the list.
  NavPanelNotifier->AddForm(plain);
  delete plain;
  EXPECT_FALSE(NavPanelNotifier->IsFormRegistered(plain));
  EXPECT_NE(NavPanelNotifier->ActiveForm(), plain);
  Click(fEdit2);
  ExpectFollowing(fEdit2, fSource2, fOrders->FieldByName("City"));
}

TEST_P(NotifierDb, AHookedGridReportsColumnsRunsItsOwnHandlerAndIsUnhooked) {
  ClickCell(2);
  ASSERT_EQ(NavPanelNotifier->HookedGrid(), fGrid);
  EXPECT_NE(fGrid->OnColEnter(), fOwnHandler);
  ExpectFollowing(fGrid, fSource2, fGrid->SelectedField());
  ASSERT_NE(fGrid->SelectedField(), nullptr);

  fHost->Calls.clear();
  const TField* before = fGrid->SelectedField();
  input::PressKey(VK_RIGHT);
  input::Settle();
  ASSERT_NE(fGrid->SelectedField(), before);
  EXPECT_EQ(fPanel->Field(), fGrid->SelectedField());
  EXPECT_EQ(NavPanelNotifier->ActiveField(), fGrid->SelectedField());
  ASSERT_EQ(fHost->Calls.size(), 1u);
  EXPECT_EQ(fHost->Calls[0].first, fGrid);
  EXPECT_EQ(fHost->Calls[0].second, fHost);

  // Editing a cell: the in-place editor stands for the grid.
  input::PressKey(VK_F2);
  input::Settle();
  ASSERT_NE(fGrid->InplaceEditor(), nullptr);
  ASSERT_EQ(Screen->ActiveControl(), fGrid->InplaceEditor());
  ExpectFollowing(fGrid, fSource2, fGrid->SelectedField());
  EXPECT_EQ(NavPanelNotifier->HookedGrid(), fGrid);
  input::PressKey(VK_ESCAPE);

  // Leaving the grid puts its own handler back.
  Click(fEdit1);
  EXPECT_EQ(NavPanelNotifier->HookedGrid(), nullptr);
  EXPECT_EQ(fGrid->OnColEnter(), fOwnHandler);
  ExpectFollowing(fEdit1, fSource1, fCustomers->FieldByName("Name"));

  // A handler the application set while hooked stays when the grid is left.
  ClickCell(1);
  ASSERT_EQ(NavPanelNotifier->HookedGrid(), fGrid);
  TNotifyEvent replacement = [](TObject*) {};
  fGrid->SetOnColEnter(replacement);
  Click(fEdit1);
  EXPECT_EQ(fGrid->OnColEnter(), replacement);
}

TEST_P(NotifierDb, ARecordGridIsHookedForItsRowChanges) {
  auto* grid = Place<THDBGrid>(fForm, "RecordGrid", 420, 60, 200, 120);
  grid->SetDataSource(fSource1);
  fHost->Calls.clear();
  TNotifyEvent own(fHost, &THandlerHost::ColEnter);
  grid->SetOnRowEnter(own);
  Click(grid);
  ASSERT_EQ(NavPanelNotifier->HookedGrid(), grid);
  EXPECT_NE(grid->OnRowEnter(), own);
  ExpectFollowing(grid, fSource1, grid->SelectedField());
  const TField* before = grid->SelectedField();
  fHost->Calls.clear();
  input::PressKey(VK_DOWN);
  input::Settle();
  ASSERT_NE(grid->SelectedField(), before);
  EXPECT_EQ(fPanel->Field(), grid->SelectedField());
  ASSERT_EQ(fHost->Calls.size(), 1u);
  EXPECT_EQ(fHost->Calls[0].first, grid);
  EXPECT_EQ(fHost->Calls[0].second, fHost);
  Click(fEdit2);
  EXPECT_EQ(grid->OnRowEnter(), own);
  EXPECT_EQ(NavPanelNotifier->HookedGrid(), nullptr);
}

TEST_P(NotifierDb, EverythingTheNotifierKnowsMayBeFreed) {
  // The grid's own handler's object goes while hooked: it is not called again.
  ClickCell(1);
  ASSERT_EQ(NavPanelNotifier->HookedGrid(), fGrid);
  delete fHost;
  input::PressKey(VK_RIGHT);
  input::Settle();
  EXPECT_EQ(fPanel->Field(), fGrid->SelectedField());
  // The hooked grid goes.
  const TWinControl* gone = fGrid;
  delete fGrid;
  input::Settle();
  EXPECT_EQ(NavPanelNotifier->HookedGrid(), nullptr);
  // Forgotten, or replaced by the control the focus went to.
  EXPECT_NE(NavPanelNotifier->ActiveControl(), gone);
  EXPECT_EQ(NavPanelNotifier->ActiveControl(), Screen->ActiveControl());
  Click(fEdit2);
  ExpectFollowing(fEdit2, fSource2, fOrders->FieldByName("City"));

  // The dataset of the active field closes: its dynamic fields go.
  fOrders->Close();
  EXPECT_EQ(NavPanelNotifier->ActiveField(), nullptr);
  EXPECT_EQ(fPanel->Field(), nullptr);
  fOrders->Open();

  // The focused control goes; focusing it again is refused quietly.
  Click(fEdit1);
  gone = fEdit1;
  delete fEdit1;
  input::Settle();
  EXPECT_NE(NavPanelNotifier->ActiveControl(), gone);
  EXPECT_EQ(NavPanelNotifier->ActiveControl(), Screen->ActiveControl());
  EXPECT_EQ(NavPanelNotifier->FocusActiveControl(), NavPanelNotifier->ActiveControl() != nullptr);

  // The active data source goes.
  Click(fCaseEdit);
  ASSERT_EQ(NavPanelNotifier->ActiveDataSource(), fSource1);
  delete fSource1;
  EXPECT_EQ(NavPanelNotifier->ActiveDataSource(), nullptr);
  EXPECT_EQ(fPanel->DataSource(), nullptr);

  // A registered panel goes; focus changes carry on with the others.
  auto* second = new TNavPanel(fForm);
  second->SetParent(fForm);
  second->SetAutoDataSource(true);
  delete fPanel;
  fPanel = second;
  EXPECT_EQ(
      std::count(NavPanelNotifier->DataSourcePanels().begin(), NavPanelNotifier->DataSourcePanels().end(), second), 1);
  Click(fEdit2);
  EXPECT_EQ(second->DataSource(), fSource2);
  EXPECT_TRUE(NavPanelNotifier->FocusActiveControl());
}

TEST_P(NotifierDb, ItsEventsAndTheScreensRunAfterItsOwnHandling) {
  // Whatever happens below, the screen's events are cleared and a notifier
  // exists again for the next tests.
  struct Restore {
    ~Restore() {
      Screen->SetOnActiveControlChange(nullptr);
      Screen->SetOnActiveFormChange(nullptr);
      if (NavPanelNotifier == nullptr) new TNavPanelNotifier(Application);
    }
  } restore;
  std::vector<std::string> calls;
  TDataSource* seen = nullptr;
  Screen->SetOnActiveControlChange([&](TObject* sender) {
    EXPECT_EQ(sender, Screen);
    calls.push_back("screen control");
  });
  NavPanelNotifier->SetOnActiveControlChange([&](TObject* sender) {
    EXPECT_EQ(sender, Screen);
    seen = fPanel->DataSource();
    calls.push_back("notifier control");
  });
  Click(fEdit2);
  EXPECT_EQ(seen, fSource2);
  EXPECT_EQ(calls, (std::vector<std::string>{"notifier control", "screen control"}));

  // A form change: the notifier's own event first, then the screen's.
  std::vector<std::string> formCalls;
  Screen->SetOnActiveFormChange([&](TObject*) { formCalls.push_back("screen form"); });
  NavPanelNotifier->SetOnActiveFormChange([&](TObject*) {
    formCalls.push_back(NavPanelNotifier->ActiveForm() == Screen->ActiveCustomForm() ? "notifier form, taken"
                                                                                     : "notifier form, old");
  });
  auto* other = fUi->Keep(new navtest::TTestNpForm(nullptr));
  other->SetBounds(700, 50, 200, 150);
  auto* otherEdit = Place<TDBEdit>(other, "OtherEdit", 10, 10);
  otherEdit->SetDataSource(fSource1);
  otherEdit->SetDataField("City");
  other->Show();
  input::Settle();
  Click(otherEdit);
  ASSERT_FALSE(formCalls.empty());
  EXPECT_EQ(formCalls[0], "notifier form, taken");
  EXPECT_EQ(formCalls[1], "screen form");
  EXPECT_EQ(fPanel->DataSource(), fSource1);
  EXPECT_EQ(fPanel->Field(), fCustomers->FieldByName("City"));
  Click(fEdit2);
  EXPECT_EQ(NavPanelNotifier->ActiveForm(), fForm);

  // A second notifier is refused silently; the first keeps its hooks.
  const int hooks = Screen->ActiveControlChangeHooks().Count();
  TNavPanelNotifier* first = NavPanelNotifier;
  EXPECT_THROW(new TNavPanelNotifier(nullptr), EAbort);
  EXPECT_EQ(NavPanelNotifier, first);
  EXPECT_EQ(Screen->ActiveControlChangeHooks().Count(), hooks);
  calls.clear();
  Click(fEdit1);
  EXPECT_EQ(fPanel->DataSource(), fSource1);
  EXPECT_EQ(calls, (std::vector<std::string>{"notifier control", "screen control"}));

  // Freed, it leaves the screen's chains, a hooked grid and the global.
  ClickCell(1);
  ASSERT_EQ(NavPanelNotifier->HookedGrid(), fGrid);
  delete first;
  EXPECT_EQ(NavPanelNotifier, nullptr);
  EXPECT_EQ(Screen->ActiveControlChangeHooks().Count(), hooks - 1);
  EXPECT_EQ(fGrid->OnColEnter(), fOwnHandler);
  calls.clear();
  Click(fEdit1);
  EXPECT_EQ(calls, (std::vector<std::string>{"screen control"}));
  EXPECT_EQ(fPanel->DataSource(), fSource2);  // nobody follows now
}
