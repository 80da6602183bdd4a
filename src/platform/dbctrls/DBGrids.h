// The data grid: TDBGrid shows the records of a data source as rows and
// chosen fields as columns, and edits them in place.
//
// Design note
// -----------
// * The grid never holds records. Its data link asks the dataset for a
//   window of BufferCount records, as many as there are data rows on
//   screen; painting a row selects that row's buffer as the link's active
//   record and reads the fields from it. Moving, paging and jumping to
//   either end are dataset moves (MoveBy, First, Last), so a grid on a
//   million rows costs what a grid on ten does.
// * The grid's own rows therefore never scroll: TopRow stays on the first
//   data row, Row follows the link's ActiveRecord, and the vertical bar
//   tells only whether the dataset is at its start, in the middle or at its
//   end. Columns scroll as in any grid.
// * Columns come from the Columns collection. While no column was defined
//   (State csDefault) the grid makes one per visible field whenever the
//   dataset's layout changes; defining, moving or editing a column makes
//   the set customised, and only then is it streamed.
// * Typing into a cell puts the dataset into edit state (when the data
//   source's AutoEdit and the field allow it) and keeps the text in the
//   grid until the cell is left, Enter is pressed or the dataset asks for
//   the pending edit (Post); a value the field rejects raises and leaves the
//   editor up with the typed text, so nothing is lost.
// * Events that run user code (OnColEnter, OnDrawColumnCell, ...) may free
//   the grid; every caller stops when that happens.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Alignment.h"
#include "platform/core/Collection.h"
#include "platform/core/Event.h"
#include "platform/core/Set.h"
#include "platform/db/DataSet.h"
#include "platform/stdctrls/Grids.h"

namespace plat {

class TColumn;
class TCustomDBGrid;
class TDataSource;
class TDBGridColumns;
class TField;
class TGridDataLink;

KIV_ENUM(TColumnButtonStyle, cbsAuto, cbsEllipsis, cbsNone)
KIV_ENUM(TDBGridColumnsState, csDefault, csCustomized)
KIV_ENUM(TDBGridOption, dgEditing, dgAlwaysShowEditor, dgTitles, dgIndicator, dgColumnResize, dgColLines, dgRowLines,
         dgTabs, dgRowSelect, dgAlwaysShowSelection, dgConfirmDelete, dgCancelOnExit, dgMultiSelect)
using TDBGridOptions = TSet<TDBGridOption>;

inline const TDBGridOptions kDefaultDBGridOptions{dgEditing,  dgTitles, dgIndicator,     dgColumnResize, dgColLines,
                                                  dgRowLines, dgTabs,   dgConfirmDelete, dgCancelOnExit};

using TDrawColumnCellEvent =
    TEvent<void(TObject* Sender, const TRect& Rect, int32_t DataCol, TColumn* Column, TGridDrawState State)>;
using TDBGridClickEvent = TEvent<void(TColumn* Column)>;

// The heading of a column.
class TColumnTitle : public TPersistent {
  KIV_CLASS(TColumnTitle, TPersistent)
public:
  explicit TColumnTitle(TColumn* column = nullptr);
  ~TColumnTitle() override;
  void Assign(TPersistent* source) override;

  // The caption; the field's display label until one is set.
  std::string Caption() const;
  void SetCaption(const std::string& value);
  bool IsCaptionStored() const { return fCaptionSet; }
  TAlignment Alignment() const { return fAlignment; }
  void SetAlignment(TAlignment value);
  TColor Color() const { return fColor; }
  void SetColor(TColor value);
  TFont* Font() const { return fFont.get(); }
  void SetFont(TFont* value);

protected:
  TPersistent* GetOwner() const override;

private:
  void FontChanged(TObject*);
  TColumn* fColumn;
  std::string fCaption;
  bool fCaptionSet = false;
  TAlignment fAlignment = taLeftJustify;
  TColor fColor = clBtnFace;
  std::unique_ptr<TFont> fFont;
};

// One column of a data grid: which field it shows and how.
class TColumn : public TCollectionItem {
  KIV_CLASS(TColumn, TCollectionItem)
public:
  explicit TColumn(TCollection* collection);
  ~TColumn() override;
  void Assign(TPersistent* source) override;
  std::string DisplayName() const override;

