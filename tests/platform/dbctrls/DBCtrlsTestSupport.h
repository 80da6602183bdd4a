// Fixture of the data-aware control tests: a database of the driver under
// test (see DbTestSupport.h) with two small tables, a form on a virtual
// clock, and helpers to type into controls and read the stored rows.
#pragma once

#include <memory>
#include <string>

#include "../db/DbTestSupport.h"
#include "platform/core/Clock.h"
#include "platform/ui/Forms.h"

namespace dbctrltest {

// items: Id (key), Name String(10), Qty Smallint, Done Boolean, Flag
// String(3), Kind String(10), Notes Memo, Pic Graphic, CatId Integer;
// rows 1 "Apple" and 2 "Pear". cats: Id, Title; rows 10 "Fruit", 20
// "Nuts", 30 "Veg".
class DbCtrlsTest : public dbtest::DbTest {
protected:
  void SetUp() override;
  void TearDown() override;

  // A control of class T on the form, at (x, y).
  template <class T>
  T* Make(int32_t x, int32_t y, int32_t width = -1, int32_t height = -1) {
    auto* c = new T(fForm);
    c->SetParent(fForm);
    c->SetBounds(x, y, width < 0 ? c->Width() : width, height < 0 ? c->Height() : height);
    return c;
  }
  // Clicks `control` (a second after the last click) so it takes the focus.
  void Click(plat::TControl* control, int32_t x = -1, int32_t y = -1);
  void Press(uint16_t key, plat::TShiftState shift = {});
  void Type(const std::string& text);
  // A stored value of row `id` as another dataset reads it.
  std::string Stored(int id, const std::string& field);
  int Beeps() const;

  plat::TForm* fForm = nullptr;
  plat::TTable* fItems = nullptr;
  plat::TTable* fCats = nullptr;
  plat::TDataSource* fSource = nullptr;
  plat::TDataSource* fCatSource = nullptr;
  std::unique_ptr<plat::TVirtualClockScope> fClock;
};

}  // namespace dbctrltest
