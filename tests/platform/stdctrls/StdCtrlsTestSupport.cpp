/*
 * Implements the shared fixture of the standard-control tests. SetUp installs a virtual clock and
 * resets automation, the beep log, the clipboard and the terminated flag before parking the mouse.
 * TearDown releases held modifier keys, frees the forms newest first, lets pending messages settle
 * and drops the clock last. Click and DoubleClick advance the virtual clock by a second first, so
 * a click never pairs with one from an earlier call, and CountPixels settles pending paints before
 * it reads any pixel.
 */
#include "StdCtrlsTestSupport.h"

#include "support/UiTestSupport.h"
#include "platform/core/Clipboard.h"

namespace stdtest {

void StdCtrlsTest::SetUp() {
  fClock = std::make_unique<TVirtualClockScope>();
  Automation().Reset();
  ClearMessageBeepLog();
  Clipboard().Clear();
  Application->ResetTerminated();
  // Parks the mouse far outside a form that NewForm places at (100, 100) with the default 400x300
  // client area, so a test's first move over a control produces a fresh enter.
  input::MoveTo(1000, 740);
}

void StdCtrlsTest::TearDown() {
  // A negative GetKeyState means the key is still down; releasing it keeps a modifier left pressed
  // by a failing test from reaching the next one.
  for (uint16_t key : {VK_SHIFT, VK_CONTROL, VK_MENU})
    if (GetKeyState(key) < 0) input::KeyUp(key);
  // Walks backwards so forms made later, such as copies reloaded from a stream, are deleted before
  // the forms they were made from.
  for (auto it = fForms.rbegin(); it != fForms.rend(); ++it) delete *it;
  fForms.clear();
  input::Settle();
  Automation().Reset();
  ReleaseCapture();
  // Reset after Settle so that the settling still runs under the virtual clock.
  fClock.reset();
}

TForm* StdCtrlsTest::NewForm(int32_t width, int32_t height) {
  auto* form = new TForm(nullptr);
  form->SetName("StdForm" + std::to_string(fForms.size()));
  // Places the form first; the client size is set afterwards, so the outer size follows whatever
  // frame the form has.
  form->SetBounds(100, 100, 100, 100);
  form->SetClientWidth(width);
  form->SetClientHeight(height);
  fForms.push_back(form);
  return form;
}

void StdCtrlsTest::Click(TControl* control, int32_t x, int32_t y, TShiftState shift) {
  Clock().Advance(1000);
  if (shift.Contains(ssShift)) input::KeyDown(VK_SHIFT);
  if (shift.Contains(ssCtrl)) input::KeyDown(VK_CONTROL);
  input::ClickControl(control, x, y);
  // Modifiers are released in the reverse order they were pressed.
  if (shift.Contains(ssCtrl)) input::KeyUp(VK_CONTROL);
  if (shift.Contains(ssShift)) input::KeyUp(VK_SHIFT);
}

void StdCtrlsTest::DoubleClick(TControl* control, int32_t x, int32_t y) {
  Clock().Advance(1000);
  // No clock advance between the two clicks, so the second one falls within the double-click time
  // and pairs with the first.
  input::ClickControl(control, x, y);
  input::ClickControl(control, x, y);
}

TColor StdCtrlsTest::PixelOf(TControl* control, int32_t x, int32_t y) { return kivtest::ControlPixel(control, x, y); }

int StdCtrlsTest::CountPixels(TControl* control, const TRect& r, TColor color) {
  // Settles first so that invalidated areas are painted before any pixel is compared.
  input::Settle();
  int n = 0;
  for (int32_t y = r.Top; y < r.Bottom; ++y)
    for (int32_t x = r.Left; x < r.Right; ++x)
      if (PixelOf(control, x, y) == ColorToRGB(color)) ++n;
  return n;
}

}  // namespace stdtest
