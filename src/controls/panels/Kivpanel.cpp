// The edge panel, the speed panel with its grid arithmetic, the hint bar and
// the module's start-up step (see the design note of Kivpanel.h). The drag
// panel lives in KivpanelDrag.cpp.
#include "controls/panels/Kivpanel.h"

#include <algorithm>
#include <climits>

#include "platform/core/Exceptions.h"
#include "platform/core/Filer.h"
#include "platform/gfx/Canvas.h"
#include "platform/ui/Application.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Screen.h"

namespace kiv {

using plat::TColor;
using plat::TControl;
using plat::TPoint;
using plat::TRect;

// ---------------------------------------------------------------------------
// Class tables.

KIV_BEGIN_CLASS(TCustomEdgePanel)
  b.Declare("BevelEdges", &TCustomEdgePanel::BevelEdges, &TCustomEdgePanel::SetBevelEdges)
      .Default(TBevelEdges{beLeft, beTop, beRight, beBottom});
KIV_END_CLASS

namespace {

// The platform panel's properties an edge panel re-publishes, in order.
constexpr const char* kEdgePanelProps[] = {
    "Align",     "Alignment",   "BevelInner",  "BevelOuter",  "BevelWidth",     "BorderWidth", "BorderStyle",
    "Caption",   "Color",       "Ctl3D",       "DragCursor",  "DragMode",       "Enabled",     "Font",
    "Locked",    "ParentColor", "ParentCtl3D", "ParentFont",  "ParentShowHint", "PopupMenu",   "ShowHint",
    "TabOrder",  "TabStop",     "Visible",     "OnClick",     "OnDblClick",     "OnDragDrop",  "OnDragOver",
    "OnEndDrag", "OnEnter",     "OnExit",      "OnMouseDown", "OnMouseMove",    "OnMouseUp",   "OnResize"};

// Only these three names are skipped; the comparison goes through std::string, so `name` must be a
// valid C string.
bool IsSpeedPanelExcluded(const char* name) {
  const std::string n = name;
  return n == "Alignment" || n == "Caption" || n == "Locked";
}

}  // namespace

// TEdgePanel re-publishes BevelEdges first, then every inherited panel property in the order of
// kEdgePanelProps.
KIV_BEGIN_CLASS(TEdgePanel)
  b.Publish("BevelEdges");
  for (const char* name : kEdgePanelProps) b.Publish(name);
  // "Color" is already in the list; this later entry carries the clBtnFace default.
  b.Publish("Color").Default(plat::clBtnFace);
KIV_END_CLASS

KIV_BEGIN_CLASS(TCustomSpeedPanel)
  using C = TCustomSpeedPanel;
  b.Declare("Align", &C::Align, &C::SetAlign).Default(plat::alNone);
  b.Declare("AutoSize", &C::AutoSize, &C::SetAutoSize).Default(false);
  b.Declare("CtrlCols", &C::CtrlCols, &C::SetCtrlCols).Default(0);
  b.Declare("CtrlHeight", &C::CtrlHeight, &C::SetCtrlHeight).Default(24);
  b.Declare("CtrlRows", &C::CtrlRows, &C::SetCtrlRows).Default(1);
  b.Declare("CtrlWidth", &C::CtrlWidth, &C::SetCtrlWidth).Default(24);
  b.Declare("InsertCols", &C::InsertCols, &C::SetInsertCols).Default(false);
  b.Declare("MarginCol", &C::MarginCol, &C::SetMarginCol).Default(0);
  b.Declare("MarginH", &C::MarginH, &C::SetMarginH).Default(5);
  b.Declare("MarginRow", &C::MarginRow, &C::SetMarginRow).Default(0);
  b.Declare("MarginV", &C::MarginV, &C::SetMarginV).Default(5);
  b.Declare("SizeVisibleOnly", &C::SizeVisibleOnly, &C::SetSizeVisibleOnly).Default(false);
  b.Declare("Sorted", &C::Sorted, &C::SetSorted).Default(true);
KIV_END_CLASS

KIV_BEGIN_CLASS(TSpeedPanel)
  b.Publish("BevelEdges");
  // The speed panel publishes the same list as the edge panel, minus Alignment, Caption and
  // Locked.
  for (const char* name : kEdgePanelProps)
    if (!IsSpeedPanelExcluded(name)) b.Publish(name);
  b.Publish("Color").Default(plat::clBtnFace);
  // These are the grid properties declared on TCustomSpeedPanel above.
  for (const char* name : {"AutoSize", "CtrlCols", "CtrlHeight", "CtrlRows", "CtrlWidth", "InsertCols", "MarginCol",
                           "MarginH", "MarginRow", "MarginV", "SizeVisibleOnly", "Sorted"})
    b.Publish(name);
KIV_END_CLASS

KIV_BEGIN_CLASS(THintBar)
  using C = THintBar;
  b.Prop("HintPrefix", &C::HintPrefix, &C::SetHintPrefix);
  b.Prop("HintSuffix", &C::HintSuffix, &C::SetHintSuffix);
  b.Prop("OnActiveControlChange", &C::OnActiveControlChange, &C::SetOnActiveControlChange);
  b.Prop("OnHint", &C::OnHint, &C::SetOnHint);
  b.Prop("ShowActiveControl", &C::ShowActiveControl, &C::SetShowActiveControl).Default(false);
  b.Prop("ShowEmpty", &C::ShowEmpty, &C::SetShowEmpty).Default(false);
  // The default of true matches the constructor, which calls SetSimplePanel(true).
  b.Publish("SimplePanel").Default(true);
  // Listed for the inspector, never written: the bar fills it itself.
  b.Prop("SimpleText", &plat::TStatusBar::SimpleText).Stored(false);
  // Routes the enabled-change message to CMEnabledChanged, so the shown text follows Enabled.
  b.Message(plat::CM_ENABLEDCHANGED, &C::CMEnabledChanged);
KIV_END_CLASS

void CheckPosInt(int64_t value, const char* what) {
  // Only negative values are refused, so 0 passes; the message names the property and the
  // offending value.
  if (value < 0)
    throw plat::ERangeError(std::string(what) + " " + std::to_string(value) + " is out of range (0 to 2147483647)");
}

// ---------------------------------------------------------------------------
// Grid arithmetic.

namespace {

// Rounds the quotient up for positive operands, e.g. 7 and 3 give 2 + 1 = 3; callers pass a
// divisor of at least 1.
int32_t CeilDiv(int32_t n, int32_t d) { return n / d + (n % d != 0 ? 1 : 0); }

// Every 64-bit intermediate of the layout is narrowed here, so results stick at INT32_MIN or
// INT32_MAX instead of wrapping.
int32_t Saturate(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

}  // namespace

// Trace for count 7 and dimension 5: other = 2 and even = 4. With grow, other becomes 1 and
// dimension 7 (one line of 7); without grow, dimension becomes 4 and 2 is returned (4 x 2). With
// dimension 3, even = 3 matches, so 3 is returned unchanged.
int32_t SpeedPanelGrid(int32_t count, int32_t& dimension, bool grow) {
  // No cells gives an empty grid, and both dimensions report 0.
  if (count <= 0) {
    dimension = 0;
    return 0;
  }
  // A proposed line at least as long as the count holds every cell in one line.
  if (dimension >= count) {
    dimension = count;
    return 1;
  }
  // A proposal of 0 or less counts as one cell per line, which also keeps CeilDiv from dividing by
  // zero.
  dimension = std::max(dimension, 1);
  int32_t other = CeilDiv(count, dimension);
  // `even` is the shortest line length that still fits `count` into `other` lines.
  const int32_t even = CeilDiv(count, other);
  if (even == dimension) return other;
  if (grow && other > 1) {
    // One line less, each line long enough for every cell.
    --other;
    dimension = CeilDiv(count, other);
  } else {
    dimension = even;
  }
  return other;
}

// Positions advance in 64 bits and are saturated only when stored. Each cell is recorded before
// the cursor moves, so a skipped child takes the place the next child will also get.
std::vector<TPoint> SpeedPanelCells(const TSpeedPanelLayout& layout, const std::vector<bool>& visible,
                                    bool visibleOnly) {
  std::vector<TPoint> cells;
  cells.reserve(visible.size());
  // Clamping to at least 1 means `column >= cols` wraps after each cell even for a zero column
  // count.
  const int32_t cols = std::max(layout.Cols, 1);
  int64_t x = layout.OriginX, y = layout.OriginY;
  int32_t column = 1;
  for (bool shown : visible) {
    cells.push_back({Saturate(x), Saturate(y)});
    // A hidden child under visibleOnly leaves the cursor where it is.
    if (!shown && visibleOnly) continue;
    if (column >= cols) {
      column = 1;
      x = layout.OriginX;
      y += int64_t{layout.CellHeight} + layout.MarginRow;
    } else {
      ++column;
      x += int64_t{layout.CellWidth} + layout.MarginCol;
    }
  }
  return cells;
}

// Worked example: 3 columns of width 24, MarginCol 0, frame.X 7 gives 3 * 24 - 0 + 14 = 86. The
// trailing column margin is subtracted because margins lie only between cells.
TPoint SpeedPanelExtent(const TSpeedPanelLayout& layout, int32_t rows, TPoint frame) {
  const int64_t w =
      (int64_t{layout.CellWidth} + layout.MarginCol) * layout.Cols - layout.MarginCol + 2 * int64_t{frame.X};
  const int64_t h = (int64_t{layout.CellHeight} + layout.MarginRow) * rows - layout.MarginRow + 2 * int64_t{frame.Y};
  return {Saturate(w), Saturate(h)};
}

// ---------------------------------------------------------------------------
// TCustomEdgePanel.

TCustomEdgePanel::TCustomEdgePanel(plat::TComponent* owner) : plat::TCustomPanel(owner) {
  // A new edge panel has no caption: the name is not copied into it.
  fControlStyle.Exclude(plat::csSetCaption);
}

void TCustomEdgePanel::SetBevelEdges(TBevelEdges value) {
  if (fBevelEdges == value) return;
  fBevelEdges = value;
  Invalidate();
}

// The full set of edges defers to the platform panel's own painting. Otherwise the order is outer
// bevel, border in the panel colour, inner bevel, then caption, all drawn on the same rectangle
// `r`.
void TCustomEdgePanel::Paint() {
  if (fBevelEdges == TBevelEdges{beLeft, beTop, beRight, beBottom}) {
    plat::TCustomPanel::Paint();
    return;
  }
  plat::TCanvas& c = *Canvas();
  TRect r = ClientRect();
  c.Brush()->SetColor(Color());
  c.Brush()->SetStyle(plat::bsSolid);
  c.FillRect(r);
  const auto bevel = [&](plat::TPanelBevel kind) {
    if (kind == plat::bvNone) return;
    // A lowered bevel swaps the colours, so its shadow falls on the top and left.
    TColor topLeft = kind == plat::bvLowered ? plat::clBtnShadow : plat::clBtnHighlight;
    TColor bottomRight = kind == plat::bvLowered ? plat::clBtnHighlight : plat::clBtnShadow;
    // A spacing bevel keeps its place in the panel's colour, as on the platform panel.
    if (kind == plat::bvSpace) topLeft = bottomRight = Color();
    EdgeFrame3D(&c, r, topLeft, bottomRight, BevelWidth(), fBevelEdges);
  };
  bevel(BevelOuter());
  plat::Frame3D(&c, r, Color(), Color(), BorderWidth());
  bevel(BevelInner());
  if (!Caption().empty()) PaintCaption(r);
}

// ---------------------------------------------------------------------------
// TCustomSpeedPanel.

TCustomSpeedPanel::TCustomSpeedPanel(plat::TComponent* owner) : TCustomEdgePanel(owner) {}

// Only a real change re-arranges; all plain-field setters funnel through here.
template <class T>
void TCustomSpeedPanel::Store(T& field, T value) {
  if (field == value) return;
  field = value;
  AlignControlRows();
}

// Unlike the other setters, this one arranges even when the alignment is unchanged.
void TCustomSpeedPanel::SetAlign(plat::TAlign value) {
  plat::TCustomPanel::SetAlign(value);
  AlignControlRows();
}

void TCustomSpeedPanel::SetAutoSize(bool value) { Store(fAutoSize, value); }

void TCustomSpeedPanel::SetCtrlHeight(TPosInt value) {
  CheckPosInt(value, "CtrlHeight");
  Store(fCtrlHeight, value);
}

void TCustomSpeedPanel::SetCtrlWidth(TPosInt value) {
  CheckPosInt(value, "CtrlWidth");
  Store(fCtrlWidth, value);
}

// While loading, the value is only stored; the rows follow at the first arrangement. Otherwise
// every child is counted, hidden ones included. For example, 7 children going from 3 to 5 columns
// grows the grid to 7 columns in 1 row.
void TCustomSpeedPanel::SetCtrlCols(TPosInt value) {
  CheckPosInt(value, "CtrlCols");
  if (value == fCtrlCols) return;
  if (Loading()) {
    fCtrlCols = value;
    return;
  }
  // Raising the value selects the grow rule of SpeedPanelGrid; lowering it selects the even rule.
  const bool grow = value > fCtrlCols;
  int32_t cols = value;
  fCtrlRows = SpeedPanelGrid(ControlCount(), cols, grow);
  fCtrlCols = cols;
  AlignControlRows();
}

// This mirrors SetCtrlCols with rows as the proposed dimension, so columns are derived from it.
void TCustomSpeedPanel::SetCtrlRows(TPosInt value) {
  CheckPosInt(value, "CtrlRows");
  if (value == fCtrlRows) return;
  if (Loading()) {
    fCtrlRows = value;
    return;
  }
  const bool grow = value > fCtrlRows;
  int32_t rows = value;
  fCtrlCols = SpeedPanelGrid(ControlCount(), rows, grow);
  fCtrlRows = rows;
  AlignControlRows();
}

void TCustomSpeedPanel::SetInsertCols(bool value) { Store(fInsertCols, value); }
void TCustomSpeedPanel::SetMarginCol(int32_t value) { Store(fMarginCol, value); }
void TCustomSpeedPanel::SetMarginH(int32_t value) { Store(fMarginH, value); }
void TCustomSpeedPanel::SetMarginRow(int32_t value) { Store(fMarginRow, value); }
void TCustomSpeedPanel::SetMarginV(int32_t value) { Store(fMarginV, value); }
void TCustomSpeedPanel::SetSizeVisibleOnly(bool value) { Store(fSizeVisibleOnly, value); }
void TCustomSpeedPanel::SetSorted(bool value) { Store(fSorted, value); }

// Each bevel that is present adds BevelWidth to the border width. For example, border 0 with both
// bevels of width 1 gives 2.
int32_t TCustomSpeedPanel::FrameWidth() const {
  int64_t b = BorderWidth();
  if (BevelInner() != plat::bvNone) b += BevelWidth();
  if (BevelOuter() != plat::bvNone) b += BevelWidth();
  return Saturate(b);
}

// This is an insertion sort. Each child goes after the last one found, scanning from the end, that
// lies higher or on the same row further left. If none is found it goes first, so a child at the
// same Top and Left as one already placed goes before it.
std::vector<TControl*> TCustomSpeedPanel::SortedOrder(const std::vector<TControl*>& children) const {
  std::vector<TControl*> list;
  for (TControl* child : children) {
    if (list.empty()) {
      list.push_back(child);
      continue;
    }
    // From the end: after the first one above it, or on its row to its left.
    size_t at = 0;
    for (size_t i = list.size(); i-- > 0;) {
      const TControl* other = list[i];
      if (other->Top() < child->Top() || (other->Top() == child->Top() && other->Left() < child->Left())) {
        at = i + 1;
        break;
      }
    }
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(at), child);
  }
  return list;
}

void TCustomSpeedPanel::SortControls() {
  std::vector<TControl*> children;
  for (int i = 0; i < ControlCount(); ++i) children.push_back(Controls(i));
  const std::vector<TControl*> sorted = SortedOrder(children);
  // A custom SortedOrder that drops or adds children is refused before any child is moved.
  if (static_cast<int>(sorted.size()) != ControlCount()) throw plat::Exception("List Invalid");
  // The reordering flag stops AlignControls, which is triggered by each removal and insertion,
  // from arranging again. It is restored on the normal path and on an exception.
  const bool wasReordering = fReordering;
  fReordering = true;
  try {
    // Each child is taken out and put back in sorted order.
    for (TControl* child : sorted) {
      RemoveControl(child);
      InsertControl(child);
    }
  } catch (...) {
    fReordering = wasReordering;
    throw;
  }
  fReordering = wasReordering;
}

void TCustomSpeedPanel::AlignControlRows() {
  // Loading, AutoSize off or no children all leave both the children and the panel untouched.
  if (Loading() || !fAutoSize || ControlCount() == 0) return;
  const bool wasAligning = fAligning;
  fAligning = true;
  // Restores fAligning on every way out of this method, exceptions included.
  struct Clear {
    bool& flag;
    bool value;
    ~Clear() { flag = value; }
  } clear{fAligning, wasAligning};
  if (fSorted) SortControls();
  std::vector<bool> visible;
  for (int i = 0; i < ControlCount(); ++i) visible.push_back(Controls(i)->Visible());
  // With SizeVisibleOnly, only visible children count toward the grid, yet a cell is still
  // computed for every child.
  const int32_t count = fSizeVisibleOnly ? static_cast<int32_t>(std::count(visible.begin(), visible.end(), true))
                                         : static_cast<int32_t>(visible.size());
  int32_t cols = fCtrlCols;
  // InsertCols chooses the grow rule, so an uneven grid gets one row less and longer rows.
  fCtrlRows = SpeedPanelGrid(count, cols, fInsertCols);
  fCtrlCols = cols;

  const int32_t b = FrameWidth();
  TSpeedPanelLayout layout;
  layout.Cols = fCtrlCols;
  layout.CellWidth = fCtrlWidth;
  layout.CellHeight = fCtrlHeight;
  layout.MarginCol = fMarginCol;
  layout.MarginRow = fMarginRow;
  layout.OriginX = Saturate(int64_t{b} + fMarginH);
  layout.OriginY = Saturate(int64_t{b} + fMarginV);
  const std::vector<TPoint> cells = SpeedPanelCells(layout, visible, fSizeVisibleOnly);
  std::vector<TControl*> children;
  for (int i = 0; i < ControlCount(); ++i) children.push_back(Controls(i));
  // Each child is forced to the cell size CtrlWidth x CtrlHeight.
  for (size_t i = 0; i < children.size() && i < cells.size(); ++i)
    children[i]->SetBounds(cells[i].X, cells[i].Y, fCtrlWidth, fCtrlHeight);

  // The origin is passed as the frame, so the bevels, border and margins are added on both sides.
  TPoint size = SpeedPanelExtent(layout, fCtrlRows, {layout.OriginX, layout.OriginY});
  // An aligned panel keeps the size its alignment dictates: the width for top and bottom, the
  // height for left and right, both for client.
  switch (Align()) {
    case plat::alTop:
    case plat::alBottom: size.X = Width(); break;
    case plat::alLeft:
    case plat::alRight: size.Y = Height(); break;
    case plat::alClient: size = {Width(), Height()}; break;
    default: break;
  }
  SetBounds(Left(), Top(), size.X, size.Y);
}

void TCustomSpeedPanel::AlignControls(TControl* control, TRect& rect) {
  TCustomEdgePanel::AlignControls(control, rect);
  // Skipped during the panel's own arranging or reordering, which would otherwise recurse.
  if (!fAligning && !fReordering) AlignControlRows();
}

// ---------------------------------------------------------------------------
// THintBar.

THintBar::THintBar(plat::TComponent* owner) : plat::TStatusBar(owner) {
  SetHeight(20);
  SetParentFont(false);
  Font()->SetName("MS Sans Serif");
  Font()->SetSize(8);
  Font()->SetStyle({});
  SetSimplePanel(true);
  // Hooks are added only when the global Application and Screen exist; the returned handles are
  // kept for Unhook.
  if (plat::Application != nullptr)
    fHintHook = plat::Application->HintHooks().Add(plat::TNotifyEvent(this, &THintBar::ApplicationHint));
  if (plat::Screen != nullptr)
    fActiveControlHook =
        plat::Screen->ActiveControlChangeHooks().Add(plat::TNotifyEvent(this, &THintBar::ActiveControlChanged));
}

// Unhook runs from both BeforeDestruction and the destructor; the second call finds the handles at
// 0 and does nothing.
THintBar::~THintBar() { Unhook(); }

void THintBar::BeforeDestruction() {
  Unhook();
  plat::TStatusBar::BeforeDestruction();
}

void THintBar::Unhook() {
  if (fHintHook != 0 && plat::Application != nullptr) plat::Application->HintHooks().Remove(fHintHook);
  if (fActiveControlHook != 0 && plat::Screen != nullptr)
    plat::Screen->ActiveControlChangeHooks().Remove(fActiveControlHook);
  // Zeroing the handles makes a repeated Unhook harmless.
  fHintHook = 0;
  fActiveControlHook = 0;
}

void THintBar::UpdateText() {
  // With ShowEmpty, the prefix and suffix appear even with an empty hint or while disabled;
  // otherwise a disabled bar shows nothing.
  if ((Enabled() && !fHintText.empty()) || fShowEmpty)
    SetSimpleText(fHintPrefix + fHintText + fHintSuffix);
  else
    SetSimpleText("");
}

void THintBar::SetHintPrefix(const std::string& value) {
  if (fHintPrefix == value) return;
  fHintPrefix = value;
  UpdateText();
}

void THintBar::SetHintSuffix(const std::string& value) {
  if (fHintSuffix == value) return;
  fHintSuffix = value;
  UpdateText();
}

void THintBar::SetShowEmpty(bool value) {
  if (fShowEmpty == value) return;
  fShowEmpty = value;
  UpdateText();
}

void THintBar::SetShowActiveControl(bool value) {
  if (fShowActiveControl == value) return;
  fShowActiveControl = value;
  // Switching modes refills the hint at once from the source the new mode follows, rather than
  // waiting for the next event.
  if (value) {
    const plat::TWinControl* active = plat::Screen != nullptr ? plat::Screen->ActiveControl() : nullptr;
    fHintText = active != nullptr ? active->Hint() : std::string();
  } else {
    fHintText = plat::Application != nullptr ? plat::Application->Hint() : std::string();
  }
  UpdateText();
}

void THintBar::ApplicationHint(plat::TObject* sender) {
  // The guard reports whether a handler further down the chain destroyed this bar.
  plat::TObjectGuard guard(this);
  if (!fShowActiveControl) {
    fHintText = plat::Application != nullptr ? plat::Application->Hint() : std::string();
    UpdateText();
  }
  // The handle is read before the call so the rest of the chain is reached even if the bar unhooks
  // meanwhile.
  const int hook = fHintHook;
  if (plat::Application != nullptr) plat::Application->HintHooks().CallBelow(hook, sender);
  // A destroyed bar must not touch its fields, so OnHint fires only if it survived.
  if (guard.Destroyed()) return;
  if (fOnHint) fOnHint(this);
}

void THintBar::ActiveControlChanged(plat::TObject* sender) {
  plat::TObjectGuard guard(this);
  if (fShowActiveControl) {
    const plat::TWinControl* active = plat::Screen != nullptr ? plat::Screen->ActiveControl() : nullptr;
    if (active == nullptr) {
      fHintText.clear();
    } else {
      const std::string& hint = active->Hint();
      // Only the part after the first '|' is shown: "Open|Opens a file" gives "Opens a file"; a
      // hint without '|' is shown whole.
      const size_t bar = hint.find('|');
      fHintText = bar == std::string::npos ? hint : hint.substr(bar + 1);
    }
    UpdateText();
  }
  const int hook = fActiveControlHook;
  if (plat::Screen != nullptr) plat::Screen->ActiveControlChangeHooks().CallBelow(hook, sender);
  if (guard.Destroyed()) return;
  if (fOnActiveControlChange) fOnActiveControlChange(this);
}

void THintBar::CMEnabledChanged(plat::TMessage& message) {
  // The inherited handling comes first, so Enabled() already reports the new state when the text
  // is rebuilt.
  DispatchInherited(THintBar::StaticClass(), message);
  UpdateText();
}

// ---------------------------------------------------------------------------
// Start-up.

void KivpanelStartUp() {
  // Registration makes the four classes known to the platform's class registry.
  plat::RegisterClass(TEdgePanel::StaticClass());
  plat::RegisterClass(TSpeedPanel::StaticClass());
  plat::RegisterClass(TDragPanel::StaticClass());
  plat::RegisterClass(THintBar::StaticClass());
}

void KivpanelShutDown() {
  // The classes are unregistered in the reverse order of KivpanelStartUp.
  plat::UnRegisterClass(THintBar::StaticClass());
  plat::UnRegisterClass(TDragPanel::StaticClass());
  plat::UnRegisterClass(TSpeedPanel::StaticClass());
  plat::UnRegisterClass(TEdgePanel::StaticClass());
}

}  // namespace kiv
