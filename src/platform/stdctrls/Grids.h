// The general grid: TCustomGrid with its in-place editor TInplaceEdit, the
// owner-drawn TDrawGrid and the text-holding TStringGrid.
//
// Design note
// -----------
// * A grid is a table of ColCount x RowCount cells. The first FixedCols
//   columns and FixedRows rows never scroll; the others scroll so that
//   LeftCol / TopRow is the first one shown after the fixed ones. Cell
//   extents default to DefaultColWidth / DefaultRowHeight and are kept per
//   column or row only once one of them differs (a grid of a million rows
//   with default heights keeps no array at all), and only then streamed.
// * Every layout question (which cell is under a point, where a cell is,
//   how far the grid may scroll) walks only the fixed cells and the cells
//   on screen, so its cost does not grow with ColCount or RowCount. The
//   scroll bars therefore work on a scaled range (0..127 steps per bar,
//   the classic way) when the grid is larger than that.
// * The current cell (Col, Row) is the focused one; Selection is the range
//   between it and the anchor of a range selection. Every move asks
//   SelectCell first and scrolls the current cell into view; a change of
//   LeftCol/TopRow calls TopLeftChanged (OnTopLeftChanged).
// * The in-place editor is a mask edit placed over the current cell. It
//   takes its text from GetEditText, its mask from GetEditMask and its limit
//   from GetEditLimit, and passes every change back through SetEditText when
//   CanEditModify allows. Escape puts back the text the cell had when the
//   editor came up (and passes that back too).
// * Descendants (the data grids) override the protected virtual hooks;
//   every hook that runs user code is called under a guard so that freeing
//   the grid from an event stops the grid's own work cleanly.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Event.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Set.h"
#include "platform/core/Strings.h"
#include "platform/core/TypeInfo.h"
#include "platform/stdctrls/Mask.h"
#include "platform/stdctrls/StdCtrls.h"

namespace plat {

class TTimer;
class TCustomGrid;

KIV_DECLARE_EXCEPTION(EInvalidGridOperation, Exception);

KIV_ENUM(TGridOption, goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goRangeSelect, goDrawFocusSelected,
         goRowSizing, goColSizing, goRowMoving, goColMoving, goEditing, goTabs, goRowSelect, goAlwaysShowEditor,
         goThumbTracking)
using TGridOptions = TSet<TGridOption>;
KIV_ENUM(TGridDrawStateFlag, gdSelected, gdFocused, gdFixed)
using TGridDrawState = TSet<TGridDrawStateFlag>;
KIV_ENUM(TGridState, gsNormal, gsSelecting, gsRowSizing, gsColSizing, gsRowMoving, gsColMoving)
KIV_ENUM(TGridScrollDirectionFlag, sdLeft, sdRight, sdUp, sdDown)
using TGridScrollDirection = TSet<TGridScrollDirectionFlag>;

struct TGridCoord {
  int32_t X = 0;
  int32_t Y = 0;
  bool operator==(const TGridCoord&) const = default;
};

// A range of cells, both corners included.
struct TGridRect {
  int32_t Left = 0;
  int32_t Top = 0;
  int32_t Right = 0;
  int32_t Bottom = 0;
  bool operator==(const TGridRect&) const = default;
};

// Where the cells of one axis lie on screen (pixels along the axis).
struct TGridAxisDrawInfo {
  int32_t EffectiveLineWidth = 0;  // grid line after each cell (0 without lines)
  int32_t FixedBoundary = 0;       // end of the fixed cells
  int32_t GridBoundary = 0;        // end of the last cell shown (at most GridExtent)
  int32_t GridExtent = 0;          // client extent
  int32_t LastFullVisibleCell = 0;
  int32_t FullVisBoundary = 0;  // end of the last fully visible cell
  int32_t FixedCellCount = 0;
  int32_t FirstGridCell = 0;  // LeftCol or TopRow
  int32_t GridCellCount = 0;  // ColCount or RowCount
};

struct TGridDrawInfo {
  TGridAxisDrawInfo Horz;
  TGridAxisDrawInfo Vert;
};

using TDrawCellEvent = TEvent<void(TObject* Sender, int32_t ACol, int32_t ARow, TRect Rect, TGridDrawState State)>;
using TSelectCellEvent = TEvent<void(TObject* Sender, int32_t ACol, int32_t ARow, bool& CanSelect)>;
using TMovedEvent = TEvent<void(TObject* Sender, int32_t FromIndex, int32_t ToIndex)>;
using TGetEditEvent = TEvent<void(TObject* Sender, int32_t ACol, int32_t ARow, std::string& Value)>;
using TSetEditEvent = TEvent<void(TObject* Sender, int32_t ACol, int32_t ARow, const std::string& Value)>;

// The editor a grid shows over its current cell.
class TInplaceEdit : public TCustomMaskEdit {
  KIV_CLASS(TInplaceEdit, TCustomMaskEdit)
public:
  explicit TInplaceEdit(TComponent* owner);

