/*
 * Implements the grid fixture's helpers. SetUp starts a virtual clock and clears scripted answers,
 * the beep log and the termination flag. TearDown releases held modifier keys, deletes forms
 * newest first, then settles input and drops the clock before the database teardown. People
 * creates and fills the keyed table through SQL, and StoredNames reads it back through a query of
 * its own.
 */
#include "DBGridTestSupport.h"

#include "platform/db/Query.h"

namespace dbctrlstest {

void DataControlTest::SetUp() {
  DbTest::SetUp();
  // A skipped test leaves fClock null, so TearDown skips the steps that need the clock.
  if (IsSkipped()) return;
  fClock = std::make_unique<TVirtualClockScope>();
  Automation().Reset();
  ClearMessageBeepLog();
  Application->ResetTerminated();
  input::MoveTo(1000, 740);
}

void DataControlTest::TearDown() {
  // A modifier left down by a failed test would otherwise carry into the next one.
  for (uint16_t key : {VK_SHIFT, VK_CONTROL, VK_MENU})
    if (GetKeyState(key) < 0) input::KeyUp(key);
  // The forms go before the datasets their controls show.
  for (auto it = fForms.rbegin(); it != fForms.rend(); ++it) delete *it;
  fForms.clear();
  if (fClock) {
    // Input settles while the virtual clock still exists.
    input::Settle();
    Automation().Reset();
    ReleaseCapture();
    fClock.reset();
  }
  DbTest::TearDown();
}

TTable* DataControlTest::People(int rows) {
  MakeTable("people", {"Id:Integer", "Name:String:20", "Amount:Integer"}, {":Id:P"});
  RefillPeople(rows);
  TTable* table = NewTable("people.db");
  table->Open();
  return table;
}

void DataControlTest::RefillPeople(int rows) {
  Exec("DELETE FROM \"people.db\"");
  // With rows 2 this inserts (1, 'N1', 10) and (2, 'N2', 20); rows 0 or less leaves the table
  // empty.
  for (int i = 1; i <= rows; ++i)
    Exec("INSERT INTO \"people.db\" (Id, Name, Amount) VALUES (" + std::to_string(i) + ", 'N" + std::to_string(i) +
         "', " + std::to_string(i * 10) + ")");
}

TDataSource* DataControlTest::NewSource(TDataSet* dataSet) {
  auto* source = new TDataSource(fOwner.get());
  source->SetDataSet(dataSet);
  return source;
}

TForm* DataControlTest::NewForm(int32_t width, int32_t height) {
  auto* form = new TForm(nullptr);
  // The count so far makes names unique within a test: GridForm0, GridForm1.
  form->SetName("GridForm" + std::to_string(fForms.size()));
  form->SetBounds(100, 100, 100, 100);
  form->SetClientWidth(width);
  form->SetClientHeight(height);
  fForms.push_back(form);
  return form;
}

void DataControlTest::Click(TControl* control, int32_t x, int32_t y, TShiftState shift) {
  // Each click lands a second of virtual time after the previous one.
  Clock().Advance(1000);
  if (shift.Contains(ssShift)) input::KeyDown(VK_SHIFT);
  if (shift.Contains(ssCtrl)) input::KeyDown(VK_CONTROL);
  input::ClickControl(control, x, y);
  if (shift.Contains(ssCtrl)) input::KeyUp(VK_CONTROL);
  if (shift.Contains(ssShift)) input::KeyUp(VK_SHIFT);
}

std::vector<std::string> DataControlTest::StoredNames() {
  std::unique_ptr<TQuery> q(NewQuery("SELECT Name FROM \"people.db\" ORDER BY Id"));
  q->Open();
  std::vector<std::string> names = Column(q.get(), "Name");
  return names;
}

}  // namespace dbctrlstest
