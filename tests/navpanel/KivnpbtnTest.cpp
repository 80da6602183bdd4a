// The navigation buttons on a navigation panel, on the local store and the
// server: placing them, their enable rules over empty, one-record and
// many-record tables in each state, one click from press to refocus with the
// held repeat under virtual time, the confirmations, the transaction buttons
// and duplicating a record.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "NavTestSupport.h"
#include "foundation/Kivconst.h"
#include "navpanel/Kivnpbtn.h"
#include "platform/core/Clock.h"
#include "platform/core/DateTime.h"
#include "platform/core/Stream.h"
#include "platform/core/TypeInfo.h"
#include "platform/db/DBConsts.h"
#include "platform/db/Fields.h"
#include "platform/db/Table.h"
#include "platform/dbctrls/DBEdit.h"
#include "platform/stdctrls/ExtCtrls.h"
#include "platform/stdctrls/StdEdit.h"
#include "platform/ui/Application.h"
#include "platform/ui/Automation.h"
#include "platform/ui/Input.h"
#include "platform/ui/Screen.h"

using namespace plat;
using namespace kiv;

namespace {

template <class T>
T* Put(TWinControl* parent, TComponent* owner, const std::string& name, int32_t left, int32_t top = 2) {
  auto* c = new T(owner);
  c->SetName(name);
  c->SetLeft(left);
  c->SetTop(top);
  c->SetParent(parent);
  return c;
}

TVirtualClock& Clock() { return *CurrentVirtualClock(); }

class NavBtnDb : public navtest::NavDb {
protected:
  void SetUp() override {
    navtest::NavDb::SetUp();
    if (IsSkipped()) return;
    fForm = fUi->Keep(new navtest::TTestNpForm(nullptr));
    fForm->SetBounds(50, 50, 640, 300);
    Application->SetMainForm(fForm);
    fSource = new TDataSource(fForm);
    fPanel = new TNavPanel(fForm);
    fPanel->SetName("Nav");
    fPanel->SetParent(fForm);
    fPanel->SetHeight(30);
  }

  // Every button of the panel but the transaction ones, in the order of the rule strings.
  void PlaceAll() {
    int32_t x = 2;
    auto add = [&](TCustomnpBtn* b) {
      fAll.push_back(b);
      x += 27;
    };
    add(Put<TnpFirst>(fPanel, fForm, "First", x));
    add(Put<TnpPrev>(fPanel, fForm, "Prev", x));
    add(Put<TnpNext>(fPanel, fForm, "Next", x));
    add(Put<TnpLast>(fPanel, fForm, "Last", x));
    add(Put<TnpJumpFwd>(fPanel, fForm, "JumpFwd", x));
    add(Put<TnpJumpBack>(fPanel, fForm, "JumpBack", x));
    add(Put<TnpDelete>(fPanel, fForm, "Delete", x));
    add(Put<TnpInsert>(fPanel, fForm, "Insert", x));
    add(Put<TnpAppend>(fPanel, fForm, "Append", x));
    add(Put<TnpEdit>(fPanel, fForm, "Edit", x));
    add(Put<TnpCancel>(fPanel, fForm, "Cancel", x));
    add(Put<TnpPost>(fPanel, fForm, "Post", x));
    add(Put<TnpRefresh>(fPanel, fForm, "Refresh", x));
    add(Put<TnpDuplicateRec>(fPanel, fForm, "Duplicate", x));
    add(Put<TnpEmptyTable>(fPanel, fForm, "Empty", x));
  }
  // Takes every button off the panel and puts it back.
  void Replace() {
    for (TCustomnpBtn* b : fAll) {
      b->SetParent(nullptr);
      b->SetParent(fPanel);
    }
  }
  // "1" for each enabled button of PlaceAll, "0" for each disabled one.
  std::string Enabled() const {
    std::string s;
    for (TCustomnpBtn* b : fAll) s += b->Enabled() ? '1' : '0';
    return s;
  }

  navtest::TTestNpForm* fForm = nullptr;
  TDataSource* fSource = nullptr;
  TNavPanel* fPanel = nullptr;
  std::vector<TCustomnpBtn*> fAll;
};

INSTANTIATE_TEST_SUITE_P(Drivers, NavBtnDb, testing::ValuesIn(dbtest::TestDrivers()));

}  // namespace

