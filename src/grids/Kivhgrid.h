// The horizontal record grid: a data-aware grid that shows a dataset
// transposed, one field a row and one record a column.
//
// Design note
// -----------
// * Cell geometry. T (title offset) is 1 with hdgTitles, else 0: grid column
//   0 is then the fixed title column. I (indicator offset) is 1 with
//   hdgIndicator, else 0: grid row 0 is then the fixed indicator row. Grid
//   row r >= I shows mapped field r - I; grid column c >= T shows buffered
//   record c - T of the data link. The current grid column is always the
//   link's active record + T, so moving between record columns is moving
//   the dataset, and the base grid never scrolls horizontally.
// * The field map lists the dataset indexes of the visible fields; it is
//   rebuilt by LayoutChanged. The link's buffer holds as many records as
//   there are fully visible record columns (at least one).
// * The record scroll bar is the window's horizontal bar, driven by the
//   grid itself with a range of 0..4 (start, middle, end); the base grid
//   keeps only its vertical (field) bar.
// * Record-column widths come from ColSizing: a number of columns sharing
//   the room (the first takes the remainder), as many ColWidth columns as
//   fit, exactly ColWidth, or the width the fields' DisplayWidth needs. No
//   width below 0 is ever handed to the base grid, however narrow it is.
// * Editing: the in-place editor keeps the typed text in the grid; the link
//   writes it into the selected field when the selection moves, the record
//   changes or the grid is left. A read-only grid never edits, inserts,
//   deletes or appends.
// * Every user event (OnRowEnter, OnRowExit, OnDrawDataCell, OnKeyDown) runs
//   under a guard: a handler may free the grid.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Alignment.h"
#include "platform/core/Event.h"
#include "platform/core/Set.h"
#include "platform/core/TypeInfo.h"
#include "platform/db/DataSource.h"
#include "platform/db/Fields.h"
#include "platform/gfx/GraphicsObjects.h"
#include "platform/gfx/ImageList.h"
#include "platform/stdctrls/Grids.h"

namespace kiv {

KIV_ENUM(THDBGridOption, hdgEditing, hdgAlwaysShowEditor, hdgTitles, hdgIndicator, hdgColumnResize, hdgRowResize,
         hdgColLines, hdgRowLines, hdgTabs, hdgAlwaysShowSelection, hdgConfirmDelete, hdgCancelOnExit, hdgWordWrap)
using THDBGridOptions = plat::TSet<THDBGridOption>;
KIV_ENUM(THDBGridColSizing, csNumCols, csBestFit, csExact, csField)

using TDrawDataCellEvent =
    plat::TEvent<void(plat::TObject* Sender, const plat::TRect& Rect, plat::TField* Field, plat::TGridDrawState State)>;

class TCustomHDBGrid;

// The link between the grid and its data source, with the field map.
class THGridDataLink : public plat::TDataLink {
  KIV_CLASS(THGridDataLink, plat::TDataLink)
public:
  explicit THGridDataLink(TCustomHDBGrid* grid);
  ~THGridDataLink() override;

  // At most this many fields can be mapped.
  static constexpr int32_t kMaxMappedFields = 16379;

  // Appends the dataset field of that name; false when there is none.
  // Raises EInvalidGridOperation past kMaxMappedFields.
  bool AddMapping(const std::string& fieldName);
  void ClearMapping();
  int32_t FieldCount() const { return static_cast<int32_t>(fFieldMap.size()); }
  // The dataset field of map entry i; nullptr past the mapped fields.
  plat::TField* Fields(int32_t i) const;
  // The dataset's DefaultFields, or true without a dataset.
  bool DefaultFields() const;
  // The editor text differs from the field.
  void Modified() { fModified = true; }
  bool IsModified() const { return fModified; }
  // Takes the editor back to the field, or, with nothing typed, cancels.
  void Reset();

protected:
  void ActiveChanged() override;
  void DataSetChanged() override;
  void DataSetScrolled(int32_t distance) override;
  void EditingChanged() override;
  void LayoutChanged() override;
  void RecordChanged(plat::TField* field) override;
  void UpdateData() override;

private:
  TCustomHDBGrid* fGrid;
  bool fModified = false;
  bool fInUpdateData = false;
  std::vector<int32_t> fFieldMap;  // dataset field indexes; capacity doubles from 8
};

class TCustomHDBGrid : public plat::TCustomGrid {
  KIV_CLASS(TCustomHDBGrid, plat::TCustomGrid)
public:
  explicit TCustomHDBGrid(plat::TComponent* owner);
  ~TCustomHDBGrid() override;

