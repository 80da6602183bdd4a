// Fixture of the data grid and navigator tests: a database of the driver
// under test (see DbTestSupport.h) plus what driving controls needs: a
// virtual clock, scripted answers, forms freed after each test, and a
// "people" table of numbered records.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "../db/DbTestSupport.h"
#include "platform/core/Clock.h"
#include "platform/ui/Application.h"
#include "platform/ui/Automation.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Input.h"
#include "platform/ui/WindowManager.h"

namespace dbctrlstest {

using namespace plat;

class DataControlTest : public dbtest::DbTest {
protected:
  void SetUp() override;
  void TearDown() override;

  // Table "people" (Id integer key, Name string 20, Amount integer) with
  // records Id 1..rows, Name "N<Id>", Amount 10 * Id; opened.
  TTable* People(int rows);
  // Empties "people" and fills it again with records 1..rows.
  void RefillPeople(int rows);
  TDataSource* NewSource(TDataSet* dataSet);
  // A form at (100, 100) of the given client size, shown after the test adds controls.
  TForm* NewForm(int32_t width = 400, int32_t height = 300);
  // A click a second after the last one, with the modifiers of `shift` held.
  void Click(TControl* control, int32_t x, int32_t y, TShiftState shift = {});
  void Press(uint16_t key, TShiftState shift = {}) { input::PressKey(key, shift); }
  void Type(const std::string& text) { input::TypeText(text); }
  TVirtualClock& Clock() { return fClock->Clock(); }
  // The stored names, in key order, read by a query of their own.
  std::vector<std::string> StoredNames();

  std::unique_ptr<TVirtualClockScope> fClock;
  std::vector<TCustomForm*> fForms;
};

}  // namespace dbctrlstest
