// Input in the window manager: what the back end reports is queued as raw
// input and routed when it is taken from the queue, as the classic system
// does: the mouse goes to the capture window or to the window under the
// pointer (asking WM_NCHITTEST, activating an inactive top-level window on a
// press, WM_SETCURSOR, double clicks by interval and distance); keys go to the
// focus window and update the keyboard state table. Window changes made by
// the person (move, resize, close box, focus) are applied directly.
#include <algorithm>
#include <cstdlib>

#include "platform/backends/Backend.h"
#include "platform/core/Clock.h"
#include "platform/core/Text.h"
#include "platform/ui/WindowManager.h"
#include "platform/ui/WindowManagerPrivate.h"

namespace plat {

namespace wm {

// Sink is the back end's entry point: pointer and key events only become Queued raw records with
// the tick time, for RouteInput to turn into messages later, while window moves, sizes, states and
// focus are applied on the spot.
class Sink final : public TBackendSink {
public:
  // Action codes shared with RouteMouse are 0 move, 1 press, 2 release and 3 wheel; the button of
  // a move or wheel record is never read.
  void MouseMove(int32_t x, int32_t y) override { QueueMouse(0, bbLeft, x, y, 0); }
  void MouseButton(TBackendButton button, bool down, int32_t x, int32_t y) override {
    QueueMouse(down ? 1 : 2, button, x, y, 0);
  }
  void MouseWheel(int32_t delta, int32_t x, int32_t y) override { QueueMouse(3, bbLeft, x, y, delta); }
  // The position comes from S().Cursor, which RouteMouse updates, so it is the last routed pointer
  // position rather than the one at the time of the key.
  void Key(uint16_t virtualKey, bool down, const std::string& text) override {
    Queued q;
    q.Type = Queued::RawKey;
    q.VirtualKey = virtualKey;
    q.KeyDown = down;
    q.Text = text;
    q.Msg.time = GetTickCount64();
    q.Msg.pt = S().Cursor;
    S().Queue.push_back(std::move(q));
  }
  void WindowMoved(HWND window, int32_t x, int32_t y) override {
    FromBackendScope scope;
    SetWindowPos(window, 0, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  void WindowResized(HWND window, int32_t width, int32_t height) override {
    FromBackendScope scope;
    SetWindowPos(window, 0, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  // The close box is only posted as a system command, so the window's own handling decides whether
  // it closes.
  void WindowCloseRequested(HWND window) override { PostMessage(window, WM_SYSCOMMAND, SC_CLOSE, 0); }
  // Exposed areas of unknown or child windows are ignored; for a top-level window the rectangle is
  // shown again from its surface at once.
  void WindowExposed(HWND window, const TRect& rect) override {
    Window* w = FindRaw(window);
    if (w == nullptr || !w->TopLevel()) return;
    w->Present.push_back(rect);
    PresentPending(*w);
  }
  // The window holds for the next mouse record only, since QueueMouse clears the known flag.
  void PointerIn(HWND window) override {
    S().PointerWindow = window;
    S().PointerWindowKnown = true;
  }
  void KeyToggles(bool capsLock, bool numLock, bool scrollLock) override {
    Queued q;
    q.Type = Queued::RawToggles;
    // Caps Lock is bit 0, Num Lock bit 1 and Scroll Lock bit 2, so caps and scroll on give 5;
    // RouteInput unpacks them in that order.
    q.VirtualKey = static_cast<uint16_t>((capsLock ? 1 : 0) | (numLock ? 2 : 0) | (scrollLock ? 4 : 0));
    q.Msg.time = GetTickCount64();
    S().Queue.push_back(std::move(q));
  }
  void WindowStateChanged(HWND window, uint8_t state) override {
    FromBackendScope scope;
    if (!IsWindow(window)) return;
    // ShowWindow is called only when the reported state differs from the current one, so a report
    // that echoes the window's own change does nothing.
    if (state == kWindowMinimized && !IsIconic(window))
      ShowWindow(window, SW_MINIMIZE);
    else if (state == kWindowMaximized && !IsZoomed(window))
      ShowWindow(window, SW_MAXIMIZE);
    else if (state == kWindowNormal && (IsIconic(window) || IsZoomed(window)))
      ShowWindow(window, SW_RESTORE);
  }
  void WindowFocusChanged(HWND window, bool focused) override {
    FromBackendScope scope;
    if (focused) {
      SetApplicationForeground(true);
      if (IsWindow(window) && GetActiveWindow() != window) SetActiveWindow(window);
    } else if (GetActiveWindow() == window || window == 0) {
      SetApplicationForeground(false);
    }
  }

private:
  // The member initializer reads the old flag before the constructor sets it, so nested scopes
  // restore each other's value on exit.
  struct FromBackendScope {
    bool saved = S().FromBackend;
    FromBackendScope() { S().FromBackend = true; }
    ~FromBackendScope() { S().FromBackend = saved; }
  };
  static void QueueMouse(int action, TBackendButton button, int32_t x, int32_t y, int32_t wheel) {
    Queued q;
    q.Type = Queued::RawMouse;
    q.MouseAction = action;
    q.Button = button;
    q.Wheel = wheel;
    q.Msg.time = GetTickCount64();
    q.Msg.pt = {x, y};
    // Said for one event: input injected by a program is hit-tested on the whole screen.
    q.Source = S().PointerWindow;
    q.SourceKnown = S().PointerWindowKnown;
    S().PointerWindowKnown = false;
    S().Queue.push_back(std::move(q));
  }
};

namespace {

constexpr LRESULT MA_ACTIVATEANDEAT = 2;
constexpr LRESULT MA_NOACTIVATE = 3;
constexpr LRESULT MA_NOACTIVATEANDEAT = 4;

// Any button other than left or right counts as the middle one.
uint16_t ButtonKey(TBackendButton b) { return b == bbLeft ? VK_LBUTTON : b == bbRight ? VK_RBUTTON : VK_MBUTTON; }

// Builds MK_ flags from the down bit (0x80) of the keyboard state table.
uint32_t MouseKeys() {
  auto& k = S().Keys;
  uint32_t keys = 0;
  if (k[VK_LBUTTON] & 0x80) keys |= MK_LBUTTON;
  if (k[VK_RBUTTON] & 0x80) keys |= MK_RBUTTON;
  if (k[VK_MBUTTON] & 0x80) keys |= MK_MBUTTON;
  if (k[VK_SHIFT] & 0x80) keys |= MK_SHIFT;
  if (k[VK_CONTROL] & 0x80) keys |= MK_CONTROL;
  return keys;
}

// WM_xBUTTONDOWN of each button; UP is +1 and DBLCLK +2. The non-client
// forms follow the same pattern from WM_NCxBUTTONDOWN.
uint32_t ClientDown(TBackendButton b) {
  return b == bbLeft ? WM_LBUTTONDOWN : b == bbRight ? WM_RBUTTONDOWN : WM_MBUTTONDOWN;
}
uint32_t NonClientDown(TBackendButton b) {
  return b == bbLeft ? WM_NCLBUTTONDOWN : b == bbRight ? WM_NCRBUTTONDOWN : WM_NCMBUTTONDOWN;
}

// Bit 0x80 means down; bit 0x01 flips only when a key goes from up to down, so repeated downs do
// not toggle: 0x00 down gives 0x81, down again stays 0x81, up gives 0x01, down gives 0x80.
void SetKey(uint16_t vk, bool down) {
  auto& k = S().Keys;
  if (down) {
    if (!(k[vk] & 0x80)) k[vk] ^= 0x01;
    k[vk] |= 0x80;
  } else {
    k[vk] &= static_cast<uint8_t>(~0x80);
  }
}

// The generic key of a left or right variant, and back.
uint16_t GenericKey(uint16_t vk) {
  switch (vk) {
    case VK_LSHIFT:
    case VK_RSHIFT: return VK_SHIFT;
    case VK_LCONTROL:
    case VK_RCONTROL: return VK_CONTROL;
    case VK_LMENU:
    case VK_RMENU: return VK_MENU;
  }
  return vk;
}

// Returns false to drop the event. Order: key state, wheel, capture or hit test, WM_SETCURSOR,
// activation on a press, then double-click detection.
bool RouteMouse(Queued& q, TMsg& out) {
  auto& s = S();
  s.Cursor = q.Msg.pt;
  TPoint pt = q.Msg.pt;
  if (q.MouseAction == 1) SetKey(ButtonKey(q.Button), true);
  if (q.MouseAction == 2) SetKey(ButtonKey(q.Button), false);
  out = TMsg{};
  out.time = q.Msg.time;
  out.pt = pt;
  // The wheel goes to the focus window, or the active one, not to the window under the pointer;
  // the delta is in the high word of wParam.
  if (q.MouseAction == 3) {
    HWND target = GetFocus();
    if (target == 0) target = GetActiveWindow();
    if (target == 0) return false;
    out.hwnd = target;
    out.message = WM_MOUSEWHEEL;
    out.wParam = MAKEWPARAM(static_cast<int>(MouseKeys()), q.Wheel);
    out.lParam = MAKELPARAM(pt.X, pt.Y);
    return true;
  }
  HWND target = GetCapture();
  LRESULT hit = HTCLIENT;
  if (target == 0) {
    // With a window reported by the back end, the hit test is confined to it.
    target = q.SourceKnown ? HitTestPointIn(q.Source, pt, hit) : HitTestPoint(pt, hit);
    if (target == 0) return false;
  }
  // WM_SETCURSOR and WM_MOUSEACTIVATE always carry the client form of the message, even for a
  // non-client hit; a release is the press value plus 1.
  uint32_t clientMsg = q.MouseAction == 0 ? WM_MOUSEMOVE : ClientDown(q.Button) + (q.MouseAction == 2 ? 1 : 0);
  // Under capture no cursor message is sent; a handler may destroy the target, hence the IsWindow
  // check.
  if (GetCapture() == 0) {
    SendMessage(target, WM_SETCURSOR, target, MAKELPARAM(static_cast<int>(hit), static_cast<int>(clientMsg)));
    if (!IsWindow(target)) return false;
  }
  if (q.MouseAction == 1) {
    HWND top = GetAncestorTopLevel(target);
    if (top != 0 && top != GetActiveWindow()) {
      LRESULT r =
          SendMessage(top, WM_MOUSEACTIVATE, top, MAKELPARAM(static_cast<int>(hit), static_cast<int>(clientMsg)));
      // Any answer but the two no-activate values activates; the two eat values, or a target
      // destroyed by the handler, drop the press.
      if (r != MA_NOACTIVATE && r != MA_NOACTIVATEANDEAT) SetActiveWindow(top);
      if (r == MA_ACTIVATEANDEAT || r == MA_NOACTIVATEANDEAT || !IsWindow(target)) return false;
    }
  }
  bool client = hit == HTCLIENT;
  bool dbl = false;
  if (q.MouseAction == 1) {
    Window* w = FindRaw(target);
    int dx = std::abs(pt.X - s.LastDownPoint.X), dy = std::abs(pt.Y - s.LastDownPoint.Y);
    int limit = GetSystemMetrics(SM_CXDOUBLECLK) / 2;
    // Same window and button, within the interval and within half of SM_CXDOUBLECLK on each axis:
    // with a metric of 4 the limit is 2 pixels. A press that was itself a double click cannot
    // start another, so a third press is a single one.
    if (w && w->DoubleClicks && !s.LastDownWasDouble && s.LastDownWindow == target &&
        s.LastDownButton == static_cast<int>(q.Button) && q.Msg.time - s.LastDownTime <= GetDoubleClickTime() &&
        dx <= limit && dy <= limit)
      dbl = true;
    // Recorded for every press, even in windows without DoubleClicks.
    s.LastDownWindow = target;
    s.LastDownButton = static_cast<int>(q.Button);
    s.LastDownTime = q.Msg.time;
    s.LastDownPoint = pt;
    s.LastDownWasDouble = dbl;
  }
  out.hwnd = target;
  if (client) {
    TPoint c = ScreenToClient(target, pt);
    out.message = q.MouseAction == 0 ? WM_MOUSEMOVE : ClientDown(q.Button) + (q.MouseAction == 2 ? 1 : dbl ? 2 : 0);
    out.wParam = MouseKeys();
    out.lParam = MAKELPARAM(c.X, c.Y);
  } else {
    out.message = q.MouseAction == 0 ? WM_NCMOUSEMOVE
                                     : NonClientDown(q.Button) + (q.MouseAction == 2 ? 1
                                                                  : dbl              ? 2
                                                                                     : 0);
    // Non-client messages carry the hit-test code and screen coordinates, client ones the MK_
    // flags and client coordinates.
    out.wParam = static_cast<WPARAM>(hit);
    out.lParam = MAKELPARAM(pt.X, pt.Y);
  }
  return true;
}

bool RouteKey(Queued& q, TMsg& out) {
  auto& s = S();
  uint16_t vk = q.VirtualKey;
  // Read before SetKey so that bit 30 can tell a repeat from a first press.
  bool wasDown = (s.Keys[vk] & 0x80) != 0;
  SetKey(vk, q.KeyDown);
  uint16_t generic = GenericKey(vk);
  // A left or right variant also updates the generic entry, and wParam always carries the generic
  // key.
  if (generic != vk) SetKey(generic, q.KeyDown);
  HWND target = GetFocus();
  bool noFocus = target == 0;
  if (noFocus) target = GetActiveWindow();
  if (target == 0) return false;
  bool alt = (s.Keys[VK_MENU] & 0x80) != 0 || generic == VK_MENU;
  // Alt without Control, F10, or having no focus window makes a system key message.
  bool sys = (alt && !(s.Keys[VK_CONTROL] & 0x80)) || vk == VK_F10 || noFocus;
  out = TMsg{};
  out.hwnd = target;
  out.time = q.Msg.time;
  out.pt = s.Cursor;
  out.message = q.KeyDown ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
  out.wParam = generic;
  // Repeat count 1; bit 29 for Alt, bit 30 previous state (always set on release), bit 31 on
  // release. Alt held and A first pressed gives 0x20000001.
  uint32_t data = 1;
  if (alt) data |= 0x20000000u;
  if (q.KeyDown ? wasDown : true) data |= 0x40000000u;
  if (!q.KeyDown) data |= 0x80000000u;
  // Going through int32_t makes bit 31 sign-extend if LPARAM is wider.
  out.lParam = static_cast<LPARAM>(static_cast<int32_t>(data));
  if (q.KeyDown) out.text = q.Text;
  return true;
}

}  // namespace

// Toggle records change only the state table and never produce a message.
bool RouteInput(Queued& q, TMsg& out) {
  if (q.Type == Queued::RawToggles) {
    // The keyboard's own toggle states win over the ones counted from key presses.
    auto& k = S().Keys;
    const uint16_t keys[3] = {VK_CAPITAL, VK_NUMLOCK, VK_SCROLL};
    // Only bit 0 of each toggle key changes; with a value of 2 Num Lock becomes on and the other
    // two off, and the down bits stay as they were.
    for (int i = 0; i < 3; ++i) k[keys[i]] = static_cast<uint8_t>((k[keys[i]] & ~0x01) | ((q.VirtualKey >> i) & 1));
    return false;
  }
  return q.Type == Queued::RawMouse ? RouteMouse(q, out) : RouteKey(q, out);
}

}  // namespace wm

using namespace wm;

// Each UTF-8 code point of the key's text becomes one WM_CHAR, or WM_SYSCHAR after a system key,
// with the key's lParam, time and point.
bool TranslateMessage(const TMsg& msg) {
  if ((msg.message != WM_KEYDOWN && msg.message != WM_SYSKEYDOWN) || msg.text.empty()) return false;
  // The characters come next, before anything queued after the key.
  std::vector<Queued> chars;
  for (size_t i = 0; i < msg.text.size();) {
    char32_t cp = Utf8NextChar(msg.text, i);
    Queued q;
    q.Msg.hwnd = msg.hwnd;
    q.Msg.message = msg.message == WM_SYSKEYDOWN ? WM_SYSCHAR : WM_CHAR;
    q.Msg.wParam = cp;
    q.Msg.lParam = msg.lParam;
    q.Msg.time = msg.time;
    q.Msg.pt = msg.pt;
    chars.push_back(std::move(q));
  }
  auto& queue = S().Queue;
  // Inserting at the front keeps the characters in text order and ahead of everything already
  // queued.
  queue.insert(queue.begin(), chars.begin(), chars.end());
  return true;
}

TBackendSink& WindowManagerSink() {
  auto& s = S();
  // Created on first use and kept for as long as S() lives; every caller gets the same sink.
  if (!s.TheSink) s.TheSink = new Sink();
  return *s.TheSink;
}

}  // namespace plat
