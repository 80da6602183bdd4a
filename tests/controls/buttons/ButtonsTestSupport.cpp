/*
 * Implements the picture-button fixture. SetUp installs a virtual clock scope, resets automation,
 * brings the application to the foreground and parks the pointer. Forms made by NewForm are
 * recorded in fForms. TearDown deletes them in reverse order of creation, settles pending input
 * and restores the global state; the clock scope is dropped last, after that input has been
 * processed under it. Strip and PictureOf build the pictures the tests feed to glyphs.
 */
#include "ButtonsTestSupport.h"

#include "support/UiTestSupport.h"
#include "platform/ui/Application.h"
#include "platform/ui/Automation.h"
#include "platform/ui/WindowManager.h"

namespace buttontest {

void ButtonsTest::SetUp() {
  fClock = std::make_unique<TVirtualClockScope>();
  Automation().Reset();
  SetApplicationForeground(true);
  input::MoveTo(1000, 740);
}

void ButtonsTest::TearDown() {
  for (auto it = fForms.rbegin(); it != fForms.rend(); ++it) delete *it;
  fForms.clear();
  input::Settle();
  SetApplicationForeground(true);
  Automation().Reset();
  ReleaseCapture();
  fClock.reset();
}

TForm* ButtonsTest::NewForm(int32_t width, int32_t height) {
  auto* form = new TForm(nullptr);
  form->SetName("ButtonForm" + std::to_string(fForms.size()));
  // The position is set first. The client size set afterwards determines the outer size, so any
  // frame is added around the requested width and height.
  form->SetBounds(100, 100, 100, 100);
  form->SetClientWidth(width);
  form->SetClientHeight(height);
  fForms.push_back(form);
  return form;
}

void ButtonsTest::Click(TControl* control, int32_t x, int32_t y) {
  Clock().Advance(1000);
  input::ClickControl(control, x, y);
}

TColor ButtonsTest::PixelOf(TControl* control, int32_t x, int32_t y) { return kivtest::ControlPixel(control, x, y); }

std::unique_ptr<TBitmap> Strip(int32_t size, std::initializer_list<TColor> colors) {
  const int32_t n = static_cast<int32_t>(colors.size());
  auto b = std::make_unique<TBitmap>(n * size, size);
  int32_t i = 0;
  for (TColor c : colors) {
    // Colour i fills the square of column i. For example, size 8 with four colours gives a 32x8
    // bitmap whose third colour spans x 16 to 24.
    b->Surface()->Fill({i * size, 0, (i + 1) * size, size}, RGBToPixel(c));
    ++i;
  }
  // This runs after the fills, so it overwrites the first square's bottom-left corner, the pixel
  // from which glyphs take their transparent colour.
  b->Surface()->SetPixel(0, size - 1, RGBToPixel(clFuchsia));
  return b;
}

std::unique_ptr<TPicture> PictureOf(TBitmap* bitmap) {
  auto p = std::make_unique<TPicture>();
  p->SetBitmap(bitmap);
  return p;
}

}  // namespace buttontest
