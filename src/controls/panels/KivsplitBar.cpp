// The split bar: a bar between two sibling windows that the user drags (or
// moves with the arrow keys) to share the parent's room between them.
#include <algorithm>

#include "controls/panels/Kivsplit.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Messages.h"
#include "platform/ui/VirtualKeys.h"
#include "platform/ui/WindowManager.h"

namespace kiv {

using plat::TPoint;
using plat::TRect;

TCustomSplitBar::TCustomSplitBar(plat::TComponent* owner) : TCustomEdgePanel(owner) {
  fControlStyle = {plat::csAcceptsControls, plat::csCaptureMouse, plat::csClickEvents, plat::csDoubleClicks,
                   plat::csOpaque};
  // The bar starts 4 wide and 200 high; the SetBounds override below clamps only the size across
  // the bar, to 1 to 10 pixels.
  SetBounds(Left(), Top(), 4, 200);
}

void TCustomSplitBar::SetCursor(plat::TCursor value) {
  // fOwnCursor is kept apart from the cursor shown, so UpdateCursor can go back to it whenever the
  // bar cannot move.
  fOwnCursor = value;
  UpdateCursor();
}

void TCustomSplitBar::SetKeyIncrement(TPosInt value) {
  CheckPosInt(value, "KeyIncrement");
  fKeyIncrement = value;
}

void TCustomSplitBar::SetLayout(TBiSplitLayout value) {
  if (value == fLayout) return;
  fLayout = value;
  // A new layout re-places both windows, which also resets the bar to the middle of the parent.
  ArrangeWindows();
}

bool TCustomSplitBar::CanMove() const {
  // Moving needs both windows and a parent; the mouse, key and position code all check this before
  // touching Parent() or the windows.
  return Enabled() && fWindowA != nullptr && fWindowB != nullptr && Parent() != nullptr;
}

TRect TCustomSplitBar::GetParentClientRect() const {
  if (Parent() == nullptr) return {};
  TRect r = Parent()->ClientRect();
  // A panel parent's border and bevels take room inside its client rect, so they are removed. For
  // example, BorderWidth 2 with both bevels raised and BevelWidth 1 gives an inset of 4 on each
  // side.
  if (auto* panel = plat::ObjectCast<plat::TPanel>(Parent())) {
    int32_t inset = panel->BorderWidth();
    if (panel->BevelOuter() != plat::bvNone) inset += panel->BevelWidth();
    if (panel->BevelInner() != plat::bvNone) inset += panel->BevelWidth();
    plat::InflateRect(r, -inset, -inset);
  }
  return r;
}

void TCustomSplitBar::UpdateCursor() {
  plat::TCursor shown = fOwnCursor;
  // A vertical layout puts the windows side by side, so the bar moves left and right and shows the
  // horizontal split cursor.
  if (CanMove()) shown = fLayout == bslVert ? plat::crHSplit : plat::crVSplit;
  plat::TControl::SetCursor(shown);
}

void TCustomSplitBar::ArrangeWindows() {
  // While loading, Loaded calls this once the streamed properties are all set.
  if (Loading()) return;
  if (fWindowA != nullptr && fWindowB != nullptr && Parent() != nullptr) {
    const TRect r = GetParentClientRect();
    // Everything is placed first and aligned once, so the alignment finds
    // WindowA before the bar.
    plat::TWinControl* parent = Parent();
    parent->DisableAlign();
    struct Enable {
      plat::TWinControl* p;
      // The guard re-enables alignment on every exit, including when a SetBounds or SetAlign call
      // throws.
      ~Enable() { p->EnableAlign(); }
    } enable{parent};
    if (fLayout == bslVert) {
      // WindowA gets half the room and the bar sits right after it. For example, a client rect
      // from 0 to 400 gives WindowA 0 to 200 and the bar at 200; WindowB then fills the rest as
      // alClient.
      const int32_t half = r.Width() / 2;
      fWindowA->SetBounds(r.Left, r.Top, half, r.Height());
      SetBounds(r.Left + half, r.Top, fThickness, r.Height());
      fWindowA->SetAlign(plat::alLeft);
      SetAlign(plat::alLeft);
    } else {
      const int32_t half = r.Height() / 2;
      fWindowA->SetBounds(r.Left, r.Top, r.Width(), half);
      SetBounds(r.Left, r.Top + half, r.Width(), fThickness);
      fWindowA->SetAlign(plat::alTop);
      SetAlign(plat::alTop);
    }
    fWindowB->SetAlign(plat::alClient);
  } else {
    // Without both windows the bar no longer docks, so alignment cannot push it against a side.
    SetAlign(plat::alNone);
  }
  UpdateCursor();
}

TPoint TCustomSplitBar::ClampBarPos(TPoint p) const {
  const TRect r = GetParentClientRect();
  if (fLayout == bslVert)
    p.X = kiv::ClampBarPos(p.X, fMin, fMax, r.Left, r.Right, Width());
  else
    p.Y = kiv::ClampBarPos(p.Y, fMin, fMax, r.Top, r.Bottom, Height());
  return p;
}

void TCustomSplitBar::MoveBarTo(TPoint p) {
  if (!CanMove()) return;
  const TRect r = GetParentClientRect();
  // Only WindowA is resized here. The bar and WindowB follow through the alignment that
  // ArrangeWindows set up; for example, p.X 150 with r.Left 4 gives WindowA a width of 146.
  p = ClampBarPos(p);
  if (fLayout == bslVert)
    fWindowA->SetWidth(p.X - r.Left);
  else
    fWindowA->SetHeight(p.Y - r.Top);
  UpdatePercent();
  if (Designing()) {
    plat::TCustomForm* form = plat::GetParentForm(this);
    // This marks the form changed in the designer, so the new position is saved.
    if (form != nullptr && form->Designer() != nullptr) form->Designer()->Modified();
  }
  if (fOnSplitMove) fOnSplitMove(this);
}

void TCustomSplitBar::UpdatePercent() {
  if (Parent() == nullptr) {
    fPercent = 0;
    return;
  }
  fPercent = fLayout == bslVert ? BarPercent(Left(), Width(), Parent()->ClientWidth())
                                : BarPercent(Top(), Height(), Parent()->ClientHeight());
}

// Negative coordinates read as 0.
TPosInt TCustomSplitBar::Pos() const { return std::max(0, fLayout == bslVert ? Left() : Top()); }

void TCustomSplitBar::SetPos(TPosInt value) {
  if (!CanMove() || value == Pos()) return;
  // The coordinate across the bar is kept and only the one along the layout changes.
  MoveBarTo(fLayout == bslVert ? TPoint{value, Top()} : TPoint{Left(), value});
}

void TCustomSplitBar::SetPercent(TPercent value) {
  CheckPercent(value, "Percent");
  if (!CanMove()) return;
  SetPos(BarPosFromPercent(fLayout == bslVert ? Parent()->ClientWidth() : Parent()->ClientHeight(), value));
}

void TCustomSplitBar::SetMin(TPosInt value) {
  fMin = BarMinFor(value, fMax, fThickness);
  // Raising the minimum above the current position drags the bar up to it.
  if (Pos() < fMin) SetPos(fMin);
}

void TCustomSplitBar::SetMax(TPosInt value) {
  fMax = BarMaxFor(value, fMin, fThickness);
  // A zero maximum skips this check.
  if (fMax != 0 && Pos() > fMax) SetPos(fMax);
}

void TCustomSplitBar::SetThickness(TThickness value) {
  CheckThickness(value, "Thickness");
  fThickness = value;
  int32_t size = value;
  if (Parent() != nullptr)
    size = std::min(size, (fLayout == bslVert ? Parent()->ClientWidth() : Parent()->ClientHeight()) - 1);
  if (fLayout == bslVert)
    SetWidth(size);
  else
    SetHeight(size);
}

// The bar's size across itself stays within 1 to 10 pixels.
void TCustomSplitBar::SetBounds(int32_t left, int32_t top, int32_t width, int32_t height) {
  if (fLayout == bslVert)
    width = std::clamp(width, 1, 10);
  else
    height = std::clamp(height, 1, 10);
  TCustomEdgePanel::SetBounds(left, top, width, height);
}

void TCustomSplitBar::SetWindowA(plat::TWinControl* value) {
  if (value == fWindowA) return;
  // The free notification moves to the new window, so Notification can clear the pointer if that
  // window is freed.
  if (fWindowA != nullptr) fWindowA->RemoveFreeNotification(this);
  fWindowA = value;
  if (value != nullptr) value->FreeNotification(this);
  ArrangeWindows();
}

void TCustomSplitBar::SetWindowB(plat::TWinControl* value) {
  if (value == fWindowB) return;
  if (fWindowB != nullptr) fWindowB->RemoveFreeNotification(this);
  fWindowB = value;
  if (value != nullptr) value->FreeNotification(this);
  ArrangeWindows();
}

void TCustomSplitBar::Notification(plat::TComponent* component, plat::TOperation operation) {
  TCustomEdgePanel::Notification(component, operation);
  // Only the removal of one of the two windows matters here.
  if (operation != plat::opRemove || (component != fWindowA && component != fWindowB)) return;
  if (component == fWindowA) fWindowA = nullptr;
  if (component == fWindowB) fWindowB = nullptr;
  // With a window gone, ArrangeWindows sets the bar to alNone; during destruction nothing is
  // re-arranged.
  if (!Destroyed()) ArrangeWindows();
}

void TCustomSplitBar::Loaded() {
  TCustomEdgePanel::Loaded();
  // ArrangeWindows re-centres the bar, so the streamed position is read first and restored after.
  // For example, a bar loaded at 120 in a 400-wide parent goes to 200, then back to 120.
  const TPosInt pos = Pos();
  ArrangeWindows();
  SetPos(pos);
}

// -- Mouse and keys ---------------------------------------------------------------

TPoint TCustomSplitBar::ParentPoint(int32_t x, int32_t y) const {
  // This maps a point from the bar's client coordinates to the parent's through the screen; it
  // needs a parent, which callers have already checked through CanMove.
  return Parent()->ScreenToClient(ClientToScreen({x, y}));
}

void TCustomSplitBar::MouseDown(plat::TMouseButton button, plat::TShiftState shift, int32_t x, int32_t y) {
  // The inherited handler may run user events that free the bar, so the guard is checked before
  // any field is used.
  plat::TObjectGuard guard(this);
  TCustomEdgePanel::MouseDown(button, shift, x, y);
  if (guard.Destroyed() || button != plat::mbLeft || !CanMove()) return;
  fDragging = true;
  // fFirstDraw tells DrawFeedback that no band is on screen yet, so nothing is inverted back.
  fFirstDraw = true;
  fLastDragPoint = {Left(), Top()};
}

void TCustomSplitBar::MouseMove(plat::TShiftState shift, int32_t x, int32_t y) {
  plat::TObjectGuard guard(this);
  TCustomEdgePanel::MouseMove(shift, x, y);
  if (guard.Destroyed() || !fDragging || !CanMove()) return;
  const TPoint p = ClampBarPos(ParentPoint(x, y));
  // A mouse move that clamps to the last point does nothing, which avoids drawing the same band
  // again.
  if (p == fLastDragPoint) return;
  if (fMoveImmediate) {
    fLastDragPoint = p;
    MoveBarTo(p);
  } else {
    DrawFeedback(p);
  }
}

void TCustomSplitBar::MouseUp(plat::TMouseButton button, plat::TShiftState shift, int32_t x, int32_t y) {
  plat::TObjectGuard guard(this);
  if (fDragging && button == plat::mbLeft) {
    fDragging = false;
    if (!fFirstDraw) {
      // Inverting the same band a second time restores the screen, so this removes it; because p
      // equals fLastDragPoint, no new band is drawn.
      DrawFeedback(fLastDragPoint);  // erases the last band
      fFirstDraw = true;
    }
    // The release point is passed raw; MoveBarTo clamps it.
    if (CanMove()) MoveBarTo(ParentPoint(x, y));
    if (guard.Destroyed()) return;
  }
  TCustomEdgePanel::MouseUp(button, shift, x, y);
}

// Inverts a band Thickness wide across the bar's own extent at `p` (the
// parent's client coordinates); the band drawn before is inverted back first.
void TCustomSplitBar::DrawFeedback(TPoint p) {
  if (Parent() == nullptr || !HandleAllocated()) return;
  // The DC covers the whole screen, so the band can cross sibling windows; all coordinates below
  // are in screen terms.
  plat::HDC dc = plat::GetDC(0);
  if (dc == 0) return;
  fPainting = true;
  {
    plat::TDCCanvas c(dc);
    const auto band = [&](TPoint at) {
      const TPoint s = Parent()->ClientToScreen(at);
      TRect own;
      plat::GetWindowRect(Handle(), own);
      // For example, a vertical bar with s.X 300 and Thickness 4 inverts x 300 to 304 over the
      // bar's own top to bottom.
      if (fLayout == bslVert)
        c.InvertRect({s.X, own.Top, s.X + fThickness, own.Bottom});
      else
        c.InvertRect({own.Left, s.Y, own.Right, s.Y + fThickness});
    };
    if (!fFirstDraw) band(fLastDragPoint);
    if (p != fLastDragPoint || fFirstDraw) {
      band(p);
      fLastDragPoint = p;
      fFirstDraw = false;
    }
  }
  fPainting = false;
  plat::ReleaseDC(0, dc);
}

void TCustomSplitBar::CMWantSpecialKey(plat::TMessage& message) {
  const auto key = static_cast<uint16_t>(message.WParam);
  const bool along = fLayout == bslVert ? (key == plat::VK_LEFT || key == plat::VK_RIGHT)
                                        : (key == plat::VK_UP || key == plat::VK_DOWN);
  if (along && CanMove()) {
    // A result of 1 claims the arrow key, so it reaches KeyDown instead of moving the focus. Keys
    // across the layout go on to the inherited handling.
    message.Result = 1;
    return;
  }
  DispatchInherited(TCustomSplitBar::StaticClass(), message);
}

void TCustomSplitBar::KeyDown(uint16_t& key, plat::TShiftState shift) {
  const bool vert = fLayout == bslVert;
  const bool back = key == (vert ? plat::VK_LEFT : plat::VK_UP);
  const bool forth = key == (vert ? plat::VK_RIGHT : plat::VK_DOWN);
  if ((!back && !forth) || !CanMove()) {
    TCustomEdgePanel::KeyDown(key, shift);
    return;
  }
  const bool toEdge = shift.Contains(plat::ssShift);
  // With Shift held, the target is the parent's near edge (0) or its far edge (the client extent),
  // and MoveBarTo clamps it into the limits.
  const int32_t extent = vert ? Parent()->ClientWidth() : Parent()->ClientHeight();
  const int64_t pos = vert ? Left() : Top();
  // The arithmetic is done in 64 bits, so pos plus or minus a large KeyIncrement cannot overflow
  // before the clamp back to the int32_t range. For example, pos 100 with increment 10 gives 90
  // going back.
  int64_t target = back ? (toEdge ? 0 : pos - fKeyIncrement) : (toEdge ? extent : pos + fKeyIncrement);
  target = std::clamp<int64_t>(target, INT32_MIN, INT32_MAX);
  // Zeroing the key marks it handled for the caller.
  key = 0;
  MoveBarTo(vert ? TPoint{static_cast<int32_t>(target), Top()} : TPoint{Left(), static_cast<int32_t>(target)});
}

}  // namespace kiv