  const std::string& FieldName() const { return fFieldName; }
  void SetFieldName(const std::string& value);
  // The field of the grid's dataset named FieldName (nullptr when none).
  TField* Field() const;
  TColumnTitle* Title() const { return fTitle.get(); }
  void SetTitle(TColumnTitle* value) { fTitle->Assign(value); }
  // The width in pixels; until set, from the field's DisplayWidth.
  int32_t Width() const;
  void SetWidth(int32_t value);
  bool IsWidthStored() const { return fWidth >= 0; }
  // The text alignment of the cells; the field's until set.
  TAlignment Alignment() const;
  void SetAlignment(TAlignment value);
  bool IsAlignmentStored() const { return fAlignmentSet; }
  TColor Color() const { return fColor; }
  void SetColor(TColor value);
  bool ReadOnly() const { return fReadOnly; }
  void SetReadOnly(bool value);
  TStrings* PickList() const { return fPickList.get(); }
  void SetPickList(TStrings* value);
  TColumnButtonStyle ButtonStyle() const { return fButtonStyle; }
  void SetButtonStyle(TColumnButtonStyle value);
  TCustomDBGrid* Grid() const;

private:
  friend class TDBGridColumns;
  friend class TColumnTitle;
  void ColumnChanged();
  std::string fFieldName;
  std::unique_ptr<TColumnTitle> fTitle;
  int32_t fWidth = -1;
  TAlignment fAlignment = taLeftJustify;
  bool fAlignmentSet = false;
  TColor fColor = clWindow;
  bool fReadOnly = false;
  std::unique_ptr<TStrings> fPickList;
  TColumnButtonStyle fButtonStyle = cbsAuto;
};

class TDBGridColumns : public TCollection {
  KIV_CLASS(TDBGridColumns, TCollection)
public:
  explicit TDBGridColumns(TCustomDBGrid* grid = nullptr);
  // A new column at the end; the first one added while the columns are
  // made from the fields replaces those.
  TColumn* Add();
  TColumn* Items(int index) const { return static_cast<TColumn*>(TCollection::Items(index)); }
  TCustomDBGrid* Grid() const { return fGrid; }
  // csDefault while the columns are made from the fields; setting
  // csDefault drops the defined columns and makes them again.
  TDBGridColumnsState State() const { return fState; }
  void SetState(TDBGridColumnsState value);
  // Makes one column per visible field of the grid's dataset (defined
  // columns are dropped).
  void RebuildColumns();

protected:
  TPersistent* GetOwner() const override;
  void Update(TCollectionItem* item) override;
  void Notify(TCollectionItem* item, TCollectionNotification action) override;

private:
  friend class TCustomDBGrid;
  TCustomDBGrid* fGrid;
  TDBGridColumnsState fState = csDefault;
  bool fBuilding = false;  // the grid is making default columns
};

// The records chosen in a multi-select grid, as bookmarks in selection order.
class TBookmarkList {
public:
  explicit TBookmarkList(TCustomDBGrid* grid) : fGrid(grid) {}
  int32_t Count() const { return static_cast<int32_t>(fList.size()); }
  const TBookmarkStr& Items(int32_t index) const { return fList.at(static_cast<size_t>(index)); }
  bool Find(const TBookmarkStr& item) const;
  // Whether the dataset's current record is chosen.
  bool CurrentRowSelected() const;
  void SetCurrentRowSelected(bool value);
  void Clear();
  // Deletes the chosen records from the dataset, then clears the list.
  void Delete();
  // Drops bookmarks of records that no longer exist; true when any went.
  bool Refresh();

private:
  TDataSet* DataSet() const;
  TCustomDBGrid* fGrid;
  std::vector<TBookmarkStr> fList;
};

class TCustomDBGrid : public TCustomGrid {
  KIV_CLASS(TCustomDBGrid, TCustomGrid)
public:
  explicit TCustomDBGrid(TComponent* owner);
  ~TCustomDBGrid() override;
  void BeforeDestruction() override;

