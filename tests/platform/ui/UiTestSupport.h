// Shared fixture of the ui tests: a clean script and beep log per test, forms
// freed at the end, and controls that log what reaches them.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Application.h"
#include "platform/ui/Automation.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Input.h"
#include "platform/ui/Screen.h"
#include "platform/ui/WindowManager.h"

namespace uitest {

using namespace plat;

// A list of strings that test controls append to.
using TLog = std::vector<std::string>;

std::string Join(const TLog& log);

class UiTest : public ::testing::Test {
protected:
  void SetUp() override;
  void TearDown() override;
  // A shown form at (100, 100), 400 x 300, freed after the test.
  TForm* NewForm(const std::string& name = "TestForm");
  std::vector<TCustomForm*> fForms;
};

// A windowless control that logs its mouse hooks and events.
class TLogControl : public TGraphicControl {
  KIV_CLASS(TLogControl, TGraphicControl)
public:
  explicit TLogControl(TComponent* owner);
  TLog* Log = nullptr;
  int Paints = 0;
  TColor Fill = clRed;

protected:
  void MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y) override;
  void MouseMove(TShiftState shift, int32_t x, int32_t y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int32_t x, int32_t y) override;
  void Click() override;
  void DblClick() override;
  void Paint() override;
  void CMMouseEnter(TMessage& m);
  void CMMouseLeave(TMessage& m);
};

// A window control that logs focus, keys and mouse.
class TLogWinControl : public TCustomControl {
  KIV_CLASS(TLogWinControl, TCustomControl)
public:
  explicit TLogWinControl(TComponent* owner);
  TLog* Log = nullptr;
  int Paints = 0;
  int Sizes = 0;

protected:
  void MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y) override;
  void MouseMove(TShiftState shift, int32_t x, int32_t y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int32_t x, int32_t y) override;
  void Click() override;
  void KeyDown(uint16_t& key, TShiftState shift) override;
  void KeyPress(char32_t& key) override;
  void KeyUp(uint16_t& key, TShiftState shift) override;
  void Paint() override;
  void WMSize(TWMSize& m);
  void CMEnter(TMessage& m);
  void CMExit(TMessage& m);
  void CMMouseEnter(TMessage& m);
  void CMMouseLeave(TMessage& m);
  void CMDialogChar(TWMKey& m);
};

}  // namespace uitest
