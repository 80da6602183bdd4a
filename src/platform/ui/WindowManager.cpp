// The window manager: window records, creation and destruction, message
// delivery and the queue, timers. Geometry and visibility live in
// WindowManagerGeometry.cpp, focus, capture and activation in
// WindowManagerFocus.cpp, painting in WindowManagerPaint.cpp and input
// routing in WindowManagerInput.cpp.
#include "platform/ui/WindowManager.h"

#include <algorithm>

#include "platform/backends/Backend.h"
#include "platform/core/Clock.h"
#include "platform/core/Exceptions.h"
#include "platform/ui/WindowManagerPrivate.h"

namespace plat {

namespace wm {

// Every function in the window manager reaches the shared registry (windows, z-order lists, queue,
// timers, focus and capture) through this accessor. The first call allocates it and nothing ever
// frees it.
State& S() {
  // Lives for the whole process: windows may still be destroyed by static
  // destructors of other modules.
  static State* state = new State();
  return *state;
}

// Returns an owning pointer, so a caller that keeps it holds the record alive even if a handler
// erases the window from the registry during delivery. Handle 0 is never looked up.
WindowPtr Find(HWND window) {
  if (window == 0) return nullptr;
  auto& windows = S().Windows;
  auto it = windows.find(window);
  return it == windows.end() ? nullptr : it->second;
}

// Non-owning: the pointer stays valid only while the record is in the map, so it must not be held
// across message delivery.
Window* FindRaw(HWND window) {
  if (window == 0) return nullptr;
  auto& windows = S().Windows;
  auto it = windows.find(window);
  return it == windows.end() ? nullptr : it->second.get();
}

// The hooks map is ordered by id, ascending. lower_bound followed by one step back yields the
// largest id below `below`. Example: hooks 1, 3 and 5 with belowHookId 6 run 5, then 3, then 1,
// and reaching begin() ends the chain. Senders pass LastHookId + 1 so the newest hook runs first.
// CallNextWindowHook passes the calling hook's id. The hook is copied before it is called, so a
// hook that removes itself keeps running.
void Deliver(const WindowPtr& w, TMessage& message, int belowHookId) {
  // Hooks, latest first; each one is looked up afresh, so hooks removed
  // meanwhile are skipped and the chain below stays intact.
  int below = belowHookId;
  while (!w->Destroyed) {
    auto it = w->Hooks.lower_bound(below);
    if (it == w->Hooks.begin()) break;
    --it;
    below = it->first;
    TWindowHook hook = it->second;
    if (hook(message)) return;
  }
  // A hook may destroy the window. If it has, the procedure is not called. The procedure is copied
  // for the same reason the hook is. With no procedure (DeallocateHWnd clears it), the default
  // processing applies.
  if (w->Destroyed) return;
  TWndMethod proc = w->Proc;
  if (proc)
    proc(message);
  else
    message.Result = DefWindowProc(w->Handle, message.Msg, message.WParam, message.LParam);
}

// Returns the non-client thickness of each side in the Left/Top/Right/Bottom fields, not a
// rectangle. Example: thick frame, full caption, client edge and vertical scroll bar give frame 4
// and edge 2, so left 6, top 6+19=25, right 6+16=22, bottom 6. Message-only windows have no frame.
TRect Insets(const Window& w) {
  if (w.MessageOnly) return {};
  int32_t frame = 0;
  if (w.Style & WS_THICKFRAME)
    frame = 4;
  else if ((w.Style & WS_DLGFRAME) || (w.ExStyle & WS_EX_DLGMODALFRAME))
    frame = 3;
  else if (w.Style & WS_BORDER)
    frame = 1;
  int32_t edge = (w.ExStyle & WS_EX_CLIENTEDGE) ? 2 : 0;
  int32_t top = frame + edge;
  // WS_CAPTION is compared with == so that a style carrying only part of that mask gets no caption
  // band.
  if ((w.Style & WS_CAPTION) == WS_CAPTION) top += (w.ExStyle & WS_EX_TOOLWINDOW) ? 16 : 19;
  if (w.HasMenu) top += 19;
  int32_t right = frame + edge + ((w.Style & WS_VSCROLL) ? 16 : 0);
  int32_t bottom = frame + edge + ((w.Style & WS_HSCROLL) ? 16 : 0);
  return {frame + edge, top, right, bottom};
}

// The client area in window coordinates, with width and height clamped at 0. Example: a 100x50
// window with insets 6/25/22/6 gives {6, 25, 78, 44}.
TRect ClientRectInWindow(const Window& w) {
  TRect in = Insets(w);
  int32_t width = std::max(0, w.Bounds.Width() - in.Left - in.Right);
  int32_t height = std::max(0, w.Bounds.Height() - in.Top - in.Bottom);
  return {in.Left, in.Top, in.Left + width, in.Top + height};
}

// A child's Bounds are relative to its parent's client area. The result is therefore the parent's
// screen origin plus the parent's client offset plus the child's own position, found recursively.
// A child whose parent record is gone falls back to its own Bounds.
TPoint ScreenOrigin(const Window& w) {
  if (!w.Child()) return w.Bounds.TopLeft();
  Window* parent = FindRaw(w.Parent);
  if (parent == nullptr) return w.Bounds.TopLeft();
  TPoint p = ScreenOrigin(*parent);
  TRect client = ClientRectInWindow(*parent);
  return {p.X + client.Left + w.Bounds.Left, p.Y + client.Top + w.Bounds.Top};
}

// Like ScreenOrigin, but relative to the top-level surface, whose (0, 0) is the top-level window's
// outer corner. Example: top-level client offset (4, 23) and a child at (10, 10) give (14, 33).
TPoint SurfaceOrigin(const Window& w) {
  if (!w.Child()) return {0, 0};
  Window* parent = FindRaw(w.Parent);
  if (parent == nullptr) return {0, 0};
  TPoint p = SurfaceOrigin(*parent);
  TRect client = ClientRectInWindow(*parent);
  return {p.X + client.Left + w.Bounds.Left, p.Y + client.Top + w.Bounds.Top};
}

// Where the window's client (0, 0) lies in the top-level surface: the outer origin plus the
// window's own frame offset.
TPoint ClientSurfaceOrigin(const Window& w) {
  TPoint p = SurfaceOrigin(w);
  TRect client = ClientRectInWindow(w);
  return {p.X + client.Left, p.Y + client.Top};
}

// Climbs parents until it reaches a window that is not a child. It returns nullptr if the chain
// breaks at a missing parent.
Window* TopLevelOf(Window* w) {
  while (w != nullptr && w->Child()) w = FindRaw(w->Parent);
  return w;
}

// Every window from this one up to its top-level window must carry WS_VISIBLE. A broken parent
// chain counts as not visible.
bool VisibleChain(const Window& w) {
  const Window* p = &w;
  while (p != nullptr) {
    if (!(p->Style & WS_VISIBLE)) return false;
    if (!p->Child()) return true;
    p = FindRaw(p->Parent);
  }
  return false;
}

// The same walk as VisibleChain: a single WS_DISABLED ancestor disables the whole chain, and a
// broken chain counts as disabled.
bool EnabledChain(const Window& w) {
  const Window* p = &w;
  while (p != nullptr) {
    if (p->Style & WS_DISABLED) return false;
    if (!p->Child()) return true;
    p = FindRaw(p->Parent);
  }
  return false;
}

namespace {

// Copies the fields the back end needs to create a native window that mirrors a top-level record.
TBackendWindowParams BackendParams(const Window& w) {
  TBackendWindowParams p;
  p.Bounds = w.Bounds;
  p.Title = w.Text;
  p.Style = w.Style;
  p.ExStyle = w.ExStyle;
  p.Owner = w.Owner;
  return p;
}

}  // namespace

// Skips SendMessage's handle lookup because the caller already holds the record. Starting at
// LastHookId + 1 means every hook sees the message.
void SendTo(const WindowPtr& w, uint32_t msg, WPARAM wp, LPARAM lp) {
  TMessage m{msg, wp, lp, 0};
  Deliver(w, m, w->LastHookId + 1);
}

// Keeps topmost windows above the others.
void PlaceTopLevel(HWND handle, bool atTop) {
  // The list runs from bottom to top: the end is the top of the z-order, which is why activation
  // scans it in reverse. The handle is removed first so it never appears twice.
  auto& list = S().TopLevels;
  list.erase(std::remove(list.begin(), list.end(), handle), list.end());
  Window* w = FindRaw(handle);
  bool topmost = w && (w->ExStyle & WS_EX_TOPMOST);
  // Example: [A, B, T1, T2], where T marks topmost windows. A normal window C raised to the top
  // becomes [A, B, C, T1, T2]. A topmost window is appended at the very end. An unknown handle is
  // treated as a normal window.
  if (atTop) {
    if (topmost) {
      list.push_back(handle);
    } else {
      // Below the first topmost window.
      auto pos = std::find_if(list.begin(), list.end(), [](HWND h) {
        Window* x = FindRaw(h);
        return x && (x->ExStyle & WS_EX_TOPMOST);
      });
      list.insert(pos, handle);
    }
  } else {
    // Sent to the bottom, a topmost window goes to the bottom of the topmost band and a normal
    // window to the front of the list.
    if (topmost) {
      auto pos = std::find_if(list.begin(), list.end(), [](HWND h) {
        Window* x = FindRaw(h);
        return x && (x->ExStyle & WS_EX_TOPMOST);
      });
      list.insert(pos, handle);
    } else {
      list.insert(list.begin(), handle);
    }
  }
}

// A child's siblings are its parent's Children. A top-level window, or a child whose parent record
// is gone, lives in TopLevels.
std::vector<HWND>& SiblingList(Window& w) {
  if (w.Child()) {
    Window* parent = FindRaw(w.Parent);
    if (parent) return parent->Children;
  }
  return S().TopLevels;
}

void Unlink(Window& w) {
  auto& list = SiblingList(w);
  list.erase(std::remove(list.begin(), list.end(), w.Handle), list.end());
}

// Runs once per window, guarded by Mirrored. The surface is ensured before the back end creates
// the native window.
void MirrorTopLevel(Window& w) {
  if (!w.TopLevel() || w.Mirrored) return;
  EnsureSurface(w);
  Backend().CreateWindow(w.Handle, BackendParams(w));
  w.Mirrored = true;
}

// The area a window covered in its top-level surface, exposed again (the
// window moved away or was hidden).
void ExposeWhereWindowWas(Window& w, const TRect& outerInSurface) {
  // Nothing to expose when the window is its own top-level window or its chain is broken. The area
  // is given in top-level surface coordinates.
  Window* top = TopLevelOf(&w);
  if (top == nullptr || top == &w) return;
  ExposeSurfaceArea(*top, TRegion(outerInSurface));
}

// The window's outer rectangle placed at its surface origin.
TRect OuterInSurface(const Window& w) {
  TPoint o = SurfaceOrigin(w);
  return Bounds(o.X, o.Y, w.Bounds.Width(), w.Bounds.Height());
}

namespace {

// Clears every global reference to the window: its timers, hooks, capture (the back end's capture
// is released too), focus and last-pressed window. Posted messages stay queued and are dropped
// later by PeekMessage, because IsWindow fails for them.
void DropWindowState(Window& w) {
  auto& s = S();
  s.Timers.erase(std::remove_if(s.Timers.begin(), s.Timers.end(), [&](const Timer& t) { return t.Window == w.Handle; }),
                 s.Timers.end());
  w.Hooks.clear();
  if (s.Capture == w.Handle) {
    s.Capture = 0;
    if (s.Backend) s.Backend->SetCapture(0);
  }
  if (s.Focus == w.Handle) s.Focus = 0;
  if (s.LastDownWindow == w.Handle) s.LastDownWindow = 0;
}

// The Destroying guard stops re-entry, for example a WM_DESTROY handler calling DestroyWindow on
// the same window. Order: owned top-level windows, WM_DESTROY, children, WM_NCDESTROY, then state
// teardown. Destroyed is set only after WM_NCDESTROY, because Deliver stops once it is set.
void DestroyTree(const WindowPtr& w) {
  if (w->Destroyed || w->Destroying) return;
  w->Destroying = true;
  auto& s = S();
  // Owned top-level windows go first.
  if (w->TopLevel()) {
    // Owned windows are collected first because each recursive destruction unlinks them from
    // TopLevels while it runs.
    std::vector<HWND> owned;
    for (HWND h : s.TopLevels)
      if (Window* o = FindRaw(h); o && o->Owner == w->Handle) owned.push_back(h);
    for (HWND h : owned)
      if (WindowPtr o = Find(h)) DestroyTree(o);
  }
  if (s.Focus == w->Handle) s.Focus = 0;
  SendTo(w, WM_DESTROY);
  // A copy, because each child's Unlink edits this list. Children are destroyed from the end of
  // the list, the top of their z-order, downward.
  std::vector<HWND> children = w->Children;
  for (auto it = children.rbegin(); it != children.rend(); ++it)
    if (WindowPtr c = Find(*it)) DestroyTree(c);
  SendTo(w, WM_NCDESTROY);
  DropWindowState(*w);
  w->Destroyed = true;
  if (w->TopLevel() && w->Mirrored && s.Backend) s.Backend->DestroyWindow(w->Handle);
  // Message-only windows were never linked into any sibling list.
  if (!w->MessageOnly) Unlink(*w);
  // Drops the registry's reference. The caller's WindowPtr keeps the record alive until it
  // returns.
  s.Windows.erase(w->Handle);
  if (s.Active == w->Handle) s.Active = 0;
  if (s.LastActive == w->Handle) s.LastActive = 0;
}

}  // namespace

// Prefers the owner of the departing window when it is visible, enabled and not minimized.
// Otherwise it scans from the top of the z-order, skipping `except` and unowned untitled tool
// windows. If nothing qualifies, activation is cleared.
void ActivateNextTopLevel(HWND except) {
  auto& s = S();
  Window* ex = FindRaw(except);
  // The owner first, then the topmost visible enabled window.
  if (ex && ex->Owner) {
    Window* o = FindRaw(ex->Owner);
    if (o && (o->Style & WS_VISIBLE) && !(o->Style & WS_DISABLED) && !(o->Style & WS_MINIMIZE)) {
      SetActiveWindow(o->Handle);
      return;
    }
  }
  for (auto it = s.TopLevels.rbegin(); it != s.TopLevels.rend(); ++it) {
    if (*it == except) continue;
    Window* w = FindRaw(*it);
    if (w && (w->Style & WS_VISIBLE) && !(w->Style & WS_DISABLED) && !(w->Style & (WS_MINIMIZE)) &&
        !(w->ExStyle & WS_EX_TOOLWINDOW && w->Owner == 0 && w->Text.empty())) {
      SetActiveWindow(w->Handle);
      return;
    }
  }
  SetActiveWindow(0);
}

}  // namespace wm

using namespace wm;

// ---------------------------------------------------------------------------
// Creation and destruction.

HWND CreateWindowHandle(const TCreateWindowParams& params) {
  // Handles advance by 4 and are never reused, so a stale handle never names a newer window.
  auto& s = S();
  bool child = (params.Style & WS_CHILD) != 0;
  WindowPtr parent;
  if (child) {
    parent = Find(params.Parent);
    // A child needs a live parent that is not being torn down. Otherwise the new child would be
    // linked into a dying tree.
    if (!parent || parent->Destroying) throw EInvalidOperation("Cannot create a child window without a parent window");
  }
  auto w = std::make_shared<Window>();
  w->Handle = s.NextHandle;
  s.NextHandle += 4;
  w->ClassName = params.ClassName;
  w->Text = params.Caption;
  w->Style = params.Style;
  w->ExStyle = params.ExStyle;
  w->Bounds = Bounds(params.X, params.Y, std::max(0, params.Width), std::max(0, params.Height));
  w->RestoreBounds = w->Bounds;
  w->Proc = params.Proc;
  w->Object = params.Object;
  w->DoubleClicks = params.DoubleClicks;
  if (child)
    w->Parent = params.Parent;
  else
    w->Owner = Find(params.Parent) ? params.Parent : 0;
  // The window is registered and linked before WM_NCCREATE, so handlers can already look it up and
  // query it by handle.
  s.Windows[w->Handle] = w;
  if (params.HandleOut != nullptr) *params.HandleOut = w->Handle;
  if (child)
    parent->Children.push_back(w->Handle);
  else
    PlaceTopLevel(w->Handle, true);

  HWND handle = w->Handle;
  TMessage nc{WM_NCCREATE, 0, 0, 0};
  Deliver(w, nc, w->LastHookId + 1);
  TMessage create{WM_CREATE, 0, 0, 0};
  // WM_CREATE is skipped when WM_NCCREATE returned -1 or destroyed the window. A procedure that
  // leaves Result at 0 still lets creation go on, since only -1 refuses.
  if (!w->Destroyed && nc.Result != -1) Deliver(w, create, w->LastHookId + 1);
  if (w->Destroyed || nc.Result == -1 || create.Result == -1) {
    // A refused window is torn down through DestroyWindow, so WM_DESTROY and WM_NCDESTROY still
    // reach it before the exception.
    if (!w->Destroyed) DestroyWindow(handle);
    throw EOutOfResources("Error creating window of class " + params.ClassName);
  }
  // Only a successfully created top-level window gets a back end window.
  if (w->TopLevel()) MirrorTopLevel(*w);
  TRect client = ClientRectInWindow(*w);
  // The initial WM_SIZE carries the client size. WM_MOVE carries the client origin in parent (or
  // screen) coordinates.
  SendTo(w, WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.Width(), client.Height()));
  if (!w->Destroyed) {
    TPoint origin = w->Child() ? TPoint{w->Bounds.Left + client.Left, w->Bounds.Top + client.Top}
                               : TPoint{w->Bounds.Left + client.Left, w->Bounds.Top + client.Top};
    SendTo(w, WM_MOVE, 0, MAKELPARAM(origin.X, origin.Y));
  }
  // A WM_SIZE or WM_MOVE handler may have destroyed the window; then 0 is returned.
  if (w->Destroyed) return 0;
  if (w->Style & WS_VISIBLE) {
    // The visible bit is cleared first so ShowWindow is asked to turn a hidden window into a shown
    // one, rather than finding it already visible.
    w->Style &= ~WS_VISIBLE;
    ShowWindow(handle, SW_SHOW);
  }
  return handle;
}