  TDataSource* DataSource() const;
  void SetDataSource(TDataSource* value);
  TDBGridColumns* Columns() const { return fColumns.get(); }
  void SetColumns(TDBGridColumns* value);
  bool IsColumnsStored() const { return fColumns->State() == csCustomized; }
  TDBGridOptions Options() const { return fOptions; }
  void SetOptions(TDBGridOptions value);
  bool ReadOnly() const { return fReadOnly; }
  void SetReadOnly(bool value);
  TFont* TitleFont() const { return fTitleFont.get(); }
  void SetTitleFont(TFont* value);

  // The column the cursor is in (0-based among the columns) and its field.
  int32_t SelectedIndex() const;
  void SetSelectedIndex(int32_t value);
  TField* SelectedField() const;
  void SetSelectedField(TField* value);
  TBookmarkList* SelectedRows() const { return fSelectedRows.get(); }
  int32_t FieldCount() const { return fColumns->Count(); }
  // The field of column `index` (nullptr when it names none).
  TField* Fields(int32_t index) const;
  // The grid's own look of a data cell: the field's text, aligned.
  void DefaultDrawColumnCell(const TRect& rect, int32_t dataCol, TColumn* column, TGridDrawState state);
  // Rebuilds rows and columns after a change of columns, fields or size.
  void LayoutChanged();

  TDrawColumnCellEvent OnDrawColumnCell() const { return fOnDrawColumnCell; }
  void SetOnDrawColumnCell(TDrawColumnCellEvent value) { fOnDrawColumnCell = std::move(value); }
  TNotifyEvent OnColEnter() const { return fOnColEnter; }
  void SetOnColEnter(TNotifyEvent value) { fOnColEnter = std::move(value); }
  TNotifyEvent OnColExit() const { return fOnColExit; }
  void SetOnColExit(TNotifyEvent value) { fOnColExit = std::move(value); }
  TNotifyEvent OnEditButtonClick() const { return fOnEditButtonClick; }
  void SetOnEditButtonClick(TNotifyEvent value) { fOnEditButtonClick = std::move(value); }
  TDBGridClickEvent OnCellClick() const { return fOnCellClick; }
  void SetOnCellClick(TDBGridClickEvent value) { fOnCellClick = std::move(value); }
  TDBGridClickEvent OnTitleClick() const { return fOnTitleClick; }
  void SetOnTitleClick(TDBGridClickEvent value) { fOnTitleClick = std::move(value); }

protected:
  // Hooks with the classic names.
  virtual void ColEnter();
  virtual void ColExit();
  virtual void EditButtonClick();
  virtual void CellClick(TColumn* column);
  virtual void TitleClick(TColumn* column);
  virtual void DrawColumnCell(const TRect& rect, int32_t dataCol, TColumn* column, TGridDrawState state);
  // The link's notifications.
  virtual void LinkActive(bool value);
  virtual void DataChanged();
  virtual void EditingChanged();
  virtual void RecordChanged(TField* field);
  virtual void Scroll(int32_t distance);
  // Writes the text typed into the current cell to its field.
  virtual void UpdateData();

