// TCustomGrid: counts, extents, the layout of the cells on screen, the
// current cell and the selection, scrolling (bars and code), moving of
// columns and rows, and the streaming of the extents. Painting lives in
// GridsPaint.cpp, the keyboard, the mouse and the in-place editor in
// GridsInput.cpp, the string grid in GridsString.cpp.
#include "platform/stdctrls/Grids.h"

#include <algorithm>
#include <string>

#include "platform/core/Filer.h"
#include "platform/ui/Timer.h"
#include "platform/ui/WindowManager.h"

namespace plat {

namespace {

// These texts are carried by the EInvalidGridOperation that InvalidOp throws. kIndexOutOfRange is
// used both for bad indices and for negative counts, extents and line widths.
const char* const kIndexOutOfRange = "Grid index out of range";
const char* const kFixedColTooBig = "Fixed column count must be less than column count";
const char* const kFixedRowTooBig = "Fixed row count must be less than row count";

// Steps of a scroll bar on a grid too large to map cell by cell.
constexpr int32_t kScrollSteps = 127;

// Marked noreturn so that each guard call ends its caller's path when the check fails.
[[noreturn]] void InvalidOp(const char* text) { throw EInvalidGridOperation(text); }

// Moves the entry at `from` to `to` in a per-index table (empty = all default).
template <class T>
void MoveEntry(std::vector<T>& v, int32_t from, int32_t to) {
  // An empty table means every entry holds the default, so a move changes nothing and the table
  // stays empty rather than being filled in.
  if (v.empty()) return;
  // The value is copied before erase shifts the later entries down, then inserted into the
  // shortened vector: {a,b,c,d} moving 1 to 3 erases to {a,c,d} and inserts to give {a,c,d,b}.
  T value = v[from];
  v.erase(v.begin() + from);
  v.insert(v.begin() + to, value);
}

// Where an index ends up when the entry at `from` moves to `to`.
int32_t MovedIndex(int32_t index, int32_t from, int32_t to) {
  // Follows an index through the same move MoveEntry makes. For a move from 1 to 3, index 1
  // becomes 3, 2 becomes 1 and 3 becomes 2. For a move from 3 to 1, index 3 becomes 1, 1 becomes 2
  // and 2 becomes 3. Indices outside the moved span keep their value.
  if (index == from) return to;
  if (from < to && index > from && index <= to) return index - 1;
  if (from > to && index >= to && index < from) return index + 1;
  return index;
}

}  // namespace

// Registers TCustomGrid's script-visible properties as getter/setter pairs, each with the default
// value Declare records for it, and routes the listed window messages to the handlers below.
KIV_BEGIN_CLASS(TCustomGrid)
  b.Declare("BorderStyle", &TCustomGrid::BorderStyle, &TCustomGrid::SetBorderStyle).Default(bsSingle);
  b.Declare("ColCount", &TCustomGrid::ColCount, &TCustomGrid::SetColCount).Default(5);
  b.Declare("DefaultColWidth", &TCustomGrid::DefaultColWidth, &TCustomGrid::SetDefaultColWidth).Default(64);
  b.Declare("DefaultDrawing", &TCustomGrid::DefaultDrawing, &TCustomGrid::SetDefaultDrawing).Default(true);
  b.Declare("DefaultRowHeight", &TCustomGrid::DefaultRowHeight, &TCustomGrid::SetDefaultRowHeight).Default(24);
  b.Declare("FixedColor", &TCustomGrid::FixedColor, &TCustomGrid::SetFixedColor).Default(clBtnFace);
  b.Declare("FixedCols", &TCustomGrid::FixedCols, &TCustomGrid::SetFixedCols).Default(1);
  b.Declare("FixedRows", &TCustomGrid::FixedRows, &TCustomGrid::SetFixedRows).Default(1);
  b.Declare("GridLineWidth", &TCustomGrid::GridLineWidth, &TCustomGrid::SetGridLineWidth).Default(1);
  b.Declare("Options", &TCustomGrid::Options, &TCustomGrid::SetOptions)
      .Default(TGridOptions{goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goRangeSelect});
  b.Declare("RowCount", &TCustomGrid::RowCount, &TCustomGrid::SetRowCount).Default(5);
  b.Declare("ScrollBars", &TCustomGrid::ScrollBars, &TCustomGrid::SetScrollBars).Default(ssBoth);
  b.Declare("OnDrawCell", &TCustomGrid::OnDrawCell, &TCustomGrid::SetOnDrawCell);
  b.Declare("OnSelectCell", &TCustomGrid::OnSelectCell, &TCustomGrid::SetOnSelectCell);
  b.Declare("OnTopLeftChanged", &TCustomGrid::OnTopLeftChanged, &TCustomGrid::SetOnTopLeftChanged);
  b.Declare("OnColumnMoved", &TCustomGrid::OnColumnMoved, &TCustomGrid::SetOnColumnMoved);
  b.Declare("OnRowMoved", &TCustomGrid::OnRowMoved, &TCustomGrid::SetOnRowMoved);
  b.Declare("OnGetEditText", &TCustomGrid::OnGetEditText, &TCustomGrid::SetOnGetEditText);
  b.Declare("OnSetEditText", &TCustomGrid::OnSetEditText, &TCustomGrid::SetOnSetEditText);
  b.Declare("OnGetEditMask", &TCustomGrid::OnGetEditMask, &TCustomGrid::SetOnGetEditMask);
  // WMSize and CMFontChanged first hand the message to the ancestor's handler through
  // DispatchInherited, then do the grid's own work.
  b.Message(WM_SIZE, &TCustomGrid::WMSize);
  b.Message(WM_SETFOCUS, &TCustomGrid::WMSetFocus);
  b.Message(WM_KILLFOCUS, &TCustomGrid::WMKillFocus);
  b.Message(WM_CANCELMODE, &TCustomGrid::WMCancelMode);
  b.Message(CM_FONTCHANGED, &TCustomGrid::CMFontChanged);
KIV_END_CLASS

namespace {

// The property names TDrawGrid publishes. Each one must already be declared by TCustomGrid or one
// of its ancestors for Publish to find it.
const char* const kGridPublished[] = {
    "Align", "BorderStyle", "Color", "ColCount", "Ctl3D", "DefaultColWidth", "DefaultDrawing", "DefaultRowHeight",
    "DragCursor", "DragMode", "Enabled", "FixedColor", "FixedCols", "RowCount", "FixedRows", "Font",
    "GridLineWidth", "Options", "ParentColor", "ParentCtl3D", "ParentFont", "ParentShowHint", "PopupMenu",
    "ScrollBars", "ShowHint", "TabOrder", "TabStop", "Visible", "OnClick", "OnColumnMoved", "OnDblClick",
    "OnDragDrop", "OnDragOver", "OnDrawCell", "OnEndDrag", "OnEnter", "OnExit", "OnGetEditMask", "OnGetEditText",
    "OnKeyDown", "OnKeyPress", "OnKeyUp", "OnMouseDown", "OnMouseMove", "OnMouseUp", "OnRowMoved",
    "OnSelectCell", "OnSetEditText", "OnStartDrag", "OnTopLeftChanged"};

}  // namespace

// Every name in kGridPublished is published, then Color, ParentColor and TabStop get new defaults
// that match what the TCustomGrid constructor sets (clWindow, false, true).
KIV_BEGIN_CLASS(TDrawGrid)
  for (const char* name : kGridPublished) b.Publish(name);
  b.Publish("Color").Default(clWindow);
  b.Publish("ParentColor").Default(false);
  b.Publish("TabStop").Default(true);
KIV_END_CLASS

// -- Construction -------------------------------------------------------------------

TCustomGrid::TCustomGrid(TComponent* owner) : TCustomControl(owner) {
  // The grid paints its whole client area, captures the mouse while a button is down, gets click
  // and double-click events, and takes no child controls.
  fControlStyle += csOpaque;
  fControlStyle += csCaptureMouse;
  fControlStyle += csClickEvents;
  fControlStyle += csDoubleClicks;
  fControlStyle -= csAcceptsControls;
  SetColor(clWindow);
  SetParentColor(false);
  SetTabStop(true);
  // The current cell, the anchor and the top-left all start at the first non-fixed cell, e.g.
  // (1,1) with one fixed column and one fixed row. This reads the fixed counts as they stand when
  // the constructor body runs.
  fCurrent = fAnchor = fTopLeft = {fFixedCols, fFixedRows};
  // Sizes the control to hold every cell plus one grid line each. With 5 columns of 64 and a line
  // of 1 that is 5*65 = 325 wide; with 5 rows of 24 it is 5*25 = 125 high.
  SetBounds(Left(), Top(), fColCount * (fDefaultColWidth + fGridLineWidth),
            fRowCount * (fDefaultRowHeight + fGridLineWidth));
}

TCustomGrid::~TCustomGrid() = default;

// Scroll bars and the border are window styles read here, which is why SetScrollBars and
// SetBorderStyle recreate the window. Only bsSingle gets a border: a client edge under Ctl3D, a
// plain border otherwise.
void TCustomGrid::CreateParams(TCreateParams& params) {
  TCustomControl::CreateParams(params);
  if (fScrollBars == ssVertical || fScrollBars == ssBoth) params.Style |= WS_VSCROLL;
  if (fScrollBars == ssHorizontal || fScrollBars == ssBoth) params.Style |= WS_HSCROLL;
  if (fBorderStyle == bsSingle) {
    if (Ctl3D())
      params.ExStyle |= WS_EX_CLIENTEDGE;
    else
      params.Style |= WS_BORDER;
  }
}

// Scroll ranges need a handle (UpdateScrollRange returns early without one), so they are set as
// soon as the window exists.
void TCustomGrid::CreateWnd() {
  TCustomControl::CreateWnd();
  UpdateScrollRange();
}

void TCustomGrid::Loaded() {
  TCustomControl::Loaded();
  // The counts and extents came in any order: settle the position once.
  fCurrent.X = std::clamp(fCurrent.X, fFixedCols, fColCount - 1);
  fCurrent.Y = std::clamp(fCurrent.Y, fFixedRows, fRowCount - 1);
  fAnchor = fCurrent;
  // CalcMaxTopLeft is the farthest top-left that still fills the client area. The outer std::max
  // keeps the upper bound at or above the fixed count, so std::clamp always gets lo <= hi.
  TGridCoord max = CalcMaxTopLeft();
  fTopLeft.X = std::clamp(fTopLeft.X, fFixedCols, std::max(fFixedCols, max.X));
  fTopLeft.Y = std::clamp(fTopLeft.Y, fFixedRows, std::max(fFixedRows, max.Y));
  UpdateScrollRange();
}

// -- Counts and extents ----------------------------------------------------------

void TCustomGrid::SetColCount(int32_t value) {
  // Negative counts throw; zero is raised to one, so the grid always keeps at least one column.
  if (value < 0) InvalidOp(kIndexOutOfRange);
  if (value < 1) value = 1;
  if (value == fColCount) return;
  // SetFixedCols runs first, while fColCount still holds the larger old count that it validates
  // against. It leaves at least one scrolling column: shrinking to 3 columns with 3 fixed makes
  // FixedCols 2.
  if (value <= fFixedCols) SetFixedCols(value - 1);
  ChangeSize(value, fRowCount);
}

void TCustomGrid::SetRowCount(int32_t value) {
  // Same rules as SetColCount, applied to rows.
  if (value < 0) InvalidOp(kIndexOutOfRange);
  if (value < 1) value = 1;
  if (value == fRowCount) return;
  if (value <= fFixedRows) SetFixedRows(value - 1);
  ChangeSize(fColCount, value);
}

void TCustomGrid::SetFixedCols(int32_t value) {
  // The equality test comes before the range checks, so setting the current value again never
  // throws.
  if (value == fFixedCols) return;
  if (value < 0) InvalidOp(kIndexOutOfRange);
  // At least one column must remain beyond the fixed ones, so FixedCols can be at most ColCount-1.
  if (value >= fColCount) InvalidOp(kFixedColTooBig);
  fFixedCols = value;
  // A new fixed count scrolls back to the first scrolling column and pushes the current cell out
  // of the fixed area. The anchor collapses onto the current cell.
  fTopLeft.X = value;
  fCurrent.X = std::max(fCurrent.X, value);
  fAnchor = fCurrent;
  UpdateScrollRange();
  Invalidate();
  UpdateEdit();
}

void TCustomGrid::SetFixedRows(int32_t value) {
  // Mirrors SetFixedCols for rows, with the same order of checks and the same reset of top-left,
  // current cell and anchor.
  if (value == fFixedRows) return;
  if (value < 0) InvalidOp(kIndexOutOfRange);
  if (value >= fRowCount) InvalidOp(kFixedRowTooBig);
  fFixedRows = value;
  fTopLeft.Y = value;
  fCurrent.Y = std::max(fCurrent.Y, value);
  fAnchor = fCurrent;
  UpdateScrollRange();
  Invalidate();
  UpdateEdit();
}

// Tables that exist are resized with default entries for any new cells; empty tables stay empty
// and so stay all-default. The fixed counts, current cell, anchor and top-left are then clamped
// into the new range.
void TCustomGrid::ChangeSize(int32_t newColCount, int32_t newRowCount) {
  int32_t oldCols = fColCount, oldRows = fRowCount;
  fColCount = newColCount;
  fRowCount = newRowCount;
  if (!fColWidths.empty()) fColWidths.resize(static_cast<size_t>(newColCount), fDefaultColWidth);
  if (!fRowHeights.empty()) fRowHeights.resize(static_cast<size_t>(newRowCount), fDefaultRowHeight);
  if (!fTabStops.empty()) fTabStops.resize(static_cast<size_t>(newColCount), 1);
  // Keeps at least one scrolling column and row even when a caller passes counts at or below the
  // fixed counts.
  fFixedCols = std::min(fFixedCols, newColCount - 1);
  fFixedRows = std::min(fFixedRows, newRowCount - 1);
  auto clampCoord = [&](TGridCoord& c) {
    c.X = std::clamp(c.X, fFixedCols, newColCount - 1);
    c.Y = std::clamp(c.Y, fFixedRows, newRowCount - 1);
  };
  clampCoord(fCurrent);
  clampCoord(fAnchor);
  clampCoord(fTopLeft);
  // While loading, the client size and the other counts may not be final yet. Trimming top-left
  // against the end is left to Loaded and UpdateScrollRange.
  if (!Loading()) {
    TGridCoord max = CalcMaxTopLeft();
    fTopLeft.X = std::min(fTopLeft.X, std::max(fFixedCols, max.X));
    fTopLeft.Y = std::min(fTopLeft.Y, std::max(fFixedRows, max.Y));
  }
  // TObjectGuard reports whether the grid was destroyed inside the virtual SizeChanged; if so, the
  // remaining steps, which touch members, are skipped.
  TObjectGuard guard(this);
  SizeChanged(oldCols, oldRows);
  if (guard.Destroyed()) return;
  UpdateScrollRange();
  Invalidate();
  UpdateEdit();
}

// A new default discards every per-column width, so all columns take the new value at once.
// Negative widths throw.
void TCustomGrid::SetDefaultColWidth(int32_t value) {
  if (value < 0) InvalidOp(kIndexOutOfRange);
  if (value == fDefaultColWidth) return;
  fDefaultColWidth = value;
  fColWidths.clear();
  ColWidthsChanged();
}

void TCustomGrid::SetDefaultRowHeight(int32_t value) {
  if (value < 0) InvalidOp(kIndexOutOfRange);
  if (value == fDefaultRowHeight) return;
  fDefaultRowHeight = value;
  fRowHeights.clear();
  RowHeightsChanged();
}

// An empty table means every column has the default width; an index out of range throws.
int32_t TCustomGrid::ColWidths(int32_t index) const {
  if (index < 0 || index >= fColCount) InvalidOp(kIndexOutOfRange);
  return fColWidths.empty() ? fDefaultColWidth : fColWidths[static_cast<size_t>(index)];
}

int32_t TCustomGrid::RowHeights(int32_t index) const {
  if (index < 0 || index >= fRowCount) InvalidOp(kIndexOutOfRange);
  return fRowHeights.empty() ? fDefaultRowHeight : fRowHeights[static_cast<size_t>(index)];
}

void TCustomGrid::SetColWidths(int32_t index, int32_t value) {
  if (index < 0 || index >= fColCount) InvalidOp(kIndexOutOfRange);
  if (value < 0) InvalidOp(kIndexOutOfRange);
  // Setting a width equal to the current one is a no-op, so assigning the default never fills in
  // the table.
  if (value == ColWidths(index)) return;
  // The first custom width fills in a full table, one default entry per column, before the single
  // entry is changed.
  if (fColWidths.empty()) fColWidths.assign(static_cast<size_t>(fColCount), fDefaultColWidth);
  fColWidths[static_cast<size_t>(index)] = value;
  ColWidthsChanged();
}

void TCustomGrid::SetRowHeights(int32_t index, int32_t value) {
  if (index < 0 || index >= fRowCount) InvalidOp(kIndexOutOfRange);
  if (value < 0) InvalidOp(kIndexOutOfRange);
  if (value == RowHeights(index)) return;
  if (fRowHeights.empty()) fRowHeights.assign(static_cast<size_t>(fRowCount), fDefaultRowHeight);
  fRowHeights[static_cast<size_t>(index)] = value;
  RowHeightsChanged();
}

// Also true for an empty table. DefineProperties uses this to skip writing ColWidths when nothing
// differs.
bool TCustomGrid::ColWidthsDefault() const {
  return std::all_of(fColWidths.begin(), fColWidths.end(), [this](int32_t w) { return w == fDefaultColWidth; });
}

bool TCustomGrid::RowHeightsDefault() const {
  return std::all_of(fRowHeights.begin(), fRowHeights.end(), [this](int32_t h) { return h == fDefaultRowHeight; });
}

// Tab stops default to on. The table stores 1 or 0 per column and exists only once a column is
// turned off.
bool TCustomGrid::TabStops(int32_t index) const {
  if (index < 0 || index >= fColCount) InvalidOp(kIndexOutOfRange);
  return fTabStops.empty() || fTabStops[static_cast<size_t>(index)] != 0;
}

void TCustomGrid::SetTabStops(int32_t index, bool value) {
  if (index < 0 || index >= fColCount) InvalidOp(kIndexOutOfRange);
  if (value == TabStops(index)) return;
  // As with the extent tables, the first change fills in a full table of defaults (all on).
  if (fTabStops.empty()) fTabStops.assign(static_cast<size_t>(fColCount), 1);
  fTabStops[static_cast<size_t>(index)] = value ? 1 : 0;
}

void TCustomGrid::SetGridLineWidth(int32_t value) {
  // Any change of line width moves every cell boundary, so scroll ranges, paint and the editor are
  // all refreshed.
  if (value < 0) InvalidOp(kIndexOutOfRange);
  if (value == fGridLineWidth) return;
  fGridLineWidth = value;
  UpdateScrollRange();
  Invalidate();
  UpdateEdit();
}

int32_t TCustomGrid::Extent(bool horz, int32_t index) const {
  // Unchecked lookup used by the layout loops, whose indices are already within the counts. horz
  // selects column widths, otherwise row heights.
  if (horz) return fColWidths.empty() ? fDefaultColWidth : fColWidths[static_cast<size_t>(index)];
  return fRowHeights.empty() ? fDefaultRowHeight : fRowHeights[static_cast<size_t>(index)];
}

// The whole width of the cells shown (fixed ones included), at most the client width.
int32_t TCustomGrid::GridWidth() const {
  // Lays out both axes only to read one boundary; GridHeight does the same for the vertical axis.
  TGridDrawInfo info;
  CalcDrawInfo(info);
  return info.Horz.GridBoundary;
}

int32_t TCustomGrid::GridHeight() const {
  TGridDrawInfo info;
  CalcDrawInfo(info);
  return info.Vert.GridBoundary;
}

void TCustomGrid::ColWidthsChanged() {
  UpdateScrollRange();
  Invalidate();
  UpdateEdit();
}

void TCustomGrid::RowHeightsChanged() {
  UpdateScrollRange();
  Invalidate();
  UpdateEdit();
}

void TCustomGrid::SizeChanged(int32_t, int32_t) {}

// -- Layout --------------------------------------------------------------------------

void TCustomGrid::CalcAxis(bool horz, TGridAxisDrawInfo& axis) const {
  // Vertical lines separate columns, so goVertLine decides whether the line width counts along the
  // horizontal axis, and goHorzLine along the vertical one.
  axis.EffectiveLineWidth = fOptions.Contains(horz ? goVertLine : goHorzLine) ? fGridLineWidth : 0;
  axis.FixedCellCount = horz ? fFixedCols : fFixedRows;
  axis.GridCellCount = horz ? fColCount : fRowCount;
  axis.FirstGridCell = horz ? fTopLeft.X : fTopLeft.Y;
  axis.GridExtent = horz ? ClientWidth() : ClientHeight();
  int32_t lw = axis.EffectiveLineWidth;
  int32_t pos = 0;
  // Fixed cells are always laid out first, from index 0, whatever the scroll position.
  for (int32_t i = 0; i < axis.FixedCellCount; ++i) pos += Extent(horz, i) + lw;
  axis.FixedBoundary = pos;
  axis.FullVisBoundary = pos;
  // Starts at the first scrolling cell, so that cell is reported even when none fits in full.
  axis.LastFullVisibleCell = axis.FirstGridCell;
  int32_t i = axis.FirstGridCell;
  bool anyFull = false;
  for (; i < axis.GridCellCount && pos < axis.GridExtent; ++i) {
    pos += Extent(horz, i) + lw;
    if (pos <= axis.GridExtent) {
      axis.FullVisBoundary = pos;
      axis.LastFullVisibleCell = i;
      anyFull = true;
    }
  }
  // A cell wider than the room left counts as shown in full.
  if (!anyFull) axis.FullVisBoundary = std::min(pos, axis.GridExtent);
  // The end of the last drawn cell, clipped to the client edge when that cell is only partly
  // shown.
  axis.GridBoundary = std::min(pos, axis.GridExtent);
}

void TCustomGrid::CalcDrawInfo(TGridDrawInfo& info) const {
  CalcAxis(true, info.Horz);
  CalcAxis(false, info.Vert);
}

TGridCoord TCustomGrid::CalcMaxTopLeft() const {
  TGridCoord result;
  // Index 0 computes the column, index 1 the row.
  for (int axisIndex = 0; axisIndex < 2; ++axisIndex) {
    bool horz = axisIndex == 0;
    int32_t lw = fOptions.Contains(horz ? goVertLine : goHorzLine) ? fGridLineWidth : 0;
    int32_t fixed = horz ? fFixedCols : fFixedRows;
    int32_t count = horz ? fColCount : fRowCount;
    int32_t room = horz ? ClientWidth() : ClientHeight();
    // What remains after the fixed cells and their lines is the room for scrolling cells.
    for (int32_t i = 0; i < fixed; ++i) room -= Extent(horz, i) + lw;
    int32_t first = count - 1;
    int32_t used = Extent(horz, first) + lw;
    // Walks back from the last cell while the one before still fits. With room 135 and cells of 65
    // in 5 columns: column 4 uses 65, column 3 makes 130, column 2 would make 195 > 135, so the
    // maximum left column is 3.
    while (first - 1 >= fixed && used + Extent(horz, first - 1) + lw <= room) {
      --first;
      used += Extent(horz, first) + lw;
    }
    // Never before the first scrolling cell, even when the last cell alone is wider than the room.
    first = std::max(first, fixed);
    (horz ? result.X : result.Y) = first;
  }
  return result;
}

int32_t TCustomGrid::CellAt(const TGridAxisDrawInfo& axis, bool horz, int32_t pos) const {
  // Returns -1 outside the client area or past the last drawn cell. A point on a grid line belongs
  // to the cell before it, since each cell's span includes its trailing line.
  if (pos < 0 || pos >= axis.GridExtent) return -1;
  int32_t lw = axis.EffectiveLineWidth;
  int32_t p = 0;
  for (int32_t i = 0; i < axis.FixedCellCount; ++i) {
    p += Extent(horz, i) + lw;
    if (pos < p) return i;
  }
  for (int32_t i = axis.FirstGridCell; i < axis.GridCellCount && p < axis.GridExtent; ++i) {
    p += Extent(horz, i) + lw;
    if (pos < p) return i;
  }
  return -1;
}

TGridCoord TCustomGrid::MouseCoord(int32_t x, int32_t y) const {
  TGridDrawInfo info;
  CalcDrawInfo(info);
  TGridCoord c{CellAt(info.Horz, true, x), CellAt(info.Vert, false, y)};
  // Both coordinates must hit a cell, otherwise both come back as -1.
  if (c.X < 0 || c.Y < 0) return {-1, -1};
  return c;
}

void TCustomGrid::MouseToCell(int32_t x, int32_t y, int32_t& col, int32_t& row) const {
  TGridCoord c = MouseCoord(x, y);
  col = c.X;
  row = c.Y;
}

TRect TCustomGrid::CellRect(int32_t col, int32_t row) const {
  // An empty rect means out of range or scrolled off screen; callers such as InvalidateGridRect
  // test for Empty.
  if (col < 0 || col >= fColCount || row < 0 || row >= fRowCount) return {};
  TGridDrawInfo info;
  CalcDrawInfo(info);
  // Start of a cell along one axis, or -1 when it is scrolled away.
  auto start = [this](const TGridAxisDrawInfo& axis, bool horz, int32_t index) -> int32_t {
    int32_t lw = axis.EffectiveLineWidth;
    int32_t p = 0;
    if (index < axis.FixedCellCount) {
      for (int32_t i = 0; i < index; ++i) p += Extent(horz, i) + lw;
      return p;
    }
    // Scrolling cells left of or above the top-left cell are not on screen.
    if (index < axis.FirstGridCell) return -1;
    p = axis.FixedBoundary;
    for (int32_t i = axis.FirstGridCell; i < index; ++i) {
      p += Extent(horz, i) + lw;
      // A cell that would start at or past the client edge is not shown.
      if (p >= axis.GridExtent) return -1;
    }
    return p;
  };
  int32_t x = start(info.Horz, true, col);
  int32_t y = start(info.Vert, false, row);
  if (x < 0 || y < 0) return {};
  // The rect covers the cell without its trailing grid line and may run past the client edge for a
  // partly visible cell.
  return {x, y, x + Extent(true, col), y + Extent(false, row)};
}

int32_t TCustomGrid::VisibleColCount() const {
  TGridDrawInfo info;
  CalcDrawInfo(info);
  // Counts the scrolling cells shown in full, at least one. In the CalcAxis example,
  // LastFullVisibleCell 2 with top-left 1 gives 2.
  return std::max(1, info.Horz.LastFullVisibleCell - fTopLeft.X + 1);
}

int32_t TCustomGrid::VisibleRowCount() const {
  TGridDrawInfo info;
  CalcDrawInfo(info);
  return std::max(1, info.Vert.LastFullVisibleCell - fTopLeft.Y + 1);
}

// -- Position and selection ----------------------------------------------------------

TGridRect TCustomGrid::Selection() const {
  // Normalises anchor and current into a rectangle whichever corner the anchor is at. With
  // goRowSelect it spans every scrolling column.
  TGridRect r{std::min(fAnchor.X, fCurrent.X), std::min(fAnchor.Y, fCurrent.Y), std::max(fAnchor.X, fCurrent.X),
              std::max(fAnchor.Y, fCurrent.Y)};
  if (fOptions.Contains(goRowSelect)) {
    r.Left = fFixedCols;
    r.Right = fColCount - 1;
  }
  return r;
}

void TCustomGrid::SetSelection(const TGridRect& value) {
  // The old selection is taken before the change so SelectionMoved can repaint both areas.
  TGridRect old = Selection();
  // Left/Top become the anchor and Right/Bottom the current cell. Both are clamped into the
  // non-fixed range, then the current cell is scrolled into view.
  fAnchor = {value.Left, value.Top};
  fCurrent = {value.Right, value.Bottom};
  for (TGridCoord* c : {&fAnchor, &fCurrent}) {
    c->X = std::clamp(c->X, fFixedCols, fColCount - 1);
    c->Y = std::clamp(c->Y, fFixedRows, fRowCount - 1);
  }
  ClampInView(fCurrent);
  SelectionMoved(old);
}

void TCustomGrid::SetCol(int32_t value) {
  // An unchanged value does nothing. Otherwise the anchor moves too (a single-cell selection), the
  // editor is updated and Click fires.
  if (value == fCurrent.X) return;
  FocusCell(value, fCurrent.Y, true);
}

void TCustomGrid::SetRow(int32_t value) {
  if (value == fCurrent.Y) return;
  FocusCell(fCurrent.X, value, true);
}

void TCustomGrid::SetLeftCol(int32_t value) {
  // Any valid index is accepted here; MoveTopLeft then limits it to the range between the fixed
  // count and the scroll maximum.
  if (value < 0 || value >= fColCount) InvalidOp(kIndexOutOfRange);
  MoveTopLeft(value, fTopLeft.Y);
}

void TCustomGrid::SetTopRow(int32_t value) {
  if (value < 0 || value >= fRowCount) InvalidOp(kIndexOutOfRange);
  MoveTopLeft(fTopLeft.X, value);
}

void TCustomGrid::FocusCell(int32_t col, int32_t row, bool moveAnchor) {
  // The move can run OnSelectCell and OnTopLeftChanged. If either destroys the grid, UpdateEdit
  // and Click are skipped.
  TObjectGuard guard(this);
  MoveCurrent(col, row, moveAnchor, true);
  if (guard.Destroyed()) return;
  UpdateEdit();
  Click();
}

void TCustomGrid::MoveColRow(int32_t col, int32_t row, bool moveAnchor, bool show) {
  // Unlike FocusCell, this neither updates the editor nor fires Click.
  MoveCurrent(col, row, moveAnchor, show);
}

void TCustomGrid::MoveCurrent(int32_t col, int32_t row, bool moveAnchor, bool show) {
  // Indices must lie inside the grid; out-of-range values throw before any handler runs.
  if (col < 0 || row < 0 || col >= fColCount || row >= fRowCount) InvalidOp(kIndexOutOfRange);
  TObjectGuard guard(this);
  // OnSelectCell can refuse the cell, leaving position and selection unchanged. The guard catches
  // a handler that destroyed the grid.
  if (!SelectCell(col, row) || guard.Destroyed()) return;
  TGridRect old = Selection();
  fCurrent = {col, row};
  // Without goRangeSelect the anchor always follows, so the selection stays one cell.
  if (moveAnchor || !fOptions.Contains(goRangeSelect)) fAnchor = fCurrent;
  // A column inside the fixed area is moved to the first scrolling column; the row is taken as
  // given.
  if (fCurrent.X < fFixedCols) fCurrent.X = fFixedCols;
  if (show) ClampInView(fCurrent);
  // ClampInView may scroll and fire OnTopLeftChanged, which runs outside code.
  if (guard.Destroyed()) return;
  SelectionMoved(old);
}

void TCustomGrid::MoveAnchor(TGridCoord coord) {
  // Without range selection there is no separate anchor, so this becomes a full move of the
  // current cell.
  if (!fOptions.Contains(goRangeSelect)) {
    MoveCurrent(coord.X, coord.Y, true, true);
    return;
  }
  TGridRect old = Selection();
  fAnchor = coord;
  // Only the anchor moves, and it is the anchor's cell that gets scrolled into view.
  ClampInView(coord);
  SelectionMoved(old);
}

void TCustomGrid::ClampInView(TGridCoord coord) {
  // Without a handle there is no client size to lay out against, so nothing scrolls.
  if (!HandleAllocated()) return;
  TGridDrawInfo info;
  CalcDrawInfo(info);
  TGridCoord max = CalcMaxTopLeft();
  TGridCoord next = fTopLeft;
  // Along one axis: the first cell to show so that `index` is in full view.
  auto clamp = [this](const TGridAxisDrawInfo& axis, bool horz, int32_t index, int32_t& first) {
    // Fixed cells are always on screen and never change the scroll position.
    if (index < axis.FixedCellCount) return;
    // A cell before the first shown cell becomes the first shown cell.
    if (index < first) {
      first = index;
      return;
    }
    // Already in full view. The second test rejects the case where no scrolling cell was laid out
    // at all (fixed cells fill the client area), where CalcAxis leaves LastFullVisibleCell at its
    // starting value and FullVisBoundary equal to FixedBoundary.
    if (index <= axis.LastFullVisibleCell && axis.FullVisBoundary <= axis.GridExtent &&
        (index < axis.LastFullVisibleCell || axis.FullVisBoundary > axis.FixedBoundary))
      return;
    // Otherwise walks back from index while earlier cells still fit beside the fixed cells, so
    // index ends up last in view. With room 135, cells of 65, index 6 and first 1: 6 uses 65, 5
    // makes 130, 4 would make 195, so first becomes 5.
    int32_t room = axis.GridExtent - axis.FixedBoundary;
    int32_t lw = axis.EffectiveLineWidth;
    int32_t f = index;
    int32_t used = Extent(horz, f) + lw;
    while (f - 1 >= axis.FixedCellCount && f - 1 >= first && used + Extent(horz, f - 1) + lw <= room) {
      --f;
      used += Extent(horz, f) + lw;
    }
    first = std::max(first, f);
  };
  clamp(info.Horz, true, coord.X, next.X);
  clamp(info.Vert, false, coord.Y, next.Y);
  // The upper bound may pass the scroll maximum up to the target cell itself, so that a cell
  // beyond that maximum can still become the first shown.
  next.X = std::clamp(next.X, fFixedCols, std::max(fFixedCols, std::max(max.X, std::min(coord.X, fColCount - 1))));
  next.Y = std::clamp(next.Y, fFixedRows, std::max(fFixedRows, std::max(max.Y, std::min(coord.Y, fRowCount - 1))));
  MoveTopLeft(next.X, next.Y);
}

void TCustomGrid::MoveTopLeft(int32_t left, int32_t top) {
  TGridCoord max = CalcMaxTopLeft();
  // Top-left may pass CalcMaxTopLeft only up to the current cell. With max 3, current 4 and a
  // request of 6: min(6,4) = 4, the bound is max(3,4) = 4, so left is 4.
  left = std::clamp(left, fFixedCols, std::max(fFixedCols, std::max(max.X, std::min(left, fCurrent.X))));
  top = std::clamp(top, fFixedRows, std::max(fFixedRows, std::max(max.Y, std::min(top, fCurrent.Y))));
  // An unchanged position does nothing, so no repaint and no OnTopLeftChanged.
  if (left == fTopLeft.X && top == fTopLeft.Y) return;
  fTopLeft = {left, top};
  UpdateScrollPos();
  Invalidate();
  UpdateEdit();
  // The event fires only after the state, the scroll bars, the paint request and the editor are
  // all updated.
  TopLeftChanged();
}

// Relative scroll by cells; MoveTopLeft clamps the result.
void TCustomGrid::ScrollData(int32_t dx, int32_t dy) { MoveTopLeft(fTopLeft.X + dx, fTopLeft.Y + dy); }

void TCustomGrid::TopLeftChanged() {
  if (fOnTopLeftChanged) fOnTopLeftChanged(this);
}

void TCustomGrid::InvalidateGridRect(const TGridRect& r) {
  if (!HandleAllocated()) return;
  TGridDrawInfo info;
  CalcDrawInfo(info);
  // The union of the corner cells that are on screen (clipped to the client area).
  TRect box{};
  bool any = false;
  int32_t right = std::min(r.Right, info.Horz.LastFullVisibleCell + 1);
  int32_t bottom = std::min(r.Bottom, info.Vert.LastFullVisibleCell + 1);
  // Samples up to three columns and three rows instead of every cell: the rectangle's start, the
  // first scrolled cell inside it and its visible end. For columns 0..10 with top-left 3 and last
  // full column 5 this is 0, 3 and 6; union the on-screen ones.
  for (int32_t c : {r.Left, std::max(r.Left, std::min(fTopLeft.X, right)), right}) {
    for (int32_t w : {r.Top, std::max(r.Top, std::min(fTopLeft.Y, bottom)), bottom}) {
      TRect cell = CellRect(c, w);
      if (cell.Empty()) continue;
      if (any)
        UnionRect(box, box, cell);
      else
        box = cell;
      any = true;
    }
  }
  if (!any) return;
  // Widened by the line width so the grid line after the last cell is repainted too.
  box.Right += info.Horz.EffectiveLineWidth;
  box.Bottom += info.Vert.EffectiveLineWidth;
  ::plat::InvalidateRect(Handle(), &box, false);
}

void TCustomGrid::InvalidateCell(int32_t col, int32_t row) { InvalidateGridRect({col, row, col, row}); }

void TCustomGrid::InvalidateCol(int32_t col) {
  // Row 0 only supplies the column's horizontal span; the area then covers the full client height.
  // A column scrolled away gives an empty rect and nothing is invalidated.
  TRect r = CellRect(col, 0);
  if (!HandleAllocated() || r.Empty()) return;
  r.Top = 0;
  r.Bottom = ClientHeight();
  ::plat::InvalidateRect(Handle(), &r, false);
}

void TCustomGrid::InvalidateRow(int32_t row) {
  // Column 0 supplies the row's vertical span, and the area covers the full client width.
  TRect r = CellRect(0, row);
  if (!HandleAllocated() || r.Empty()) return;
  r.Left = 0;
  r.Right = ClientWidth();
  ::plat::InvalidateRect(Handle(), &r, false);
}

void TCustomGrid::SelectionMoved(const TGridRect& old) {
  TGridRect now = Selection();
  // With an unchanged selection, only the current cell is repainted; otherwise both the old and
  // the new rectangle are.
  if (old == now) {
    InvalidateCell(fCurrent.X, fCurrent.Y);
    return;
  }
  InvalidateGridRect(old);
  InvalidateGridRect(now);
}

// -- Options and looks -------------------------------------------------------------

void TCustomGrid::SetOptions(TGridOptions value) {
  if (value == fOptions) return;
  // goRowSelect excludes goAlwaysShowEditor, which is dropped before the value is stored.
  if (value.Contains(goRowSelect)) value -= goAlwaysShowEditor;
  fOptions = value;
  // Outside editor mode, the editor is shown or hidden to match goAlwaysShowEditor.
  if (!fEditorMode) {
    if (value.Contains(goAlwaysShowEditor))
      ShowEditor();
    else
      HideEditor();
  }
  // Under row select the anchor's row follows the current row, so the selection is the current
  // row; Selection already spans the columns.
  if (value.Contains(goRowSelect)) fAnchor.Y = fCurrent.Y;
  UpdateScrollRange();
  Invalidate();
}

void TCustomGrid::SetScrollBars(TScrollStyle value) {
  if (value == fScrollBars) return;
  fScrollBars = value;
  // The bars are window styles set in CreateParams, so the window is recreated to apply them.
  RecreateWnd();
}

void TCustomGrid::SetBorderStyle(TBorderStyle value) {
  if (value == fBorderStyle) return;
  fBorderStyle = value;
  RecreateWnd();
}

void TCustomGrid::SetFixedColor(TColor value) {
  if (value == fFixedColor) return;
  fFixedColor = value;
  Invalidate();
}

void TCustomGrid::CMFontChanged(TMessage& message) {
  DispatchInherited(TCustomGrid::StaticClass(), message);
  // After the inherited handling, the in-place editor, if there is one, takes the grid's new font.
  if (fInplaceEdit != nullptr) fInplaceEdit->SetFont(Font());
  Invalidate();
}

void TCustomGrid::WMSize(TWMSize& message) {
  DispatchInherited(TCustomGrid::StaticClass(), message);
  // A new client size changes the scroll maximum, the visible counts and the editor's place.
  UpdateScrollRange();
  UpdateEdit();
}

// -- Scroll bars ---------------------------------------------------------------------

// Scroll bar positions are cells while the scrolling cells fit the steps of
// a bar, else a scale of kScrollSteps steps over them.
void TCustomGrid::UpdateScrollRange() {
  // Without a handle there are no bars to set.
  if (!HandleAllocated()) return;
  TGridCoord max = CalcMaxTopLeft();
  // Clamp a top-left cell that a size change left beyond the end.
  int32_t left = std::clamp(fTopLeft.X, fFixedCols, std::max(fFixedCols, max.X));
  int32_t top = std::clamp(fTopLeft.Y, fFixedRows, std::max(fFixedRows, max.Y));
  auto style = static_cast<uint32_t>(GetWindowLong(Handle(), GWL_STYLE));
  // Only bars present in the window style are set. nMax is the span in cells capped at
  // kScrollSteps, e.g. a maximum top row of 290 with one fixed row gives span 289 and nMax 127.
  for (int bar : {SB_HORZ, SB_VERT}) {
    bool horz = bar == SB_HORZ;
    if (!(style & (horz ? WS_HSCROLL : WS_VSCROLL))) continue;
    int32_t span = horz ? max.X - fFixedCols : max.Y - fFixedRows;
    TScrollInfo si;
    si.nMin = 0;
    si.nMax = std::max(0, std::min(span, kScrollSteps));
    // Page and position are reset here; UpdateScrollPos at the end sets the real position.
    si.nPage = 0;
    si.nPos = 0;
    SetScrollInfo(Handle(), bar, si, true);
  }
  // A top-left left beyond the end by a size change is pulled back, with a repaint and
  // OnTopLeftChanged.
  if (left != fTopLeft.X || top != fTopLeft.Y) {
    fTopLeft = {left, top};
    Invalidate();
    TopLeftChanged();
  }
  UpdateScrollPos();
}

void TCustomGrid::UpdateScrollPos() {
  if (!HandleAllocated()) return;
  TGridCoord max = CalcMaxTopLeft();
  auto style = static_cast<uint32_t>(GetWindowLong(Handle(), GWL_STYLE));
  for (int bar : {SB_HORZ, SB_VERT}) {
    bool horz = bar == SB_HORZ;
    if (!(style & (horz ? WS_HSCROLL : WS_VSCROLL))) continue;
    int32_t span = horz ? max.X - fFixedCols : max.Y - fFixedRows;
    int32_t at = horz ? fTopLeft.X - fFixedCols : fTopLeft.Y - fFixedRows;
    // Scales the cell offset onto the bar: offset 100 over a span of 289 gives 12700/289 = 43. The
    // product is taken in int64 so large counts cannot overflow.
    int32_t pos = span <= kScrollSteps ? at
                                       : static_cast<int32_t>(int64_t(at) * kScrollSteps / std::max(1, span));
    SetScrollPos(Handle(), bar, pos, true);
  }
}

void TCustomGrid::ModifyScrollBar(bool vertical, uint16_t code, int32_t pos) {
  // Drag moves of the thumb are ignored unless goThumbTracking is set, so the grid then scrolls
  // only when the thumb is released.
  if (code == SB_THUMBTRACK && !fOptions.Contains(goThumbTracking)) return;
  TGridCoord max = CalcMaxTopLeft();
  int32_t fixed = vertical ? fFixedRows : fFixedCols;
  int32_t first = vertical ? fTopLeft.Y : fTopLeft.X;
  int32_t last = std::max(fixed, vertical ? max.Y : max.X);
  // A page step is the number of fully visible scrolling cells, at least one.
  int32_t page = vertical ? VisibleRowCount() : VisibleColCount();
  int32_t next = first;
  switch (code) {
    case SB_LINEUP: next = first - 1; break;
    case SB_LINEDOWN: next = first + 1; break;
    case SB_PAGEUP: next = first - page; break;
    case SB_PAGEDOWN: next = first + page; break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: {
      int32_t span = last - fixed;
      // Reverses the scaling of UpdateScrollPos: position 43 over span 289 gives 12427/127 = 97,
      // plus one fixed row is row 98. Integer division means this need not land back on the row it
      // came from.
      next = fixed + (span <= kScrollSteps ? pos : static_cast<int32_t>(int64_t(pos) * span / kScrollSteps));
      break;
    }
    case SB_TOP: next = fixed; break;
    case SB_BOTTOM: next = last; break;
    // Any other code, such as the end of a scroll, leaves the grid where it is.
    default: return;
  }
  // Keeps line and page steps inside the fixed count and the scroll maximum before MoveTopLeft
  // applies them.
  next = std::clamp(next, fixed, last);
  if (vertical)
    MoveTopLeft(fTopLeft.X, next);
  else
    MoveTopLeft(next, fTopLeft.Y);
}

// -- Moving columns and rows ----------------------------------------------------------

void TCustomGrid::MoveColumn(int32_t fromIndex, int32_t toIndex) {
  // Widths and tab stops move with the column, and the current and anchor indices follow it, so
  // the same column stays selected.
  if (fromIndex < 0 || toIndex < 0 || fromIndex >= fColCount || toIndex >= fColCount) InvalidOp(kIndexOutOfRange);
  if (fromIndex == toIndex) return;
  MoveEntry(fColWidths, fromIndex, toIndex);
  MoveEntry(fTabStops, fromIndex, toIndex);
  fCurrent.X = MovedIndex(fCurrent.X, fromIndex, toIndex);
  fAnchor.X = MovedIndex(fAnchor.X, fromIndex, toIndex);
  TObjectGuard guard(this);
  // ColumnMoved fires OnColumnMoved; if that destroys the grid, the repaint and the editor update
  // are skipped.
  ColumnMoved(fromIndex, toIndex);
  if (guard.Destroyed()) return;
  Invalidate();
  UpdateEdit();
}

void TCustomGrid::MoveRow(int32_t fromIndex, int32_t toIndex) {
  if (fromIndex < 0 || toIndex < 0 || fromIndex >= fRowCount || toIndex >= fRowCount) InvalidOp(kIndexOutOfRange);
  if (fromIndex == toIndex) return;
  // Rows carry only a height table, so that is the only table moved.
  MoveEntry(fRowHeights, fromIndex, toIndex);
  fCurrent.Y = MovedIndex(fCurrent.Y, fromIndex, toIndex);
  fAnchor.Y = MovedIndex(fAnchor.Y, fromIndex, toIndex);
  TObjectGuard guard(this);
  RowMoved(fromIndex, toIndex);
  if (guard.Destroyed()) return;
  Invalidate();
  UpdateEdit();
}

void TCustomGrid::ColumnMoved(int32_t fromIndex, int32_t toIndex) {
  if (fOnColumnMoved) fOnColumnMoved(this, fromIndex, toIndex);
}

void TCustomGrid::RowMoved(int32_t fromIndex, int32_t toIndex) {
  if (fOnRowMoved) fOnRowMoved(this, fromIndex, toIndex);
}

// -- Hooks with a default --------------------------------------------------------------

bool TCustomGrid::SelectCell(int32_t col, int32_t row) {
  // Defaults to allowed; an OnSelectCell handler can set it false to refuse the move.
  bool canSelect = true;
  if (fOnSelectCell) fOnSelectCell(this, col, row, canSelect);
  return canSelect;
}

void TCustomGrid::TimedScroll(TGridScrollDirection direction) {
  // Scrolls one cell in each flagged direction that is not yet at its end and drags the anchor
  // along. Leftwards the anchor goes to the new first column; rightwards it goes one column
  // further, capped at the last column.
  TGridCoord cell = fAnchor;
  TGridCoord max = CalcMaxTopLeft();
  TGridCoord next = fTopLeft;
  if (direction.Contains(sdLeft) && next.X > fFixedCols) --next.X, cell.X = next.X;
  // The comma operator keeps both assignments under the one if.
  if (direction.Contains(sdRight) && next.X < max.X) ++next.X, cell.X = std::min(fColCount - 1, cell.X + 1);
  if (direction.Contains(sdUp) && next.Y > fFixedRows) --next.Y, cell.Y = next.Y;
  if (direction.Contains(sdDown) && next.Y < max.Y) ++next.Y, cell.Y = std::min(fRowCount - 1, cell.Y + 1);
  if (next == fTopLeft) return;
  TObjectGuard guard(this);
  MoveTopLeft(next.X, next.Y);
  if (guard.Destroyed()) return;
  // The anchor moves only after the scroll, and only if the grid still exists.
  MoveAnchor(cell);
}

// -- Streaming of the extents -------------------------------------------------------------

void TCustomGrid::DefineProperties(TFiler& filer) {
  TCustomControl::DefineProperties(filer);
  // Each list is written only when some entry differs from the default, so empty or all-default
  // tables add nothing to the stream.
  filer.DefineProperty(
      "ColWidths", [this](TReader& r) { ReadColWidths(r); }, [this](TWriter& w) { WriteColWidths(w); },
      !ColWidthsDefault());
  filer.DefineProperty(
      "RowHeights", [this](TReader& r) { ReadRowHeights(r); }, [this](TWriter& w) { WriteRowHeights(w); },
      !RowHeightsDefault());
}

void TCustomGrid::ReadColWidths(TReader& reader) {
  reader.ReadListBegin();
  // Values beyond the current count are read and dropped so the list is always consumed to its
  // end. Each stored value goes through SetColWidths, with its checks and repaint.
  for (int32_t i = 0; !reader.EndOfList(); ++i) {
    int32_t value = reader.ReadInteger();
    if (i < fColCount) SetColWidths(i, value);
  }
  reader.ReadListEnd();
}

void TCustomGrid::WriteColWidths(TWriter& writer) const {
  writer.WriteListBegin();
  // Writes one entry per column, defaults included, so the list's positions match column indices.
  for (int32_t i = 0; i < fColCount; ++i) writer.WriteInteger(ColWidths(i));
  writer.WriteListEnd();
}

void TCustomGrid::ReadRowHeights(TReader& reader) {
  reader.ReadListBegin();
  // Same as ReadColWidths, for row heights.
  for (int32_t i = 0; !reader.EndOfList(); ++i) {
    int32_t value = reader.ReadInteger();
    if (i < fRowCount) SetRowHeights(i, value);
  }
  reader.ReadListEnd();
}

void TCustomGrid::WriteRowHeights(TWriter& writer) const {
  writer.WriteListBegin();
  // One entry per row, defaults included.
  for (int32_t i = 0; i < fRowCount; ++i) writer.WriteInteger(RowHeights(i));
  writer.WriteListEnd();
}

}  // namespace plat