  TCustomGrid* Grid() const { return fGrid; }
  // Shows the editor over the grid's current cell (taking the focus when
  // the grid has it), hides it, or moves it to where that cell is now.
  void Show();
  void Hide();
  void UpdateLoc(const TRect& loc);
  // Reloads text, mask and limit from the grid.
  void UpdateContents();
  bool Visible() const { return fShown; }
  // The text the cell had when the editor came up.
  const std::string& OriginalText() const { return fOriginal; }

protected:
  void Change() override;
  void KeyDown(uint16_t& key, TShiftState shift) override;
  void KeyPress(char32_t& key) override;
  bool EditCanModify() override;
  void DefaultHandler(TMessage& message) override;

private:
  friend class TCustomGrid;
  void SendToGrid(uint16_t key, TShiftState shift);
  TCustomGrid* fGrid = nullptr;
  bool fShown = false;
  bool fLoading = false;  // text set by the grid, not typed
  std::string fOriginal;
};

class TCustomGrid : public TCustomControl {
  KIV_CLASS(TCustomGrid, TCustomControl)
public:
  explicit TCustomGrid(TComponent* owner);
  ~TCustomGrid() override;

  // Cells and their extents.
  int32_t ColCount() const { return fColCount; }
  void SetColCount(int32_t value);
  int32_t RowCount() const { return fRowCount; }
  void SetRowCount(int32_t value);
  int32_t FixedCols() const { return fFixedCols; }
  void SetFixedCols(int32_t value);
  int32_t FixedRows() const { return fFixedRows; }
  void SetFixedRows(int32_t value);
  int32_t DefaultColWidth() const { return fDefaultColWidth; }
  void SetDefaultColWidth(int32_t value);
  int32_t DefaultRowHeight() const { return fDefaultRowHeight; }
  void SetDefaultRowHeight(int32_t value);
  int32_t ColWidths(int32_t index) const;
  void SetColWidths(int32_t index, int32_t value);
  int32_t RowHeights(int32_t index) const;
  void SetRowHeights(int32_t index, int32_t value);
  // Whether every column (row) has the default extent (nothing to store).
  bool ColWidthsDefault() const;
  bool RowHeightsDefault() const;
  bool TabStops(int32_t index) const;
  void SetTabStops(int32_t index, bool value);
  int32_t GridLineWidth() const { return fGridLineWidth; }
  void SetGridLineWidth(int32_t value);
  int32_t GridWidth() const;
  int32_t GridHeight() const;

  // Position.
  int32_t Col() const { return fCurrent.X; }
  void SetCol(int32_t value);
  int32_t Row() const { return fCurrent.Y; }
  void SetRow(int32_t value);
  int32_t LeftCol() const { return fTopLeft.X; }
  void SetLeftCol(int32_t value);
  int32_t TopRow() const { return fTopLeft.Y; }
  void SetTopRow(int32_t value);
  int32_t VisibleColCount() const;
  int32_t VisibleRowCount() const;
  TGridRect Selection() const;
  void SetSelection(const TGridRect& value);
  // The client rectangle of a cell on screen (without its grid line);
  // empty when the cell is not shown.
  TRect CellRect(int32_t col, int32_t row) const;
  void MouseToCell(int32_t x, int32_t y, int32_t& col, int32_t& row) const;
  // The cell under a client point; -1 on an axis with no cell there.
  TGridCoord MouseCoord(int32_t x, int32_t y) const;
  void CalcDrawInfo(TGridDrawInfo& info) const;

