// Shared fixture of the standard-control tests: a virtual clock (clicks far
// enough apart are never double clicks), forms freed after each test, input
// helpers and a probe of the pixels a control painted on its form.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/core/Clock.h"
#include "platform/ui/Application.h"
#include "platform/ui/Automation.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Input.h"
#include "platform/ui/WindowManager.h"

namespace stdtest {

using namespace plat;

class StdCtrlsTest : public ::testing::Test {
protected:
  void SetUp() override;
  void TearDown() override;

  // A form at (100, 100) of the given client size, freed after the test.
  TForm* NewForm(int32_t width = 400, int32_t height = 300);
  // A control of class T on `parent`, owned by the parent's form.
  template <class T>
  T* Make(TWinControl* parent, int32_t x, int32_t y, int32_t width = -1, int32_t height = -1) {
    TComponent* owner = GetParentForm(parent) ? static_cast<TComponent*>(GetParentForm(parent)) : parent;
    auto* c = new T(owner);
    c->SetParent(parent);
    c->SetBounds(x, y, width < 0 ? c->Width() : width, height < 0 ? c->Height() : height);
    return c;
  }

  // A click a second after the last one (never part of a double click),
  // with the modifiers of `shift` held.
  void Click(TControl* control, int32_t x = -1, int32_t y = -1, TShiftState shift = {});
  void DoubleClick(TControl* control, int32_t x = -1, int32_t y = -1);
  void Press(uint16_t key, TShiftState shift = {}) { input::PressKey(key, shift); }
  void Type(const std::string& text) { input::TypeText(text); }
  // Paints what is invalid, then reads a pixel of `control`'s client area
  // from its form's surface (as an RGB colour).
  TColor PixelOf(TControl* control, int32_t x, int32_t y);
  // True when the pixel shows `color` (system colours resolved).
  bool PixelIs(TControl* control, int32_t x, int32_t y, TColor color) {
    return PixelOf(control, x, y) == ColorToRGB(color);
  }
  // How many pixels of a client rectangle show `color`.
  int CountPixels(TControl* control, const TRect& r, TColor color);
  TVirtualClock& Clock() { return fClock->Clock(); }

  std::unique_ptr<TVirtualClockScope> fClock;
  std::vector<TCustomForm*> fForms;
};

// Counts the calls of a notify event.
struct TCounter {
  int Count = 0;
  TObject* LastSender = nullptr;
  void Notify(TObject* sender) {
    ++Count;
    LastSender = sender;
  }
  TNotifyEvent Event() { return TNotifyEvent(this, &TCounter::Notify); }
};

}  // namespace stdtest