bool DestroyWindow(HWND window) {
  WindowPtr w = Find(window);
  // Returns false for stale handles and for windows already being destroyed, which makes nested
  // calls harmless.
  if (!w || w->Destroying) return false;
  auto& s = S();
  bool wasActive = false;
  if (!w->MessageOnly) {
    // A visible child's area is exposed in its top-level surface before the record goes. A
    // mirrored top-level window is hidden in the back end first.
    if (w->Style & WS_VISIBLE) {
      if (w->Child())
        ExposeWhereWindowWas(*w, OuterInSurface(*w));
      else if (w->Mirrored && s.Backend)
        s.Backend->ShowWindow(w->Handle, false);
    }
    HWND top = w->TopLevel() ? w->Handle : 0;
    // Read before DestroyTree, which clears Active.
    wasActive = top != 0 && s.Active == top;
  }
  // The focus leaves a window that goes (and with it its children).
  if (s.Focus != 0 && (s.Focus == window || IsChild(window, s.Focus))) s.Focus = 0;
  // Focus was cleared above while IsChild could still walk the intact tree.
  DestroyTree(w);
  if (wasActive) {
    s.Active = 0;
    ActivateNextTopLevel(window);
  }
  return true;
}

// Destroyed also covers records still held by a caller during teardown.
bool IsWindow(HWND window) {
  Window* w = FindRaw(window);
  return w != nullptr && !w->Destroyed;
}