TEST_P(NavBtnDb, AButtonIsSmallTakesThePanelsDataSetAndIsDisabledElsewhere) {
  TTable* t = Customers("customer", 3);
  fSource->SetDataSet(t);
  fPanel->SetDataSource(fSource);
  auto* next = Put<TnpNext>(fPanel, fForm, "Next", 10);
  EXPECT_EQ(next->Width(), 25);
  EXPECT_EQ(next->Height(), 25);
  EXPECT_EQ(next->Left(), 10);
  EXPECT_FALSE(next->ControlStyle().Contains(csDoubleClicks));
  EXPECT_EQ(next->DataSet(), t);
  EXPECT_EQ(next->NavPanel(), fPanel);
  EXPECT_TRUE(next->Enabled());
  EXPECT_EQ(next->RepeatInitialPause(), 200);
  EXPECT_EQ(next->RepeatPause(), 50);
  EXPECT_TRUE(next->Accelerate());
  EXPECT_EQ(next->RepState(), TRepBtnState{rbAllowTimer});

  // Moved to an ordinary panel or the form it turns disabled and stays so.
  auto* plain = new TPanel(fForm);
  plain->SetParent(fForm);
  for (TWinControl* parent : std::vector<TWinControl*>{plain, fForm}) {
    next->SetParent(parent);
    EXPECT_FALSE(next->Enabled());
    EXPECT_EQ(next->NavPanel(), nullptr);
    t->Last();
    t->First();
    EXPECT_FALSE(next->Enabled());
  }
  // A button off its panel forgets the dataset: freed meanwhile, it is never
  // touched when the button comes back to a panel without a data source.
  auto* bare = new TNavPanel(fForm);
  bare->SetParent(fForm);
  EXPECT_EQ(next->DataSet(), nullptr);
  fSource->SetDataSet(nullptr);
  delete t;
  next->SetParent(bare);
  EXPECT_EQ(next->DataSet(), nullptr);
  EXPECT_FALSE(next->Enabled());
  next->Click();
  // An active-field button turns on the panel's AutoDataSource, not AutoField.
  auto* field = Put<TnpActiveFieldBtn>(fPanel, fForm, "Field", 40);
  EXPECT_TRUE(fPanel->AutoDataSource());
  EXPECT_FALSE(fPanel->AutoField());
  (void)field;

  // Enabled, Down and AllowAllUp are the button's own; the rest is published.
  for (const char* name : {"Enabled", "Down", "AllowAllUp"})
    EXPECT_EQ(GetPropInfo(TnpNext::StaticClass(), name), nullptr) << name;
  for (const char* name : {"Picture", "BeforeClick", "OnClick", "Accelerate", "RepeatEnabled", "RepeatInitialPause"})
    EXPECT_NE(GetPropInfo(TnpNext::StaticClass(), name), nullptr) << name;
  EXPECT_NE(GetPropInfo(TnpJumpFwd::StaticClass(), "MoveBy"), nullptr);
  EXPECT_EQ(GetPropInfo(TnpFirst::StaticClass(), "Accelerate"), nullptr);
}

