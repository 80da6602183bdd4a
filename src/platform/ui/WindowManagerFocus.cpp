// The window manager, continued: keyboard focus, mouse capture, activation of
// top-level windows, the keyboard state table, cursors, system metrics and
// sounds, and the hand-over to the back end (see WindowManager.h).
#include "platform/ui/WindowManager.h"

#include <algorithm>

#include "platform/backends/Backend.h"
#include "platform/core/Clock.h"
#include "platform/core/Exceptions.h"
#include "platform/ui/WindowManagerPrivate.h"

namespace plat {

using namespace wm;

// ---------------------------------------------------------------------------
// Focus, capture, activation.

HWND SetFocus(HWND window) {
  // The previous focus is returned, or 0 when the request is refused. Passing 0 clears the focus
  // and sends only WM_KILLFOCUS.
  auto& s = S();
  HWND old = s.Focus;
  if (window == old) return old;
  if (window != 0) {
    Window* w = FindRaw(window);
    // The request is refused with 0, not the old focus, for a missing or message-only window, or
    // when EnabledChain fails for it.
    if (!w || w->MessageOnly || !EnabledChain(*w)) return 0;
    Window* top = TopLevelOf(w);
    // Activating the top-level window runs handlers that may destroy the target or move the focus,
    // so both are checked again before going on.
    if (top && top->Handle != s.Active) {
      SetActiveWindow(top->Handle);
      if (!IsWindow(window)) return 0;
      old = s.Focus;
      if (old == window) return old;
    }
  }
  if (old != 0 && IsWindow(old)) {
    // WM_KILLFOCUS goes out while s.Focus still names the old window, with the new window as
    // wParam.
    SendMessage(old, WM_KILLFOCUS, window, 0);
    // The handler moved the focus elsewhere: that wins.
    if (s.Focus != old) return old;
  }
  s.Focus = window;
  // WM_SETFOCUS carries the old window only if it still exists, otherwise 0.
  if (window != 0 && IsWindow(window)) SendMessage(window, WM_SETFOCUS, IsWindow(old) ? old : 0, 0);
  return old;
}

HWND GetFocus() { return IsWindow(S().Focus) ? S().Focus : 0; }

HWND SetCapture(HWND window) {
  auto& s = S();
  HWND old = s.Capture;
  // A nonzero handle that is not a window leaves the capture unchanged and returns the current
  // owner.
  if (window != 0 && !IsWindow(window)) return old;
  s.Capture = window;
  // The loser is told after s.Capture is updated, with the new owner in lParam, so GetCapture in
  // its handler already returns the new owner.
  if (old != window && old != 0 && IsWindow(old)) SendMessage(old, 0x0215 /* WM_CAPTURECHANGED */, 0, window);
  // The back end tracks capture per top-level window, not per child.
  if (s.Backend) s.Backend->SetCapture(window ? GetAncestorTopLevel(window) : 0);
  return old;
}

bool ReleaseCapture() {
  auto& s = S();
  HWND old = s.Capture;
  s.Capture = 0;
  if (s.Backend) s.Backend->SetCapture(0);
  if (old != 0 && IsWindow(old)) SendMessage(old, 0x0215 /* WM_CAPTURECHANGED */, 0, 0);
  return true;
}

HWND GetCapture() { return IsWindow(S().Capture) ? S().Capture : 0; }

HWND SetActiveWindow(HWND window) {
  auto& s = S();
  if (window != 0) {
    // Any window is replaced by its top-level ancestor, so activating a child activates the frame
    // that holds it.
    Window* w = TopLevelOf(FindRaw(window));
    if (!w || w->MessageOnly) return 0;
    window = w->Handle;
  }
  HWND old = IsWindow(s.Active) ? s.Active : 0;
  if (window == old) return old;
  if (old != 0) {
    WindowPtr o = Find(old);
    // Active is cleared before the old window is notified, so GetActiveWindow returns 0 inside its
    // WM_NCACTIVATE and WM_ACTIVATE handlers.
    s.Active = 0;
    SendTo(o, WM_NCACTIVATE, 0, 0);
    TMessage m{WM_ACTIVATE, WA_INACTIVE, static_cast<LPARAM>(window), 0};
    Deliver(o, m, o->LastHookId + 1);
    // Focus inside the deactivated window is dropped. Focus is cleared before WM_KILLFOCUS so the
    // handler sees no focused window.
    if (s.Focus != 0 && (s.Focus == old || IsChild(old, s.Focus))) {
      HWND f = s.Focus;
      s.Focus = 0;
      SendMessage(f, WM_KILLFOCUS, window, 0);
    }
  }
  // WM_ACTIVATEAPP is sent only when the application as a whole changes state. The list is copied
  // because handlers may create or destroy top-level windows.
  bool appWasActive = s.AppActive;
  if (window != 0 && !appWasActive) {
    s.AppActive = true;
    std::vector<HWND> tops = s.TopLevels;
    for (HWND h : tops)
      if (IsWindow(h)) SendMessage(h, WM_ACTIVATEAPP, 1, 0);
  } else if (window == 0 && appWasActive) {
    s.AppActive = false;
    std::vector<HWND> tops = s.TopLevels;
    for (HWND h : tops)
      if (IsWindow(h)) SendMessage(h, WM_ACTIVATEAPP, 0, 0);
  }
  // Handlers above may have destroyed the target, which then leaves nothing active.
  if (window == 0 || !IsWindow(window)) {
    s.Active = 0;
    return old;
  }
  s.Active = window;
  // LastActive lets SetApplicationForeground reactivate this window when the application comes
  // back to the foreground.
  s.LastActive = window;
  PlaceTopLevel(window, true);
  WindowPtr w = Find(window);
  SendTo(w, WM_NCACTIVATE, 1, 0);
  if (!w->Destroyed) {
    TMessage m{WM_ACTIVATE, WA_ACTIVE, static_cast<LPARAM>(old), 0};
    Deliver(w, m, w->LastHookId + 1);
  }
  // The back end is told only about windows it mirrors, and not when the change came from the back
  // end itself, so the request is not echoed back.
  if (!w->Destroyed && w->Mirrored && s.Backend && !s.FromBackend) s.Backend->ActivateWindow(window);
  return old;
}

HWND GetActiveWindow() { return IsWindow(S().Active) ? S().Active : 0; }

HWND GetForegroundWindow() { return S().Foreground ? GetActiveWindow() : 0; }

bool SetForegroundWindow(HWND window) {
  SetApplicationForeground(true);
  // SetActiveWindow returns the previous active window, which is 0 when none was active. Success
  // is therefore also judged by whether the target's top-level window is now active.
  return SetActiveWindow(window) != 0 || GetActiveWindow() == GetAncestorTopLevel(window);
}

bool ApplicationForeground() { return S().Foreground; }

void SetApplicationForeground(bool foreground) {
  auto& s = S();
  if (s.Foreground == foreground) return;
  s.Foreground = foreground;
  if (!foreground) {
    // SetActiveWindow(0) is called so the window is deactivated but still remembered for a later
    // return to the foreground.
    HWND last = GetActiveWindow();
    SetActiveWindow(0);
    s.LastActive = last;
  } else if (IsWindow(s.LastActive) && IsWindowVisible(s.LastActive)) {
    SetActiveWindow(s.LastActive);
  }
}

// ---------------------------------------------------------------------------
// Keyboard state, cursor, metrics, sound.

int16_t GetKeyState(int virtualKey) {
  if (virtualKey < 0 || virtualKey > 255) return 0;
  uint8_t k = S().Keys[virtualKey];
  // Bit 0x80 (down) becomes 0xFF80, which makes the result negative, and bit 0x01 (toggled) is
  // kept. Example: 0x81 gives 0xFF81, that is -127.
  return static_cast<int16_t>(((k & 0x80) ? 0xFF80 : 0) | (k & 0x01));
}

int16_t GetAsyncKeyState(int virtualKey) {
  if (virtualKey < 0 || virtualKey > 255) return 0;
  // Only the down state is reported, as 0x8000. The toggle bit is dropped.
  return (S().Keys[virtualKey] & 0x80) ? static_cast<int16_t>(0x8000) : 0;
}

// The caller's buffer must hold 256 bytes.
void GetKeyboardState(uint8_t state[256]) { std::copy(S().Keys, S().Keys + 256, state); }

void SetKeyboardState(const uint8_t state[256]) { std::copy(state, state + 256, S().Keys); }

TPoint GetCursorPos() { return S().Cursor; }

void SetCursorPos(int32_t x, int32_t y) { S().Cursor = {x, y}; }

uint32_t GetDoubleClickTime() { return 500; }

// Only the screen sizes come from the back end, which is created here if none exists yet. The
// other metrics are fixed numbers, and unknown indexes give 0.
int32_t GetSystemMetrics(int index) {
  switch (index) {
    case SM_CXSCREEN:
    case SM_CXFULLSCREEN: return Backend().ScreenRect().Width();
    case SM_CYSCREEN:
    case SM_CYFULLSCREEN: return Backend().ScreenRect().Height();
    case SM_CXVSCROLL:
    case SM_CYHSCROLL: return 16;
    case SM_CYCAPTION: return 19;
    case SM_CXBORDER:
    case SM_CYBORDER: return 1;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME: return 3;
    case SM_CXICON:
    case SM_CYICON:
    case SM_CXCURSOR:
    case SM_CYCURSOR: return 32;
    case SM_CYMENU: return 19;
    case SM_CXFRAME:
    case SM_CYFRAME: return 4;
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK: return 4;
    case SM_CXEDGE:
    case SM_CYEDGE: return 2;
    case SM_CYSMCAPTION: return 16;
    case SM_CXDRAG:
    case SM_CYDRAG: return 4;
    case SM_MOUSEPRESENT: return 1;
  }
  return 0;
}

bool MessageBeep(uint32_t type) {
  // The beep is logged before the back end sounds it. The log grows until ClearMessageBeepLog is
  // called.
  S().Beeps.push_back(type);
  Backend().Beep();
  return true;
}

const std::vector<uint32_t>& MessageBeepLog() { return S().Beeps; }

void ClearMessageBeepLog() { S().Beeps.clear(); }

// ---------------------------------------------------------------------------
// Back end.

TBackend& Backend() {
  auto& s = S();
  // The back end is created on first use from the environment and then kept.
  if (!s.Backend) s.Backend = CreateBackendFromEnvironment();
  return *s.Backend;
}

void SetBackend(std::unique_ptr<TBackend> backend) {
  auto& s = S();
  // A null back end is ignored, and the current one stays.
  if (!backend) return;
  s.Backend = std::move(backend);
  // Every window is marked as unmirrored. Top-level windows are recreated on the new back end and
  // shown again if they have WS_VISIBLE.
  for (auto& [handle, w] : s.Windows) {
    w->Mirrored = false;
    if (w->TopLevel()) {
      MirrorTopLevel(*w);
      if (w->Style & WS_VISIBLE) s.Backend->ShowWindow(handle, true);
    }
  }
}

void WaitMessage(int32_t timeoutMs) {
  // Pending messages or paints mean there is no waiting at all.
  if (MessagesWaiting() || PaintPending()) return;
  uint64_t due;
  int32_t wait = timeoutMs;
  if (NextTimerDue(due)) {
    uint64_t now = GetTickCount64();
    // An overdue timer gives 0. Waits are capped at 2^30 ms so the value fits in int32_t.
    int32_t untilTimer = due <= now ? 0 : static_cast<int32_t>(std::min<uint64_t>(due - now, 1u << 30));
    // The shorter of the timeout and the timer wins. Example: a 1000 ms timeout with a timer due
    // in 250 ms waits 250. A negative timeout waits for the timer alone.
    wait = wait < 0 ? untilTimer : std::min(wait, untilTimer);
  }
  if (CurrentVirtualClock() != nullptr) wait = 0;  // virtual time moves only when told to
  Backend().PumpEvents(WindowManagerSink(), wait);
}

}  // namespace plat
