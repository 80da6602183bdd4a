// The window manager's move and size loops: SC_MOVE | HTCAPTION drags a
// window, a press on a frame zone of a sizing frame (SC_SIZE) resizes it, for
// child windows as for top-level ones. The loop follows the mouse input as it
// arrives until the button is released; Esc puts the window back. It sends
// WM_ENTERSIZEMOVE first, proposes every step through SetWindowPos (so the
// window sees WM_WINDOWPOSCHANGING and may change it, then its move and size
// messages), keeps sizes within the WM_GETMINMAXINFO tracking limits and ends
// with WM_EXITSIZEMOVE. Headless, input arrives only from what a program
// injected: once that is used up the loop ends where the mouse left the window.
#include <algorithm>
#include <cstdint>

#include "platform/backends/Backend.h"
#include "platform/ui/WindowManager.h"
#include "platform/ui/WindowManagerPrivate.h"

namespace plat {

namespace wm {

namespace {

bool AnyButtonDown() {
  const auto& k = S().Keys;
  return ((k[VK_LBUTTON] | k[VK_RBUTTON] | k[VK_MBUTTON]) & 0x80) != 0;
}

// Takes the first raw input entry of the queue (posted messages wait for the
// message loop after the drag); false when there is none.
bool TakeRawInput(Queued& out) {
  auto& queue = S().Queue;
  for (auto it = queue.begin(); it != queue.end(); ++it) {
    if (it->Type == Queued::Posted) continue;
    out = std::move(*it);
    queue.erase(it);
    return true;
  }
  return false;
}

// Waits for the person's next input (interactive back ends); false headless,
// where nothing more can come.
bool WaitForInput() {
  PaintPendingWindows();
  auto& s = S();
  if (!Backend().Interactive() || s.Pumping) return false;
  s.Pumping = true;
  try {
    Backend().PumpEvents(WindowManagerSink(), 50);
  } catch (...) {
    s.Pumping = false;
    throw;
  }
  s.Pumping = false;
  return true;
}

// One size step: the frame zone's edges follow the mouse by (dx, dy), the
// size stays within the tracking limits and the opposite edges stay put.
TRect SizedBounds(const TRect& start, LRESULT hit, int32_t dx, int32_t dy, const TMinMaxInfo& info) {
  const bool left = hit == HTLEFT || hit == HTTOPLEFT || hit == HTBOTTOMLEFT;
  const bool right = hit == HTRIGHT || hit == HTTOPRIGHT || hit == HTBOTTOMRIGHT;
  const bool top = hit == HTTOP || hit == HTTOPLEFT || hit == HTTOPRIGHT;
  const bool bottom = hit == HTBOTTOM || hit == HTBOTTOMLEFT || hit == HTBOTTOMRIGHT;
  const auto limit = [](int64_t size, int32_t minimum, int32_t maximum) {
    return static_cast<int32_t>(std::clamp<int64_t>(size, minimum, std::max(minimum, maximum)));
  };
  TRect r = start;
  if (left || right) {
    const int64_t width = int64_t{start.Width()} + (left ? -int64_t{dx} : int64_t{dx});
    const int32_t w = limit(width, info.ptMinTrackSize.x, info.ptMaxTrackSize.x);
    if (left)
      r.Left = r.Right - w;
    else
      r.Right = r.Left + w;
  }
  if (top || bottom) {
    const int64_t height = int64_t{start.Height()} + (top ? -int64_t{dy} : int64_t{dy});
    const int32_t h = limit(height, info.ptMinTrackSize.y, info.ptMaxTrackSize.y);
    if (top)
      r.Top = r.Bottom - h;
    else
      r.Bottom = r.Top + h;
  }
  return r;
}

}  // namespace

void RunSizeMoveLoop(HWND window, LRESULT hit) {
  WindowPtr w = Find(window);
  if (!w || w->MessageOnly || w->Destroyed) return;
  const bool moving = hit == HTCAPTION;
  if (!moving && (hit < HTLEFT || hit > HTBOTTOMRIGHT)) return;
  auto& s = S();
  const TRect start = w->Bounds;
  const TPoint origin = s.Cursor;

  SendMessage(window, WM_ENTERSIZEMOVE);
  TMinMaxInfo info{};
  if (!moving && IsWindow(window)) {
    TRect area = Backend().ScreenRect();
    if (w->Child() && w->Parent) GetClientRect(w->Parent, area);
    info = ProposedMinMaxInfo(*w, area);
    SendMessage(window, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
  }
  if (IsWindow(window)) SetCapture(window);

  // The loop follows a press: with no button down there is nothing to follow.
  bool cancelled = false;
  while (AnyButtonDown() && IsWindow(window) && GetCapture() == window) {
    Queued q;
    if (!TakeRawInput(q)) {
      if (!WaitForInput()) break;
      continue;
    }
    TMsg routed;
    RouteInput(q, routed);  // keeps the cursor and the key table; the message itself is the loop's
    if (q.Type == Queued::RawKey) {
      if (q.KeyDown && q.VirtualKey == VK_ESCAPE) {
        cancelled = true;
        break;
      }
      continue;
    }
    if (q.Type != Queued::RawMouse || q.MouseAction == 3) continue;
    if (q.MouseAction == 2) break;  // released: the window stays where it is
    const int32_t dx = q.Msg.pt.X - origin.X, dy = q.Msg.pt.Y - origin.Y;
    if (moving) {
      const int64_t x = int64_t{start.Left} + dx, y = int64_t{start.Top} + dy;
      SetWindowPos(window, 0, static_cast<int32_t>(std::clamp<int64_t>(x, INT32_MIN, INT32_MAX)),
                   static_cast<int32_t>(std::clamp<int64_t>(y, INT32_MIN, INT32_MAX)), 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    } else {
      const TRect r = SizedBounds(start, hit, dx, dy, info);
      SetWindowPos(window, 0, r.Left, r.Top, r.Width(), r.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
    }
  }
  if (cancelled && IsWindow(window))
    SetWindowPos(window, 0, start.Left, start.Top, start.Width(), start.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
  if (GetCapture() == window) ReleaseCapture();
  if (IsWindow(window)) SendMessage(window, WM_EXITSIZEMOVE);
}

}  // namespace wm

}  // namespace plat
