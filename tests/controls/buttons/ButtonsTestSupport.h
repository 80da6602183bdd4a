// Shared fixture of the picture button tests: a virtual clock, forms freed
// after each test, pictures made in code and a probe of the pixels a control
// painted on its form.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "controls/buttons/Kivbtn.h"
#include "platform/core/Clock.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Input.h"

namespace buttontest {

using namespace plat;

class ButtonsTest : public ::testing::Test {
protected:
  void SetUp() override;
  void TearDown() override;

  // A form at (100, 100) with the given client size, freed after the test.
  TForm* NewForm(int32_t width = 400, int32_t height = 300);
  template <class T>
  T* Make(TWinControl* parent, int32_t x, int32_t y, int32_t width = -1, int32_t height = -1) {
    auto* c = new T(GetParentForm(parent));
    c->SetParent(parent);
    c->SetBounds(x, y, width < 0 ? c->Width() : width, height < 0 ? c->Height() : height);
    return c;
  }
  // A click a second after the last input (never part of a double click).
  void Click(TControl* control, int32_t x = -1, int32_t y = -1);
  // Paints what is invalid, then reads a pixel of `control`'s client area.
  TColor PixelOf(TControl* control, int32_t x, int32_t y);
  bool PixelIs(TControl* control, int32_t x, int32_t y, TColor color) {
    return PixelOf(control, x, y) == ColorToRGB(color);
  }
  TVirtualClock& Clock() { return fClock->Clock(); }

  std::unique_ptr<TVirtualClockScope> fClock;
  std::vector<TCustomForm*> fForms;
};

// A bitmap strip of `colors.size()` square images of `size` pixels, each
// filled with its colour, with a fuchsia bottom-left pixel (the transparent colour).
std::unique_ptr<TBitmap> Strip(int32_t size, std::initializer_list<TColor> colors);
// A picture holding a copy of `bitmap`.
std::unique_ptr<TPicture> PictureOf(TBitmap* bitmap);

// Counts the calls of a notify event.
struct TCounter {
  int Count = 0;
  void Notify(TObject*) { ++Count; }
  TNotifyEvent Event() { return TNotifyEvent(this, &TCounter::Notify); }
};

}  // namespace buttontest