TObject* GetWindowObject(HWND window) {
  Window* w = FindRaw(window);
  return w ? w->Object : nullptr;
}

// A message-only window: no parent, no sibling list, no back end window and no creation messages.
// It shares the handle counter with normal windows.
HWND AllocateHWnd(TWndMethod method) {
  auto& s = S();
  auto w = std::make_shared<Window>();
  w->Handle = s.NextHandle;
  s.NextHandle += 4;
  w->ClassName = "TPUtilWindow";
  w->MessageOnly = true;
  w->Proc = std::move(method);
  s.Windows[w->Handle] = w;
  return w->Handle;
}

void DeallocateHWnd(HWND window) {
  WindowPtr w = Find(window);
  if (!w) return;
  // Nothing more is delivered to the method, not even WM_DESTROY: its object
  // is usually being destroyed.
  w->Proc = nullptr;
  // Hooks go too, so the teardown messages reach nobody and fall to default processing.
  w->Hooks.clear();
  DestroyWindow(window);
}

// The limits proposed to a window before WM_GETMINMAXINFO lets it change
// them: maximized over `area` (the screen, or the parent's client area) with
// the frame just outside it and the caption inside, and the tracking limits.
TMinMaxInfo wm::ProposedMinMaxInfo(const Window& w, const TRect& area) {
  // The maximized size is the area grown by the frame on each side. Captioned windows get a
  // minimum tracking width of 112 and a height equal to their frame. Example: thick frame plus
  // caption gives insets of top 23 and bottom 4, so the minimum is 112x27.
  TRect screen = Backend().ScreenRect();
  TRect in = Insets(w);
  TMinMaxInfo info;
  info.ptMaxSize = {area.Width() + in.Left + in.Right, area.Height() + in.Left + in.Bottom};
  info.ptMaxPosition = {area.Left - in.Left, area.Top - in.Left};
  info.ptMinTrackSize = {(w.Style & WS_CAPTION) == WS_CAPTION ? 112 : 0,
                         (w.Style & WS_CAPTION) == WS_CAPTION ? in.Top + in.Bottom : 0};
  info.ptMaxTrackSize = {screen.Width() + 2 * in.Left + 8, screen.Height() + in.Top + in.Bottom + 8};
  return info;
}

