// The drag panel: its hit-test filter and move clamp as plain functions, the
// limits that follow the bounds, and the glue to the window manager's move
// and size loops (see the design note of Kivpanel.h).
#include <algorithm>

#include "controls/panels/Kivpanel.h"
#include "platform/ui/Messages.h"
#include "platform/ui/VirtualKeys.h"
#include "platform/ui/WindowManager.h"
#include "platform/ui/WindowStyles.h"

namespace kiv {

using plat::TPoint;

// The class table declares each property with the default that streaming compares against and
// routes five window messages to their handlers. The default Options allow moving, moving inside
// the parent and sizing from all four edges.
KIV_BEGIN_CLASS(TCustomDragPanel)
  using C = TCustomDragPanel;
  b.Declare("MSLocked", &C::MSLocked, &C::SetMSLocked).Default(false);
  b.Declare("MoveMaxLeft", &C::MoveMaxLeft, &C::SetMoveMaxLeft).Default(0);
  b.Declare("MoveMaxTop", &C::MoveMaxTop, &C::SetMoveMaxTop).Default(0);
  b.Declare("MoveMinLeft", &C::MoveMinLeft, &C::SetMoveMinLeft).Default(0);
  b.Declare("MoveMinTop", &C::MoveMinTop, &C::SetMoveMinTop).Default(0);
  b.Declare("OnMove", &C::OnMove, &C::SetOnMove);
  b.Declare("OnSize", &C::OnSize, &C::SetOnSize);
  // SetOptions adds smMove whenever smMoveInParent is present, so the default set also stays
  // consistent when it is assigned through the setter.
  b.Declare("Options", &C::Options, &C::SetOptions)
      .Default(TSizeMoveOptions{smMove, smMoveInParent, smSizeLeft, smSizeRight, smSizeTop, smSizeBottom});
  b.Declare("SizeMaxHeight", &C::SizeMaxHeight, &C::SetSizeMaxHeight).Default(0);
  b.Declare("SizeMaxWidth", &C::SizeMaxWidth, &C::SetSizeMaxWidth).Default(0);
  // The minimum sizes default to 30, but the setter lowers any minimum to the current size, so
  // SetSizeMinWidth(30) on a 20-wide panel stores 20.
  b.Declare("SizeMinHeight", &C::SizeMinHeight, &C::SetSizeMinHeight).Default(30);
  b.Declare("SizeMinWidth", &C::SizeMinWidth, &C::SetSizeMinWidth).Default(30);
  // The hit-test handler filters the sizing border, the min/max handler bounds the sizing track,
  // the position handler clamps moves, and the enter/exit pair brackets each move or size loop.
  b.Message(plat::WM_NCHITTEST, &C::WMNCHitTest);
  b.Message(plat::WM_GETMINMAXINFO, &C::WMGetMinMaxInfo);
  b.Message(plat::WM_WINDOWPOSCHANGING, &C::WMWindowPosChanging);
  b.Message(plat::WM_ENTERSIZEMOVE, &C::WMEnterSizeMove);
  b.Message(plat::WM_EXITSIZEMOVE, &C::WMExitSizeMove);
KIV_END_CLASS

KIV_BEGIN_CLASS(TDragPanel)
  b.Publish("BevelInner").Default(plat::bvNone);
  // Both bevels are republished with bvNone as the default, which matches what the constructor
  // sets.
  b.Publish("BevelOuter").Default(plat::bvNone);
  for (const char* name : {"MSLocked", "MoveMaxLeft", "MoveMaxTop", "MoveMinLeft", "MoveMinTop", "OnMove", "OnSize",
                           "Options", "SizeMaxHeight", "SizeMaxWidth", "SizeMinHeight", "SizeMinWidth"})
    b.Publish(name);
KIV_END_CLASS

// ---------------------------------------------------------------------------
// Plain functions.

plat::LRESULT DragPanelHitTest(plat::LRESULT hit, plat::TAlign align, TSizeMoveOptions options, bool locked) {
  using namespace plat;
  // A locked or client-aligned panel reports every point as client area, so the frame offers no
  // sizing at all. An aligned panel may only size from the side that faces away from its
  // alignment: alRight allows only the left edge, and alTop allows only the bottom edge.
  if (locked || align == alClient) return HTCLIENT;
  const bool l = options.Contains(smSizeLeft) && (align == alNone || align == alRight);
  const bool r = options.Contains(smSizeRight) && (align == alNone || align == alLeft);
  const bool t = options.Contains(smSizeTop) && (align == alNone || align == alBottom);
  const bool b = options.Contains(smSizeBottom) && (align == alNone || align == alTop);
  // A corner falls back to the edge that is allowed, else to the client area.
  const auto corner = [](bool vertical, bool horizontal, LRESULT both, LRESULT v, LRESULT h) {
    // For example, HTTOPLEFT with the top edge allowed and the left edge refused returns HTTOP.
    // With both refused, it returns HTCLIENT.
    return vertical && horizontal ? both : vertical ? v : horizontal ? h : HTCLIENT;
  };
  switch (hit) {
    case HTLEFT: return l ? HTLEFT : HTCLIENT;
    case HTRIGHT: return r ? HTRIGHT : HTCLIENT;
    case HTTOP: return t ? HTTOP : HTCLIENT;
    case HTBOTTOM: return b ? HTBOTTOM : HTCLIENT;
    case HTTOPLEFT: return corner(t, l, HTTOPLEFT, HTTOP, HTLEFT);
    case HTTOPRIGHT: return corner(t, r, HTTOPRIGHT, HTTOP, HTRIGHT);
    case HTBOTTOMLEFT: return corner(b, l, HTBOTTOMLEFT, HTBOTTOM, HTLEFT);
    case HTBOTTOMRIGHT: return corner(b, r, HTBOTTOMRIGHT, HTBOTTOM, HTRIGHT);
    // Other codes, such as the caption, pass through unchanged.
    default: return hit;
  }
}

namespace {

// One axis of the move clamp.
int32_t ClampAxis(int32_t v, int32_t size, int32_t minimum, int32_t maximum, bool inParent, int32_t parent) {
  // The minimum is applied first, then the maximum (0 means no maximum), then the parent bounds.
  // The parent clamp is applied last, so it overrides the other two. Example with inParent, size
  // 50 and parent 200: v=-5 gives 0, and v=180 gives 150.
  v = std::max(v, minimum);
  if (maximum != 0) v = std::min(v, maximum);
  if (inParent) {
    v = std::max(v, 0);
    // The 64-bit sum keeps v + size from overflowing. A panel at least as large as its parent is
    // pinned to 0.
    if (int64_t{v} + size > parent) v = size < parent ? parent - size : 0;
  }
  return v;
}

}  // namespace

// Each axis is clamped on its own: X with the width against the left limits, Y with the height
// against the top limits.
TPoint DragPanelClampMove(TPoint proposed, int32_t width, int32_t height, const TDragMoveLimits& limits) {
  return {ClampAxis(proposed.X, width, limits.MinLeft, limits.MaxLeft, limits.InParent, limits.ParentWidth),
          ClampAxis(proposed.Y, height, limits.MinTop, limits.MaxTop, limits.InParent, limits.ParentHeight)};
}

// ---------------------------------------------------------------------------
// TCustomDragPanel.

TCustomDragPanel::TCustomDragPanel(plat::TComponent* owner) : TEdgePanel(owner) {
  // The bevels are cleared so that a new panel matches TDragPanel's published bvNone defaults.
  SetBevelInner(plat::bvNone);
  SetBevelOuter(plat::bvNone);
}

namespace {

// A new upper limit (0 = none) never lies below the current value.
int32_t UpperLimit(int32_t value, int32_t current) { return value != 0 && value < current ? current : value; }
// The new minimum is the smaller of the requested value and the current value. For example,
// SetSizeMinWidth(80) with Width 60 stores 60, so the current bounds always satisfy the limit.
int32_t LowerLimit(int32_t value, int32_t current) { return std::min(value, current); }

}  // namespace

// Each setter checks the new limit against the current bound on its axis. SetMoveMaxLeft(50) with
// Left 120 stores 120, while SetMoveMaxLeft(0) stays 0, which means no limit.
void TCustomDragPanel::SetMoveMaxLeft(int32_t value) { fMoveMaxLeft = UpperLimit(value, Left()); }
void TCustomDragPanel::SetMoveMaxTop(int32_t value) { fMoveMaxTop = UpperLimit(value, Top()); }
void TCustomDragPanel::SetMoveMinLeft(int32_t value) { fMoveMinLeft = LowerLimit(value, Left()); }
void TCustomDragPanel::SetMoveMinTop(int32_t value) { fMoveMinTop = LowerLimit(value, Top()); }
void TCustomDragPanel::SetSizeMaxHeight(int32_t value) { fSizeMaxHeight = UpperLimit(value, Height()); }
void TCustomDragPanel::SetSizeMaxWidth(int32_t value) { fSizeMaxWidth = UpperLimit(value, Width()); }
void TCustomDragPanel::SetSizeMinHeight(int32_t value) { fSizeMinHeight = LowerLimit(value, Height()); }
void TCustomDragPanel::SetSizeMinWidth(int32_t value) { fSizeMinWidth = LowerLimit(value, Width()); }

void TCustomDragPanel::SetOptions(TSizeMoveOptions value) {
  // Moving inside the parent implies moving, so smMoveInParent is never stored without smMove.
  if (value.Contains(smMoveInParent)) value.Include(smMove);
  fOptions = value;
}

// Limits follow the bounds only while the panel can be moved or sized by the user.
bool TCustomDragPanel::KeepsLimits() const { return !fMSLocked && Align() != plat::alClient; }

// Every limit is stretched so that the current bounds lie inside it. A maximum of 0 stays 0
// because UpperLimit keeps it unlimited.
void TCustomDragPanel::WidenLimits() {
  fMoveMaxLeft = UpperLimit(fMoveMaxLeft, Left());
  fMoveMaxTop = UpperLimit(fMoveMaxTop, Top());
  fMoveMinLeft = LowerLimit(fMoveMinLeft, Left());
  fMoveMinTop = LowerLimit(fMoveMinTop, Top());
  fSizeMaxWidth = UpperLimit(fSizeMaxWidth, Width());
  fSizeMaxHeight = UpperLimit(fSizeMaxHeight, Height());
  fSizeMinWidth = LowerLimit(fSizeMinWidth, Width());
  fSizeMinHeight = LowerLimit(fSizeMinHeight, Height());
}

// The base class applies the bounds first, so WidenLimits reads the new Left, Top, Width and
// Height.
void TCustomDragPanel::SetBounds(int32_t left, int32_t top, int32_t width, int32_t height) {
  TEdgePanel::SetBounds(left, top, width, height);
  if (KeepsLimits()) WidenLimits();
}

// The limits are collected for DragPanelClampMove. The parent's client size is filled in only when
// InParent is true, and that is the only case in which ClampAxis reads it.
TDragMoveLimits TCustomDragPanel::MoveLimits() const {
  TDragMoveLimits limits;
  limits.MinLeft = fMoveMinLeft;
  limits.MinTop = fMoveMinTop;
  limits.MaxLeft = fMoveMaxLeft;
  limits.MaxTop = fMoveMaxTop;
  // Without a parent there is nothing to clamp against, so the parent rule is dropped even when
  // the option is set.
  limits.InParent = fOptions.Contains(smMoveInParent) && Parent() != nullptr;
  if (limits.InParent) {
    limits.ParentWidth = Parent()->ClientWidth();
    limits.ParentHeight = Parent()->ClientHeight();
  }
  return limits;
}

void TCustomDragPanel::CreateParams(plat::TCreateParams& params) {
  TEdgePanel::CreateParams(params);
  // The thick frame makes the system report edge and corner hit codes, which WMNCHitTest then
  // filters, and it lets the system run the sizing loop.
  params.Style |= plat::WS_THICKFRAME;
}

void TCustomDragPanel::MouseDown(plat::TMouseButton button, plat::TShiftState shift, int32_t x, int32_t y) {
  // Only an unlocked, move-enabled and unaligned panel starts a move. Every other press gets the
  // base behaviour.
  if (fMSLocked || !fOptions.Contains(smMove) || Align() != plat::alNone) {
    TEdgePanel::MouseDown(button, shift, x, y);
    return;
  }
  // The move loop runs inside SendMessage, and handlers called during it may destroy the panel.
  // The guard lets the code avoid touching members afterwards.
  plat::TObjectGuard guard(this);
  // Capture is released so that the system's move loop can take the mouse.
  plat::ReleaseCapture();
  // The flag is set only while SendMessage runs. WMEnterSizeMove reads it to tell this move apart
  // from a sizing loop the user started on the frame.
  fMoveRequested = true;
  // Move by dragging: SC_MOVE with the caption as the place of the press.
  plat::SendMessage(Handle(), plat::WM_SYSCOMMAND, plat::SC_MOVE | plat::HTCAPTION, 0);
  if (guard.Destroyed()) return;
  fMoveRequested = false;
  // The loop took the release: no click follows this press.
  fControlState.Exclude(plat::csClicked);
  fControlState.Exclude(plat::csLButtonDown);
}

void TCustomDragPanel::WMNCHitTest(plat::TWMNCHitTest& message) {
  DispatchInherited(TCustomDragPanel::StaticClass(), message);
  // The base result is computed first and then filtered, so only edge and corner codes are
  // changed.
  message.Result = DragPanelHitTest(message.Result, Align(), fOptions, fMSLocked);
}

void TCustomDragPanel::WMGetMinMaxInfo(plat::TWMGetMinMaxInfo& message) {
  DispatchInherited(TCustomDragPanel::StaticClass(), message);
  plat::TMinMaxInfo* info = message.MinMaxInfo();
  if (info == nullptr) return;
  // The minimum track size is always set, while the maximum is overwritten only for non-zero
  // limits, so 0 leaves the base value in place.
  info->ptMinTrackSize = {fSizeMinWidth, fSizeMinHeight};
  if (fSizeMaxWidth != 0) info->ptMaxTrackSize.x = fSizeMaxWidth;
  if (fSizeMaxHeight != 0) info->ptMaxTrackSize.y = fSizeMaxHeight;
}

void TCustomDragPanel::WMWindowPosChanging(plat::TWMWindowPosChanging& message) {
  DispatchInherited(TCustomDragPanel::StaticClass(), message);
  plat::TWindowPos* pos = message.WindowPos();
  // Only move loops are clamped here, and only when the position actually changes. Sizing is
  // bounded through WMGetMinMaxInfo instead.
  if (!fMoving || pos == nullptr || (pos->flags & plat::SWP_NOMOVE)) return;
  // The proposed cx and cy are used so the parent clamp sees the size that will apply.
  const TPoint p = DragPanelClampMove({pos->x, pos->y}, pos->cx, pos->cy, MoveLimits());
  pos->x = p.X;
  pos->y = p.Y;
}

void TCustomDragPanel::WMEnterSizeMove(plat::TMessage& message) {
  DispatchInherited(TCustomDragPanel::StaticClass(), message);
  // Any loop not started by MouseDown counts as sizing. The start bounds are kept so the exit
  // handler can detect a real change.
  fMoving = fMoveRequested;
  fSizing = !fMoveRequested;
  fLoopStart = BoundsRect();
}

void TCustomDragPanel::WMExitSizeMove(plat::TMessage& message) {
  DispatchInherited(TCustomDragPanel::StaticClass(), message);
  // The flags are copied and cleared before any callback runs, so the handlers already see no
  // active loop.
  const bool moved = fMoving, sized = fSizing;
  fMoving = false;
  fSizing = false;
  // If the loop ended where it started, there is no realignment and no event.
  if (BoundsRect() == fLoopStart) return;
  plat::TObjectGuard guard(this);
  // The parent realigns first so that siblings adapt before OnMove or OnSize fire. After each call
  // the guard is checked, since any of them may destroy the panel.
  if (Parent() != nullptr) Parent()->Realign();
  if (guard.Destroyed()) return;
  if (moved && fOnMove) fOnMove(this);
  if (guard.Destroyed()) return;
  if (sized && fOnSize) fOnSize(this);
}

}  // namespace kiv
