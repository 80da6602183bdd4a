// TWinControl (Controls.h), continued: focus and tab order, the keyboard path
// (CN_ reflections, dialog keys, accelerators, KeyPreview) and the other
// messages a window control answers.
#include "platform/ui/Controls.h"

#include <algorithm>

#include "platform/core/Exceptions.h"
#include "platform/core/Filer.h"
#include "platform/ui/Application.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Menus.h"
#include "platform/ui/Screen.h"

namespace plat {

// -- Focus and tab order ----------------------------------------------------

bool TWinControl::CanFocus() const {
  // The parent form is checked on its own, then every control from this one up to, but not
  // including, the form must be both visible and enabled; a control with no parent form can never
  // take the focus.
  TCustomForm* form = GetParentForm(const_cast<TWinControl*>(this));
  if (form == nullptr || !form->Enabled() || !form->Visible()) return false;
  const TControl* c = this;
  while (c != nullptr && c != form) {
    if (!(c->Visible() && c->Enabled())) return false;
    c = c->Parent();
  }
  return true;
}

// The handle test keeps a control that has no window from matching when GetFocus returns 0.
bool TWinControl::Focused() const { return fHandle != 0 && GetFocus() == fHandle; }

// With a parent form, the form's FocusControl moves the focus; without one, a control placed in a
// foreign window (fParentWindow) focuses its own handle; otherwise the call falls through to
// ValidParentForm.
void TWinControl::SetFocus() {
  TCustomForm* form = GetParentForm(this);
  if (form != nullptr)
    form->FocusControl(this);
  else if (fParentWindow != 0)
    plat::SetFocus(Handle());
  else
    ValidParentForm(this);
}

// Only the parent form's DefocusControl takes the focus away; without a form, nothing happens.
void TWinControl::RemoveFocus(bool removing) {
  TCustomForm* form = GetParentForm(this);
  if (form != nullptr) form->DefocusControl(this, removing);
}

// Builds a depth-first, pre-order list of all descendants: each child is followed by its own tab
// list, so children B and C, where B holds D, give B, D, C, and this control itself is not
// included.
void TWinControl::GetTabOrderList(std::vector<TWinControl*>& list) {
  for (TWinControl* c : fTabList) {
    list.push_back(c);
    c->GetTabOrderList(list);
  }
}

TWinControl* TWinControl::FindNextControl(TWinControl* current, bool goForward, bool checkTabStop, bool checkParent) {
  std::vector<TWinControl*> list;
  GetTabOrderList(list);
  if (list.empty()) return nullptr;
  int count = static_cast<int>(list.size());
  auto found = std::find(list.begin(), list.end(), current);
  // If current is not in the list, a forward search starts at count-1 so its first step wraps to
  // 0, and a backward search starts at 0 so its first step wraps to count-1; with count 3 going
  // forward, i goes 2, 3, which wraps to 0.
  int start = found == list.end() ? (goForward ? count - 1 : 0) : static_cast<int>(found - list.begin());
  int i = start;
  // The loop visits each entry once and ends on start, so current itself is the last candidate;
  // the result is null when no entry qualifies.
  do {
    if (goForward) {
      if (++i == count) i = 0;
    } else {
      if (i == 0) i = count;
      --i;
    }
    TWinControl* c = list[static_cast<size_t>(i)];
    // checkParent limits the candidates to direct children of this control, which skips controls
    // nested deeper in the tab list.
    if (c->CanFocus() && (!checkTabStop || c->TabStop()) && (!checkParent || c->Parent() == this)) return c;
  } while (i != start);
  return nullptr;
}

void TWinControl::SelectNext(TWinControl* current, bool goForward, bool checkTabStop) {
  // When tab stops are ignored, checkParent is turned on, so only this control's own children can
  // be chosen.
  TWinControl* next = FindNextControl(current, goForward, checkTabStop, !checkTabStop);
  if (next != nullptr) next->SetFocus();
}

int TWinControl::TabOrder() const {
  // With no parent, the stored fTabOrder is returned; otherwise the value is the control's index
  // in the parent's fTabList, or -1 if it is not listed.
  if (Parent() == nullptr) return fTabOrder;
  auto& list = Parent()->fTabList;
  auto it = std::find(list.begin(), list.end(), this);
  return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

void TWinControl::SetTabOrder(int value) {
  // While the control is being read, the value is only stored, because the parent's list is still
  // being built; afterwards the control is moved at once.
  if (fControlState.Contains(csReadingState))
    fTabOrder = value;
  else
    UpdateTabOrder(value);
}

void TWinControl::UpdateTabOrder(int value) {
  if (Parent() == nullptr) return;
  auto& list = Parent()->fTabList;
  auto it = std::find(list.begin(), list.end(), this);
  if (it == list.end()) return;
  int count = static_cast<int>(list.size());
  // Out-of-range values clamp to the last slot: with 4 entries, 7 or -1 becomes 3. Erasing first
  // and then inserting at value leaves the control at index value; moving A in [A,B,C,D] to 2
  // gives [B,C,D], then [B,C,A,D].
  if (value < 0 || value >= count) value = count - 1;
  int current = static_cast<int>(it - list.begin());
  if (value == current) return;
  list.erase(it);
  list.insert(list.begin() + value, this);
}

void TWinControl::SetTabStop(bool value) {
  if (fTabStop == value) return;
  fTabStop = value;
  if (fHandle != 0) {
    // The window's WS_TABSTOP style bit follows the property when a handle exists;
    // CM_TABSTOPCHANGED is sent whether or not there is a handle.
    uint32_t style = static_cast<uint32_t>(GetWindowLong(fHandle, GWL_STYLE));
    SetWindowLong(fHandle, GWL_STYLE, static_cast<int32_t>(value ? style | WS_TABSTOP : style & ~WS_TABSTOP));
  }
  Perform(CM_TABSTOPCHANGED, 0, 0);
}

void TWinControl::SetCtl3D(bool value) {
  // An assignment that repeats the current value still goes ahead while fParentCtl3D is set, so an
  // explicit value always detaches the control from its parent's setting.
  if (fCtl3D == value && !fParentCtl3D) return;
  fCtl3D = value;
  fParentCtl3D = false;
  Perform(CM_CTL3DCHANGED, 0, 0);
}

void TWinControl::SetParentCtl3D(bool value) {
  if (fParentCtl3D == value) return;
  fParentCtl3D = value;
  // Without a parent, or while loading, only the flag changes and no notification is sent.
  if (Parent() != nullptr && !Loading()) Perform(CM_PARENTCTL3DCHANGED, 0, 0);
}

void TWinControl::DoEnter() {
  if (fOnEnter) fOnEnter(this);
}

void TWinControl::DoExit() {
  if (fOnExit) fOnExit(this);
}

// -- Keyboard ---------------------------------------------------------------

void TWinControl::KeyDown(uint16_t& key, TShiftState shift) {
  // The key is passed by reference: a handler may replace it, or set it to 0 to consume it.
  if (fOnKeyDown) fOnKeyDown(this, key, shift);
}

void TWinControl::KeyPress(char32_t& key) {
  if (fOnKeyPress) fOnKeyPress(this, key);
}

void TWinControl::KeyUp(uint16_t& key, TShiftState shift) {
  if (fOnKeyUp) fOnKeyUp(this, key, shift);
}

// Returns true when the key is consumed, in which case WMKeyDown skips the inherited handling. A
// parent form with KeyPreview sees the key first. Handlers may destroy this control, so every
// check of guard.Destroyed() reports the key as consumed and touches no members after that.
bool TWinControl::DoKeyDown(TWMKey& message) {
  TObjectGuard guard(this);
  TCustomForm* form = GetParentForm(this);
  if (form != nullptr && form != this && form->KeyPreview() && form->DoKeyDown(message)) return true;
  if (guard.Destroyed()) return true;
  if (!fControlStyle.Contains(csNoStdEvents)) {
    uint16_t key = message.CharCode();
    KeyDown(key, KeyDataToShiftState(message.KeyData()));
    if (guard.Destroyed()) return true;
    message.SetCharCode(key);
    // The handler's key is written back into the message before this check; a key of 0 means it
    // was swallowed.
    if (key == 0) return true;
  }
  return false;
}

bool TWinControl::DoKeyPress(TWMKey& message) {
  TObjectGuard guard(this);
  TCustomForm* form = GetParentForm(this);
  if (form != nullptr && form != this && form->KeyPreview() && form->DoKeyPress(message)) return true;
  if (guard.Destroyed()) return true;
  if (!fControlStyle.Contains(csNoStdEvents)) {
    // The whole WParam is taken as the character, and the handler's change is stored back into
    // WParam.
    char32_t ch = static_cast<char32_t>(message.WParam);
    KeyPress(ch);
    if (guard.Destroyed()) return true;
    message.WParam = ch;
    if (ch == 0) return true;
  }
  return false;
}

// Mirrors DoKeyDown for key release, with the form's preview first and a zeroed key counting as
// consumed.
bool TWinControl::DoKeyUp(TWMKey& message) {
  TObjectGuard guard(this);
  TCustomForm* form = GetParentForm(this);
  if (form != nullptr && form != this && form->KeyPreview() && form->DoKeyUp(message)) return true;
  if (guard.Destroyed()) return true;
  if (!fControlStyle.Contains(csNoStdEvents)) {
    uint16_t key = message.CharCode();
    KeyUp(key, KeyDataToShiftState(message.KeyData()));
    if (guard.Destroyed()) return true;
    message.SetCharCode(key);
    if (key == 0) return true;
  }
  return false;
}

void TWinControl::WMKeyDown(TWMKey& message) {
  if (!DoKeyDown(message)) DispatchInherited(TWinControl::StaticClass(), message);
}

// System keys share the ordinary key-down path, so OnKeyDown and KeyPreview see them too.
void TWinControl::WMSysKeyDown(TWMKey& message) {
  if (!DoKeyDown(message)) DispatchInherited(TWinControl::StaticClass(), message);
}

void TWinControl::WMKeyUp(TWMKey& message) {
  if (!DoKeyUp(message)) DispatchInherited(TWinControl::StaticClass(), message);
}

void TWinControl::WMSysKeyUp(TWMKey& message) {
  if (!DoKeyUp(message)) DispatchInherited(TWinControl::StaticClass(), message);
}

void TWinControl::WMChar(TWMKey& message) {
  if (!DoKeyPress(message)) DispatchInherited(TWinControl::StaticClass(), message);
}

// In design mode no key is a shortcut. Otherwise the popup menus of this control and its ancestors
// are tried, nearest first, and then the parent form's shortcuts.
bool TWinControl::IsMenuKey(TWMKey& message) {
  if (Designing()) return false;
  for (TControl* c = this; c != nullptr; c = c->Parent()) {
    TPopupMenu* menu = c->PopupMenu();
    if (menu != nullptr && menu->IsShortCut(message)) return true;
  }
  TCustomForm* form = GetParentForm(this);
  return form != nullptr && form->IsShortCut(message);
}

void TWinControl::CNKeyDown(TWMKey& message) {
  // Result is set to 1 first, so every early return reports the key as handled; only reaching the
  // end sets it to 0.
  message.Result = 1;
  TObjectGuard guard(this);
  if (IsMenuKey(message) || guard.Destroyed()) return;
  if (!Designing()) {
    if (Perform(CM_CHILDKEY, message.CharCode(), reinterpret_cast<LPARAM>(this)) != 0 || guard.Destroyed()) return;
    LRESULT mask = 0;
    // mask is the dialog-code flag that would mean the control wants this key itself. Keys with no
    // mask are never offered to the form as dialog keys here.
    switch (message.CharCode()) {
      case VK_TAB: mask = DLGC_WANTTAB; break;
      case VK_LEFT:
      case VK_RIGHT:
      case VK_UP:
      case VK_DOWN: mask = DLGC_WANTARROWS; break;
      case VK_RETURN:
      case VK_EXECUTE:
      case VK_ESCAPE:
      case VK_CANCEL: mask = DLGC_WANTALLKEYS; break;
    }
    // A special key goes to the form as CM_DIALOGKEY only if the control claims it neither through
    // CM_WANTSPECIALKEY nor through its WM_GETDLGCODE answer; for example, Tab on a control
    // without DLGC_WANTTAB reaches the form.
    if (mask != 0 && Perform(CM_WANTSPECIALKEY, message.CharCode(), 0) == 0 && !guard.Destroyed() &&
        (Perform(WM_GETDLGCODE, 0, 0) & mask) == 0 && !guard.Destroyed()) {
      TCustomForm* form = GetParentForm(this);
      if (form != nullptr && form->Perform(CM_DIALOGKEY, message.CharCode(), message.LParam) != 0) return;
      if (guard.Destroyed()) return;
    }
  }
  message.Result = 0;
}

void TWinControl::CNKeyUp(TWMKey& message) {
  // Key release has no menu or child-key step, and the arrow keys are left out of the mask, so an
  // arrow key release is never marked handled here.
  if (Designing()) return;
  LRESULT mask = 0;
  switch (message.CharCode()) {
    case VK_TAB: mask = DLGC_WANTTAB; break;
    case VK_RETURN:
    case VK_EXECUTE:
    case VK_ESCAPE:
    case VK_CANCEL: mask = DLGC_WANTALLKEYS; break;
  }
  // Result becomes 1 only for a release of a key the control does not want, which matches the
  // presses that CNKeyDown offers to the form.
  if (mask != 0 && Perform(CM_WANTSPECIALKEY, message.CharCode(), 0) == 0 && (Perform(WM_GETDLGCODE, 0, 0) & mask) == 0)
    message.Result = 1;
}

void TWinControl::CNChar(TWMKey& message) {
  if (Designing()) return;
  message.Result = 1;
  TObjectGuard guard(this);
  // A character goes to the form as CM_DIALOGCHAR unless the control's dialog code asks for all
  // characters. If the control was destroyed, Result stays at 1.
  if ((Perform(WM_GETDLGCODE, 0, 0) & DLGC_WANTCHARS) == 0 && !guard.Destroyed()) {
    TCustomForm* form = GetParentForm(this);
    if (form != nullptr && form->Perform(CM_DIALOGCHAR, message.CharCode(), message.LParam) != 0) return;
  }
  if (!guard.Destroyed()) message.Result = 0;
}

// Follows CNKeyDown, but every system key is offered to the form as a dialog key, without the
// want-key checks.
void TWinControl::CNSysKeyDown(TWMKey& message) {
  message.Result = 1;
  TObjectGuard guard(this);
  if (IsMenuKey(message) || guard.Destroyed()) return;
  if (!Designing()) {
    if (Perform(CM_CHILDKEY, message.CharCode(), reinterpret_cast<LPARAM>(this)) != 0 || guard.Destroyed()) return;
    TCustomForm* form = GetParentForm(this);
    if (form != nullptr && form->Perform(CM_DIALOGKEY, message.CharCode(), message.LParam) != 0) return;
    if (guard.Destroyed()) return;
  }
  message.Result = 0;
}

void TWinControl::CNSysChar(TWMKey& message) {
  // Space is never passed on, and the form's reply becomes the result.
  if (Designing() || message.CharCode() == VK_SPACE) return;
  TCustomForm* form = GetParentForm(this);
  if (form != nullptr) message.Result = form->Perform(CM_DIALOGCHAR, message.CharCode(), message.LParam);
}

// Dialog keys and dialog characters are broadcast to the children.
void TWinControl::CMDialogKey(TWMKey& message) { Broadcast(message); }

void TWinControl::CMDialogChar(TWMKey& message) { Broadcast(message); }

// -- Other messages ---------------------------------------------------------

void TWinControl::MainWndProc(TMessage& message) {
  try {
    // The current WindowProc runs the message. An exception is handed to
    // Application->HandleException, or rethrown when there is no Application.
    TWndMethod proc = WindowProc();
    proc(message);
  } catch (...) {
    if (Application == nullptr) throw;
    Application->HandleException(this);
  }
}

void TWinControl::WndProc(TMessage& message) {
  switch (message.Msg) {
    case WM_SETFOCUS: {
      TCustomForm* form = GetParentForm(this);
      // A parent form that refuses the focus change makes the message stop here, so the default
      // handling is skipped.
      if (form != nullptr && !form->SetFocusedControl(this)) return;
      break;
    }
    case WM_KILLFOCUS: {
      // A focus loss that arrives while this control is in the csFocusing state is dropped
      // entirely.
      if (fControlState.Contains(csFocusing)) return;
      // The control has lost the keyboard focus once the window handled it:
      // CM_LOSTFOCUS tells it (WParam: the window that takes the focus).
      TObjectGuard guard(this);
      TControl::WndProc(message);
      if (!guard.Destroyed()) Perform(CM_LOSTFOCUS, message.WParam, 0);
      return;
    }
    case WM_NCHITTEST: {
      TControl::WndProc(message);
      // A transparent hit over a graphic child is turned into HTCLIENT, so the mouse message still
      // reaches this window and can be forwarded. The hit-test point is in screen coordinates,
      // hence ScreenToClient.
      if (message.Result == HTTRANSPARENT &&
          ControlAtPos(ScreenToClient({GET_X_LPARAM(message.LParam), GET_Y_LPARAM(message.LParam)}), false) != nullptr)
        message.Result = HTCLIENT;
      return;
    }
    case WM_CANCELMODE: {
      TControl* capture = GetCaptureControl();
      // Cancel-mode is passed on only when this window holds the capture for a graphic child of
      // its own.
      if (fHandle != 0 && GetCapture() == fHandle && capture != nullptr && capture->Parent() == this)
        capture->Perform(WM_CANCELMODE, 0, 0);
      break;
    }
    default:
      if (message.Msg >= WM_MOUSEFIRST && message.Msg <= WM_MOUSELAST) {
        bool handled = false;
        ForwardToChildMouse(message, handled);
        if (handled) return;
      } else if (message.Msg >= WM_KEYFIRST && message.Msg <= WM_KEYLAST) {
        // Keyboard messages are dropped while this control is being dragged.
        if (Dragging()) return;
      }
  }
  TControl::WndProc(message);
}

void TWinControl::ForwardToChildMouse(TMessage& message, bool& handled) {
  // Mouse messages over a graphic child (or for the graphic child holding
  // the capture) are the child's.
  if (fHandle == 0) return;
  // While this window holds the capture, only a capturing direct child gets the message. Otherwise
  // the child under the point gets it, except for the mouse wheel, whose LParam holds screen
  // coordinates.
  TControl* control = nullptr;
  if (GetCapture() == fHandle) {
    TControl* capture = GetCaptureControl();
    if (capture != nullptr && capture != this && capture->Parent() == this) control = capture;
  } else if (message.Msg != WM_MOUSEWHEEL) {
    control = ControlAtPos({GET_X_LPARAM(message.LParam), GET_Y_LPARAM(message.LParam)}, false);
  }
  if (control == nullptr) return;
  // The point is moved into the child's coordinates: (50,30) over a child at Left 40 and Top 10
  // becomes (10,20).
  int32_t x = GET_X_LPARAM(message.LParam) - control->Left();
  int32_t y = GET_Y_LPARAM(message.LParam) - control->Top();
  message.Result = control->Perform(message.Msg, message.WParam, MAKELPARAM(x, y));
  handled = true;
}

void TWinControl::DefaultHandler(TMessage& message) {
  // TControl alone answers text queries. For WM_SETTEXT, TControl handles the message first and
  // DefWindowProc's result then replaces its result. Every other message goes only to
  // DefWindowProc, and only when there is a handle.
  switch (message.Msg) {
    case WM_GETTEXT:
    case WM_GETTEXTLENGTH: TControl::DefaultHandler(message); return;
    case WM_SETTEXT:
      TControl::DefaultHandler(message);
      if (fHandle != 0) message.Result = DefWindowProc(fHandle, message.Msg, message.WParam, message.LParam);
      return;
  }
  if (fHandle != 0) message.Result = DefWindowProc(fHandle, message.Msg, message.WParam, message.LParam);
}

void TWinControl::WMPaint(TWMPaint& message) { PaintHandler(message); }

void TWinControl::WMEraseBkgnd(TWMEraseBkgnd& message) {
  // The whole client area is filled with the control's brush colour; a Result of 1 tells Windows
  // the background is erased.
  TDCCanvas canvas(message.DC());
  canvas.Brush()->SetColor(fBrush->Color());
  canvas.Brush()->SetStyle(bsSolid);
  canvas.FillRect(ClientRect());
  message.Result = 1;
}

void TWinControl::WMSize(TWMSize& message) {
  TObjectGuard guard(this);
  // Bounds are updated before the inherited handling. Realign and then Resize follow, with Resize
  // skipped while loading; both are skipped if a handler destroyed the control.
  UpdateBounds();
  DispatchInherited(TWinControl::StaticClass(), message);
  if (guard.Destroyed()) return;
  Realign();
  if (!Loading() && !guard.Destroyed()) Resize();
}

void TWinControl::WMMove(TWMMove& message) {
  UpdateBounds();
  DispatchInherited(TWinControl::StaticClass(), message);
}

void TWinControl::WMWindowPosChanged(TWMWindowPosMsg& message) {
  if (message.LParam == 0) return;  // a graphic control's notification sent to itself
  // The bounds are not read back while the handle is being destroyed.
  if (!fControlState.Contains(csDestroyingHandle)) UpdateBounds();
  DispatchInherited(TWinControl::StaticClass(), message);
}

void TWinControl::WMSetFocus(TWMSetFocus& message) { DispatchInherited(TWinControl::StaticClass(), message); }

void TWinControl::WMKillFocus(TWMKillFocus& message) { DispatchInherited(TWinControl::StaticClass(), message); }

void TWinControl::WMSetCursor(TWMSetCursor& message) {
  // A screen cursor other than crDefault overrides everything. Otherwise the cursor of the child
  // under the pointer is used, or this control's own cursor; when the result is still crDefault,
  // the inherited handling chooses the cursor.
  if (message.CursorWnd() == fHandle && message.HitTest() == HTCLIENT) {
    TCursor cursor = Screen ? Screen->Cursor() : crDefault;
    if (cursor == crDefault) {
      TControl* control = ControlAtPos(ScreenToClient(GetCursorPos()), false);
      cursor = control != nullptr ? control->Cursor() : Cursor();
    }
    if (cursor != crDefault) {
      if (Screen) Screen->ShowCursorOver(fHandle, cursor);
      message.Result = 1;
      return;
    }
  }
  DispatchInherited(TWinControl::StaticClass(), message);
}

void TWinControl::WMNCDestroy(TMessage& message) {
  // The inherited handling runs while fHandle is still set; only afterwards is the control marked
  // as having no window and not showing.
  DispatchInherited(TWinControl::StaticClass(), message);
  fHandle = 0;
  fShowing = false;
}

namespace {

// Sends a reflected notification to the control that caused it.
bool ReflectTo(HWND control, TMessage& message) {
  // Returns false when the child window has no control, so the caller falls back to the inherited
  // handling. The control receives the message number offset by CN_BASE, and its reply becomes the
  // result.
  TWinControl* target = FindControl(control);
  if (target == nullptr) return false;
  message.Result = target->Perform(message.Msg + CN_BASE, message.WParam, message.LParam);
  return true;
}

}  // namespace

void TWinControl::WMCommand(TWMCommand& message) {
  if (!ReflectTo(message.Ctl(), message)) DispatchInherited(TWinControl::StaticClass(), message);
}

void TWinControl::WMDrawItem(TMessage& message) {
  auto* item = reinterpret_cast<TDrawItemStruct*>(message.LParam);
  // A null item struct skips reflection.
  if (item == nullptr || !ReflectTo(item->hwndItem, message)) DispatchInherited(TWinControl::StaticClass(), message);
}

void TWinControl::WMMeasureItem(TMessage& message) {
  auto* item = reinterpret_cast<TMeasureItemStruct*>(message.LParam);
  if (item == nullptr || !ReflectTo(item->hwndItem, message)) DispatchInherited(TWinControl::StaticClass(), message);
}

void TWinControl::WMHScroll(TWMScroll& message) {
  // A scroll message without a scroll-bar window belongs to this window's own scroll bars, so it
  // is not reflected.
  if (message.ScrollBar() == 0 || !ReflectTo(message.ScrollBar(), message))
    DispatchInherited(TWinControl::StaticClass(), message);
}

void TWinControl::WMVScroll(TWMScroll& message) {
  if (message.ScrollBar() == 0 || !ReflectTo(message.ScrollBar(), message))
    DispatchInherited(TWinControl::StaticClass(), message);
}

void TWinControl::WMLButtonDownFocus(TWMMouse& message) {
  // A click gives a tab stop the focus, before the press is reported.
  if (fTabStop && !Designing() && !Focused() && CanFocus()) {
    // SetFocus can run enter and exit handlers, and those may destroy this control.
    TObjectGuard guard(this);
    SetFocus();
    if (guard.Destroyed()) return;
  }
  DispatchInherited(TWinControl::StaticClass(), message);
}

void TWinControl::CMEnter(TMessage&) {
  TObjectGuard guard(this);
  DoEnter();
}

void TWinControl::CMExit(TMessage&) {
  TObjectGuard guard(this);
  DoExit();
}

void TWinControl::CMVisibleChanged(TMessage&) {
  // A control that becomes hidden gives up the focus first, but only if it has a parent.
  if (!Visible() && Parent() != nullptr) RemoveFocus(false);
  if (!Designing()) UpdateControlState();
}

void TWinControl::CMEnabledChanged(TMessage&) {
  if (!Enabled() && Parent() != nullptr) RemoveFocus(false);
  // The window's enabled state follows the property except in design mode, and the control is
  // always repainted.
  if (fHandle != 0 && !Designing()) EnableWindow(fHandle, Enabled());
  Invalidate();
}

void TWinControl::CMShowingChanged(TMessage&) {
  if (fHandle == 0) return;
  // Only the show or hide flag takes effect; size, position, Z-order and activation stay
  // unchanged.
  SetWindowPos(fHandle, 0, 0, 0, 0, 0,
               SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | (fShowing ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
}

void TWinControl::CMFontChanged(TMessage& message) {
  // The inherited handling runs first, and the children are told afterwards so they can pick up
  // the new value.
  DispatchInherited(TWinControl::StaticClass(), message);
  NotifyControls(CM_PARENTFONTCHANGED);
}

void TWinControl::CMColorChanged(TMessage& message) {
  DispatchInherited(TWinControl::StaticClass(), message);
  // The background brush takes the new colour used by WMEraseBkgnd.
  fBrush->SetColor(Color());
  NotifyControls(CM_PARENTCOLORCHANGED);
}

void TWinControl::CMCtl3DChanged(TMessage&) {
  // A framed control with a parent and a handle has its window frame invalidated.
  if (fControlStyle.Contains(csFramed) && Parent() != nullptr && fHandle != 0) InvalidateFrame(fHandle);
  NotifyControls(CM_PARENTCTL3DCHANGED);
}

void TWinControl::CMParentCtl3DChanged(TMessage&) {
  // Only a control that follows its parent copies the parent's Ctl3D, and CM_CTL3DCHANGED is sent
  // only when the value actually changes.
  if (!fParentCtl3D || Parent() == nullptr) return;
  if (fCtl3D != Parent()->Ctl3D()) {
    fCtl3D = Parent()->Ctl3D();
    Perform(CM_CTL3DCHANGED, 0, 0);
  }
  fParentCtl3D = true;
}

void TWinControl::CMShowHintChanged(TMessage&) { NotifyControls(CM_PARENTSHOWHINTCHANGED); }

void TWinControl::CMTextChanged(TMessage&) {}

void TWinControl::CMRecreateWnd(TMessage&) { RecreateWnd(); }

void TWinControl::CMCursorChanged(TMessage&) {
  // When nothing holds the capture and the pointer is over this control, the cursor is refreshed
  // by sending WM_SETCURSOR as if the mouse had moved within the client area.
  if (GetCapture() != 0 || fHandle == 0) return;
  if (FindDragTarget(GetCursorPos(), false) == this) Perform(WM_SETCURSOR, fHandle, MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
}

void TWinControl::CMSysColorChange(TMessage&) { NotifyControls(CM_SYSCOLORCHANGE); }

// Focus changes are broadcast to the children.
void TWinControl::CMFocusChanged(TMessage& message) { Broadcast(message); }

}  // namespace plat
