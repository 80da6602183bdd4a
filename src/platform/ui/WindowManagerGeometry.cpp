// The window manager, continued: geometry, z-order, visibility, window text
// and the scroll bars of windows (see WindowManager.h).
#include "platform/ui/WindowManager.h"

#include <algorithm>

#include "platform/backends/Backend.h"
#include "platform/core/Clock.h"
#include "platform/core/Exceptions.h"
#include "platform/ui/WindowManagerPrivate.h"

namespace plat {

using namespace wm;

// ---------------------------------------------------------------------------
// Geometry, visibility, text.

bool SetWindowPos(HWND window, HWND insertAfter, int32_t x, int32_t y, int32_t cx, int32_t cy, uint32_t flags) {
  // Message-only windows cannot be placed. The result is false for them and for unknown handles.
  WindowPtr w = Find(window);
  if (!w || w->MessageOnly) return false;
  auto& s = S();
  TWindowPos pos;
  pos.hwnd = window;
  pos.hwndInsertAfter = insertAfter;
  // With SWP_NOMOVE or SWP_NOSIZE the current values are used, and requested sizes below 0 become
  // 0.
  pos.x = (flags & SWP_NOMOVE) ? w->Bounds.Left : x;
  pos.y = (flags & SWP_NOMOVE) ? w->Bounds.Top : y;
  pos.cx = (flags & SWP_NOSIZE) ? w->Bounds.Width() : std::max(0, cx);
  pos.cy = (flags & SWP_NOSIZE) ? w->Bounds.Height() : std::max(0, cy);
  pos.flags = flags;
  // A request that matches the current bounds is marked as no change. Example: moving to (10,20)
  // when already at (10,20) adds SWP_NOMOVE, so nothing counts as moved.
  if (!(flags & SWP_NOMOVE) && pos.x == w->Bounds.Left && pos.y == w->Bounds.Top) pos.flags |= SWP_NOMOVE;
  if (!(flags & SWP_NOSIZE) && pos.cx == w->Bounds.Width() && pos.cy == w->Bounds.Height()) pos.flags |= SWP_NOSIZE;
  if (!(flags & SWP_NOSENDCHANGING)) {
    // The handler gets a pointer to pos and may change the position, size, order or flags.
    TMessage m{WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&pos), 0};
    Deliver(w, m, w->LastHookId + 1);
    // A window destroyed by its WM_WINDOWPOSCHANGING handler is not changed further, and the
    // result is false.
    if (w->Destroyed) return false;
    pos.cx = std::max(0, pos.cx);
    pos.cy = std::max(0, pos.cy);
    // The handler may have changed the request.
    if (!(pos.flags & SWP_NOMOVE) && pos.x == w->Bounds.Left && pos.y == w->Bounds.Top) pos.flags |= SWP_NOMOVE;
    if (!(pos.flags & SWP_NOSIZE) && pos.cx == w->Bounds.Width() && pos.cy == w->Bounds.Height())
      pos.flags |= SWP_NOSIZE;
  }
  // Visibility and the outer rectangle are captured before the bounds change, so the area the
  // window leaves can be exposed afterwards.
  bool visible = VisibleChain(*w);
  TRect oldOuter = OuterInSurface(*w);
  bool moved = !(pos.flags & SWP_NOMOVE), sized = !(pos.flags & SWP_NOSIZE);
  if (moved || sized) {
    w->Bounds = Bounds(pos.x, pos.y, pos.cx, pos.cy);
    // RestoreBounds follows the bounds only in the normal state, so ShowWindow can later restore
    // the size from before minimizing or maximizing.
    if (!(w->Style & (WS_MAXIMIZE | WS_MINIMIZE))) w->RestoreBounds = w->Bounds;
  }
  if (!(pos.flags & SWP_NOZORDER)) {
    // Sibling lists run bottom to top, so the back of the list is the top. The window is taken out
    // first and put back at its new place.
    auto& list = SiblingList(*w);
    list.erase(std::remove(list.begin(), list.end(), window), list.end());
    // For top-level windows, HWND_TOPMOST and HWND_NOTOPMOST also set or clear WS_EX_TOPMOST
    // before PlaceTopLevel places the window.
    if (w->TopLevel()) {
      if (pos.hwndInsertAfter == HWND_TOPMOST) w->ExStyle |= WS_EX_TOPMOST;
      if (pos.hwndInsertAfter == HWND_NOTOPMOST) w->ExStyle &= ~WS_EX_TOPMOST;
      list.push_back(window);
      if (pos.hwndInsertAfter == HWND_BOTTOM)
        PlaceTopLevel(window, false);
      else if (pos.hwndInsertAfter == HWND_TOP || pos.hwndInsertAfter == HWND_TOPMOST ||
               pos.hwndInsertAfter == HWND_NOTOPMOST)
        PlaceTopLevel(window, true);
      else {
        // The window is inserted just before insertAfter, which puts it just below that window. If
        // insertAfter is not in the list, the window goes to the top.
        list.erase(std::remove(list.begin(), list.end(), window), list.end());
        auto after = std::find(list.begin(), list.end(), pos.hwndInsertAfter);
        list.insert(after == list.end() ? list.end() : after, window);
      }
      // The style is pushed to the back end because WS_EX_TOPMOST may have changed.
      if (w->Mirrored && s.Backend && !s.FromBackend && s.Backend)
        s.Backend->SetWindowStyle(window, w->Style, w->ExStyle);
    } else {
      // For child windows, HWND_BOTTOM puts the window at the front of the list, and the three
      // top-type values put it at the back.
      if (pos.hwndInsertAfter == HWND_BOTTOM) {
        list.insert(list.begin(), window);
      } else if (pos.hwndInsertAfter == HWND_TOP || pos.hwndInsertAfter == HWND_TOPMOST ||
                 pos.hwndInsertAfter == HWND_NOTOPMOST) {
        list.push_back(window);
      } else {
        // Below `insertAfter`: just before it in the bottom-to-top list.
        auto after = std::find(list.begin(), list.end(), pos.hwndInsertAfter);
        list.insert(after, window);
      }
    }
  }
  // The show and hide flags change WS_VISIBLE directly, so the visibility change takes effect
  // inside this call.
  if (pos.flags & SWP_SHOWWINDOW) w->Style |= WS_VISIBLE;
  if (pos.flags & SWP_HIDEWINDOW) w->Style &= ~WS_VISIBLE;
  bool nowVisible = VisibleChain(*w);
  if (w->TopLevel()) {
    // The surface is kept at least 1x1, even for a window of size zero.
    if (sized && w->Surface) w->Surface->SetSize(std::max(1, w->Bounds.Width()), std::max(1, w->Bounds.Height()));
    // A window shown or resized is drawn anew, with all its children.
    if (nowVisible && (sized || !visible)) InvalidateWhole(*w);
    // New bounds go to the back end only when they did not come from it.
    if ((moved || sized) && w->Mirrored && s.Backend && !s.FromBackend) s.Backend->SetWindowBounds(window, w->Bounds);
    if ((pos.flags & (SWP_SHOWWINDOW | SWP_HIDEWINDOW)) && w->Mirrored && s.Backend)
      s.Backend->ShowWindow(window, (w->Style & WS_VISIBLE) != 0);
  } else if (!(pos.flags & SWP_NOREDRAW) || (pos.flags & (SWP_SHOWWINDOW | SWP_HIDEWINDOW))) {
    // The old area is exposed if the window was visible and then moved, resized, restacked or
    // hidden.
    if (visible && (moved || sized || !(pos.flags & SWP_NOZORDER) || !nowVisible)) ExposeWhereWindowWas(*w, oldOuter);
    if (nowVisible && (moved || sized || !(pos.flags & SWP_NOZORDER) || !visible)) InvalidateWhole(*w);
  }
  if (pos.flags & SWP_FRAMECHANGED) {
    TRect client = ClientRectInWindow(*w);
    (void)client;
    // A frame change can change the client area, so the whole visible window is invalidated.
    if (nowVisible) InvalidateWhole(*w);
  }
  // A top-level window brought to the top is activated unless told otherwise.
  if (w->TopLevel() && !(pos.flags & SWP_NOZORDER) && !(pos.flags & SWP_NOACTIVATE) && nowVisible &&
      !(w->Style & WS_DISABLED) && s.Active != window)
    SetActiveWindow(window);
  // Activation may have destroyed the window. The call still counts as done, but
  // WM_WINDOWPOSCHANGED is not sent.
  if (w->Destroyed) return true;
  TMessage changed{WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&pos), 0};
  if (moved || sized || (pos.flags & SWP_FRAMECHANGED)) {
    // Clearing SWP_NOSIZE makes the receiver treat the size as changed after a frame change.
    if (pos.flags & SWP_FRAMECHANGED) pos.flags &= ~SWP_NOSIZE;  // the client area may have changed
    Deliver(w, changed, w->LastHookId + 1);
  } else if (pos.flags & (SWP_SHOWWINDOW | SWP_HIDEWINDOW)) {
    Deliver(w, changed, w->LastHookId + 1);
  }
  return true;
}