  plat::TAlignment AlignTitles() const { return fAlignTitles; }
  void SetAlignTitles(plat::TAlignment value);
  THDBGridColSizing ColSizing() const { return fColSizing; }
  void SetColSizing(THDBGridColSizing value);
  int32_t ColWidth() const { return fColWidth; }
  void SetColWidth(int32_t value);
  int32_t TitleWidth() const { return fTitleWidth; }
  void SetTitleWidth(int32_t value);
  int32_t NumCols() const { return fNumCols; }
  void SetNumCols(int32_t value);
  THDBGridOptions Options() const { return fOptions; }
  void SetOptions(THDBGridOptions value);
  bool ReadOnly() const { return fReadOnly; }
  void SetReadOnly(bool value) { fReadOnly = value; }
  plat::TScrollStyle ScrollBars() const { return fScrollBars; }
  void SetScrollBars(plat::TScrollStyle value);
  bool DefaultDrawing() const { return fDefaultDrawing; }
  void SetDefaultDrawing(bool value) { fDefaultDrawing = value; }
  plat::TFont* TitleFont() const { return fTitleFont.get(); }
  void SetTitleFont(plat::TFont* value);
  plat::TDataSource* DataSource() const;
  void SetDataSource(plat::TDataSource* value);

  // Mapped fields (rows), the selected one and its index.
  plat::TField* Fields(int32_t index) const { return fDataLink->Fields(index); }
  int32_t FieldCount() const { return fDataLink->FieldCount(); }
  plat::TField* SelectedField() const;
  void SetSelectedField(plat::TField* value);
  int32_t SelectedIndex() const { return Row() - fIndicatorOffset; }
  void SetSelectedIndex(int32_t value);
  // The field of data row `row` (counted from 0), nullptr when there is none.
  plat::TField* GetRowField(int32_t row) const;
  std::string GetFieldValue(int32_t row) const;
  void DefaultDrawDataCell(const plat::TRect& rect, plat::TField* field, plat::TGridDrawState state);
  THGridDataLink* DataLink() const { return fDataLink.get(); }

  plat::TNotifyEvent OnRowEnter() const { return fOnRowEnter; }
  void SetOnRowEnter(plat::TNotifyEvent value) { fOnRowEnter = std::move(value); }
  plat::TNotifyEvent OnRowExit() const { return fOnRowExit; }
  void SetOnRowExit(plat::TNotifyEvent value) { fOnRowExit = std::move(value); }
  TDrawDataCellEvent OnDrawDataCell() const { return fOnDrawDataCell; }
  void SetOnDrawDataCell(TDrawDataCellEvent value) { fOnDrawDataCell = std::move(value); }

protected:
  friend class THGridDataLink;
  virtual void LayoutChanged();
  virtual void Scroll(int32_t distance);
  virtual bool HighlightCell(int32_t col, int32_t row, const std::string& value, plat::TGridDrawState state);
  virtual void DefineFieldMap();
  virtual void SetColumnAttributes();
  virtual void LinkActive(bool value);
  virtual void RowEnter();
  virtual void RowExit();
  virtual void DrawDataCell(const plat::TRect& rect, plat::TField* field, plat::TGridDrawState state);

