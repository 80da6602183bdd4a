// TTabSet: layout of the tabs from FirstIndex on, the classic sloped tab
// outline, the scroll arrows, and tab changes that OnChange may refuse.
#include "platform/stdctrls/Tabs.h"

#include <algorithm>

#include "platform/core/Exceptions.h"

namespace plat {

namespace {

// A tab's outline is its face plus one kEdge slope on each side; tabs are placed one kEdge further
// apart than their faces, so neighbouring slopes overlap by one kEdge.
constexpr int32_t kEdge = 9;        // horizontal run of a tab's slope
constexpr int32_t kTextMargin = 4;  // room beside a tab's text
// Width of each of the two scroll buttons.
constexpr int32_t kArrowWidth = 16;

}  // namespace

KIV_BEGIN_CLASS(TTabSet)
  b.Publish("Align");
  b.Prop("AutoScroll", &TTabSet::AutoScroll, &TTabSet::SetAutoScroll).Default(true);
  b.Prop("BackgroundColor", &TTabSet::BackgroundColor, &TTabSet::SetBackgroundColor).Default(clBtnFace);
  b.Prop("DitherBackground", &TTabSet::DitherBackground, &TTabSet::SetDitherBackground).Default(true);
  for (const char* name : {"DragCursor", "DragMode", "Enabled"}) b.Publish(name);
  b.Prop("EndMargin", &TTabSet::EndMargin, &TTabSet::SetEndMargin).Default(5);
  b.Publish("Font");
  for (const char* name : {"ParentShowHint", "PopupMenu", "ShowHint"}) b.Publish(name);
  b.Prop("StartMargin", &TTabSet::StartMargin, &TTabSet::SetStartMargin).Default(5);
  b.Prop("SelectedColor", &TTabSet::SelectedColor, &TTabSet::SetSelectedColor).Default(clBtnFace);
  b.Prop("Style", &TTabSet::Style, &TTabSet::SetStyle).Default(tsStandard);
  b.Prop("TabHeight", &TTabSet::TabHeight, &TTabSet::SetTabHeight).Default(20);
  b.Prop("Tabs", &TTabSet::Tabs, &TTabSet::SetTabs);
  b.Prop("TabIndex", &TTabSet::TabIndex, &TTabSet::SetTabIndex).Default(-1);
  b.Prop("UnselectedColor", &TTabSet::UnselectedColor, &TTabSet::SetUnselectedColor).Default(clWindow);
  b.Publish("Visible");
  b.Prop("OnChange", &TTabSet::OnChange, &TTabSet::SetOnChange);
  for (const char* name : {"OnClick", "OnDragDrop", "OnDragOver"}) b.Publish(name);
  b.Prop("OnDrawTab", &TTabSet::OnDrawTab, &TTabSet::SetOnDrawTab);
  for (const char* name : {"OnEndDrag", "OnEnter", "OnExit"}) b.Publish(name);
  b.Prop("OnMeasureTab", &TTabSet::OnMeasureTab, &TTabSet::SetOnMeasureTab);
  b.Publish("OnStartDrag");
KIV_END_CLASS

TTabSet::TTabSet(TComponent* owner) : TCustomControl(owner), fTabs(std::make_unique<TStringList>()) {
  // Paint covers the whole client area itself.
  fControlStyle += csOpaque;
  fControlStyle -= csAcceptsControls;
  fControlStyle -= csClickEvents;
  // Every edit of the tab list revalidates TabIndex and FirstIndex and repaints.
  fTabs->SetOnChange(TNotifyEvent(this, &TTabSet::TabsChanged));
  SetBounds(0, 0, 185, 21);
}

// Clears the handler so the list freed with the members does not report to this half-destroyed
// control.
TTabSet::~TTabSet() { fTabs->SetOnChange({}); }

void TTabSet::SetTabs(TStrings* value) { fTabs->Assign(value); }

void TTabSet::TabsChanged(TObject*) {
  // While loading, the indexes may be read before the tabs; Loaded checks them once all are in.
  if (Loading()) return;
  // Deleting tabs past the selection moves it to the last tab, and an emptied list gives -1;
  // OnChange is not asked.
  if (fTabIndex >= fTabs->Count()) fTabIndex = fTabs->Count() - 1;
  // FirstIndex stays within 0 to Count - 1, or 0 with no tabs.
  fFirstIndex = std::clamp(fFirstIndex, 0, std::max(0, fTabs->Count() - 1));
  Invalidate();
}

void TTabSet::Loaded() {
  TCustomControl::Loaded();
  // A stored TabIndex outside the tabs becomes -1, no selection.
  if (fTabIndex < -1 || fTabIndex >= fTabs->Count()) fTabIndex = -1;
  fFirstIndex = std::clamp(fFirstIndex, 0, std::max(0, fTabs->Count() - 1));
}

bool TTabSet::CanChange(int32_t newIndex) {
  bool allow = true;
  if (fOnChange) fOnChange(this, newIndex, allow);
  return allow;
}

void TTabSet::SetTabIndex(int32_t value) {
  // During loading the index is taken as is; Loaded clears it if no such tab was read.
  if (Loading()) {
    fTabIndex = value;
    return;
  }
  if (value == fTabIndex) return;
  if (value < -1 || value >= fTabs->Count())
    throw EListError("List index out of bounds (" + std::to_string(value) + ")");
  TObjectGuard guard(this);
  // OnChange may refuse or free the control; either way nothing more changes.
  if (!CanChange(value) || guard.Destroyed()) return;
  fTabIndex = value;
  // Bring the new tab into view.
  if (value >= 0) {
    // Scrolls back to the tab when it lies before FirstIndex; otherwise advances FirstIndex one
    // tab at a time, recounting the shown tabs each step since widths differ, until the tab fits
    // or is first. Example: 10 tabs with 3 shown at each step and value 5 end with FirstIndex 3,
    // showing tabs 3 to 5.
    if (value < fFirstIndex) fFirstIndex = value;
    while (fFirstIndex < value && value >= fFirstIndex + VisibleTabs()) ++fFirstIndex;
  }
  Invalidate();
  Click();
}

void TTabSet::SetFirstIndex(int32_t value) {
  // Negative, past-the-end and unchanged values are ignored; with no tabs only 0 is in range.
  if (value < 0 || value >= std::max(1, fTabs->Count()) || value == fFirstIndex) return;
  fFirstIndex = value;
  Invalidate();
}

void TTabSet::SetAutoScroll(bool value) {
  if (value == fAutoScroll) return;
  fAutoScroll = value;
  Invalidate();
}

void TTabSet::SetStartMargin(int32_t value) {
  if (value == fStartMargin) return;
  fStartMargin = value;
  Invalidate();
}

void TTabSet::SetEndMargin(int32_t value) {
  if (value == fEndMargin) return;
  fEndMargin = value;
  Invalidate();
}

void TTabSet::SetTabHeight(int32_t value) {
  if (value == fTabHeight) return;
  fTabHeight = value;
  Invalidate();
}

void TTabSet::SetSelectedColor(TColor value) {
  if (value == fSelectedColor) return;
  fSelectedColor = value;
  Invalidate();
}

void TTabSet::SetUnselectedColor(TColor value) {
  if (value == fUnselectedColor) return;
  fUnselectedColor = value;
  Invalidate();
}

void TTabSet::SetBackgroundColor(TColor value) {
  if (value == fBackgroundColor) return;
  fBackgroundColor = value;
  Invalidate();
}

void TTabSet::SetDitherBackground(bool value) {
  if (value == fDitherBackground) return;
  fDitherBackground = value;
  Invalidate();
}

void TTabSet::SetStyle(TTabStyle value) {
  if (value == fStyle) return;
  fStyle = value;
  Invalidate();
}

// -- Layout ---------------------------------------------------------------------------

void TTabSet::MeasureTab(int32_t index, int32_t& tabWidth) {
  if (fOnMeasureTab) fOnMeasureTab(this, index, tabWidth);
}

int32_t TTabSet::TabWidthOf(int32_t index) const {
  // The text width in the control's font plus kTextMargin on both sides; an owner-drawn tab's
  // OnMeasureTab may change it, and a negative result counts as 0.
  Canvas()->Font()->Assign(Font());
  int32_t width = Canvas()->TextWidth(fTabs->Strings(index)) + 2 * kTextMargin;
  // MeasureTab is a non-const virtual hook, hence the const_cast.
  if (fStyle == tsOwnerDraw) const_cast<TTabSet*>(this)->MeasureTab(index, width);
  return std::max(0, width);
}

bool TTabSet::ScrollerShown() const {
  // Arrows only with AutoScroll on and at least one tab.
  if (!fAutoScroll || fTabs->Count() == 0) return false;
  // Once scrolled, the arrows stay so the tabs can be scrolled back.
  if (fFirstIndex > 0) return true;
  int32_t x = fStartMargin;
  // Lays all tabs out from StartMargin; the last one also needs its right slope. Example: Width
  // 185, margins 5, each face 40: after four tabs x is 5 + 4 * 49 = 201, and 201 + 9 passes 180,
  // so the arrows show.
  for (int32_t i = 0; i < fTabs->Count(); ++i) {
    x += TabWidthOf(i) + kEdge;
    if (x + kEdge > Width() - fEndMargin) return true;
  }
  return false;
}

TRect TTabSet::ScrollerRect() const {
  int32_t right = Width() - fEndMargin;
  // Two buttons side by side ending at the end margin, 2 pixels from the top, at most kArrowWidth
  // tall and never past the control's bottom.
  return {right - 2 * kArrowWidth, 2, right, std::min(Height(), 2 + kArrowWidth)};
}

std::vector<TTabSet::TTabPos> TTabSet::Layout() const {
  std::vector<TTabPos> tabs;
  // Tabs stop 2 pixels left of the arrows when those are shown.
  int32_t limit = ScrollerShown() ? ScrollerRect().Left - 2 : Width() - fEndMargin;
  int32_t x = fStartMargin;
  for (int32_t i = fFirstIndex; i < fTabs->Count(); ++i) {
    int32_t w = TabWidthOf(i);
    // The first tab is always placed even if it overflows, so the list is never empty while tabs
    // remain; layout stops at the first tab that overflows, even if later ones are narrower.
    if (x + w + 2 * kEdge > limit && !tabs.empty()) break;
    tabs.push_back({x, w});
    x += w + kEdge;
  }
  return tabs;
}

int32_t TTabSet::VisibleTabs() const { return static_cast<int32_t>(Layout().size()); }

TRect TTabSet::ItemRect(int32_t index) const {
  std::vector<TTabPos> tabs = Layout();
  // Only tabs placed by Layout have a rectangle; others give an empty one.
  int32_t k = index - fFirstIndex;
  if (k < 0 || k >= static_cast<int32_t>(tabs.size())) return {};
  const TTabPos& p = tabs[static_cast<size_t>(k)];
  // The face between the slopes, the full TabHeight from the top.
  return {p.Start + kEdge, 0, p.Start + kEdge + p.Width, fTabHeight};
}

int32_t TTabSet::ItemAtPos(TPoint pos) const {
  // Points above or below the band of tabs hit nothing.
  if (pos.Y < 0 || pos.Y >= fTabHeight) return -1;
  std::vector<TTabPos> tabs = Layout();
  // The selected tab lies on top of its neighbours' slopes.
  for (int pass = 0; pass < 2; ++pass) {
    for (size_t k = 0; k < tabs.size(); ++k) {
      auto index = fFirstIndex + static_cast<int32_t>(k);
      // Pass 0 tests only the selected tab, pass 1 the rest.
      if ((pass == 0) != (index == fTabIndex)) continue;
      const TTabPos& p = tabs[k];
      // Inside the outline: the slopes narrow the tab toward its bottom.
      int32_t inset = pos.Y * kEdge / std::max(1, fTabHeight - 1);
      if (pos.X >= p.Start + inset && pos.X < p.Start + 2 * kEdge + p.Width - inset) return index;
    }
  }
  return -1;
}

// -- Painting ---------------------------------------------------------------------------

void TTabSet::DrawTab(TCanvas* canvas, const TRect& r, int32_t index, bool selected) {
  if (fOnDrawTab) fOnDrawTab(this, canvas, r, index, selected);
}

void TTabSet::PaintTab(TCanvas& canvas, const TTabPos& p, int32_t index, bool selected) {
  // h is the bottom row of the tab.
  const int32_t h = fTabHeight - 1;
  // Top-left corner, the two bottom corners kEdge in, then the top-right corner: a trapezoid wider
  // at the top edge.
  const TPoint outline[4] = {{p.Start, 0}, {p.Start + kEdge, h}, {p.Start + kEdge + p.Width, h},
                             {p.Start + 2 * kEdge + p.Width, 0}};
  canvas.Pen()->SetStyle(psClear);
  canvas.Brush()->SetStyle(bsSolid);
  canvas.Brush()->SetColor(selected ? fSelectedColor : fUnselectedColor);
  // Filled first with no pen, then outlined; Polyline does not close the shape, so the top side
  // stays open where the tab meets the control's top edge.
  canvas.Polygon(outline, 4);
  canvas.Pen()->SetStyle(psSolid);
  canvas.Pen()->SetColor(clBlack);
  canvas.Polyline(outline, 4);
  if (selected) {
    // A lit inner edge along the bottom of the tab that is in front.
    canvas.Pen()->SetColor(clBtnShadow);
    canvas.MoveTo(p.Start + kEdge + 1, h - 1);
    canvas.LineTo(p.Start + kEdge + p.Width, h - 1);
  }
  TRect face{p.Start + kEdge, 1, p.Start + kEdge + p.Width, h};
  // Owner-drawn tabs get their face handed to OnDrawTab after the outline is drawn, and the
  // default text is skipped.
  if (fStyle == tsOwnerDraw) {
    TObjectGuard guard(this);
    DrawTab(&canvas, face, index, selected);
    return;
  }
  canvas.Font()->Assign(Font());
  canvas.Brush()->SetStyle(bsClear);
  std::string text = fTabs->Strings(index);
  // Centres the text in the face; TextRect clips it to the face when it is wider.
  int32_t tx = face.Left + (face.Width() - canvas.TextWidth(text)) / 2;
  int32_t ty = face.Top + (face.Height() - canvas.TextHeight(text)) / 2;
  canvas.TextRect(face, tx, ty, text);
}

void TTabSet::Paint() {
  TCanvas& canvas = *Canvas();
  TRect client = ClientRect();
  canvas.Brush()->SetStyle(bsSolid);
  canvas.Brush()->SetColor(fBackgroundColor);
  canvas.FillRect(client);
  if (fDitherBackground) {
    // Every other pixel white: the classic dithered face behind the tabs.
    TRect clip = canvas.ClipRect();
    TRect area;
    // Only pixels inside the paint clip are touched; x starts on the column where x + y is even,
    // so the whites form a checkerboard.
    if (IntersectRect(area, clip, client))
      for (int32_t y = area.Top; y < area.Bottom; ++y)
        for (int32_t x = area.Left + ((area.Left + y) & 1); x < area.Right; x += 2) canvas.SetPixels(x, y, clWhite);
  }
  std::vector<TTabPos> tabs = Layout();
  // Behind first (right to left, so each overlaps its right neighbour), the selected tab last.
  TObjectGuard guard(this);
  for (auto k = static_cast<int32_t>(tabs.size()) - 1; k >= 0; --k) {
    int32_t index = fFirstIndex + k;
    if (index == fTabIndex) continue;
    PaintTab(canvas, tabs[static_cast<size_t>(k)], index, false);
    // OnDrawTab may free the control, so painting stops at once.
    if (guard.Destroyed()) return;
  }
  // The edge runs over the tabs behind; the selected one covers it.
  canvas.Pen()->SetColor(clBlack);
  canvas.MoveTo(0, 0);
  canvas.LineTo(client.Right, 0);
  int32_t sel = fTabIndex - fFirstIndex;
  // The selected tab is painted only when it is among those shown.
  if (sel >= 0 && sel < static_cast<int32_t>(tabs.size())) {
    PaintTab(canvas, tabs[static_cast<size_t>(sel)], fTabIndex, true);
    if (guard.Destroyed()) return;
  }
  if (ScrollerShown()) {
    TRect r = ScrollerRect();
    bool canLeft = fFirstIndex > 0;
    // The right arrow is live only while tabs remain after the last one shown.
    bool canRight = fFirstIndex + static_cast<int32_t>(tabs.size()) < fTabs->Count();
    for (int side = 0; side < 2; ++side) {
      TRect button{r.Left + side * kArrowWidth, r.Top, r.Left + (side + 1) * kArrowWidth, r.Bottom};
      canvas.Brush()->SetStyle(bsSolid);
      canvas.Brush()->SetColor(clBtnFace);
      canvas.FillRect(button);
      TRect edge = button;
      canvas.DrawEdge(edge, EDGE_RAISED, BF_RECT);
      bool enabled = side == 0 ? canLeft : canRight;
      // Disabled arrows are drawn in the shadow colour.
      TColor arrow = enabled ? clBlack : clBtnShadow;
      canvas.Pen()->SetColor(arrow);
      canvas.Brush()->SetColor(arrow);
      // The left button's triangle points left and the right one's right, both centred on their
      // button.
      int32_t cx = (button.Left + button.Right) / 2, cy = (button.Top + button.Bottom) / 2;
      if (side == 0)
        canvas.Polygon({{cx + 2, cy - 4}, {cx - 2, cy}, {cx + 2, cy + 4}});
      else
        canvas.Polygon({{cx - 2, cy - 4}, {cx + 2, cy}, {cx - 2, cy + 4}});
    }
  }
}

// -- Mouse ----------------------------------------------------------------------------------

void TTabSet::MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y) {
  TObjectGuard guard(this);
  if (button == mbLeft) {
    // A click on the arrows scrolls by one tab; SetFirstIndex ignores -1 when already at the first
    // tab.
    if (ScrollerShown() && PtInRect(ScrollerRect(), {x, y})) {
      if (x < ScrollerRect().Left + kArrowWidth) {
        SetFirstIndex(fFirstIndex - 1);
      } else if (fFirstIndex + VisibleTabs() < fTabs->Count()) {
        SetFirstIndex(fFirstIndex + 1);
      }
    } else {
      int32_t index = ItemAtPos({x, y});
      // Elsewhere a click selects the tab under it through SetTabIndex, so OnChange may refuse.
      if (index >= 0 && index != fTabIndex) SetTabIndex(index);
    }
    // SetTabIndex ran OnChange and Click, which may have freed the control.
    if (guard.Destroyed()) return;
  }
  TCustomControl::MouseDown(button, shift, x, y);
}

}  // namespace plat