  // Look and behaviour.
  TGridOptions Options() const { return fOptions; }
  void SetOptions(TGridOptions value);
  TScrollStyle ScrollBars() const { return fScrollBars; }
  void SetScrollBars(TScrollStyle value);
  TColor FixedColor() const { return fFixedColor; }
  void SetFixedColor(TColor value);
  bool DefaultDrawing() const { return fDefaultDrawing; }
  void SetDefaultDrawing(bool value) { fDefaultDrawing = value; }
  TBorderStyle BorderStyle() const { return fBorderStyle; }
  void SetBorderStyle(TBorderStyle value);
  TGridState GridState() const { return fGridState; }

  // The in-place editor.
  bool EditorMode() const { return fEditorMode; }
  void SetEditorMode(bool value);
  TInplaceEdit* InplaceEditor() const { return fInplaceEdit; }
  void ShowEditor();
  void HideEditor();
  void InvalidateEditor();
  void UpdateEditor() { UpdateText(); }
  void InvalidateCell(int32_t col, int32_t row);
  void InvalidateCol(int32_t col);
  void InvalidateRow(int32_t row);
  void InvalidateGrid() { Invalidate(); }
  // Moves a column or row (and everything kept per column or row).
  void MoveColumn(int32_t fromIndex, int32_t toIndex);
  void MoveRow(int32_t fromIndex, int32_t toIndex);

  TDrawCellEvent OnDrawCell() const { return fOnDrawCell; }
  void SetOnDrawCell(TDrawCellEvent value) { fOnDrawCell = std::move(value); }
  TSelectCellEvent OnSelectCell() const { return fOnSelectCell; }
  void SetOnSelectCell(TSelectCellEvent value) { fOnSelectCell = std::move(value); }
  TNotifyEvent OnTopLeftChanged() const { return fOnTopLeftChanged; }
  void SetOnTopLeftChanged(TNotifyEvent value) { fOnTopLeftChanged = std::move(value); }
  TMovedEvent OnColumnMoved() const { return fOnColumnMoved; }
  void SetOnColumnMoved(TMovedEvent value) { fOnColumnMoved = std::move(value); }
  TMovedEvent OnRowMoved() const { return fOnRowMoved; }
  void SetOnRowMoved(TMovedEvent value) { fOnRowMoved = std::move(value); }
  TGetEditEvent OnGetEditText() const { return fOnGetEditText; }
  void SetOnGetEditText(TGetEditEvent value) { fOnGetEditText = std::move(value); }
  TSetEditEvent OnSetEditText() const { return fOnSetEditText; }
  void SetOnSetEditText(TSetEditEvent value) { fOnSetEditText = std::move(value); }
  TGetEditEvent OnGetEditMask() const { return fOnGetEditMask; }
  void SetOnGetEditMask(TGetEditEvent value) { fOnGetEditMask = std::move(value); }

protected:
  // Hooks of the descendants.
  virtual void DrawCell(int32_t col, int32_t row, TRect rect, TGridDrawState state);
  virtual bool SelectCell(int32_t col, int32_t row);
  virtual bool CanEditShow();
  virtual bool CanEditModify();
  virtual bool CanEditAcceptKey(char32_t key);
  virtual std::string GetEditText(int32_t col, int32_t row);
  virtual void SetEditText(int32_t col, int32_t row, const std::string& value);
  virtual std::string GetEditMask(int32_t col, int32_t row);
  virtual int32_t GetEditLimit();
  virtual void ColumnMoved(int32_t fromIndex, int32_t toIndex);
  virtual void RowMoved(int32_t fromIndex, int32_t toIndex);
  virtual void ColWidthsChanged();
  virtual void RowHeightsChanged();
  virtual void TopLeftChanged();
  // The counts changed (old counts given).
  virtual void SizeChanged(int32_t oldColCount, int32_t oldRowCount);
  virtual void TimedScroll(TGridScrollDirection direction);
  // What a press at (x, y) would start: sizing (with the line's index and
  // where it is) or nothing.
  virtual void CalcSizingState(int32_t x, int32_t y, TGridState& state, int32_t& index, int32_t& sizingPos,
                               int32_t& sizingOfs, const TGridDrawInfo& info);
  // Xors the line that follows the mouse while a column or row is sized.
  virtual void DrawSizingLine(const TGridDrawInfo& info);
  virtual TInplaceEdit* CreateEditor();
  // Moves the current cell (and, with moveAnchor, the anchor) and scrolls it into view.
  void FocusCell(int32_t col, int32_t row, bool moveAnchor);
  void MoveColRow(int32_t col, int32_t row, bool moveAnchor, bool show);
  void ScrollData(int32_t dx, int32_t dy);
  bool Sizing(int32_t x, int32_t y);
  void UpdateText();