TEST_P(NavBtnDb, TheEnableRulesFollowTheDataSetOverEmptyOneAndManyRecords) {
  PlaceAll();
  // No data source, then a data source without a dataset: all disabled.
  EXPECT_EQ(Enabled(), "000000000000000");
  fPanel->SetDataSource(fSource);
  EXPECT_EQ(Enabled(), "000000000000000");

  //               order: First Prev Next Last JFwd JBack Del Ins App Edit Canc Post Refr Dup Empty
  TTable* empty = Customers("empty_t", 0);
  TTable* one = Customers("one_t", 1);
  TTable* many = Customers("many_t", 25);
  struct Case {
    const char* What;
    TTable* Table;
    std::function<void()> Do;
    const char* Expected;
  };
  const std::vector<Case> cases = {
      {"closed table", many, [&] { many->Close(); }, "000000000000000"},
      {"empty table", empty, [&] { empty->Open(); }, "000000011100100"},
      {"one record", one, [&] { one->Open(); }, "001110111100110"},
      {"one record past its end", one, [&] { one->Next(); }, "110001111100110"},
      {"many at the first", many, [&] { many->Open(); }, "001110111100110"},
      {"many in the middle", many, [&] { many->MoveBy(3); }, "111111111100110"},
      {"many at the end", many, [&] { many->Last(); }, "110001111100110"},
      {"many in edit", many, [&] { many->Edit(); }, "110001111011110"},
      // Cancel reads the record again, which clears the end-of-file flag.
      {"cancelled", many, [&] { many->Cancel(); }, "111111111100110"},
      {"many in insert", many,
       [&] {
         many->First();
         many->Next();
         many->Insert();
       },
       "111111111011110"},
      {"posted back to browse", many, [&] { many->Cancel(); }, "111111111100110"},
      {"set key", many, [&] { many->SetKey(); }, "111111111011110"},
      {"out of set key", many, [&] { many->Cancel(); }, "111111111100110"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    fSource->SetDataSet(c.Table);
    c.Do();
    EXPECT_EQ(Enabled(), c.Expected) << "BOF " << c.Table->BOF() << " EOF " << c.Table->Eof();
  }

  // A read-only table: no record buttons, moving and Refresh only.
  many->Close();
  many->SetReadOnly(true);
  many->Open();
  EXPECT_EQ(Enabled(), "001110000000100");
  many->Close();
  many->SetReadOnly(false);
  // A closed table offers Refresh to a button placed on the panel (its
  // click raises the closed-dataset error); Empty table needs an exclusive
  // table, open or not, outside edit.
  Replace();
  EXPECT_EQ(Enabled(), "000000000000100");
  many->SetExclusive(true);
  Replace();
  EXPECT_EQ(Enabled(), "000000000000101");
  many->Open();
  EXPECT_EQ(Enabled(), "001110111100111");
  many->Edit();
  EXPECT_EQ(Enabled().back(), '0');
  many->Cancel();
  many->Close();
  many->SetExclusive(false);

  // A query is never refreshed from the panel.
  TQuery* q = NewQuery(IsServer() ? "select * from many_t" : "select * from \"many_t.db\"");
  fSource->SetDataSet(q);
  EXPECT_EQ(Enabled(), "000000000000000");
  q->Open();
  EXPECT_EQ(Enabled()[12], '0');
}

TEST_P(NavBtnDb, OneClickMovesRepeatsWhileHeldAndGivesTheFocusBack) {
  TTable* t = Customers("customer", 40);
  fSource->SetDataSet(t);
  // Placed before the panel is bound: disabled until the panel tells them.
  auto* next = Put<TnpNext>(fPanel, fForm, "Next", 10);
  auto* last = Put<TnpLast>(fPanel, fForm, "Last", 40);
  EXPECT_FALSE(next->Enabled());
  fPanel->SetDataSource(fSource);
  fPanel->Loaded();
  auto* edit = new TDBEdit(fForm);
  edit->SetName("NameEdit");
  edit->SetParent(fForm);
  edit->SetBounds(10, 60, 150, 22);
  edit->SetDataSource(fSource);
  edit->SetDataField("Name");
  auto* plain = new TEdit(fForm);
  plain->SetParent(fForm);
  plain->SetBounds(10, 100, 150, 22);
  EXPECT_TRUE(next->Enabled());
  fForm->Show();
  input::Settle();
  input::ClickControl(edit, 5, 5);
  input::Settle();
  ASSERT_EQ(Screen->ActiveControl(), edit);
  // The focus goes elsewhere without the notifier following.
  NavPanelNotifier->IgnoreNextFocus();
  plain->SetFocus();
  input::Settle();
  ASSERT_EQ(Screen->ActiveControl(), plain);

  // BeforeClick cancels: no move, still the focus back.
  bool cancel = true;
  int clicks = 0;
  next->SetBeforeClick([&](TObject*, bool& c) { c = cancel; });
  next->SetOnClick([&](TObject*) { ++clicks; });
  input::ClickControl(next, 5, 5);
  input::Settle();
  EXPECT_EQ(t->RecNo(), 1);
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(Screen->ActiveControl(), edit);
  cancel = false;

  // Held: drawn down, the first repeat 200 ms after the press, then every 50 ms.
  Clock().Advance(1000);
  input::MoveOver(next, 5, 5);
  input::MouseDown();
  EXPECT_EQ(next->State(), bsDown);
  EXPECT_EQ(t->RecNo(), 1);
  Clock().Advance(199);
  EXPECT_EQ(t->RecNo(), 1);
  Clock().Advance(1);
  EXPECT_EQ(t->RecNo(), 2);
  // Ticks 2 to 4 make one move each; from the 5th tick two moves, from the 9th three.
  const std::vector<int> after = {3, 4, 5, 7, 9, 11, 13, 16, 19};
  for (size_t i = 0; i < after.size(); ++i) {
    Clock().Advance(49);
    EXPECT_EQ(t->RecNo(), after[i] - (i < 3 ? 1 : i < 7 ? 2 : 3)) << "before tick " << i + 2;
    Clock().Advance(1);
    EXPECT_EQ(t->RecNo(), after[i]) << "tick " << i + 2;
  }
  EXPECT_EQ(next->TickCount(), 10);
  EXPECT_EQ(next->ExtraActions(), 2);
  EXPECT_EQ(next->RepeatTimer()->Interval(), 50u);
  EXPECT_EQ(clicks, 1 + 1 + 1 + 1 + 2 * 4 + 3 * 2);
  // On to the end: Next and Last turn disabled and the repeat stops.
  Clock().Advance(1000);
  EXPECT_TRUE(t->Eof());
  EXPECT_EQ(t->RecNo(), 40);
  EXPECT_FALSE(next->Enabled());
  EXPECT_FALSE(last->Enabled());
  EXPECT_FALSE(next->RepeatTimer()->Enabled());
  int atEnd = clicks;
  Clock().Advance(500);
  EXPECT_EQ(clicks, atEnd);
  input::MouseUp();
  input::Settle();
  EXPECT_EQ(Screen->ActiveControl(), edit);

  // A short press makes one move through the ordinary click and no repeat.
  t->First();
  EXPECT_TRUE(next->Enabled());
  input::ClickControl(next, 5, 5);
  input::Settle();
  EXPECT_EQ(t->RecNo(), 2);
  Clock().Advance(1000);
  EXPECT_EQ(t->RecNo(), 2);

  // Without acceleration and with RepeatPause 20 the repeats come every 20 ms.
  next->SetAccelerate(false);
  next->SetRepeatPause(20);
  input::MoveOver(next, 5, 5);
  input::MouseDown();
  Clock().Advance(200);
  EXPECT_EQ(t->RecNo(), 3);
  for (int i = 1; i <= 10; ++i) {
    Clock().Advance(20);
    EXPECT_EQ(t->RecNo(), 3 + i);
  }
  EXPECT_EQ(next->ExtraActions(), 0);
  input::MouseUp();
  input::Settle();
  // With acceleration the pause never falls below 50 ms.
  next->SetAccelerate(true);
  t->First();
  input::MoveOver(next, 5, 5);
  input::MouseDown();
  Clock().Advance(200);
  Clock().Advance(20);
  EXPECT_EQ(t->RecNo(), 2);
  Clock().Advance(30);
  EXPECT_EQ(t->RecNo(), 3);
  input::MouseUp();
  input::Settle();
}

TEST_P(NavBtnDb, WithAutoDataSourceTheButtonsFollowTheFocusedEdit) {
  TTable* customers = Customers("customer", 3);
  TTable* orders = Customers("orders", 1);
  auto* source2 = new TDataSource(fForm);
  source2->SetDataSet(orders);
  fSource->SetDataSet(customers);
  fPanel->SetDataSource(fSource);
  fPanel->SetAutoDataSource(true);
  auto* next = Put<TnpNext>(fPanel, fForm, "Next", 10);
  auto* del = Put<TnpDelete>(fPanel, fForm, "Delete", 40);
  auto* edit1 = new TDBEdit(fForm);
  edit1->SetParent(fForm);
  edit1->SetBounds(10, 100, 150, 22);
  edit1->SetDataSource(fSource);
  edit1->SetDataField("Name");
  auto* edit2 = new TDBEdit(fForm);
  edit2->SetParent(fForm);
  edit2->SetBounds(10, 60, 150, 22);
  edit2->SetDataSource(source2);
  edit2->SetDataField("City");
  fForm->Show();
  input::Settle();
  orders->Next();  // one record, now past its end
  input::ClickControl(edit1, 5, 5);
  input::Settle();
  EXPECT_EQ(fPanel->DataSource(), fSource);
  EXPECT_TRUE(next->Enabled());
  input::ClickControl(edit2, 5, 5);
  input::Settle();
  EXPECT_EQ(fPanel->DataSource(), source2);
  EXPECT_EQ(next->DataSet(), orders);
  EXPECT_FALSE(next->Enabled());
  EXPECT_TRUE(del->Enabled());
}

TEST_P(NavBtnDb, ConfirmationsAskTheirTextAndActOnlyOnTheRightAnswer) {
  TTable* orders = Customers("orders", 4);
  fSource->SetDataSet(orders);
  fPanel->SetDataSource(fSource);
  auto* del = Put<TnpDelete>(fPanel, fForm, "Delete", 10);
  auto* empty = Put<TnpEmptyTable>(fPanel, fForm, "Empty", 40);
  EXPECT_TRUE(del->Confirm());

  struct Answer {
    int32_t Result;
    int Left;
  };
  // Cancel and a box closed without a choice keep the record; OK deletes.
  for (const Answer& a : {Answer{mrCancel, 4}, Answer{mrNone, 4}, Answer{mrOk, 3}}) {
    SCOPED_TRACE(a.Result);
    if (a.Result == mrNone)
      Automation().OnModalForm("TMessageForm", [](TCustomForm& form) { form.Close(); });
    else
      Automation().AnswerWith(a.Result);
    del->Click();
    ASSERT_NE(Automation().LastQuestion(), nullptr);
    EXPECT_EQ(Automation().LastQuestion()->Text, dbconsts::SDeleteRecordQuestion);
    EXPECT_EQ(Automation().LastQuestion()->DialogType, "Confirmation");
    EXPECT_EQ(orders->RecordCount(), a.Left);
  }
  size_t asked = Automation().Questions().size();
  del->SetConfirm(false);
  del->Click();
  EXPECT_EQ(orders->RecordCount(), 2);
  EXPECT_EQ(Automation().Questions().size(), asked);

  // Emptying: the table named in the question, and only Yes empties.
  orders->Close();
  orders->SetTableName("ORDERS");
  orders->SetExclusive(true);
  orders->Open();
  ASSERT_TRUE(empty->Enabled());
  EXPECT_EQ(empty->ConfirmMsg(), "This will delete all records from %t. Are you sure you want to continue?");
  Automation().AnswerWith(mrNo);
  empty->Click();
  ASSERT_NE(Automation().LastQuestion(), nullptr);
  EXPECT_EQ(Automation().LastQuestion()->Text,
            "This will delete all records from ORDERS. Are you sure you want to continue?");
  EXPECT_EQ(Automation().LastQuestion()->DialogType, "Warning");
  EXPECT_EQ(Automation().LastQuestion()->Buttons, (std::vector<std::string>{"Yes", "No"}));
  EXPECT_EQ(orders->RecordCount(), 2);
  // The message is no format: only the first "%t", in any case, is replaced.
  empty->SetConfirmMsg("Empty %T (100%d sure, %s %t)?");
  Automation().AnswerWith(mrYes);
  empty->Click();
  EXPECT_EQ(Automation().LastQuestion()->Text, "Empty ORDERS (100%d sure, %s %t)?");
  EXPECT_EQ(orders->RecordCount(), 0);
}

TEST_P(NavBtnDb, TheDataSetsOwnErrorsReachTheCallerOfTheClick) {
  MakeTable("strict", {"Id:Integer", "Name:String:20:R"}, {":Id:P"});
  TTable* t = NewTable("strict");
  t->Open();
  fSource->SetDataSet(t);
  fPanel->SetDataSource(fSource);
  auto* append = Put<TnpAppend>(fPanel, fForm, "Append", 10);
  auto* post = Put<TnpPost>(fPanel, fForm, "Post", 40);
  auto* refresh = Put<TnpRefresh>(fPanel, fForm, "Refresh", 70);
  append->Click();
  EXPECT_EQ(t->State(), dsInsert);
  EXPECT_TRUE(post->Enabled());
  t->FieldByName("Id")->SetAsInteger(1);
  EXPECT_THROW(post->Click(), EDatabaseError);
  EXPECT_EQ(t->State(), dsInsert);
  EXPECT_TRUE(post->Enabled());
  t->FieldByName("Name")->SetAsString("ok");
  post->Click();
  EXPECT_EQ(t->RecordCount(), 1);
  EXPECT_FALSE(post->Enabled());
  // Refresh is offered for a closed table; its click raises the closed error.
  t->Close();
  refresh->SetParent(nullptr);
  refresh->SetParent(fPanel);
  EXPECT_TRUE(refresh->Enabled());
  EXPECT_THROW(refresh->Click(), EDatabaseError);
}

TEST_P(NavBtnDb, TransactionButtonsFollowTheServersTransaction) {
  TTable* t = Customers("customer", 2);
  fSource->SetDataSet(t);
  fPanel->SetDataSource(fSource);
  auto* start = Put<TnpSQLStartTrans>(fPanel, fForm, "Start", 10);
  auto* commit = Put<TnpSQLCommit>(fPanel, fForm, "Commit", 40);
  auto* rollback = Put<TnpSQLRollback>(fPanel, fForm, "Rollback", 70);
  // The database is learnt from the broadcasts.
  t->Close();
  t->Open();
  EXPECT_EQ(start->Database(), fDatabase);
  if (!IsServer()) {
    EXPECT_FALSE(start->Enabled());
    EXPECT_FALSE(commit->Enabled());
    EXPECT_FALSE(rollback->Enabled());
    return;
  }
  EXPECT_FALSE(commit->Confirm());
  EXPECT_TRUE(rollback->Confirm());
  auto state = [&] {
    return std::string() + (start->Enabled() ? 'S' : '-') + (commit->Enabled() ? 'C' : '-') +
           (rollback->Enabled() ? 'R' : '-');
  };
  EXPECT_EQ(state(), "S--");
  start->Click();
  EXPECT_TRUE(fDatabase->InTransaction());
  EXPECT_EQ(state(), "-CR");

  // A rollback answered Cancel changes nothing; OK undoes the insert.
  t->AppendRecord({dbtest::I(10), dbtest::S("Temp"), dbtest::S("Nowhere")});
  Automation().AnswerWith(mrCancel);
  rollback->Click();
  ASSERT_NE(Automation().LastQuestion(), nullptr);
  EXPECT_EQ(Automation().LastQuestion()->Text, kiv::LoadStr(16001));
  EXPECT_EQ(Automation().LastQuestion()->Text, "Undo all changes in this transaction?");
  EXPECT_TRUE(fDatabase->InTransaction());
  Automation().AnswerWith(mrOk);
  rollback->Click();
  EXPECT_FALSE(fDatabase->InTransaction());
  EXPECT_EQ(state(), "S--");
  EXPECT_EQ(Column(t, "Id"), (std::vector<std::string>{"1", "2"}));

  // Commit asks nothing by default; with Confirm it asks 16000.
  size_t asked = Automation().Questions().size();
  start->Click();
  t->AppendRecord({dbtest::I(11), dbtest::S("Kept"), dbtest::S("Here")});
  commit->Click();
  EXPECT_EQ(Automation().Questions().size(), asked);
  EXPECT_FALSE(fDatabase->InTransaction());
  EXPECT_EQ(Column(t, "Id"), (std::vector<std::string>{"1", "2", "11"}));
  start->Click();
  commit->SetConfirm(true);
  Automation().AnswerWith(mrCancel);
  commit->Click();
  EXPECT_EQ(Automation().LastQuestion()->Text, "Commit all changes in this transaction?");
  EXPECT_TRUE(fDatabase->InTransaction());
  Automation().AnswerWith(mrOk);
  commit->Click();
  EXPECT_FALSE(fDatabase->InTransaction());

  // A freed database is forgotten, never asked again.
  auto* other = new TDatabase(nullptr);
  other->SetDatabaseName("OTHERDB");
  other->SetDriverName(fDatabase->DriverName());
  other->Params()->Assign(fDatabase->Params());
  other->SetLoginPrompt(false);
  TTable* t2 = NewTable("customer");
  t2->SetDatabaseName("OTHERDB");
  t2->Open();
  fSource->SetDataSet(t2);
  EXPECT_EQ(start->Database(), other);
  EXPECT_TRUE(start->Enabled());
  delete other;
  EXPECT_EQ(start->Database(), nullptr);
  EXPECT_EQ(state(), "---");
  fPanel->SetDataSource(nullptr);
  EXPECT_EQ(state(), "---");
}

TEST_P(NavBtnDb, DuplicateCopiesEveryWritableFieldAsItsValueIntoAnUnpostedRecord) {
  MakeTable("stock", {"Id:AutoInc", "Name:String:20", "Qty:SmallInt", "Count:Integer", "Ok:Boolean", "Ratio:Float",
                      "Price:Currency", "Born:Date", "Stamp:DateTime", "Raw:Bytes:4", "Note:Memo", "Pic:Graphic",
                      "Data:Blob", "Fixed:String:10"});
  TTable* t = NewTable("stock");
  t->Open();
  t->FieldByName("Fixed")->SetReadOnly(true);
  const double ratio = 1.0 / 3.0;
  const double stamp = EncodeDate(1850, 7, 14) + EncodeTime(13, 45, 30, 250);
  const std::string raw("\x01\x00\xff\x7f", 4);
  const std::string pic("\x89PNG\x00\x01", 6);
  t->Append();
  t->FieldByName("Name")->SetAsString("Widget");
  t->FieldByName("Qty")->SetAsInteger(-7);
  t->FieldByName("Count")->SetAsInteger(123456);
  t->FieldByName("Ok")->SetAsBoolean(true);
  t->FieldByName("Ratio")->SetAsFloat(ratio);
  t->FieldByName("Price")->SetAsCurrency(TCurrency::FromString("12.3456"));
  t->FieldByName("Born")->SetAsDateTime(EncodeDate(1899, 12, 30));
  t->FieldByName("Stamp")->SetAsDateTime(stamp);
  TDbValue rawValue = TDbValue::Blob(raw);
  t->FieldByName("Raw")->SetData(rawValue);
  t->FieldByName("Note")->SetAsString("line one\nline two");
  TMemoryStream picStream(pic);
  static_cast<TBlobField*>(t->FieldByName("Pic"))->LoadFromStream(picStream);
  t->FieldByName("Data")->SetAsString(std::string("\x00\x01\x02", 3));
  t->Post();
  t->Close();
  t->Open();
  const int firstId = t->FieldByName("Id")->AsInteger();

  fSource->SetDataSet(t);
  fPanel->SetDataSource(fSource);
  auto* dup = Put<TnpDuplicateRec>(fPanel, fForm, "Dup", 10);
  EXPECT_FALSE(dup->Insert());
  dup->SetInsert(true);  // stored, and the duplicate is appended all the same
  ASSERT_TRUE(dup->Enabled());
  dup->Click();
  EXPECT_EQ(t->State(), dsInsert);
  EXPECT_EQ(t->RecordCount(), 1);
  EXPECT_TRUE(t->FieldByName("Id")->IsNull());
  EXPECT_TRUE(t->FieldByName("Fixed")->IsNull());
  EXPECT_EQ(t->FieldByName("Name")->AsString(), "Widget");
  EXPECT_EQ(t->FieldByName("Qty")->AsInteger(), -7);
  EXPECT_EQ(t->FieldByName("Count")->AsInteger(), 123456);
  EXPECT_TRUE(t->FieldByName("Ok")->AsBoolean());
  EXPECT_EQ(t->FieldByName("Ratio")->AsFloat(), ratio);
  EXPECT_EQ(t->FieldByName("Price")->AsCurrency(), TCurrency::FromString("12.3456"));
  EXPECT_EQ(t->FieldByName("Born")->AsDateTime(), EncodeDate(1899, 12, 30));
  EXPECT_NEAR(t->FieldByName("Stamp")->AsDateTime(), stamp, 1e-9);
  TDbValue copied;
  ASSERT_TRUE(t->FieldByName("Raw")->GetData(copied));
  EXPECT_EQ(copied.Bytes, raw);
  EXPECT_EQ(t->FieldByName("Note")->AsString(), "line one\nline two");
  TMemoryStream out;
  static_cast<TBlobField*>(t->FieldByName("Pic"))->SaveToStream(out);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(out.Memory()), static_cast<size_t>(out.Size())), pic);
  EXPECT_EQ(t->FieldByName("Data")->AsString(), std::string("\x00\x01\x02", 3));
  t->Post();
  EXPECT_EQ(t->RecordCount(), 2);
  EXPECT_NE(t->FieldByName("Id")->AsInteger(), firstId);
}

