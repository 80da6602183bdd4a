// The horizontal record grid: its data link with the field map, the
// published properties, the layout of fields as rows and records as columns,
// the record scroll bar and the reactions to the link. Painting lives in
// KivhgridPaint.cpp, keys, mouse, scrolling commands and the editing cycle
// in KivhgridInput.cpp.
#include "grids/Kivhgrid.h"

#include <algorithm>
#include <cstdlib>

#include "platform/db/DBConsts.h"
#include "platform/db/DataSet.h"
#include "platform/gfx/Bitmap.h"
#include "platform/ui/WindowManager.h"

namespace kiv {

using namespace plat;

namespace {

// The published default of Options. The constructor starts from this set plus hdgWordWrap, so a
// new grid also has word wrapping.
const THDBGridOptions kDefaultOptions{hdgEditing,  hdgTitles,   hdgIndicator, hdgColumnResize,  hdgRowResize,
                                      hdgColLines, hdgRowLines, hdgTabs,      hdgConfirmDelete, hdgCancelOnExit};
// Capacity of the field map on its first growth in AddMapping. Later growth doubles from here.
constexpr int32_t kInitialMapCapacity = 8;
// Indicator bitmaps loaded by the constructor in this order, so each one's position in fIndicators
// is its index in this array.
const char* const kIndicatorNames[] = {"HDBGARROW", "HDBEDIT", "HDBINSERT"};

// True when the style asks for the record bar. The grid drives that bar itself as the window's
// WS_HSCROLL bar.
bool ShowsHorizontal(TScrollStyle s) { return s == ssHorizontal || s == ssBoth; }
// True when the style asks for the field bar. Only this part of the style is passed to the base
// grid.
bool ShowsVertical(TScrollStyle s) { return s == ssVertical || s == ssBoth; }

}  // namespace

// -- THGridDataLink --------------------------------------------------------------------

KIV_IMPLEMENT_CLASS(THGridDataLink)

THGridDataLink::THGridDataLink(TCustomHDBGrid* grid) : fGrid(grid) {}

// The map holds only dataset indexes, so clearing it releases nothing in the dataset.
THGridDataLink::~THGridDataLink() { ClearMapping(); }

bool THGridDataLink::AddMapping(const std::string& fieldName) {
  // The limit is checked before the name is looked up, so a full map raises even for a name the
  // dataset lacks.
  if (FieldCount() >= kMaxMappedFields) throw EInvalidGridOperation(dbconsts::STooManyColumns);
  TDataSet* ds = DataSet();
  TField* field = ds != nullptr ? ds->FindField(fieldName) : nullptr;
  // With no dataset or no such field the map stays unchanged and the caller gets false.
  if (field == nullptr) return false;
  if (fFieldMap.size() == fFieldMap.capacity()) {
    // Capacity grows 8, 16, 32 and so on, capped at kMaxMappedFields + 1 = 16380, so a reserve
    // never goes past the largest map the check above allows.
    size_t grown = std::max<size_t>(kInitialMapCapacity, fFieldMap.capacity() * 2);
    fFieldMap.reserve(std::min<size_t>(grown, kMaxMappedFields + 1));
  }
  // The dataset index is stored, not the field. Fields resolves it again on every call and checks
  // it against the dataset's current field count.
  fFieldMap.push_back(field->Index());
  return true;
}

void THGridDataLink::ClearMapping() {
  fFieldMap.clear();
  // Releasing the storage makes the next AddMapping start growing again from kInitialMapCapacity.
  fFieldMap.shrink_to_fit();
}

TField* THGridDataLink::Fields(int32_t i) const {
  TDataSet* ds = DataSet();
  // Returns nullptr with no dataset, for a negative i, or for an i past the mapped fields.
  if (ds == nullptr || i < 0 || i >= FieldCount()) return nullptr;
  int32_t index = fFieldMap[static_cast<size_t>(i)];
  // An index that no longer exists in the dataset (its fields changed since the map was built)
  // also yields nullptr.
  return index < ds->FieldCount() ? ds->Fields(index) : nullptr;
}

bool THGridDataLink::DefaultFields() const {
  TDataSet* ds = DataSet();
  return ds == nullptr || ds->DefaultFields();
}

void THGridDataLink::Reset() {
  // With typed text, RecordChanged(nullptr) lets the grid reload the editor from the field and
  // clears fModified. With nothing typed, the dataset's pending edit is cancelled.
  if (fModified) {
    RecordChanged(nullptr);
  } else if (TDataSet* ds = DataSet()) {
    ds->Cancel();
  }
}

// The grid ignores its link while it is being destroyed.
#define KIV_HGRID_ALIVE() \
  if (fGrid->ComponentState().Contains(csDestroying)) return

void THGridDataLink::ActiveChanged() {
  KIV_HGRID_ALIVE();
  // LinkActive hides or shows the editor and rebuilds the whole layout for the new state.
  fGrid->LinkActive(Active());
}

void THGridDataLink::DataSetChanged() {
  KIV_HGRID_ALIVE();
  fGrid->DataChanged();
  // Cleared only after the grid has reacted, so any text typed before the dataset change is
  // dropped.
  fModified = false;
}

void THGridDataLink::DataSetScrolled(int32_t distance) {
  KIV_HGRID_ALIVE();
  // The record distance goes to Scroll. Scroll decides between moving pixels and a full repaint.
  fGrid->Scroll(distance);
}

void THGridDataLink::EditingChanged() {
  KIV_HGRID_ALIVE();
  fGrid->EditingChanged();
}

void THGridDataLink::LayoutChanged() {
  KIV_HGRID_ALIVE();
  fGrid->LayoutChanged();
}

void THGridDataLink::RecordChanged(TField* field) {
  KIV_HGRID_ALIVE();
  // A field notification raised by the SetEditText call inside UpdateData is ignored, so the
  // editor is not reloaded in the middle of the write. A nullptr (whole record) notification still
  // passes.
  if (field != nullptr && fInUpdateData) return;
  // fModified is cleared after the grid has refreshed the editor, so pending text is discarded.
  fGrid->RecordChanged(field);
  fModified = false;
}

void THGridDataLink::UpdateData() {
  fInUpdateData = true;
  try {
    if (fModified) {
      TField* field = fGrid->SelectedField();
      // fEditText holds what the in-place editor typed. It is written into the selected field only
      // when Modified was called and a field is selected.
      if (field != nullptr) field->SetEditText(fGrid->fEditText);
    }
  } catch (...) {
    // Both flags are reset on failure too, so a rejected value is not written a second time and
    // later field notifications are no longer ignored.
    fModified = false;
    fInUpdateData = false;
    throw;
  }
  fModified = false;
  fInUpdateData = false;
}

#undef KIV_HGRID_ALIVE

// -- Class tables ------------------------------------------------------------------------

KIV_BEGIN_CLASS(TCustomHDBGrid)
  b.Declare("AlignTitles", &TCustomHDBGrid::AlignTitles, &TCustomHDBGrid::SetAlignTitles).Default(taLeftJustify);
  // csNumCols matches fColSizing's initial value in the header.
  b.Declare("ColSizing", &TCustomHDBGrid::ColSizing, &TCustomHDBGrid::SetColSizing).Default(csNumCols);
  // The 100 defaults of ColWidth and TitleWidth match fColWidth and fTitleWidth in the header.
  b.Declare("ColWidth", &TCustomHDBGrid::ColWidth, &TCustomHDBGrid::SetColWidth).Default(100);
  b.Declare("TitleWidth", &TCustomHDBGrid::TitleWidth, &TCustomHDBGrid::SetTitleWidth).Default(100);
  // NumCols defaults to 1, which makes one record column fill the room.
  b.Declare("NumCols", &TCustomHDBGrid::NumCols, &TCustomHDBGrid::SetNumCols).Default(1);
  b.Declare("Options", &TCustomHDBGrid::Options, &TCustomHDBGrid::SetOptions).Default(kDefaultOptions);
  b.Declare("ReadOnly", &TCustomHDBGrid::ReadOnly, &TCustomHDBGrid::SetReadOnly).Default(false);
  // ssBoth matches fScrollBars, although the constructor hands only the vertical style to the base
  // grid.
  b.Declare("ScrollBars", &TCustomHDBGrid::ScrollBars, &TCustomHDBGrid::SetScrollBars).Default(ssBoth);
  b.Declare("DefaultDrawing", &TCustomHDBGrid::DefaultDrawing, &TCustomHDBGrid::SetDefaultDrawing).Default(true);
  // TitleFont, DataSource and the events have no default, so they are always stored.
  b.Declare("TitleFont", &TCustomHDBGrid::TitleFont, &TCustomHDBGrid::SetTitleFont);
  b.Declare("DataSource", &TCustomHDBGrid::DataSource, &TCustomHDBGrid::SetDataSource);
  b.Declare("OnDrawDataCell", &TCustomHDBGrid::OnDrawDataCell, &TCustomHDBGrid::SetOnDrawDataCell);
  b.Declare("OnRowEnter", &TCustomHDBGrid::OnRowEnter, &TCustomHDBGrid::SetOnRowEnter);
  b.Declare("OnRowExit", &TCustomHDBGrid::OnRowExit, &TCustomHDBGrid::SetOnRowExit);
  // Messages the grid handles itself. WM_SIZE re-lays out the grid and WM_HSCROLL comes from the
  // record bar.
  b.Message(CM_EXIT, &TCustomHDBGrid::CMExit);
  b.Message(CM_FONTCHANGED, &TCustomHDBGrid::CMFontChanged);
  b.Message(CM_PARENTFONTCHANGED, &TCustomHDBGrid::CMParentFontChanged);
  b.Message(CM_DESIGNHITTEST, &TCustomHDBGrid::CMDesignHitTest);
  b.Message(WM_SETCURSOR, &TCustomHDBGrid::WMSetCursor);
  b.Message(WM_SIZE, &TCustomHDBGrid::WMSize);
  b.Message(WM_HSCROLL, &TCustomHDBGrid::WMHScroll);
KIV_END_CLASS

KIV_BEGIN_CLASS(THDBGrid)
  for (const char* name :
       {"Align",          "AlignTitles", "BorderStyle",    "ColSizing",      "ColWidth",   "Ctl3D",    "DataSource",
        "DefaultDrawing", "DragCursor",  "DragMode",       "Enabled",        "FixedColor", "Font",     "NumCols",
        "Options",        "ParentCtl3D", "ParentFont",     "ParentShowHint", "PopupMenu",  "ReadOnly", "ScrollBars",
        "ShowHint",       "TabOrder",    "TabStop",        "TitleFont",      "TitleWidth", "Visible",  "OnDblClick",
        "OnDragDrop",     "OnDragOver",  "OnDrawDataCell", "OnEndDrag",      "OnEnter",    "OnExit",   "OnKeyDown",
        "OnKeyPress",     "OnKeyUp",     "OnRowEnter",     "OnRowExit"})
    b.Publish(name);
  // Color and ParentColor defaults match the SetColor and SetParentColor calls in the constructor.
  b.Publish("Color").Default(clWindow);
  b.Publish("ParentColor").Default(false);
KIV_END_CLASS

// -- Construction ----------------------------------------------------------------------

TCustomHDBGrid::TCustomHDBGrid(TComponent* owner) : TCustomGrid(owner), fOptions(kDefaultOptions + hdgWordWrap) {
  // The link is created first because it keeps a back pointer to this grid.
  fDataLink = std::make_unique<THGridDataLink>(this);
  fIndicators.reset(TCustomImageList::CreateSize(11, 11));
  for (const char* name : kIndicatorNames) {
    TBitmap bitmap;
    bitmap.LoadFromResourceName(name);
    // Each bitmap is added masked, keeping its place in kIndicatorNames.
    fIndicators->AddMasked(&bitmap, static_cast<TColor>(0xFFFFFF));
  }
  fTitleFont = std::make_unique<TFont>();
  // Changes to the title font reach TitleFontChanged, which may clear ParentFont and re-lay out
  // the titles.
  fTitleFont->SetOnChange(TNotifyEvent(this, &TCustomHDBGrid::TitleFontChanged));
  SetColor(clWindow);
  SetParentColor(false);
  // Only the vertical bar goes to the base grid. CreateParams adds the record bar as WS_HSCROLL.
  TCustomGrid::SetScrollBars(ssVertical);
  // Set on the base directly because fOptions already holds the starting set, so SetOptions would
  // return at once.
  TCustomGrid::SetOptions(TGridOptions{goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goRowSizing,
                                       goColSizing, goRowMoving, goEditing, goTabs});
  // Two by two: with both offsets at 1 this is the title column plus one record column, and the
  // indicator row plus one field row.
  SetRowCount(2);
  SetColCount(2);
  // The base grid's default drawing is off. The grid's own DefaultDrawing flag applies instead.
  TCustomGrid::SetDefaultDrawing(false);
  // Record columns start at ColWidth until the first layout sets their real widths.
  SetDefaultColWidth(fColWidth);
}

TCustomHDBGrid::~TCustomHDBGrid() {
  // The link goes first: nothing reaches the grid from its dataset afterwards.
  fDataLink.reset();
  fIndicators.reset();
  fTitleFont.reset();
}

// -- Properties ------------------------------------------------------------------------

void TCustomHDBGrid::SetAlignTitles(TAlignment value) {
  // Only a real change repaints.
  if (value == fAlignTitles) return;
  fAlignTitles = value;
  Invalidate();
}

void TCustomHDBGrid::SetColSizing(THDBGridColSizing value) {
  fColSizing = value;
  // csNumCols derives every width from NumCols, so user column resizing is switched off with it.
  if (value == csNumCols) SetOptions(fOptions - hdgColumnResize);
  LayoutColumns();
  // Best fit depends on the widths it set itself (the scroll bar may come or go).
  if (value == csBestFit) LayoutColumns();
}

void TCustomHDBGrid::SetColWidth(int32_t value) {
  fColWidth = value;
  LayoutColumns();
  // A second pass for best fit, for the same reason as in SetColSizing.
  if (fColSizing == csBestFit) LayoutColumns();
}

void TCustomHDBGrid::SetTitleWidth(int32_t value) {
  fTitleWidth = value;
  LayoutColumns();
}

void TCustomHDBGrid::SetNumCols(int32_t value) {
  // Zero or negative values become 1, so the divisions in SetColumnAttributes never divide by
  // zero.
  fNumCols = std::max(value, 1);
  LayoutColumns();
}

void TCustomHDBGrid::SetOptions(THDBGridOptions value) {
  if (value == fOptions) return;
  TGridOptions grid = TCustomGrid::Options();
  // Each grid option switches its base-grid options on or off. Base options not named below keep
  // their current state.
  auto map = [&grid, &value](THDBGridOption option, std::initializer_list<TGridOption> targets) {
    for (TGridOption t : targets) {
      if (value.Contains(option))
        grid += t;
      else
        grid -= t;
    }
  };
  map(hdgColumnResize, {goColSizing});
  // Row resizing controls both row sizing and row moving in the base grid.
  map(hdgRowResize, {goRowSizing, goRowMoving});
  map(hdgColLines, {goFixedVertLine, goVertLine});
  map(hdgRowLines, {goFixedHorzLine, goHorzLine});
  map(hdgTabs, {goTabs});
  map(hdgEditing, {goEditing});
  map(hdgAlwaysShowEditor, {goAlwaysShowEditor});
  // Turning column resizing on leaves the fixed number of columns.
  if (value.Contains(hdgColumnResize) && !fOptions.Contains(hdgColumnResize) && fColSizing == csNumCols)
    fColSizing = csExact;
  // The options that differ, in either direction. For example, old {hdgTitles, hdgIndicator} and
  // new {hdgTitles} give {hdgIndicator}.
  THDBGridOptions changed = (value - fOptions) + (fOptions - value);
  // fOptions is updated before the base grid is told, so anything it calls back into sees the new
  // options.
  fOptions = value;
  TCustomGrid::SetOptions(grid);
  const THDBGridOptions layout{hdgEditing,   hdgAlwaysShowEditor,    hdgTitles,
                               hdgIndicator, hdgColumnResize,        hdgColLines,
                               hdgRowLines,  hdgAlwaysShowSelection, hdgWordWrap};
  // Only options that affect the layout rebuild it.
  if (!(changed * layout).Empty()) LayoutChanged();
  // A title change also re-lays out the columns directly. LayoutChanged returns early without a
  // window or when nested, while LayoutColumns only waits for loading to end.
  if (changed.Contains(hdgTitles)) LayoutColumns();
}

void TCustomHDBGrid::SetScrollBars(TScrollStyle value) {
  if (value == fScrollBars) return;
  // For example, ssBoth to ssHorizontal leaves the record bar as it was, and the base style goes
  // from ssVertical to ssNone.
  bool horizontalChanged = ShowsHorizontal(value) != ShowsHorizontal(fScrollBars);
  fScrollBars = value;
  TScrollStyle base = ShowsVertical(value) ? ssVertical : ssNone;
  bool baseChanged = base != TCustomGrid::ScrollBars();
  TCustomGrid::SetScrollBars(base);
  // The record bar is a style of the window too.
  if (horizontalChanged && !baseChanged && HandleAllocated()) RecreateWnd();
  UpdateScrollBar();
}

void TCustomHDBGrid::SetTitleFont(TFont* value) {
  // nullptr leaves the title font as it is, but the layout is still rebuilt.
  if (value != nullptr) fTitleFont->Assign(value);
  LayoutChanged();
}

void TCustomHDBGrid::TitleFontChanged(TObject*) {
  // Set by CMParentFontChanged while it copies the control font, so that copy does not clear
  // ParentFont.
  if (fSelfChangingTitleFont) return;
  // A title font changed by hand stops following the parent font, except while loading.
  if (!Loading()) SetParentFont(false);
  if (fOptions.Contains(hdgTitles)) LayoutChanged();
}

TDataSource* TCustomHDBGrid::DataSource() const { return fDataLink->DataSource(); }

void TCustomHDBGrid::SetDataSource(TDataSource* value) {
  if (value == fDataLink->DataSource()) return;
  fDataLink->SetDataSource(value);
  // FreeNotification makes Notification drop the source when it is removed. LinkActive then lays
  // out for the new link state.
  if (value != nullptr) value->FreeNotification(this);
  LinkActive(fDataLink->Active());
}

void TCustomHDBGrid::Notification(TComponent* component, TOperation operation) {
  TCustomGrid::Notification(component, operation);
  // fDataLink may already be null here, since the destructor resets it first.
  if (operation == opRemove && fDataLink != nullptr && component == fDataLink->DataSource()) SetDataSource(nullptr);
}

void TCustomHDBGrid::Loaded() {
  TCustomGrid::Loaded();
  // Layout is skipped while loading, so the columns and then the rest of the layout are built once
  // loading ends.
  SetColWidth(fColWidth);
  LayoutChanged();
}

// Calls TCustomControl and skips TCustomGrid's own definitions, so widths and heights are not
// written.
void TCustomHDBGrid::DefineProperties(TFiler& filer) { TCustomControl::DefineProperties(filer); }

void TCustomHDBGrid::CreateParams(TCreateParams& params) {
  TCustomGrid::CreateParams(params);
  // The record bar is added to the window style here. The base grid never sees it.
  if (ShowsHorizontal(fScrollBars)) params.Style |= WS_HSCROLL;
}

void TCustomHDBGrid::CreateWnd() {
  TCustomGrid::CreateWnd();
  // The layout needs a window handle, so the first full layout happens once the window exists.
  LayoutChanged();
  UpdateScrollBar();
}

// -- Fields ----------------------------------------------------------------------------

TField* TCustomHDBGrid::SelectedField() const { return fDataLink->Fields(SelectedIndex()); }

void TCustomHDBGrid::SetSelectedField(TField* value) {
  // nullptr and unmapped fields change nothing. The first mapped row showing that field is
  // selected.
  if (value == nullptr) return;
  for (int32_t i = 0; i < FieldCount(); ++i)
    if (Fields(i) == value) {
      SetSelectedIndex(i);
      return;
    }
}

void TCustomHDBGrid::SetSelectedIndex(int32_t value) {
  // Text pending in the editor is posted before the selection moves.
  if (fDataLink->Active()) fDataLink->UpdateRecord();
  int32_t count = FieldCount();
  // Clamped to the mapped rows. With 5 fields, 9 becomes 4. With no fields it is 0.
  int32_t target = count == 0 ? 0 : std::clamp(value, 0, count - 1);
  if (target == SelectedIndex()) return;
  TObjectGuard guard(this);
  // fInLeaving stops a nested call made from OnRowExit from firing OnRowExit again.
  if (!fInLeaving) {
    int32_t before = SelectedIndex();
    fInLeaving = true;
    try {
      RowExit();
    } catch (...) {
      if (!guard.Destroyed()) fInLeaving = false;
      throw;
    }
    if (guard.Destroyed()) return;
    fInLeaving = false;
    // If OnRowExit moved the selection itself, that move stands and this call ends.
    if (SelectedIndex() != before) return;
  }
  if (!fOptions.Contains(hdgAlwaysShowEditor)) HideEditor();
  if (guard.Destroyed()) return;
  // Field index plus indicator offset gives the grid row. No move is made while the rows are not
  // yet laid out.
  int32_t row = target + fIndicatorOffset;
  if (row >= RowCount()) return;
  // Only the row changes. The current column stays on the active record.
  MoveColRow(Col(), row, true, true);
  if (guard.Destroyed()) return;
  if (fOptions.Contains(hdgAlwaysShowEditor)) InvalidateEditor();
  if (guard.Destroyed()) return;
  // OnRowEnter fires only after the move succeeded and the grid still exists.
  RowEnter();
}

TField* TCustomHDBGrid::GetRowField(int32_t row) const {
  // row counts data rows from 0, without the indicator offset. An inactive link gives no field.
  if (row < 0 || !fDataLink->Active()) return nullptr;
  return fDataLink->Fields(row);
}

std::string TCustomHDBGrid::GetFieldValue(int32_t row) const {
  TField* field = GetRowField(row);
  // Rows without a field read as an empty string.
  return field != nullptr ? field->DisplayText() : std::string();
}

void TCustomHDBGrid::DefineFieldMap() {
  TDataSet* ds = fDataLink->DataSet();
  if (ds == nullptr) return;
  // Walks the dataset's fields in dataset order and maps only the visible ones, by name.
  // AddMapping raises past the mapped-field limit.
  for (int i = 0; i < ds->FieldCount(); ++i) {
    TField* field = ds->Fields(i);
    if (field->Visible()) fDataLink->AddMapping(field->FieldName());
  }
}

void TCustomHDBGrid::RowEnter() {
  if (fOnRowEnter) fOnRowEnter(this);
}

void TCustomHDBGrid::RowExit() {
  if (fOnRowExit) fOnRowExit(this);
}

// -- Layout ----------------------------------------------------------------------------

int32_t TCustomHDBGrid::LineWidth() const { return fOptions.Contains(hdgColLines) ? 1 : 0; }

int32_t TCustomHDBGrid::VisibleRecordColumns() const {
  TGridDrawInfo info;
  CalcDrawInfo(info);
  int32_t pos = info.Horz.FixedBoundary;
  int32_t count = 0;
  for (int32_t i = fTitleOffset; i < ColCount(); ++i) {
    pos += ColWidths(i);
    if (pos > ClientWidth()) break;
    ++count;
    pos += info.Horz.EffectiveLineWidth;
  }
  // Even when nothing fits, one record column is reported, so the link buffer is never empty.
  return std::max(count, 1);
}

// The record columns never scroll: they are the link's buffer.
void TCustomHDBGrid::TopLeftChanged() {
  TCustomGrid::TopLeftChanged();
  // Any horizontal scroll of the base grid is undone by putting the first record column back at
  // the left.
  if (LeftCol() != fTitleOffset && fTitleOffset < ColCount()) SetLeftCol(fTitleOffset);
  UpdateScrollBar();
}

void TCustomHDBGrid::LayoutChanged() {
  // Skipped while loading, without a window, or when nested. fLayoutLock blocks re-entry from the
  // resizes made below.
  if (Loading() || !HandleAllocated() || fLayoutLock != 0) return;
  ++fLayoutLock;
  fInternalLayout = true;
  TObjectGuard guard(this);
  try {
    fTitleOffset = fOptions.Contains(hdgTitles) ? 1 : 0;
    TCanvas& canvas = *Canvas();
    canvas.Font()->Assign(Font());
    // Data rows are the height of "W" plus 2, plus 1 with row lines. A text height of 13 gives 15,
    // or 16 with lines.
    int32_t rowHeight = canvas.TextHeight("W") + 2;
    if (fOptions.Contains(hdgRowLines)) ++rowHeight;
    canvas.Font()->Assign(fTitleFont.get());
    // The indicator row is measured with the title font, plus 4.
    int32_t indicatorHeight = canvas.TextHeight("W") + 4;
    fIndicatorOffset = fOptions.Contains(hdgIndicator) ? 1 : 0;
    fDataLink->ClearMapping();
    // The map is rebuilt from scratch. An inactive link leaves it empty.
    if (fDataLink->Active()) DefineFieldMap();
    SetDefaultRowHeight(rowHeight);
    // There is always at least one data row. No fields plus the indicator gives 2 rows.
    SetRowCount(std::max(FieldCount(), 1) + fIndicatorOffset);
    SetFixedRows(fIndicatorOffset);
    SetRowHeights(0, fIndicatorOffset == 1 ? indicatorHeight : rowHeight);
    SetColumnAttributes();
    UpdateRecordColumns();
  } catch (...) {
    // The lock is released only if the grid still exists.
    if (!guard.Destroyed()) {
      fInternalLayout = false;
      --fLayoutLock;
    }
    throw;
  }
  if (guard.Destroyed()) return;
  fInternalLayout = false;
  // UpdateActive runs after fInternalLayout is cleared but while the lock is still held.
  UpdateActive();
  Invalidate();
  --fLayoutLock;
  // The record bar is set only after the lock is released.
  UpdateScrollBar();
}

void TCustomHDBGrid::SetColumnAttributes() {
  const int32_t t = fTitleOffset;
  if (ColCount() <= t) SetColCount(t + 1);
  // The vertical bar takes room whenever the window has one (an empty range
  // does not hide it here).
  int32_t bar = 0;
  if (ShowsVertical(fScrollBars) && HandleAllocated() &&
      (static_cast<uint32_t>(GetWindowLong(Handle(), GWL_STYLE)) & WS_VSCROLL) != 0)
    bar = GetSystemMetrics(SM_CXVSCROLL);
  // The room for record columns: width minus 4, minus the vertical bar's width when the window has
  // one, minus TitleWidth with titles. Width 500, bar 17 and title 100 give 379.
  int32_t room = Width() - 4 - bar;
  if (fOptions.Contains(hdgTitles)) room -= fTitleWidth;
  // A grid narrower than its title column keeps its ColWidth.
  if (room < fColWidth && room >= 1) fColWidth = room;
  const int32_t line = LineWidth();
  auto width = [](int32_t w) { return std::max(w, 0); };
  switch (fColSizing) {
    case csNumCols:
      if (fNumCols <= 1) {
        SetDefaultColWidth(width(room));
      } else {
        int32_t each = room / fNumCols;
        SetDefaultColWidth(width(each - line));
        SetColWidths(t, width(each + (room - fNumCols * each) - line));
      }
      break;
    case csBestFit: {
      // Each column needs ColWidth plus a 1-pixel line. Room 379 with ColWidth 100 fits 3, and the
      // first column gets 100 + 2 + (379 - 303) = 178.
      int32_t pitch = fColWidth + 1;
      int32_t fit = pitch > 0 ? room / pitch : 0;
      // Fewer than two columns that fit means a single column fills the room.
      if (fit < 2) {
        SetDefaultColWidth(width(room));
      } else {
        SetDefaultColWidth(width(fColWidth));
        SetColWidths(t, width(fColWidth + 2 + (room - fit * pitch)));
      }
      break;
    }
    case csExact: SetDefaultColWidth(width(fColWidth)); break;
    case csField: {
      TCanvas& canvas = *Canvas();
      canvas.Font()->Assign(Font());
      const int32_t digit = canvas.TextWidth("0");
      int32_t data = 0, title = 0;
      for (int32_t i = 0; i < FieldCount(); ++i) {
        TField* field = Fields(i);
        if (field == nullptr) continue;
        // Data width is the widest DisplayWidth in digit widths, plus 4.
        data = std::max(data, digit * field->DisplayWidth() + 4);
      }
      if (fOptions.Contains(hdgTitles)) {
        canvas.Font()->Assign(fTitleFont.get());
        for (int32_t i = 0; i < FieldCount(); ++i)
          if (TField* field = Fields(i)) title = std::max(title, canvas.TextWidth(field->DisplayLabel()) + 4);
      }
      data = std::min(data, room);
      // The data width is capped at the room. A result of 0 (no fields) leaves the default width
      // unchanged.
      if (data > 0) SetDefaultColWidth(data);
      if (fOptions.Contains(hdgTitles) && title != 0) SetColWidths(0, title);
      break;
    }
  }
  // Every mode except csField gives the title column TitleWidth.
  if (fColSizing != csField && fOptions.Contains(hdgTitles)) SetColWidths(0, width(fTitleWidth));
}

void TCustomHDBGrid::LayoutColumns() {
  if (Loading()) return;
  // The previous fInternalLayout is restored, so a call made inside LayoutChanged leaves the flag
  // set.
  bool saved = fInternalLayout;
  fInternalLayout = true;
  try {
    SetColumnAttributes();
    UpdateRecordColumns();
  } catch (...) {
    fInternalLayout = saved;
    throw;
  }
  fInternalLayout = saved;
  Invalidate();
}

void TCustomHDBGrid::UpdateRecordColumns() {
  const int32_t t = fTitleOffset;
  if (t >= ColCount()) SetColCount(t + 1);
  // The title column is the only fixed column.
  SetFixedCols(t);
  if (fDataLink->Active() && fDataLink->RecordCount() != 0) {
    // Counted with room for every column, so only the width limits it.
    SetColCount(1000);
    int32_t visible = VisibleRecordColumns();
    // The link buffers as many records as there are fully visible record columns.
    fDataLink->SetBufferCount(visible);
    // Grid columns then follow the records the link actually holds, plus the title column.
    SetColCount(std::max(fDataLink->RecordCount(), 1) + t);
    UpdateActive();
  } else {
    // With no records there is one empty record column.
    SetColCount(t + 1);
  }
  UpdateScrollBar();
}

void TCustomHDBGrid::UpdateActive() {
  if (!fDataLink->Active()) return;
  // The current column must be the active record plus the title offset.
  int32_t target = fDataLink->ActiveRecord() + fTitleOffset;
  TObjectGuard guard(this);
  if (Col() != target && target < ColCount()) {
    // The editor is hidden before the move unless it is always shown.
    if (!fOptions.Contains(hdgAlwaysShowEditor)) HideEditor();
    if (guard.Destroyed()) return;
    MoveColRow(target, Row(), true, true);
    if (guard.Destroyed()) return;
  }
  TField* field = SelectedField();
  // The editor is reloaded only when the field's text differs from what is typed.
  if (FieldCount() > 0 && field != nullptr && field->EditText() != fEditText) InvalidateEditor();
  if (guard.Destroyed()) return;
  // Moving the current cell lets the base grid reset its horizontal bar.
  UpdateScrollBar();
}

void TCustomHDBGrid::UpdateScrollBar() {
  // Inactive or windowless grids leave the bar alone.
  if (!fDataLink->Active() || !HandleAllocated()) return;
  if (ShowsHorizontal(fScrollBars)) {
    TDataSet* ds = fDataLink->DataSet();
    int32_t low = 0, high = 0;
    GetScrollRange(Handle(), SB_HORZ, low, high);
    // Range and position are sent to the window only when they differ from its current values.
    if (low != 0 || high != 4) SetScrollRange(Handle(), SB_HORZ, 0, 4, false);
    // BOF is tested first, so an empty dataset (BOF and Eof both true) shows 0. Any middle record
    // shows 2.
    int32_t pos = ds->BOF() ? 0 : ds->Eof() ? 4 : 2;
    if (GetScrollPos(Handle(), SB_HORZ) != pos) SetScrollPos(Handle(), SB_HORZ, pos, true);
  } else {
    // Without a record bar the range is set to 0..0.
    SetScrollRange(Handle(), SB_HORZ, 0, 0, true);
  }
}

void TCustomHDBGrid::LinkActive(bool value) {
  TObjectGuard guard(this);
  // The editor is hidden before the layout when the link goes inactive.
  if (!value) HideEditor();
  if (guard.Destroyed()) return;
  LayoutChanged();
  if (guard.Destroyed()) return;
  UpdateScrollBar();
  // When the link becomes active, an always-shown editor appears after the layout.
  if (value && fOptions.Contains(hdgAlwaysShowEditor)) ShowEditor();
}

// -- Link reactions ---------------------------------------------------------------------

void TCustomHDBGrid::DataChanged() {
  // Guards follow each step that can run user code, since the grid may be freed.
  if (!HandleAllocated()) return;
  TObjectGuard guard(this);
  UpdateRecordColumns();
  if (guard.Destroyed()) return;
  UpdateScrollBar();
  UpdateActive();
  if (guard.Destroyed()) return;
  LayoutChanged();
  if (guard.Destroyed()) return;
  InvalidateEditor();
  if (guard.Destroyed()) return;
  // ValidateRect drops the repaint already pending, and the single Invalidate that follows
  // repaints everything once.
  ValidateRect(Handle(), nullptr);
  Invalidate();
}

void TCustomHDBGrid::RecordChanged(TField* field) {
  if (!HandleAllocated()) return;
  if (field == nullptr) {
    // A whole-record change repaints the current column. A single field repaints only the cells of
    // the rows mapped to it.
    InvalidateCol(Col());
  } else {
    for (int32_t i = 0; i < FieldCount(); ++i)
      if (Fields(i) == field) InvalidateCell(Col(), i + fIndicatorOffset);
  }
  TField* selected = SelectedField();
  // The editor is refreshed only for a change that concerns the selected field and only when its
  // text differs from the typed text. Its selection is then collapsed.
  if ((field == nullptr || field == selected) && selected != nullptr && selected->EditText() != fEditText) {
    TObjectGuard guard(this);
    InvalidateEditor();
    if (guard.Destroyed()) return;
    if (TInplaceEdit* editor = InplaceEditor()) editor->SetSelLength(0);
  }
}

void TCustomHDBGrid::EditingChanged() {
  if (!fOptions.Contains(hdgIndicator) || !HandleAllocated()) return;
  // The indicator cell of the current column is repainted, and so is the column where it was last
  // drawn.
  InvalidateCell(Col(), 0);
  if (fIndicatorCol >= 0 && fIndicatorCol < ColCount()) InvalidateCell(fIndicatorCol, 0);
}

void TCustomHDBGrid::Scroll(int32_t distance) {
  if (!HandleAllocated()) return;
  TObjectGuard guard(this);
  // The old current column is marked for repaint over the full client height before UpdateActive
  // moves the current column.
  TRect oldColumn = CellRect(Col(), Row());
  oldColumn.Top = 0;
  oldColumn.Bottom = ClientHeight();
  UpdateScrollBar();
  UpdateActive();
  if (guard.Destroyed()) return;
  InvalidateRect(Handle(), &oldColumn, false);
  InvalidateCol(Col());
  bool all = false;
  if (distance != 0) {
    HideEditor();
    if (guard.Destroyed()) return;
    try {
      TGridDrawInfo info;
      CalcDrawInfo(info);
      const int32_t t = fTitleOffset;
      // Moving pixels is right only while every record column has the same width.
      bool uniform = ColCount() <= t + 1 || ColWidths(t) == DefaultColWidth();
      // A move farther than the visible columns, or uneven record widths, repaints everything
      // instead of moving pixels.
      if (std::abs(distance) > VisibleRecordColumns() || !uniform) {
        Invalidate();
        all = true;
      } else {
        TRect cells{info.Horz.FixedBoundary, info.Vert.FixedBoundary, info.Horz.GridBoundary, info.Vert.GridBoundary};
        int32_t dx = -(DefaultColWidth() + LineWidth()) * distance;
        ScrollWindowEx(Handle(), dx, 0, &cells, &cells, nullptr, nullptr, SW_INVALIDATE);
        if (fOptions.Contains(hdgIndicator)) {
          if (fIndicatorCol >= 0 && fIndicatorCol < ColCount()) InvalidateCell(fIndicatorCol, 0);
          InvalidateCell(Col(), 0);
        }
      }
    } catch (...) {
      // The editor is shown again even when the scroll fails.
      if (!guard.Destroyed() && fOptions.Contains(hdgAlwaysShowEditor)) ShowEditor();
      throw;
    }
    if (fOptions.Contains(hdgAlwaysShowEditor)) ShowEditor();
    if (guard.Destroyed()) return;
  }
  UpdateScrollBar();
  // Paints at once, except after a full invalidate.
  if (!all) UpdateWindow(Handle());
}

// -- Messages of the layout ------------------------------------------------------------------

void TCustomHDBGrid::CMFontChanged(TMessage& message) {
  // The inherited handler runs first, so Font already holds the new font for the layout.
  DispatchInherited(TCustomHDBGrid::StaticClass(), message);
  LayoutChanged();
}

void TCustomHDBGrid::CMParentFontChanged(TMessage& message) {
  DispatchInherited(TCustomHDBGrid::StaticClass(), message);
  // With ParentFont the title font follows the control font. The flag keeps TitleFontChanged from
  // clearing ParentFont.
  if (!ParentFont()) return;
  fSelfChangingTitleFont = true;
  try {
    fTitleFont->Assign(Font());
  } catch (...) {
    fSelfChangingTitleFont = false;
    throw;
  }
  fSelfChangingTitleFont = false;
  LayoutChanged();
}

void TCustomHDBGrid::WMSize(TMessage& message) {
  DispatchInherited(TCustomHDBGrid::StaticClass(), message);
  // Resizes caused by the layout itself do not start another layout.
  if (fLayoutLock == 0) LayoutChanged();
  UpdateScrollBar();
}

}  // namespace kiv

namespace kiv {

// Forms name the grid by class.
void KivhgridStartUp() { plat::RegisterClass(THDBGrid::StaticClass()); }

// Undoes the registration made by KivhgridStartUp.
void KivhgridShutDown() { plat::UnRegisterClass(THDBGrid::StaticClass()); }

}  // namespace kiv