bool MoveWindow(HWND window, int32_t x, int32_t y, int32_t width, int32_t height, bool repaint) {
  // MoveWindow never changes the stacking order or the active window.
  return SetWindowPos(window, 0, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

bool GetWindowRect(HWND window, TRect& rect) {
  Window* w = FindRaw(window);
  if (!w) return false;
  TPoint o = ScreenOrigin(*w);
  // The rectangle uses the window's screen origin with its stored width and height.
  rect = Bounds(o.X, o.Y, w->Bounds.Width(), w->Bounds.Height());
  return true;
}

bool GetClientRect(HWND window, TRect& rect) {
  Window* w = FindRaw(window);
  if (!w) return false;
  TRect c = ClientRectInWindow(*w);
  // The client rectangle always starts at (0,0).
  rect = {0, 0, c.Width(), c.Height()};
  return true;
}

bool GetWindowBounds(HWND window, TRect& rect) {
  Window* w = FindRaw(window);
  if (!w) return false;
  // The stored Bounds are returned as they are, with no conversion to screen coordinates as
  // GetWindowRect does.
  rect = w->Bounds;
  return true;
}

TRect GetNonClientInsets(HWND window) {
  Window* w = FindRaw(window);
  return w ? Insets(*w) : TRect{};
}

TRect NonClientInsetsFor(uint32_t style, uint32_t exStyle, bool hasMenu) {
  // A temporary window is built only to compute the insets for a given style and menu flag.
  Window w;
  w.Style = style;
  w.ExStyle = exStyle;
  w.HasMenu = hasMenu;
  return Insets(w);
}

TPoint ClientToScreen(HWND window, TPoint point) {
  Window* w = FindRaw(window);
  if (!w) return point;
  TPoint o = ScreenOrigin(*w);
  TRect c = ClientRectInWindow(*w);
  // The window's screen origin and the client offset are added. Example: origin (100,50), client
  // offset (4,23) and point (10,10) give (114,83).
  return {point.X + o.X + c.Left, point.Y + o.Y + c.Top};
}

TPoint ScreenToClient(HWND window, TPoint point) {
  Window* w = FindRaw(window);
  if (!w) return point;
  TPoint o = ScreenOrigin(*w);
  TRect c = ClientRectInWindow(*w);
  return {point.X - o.X - c.Left, point.Y - o.Y - c.Top};
}

namespace {

// Searches `list` (bottom to top) from the top for the window at `screen`.
HWND HitIn(const std::vector<HWND>& list, TPoint screen, bool& stop, LRESULT& code) {
  // The list is walked from its end, which is the top, so the topmost window under the point wins.
  for (auto it = list.rbegin(); it != list.rend(); ++it) {
    WindowPtr w = Find(*it);
    // Only the window's own WS_VISIBLE flag is checked. A recursive call is reached only through a
    // parent that already passed this check.
    if (!w || !(w->Style & WS_VISIBLE) || w->Destroying) continue;
    TRect r;
    GetWindowRect(*it, r);
    if (!PtInRect(r, screen)) continue;
    // The stop flag makes the caller one level up return itself with HTCLIENT. At the top level,
    // HitTestPoint then returns 0.
    if (w->Style & WS_DISABLED) {
      // A disabled window takes no input: its parent gets it instead.
      stop = true;
      return 0;
    }
    TRect client = ClientRectInWindow(*w);
    TPoint o = ScreenOrigin(*w);
    TRect clientScreen = {o.X + client.Left, o.Y + client.Top, o.X + client.Right, o.Y + client.Bottom};
    // Children are searched only when the point is in this window's client area. Points in the
    // frame go straight to WM_NCHITTEST.
    if (PtInRect(clientScreen, screen)) {
      bool childStop = false;
      HWND child = HitIn(w->Children, screen, childStop, code);
      if (child != 0) return child;
      if (childStop) {
        code = HTCLIENT;
        return *it;
      }
    }
    // The point is sent as screen coordinates. HTTRANSPARENT or a window destroyed by the handler
    // lets the search go on to the windows beneath.
    LRESULT hit = SendMessage(*it, WM_NCHITTEST, 0, MAKELPARAM(screen.X, screen.Y));
    if (!IsWindow(*it)) continue;
    if (hit == HTTRANSPARENT) continue;
    code = hit;
    return *it;
  }
  return 0;
}

}  // namespace

namespace wm {
HWND HitTestPoint(TPoint screen, LRESULT& hit) {
  bool stop = false;
  // The hit code stays HTNOWHERE when nothing is found.
  hit = HTNOWHERE;
  return HitIn(S().TopLevels, screen, stop, hit);
}

HWND HitTestPointIn(HWND top, TPoint screen, LRESULT& hit) {
  bool stop = false;
  hit = HTNOWHERE;
  if (top == 0 || !IsWindow(top)) return 0;
  // The search is limited to the given top-level window and its descendants.
  return HitIn(std::vector<HWND>{top}, screen, stop, hit);
}
}  // namespace wm

HWND WindowFromPoint(TPoint screen) {
  LRESULT hit;
  return HitTestPoint(screen, hit);
}

HWND ChildWindowFromPoint(HWND parent, TPoint client) {
  Window* w = FindRaw(parent);
  if (!w) return 0;
  // Only direct children are checked, against their Bounds in the parent's client coordinates,
  // from topmost down. Disabled children are not skipped. Otherwise the parent is returned if the
  // point is in its client area.
  for (auto it = w->Children.rbegin(); it != w->Children.rend(); ++it) {
    Window* c = FindRaw(*it);
    if (c && (c->Style & WS_VISIBLE) && PtInRect(c->Bounds, client)) return *it;
  }
  TRect r;
  GetClientRect(parent, r);
  return PtInRect(r, client) ? parent : 0;
}

bool ShowWindow(HWND window, int command) {
  WindowPtr w = Find(window);
  if (!w || w->MessageOnly) return false;
  auto& s = S();
  bool wasVisible = (w->Style & WS_VISIBLE) != 0;
  switch (command) {
    case SW_HIDE:
      // Hiding returns false when the window was already hidden and true otherwise. The other
      // commands return the earlier visibility instead.
      if (!wasVisible) return false;
      SendTo(w, WM_SHOWWINDOW, 0, 0);
      if (w->Destroyed) return true;
      SetWindowPos(window, 0, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_HIDEWINDOW);
      // Focus inside the hidden window moves to its visible parent. Otherwise it is cleared
      // without a WM_KILLFOCUS.
      if (s.Focus != 0 && (s.Focus == window || IsChild(window, s.Focus))) {
        // The focus does not stay in a hidden window.
        HWND parent = w->Child() ? w->Parent : 0;
        if (parent && IsWindowVisible(parent))
          SetFocus(parent);
        else
          s.Focus = 0;
      }
      // A hidden active top-level window is deactivated, and another top-level window is activated
      // in its place.
      if (w->TopLevel() && s.Active == window) {
        s.Active = 0;
        SendTo(w, WM_NCACTIVATE, 0, 0);
        TMessage m{WM_ACTIVATE, WA_INACTIVE, 0, 0};
        Deliver(w, m, w->LastHookId + 1);
        ActivateNextTopLevel(window);
      }
      return true;
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED:
    case SW_SHOWMINNOACTIVE:
      // RestoreBounds are saved only when leaving the normal state, so going from maximized to
      // minimized keeps the normal bounds.
      if (!(w->Style & (WS_MINIMIZE | WS_MAXIMIZE))) w->RestoreBounds = w->Bounds;
      w->Style = (w->Style | WS_MINIMIZE) & ~WS_MAXIMIZE;
      if (w->Mirrored && s.Backend && !s.FromBackend) s.Backend->SetWindowState(window, kWindowMinimized);
      if (!wasVisible) {
        SendTo(w, WM_SHOWWINDOW, 1, 0);
        w->Style |= WS_VISIBLE;
        if (w->Mirrored && s.Backend) s.Backend->ShowWindow(window, true);
      }
      {
        TRect c = ClientRectInWindow(*w);
        // WM_SIZE reports SIZE_MINIMIZED with the current client size. The bounds themselves are
        // not changed.
        SendTo(w, WM_SIZE, SIZE_MINIMIZED, MAKELPARAM(c.Width(), c.Height()));
      }
      if (w->TopLevel() && s.Active == window) ActivateNextTopLevel(window);
      return wasVisible;
    case SW_MAXIMIZE: {
      if (!(w->Style & (WS_MINIMIZE | WS_MAXIMIZE))) w->RestoreBounds = w->Bounds;
      w->Style = (w->Style | WS_MAXIMIZE) & ~WS_MINIMIZE;
      if (w->Mirrored && s.Backend && !s.FromBackend) s.Backend->SetWindowState(window, kWindowMaximized);
      TRect area;
      // A child is maximized within its parent's client area, and a top-level window within the
      // screen.
      if (w->Child()) {
        GetClientRect(w->Parent, area);
      } else {
        area = Backend().ScreenRect();
      }
      if (!wasVisible) {
        SendTo(w, WM_SHOWWINDOW, 1, 0);
        w->Style |= WS_VISIBLE;
        if (w->Mirrored && s.Backend) s.Backend->ShowWindow(window, true);
      }
      // The window says where and how large it is maximized, within its tracking limits.
      TMinMaxInfo info = ProposedMinMaxInfo(*w, area);
      SendTo(w, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
      if (w->Destroyed) return wasVisible;
      // The maximized size is clamped to the tracking limits. The upper bound is never below the
      // lower one. Example: a maximized width of 2000 with limits 100 and 1600 gives 1600.
      int32_t cx = std::clamp(info.ptMaxSize.x, info.ptMinTrackSize.x,
                              std::max(info.ptMinTrackSize.x, info.ptMaxTrackSize.x));
      int32_t cy = std::clamp(info.ptMaxSize.y, info.ptMinTrackSize.y,
                              std::max(info.ptMinTrackSize.y, info.ptMaxTrackSize.y));
      SetWindowPos(window, 0, info.ptMaxPosition.x, info.ptMaxPosition.y, cx, cy, SWP_NOZORDER | SWP_FRAMECHANGED);
      if (w->TopLevel() && !w->Destroyed) SetActiveWindow(window);
      return wasVisible;
    }
    case SW_RESTORE:
    case SW_SHOWNORMAL: {
      // This records whether the window was minimized or maximized before the state bits are
      // cleared.
      bool was = (w->Style & (WS_MINIMIZE | WS_MAXIMIZE)) != 0;
      w->Style &= ~(WS_MINIMIZE | WS_MAXIMIZE);
      if (was && w->Mirrored && s.Backend && !s.FromBackend) s.Backend->SetWindowState(window, kWindowNormal);
      if (!wasVisible) {
        SendTo(w, WM_SHOWWINDOW, 1, 0);
        if (w->Destroyed) return false;
        // The window is shown first at its current place, then moved back to RestoreBounds if it
        // was minimized or maximized.
        SetWindowPos(window, 0, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
      }
      if (was) {
        TRect r = w->RestoreBounds;
        SetWindowPos(window, 0, r.Left, r.Top, r.Width(), r.Height(), SWP_NOZORDER | SWP_FRAMECHANGED);
      }
      if (w->TopLevel() && !w->Destroyed) SetActiveWindow(window);
      return wasVisible;
    }
    case SW_SHOWNOACTIVATE:
    case SW_SHOWNA:
    case SW_SHOW:
    default:
      // Unknown commands are treated like SW_SHOW when showing the window.
      if (!wasVisible) {
        SendTo(w, WM_SHOWWINDOW, 1, 0);
        if (w->Destroyed) return false;
        SetWindowPos(window, 0, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
      }
      // Of the plain show commands, only SW_SHOW activates the window. SW_SHOWNA and
      // SW_SHOWNOACTIVATE do not.
      if (command == SW_SHOW && w->TopLevel() && !w->Destroyed && !(w->Style & WS_DISABLED)) SetActiveWindow(window);
      return wasVisible;
  }
}

bool IsWindowVisible(HWND window) {
  Window* w = FindRaw(window);
  return w && !w->MessageOnly && VisibleChain(*w);
}

bool EnableWindow(HWND window, bool enable) {
  WindowPtr w = Find(window);
  if (!w) return false;
  bool wasDisabled = (w->Style & WS_DISABLED) != 0;
  // The result is the previous disabled state, so true means the window was disabled. Nothing
  // happens when the state already matches.
  if (wasDisabled == !enable) return wasDisabled;
  if (enable)
    w->Style &= ~WS_DISABLED;
  else
    w->Style |= WS_DISABLED;
  if (w->TopLevel() && w->Mirrored && S().Backend) S().Backend->SetWindowEnabled(window, enable);
  if (!enable) {
    auto& s = S();
    // Disabling drops focus held inside the window, with 0 as wParam. Capture is released only if
    // this exact window holds it.
    if (s.Focus != 0 && (s.Focus == window || IsChild(window, s.Focus))) {
      HWND f = s.Focus;
      s.Focus = 0;
      SendMessage(f, WM_KILLFOCUS, 0, 0);
    }
    if (s.Capture == window) ReleaseCapture();
  }
  SendTo(w, WM_ENABLE, enable ? 1 : 0, 0);
  return wasDisabled;
}

bool IsWindowEnabled(HWND window) {
  Window* w = FindRaw(window);
  return w && !(w->Style & WS_DISABLED);
}

bool IsIconic(HWND window) {
  Window* w = FindRaw(window);
  return w && (w->Style & WS_MINIMIZE);
}

bool IsZoomed(HWND window) {
  Window* w = FindRaw(window);
  return w && (w->Style & WS_MAXIMIZE);
}

bool IsChild(HWND parent, HWND window) {
  if (parent == 0) return false;
  Window* w = FindRaw(window);
  // The walk goes up through child windows only and stops at a top-level window, so owners never
  // count as parents.
  while (w && w->Child()) {
    if (w->Parent == parent) return true;
    w = FindRaw(w->Parent);
  }
  return false;
}

HWND GetParent(HWND window) {
  Window* w = FindRaw(window);
  if (!w) return 0;
  // For top-level windows the owner is returned.
  return w->Child() ? w->Parent : w->Owner;
}

HWND SetParent(HWND window, HWND newParent) {
  WindowPtr w = Find(window);
  if (!w || w->MessageOnly) return 0;
  // A new parent may not be the window itself or one of its descendants, since that would make a
  // cycle.
  if (newParent != 0 && (!IsWindow(newParent) || newParent == window || IsChild(window, newParent))) return 0;
  auto& s = S();
  HWND old = w->Child() ? w->Parent : 0;
  bool visible = VisibleChain(*w);
  // A visible child's old area is exposed before it is unlinked.
  if (visible && w->Child()) ExposeWhereWindowWas(*w, OuterInSurface(*w));
  Unlink(*w);
  if (newParent != 0) {
    // A top-level window that becomes a child loses its back end window and its surface.
    if (w->TopLevel() && w->Mirrored && s.Backend) {
      s.Backend->DestroyWindow(window);
      w->Mirrored = false;
      w->Surface.reset();
    }
    w->Style |= WS_CHILD;
    w->Parent = newParent;
    FindRaw(newParent)->Children.push_back(window);
    // A child cannot stay the active window.
    if (s.Active == window) s.Active = 0;
  } else {
    w->Style &= ~WS_CHILD;
    w->Parent = 0;
    // A window that becomes top-level is placed on top, mirrored again, and shown on the back end
    // if visible.
    PlaceTopLevel(window, true);
    MirrorTopLevel(*w);
    if (w->Style & WS_VISIBLE) s.Backend->ShowWindow(window, true);
  }
  if (VisibleChain(*w)) InvalidateWhole(*w);
  return old;
}

HWND GetWindow(HWND window, int relation) {
  Window* w = FindRaw(window);
  if (!w) return 0;
  // GW_CHILD gives the topmost child, which is the back of the list.
  if (relation == GW_CHILD) return w->Children.empty() ? 0 : w->Children.back();
  if (relation == GW_OWNER) return w->Child() ? 0 : w->Owner;
  // In the bottom-to-top sibling list, FIRST is the back, LAST the front, NEXT the entry before
  // (below) and PREV the entry after (above).
  const auto& list = w->Child() ? FindRaw(w->Parent)->Children : S().TopLevels;
  auto it = std::find(list.begin(), list.end(), window);
  if (it == list.end()) return 0;
  switch (relation) {
    case GW_HWNDFIRST: return list.empty() ? 0 : list.back();
    case GW_HWNDLAST: return list.empty() ? 0 : list.front();
    case GW_HWNDNEXT: return it == list.begin() ? 0 : *(it - 1);  // the next one below
    case GW_HWNDPREV: return (it + 1) == list.end() ? 0 : *(it + 1);
  }
  return 0;
}

HWND GetTopWindow(HWND parent) {
  // A parent of 0 means the desktop, which gives the topmost top-level window.
  if (parent == 0) return S().TopLevels.empty() ? 0 : S().TopLevels.back();
  return GetWindow(parent, GW_CHILD);
}

HWND GetAncestorTopLevel(HWND window) {
  Window* top = TopLevelOf(FindRaw(window));
  return top ? top->Handle : 0;
}

std::vector<HWND> GetTopLevelWindows() {
  // The result runs top to bottom, the reverse of the stored order.
  std::vector<HWND> list(S().TopLevels.rbegin(), S().TopLevels.rend());
  return list;
}

std::vector<HWND> GetChildWindows(HWND parent) {
  Window* w = FindRaw(parent);
  // The children come back in the stored bottom-to-top order.
  return w ? w->Children : std::vector<HWND>{};
}

// This goes through SetWindowPos without SWP_NOACTIVATE, so a visible, enabled top-level window is
// also activated.
bool BringWindowToTop(HWND window) { return SetWindowPos(window, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE); }

int32_t GetWindowLong(HWND window, int index) {
  Window* w = FindRaw(window);
  if (!w) return 0;
  switch (index) {
    case GWL_STYLE: return static_cast<int32_t>(w->Style);
    case GWL_EXSTYLE: return static_cast<int32_t>(w->ExStyle);
    case GWL_ID: return w->Id;
    case GWL_USERDATA: return w->UserData;
  }
  return 0;
}

int32_t SetWindowLong(HWND window, int index, int32_t value) {
  WindowPtr w = Find(window);
  if (!w) return 0;
  // The old value is read first. Unknown indexes return 0 and change nothing.
  int32_t old = GetWindowLong(window, index);
  switch (index) {
    case GWL_STYLE: {
      // WS_CHILD and WS_VISIBLE keep their current values. Example: a style without WS_VISIBLE set
      // on a visible window leaves it visible.
      uint32_t keep = WS_CHILD | WS_VISIBLE;  // changed only through SetParent / ShowWindow
      w->Style = (static_cast<uint32_t>(value) & ~keep) | (w->Style & keep);
      break;
    }
    case GWL_EXSTYLE: w->ExStyle = static_cast<uint32_t>(value); break;
    case GWL_ID: w->Id = value; break;
    case GWL_USERDATA: w->UserData = value; break;
    default: return 0;
  }
  // Only the back end is updated here. No frame change or repaint follows.
  if ((index == GWL_STYLE || index == GWL_EXSTYLE) && w->TopLevel() && w->Mirrored && S().Backend)
    S().Backend->SetWindowStyle(window, w->Style, w->ExStyle);
  return old;
}

bool SetWindowText(HWND window, const std::string& text) {
  if (!IsWindow(window)) return false;
  // The text is set through WM_SETTEXT, so the window's handler decides what GetWindowText later
  // returns from w->Text.
  SendMessage(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
  return true;
}

std::string GetWindowText(HWND window) {
  Window* w = FindRaw(window);
  return w ? w->Text : std::string();
}

std::string GetClassName(HWND window) {
  Window* w = FindRaw(window);
  return w ? w->ClassName : std::string();
}

HWND FindWindow(const std::string& className, const std::string& windowName) {
  auto& list = S().TopLevels;
  // The search runs top to bottom and returns the first match. An empty class or name matches any
  // value.
  for (auto it = list.rbegin(); it != list.rend(); ++it) {
    Window* w = FindRaw(*it);
    if (!w) continue;
    if (!className.empty() && w->ClassName != className) continue;
    if (!windowName.empty() && w->Text != windowName) continue;
    return *it;
  }
  return 0;
}

void SetWindowHasMenu(HWND window, bool hasMenu) {
  WindowPtr w = Find(window);
  // An unchanged menu flag does nothing. Otherwise a frame change recomputes the insets and
  // repaints.
  if (!w || w->HasMenu == hasMenu) return;
  w->HasMenu = hasMenu;
  SetWindowPos(window, 0, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

// ---------------------------------------------------------------------------
// Scroll bars.

namespace {
TScrollInfo* Bar(HWND window, int bar) {
  Window* w = FindRaw(window);
  // Only SB_HORZ and SB_VERT select a stored bar. SB_BOTH and other values give nullptr.
  if (w == nullptr || (bar != SB_HORZ && bar != SB_VERT)) return nullptr;
  return &w->Bars[bar];
}
}  // namespace

bool SetScrollInfo(HWND window, int bar, const TScrollInfo& info, bool redraw) {
  TScrollInfo* b = Bar(window, bar);
  if (b == nullptr) return false;
  *b = info;
  // nMax is raised to at least nMin. nPos is clamped to [nMin, nMax - (nPage - 1)]. Example: min
  // 0, max 99, page 10 and pos 95 give pos 90.
  if (b->nMax < b->nMin) b->nMax = b->nMin;
  b->nPos = std::clamp(b->nPos, b->nMin, std::max(b->nMin, b->nMax - std::max(0, b->nPage - 1)));
  if (redraw) InvalidateFrame(window);
  return true;
}

bool GetScrollInfo(HWND window, int bar, TScrollInfo& info) {
  TScrollInfo* b = Bar(window, bar);
  if (b == nullptr) return false;
  info = *b;
  return true;
}

bool SetScrollRange(HWND window, int bar, int32_t minPos, int32_t maxPos, bool redraw) {
  TScrollInfo* b = Bar(window, bar);
  if (b == nullptr) return false;
  // The page and position are kept, and the position is clamped again to the new range.
  TScrollInfo info = *b;
  info.nMin = minPos;
  info.nMax = maxPos;
  return SetScrollInfo(window, bar, info, redraw);
}

bool GetScrollRange(HWND window, int bar, int32_t& minPos, int32_t& maxPos) {
  TScrollInfo* b = Bar(window, bar);
  if (b == nullptr) return false;
  minPos = b->nMin;
  maxPos = b->nMax;
  return true;
}

int32_t SetScrollPos(HWND window, int bar, int32_t pos, bool redraw) {
  TScrollInfo* b = Bar(window, bar);
  if (b == nullptr) return 0;
  int32_t old = b->nPos;
  TScrollInfo info = *b;
  info.nPos = pos;
  // The previous position is returned, and the new one may be clamped.
  SetScrollInfo(window, bar, info, redraw);
  return old;
}

int32_t GetScrollPos(HWND window, int bar) {
  TScrollInfo* b = Bar(window, bar);
  return b ? b->nPos : 0;
}

bool ShowScrollBar(HWND window, int bar, bool show) {
  WindowPtr w = Find(window);
  if (!w) return false;
  // The bar is turned into style bits. Unknown bar values return false.
  uint32_t bits = bar == SB_HORZ   ? WS_HSCROLL
                  : bar == SB_VERT ? WS_VSCROLL
                  : bar == SB_BOTH ? WS_HSCROLL | WS_VSCROLL
                                   : 0;
  if (bits == 0) return false;
  uint32_t style = show ? (w->Style | bits) : (w->Style & ~bits);
  // If the style does not change, the result is true and no frame change is made.
  if (style == w->Style) return true;
  w->Style = style;
  SetWindowPos(window, 0, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  return true;
}

}  // namespace plat