TEST_P(NavBtnDb, DuplicateLeavesCalculatedAndLookupFieldsToTheirDataSet) {
  MakeTable("names", {"Code:Integer", "Label:String:20"}, {":Code:P"});
  MakeTable("parts", {"Id:Integer", "Sm:Smallint"});
  TTable* lookup = NewTable("names");
  lookup->Open();
  lookup->AppendRecord({dbtest::I(1), dbtest::S("one")});
  lookup->AppendRecord({dbtest::I(2), dbtest::S("two")});
  TTable* t = NewTable("parts");
  auto* id = new TIntegerField(fOwner.get());
  id->SetFieldName("Id");
  id->SetDataSet(t);
  // A calculated field first: it takes no value outside the calculation.
  auto* twice = new TIntegerField(fOwner.get());
  twice->SetFieldName("Twice");
  twice->SetCalculated(true);
  twice->SetDataSet(t);
  auto* sm = new TSmallintField(fOwner.get());
  sm->SetFieldName("Sm");
  sm->SetDataSet(t);
  auto* label = new TStringField(fOwner.get());
  label->SetFieldName("Label");
  label->SetFieldKind(fkLookup);
  label->SetLookupDataSet(lookup);
  label->SetKeyFields("Sm");
  label->SetLookupKeyFields("Code");
  label->SetLookupResultField("Label");
  label->SetDataSet(t);
  t->SetOnCalcFields([](TDataSet* ds) {
    if (!ds->FieldByName("Sm")->IsNull())
      ds->FieldByName("Twice")->SetAsInteger(ds->FieldByName("Sm")->AsInteger() * 2);
  });
  t->Open();
  t->AppendRecord({dbtest::I(7), dbtest::N(), dbtest::I(2), dbtest::N()});
  t->First();
  ASSERT_EQ(twice->AsInteger(), 4);
  ASSERT_EQ(label->AsString(), "two");

  fSource->SetDataSet(t);
  fPanel->SetDataSource(fSource);
  auto* dup = Put<TnpDuplicateRec>(fPanel, fForm, "Dup", 10);
  dup->Click();
  EXPECT_EQ(t->State(), dsInsert);
  EXPECT_EQ(id->AsInteger(), 7);
  EXPECT_EQ(sm->AsInteger(), 2);
  EXPECT_EQ(twice->AsInteger(), 4);
  EXPECT_EQ(label->AsString(), "two");
  t->Cancel();
  EXPECT_EQ(t->RecordCount(), 1);
}

TEST_P(NavBtnDb, AHeldButtonFreedByItsOwnClickStopsRepeatingCleanly) {
  TTable* t = Customers("customer", 20);
  fSource->SetDataSet(t);
  fPanel->SetDataSource(fSource);
  auto* next = Put<TnpNext>(fPanel, fForm, "Next", 10);
  next->SetRepState(TRepBtnState{rbAllowTimer, rbFocusRect});
  fForm->Show();
  input::Settle();
  int clicks = 0;
  next->SetOnClick([&](TObject* sender) {
    if (++clicks == 6) delete static_cast<TnpNext*>(sender);
  });
  Clock().Advance(1000);
  input::MoveOver(next, 5, 5);
  input::MouseDown();
  input::Settle();
  // Ticks at 200, 250, 300, 350 make one move each, the 5th two: the second
  // of those frees the button, and nothing runs after it.
  Clock().Advance(400);
  EXPECT_EQ(clicks, 6);
  EXPECT_EQ(t->RecNo(), 7);
  EXPECT_EQ(fForm->FindComponent("Next"), nullptr);
  Clock().Advance(500);
  input::MouseUp();
  input::Settle();
  EXPECT_EQ(clicks, 6);
  EXPECT_EQ(t->RecNo(), 7);
}
