// What the files of the data grid share and its users do not see: the
// grid's data link and its in-place editor.
#pragma once

#include "platform/db/DataSource.h"
#include "platform/dbctrls/DBGrids.h"

namespace plat {

// Width of the button a column with cbsEllipsis shows in its current cell.
constexpr int32_t kEditButtonWidth = 16;

// Passes the data source's notifications to its grid.
class TGridDataLink : public TDataLink {
  KIV_CLASS(TGridDataLink, TDataLink)
public:
  explicit TGridDataLink(TCustomDBGrid* grid = nullptr) : fGrid(grid) {}
  TCustomDBGrid* Grid() const { return fGrid; }

protected:
  void ActiveChanged() override;
  void DataSetChanged() override;
  void DataSetScrolled(int32_t distance) override;
  void EditingChanged() override;
  void FocusControl(TField** field) override;
  void LayoutChanged() override;
  void RecordChanged(TField* field) override;
  void UpdateData() override;

private:
  TCustomDBGrid* fGrid;
};

// The grid's editor: Escape drops the typed text (or the record's changes)
// through the grid, and a key that would change a cell the grid may not
// change beeps.
class TDBGridInplaceEdit : public TInplaceEdit {
  KIV_CLASS(TDBGridInplaceEdit, TInplaceEdit)
public:
  explicit TDBGridInplaceEdit(TComponent* owner) : TInplaceEdit(owner) {}
  // Leaves room at the cell's right for the button of an ellipsis column.
  void SetBounds(int32_t left, int32_t top, int32_t width, int32_t height) override;

protected:
  void KeyDown(uint16_t& key, TShiftState shift) override;
  void KeyPress(char32_t& key) override;
};

}  // namespace plat