  void DrawCell(int32_t col, int32_t row, TRect rect, TGridDrawState state) override;
  bool SelectCell(int32_t col, int32_t row) override;
  bool CanEditShow() override;
  bool CanEditModify() override;
  bool CanEditAcceptKey(char32_t key) override;
  std::string GetEditText(int32_t col, int32_t row) override;
  void SetEditText(int32_t col, int32_t row, const std::string& value) override;
  std::string GetEditMask(int32_t col, int32_t row) override;
  int32_t GetEditLimit() override;
  void ColumnMoved(int32_t fromIndex, int32_t toIndex) override;
  void ColWidthsChanged() override;
  void TopLeftChanged() override;
  void TimedScroll(TGridScrollDirection direction) override;
  TInplaceEdit* CreateEditor() override;
  void KeyDown(uint16_t& key, TShiftState shift) override;
  void KeyPress(char32_t& key) override;
  void MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int32_t x, int32_t y) override;
  void Loaded() override;
  void Notification(TComponent* component, TOperation operation) override;
  void DefaultHandler(TMessage& message) override;
  void CreateWnd() override;
  void WMSize(TWMSize& message);
  void CMExit(TMessage& message);
  void CMFontChanged(TMessage& message);

private:
  friend class TGridDataLink;
  friend class TDBGridColumns;
  friend class TDBGridInplaceEdit;
  friend class TBookmarkList;
  friend class TColumn;
  TGridDataLink* DataLink() const { return fDataLink.get(); }
  TDataSet* LinkedDataSet() const;
  int32_t IndicatorOffset() const { return fOptions.Contains(dgIndicator) ? 1 : 0; }
  int32_t TitleOffset() const { return fOptions.Contains(dgTitles) ? 1 : 0; }
  // Column index of the grid for a column of the collection and back (-1 for none).
  int32_t RawToDataColumn(int32_t col) const { return col - IndicatorOffset(); }
  int32_t DataToRawColumn(int32_t col) const { return col + IndicatorOffset(); }
  TColumn* ColumnAt(int32_t col) const;
  bool AcquireLayoutLock() { return fLayoutLock++ == 0; }
  void EndLayout();
  void InternalLayout();
  void UpdateRowCount();
  void UpdateActive();
  void UpdateScrollBar();
  void SetGridOptions();
  // Moves the current cell without treating it as the person's move.
  void InternalMove(int32_t col, int32_t row);
  // Moves the dataset by `distance` records, extending a multi-selection
  // with Shift; appends at the end with Down when editing allows it.
  void MoveRecord(int32_t distance, bool select, TShiftState shift);
  void NextRow(TShiftState shift, bool select);
  void PriorRow(TShiftState shift, bool select);
  void DeleteRecords();
  // Escape: drops the cell's pending text, or the record's changes.
  void CancelEditing();
  bool CanModifyData() const;
  void DrawIndicator(const TRect& rect, int32_t dataRow);
  void DrawTitle(const TRect& rect, TColumn* column);
  // The button of an ellipsis column in the current cell; empty when none.
  TRect EditButtonRect() const;
  void TitleFontChanged(TObject*);
  // Wide enough for the field's display width and the title's caption.
  int32_t DefaultColumnWidth(TField* field, const std::string& caption) const;
  int32_t DataRowsOnScreen() const;

  std::unique_ptr<TGridDataLink> fDataLink;
  std::unique_ptr<TDBGridColumns> fColumns;
  std::unique_ptr<TBookmarkList> fSelectedRows;
  std::unique_ptr<TFont> fTitleFont;
  TDBGridOptions fOptions = kDefaultDBGridOptions;
  bool fReadOnly = false;
  int32_t fLayoutLock = 0;
  bool fLayoutPending = false;
  bool fInternalMove = false;
  bool fUpdatingColWidths = false;
  bool fInColExit = false;
  // The text typed into the current cell, not yet in its field.
  std::string fEditText;
  bool fEditModified = false;
  int32_t fEditColumn = -1;
  // The cell a left press began on, and whether that press moved a column.
  TGridCoord fPressed{-1, -1};
  bool fColumnMoved = false;
  TDrawColumnCellEvent fOnDrawColumnCell;
  TNotifyEvent fOnColEnter, fOnColExit, fOnEditButtonClick;
  TDBGridClickEvent fOnCellClick, fOnTitleClick;
};

class TDBGrid : public TCustomDBGrid {
  KIV_CLASS(TDBGrid, TCustomDBGrid)
public:
  explicit TDBGrid(TComponent* owner) : TCustomDBGrid(owner) {}
  using TCustomGrid::CellRect;
  using TCustomGrid::MouseCoord;
};

}  // namespace plat
