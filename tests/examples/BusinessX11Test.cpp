// The business form in a real X window (Xvfb from scripts/run-tests, its
// display in KIV_TEST_DISPLAY): a click of the person's pointer, sent through
// the X server, on the panel's Next button moves the customers and the grid's
// cursor to the next customer.
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <thread>

#include "BusinessTestSupport.h"
#include "X11TestDisplay.h"
#include "navpanel/Kivnp.h"
#include "platform/backends/Headless.h"
#include "platform/backends/X11Backend.h"
#include "platform/db/Fields.h"
#include "platform/db/Table.h"
#include "platform/dbctrls/DBGrids.h"
#include "platform/ui/Application.h"
#include "platform/ui/Automation.h"
#include "platform/ui/Input.h"

namespace bizdemo {
namespace {

using namespace plat;
using namespace kivdemo;

// Fixture for the business form on a real X server; any failure to reach the display skips the
// test, and the X11 backend installed here is swapped back to the headless one in TearDown.
class BusinessX11 : public BusinessTest {
protected:
  void SetUp() override {
    const char* display = std::getenv("KIV_TEST_DISPLAY");
    if (display == nullptr || *display == '\0')
      GTEST_SKIP() << "No X display: KIV_TEST_DISPLAY is not set "
                      "(scripts/run-tests starts Xvfb and sets it when Xvfb is installed)";
    // The display is opened before BusinessTest::SetUp, so a skip here leaves nothing to undo, and
    // TearDown's early return on a null fX covers exactly that case.
    std::string error;
    fX = x11test::TTestDisplay::Open(display, error);
    if (!fX) GTEST_SKIP() << "No X display: " << error;
    BusinessTest::SetUp();
    ForceScript(true);
    Application->ResetTerminated();
    fX->MoveTo(1270, 1010);  // away from every window
    TX11Options options;
    options.Display = display;
    options.Frames = xfPlatform;  // no window manager runs under the tests
    auto backend = std::make_unique<TX11Backend>(options);
    // A raw pointer is kept because ownership passes to SetBackend; it stays valid until TearDown
    // installs the headless backend and clears it.
    fBackend = backend.get();
    SetBackend(std::move(backend));
  }

  void TearDown() override {
    if (!fX) return;
    FreeForms();
    ReleaseCapture();
    ForceScript(false);
    // Later tests in the same process then run without the X server.
    SetBackend(std::make_unique<THeadlessBackend>());
    fBackend = nullptr;
    BusinessTest::TearDown();
  }

  // Lets the program handle what the display has for it until `done` holds.
  bool SettleUntil(const std::function<bool()>& done, int ms = 4000) {
    // Each round syncs the test's own connection and the backend's, so events the server queued
    // reach the program, then runs messages around DoIdle; with the default 4000 ms and 5 ms
    // sleeps that is roughly 800 rounds before it gives up and returns false.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
      fX->Sync();
      fBackend->Sync();
      Application->ProcessMessages();
      Application->DoIdle();
      Application->ProcessMessages();
      if (done()) return true;
      if (std::chrono::steady_clock::now() >= deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }

  std::unique_ptr<x11test::TTestDisplay> fX;
  TX11Backend* fBackend = nullptr;
};

TEST_P(BusinessX11, AClickOnTheNextButtonMovesTheGridsCursor) {
  std::string report;
  ASSERT_TRUE(Data()->Prepare(report)) << report;
  TBusinessForm* form = ShowForm();
  const uint64_t window = fBackend->NativeWindow(form->Handle());
  ASSERT_NE(window, 0u);
  // The click below goes through the server and must land on a shown window, so the test waits
  // until the form's window reaches that state.
  ASSERT_TRUE(SettleUntil([&] { return fX->MapState(window) == 2; })) << "the form's window was not mapped";
  form->CustomerGrid()->SetFocus();
  // Focusing the grid makes the panel follow the grid's data source; until it does, Next would act
  // on another dataset.
  ASSERT_TRUE(SettleUntil([&] { return form->NavPanel()->DataSource() == form->CustomerSource(); }));
  form->Customers()->First();
  const std::vector<std::string> rows = Rows(CustomerTableName);
  // The second row's key is its text before the first '|': a row "A|B" gives "A".
  const std::string second = rows[1].substr(0, rows[1].find('|'));
  const int32_t rowBefore = form->CustomerGrid()->Row();
  ASSERT_TRUE(form->PanelButton("Next")->Enabled());

  // Screen coordinates, because the click is sent by the X server rather than called on the
  // button.
  TPoint p = input::ScreenPoint(form->PanelButton("Next"));
  fX->Click(p.X, p.Y);
  ASSERT_TRUE(SettleUntil([&] { return form->Customers()->FieldByName("CustNo")->AsString() == second; }))
      << "the customers stayed at " << form->Customers()->FieldByName("CustNo")->AsString();
  EXPECT_EQ(form->CustomerGrid()->Row(), rowBefore + 1);
  EXPECT_TRUE(form->PanelButton("Prev")->Enabled());
  EXPECT_EQ(form->Customers()->RecNo(), 2);
}

INSTANTIATE_TEST_SUITE_P(Local, BusinessX11, testing::Values(std::string("STANDARD")));

}  // namespace
}  // namespace bizdemo
