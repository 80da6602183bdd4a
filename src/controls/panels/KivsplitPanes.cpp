// The split panes, which pass their user events on to their split, and the
// layout setters of the split families.
#include <algorithm>
#include <climits>

#include "controls/panels/Kivsplit.h"
#include "platform/ui/Messages.h"

namespace kiv {

namespace {

// Panes report to their parent. A parent that is not a split gives null, and each forwarder then
// does nothing.
TCustomSplit* SplitOf(const plat::TControl* pane) { return plat::ObjectCast<TCustomSplit>(pane->Parent()); }

// Goes by the owner, not the parent. A pane whose owner is no split may always be destroyed;
// otherwise the split decides through AllowsPaneDestruction.
bool PaneMayGo(const plat::TControl* pane) {
  auto* split = plat::ObjectCast<TCustomSplit>(pane->Owner());
  return split == nullptr || split->AllowsPaneDestruction();
}

// Each forwarder runs after the pane's own handling; a handler may free the
// pane, so nothing touches it afterwards.
void ForwardNotify(plat::TControl* pane, plat::TNotifyEvent (plat::TControl::*event)() const) {
  // The member pointer picks which of the split's event getters to read. The handler is called
  // with the pane as sender, so a split handler can tell which pane raised the event.
  if (TCustomSplit* split = SplitOf(pane))
    if (auto handler = (split->*event)()) handler(pane);
}

// The enter and exit handlers are chosen by the flag, since the split's OnEnter and OnExit are
// read directly rather than through a member pointer.
void ForwardEnterExit(plat::TWinControl* pane, bool enter) {
  if (TCustomSplit* split = SplitOf(pane))
    if (auto handler = enter ? split->OnEnter() : split->OnExit()) handler(pane);
}

// The button, shift state and coordinates pass through unchanged, so x and y stay in the pane's
// client coordinates, not the split's.
void ForwardMouse(plat::TControl* pane, plat::TMouseEvent (plat::TControl::*event)() const, plat::TMouseButton button,
                  plat::TShiftState shift, int32_t x, int32_t y) {
  if (TCustomSplit* split = SplitOf(pane))
    if (auto handler = (split->*event)()) handler(pane, button, shift, x, y);
}

void ForwardMouseMove(plat::TControl* pane, plat::TShiftState shift, int32_t x, int32_t y) {
  if (TCustomSplit* split = SplitOf(pane))
    if (auto handler = split->OnMouseMove()) handler(pane, shift, x, y);
}

}  // namespace

// -- TSplitPane ------------------------------------------------------------------

TSplitPane::TSplitPane(plat::TComponent* owner) : plat::TWinControl(owner) {
  // The whole style set is replaced, not added to: the pane can hold child controls, captures the
  // mouse and gets click and double-click events, which the forwarders below pass on to the split.
  fControlStyle = {plat::csAcceptsControls, plat::csCaptureMouse, plat::csClickEvents, plat::csDoubleClicks};
  SetParentColor(true);
}

bool TSplitPane::CanDestroy() const { return PaneMayGo(this); }

void TSplitPane::Click() {
  // The guard records whether the inherited handler freed the pane. The split's event is raised
  // only if the pane still exists.
  plat::TObjectGuard guard(this);
  plat::TWinControl::Click();
  if (!guard.Destroyed()) ForwardNotify(this, &plat::TControl::OnClick);
}

void TSplitPane::DblClick() {
  plat::TObjectGuard guard(this);
  plat::TWinControl::DblClick();
  if (!guard.Destroyed()) ForwardNotify(this, &plat::TControl::OnDblClick);
}

void TSplitPane::MouseDown(plat::TMouseButton button, plat::TShiftState shift, int32_t x, int32_t y) {
  plat::TObjectGuard guard(this);
  plat::TWinControl::MouseDown(button, shift, x, y);
  if (!guard.Destroyed()) ForwardMouse(this, &plat::TControl::OnMouseDown, button, shift, x, y);
}

void TSplitPane::MouseMove(plat::TShiftState shift, int32_t x, int32_t y) {
  plat::TObjectGuard guard(this);
  plat::TWinControl::MouseMove(shift, x, y);
  if (!guard.Destroyed()) ForwardMouseMove(this, shift, x, y);
}

void TSplitPane::MouseUp(plat::TMouseButton button, plat::TShiftState shift, int32_t x, int32_t y) {
  plat::TObjectGuard guard(this);
  plat::TWinControl::MouseUp(button, shift, x, y);
  if (!guard.Destroyed()) ForwardMouse(this, &plat::TControl::OnMouseUp, button, shift, x, y);
}

void TSplitPane::Resize() {
  plat::TObjectGuard guard(this);
  plat::TWinControl::Resize();
  if (!guard.Destroyed()) ForwardNotify(this, &plat::TControl::OnResize);
}

void TSplitPane::CMEnter(plat::TMessage& message) {
  plat::TObjectGuard guard(this);
  // Dispatching from above TSplitPane runs the inherited enter handling first, so focus has moved
  // before the split's OnEnter sees the pane.
  DispatchInherited(TSplitPane::StaticClass(), message);
  if (!guard.Destroyed()) ForwardEnterExit(this, true);
}

void TSplitPane::CMExit(plat::TMessage& message) {
  plat::TObjectGuard guard(this);
  DispatchInherited(TSplitPane::StaticClass(), message);
  if (!guard.Destroyed()) ForwardEnterExit(this, false);
}

// -- TScrollingSplitPane -----------------------------------------------------------

TScrollingSplitPane::TScrollingSplitPane(plat::TComponent* owner) : plat::TScrollBox(owner) {
  fControlStyle = {plat::csAcceptsControls, plat::csCaptureMouse, plat::csClickEvents, plat::csDoubleClicks};
  // No border of its own, so the pane fills its cell of the split exactly. The split draws the
  // bars between cells.
  SetBorderStyle(plat::bsNone);
  SetParentColor(true);
}

bool TScrollingSplitPane::CanDestroy() const { return PaneMayGo(this); }

void TScrollingSplitPane::Click() {
  plat::TObjectGuard guard(this);
  plat::TScrollBox::Click();
  if (!guard.Destroyed()) ForwardNotify(this, &plat::TControl::OnClick);
}

void TScrollingSplitPane::DblClick() {
  plat::TObjectGuard guard(this);
  plat::TScrollBox::DblClick();
  if (!guard.Destroyed()) ForwardNotify(this, &plat::TControl::OnDblClick);
}

void TScrollingSplitPane::MouseDown(plat::TMouseButton button, plat::TShiftState shift, int32_t x, int32_t y) {
  plat::TObjectGuard guard(this);
  plat::TScrollBox::MouseDown(button, shift, x, y);
  if (!guard.Destroyed()) ForwardMouse(this, &plat::TControl::OnMouseDown, button, shift, x, y);
}

void TScrollingSplitPane::MouseMove(plat::TShiftState shift, int32_t x, int32_t y) {
  plat::TObjectGuard guard(this);
  plat::TScrollBox::MouseMove(shift, x, y);
  if (!guard.Destroyed()) ForwardMouseMove(this, shift, x, y);
}

void TScrollingSplitPane::MouseUp(plat::TMouseButton button, plat::TShiftState shift, int32_t x, int32_t y) {
  plat::TObjectGuard guard(this);
  plat::TScrollBox::MouseUp(button, shift, x, y);
  if (!guard.Destroyed()) ForwardMouse(this, &plat::TControl::OnMouseUp, button, shift, x, y);
}

void TScrollingSplitPane::Resize() {
  plat::TObjectGuard guard(this);
  plat::TScrollBox::Resize();
  if (!guard.Destroyed()) ForwardNotify(this, &plat::TControl::OnResize);
}

void TScrollingSplitPane::CMEnter(plat::TMessage& message) {
  plat::TObjectGuard guard(this);
  DispatchInherited(TScrollingSplitPane::StaticClass(), message);
  if (!guard.Destroyed()) ForwardEnterExit(this, true);
}

void TScrollingSplitPane::CMExit(plat::TMessage& message) {
  plat::TObjectGuard guard(this);
  DispatchInherited(TScrollingSplitPane::StaticClass(), message);
  if (!guard.Destroyed()) ForwardEnterExit(this, false);
}

// The flag selects the horizontal hook and the split's OnScrollH; WMVScroll passes false for the
// vertical pair.
void TScrollingSplitPane::WMHScroll(plat::TWMScroll& message) { Scroll(message, true); }

void TScrollingSplitPane::WMVScroll(plat::TWMScroll& message) { Scroll(message, false); }

// The hook, then the split's event, each may change the position the pane
// scrolls to; then the scroll box scrolls.
void TScrollingSplitPane::Scroll(plat::TWMScroll& message, bool horizontal) {
  // Only messages from the pane's own scroll bars (no scroll-bar control) with codes up to
  // scEndScroll go through the hooks. Any other message goes straight to the scroll box.
  if (message.ScrollBar() != 0 || message.ScrollCode() > plat::scEndScroll) {
    DispatchInherited(TScrollingSplitPane::StaticClass(), message);
    return;
  }
  plat::TObjectGuard guard(this);
  const auto code = static_cast<plat::TScrollCode>(message.ScrollCode());
  int32_t pos = message.Pos();
  // Writes pos back into the message's high word as a signed 16-bit value, clamped first. A
  // handler that sets pos to 70000 stores 32767, and one that sets -40000 stores -32768.
  const auto store = [&] {
    const int16_t clamped = static_cast<int16_t>(std::clamp<int32_t>(pos, INT16_MIN, INT16_MAX));
    message.WParam = plat::MAKEWPARAM(static_cast<int>(code), static_cast<uint16_t>(clamped));
  };
  // The hook runs first, so the split's handler receives the position as the hook left it.
  if (plat::TScrollEvent hook = horizontal ? fOnHScrollHook : fOnVScrollHook) {
    hook(this, code, pos);
    // If the hook freed the pane, the message is dropped unhandled rather than dispatched on a
    // freed object.
    if (guard.Destroyed()) return;
    store();
  }
  if (TCustomSplit* split = SplitOf(this)) {
    if (plat::TScrollEvent handler = horizontal ? split->OnScrollH() : split->OnScrollV()) {
      handler(this, code, pos);
      if (guard.Destroyed()) return;
      store();
    }
  }
  // The scroll box scrolls to the position stored in WParam, that is, the one the handlers chose.
  DispatchInherited(TScrollingSplitPane::StaticClass(), message);
}

// -- Families ------------------------------------------------------------------------

void TCustomBiSplit::SetLayout(TBiSplitLayout value) {
  // Setting the same layout again does nothing. While loading, the new layout is only stored and
  // the panes are not resized.
  if (value == fLayout) return;
  fLayout = value;
  if (!Loading()) ResizePanes();
}

void TCustomTriSplit::SetLayout(TTriSplitLayout value) {
  if (value == fLayout) return;
  fLayout = value;
  if (!Loading()) ResizePanes();
}

void TCustomMultiSplit::SetLayout(TMultiSplitLayout value) {
  if (value == fLayout) return;
  fLayout = value;
  if (!Loading()) ResizePanes();
}

}  // namespace kiv
