// Helpers of the navigation panel tests (see NavTestSupport.h).
#include "NavTestSupport.h"

#include <ostream>

#include "platform/core/Modules.h"
#include "platform/core/Resources.h"
#include "platform/db/DataSource.h"
#include "platform/db/Fields.h"
#include "platform/db/Table.h"
#include "platform/ui/Application.h"
#include "platform/ui/Automation.h"
#include "platform/ui/Input.h"
#include "platform/ui/WindowManager.h"

namespace navtest {

using namespace plat;

// Binds one handler to every message id in the inclusive range from CD_ACTIVECHANGED to
// CD_ACTIVEFIELDCHANGED, so the loop relies on those ids being consecutive.
KIV_BEGIN_CLASS(TRecorder)
  for (uint32_t id = kiv::CD_ACTIVECHANGED; id <= kiv::CD_ACTIVEFIELDCHANGED; ++id)
    b.Message(id, &TRecorder::CDMessage);
KIV_END_CLASS

KIV_IMPLEMENT_CLASS(TTestNpForm)
KIV_IMPLEMENT_CLASS(TTestAutoForm)

std::ostream& operator<<(std::ostream& out, const TReceived& r) {
  // WParam is printed through a signed cast, so a value that wrapped from a negative number shows
  // as negative in failure messages.
  return out << r.Child << ":" << r.Msg << "(" << static_cast<intptr_t>(r.WParam) << ", " << r.LParam << ")";
}

// A function-local static shared by every recorder and every test, which is why TUiScope empties
// it at both ends of a test.
std::vector<TReceived>& ReceivedLog() {
  static std::vector<TReceived> log;
  return log;
}

// Target stays 0 except for CD_FOCUSCONTROL with a non-zero LParam, where LParam addresses a
// TField pointer that is dereferenced at arrival to capture the field named at that moment.
void TRecorder::CDMessage(TMessage& message) {
  intptr_t target = 0;
  if (message.Msg == kiv::CD_FOCUSCONTROL && message.LParam != 0)
    target = reinterpret_cast<intptr_t>(*reinterpret_cast<TField**>(message.LParam));
  ReceivedLog().push_back({Name(), message.Msg, message.WParam, message.LParam, target});
}

namespace {

// The object class name must match a registered class so that loading the resource builds the test
// form.
const char kNpFormText[] =
    "object TestNpForm: TTestNpForm\n"
    "  Caption = 'Navigation form'\n"
    "end\n";
const char kAutoFormText[] =
    "object TestAutoForm: TTestAutoForm\n"
    "  Caption = 'Test View'\n"
    "end\n";

// Sorted by name.
const TResourceEntry kEntries[] = {
    {"TTESTAUTOFORM", rkForm, "", reinterpret_cast<const unsigned char*>(kAutoFormText),
     static_cast<uint32_t>(sizeof kAutoFormText - 1)},
    {"TTESTNPFORM", rkForm, "", reinterpret_cast<const unsigned char*>(kNpFormText),
     static_cast<uint32_t>(sizeof kNpFormText - 1)},
};
// Two entries and no second table.
const TResourceTable kTable = {kEntries, 2, nullptr, 0};

}  // namespace

// The static flag makes every call after the first return at once, so each fixture's SetUp may
// call it.
void RegisterTestResources() {
  static bool done = false;
  if (done) return;
  done = true;
  RegisterModule("navpanel-test", mkLibrary, &kTable, &kTable);
  RegisterClasses({&TRecorder::StaticClass(), &TDataSource::StaticClass(), &TTable::StaticClass()});
}

// Resets automation, puts the pointer at a fixed point and empties the log, so each test starts
// from the same input state.
TUiScope::TUiScope() {
  Automation().Reset();
  input::MoveTo(1000, 740);
  ReceivedLog().clear();
}

// GetKeyState is negative for a key that is down, so modifiers left pressed by an aborted gesture
// are released first. The main form is cleared before the kept forms are deleted newest first,
// then deferred frees run.
TUiScope::~TUiScope() {
  for (uint16_t key : {VK_SHIFT, VK_CONTROL, VK_MENU})
    if (GetKeyState(key) < 0) input::KeyUp(key);
  if (Application != nullptr) Application->SetMainForm(nullptr);
  for (auto it = fForms.rbegin(); it != fForms.rend(); ++it) delete *it;
  ProcessReleases();
  Automation().Reset();
  ReleaseCapture();
  ReceivedLog().clear();
}

void ProcessReleases() {
  // Pending messages run before input settles, so releases queued by message handlers are carried
  // out.
  if (Application != nullptr) Application->ProcessMessages();
  input::Settle();
}

void NavDb::SetUp() {
  dbtest::DbTest::SetUp();
  // A skipped test gets no UI scope, and TearDown's reset of an empty pointer does nothing.
  if (IsSkipped()) return;
  RegisterTestResources();
  fUi = std::make_unique<TUiScope>();
}

void NavDb::TearDown() {
  // The forms go before the base teardown removes the database they may still use.
  fUi.reset();
  dbtest::DbTest::TearDown();
}

// Id is the primary key; for rows = 3 the rows are (1, "Name 1", "City 1") to (3, "Name 3", "City
// 3"), and rows = 0 leaves the table empty.
TTable* NavDb::Customers(const std::string& tableName, int rows) {
  MakeTable(tableName, {"Id:Integer", "Name:String:20", "City:String:20"}, {":Id:P"});
  TTable* t = NewTable(tableName);
  t->Open();
  for (int i = 1; i <= rows; ++i)
    t->AppendRecord({dbtest::I(i), dbtest::S("Name " + std::to_string(i)), dbtest::S("City " + std::to_string(i))});
  // First moves the cursor back to the first record, so the table is returned open at the first
  // record.
  t->First();
  return t;
}

}  // namespace navtest