  void Paint() override;
  void CreateParams(TCreateParams& params) override;
  void CreateWnd() override;
  void KeyDown(uint16_t& key, TShiftState shift) override;
  void KeyPress(char32_t& key) override;
  void MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y) override;
  void MouseMove(TShiftState shift, int32_t x, int32_t y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int32_t x, int32_t y) override;
  void Loaded() override;
  void DefineProperties(TFiler& filer) override;
  void DefaultHandler(TMessage& message) override;
  void WMSize(TWMSize& message);
  void WMSetFocus(TWMSetFocus& message);
  void WMKillFocus(TWMKillFocus& message);
  void WMCancelMode(TMessage& message);
  void CMFontChanged(TMessage& message);

  TGridCoord fAnchor;
  TGridCoord fCurrent;
  TGridCoord fTopLeft;

private:
  friend class TInplaceEdit;
  int32_t Extent(bool horz, int32_t index) const;
  void CalcAxis(bool horz, TGridAxisDrawInfo& axis) const;
  // The largest LeftCol / TopRow that still fills the client area.
  TGridCoord CalcMaxTopLeft() const;
  int32_t CellAt(const TGridAxisDrawInfo& axis, bool horz, int32_t pos) const;
  void ChangeSize(int32_t newColCount, int32_t newRowCount);
  void ClampInView(TGridCoord coord);
  void MoveTopLeft(int32_t left, int32_t top);
  void MoveCurrent(int32_t col, int32_t row, bool moveAnchor, bool show);
  void MoveAnchor(TGridCoord coord);
  void InvalidateGridRect(const TGridRect& r);
  void SelectionMoved(const TGridRect& old);
  void UpdateScrollRange();
  void UpdateScrollPos();
  void ModifyScrollBar(bool vertical, uint16_t code, int32_t pos);
  void UpdateEdit();
  void StartTimedScroll();
  void StopTimedScroll();
  void TimedScrollTick(TObject* sender);
  void DrawCells(TCanvas& canvas, int32_t aCol, int32_t aRow, int32_t startX, int32_t startY, int32_t stopX,
                 int32_t stopY, TColor color, bool fixed);
  void DrawLines(TCanvas& canvas, const TGridDrawInfo& info, bool doHorz, bool doVert, int32_t col, int32_t row,
                 int32_t lastCol, int32_t lastRow, TColor color);
  void ReadColWidths(TReader& reader);
  void WriteColWidths(TWriter& writer) const;
  void ReadRowHeights(TReader& reader);
  void WriteRowHeights(TWriter& writer) const;

