/*
 * Builds a fresh world for each data-control test and tears it down again. SetUp runs only if the
 * base fixture did not skip: it starts a virtual clock, clears automation, beeps and clipboard,
 * and creates the items and cats tables with their rows. It then opens a dataset and source for
 * each table and makes a 500×400 client form. TearDown deletes the form before the clock. The
 * helpers forward to the input layer, and Stored reads rows through a separate query.
 */
#include "DBCtrlsTestSupport.h"

#include "platform/core/Clipboard.h"
#include "platform/ui/Application.h"
#include "platform/ui/Automation.h"
#include "platform/ui/Input.h"
#include "platform/ui/WindowManager.h"

namespace dbctrltest {

using namespace plat;

void DbCtrlsTest::SetUp() {
  DbTest::SetUp();
  // A skipped test leaves fForm null, so TearDown skips the form cleanup.
  if (IsSkipped()) return;
  fClock = std::make_unique<TVirtualClockScope>();
  Automation().Reset();
  ClearMessageBeepLog();
  Clipboard().Clear();
  input::MoveTo(1000, 740);
  MakeTable("items",
            {"Id:Integer", "Name:String:10", "Qty:Smallint", "Done:Boolean", "Flag:String:3", "Kind:String:10",
             "Notes:Memo", "Pic:Graphic", "CatId:Integer"},
            {":Id:P"});
  MakeTable("cats", {"Id:Integer", "Title:String:20"}, {":Id:P"});
  Exec(
      "INSERT INTO \"items.db\" (Id, Name, Qty, Done, Flag, Kind, Notes, CatId) VALUES "
      "(1, 'Apple', 5, TRUE, 'Y', 'fresh', 'first note', 10)");
  Exec(
      "INSERT INTO \"items.db\" (Id, Name, Qty, Done, Flag, Kind, Notes, CatId) VALUES "
      "(2, 'Pear', 7, FALSE, 'N', 'dried', 'second', 20)");
  for (auto [id, title] : {std::pair{10, "Fruit"}, {20, "Nuts"}, {30, "Veg"}})
    Exec("INSERT INTO \"cats.db\" (Id, Title) VALUES (" + std::to_string(id) + ", '" + title + "')");
  fItems = NewTable("items");
  fCats = NewTable("cats");
  fSource = new TDataSource(fOwner.get());
  fSource->SetDataSet(fItems);
  fCatSource = new TDataSource(fOwner.get());
  fCatSource->SetDataSet(fCats);
  // The form has no owner, so TearDown must delete it; that also frees every control Make placed
  // on it.
  fForm = new TForm(nullptr);
  fForm->SetBounds(100, 100, 100, 100);
  fForm->SetClientWidth(500);
  fForm->SetClientHeight(400);
}

void DbCtrlsTest::TearDown() {
  if (fForm != nullptr) {
    // A negative GetKeyState means the key is still down; releasing it keeps a held modifier from
    // leaking into the next test.
    for (uint16_t key : {VK_SHIFT, VK_CONTROL, VK_MENU})
      if (GetKeyState(key) < 0) input::KeyUp(key);
    delete fForm;
    fForm = nullptr;
    input::Settle();
    Automation().Reset();
    ReleaseCapture();
  }
  fClock.reset();
  DbTest::TearDown();
}

void DbCtrlsTest::Click(TControl* control, int32_t x, int32_t y) {
  if (!fForm->Visible()) fForm->Show();
  // Each click comes one virtual second after the previous one.
  fClock->Clock().Advance(1000);
  input::ClickControl(control, x, y);
}

void DbCtrlsTest::Press(uint16_t key, TShiftState shift) { input::PressKey(key, shift); }

void DbCtrlsTest::Type(const std::string& text) { input::TypeText(text); }

std::string DbCtrlsTest::Stored(int id, const std::string& field) {
  TQuery* q = NewQuery("SELECT " + field + " FROM \"items.db\" WHERE Id = " + std::to_string(id));
  q->Open();
  // A null comes back as "<null>", so it is told apart from an empty string.
  std::string value = q->Fields(0)->IsNull() ? "<null>" : q->Fields(0)->AsString();
  delete q;
  return value;
}

// Counts beeps since the last ClearMessageBeepLog.
int DbCtrlsTest::Beeps() const { return static_cast<int>(MessageBeepLog().size()); }

}  // namespace dbctrltest