  void Loaded() override;
  // Column widths and row heights follow the layout: they are not stored.
  void DefineProperties(plat::TFiler& filer) override;
  void Notification(plat::TComponent* component, plat::TOperation operation) override;
  void CreateParams(plat::TCreateParams& params) override;
  void CreateWnd() override;
  void DrawCell(int32_t col, int32_t row, plat::TRect rect, plat::TGridDrawState state) override;
  bool CanEditAcceptKey(char32_t key) override;
  bool CanEditModify() override;
  int32_t GetEditLimit() override;
  std::string GetEditMask(int32_t col, int32_t row) override;
  std::string GetEditText(int32_t col, int32_t row) override;
  void SetEditText(int32_t col, int32_t row, const std::string& value) override;
  void RowMoved(int32_t fromIndex, int32_t toIndex) override;
  void ColWidthsChanged() override;
  void TimedScroll(plat::TGridScrollDirection direction) override;
  void TopLeftChanged() override;
  plat::TInplaceEdit* CreateEditor() override;
  void KeyDown(uint16_t& key, plat::TShiftState shift) override;
  void KeyPress(char32_t& key) override;
  void MouseDown(plat::TMouseButton button, plat::TShiftState shift, int32_t x, int32_t y) override;
  void CMExit(plat::TMessage& message);
  void CMFontChanged(plat::TMessage& message);
  void CMParentFontChanged(plat::TMessage& message);
  void CMDesignHitTest(plat::TMessage& message);
  void WMSetCursor(plat::TMessage& message);
  void WMSize(plat::TMessage& message);
  void WMHScroll(plat::TMessage& message);

private:
  // Link reactions.
  void DataChanged();
  void RecordChanged(plat::TField* field);
  void EditingChanged();
  // Layout helpers.
  void LayoutColumns();
  void UpdateRecordColumns();
  void UpdateActive();
  void UpdateScrollBar();
  void TitleFontChanged(plat::TObject* sender);
  int32_t LineWidth() const;
  // Record columns shown in full (a column's trailing grid line may lie
  // outside); at least 1.
  int32_t VisibleRecordColumns() const;
  // Moving.
  void MoveBy(int32_t distance);
  void NextRecord();
  void PriorRecord();
  void TabMove(bool backward);
  bool ConfirmDelete();
  void WriteText(plat::TCanvas& canvas, const plat::TRect& rect, const std::string& text, uint32_t flags);

  std::unique_ptr<plat::TCustomImageList> fIndicators;
  std::unique_ptr<plat::TFont> fTitleFont;
  plat::TColor fFixedBackground = plat::clBtnFace;
  plat::TAlignment fAlignTitles = plat::taLeftJustify;
  bool fReadOnly = false;
  bool fInternalLayout = false;
  THDBGridOptions fOptions;
  plat::TScrollStyle fScrollBars = plat::ssBoth;
  uint8_t fTitleOffset = 1;
  uint8_t fIndicatorOffset = 1;
  uint8_t fLayoutLock = 0;
  bool fInLeaving = false;
  bool fDefaultDrawing = true;
  bool fSelfChangingTitleFont = false;
  int32_t fIndicatorCol = -1;  // where the indicator was last drawn
  std::unique_ptr<THGridDataLink> fDataLink;
  plat::TNotifyEvent fOnRowEnter, fOnRowExit;
  TDrawDataCellEvent fOnDrawDataCell;
  std::string fEditText;
  int32_t fColWidth = 100;
  int32_t fTitleWidth = 100;
  THDBGridColSizing fColSizing = csNumCols;
  int32_t fNumCols = 1;
};

class THDBGrid : public TCustomHDBGrid {
  KIV_CLASS(THDBGrid, TCustomHDBGrid)
public:
  explicit THDBGrid(plat::TComponent* owner) : TCustomHDBGrid(owner) {}
};

}  // namespace kiv