  int32_t fColCount = 5;
  int32_t fRowCount = 5;
  int32_t fFixedCols = 1;
  int32_t fFixedRows = 1;
  int32_t fDefaultColWidth = 64;
  int32_t fDefaultRowHeight = 24;
  int32_t fGridLineWidth = 1;
  std::vector<int32_t> fColWidths;   // empty while every column has the default width
  std::vector<int32_t> fRowHeights;  // likewise for the rows
  std::vector<uint8_t> fTabStops;    // empty while every column is a tab stop (1) or not (0)
  TGridOptions fOptions{goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goRangeSelect};
  TScrollStyle fScrollBars = ssBoth;
  TColor fFixedColor = clBtnFace;
  TBorderStyle fBorderStyle = bsSingle;
  bool fDefaultDrawing = true;
  TGridState fGridState = gsNormal;
  bool fEditorMode = false;
  TInplaceEdit* fInplaceEdit = nullptr;
  int32_t fInplaceCol = -1;
  int32_t fInplaceRow = -1;
  // Sizing and moving with the mouse.
  int32_t fSizingIndex = 0;
  int32_t fSizingPos = 0;
  int32_t fSizingOfs = 0;
  int32_t fMoveIndex = 0;
  int32_t fMovePos = 0;
  TPoint fHitTest{};
  TTimer* fScrollTimer = nullptr;

  TDrawCellEvent fOnDrawCell;
  TSelectCellEvent fOnSelectCell;
  TNotifyEvent fOnTopLeftChanged;
  TMovedEvent fOnColumnMoved;
  TMovedEvent fOnRowMoved;
  TGetEditEvent fOnGetEditText;
  TSetEditEvent fOnSetEditText;
  TGetEditEvent fOnGetEditMask;
};

// A grid whose cells the application paints in OnDrawCell.
class TDrawGrid : public TCustomGrid {
  KIV_CLASS(TDrawGrid, TCustomGrid)
public:
  explicit TDrawGrid(TComponent* owner) : TCustomGrid(owner) {}
  using TCustomGrid::CellRect;
  using TCustomGrid::MouseToCell;
  using TCustomGrid::MouseCoord;
};

// One column or row of a string grid seen as a string list (GridsString.cpp).
class TStringGridStrings;

// A grid that keeps a text and an object per cell. Cells are stored only
// once written, so a large empty grid costs nothing per cell.
class TStringGrid : public TDrawGrid {
  KIV_CLASS(TStringGrid, TDrawGrid)
public:
  explicit TStringGrid(TComponent* owner);
  ~TStringGrid() override;

  std::string Cells(int32_t col, int32_t row) const;
  void SetCells(int32_t col, int32_t row, const std::string& value);
  TObject* Objects(int32_t col, int32_t row) const;
  void SetObjects(int32_t col, int32_t row, TObject* value);
  // A column or row as a string list (owned by the grid).
  TStrings* Cols(int32_t index);
  void SetCols(int32_t index, TStrings* value);
  TStrings* Rows(int32_t index);
  void SetRows(int32_t index, TStrings* value);
  // How many cells hold a text or an object.
  size_t StoredCellCount() const;

protected:
  void DrawCell(int32_t col, int32_t row, TRect rect, TGridDrawState state) override;
  std::string GetEditText(int32_t col, int32_t row) override;
  void SetEditText(int32_t col, int32_t row, const std::string& value) override;
  void ColumnMoved(int32_t fromIndex, int32_t toIndex) override;
  void RowMoved(int32_t fromIndex, int32_t toIndex) override;
  void SizeChanged(int32_t oldColCount, int32_t oldRowCount) override;

private:
  struct TCell {
    std::string Text;
    TObject* Object = nullptr;
  };
  void CheckCell(int32_t col, int32_t row) const;
  const TCell* FindCell(int32_t col, int32_t row) const;
  void StoreCell(int32_t col, int32_t row, const std::string* text, TObject* const* object);
  // Rows of cells, each a map of its columns; empty cells are not kept.
  std::map<int32_t, std::map<int32_t, TCell>> fCells;
  std::map<int32_t, std::unique_ptr<TStringGridStrings>> fColLists;
  std::map<int32_t, std::unique_ptr<TStringGridStrings>> fRowLists;
};

}  // namespace plat