LRESULT DefWindowProc(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam) {
  WindowPtr w = Find(window);
  // A stale handle gets 0 for every message.
  if (!w) return 0;
  switch (message) {
    case WM_NCCREATE:
      // 1 lets CreateWindowHandle go on to WM_CREATE.
      return 1;
    case WM_CLOSE:
      DestroyWindow(window);
      return 0;
    case WM_SYSCOMMAND:
      // The low four bits of a system command are masked off before the command is compared.
      switch (wParam & 0xFFF0) {
        case SC_CLOSE: return SendMessage(window, WM_CLOSE);
        case SC_MINIMIZE: ShowWindow(window, SW_MINIMIZE); return 0;
        case SC_MAXIMIZE: ShowWindow(window, SW_MAXIMIZE); return 0;
        case SC_RESTORE: ShowWindow(window, SW_RESTORE); return 0;
        case SC_MOVE: RunSizeMoveLoop(window, HTCAPTION); return 0;
        case SC_SIZE:
          // The low bits name the edge or corner, in the order of the frame zones.
          if ((wParam & 0xF) >= 1 && (wParam & 0xF) <= 8) RunSizeMoveLoop(window, HTLEFT - 1 + (wParam & 0xF));
          return 0;
      }
      return 0;
    case WM_SETTEXT:
      w->Text = lParam ? reinterpret_cast<const char*>(lParam) : "";
      // A title change that the back end itself reported is not pushed back to it.
      if (w->TopLevel() && w->Mirrored && !S().FromBackend) Backend().SetWindowTitle(window, w->Text);
      InvalidateFrame(window);
      return 1;
    case WM_GETTEXTLENGTH:
      return static_cast<LRESULT>(w->Text.size());
    case WM_GETTEXT: {
      // WParam: buffer size in bytes including the terminating zero.
      if (wParam == 0 || lParam == 0) return 0;
      // Example: wParam 5 and text "Hello world" copy "Hell" plus the terminating zero and return
      // 4.
      size_t n = std::min<size_t>(w->Text.size(), wParam - 1);
      char* buffer = reinterpret_cast<char*>(lParam);
      w->Text.copy(buffer, n);
      buffer[n] = '\0';
      return static_cast<LRESULT>(n);
    }
    case WM_ERASEBKGND:
      return 0;
    case WM_PAINT: {
      if (wParam != 0) return 0;  // painting into a given context: nothing to validate
      TPaintStruct ps;
      // Runs the BeginPaint/EndPaint pair with nothing drawn in between, for windows whose
      // procedure does not paint.
      BeginPaint(window, ps);
      EndPaint(window, ps);
      return 0;
    }
    case WM_NCPAINT: {
      HDC dc = GetWindowDC(window);
      // If no window context is available, the frame is left undrawn.
      if (dc) {
        DrawFrame(*w, *DeviceContext(dc));
        ReleaseDC(window, dc);
      }
      return 0;
    }
    case WM_NCACTIVATE:
      InvalidateFrame(window);
      return 1;
    case WM_ACTIVATE:
      // On activation of a window that is not minimized, focus moves to the window unless it is
      // already on the window or inside it, so a focused child keeps the focus.
      if (LOWORD(wParam) != WA_INACTIVE && !(w->Style & WS_MINIMIZE)) {
        HWND focus = GetFocus();
        if (focus != window && !IsChild(window, focus)) SetFocus(window);
      }
      return 0;
    case WM_MOUSEACTIVATE:
      return 1;  // MA_ACTIVATE
    case WM_SETCURSOR: {
      // The parent may decide first.
      if (w->Child() && w->Parent) {
        // A nonzero answer from the parent means the parent set the cursor, so the child stops
        // here.
        if (SendMessage(w->Parent, WM_SETCURSOR, wParam, lParam) != 0) return 1;
      }
      // The hit-test code is the signed low word of lParam. Only the client area resets the
      // top-level window's back end cursor to the default.
      if (static_cast<int16_t>(LOWORD(static_cast<uintptr_t>(lParam))) == HTCLIENT) {
        Window* top = TopLevelOf(w.get());
        if (top && top->Mirrored) Backend().SetCursor(top->Handle, TBackendCursor{});
      }
      return 0;
    }
    case WM_NCHITTEST: {
      TPoint p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      TPoint o = ScreenOrigin(*w);
      // The screen point made relative to the window's outer corner.
      int32_t x = p.X - o.X, y = p.Y - o.Y;
      if (x < 0 || y < 0 || x >= w->Bounds.Width() || y >= w->Bounds.Height()) return HTNOWHERE;
      TRect client = ClientRectInWindow(*w);
      if (x >= client.Left && x < client.Right && y >= client.Top && y < client.Bottom) return HTCLIENT;
      TRect in = Insets(*w);
      // Scroll bars are 16-pixel strips beside and below the client area, matching Insets.
      if ((w->Style & WS_VSCROLL) && x >= client.Right && x < client.Right + 16 && y >= client.Top && y < client.Bottom)
        return HTVSCROLL;
      if ((w->Style & WS_HSCROLL) && y >= client.Bottom && y < client.Bottom + 16 && x >= client.Left && x < client.Right)
        return HTHSCROLL;
      // The frame width alone, without the client edge. Example: thick frame plus client edge
      // gives in.Left 6 and frame 4.
      int32_t frame = in.Left - ((w->ExStyle & WS_EX_CLIENTEDGE) ? 2 : 0);
      bool sizable = (w->Style & WS_THICKFRAME) != 0;
      if (sizable && frame > 0) {
        bool left = x < frame, right = x >= w->Bounds.Width() - frame;
        bool top = y < frame, bottom = y >= w->Bounds.Height() - frame;
        if (top && left) return HTTOPLEFT;
        if (top && right) return HTTOPRIGHT;
        if (bottom && left) return HTBOTTOMLEFT;
        if (bottom && right) return HTBOTTOMRIGHT;
        if (left) return HTLEFT;
        if (right) return HTRIGHT;
        if (top) return HTTOP;
        if (bottom) return HTBOTTOM;
      }
      if ((w->Style & WS_CAPTION) == WS_CAPTION) {
        // Example: a 200-wide window with frame 4 and a normal caption has the band at y 4..22 and
        // buttons 15 wide. Close starts at x 179, the system menu ends before x 21, and everything
        // between is HTCAPTION.
        int32_t capTop = frame, capBottom = frame + ((w->ExStyle & WS_EX_TOOLWINDOW) ? 16 : 19);
        if (y >= capTop && y < capBottom) {
          int32_t button = capBottom - capTop - 4;
          if ((w->Style & WS_SYSMENU) && x >= w->Bounds.Width() - frame - 2 - button) return HTCLOSE;
          if ((w->Style & WS_SYSMENU) && x < frame + 2 + button) return HTSYSMENU;
          return HTCAPTION;
        }
        if (w->HasMenu && y >= capBottom && y < capBottom + 19) return HTMENU;
      } else if (w->HasMenu && y >= frame && y < frame + 19) {
        return HTMENU;
      }
      return HTBORDER;
    }
    case WM_NCLBUTTONDOWN: {
      // Posted rather than sent, so the close runs from the queue and not inside the button-down
      // handling.
      if (wParam == HTCLOSE) PostMessage(window, WM_SYSCOMMAND, SC_CLOSE);
      if ((w->Style & WS_THICKFRAME) && static_cast<LRESULT>(wParam) >= HTLEFT &&
          static_cast<LRESULT>(wParam) <= HTBOTTOMRIGHT) {
        SendMessage(window, WM_SYSCOMMAND, SC_SIZE + (wParam - HTLEFT + 1), lParam);
        return 0;
      }
      if (wParam == HTVSCROLL || wParam == HTHSCROLL) {
        // Arrow boxes step a line, the track beside the thumb a page.
        bool vertical = wParam == HTVSCROLL;
        TPoint o = ScreenOrigin(*w);
        TRect client = ClientRectInWindow(*w);
        // `along` is the click's offset from the start of the bar, which spans the client width or
        // height. Two 16-pixel arrow boxes leave `track` for the thumb.
        int32_t along = vertical ? GET_Y_LPARAM(lParam) - o.Y - client.Top : GET_X_LPARAM(lParam) - o.X - client.Left;
        int32_t length = vertical ? client.Height() : client.Width();
        const TScrollInfo& bar = w->Bars[vertical ? 1 : 0];
        int32_t track = std::max(0, length - 32);
        int32_t span = std::max(1, bar.nMax - bar.nMin);
        // Example: length 132, range 0..100, position 50 give track 100 and thumb 66. Offset 10
        // gives SB_LINEUP, 120 SB_LINEDOWN, 40 SB_PAGEUP, 80 SB_PAGEDOWN and 70 SB_THUMBPOSITION.
        int32_t thumb = 16 + static_cast<int32_t>(int64_t(track) * (bar.nPos - bar.nMin) / span);
        uint16_t code = along < 16 ? SB_LINEUP : along >= length - 16 ? SB_LINEDOWN : along < thumb ? SB_PAGEUP
                        : along > thumb + 8 ? SB_PAGEDOWN : SB_THUMBPOSITION;
        int32_t pos = bar.nPos;
        SendMessage(window, vertical ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(code, pos), 0);
        // SB_ENDSCROLL follows only if the first scroll message did not destroy the window.
        if (IsWindow(window)) SendMessage(window, vertical ? WM_VSCROLL : WM_HSCROLL, SB_ENDSCROLL, 0);
      }
      return 0;
    }
    case WM_WINDOWPOSCHANGING: {
      auto* pos = reinterpret_cast<TWindowPos*>(lParam);
      // Only size changes of top-level windows are limited. WM_GETMINMAXINFO may change the
      // proposed limits first.
      if (pos && !(pos->flags & SWP_NOSIZE) && w->TopLevel()) {
        TMinMaxInfo info = ProposedMinMaxInfo(*w, Backend().ScreenRect());
        SendMessage(window, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
        // The upper bound is raised to at least the lower one, because std::clamp requires lo <=
        // hi.
        pos->cx = std::clamp(pos->cx, info.ptMinTrackSize.x, std::max(info.ptMinTrackSize.x, info.ptMaxTrackSize.x));
        pos->cy = std::clamp(pos->cy, info.ptMinTrackSize.y, std::max(info.ptMinTrackSize.y, info.ptMaxTrackSize.y));
      }
      return 0;
    }
    case WM_WINDOWPOSCHANGED: {
      auto* pos = reinterpret_cast<TWindowPos*>(lParam);
      if (pos == nullptr) return 0;
      // The client rectangle is read once, before WM_SIZE handlers run.
      TRect client = ClientRectInWindow(*w);
      if (!(pos->flags & SWP_NOSIZE)) {
        // The size kind follows the style bits: maximized first, then minimized, else restored.
        uint32_t kind = (w->Style & WS_MAXIMIZE) ? SIZE_MAXIMIZED : (w->Style & WS_MINIMIZE) ? SIZE_MINIMIZED : SIZE_RESTORED;
        SendMessage(window, WM_SIZE, kind, MAKELPARAM(client.Width(), client.Height()));
      }
      if (!(pos->flags & SWP_NOMOVE) && IsWindow(window))
        SendMessage(window, WM_MOVE, 0, MAKELPARAM(w->Bounds.Left + client.Left, w->Bounds.Top + client.Top));
      return 0;
    }
    case WM_GETDLGCODE:
      return 0;
    case WM_MDIACTIVATE:
      return 0;
    default:
      return 0;
  }
}

// ---------------------------------------------------------------------------
// Messages.

LRESULT SendMessage(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam) {
  TMessage m{message, wParam, lParam, 0};
  return SendMessage(window, m);
}

LRESULT SendMessage(HWND window, TMessage& message) {
  WindowPtr w = Find(window);
  // Stale and destroyed windows get 0 without any hook running.
  if (!w || w->Destroyed) return 0;
  Deliver(w, message, w->LastHookId + 1);
  // The message is passed by reference, so the Result set by a hook or the procedure is what comes
  // back.
  return message.Result;
}

bool PostMessage(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam) {
  // Handle 0 is accepted: it queues a thread message that PeekMessage returns with hwnd 0.
  if (window != 0 && !IsWindow(window)) return false;
  auto& s = S();
  Queued q;
  q.Msg.hwnd = window;
  q.Msg.message = message;
  q.Msg.wParam = wParam;
  q.Msg.lParam = lParam;
  q.Msg.time = GetTickCount64();
  q.Msg.pt = s.Cursor;
  s.Queue.push_back(std::move(q));
  // Wakes a back end that may be waiting, so the message is seen without waiting for input.
  if (s.Backend) s.Backend->Wake();
  return true;
}

void PostQuitMessage(int exitCode) {
  // Only a flag, not a queue entry. WM_QUIT is therefore reported after the queue has no posted or
  // input messages left, and a second call only replaces the code.
  S().QuitPosted = true;
  S().QuitCode = exitCode;
}


bool MessagesWaiting() {
  auto& s = S();
  for (const Queued& q : s.Queue)
    if (q.Type != Queued::Posted || q.Msg.hwnd == 0 || IsWindow(q.Msg.hwnd)) return true;
  return s.QuitPosted;
}

// Counts every queue entry, including input and messages of windows that are gone.
int PostedMessageCount() { return static_cast<int>(S().Queue.size()); }

bool PeekMessage(TMsg& msg, HWND filter, bool remove) {
  auto& s = S();
  // What the person did meanwhile joins the queue first (without waiting).
  if (remove && s.Backend && !s.Pumping) {
    s.Pumping = true;
    try {
      s.Backend->PumpEvents(WindowManagerSink(), 0);
    } catch (...) {
      s.Pumping = false;
      throw;
    }
    s.Pumping = false;
  }
  for (size_t i = 0; i < s.Queue.size();) {
    Queued& q = s.Queue[i];
    if (q.Type == Queued::Posted) {
      if (q.Msg.hwnd != 0 && !IsWindow(q.Msg.hwnd)) {
        // Its window is gone: dropped.
        s.Queue.erase(s.Queue.begin() + static_cast<std::ptrdiff_t>(i));
        continue;
      }
      // The filter applies to posted messages only. A message for a descendant of the filter
      // window also matches.
      if (filter != 0 && q.Msg.hwnd != filter && !IsChild(filter, q.Msg.hwnd)) {
        ++i;
        continue;
      }
      msg = q.Msg;
      if (remove) s.Queue.erase(s.Queue.begin() + static_cast<std::ptrdiff_t>(i));
      return true;
    }
    // Raw input is routed when it is taken, so capture and focus set by the
    // messages before it are in effect.
    if (!remove) {
      msg = q.Msg;
      return true;
    }
    Queued taken = std::move(q);
    s.Queue.erase(s.Queue.begin() + static_cast<std::ptrdiff_t>(i));
    // The input entry is erased before routing, and i stays put. When routing yields nothing, the
    // loop goes on with the entry that moved into slot i.
    if (RouteInput(taken, msg)) return true;
  }
  if (s.QuitPosted) {
    msg = TMsg{};
    msg.message = WM_QUIT;
    msg.wParam = static_cast<WPARAM>(s.QuitCode);
    if (remove) s.QuitPosted = false;
    return true;
  }
  // The paint pass runs inside PeekMessage. The caller only sees a WM_PAINT with hwnd 0.
  if (PaintPending()) {
    msg = TMsg{};
    msg.message = WM_PAINT;
    if (remove) PaintPendingWindows();
    return true;
  }
  uint64_t now = GetTickCount64();
  if (remove) return TakeDueTimer(now, msg);
  uint64_t due;
  // When only peeking, a due timer is reported as a bare WM_TIMER with no window or id, and
  // nothing is rescheduled.
  if (NextTimerDue(due) && due <= now) {
    msg = TMsg{};
    msg.message = WM_TIMER;
    return true;
  }
  return false;
}


LRESULT DispatchMessage(const TMsg& msg) {
  if (msg.message == WM_TIMER && msg.lParam != 0) {
    // A timer with a callback: lParam carries its sequence; the callback is looked up.
    auto& s = S();
    // The callback is found by window and id. If the timer was killed meanwhile, a window timer
    // falls through to ordinary delivery.
    for (const Timer& t : s.Timers) {
      if (t.Window == msg.hwnd && t.Id == msg.wParam && t.Proc) {
        TTimerProc proc = t.Proc;
        proc(msg.hwnd, WM_TIMER, msg.wParam, static_cast<uint32_t>(msg.time));
        return 0;
      }
    }
    // A thread message has no window to deliver to.
    if (msg.hwnd == 0) return 0;
  }
  if (msg.hwnd == 0) return 0;
  return SendMessage(msg.hwnd, msg.message, msg.wParam, msg.lParam);
}

int AddWindowHook(HWND window, TWindowHook hook) {
  WindowPtr w = Find(window);
  if (!w || !hook) return 0;
  // Ids grow per window and are never reused, so the newest hook has the highest id and runs
  // first.
  int id = ++w->LastHookId;
  w->Hooks.emplace(id, std::move(hook));
  return id;
}

void RemoveWindowHook(HWND window, int hookId) {
  // Only the map entry goes. A hook currently running finishes, because Deliver holds a copy.
  if (Window* w = FindRaw(window)) w->Hooks.erase(hookId);
}

void CallNextWindowHook(HWND window, int hookId, TMessage& message) {
  WindowPtr w = Find(window);
  // Starts below hookId: the hooks added before it, then the procedure.
  if (w) Deliver(w, message, hookId);
}

// ---------------------------------------------------------------------------
// Timers.

uintptr_t SetTimer(HWND window, uintptr_t id, uint32_t elapse, TTimerProc proc) {
  auto& s = S();
  if (window != 0 && !IsWindow(window)) return 0;
  // A thread timer keeps its id only if that id names an existing thread timer. Otherwise it gets
  // a fresh one, so 0 or an unknown id never clashes.
  if (window == 0) {
    if (id == 0 || std::none_of(s.Timers.begin(), s.Timers.end(), [&](const Timer& t) { return t.Window == 0 && t.Id == id; }))
      id = ++s.NextThreadTimerId;
  }
  // Example: an elapse of 0 becomes 10 ms.
  elapse = std::max<uint32_t>(elapse, 10);  // the classic minimum
  uint64_t now = GetTickCount64();
  for (Timer& t : s.Timers) {
    // Restarting an existing timer counts from now and gives it a new sequence. The callback is
    // replaced, even by an empty one.
    if (t.Window == window && t.Id == id) {
      t.Elapse = elapse;
      t.Due = now + elapse;
      t.Sequence = ++s.TimerSequence;
      t.Proc = proc;
      return id;
    }
  }
  Timer t;
  t.Window = window;
  t.Id = id;
  t.Elapse = elapse;
  t.Due = now + elapse;
  t.Sequence = ++s.TimerSequence;
  t.Proc = proc;
  s.Timers.push_back(t);
  // Wakes the back end so a wait can be shortened to the new deadline.
  if (s.Backend) s.Backend->Wake();
  return id == 0 ? 1 : id;
}

bool KillTimer(HWND window, uintptr_t id) {
  auto& s = S();
  // Matches window and id exactly. Killing a missing timer returns false.
  auto it = std::find_if(s.Timers.begin(), s.Timers.end(), [&](const Timer& t) { return t.Window == window && t.Id == id; });
  if (it == s.Timers.end()) return false;
  s.Timers.erase(it);
  return true;
}

bool NextTimerDue(uint64_t& tick) {
  auto& s = S();
  bool any = false;
  for (const Timer& t : s.Timers) {
    // Timers of dead windows are skipped here but only removed by TakeDueTimer. `tick` is left
    // untouched when nothing is pending.
    if (t.Window != 0 && !IsWindow(t.Window)) continue;
    if (!any || t.Due < tick) tick = t.Due;
    any = true;
  }
  return any;
}

bool TakeDueTimer(uint64_t tick, TMsg& msg) {
  auto& s = S();
  // Timers of windows that are gone are dropped.
  s.Timers.erase(std::remove_if(s.Timers.begin(), s.Timers.end(),
                                [](const Timer& t) { return t.Window != 0 && !IsWindow(t.Window); }),
                 s.Timers.end());
  Timer* best = nullptr;
  for (Timer& t : s.Timers) {
    if (t.Due > tick) continue;
    // Earliest Due wins. Among equal Due values, the lower sequence, set or fired earlier, goes
    // first.
    if (best == nullptr || t.Due < best->Due || (t.Due == best->Due && t.Sequence < best->Sequence)) best = &t;
  }
  if (best == nullptr) return false;
  msg = TMsg{};
  msg.hwnd = best->Window;
  msg.message = WM_TIMER;
  msg.wParam = best->Id;
  // A nonzero lParam tells DispatchMessage to look for a callback.
  msg.lParam = best->Proc ? 1 : 0;
  msg.time = std::max(best->Due, GetTickCount64());
  msg.pt = s.Cursor;
  // Next expiry from the time it fires: a late timer does not catch up.
  uint64_t now = std::max(tick, best->Due);
  if (CurrentVirtualClock() != nullptr) now = best->Due;
  best->Due = now + best->Elapse;
  // The new sequence puts the timer behind others due at the same tick, so timers with equal
  // deadlines take turns.
  best->Sequence = ++s.TimerSequence;
  return true;
}

}  // namespace plat
