// The window manager: window records, message delivery and the queue, timers,
// geometry, visibility, text, focus, capture and activation. Painting lives in
// WindowPaint.cpp and input routing in WindowInput.cpp.
#include "platform/ui/WindowManager.h"

#include <algorithm>

#include "platform/backends/Backend.h"
#include "platform/core/Clock.h"
#include "platform/core/Exceptions.h"
#include "platform/ui/WindowManagerPrivate.h"

namespace plat {

namespace wm {

State& S() {
  // Lives for the whole process: windows may still be destroyed by static
  // destructors of other modules.
  static State* state = new State();
  return *state;
}

WindowPtr Find(HWND window) {
  if (window == 0) return nullptr;
  auto& windows = S().Windows;
  auto it = windows.find(window);
  return it == windows.end() ? nullptr : it->second;
}

Window* FindRaw(HWND window) {
  if (window == 0) return nullptr;
  auto& windows = S().Windows;
  auto it = windows.find(window);
  return it == windows.end() ? nullptr : it->second.get();
}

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
  if (w->Destroyed) return;
  TWndMethod proc = w->Proc;
  if (proc)
    proc(message);
  else
    message.Result = DefWindowProc(w->Handle, message.Msg, message.WParam, message.LParam);
}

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
  if ((w.Style & WS_CAPTION) == WS_CAPTION) top += (w.ExStyle & WS_EX_TOOLWINDOW) ? 16 : 19;
  if (w.HasMenu) top += 19;
  int32_t right = frame + edge + ((w.Style & WS_VSCROLL) ? 16 : 0);
  int32_t bottom = frame + edge + ((w.Style & WS_HSCROLL) ? 16 : 0);
  return {frame + edge, top, right, bottom};
}

TRect ClientRectInWindow(const Window& w) {
  TRect in = Insets(w);
  int32_t width = std::max(0, w.Bounds.Width() - in.Left - in.Right);
  int32_t height = std::max(0, w.Bounds.Height() - in.Top - in.Bottom);
  return {in.Left, in.Top, in.Left + width, in.Top + height};
}

TPoint ScreenOrigin(const Window& w) {
  if (!w.Child()) return w.Bounds.TopLeft();
  Window* parent = FindRaw(w.Parent);
  if (parent == nullptr) return w.Bounds.TopLeft();
  TPoint p = ScreenOrigin(*parent);
  TRect client = ClientRectInWindow(*parent);
  return {p.X + client.Left + w.Bounds.Left, p.Y + client.Top + w.Bounds.Top};
}

TPoint SurfaceOrigin(const Window& w) {
  if (!w.Child()) return {0, 0};
  Window* parent = FindRaw(w.Parent);
  if (parent == nullptr) return {0, 0};
  TPoint p = SurfaceOrigin(*parent);
  TRect client = ClientRectInWindow(*parent);
  return {p.X + client.Left + w.Bounds.Left, p.Y + client.Top + w.Bounds.Top};
}

TPoint ClientSurfaceOrigin(const Window& w) {
  TPoint p = SurfaceOrigin(w);
  TRect client = ClientRectInWindow(w);
  return {p.X + client.Left, p.Y + client.Top};
}

Window* TopLevelOf(Window* w) {
  while (w != nullptr && w->Child()) w = FindRaw(w->Parent);
  return w;
}

bool VisibleChain(const Window& w) {
  const Window* p = &w;
  while (p != nullptr) {
    if (!(p->Style & WS_VISIBLE)) return false;
    if (!p->Child()) return true;
    p = FindRaw(p->Parent);
  }
  return false;
}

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

void SendTo(const WindowPtr& w, uint32_t msg, WPARAM wp = 0, LPARAM lp = 0) {
  TMessage m{msg, wp, lp, 0};
  Deliver(w, m, w->LastHookId + 1);
}

// Keeps topmost windows above the others.
void PlaceTopLevel(HWND handle, bool atTop) {
  auto& list = S().TopLevels;
  list.erase(std::remove(list.begin(), list.end(), handle), list.end());
  Window* w = FindRaw(handle);
  bool topmost = w && (w->ExStyle & WS_EX_TOPMOST);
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

TBackendWindowParams BackendParams(const Window& w) {
  TBackendWindowParams p;
  p.Bounds = w.Bounds;
  p.Title = w.Text;
  p.Style = w.Style;
  p.ExStyle = w.ExStyle;
  p.Owner = w.Owner;
  return p;
}

void MirrorTopLevel(Window& w) {
  if (!w.TopLevel() || w.Mirrored) return;
  EnsureSurface(w);
  Backend().CreateWindow(w.Handle, BackendParams(w));
  w.Mirrored = true;
}

// The area a window covered in its top-level surface, exposed again (the
// window moved away or was hidden).
void ExposeWhereWindowWas(Window& w, const TRect& outerInSurface) {
  Window* top = TopLevelOf(&w);
  if (top == nullptr || top == &w) return;
  ExposeSurfaceArea(*top, TRegion(outerInSurface));
}

TRect OuterInSurface(const Window& w) {
  TPoint o = SurfaceOrigin(w);
  return Bounds(o.X, o.Y, w.Bounds.Width(), w.Bounds.Height());
}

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

void DestroyTree(const WindowPtr& w) {
  if (w->Destroyed || w->Destroying) return;
  w->Destroying = true;
  auto& s = S();
  // Owned top-level windows go first.
  if (w->TopLevel()) {
    std::vector<HWND> owned;
    for (HWND h : s.TopLevels)
      if (Window* o = FindRaw(h); o && o->Owner == w->Handle) owned.push_back(h);
    for (HWND h : owned)
      if (WindowPtr o = Find(h)) DestroyTree(o);
  }
  if (s.Focus == w->Handle) s.Focus = 0;
  SendTo(w, WM_DESTROY);
  std::vector<HWND> children = w->Children;
  for (auto it = children.rbegin(); it != children.rend(); ++it)
    if (WindowPtr c = Find(*it)) DestroyTree(c);
  SendTo(w, WM_NCDESTROY);
  DropWindowState(*w);
  w->Destroyed = true;
  if (w->TopLevel() && w->Mirrored && s.Backend) s.Backend->DestroyWindow(w->Handle);
  if (!w->MessageOnly) Unlink(*w);
  s.Windows.erase(w->Handle);
  if (s.Active == w->Handle) s.Active = 0;
  if (s.LastActive == w->Handle) s.LastActive = 0;
}

}  // namespace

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
  auto& s = S();
  bool child = (params.Style & WS_CHILD) != 0;
  WindowPtr parent;
  if (child) {
    parent = Find(params.Parent);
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
  if (!w->Destroyed && nc.Result != -1) Deliver(w, create, w->LastHookId + 1);
  if (w->Destroyed || nc.Result == -1 || create.Result == -1) {
    if (!w->Destroyed) DestroyWindow(handle);
    throw EOutOfResources("Error creating window of class " + params.ClassName);
  }
  if (w->TopLevel()) MirrorTopLevel(*w);
  TRect client = ClientRectInWindow(*w);
  SendTo(w, WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.Width(), client.Height()));
  if (!w->Destroyed) {
    TPoint origin = w->Child() ? TPoint{w->Bounds.Left + client.Left, w->Bounds.Top + client.Top}
                               : TPoint{w->Bounds.Left + client.Left, w->Bounds.Top + client.Top};
    SendTo(w, WM_MOVE, 0, MAKELPARAM(origin.X, origin.Y));
  }
  if (w->Destroyed) return 0;
  if (w->Style & WS_VISIBLE) {
    w->Style &= ~WS_VISIBLE;
    ShowWindow(handle, SW_SHOW);
  }
  return handle;
}

bool DestroyWindow(HWND window) {
  WindowPtr w = Find(window);
  if (!w || w->Destroying) return false;
  auto& s = S();
  bool wasActive = false;
  if (!w->MessageOnly) {
    if (w->Style & WS_VISIBLE) {
      if (w->Child())
        ExposeWhereWindowWas(*w, OuterInSurface(*w));
      else if (w->Mirrored && s.Backend)
        s.Backend->ShowWindow(w->Handle, false);
    }
    HWND top = w->TopLevel() ? w->Handle : 0;
    wasActive = top != 0 && s.Active == top;
  }
  // The focus leaves a window that goes (and with it its children).
  if (s.Focus != 0 && (s.Focus == window || IsChild(window, s.Focus))) s.Focus = 0;
  DestroyTree(w);
  if (wasActive) {
    s.Active = 0;
    ActivateNextTopLevel(window);
  }
  return true;
}

bool IsWindow(HWND window) {
  Window* w = FindRaw(window);
  return w != nullptr && !w->Destroyed;
}

TObject* GetWindowObject(HWND window) {
  Window* w = FindRaw(window);
  return w ? w->Object : nullptr;
}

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
  w->Hooks.clear();
  DestroyWindow(window);
}

namespace {

// The limits proposed to a window before WM_GETMINMAXINFO lets it change
// them: maximized over `area` (the screen, or the parent's client area) with
// the frame just outside it and the caption inside, and the tracking limits.
TMinMaxInfo ProposedMinMaxInfo(const Window& w, const TRect& area) {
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

}  // namespace

LRESULT DefWindowProc(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam) {
  WindowPtr w = Find(window);
  if (!w) return 0;
  switch (message) {
    case WM_NCCREATE:
      return 1;
    case WM_CLOSE:
      DestroyWindow(window);
      return 0;
    case WM_SYSCOMMAND:
      switch (wParam & 0xFFF0) {
        case SC_CLOSE: return SendMessage(window, WM_CLOSE);
        case SC_MINIMIZE: ShowWindow(window, SW_MINIMIZE); return 0;
        case SC_MAXIMIZE: ShowWindow(window, SW_MAXIMIZE); return 0;
        case SC_RESTORE: ShowWindow(window, SW_RESTORE); return 0;
      }
      return 0;
    case WM_SETTEXT:
      w->Text = lParam ? reinterpret_cast<const char*>(lParam) : "";
      if (w->TopLevel() && w->Mirrored && !S().FromBackend) Backend().SetWindowTitle(window, w->Text);
      InvalidateFrame(window);
      return 1;
    case WM_GETTEXTLENGTH:
      return static_cast<LRESULT>(w->Text.size());
    case WM_GETTEXT: {
      // WParam: buffer size in bytes including the terminating zero.
      if (wParam == 0 || lParam == 0) return 0;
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
      BeginPaint(window, ps);
      EndPaint(window, ps);
      return 0;
    }
    case WM_NCPAINT: {
      HDC dc = GetWindowDC(window);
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
        if (SendMessage(w->Parent, WM_SETCURSOR, wParam, lParam) != 0) return 1;
      }
      if (static_cast<int16_t>(LOWORD(static_cast<uintptr_t>(lParam))) == HTCLIENT) {
        Window* top = TopLevelOf(w.get());
        if (top && top->Mirrored) Backend().SetCursor(top->Handle, TBackendCursor{});
      }
      return 0;
    }
    case WM_NCHITTEST: {
      TPoint p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      TPoint o = ScreenOrigin(*w);
      int32_t x = p.X - o.X, y = p.Y - o.Y;
      if (x < 0 || y < 0 || x >= w->Bounds.Width() || y >= w->Bounds.Height()) return HTNOWHERE;
      TRect client = ClientRectInWindow(*w);
      if (x >= client.Left && x < client.Right && y >= client.Top && y < client.Bottom) return HTCLIENT;
      TRect in = Insets(*w);
      if ((w->Style & WS_VSCROLL) && x >= client.Right && x < client.Right + 16 && y >= client.Top && y < client.Bottom)
        return HTVSCROLL;
      if ((w->Style & WS_HSCROLL) && y >= client.Bottom && y < client.Bottom + 16 && x >= client.Left && x < client.Right)
        return HTHSCROLL;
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
      if (wParam == HTCLOSE) PostMessage(window, WM_SYSCOMMAND, SC_CLOSE);
      if (wParam == HTVSCROLL || wParam == HTHSCROLL) {
        // Arrow boxes step a line, the track beside the thumb a page.
        bool vertical = wParam == HTVSCROLL;
        TPoint o = ScreenOrigin(*w);
        TRect client = ClientRectInWindow(*w);
        int32_t along = vertical ? GET_Y_LPARAM(lParam) - o.Y - client.Top : GET_X_LPARAM(lParam) - o.X - client.Left;
        int32_t length = vertical ? client.Height() : client.Width();
        const TScrollInfo& bar = w->Bars[vertical ? 1 : 0];
        int32_t track = std::max(0, length - 32);
        int32_t span = std::max(1, bar.nMax - bar.nMin);
        int32_t thumb = 16 + static_cast<int32_t>(int64_t(track) * (bar.nPos - bar.nMin) / span);
        uint16_t code = along < 16 ? SB_LINEUP : along >= length - 16 ? SB_LINEDOWN : along < thumb ? SB_PAGEUP
                        : along > thumb + 8 ? SB_PAGEDOWN : SB_THUMBPOSITION;
        int32_t pos = bar.nPos;
        SendMessage(window, vertical ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(code, pos), 0);
        if (IsWindow(window)) SendMessage(window, vertical ? WM_VSCROLL : WM_HSCROLL, SB_ENDSCROLL, 0);
      }
      return 0;
    }
    case WM_WINDOWPOSCHANGING: {
      auto* pos = reinterpret_cast<TWindowPos*>(lParam);
      if (pos && !(pos->flags & SWP_NOSIZE) && w->TopLevel()) {
        TMinMaxInfo info = ProposedMinMaxInfo(*w, Backend().ScreenRect());
        SendMessage(window, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
        pos->cx = std::clamp(pos->cx, info.ptMinTrackSize.x, std::max(info.ptMinTrackSize.x, info.ptMaxTrackSize.x));
        pos->cy = std::clamp(pos->cy, info.ptMinTrackSize.y, std::max(info.ptMinTrackSize.y, info.ptMaxTrackSize.y));
      }
      return 0;
    }
    case WM_WINDOWPOSCHANGED: {
      auto* pos = reinterpret_cast<TWindowPos*>(lParam);
      if (pos == nullptr) return 0;
      TRect client = ClientRectInWindow(*w);
      if (!(pos->flags & SWP_NOSIZE)) {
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
  if (!w || w->Destroyed) return 0;
  Deliver(w, message, w->LastHookId + 1);
  return message.Result;
}

bool PostMessage(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam) {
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
  if (s.Backend) s.Backend->Wake();
  return true;
}

void PostQuitMessage(int exitCode) {
  S().QuitPosted = true;
  S().QuitCode = exitCode;
}


bool MessagesWaiting() {
  auto& s = S();
  for (const Queued& q : s.Queue)
    if (q.Type != Queued::Posted || q.Msg.hwnd == 0 || IsWindow(q.Msg.hwnd)) return true;
  return s.QuitPosted;
}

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
    if (RouteInput(taken, msg)) return true;
  }
  if (s.QuitPosted) {
    msg = TMsg{};
    msg.message = WM_QUIT;
    msg.wParam = static_cast<WPARAM>(s.QuitCode);
    if (remove) s.QuitPosted = false;
    return true;
  }
  if (PaintPending()) {
    msg = TMsg{};
    msg.message = WM_PAINT;
    if (remove) PaintPendingWindows();
    return true;
  }
  uint64_t now = GetTickCount64();
  if (remove) return TakeDueTimer(now, msg);
  uint64_t due;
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
    for (const Timer& t : s.Timers) {
      if (t.Window == msg.hwnd && t.Id == msg.wParam && t.Proc) {
        TTimerProc proc = t.Proc;
        proc(msg.hwnd, WM_TIMER, msg.wParam, static_cast<uint32_t>(msg.time));
        return 0;
      }
    }
    if (msg.hwnd == 0) return 0;
  }
  if (msg.hwnd == 0) return 0;
  return SendMessage(msg.hwnd, msg.message, msg.wParam, msg.lParam);
}

int AddWindowHook(HWND window, TWindowHook hook) {
  WindowPtr w = Find(window);
  if (!w || !hook) return 0;
  int id = ++w->LastHookId;
  w->Hooks.emplace(id, std::move(hook));
  return id;
}

void RemoveWindowHook(HWND window, int hookId) {
  if (Window* w = FindRaw(window)) w->Hooks.erase(hookId);
}

void CallNextWindowHook(HWND window, int hookId, TMessage& message) {
  WindowPtr w = Find(window);
  if (w) Deliver(w, message, hookId);
}

// ---------------------------------------------------------------------------
// Timers.

uintptr_t SetTimer(HWND window, uintptr_t id, uint32_t elapse, TTimerProc proc) {
  auto& s = S();
  if (window != 0 && !IsWindow(window)) return 0;
  if (window == 0) {
    if (id == 0 || std::none_of(s.Timers.begin(), s.Timers.end(), [&](const Timer& t) { return t.Window == 0 && t.Id == id; }))
      id = ++s.NextThreadTimerId;
  }
  elapse = std::max<uint32_t>(elapse, 10);  // the classic minimum
  uint64_t now = GetTickCount64();
  for (Timer& t : s.Timers) {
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
  if (s.Backend) s.Backend->Wake();
  return id == 0 ? 1 : id;
}

bool KillTimer(HWND window, uintptr_t id) {
  auto& s = S();
  auto it = std::find_if(s.Timers.begin(), s.Timers.end(), [&](const Timer& t) { return t.Window == window && t.Id == id; });
  if (it == s.Timers.end()) return false;
  s.Timers.erase(it);
  return true;
}

bool NextTimerDue(uint64_t& tick) {
  auto& s = S();
  bool any = false;
  for (const Timer& t : s.Timers) {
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
    if (best == nullptr || t.Due < best->Due || (t.Due == best->Due && t.Sequence < best->Sequence)) best = &t;
  }
  if (best == nullptr) return false;
  msg = TMsg{};
  msg.hwnd = best->Window;
  msg.message = WM_TIMER;
  msg.wParam = best->Id;
  msg.lParam = best->Proc ? 1 : 0;
  msg.time = std::max(best->Due, GetTickCount64());
  msg.pt = s.Cursor;
  // Next expiry from the time it fires: a late timer does not catch up.
  uint64_t now = std::max(tick, best->Due);
  if (CurrentVirtualClock() != nullptr) now = best->Due;
  best->Due = now + best->Elapse;
  best->Sequence = ++s.TimerSequence;
  return true;
}

// ---------------------------------------------------------------------------
// Geometry, visibility, text.

bool SetWindowPos(HWND window, HWND insertAfter, int32_t x, int32_t y, int32_t cx, int32_t cy, uint32_t flags) {
  WindowPtr w = Find(window);
  if (!w || w->MessageOnly) return false;
  auto& s = S();
  TWindowPos pos;
  pos.hwnd = window;
  pos.hwndInsertAfter = insertAfter;
  pos.x = (flags & SWP_NOMOVE) ? w->Bounds.Left : x;
  pos.y = (flags & SWP_NOMOVE) ? w->Bounds.Top : y;
  pos.cx = (flags & SWP_NOSIZE) ? w->Bounds.Width() : std::max(0, cx);
  pos.cy = (flags & SWP_NOSIZE) ? w->Bounds.Height() : std::max(0, cy);
  pos.flags = flags;
  if (!(flags & SWP_NOMOVE) && pos.x == w->Bounds.Left && pos.y == w->Bounds.Top) pos.flags |= SWP_NOMOVE;
  if (!(flags & SWP_NOSIZE) && pos.cx == w->Bounds.Width() && pos.cy == w->Bounds.Height()) pos.flags |= SWP_NOSIZE;
  if (!(flags & SWP_NOSENDCHANGING)) {
    TMessage m{WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&pos), 0};
    Deliver(w, m, w->LastHookId + 1);
    if (w->Destroyed) return false;
    pos.cx = std::max(0, pos.cx);
    pos.cy = std::max(0, pos.cy);
    // The handler may have changed the request.
    if (!(pos.flags & SWP_NOMOVE) && pos.x == w->Bounds.Left && pos.y == w->Bounds.Top) pos.flags |= SWP_NOMOVE;
    if (!(pos.flags & SWP_NOSIZE) && pos.cx == w->Bounds.Width() && pos.cy == w->Bounds.Height())
      pos.flags |= SWP_NOSIZE;
  }
  bool visible = VisibleChain(*w);
  TRect oldOuter = OuterInSurface(*w);
  bool moved = !(pos.flags & SWP_NOMOVE), sized = !(pos.flags & SWP_NOSIZE);
  if (moved || sized) {
    w->Bounds = Bounds(pos.x, pos.y, pos.cx, pos.cy);
    if (!(w->Style & (WS_MAXIMIZE | WS_MINIMIZE))) w->RestoreBounds = w->Bounds;
  }
  if (!(pos.flags & SWP_NOZORDER)) {
    auto& list = SiblingList(*w);
    list.erase(std::remove(list.begin(), list.end(), window), list.end());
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
        list.erase(std::remove(list.begin(), list.end(), window), list.end());
        auto after = std::find(list.begin(), list.end(), pos.hwndInsertAfter);
        list.insert(after == list.end() ? list.end() : after, window);
      }
      if (w->Mirrored && s.Backend && !s.FromBackend && s.Backend) s.Backend->SetWindowStyle(window, w->Style, w->ExStyle);
    } else {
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
  if (pos.flags & SWP_SHOWWINDOW) w->Style |= WS_VISIBLE;
  if (pos.flags & SWP_HIDEWINDOW) w->Style &= ~WS_VISIBLE;
  bool nowVisible = VisibleChain(*w);
  if (w->TopLevel()) {
    if (sized && w->Surface) w->Surface->SetSize(std::max(1, w->Bounds.Width()), std::max(1, w->Bounds.Height()));
    // A window shown or resized is drawn anew, with all its children.
    if (nowVisible && (sized || !visible)) InvalidateWhole(*w);
    if ((moved || sized) && w->Mirrored && s.Backend && !s.FromBackend) s.Backend->SetWindowBounds(window, w->Bounds);
    if ((pos.flags & (SWP_SHOWWINDOW | SWP_HIDEWINDOW)) && w->Mirrored && s.Backend)
      s.Backend->ShowWindow(window, (w->Style & WS_VISIBLE) != 0);
  } else if (!(pos.flags & SWP_NOREDRAW) || (pos.flags & (SWP_SHOWWINDOW | SWP_HIDEWINDOW))) {
    if (visible && (moved || sized || !(pos.flags & SWP_NOZORDER) || !nowVisible)) ExposeWhereWindowWas(*w, oldOuter);
    if (nowVisible && (moved || sized || !(pos.flags & SWP_NOZORDER) || !visible)) InvalidateWhole(*w);
  }
  if (pos.flags & SWP_FRAMECHANGED) {
    TRect client = ClientRectInWindow(*w);
    (void)client;
    if (nowVisible) InvalidateWhole(*w);
  }
  // A top-level window brought to the top is activated unless told otherwise.
  if (w->TopLevel() && !(pos.flags & SWP_NOZORDER) && !(pos.flags & SWP_NOACTIVATE) && nowVisible &&
      !(w->Style & WS_DISABLED) && s.Active != window)
    SetActiveWindow(window);
  if (w->Destroyed) return true;
  TMessage changed{WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&pos), 0};
  if (moved || sized || (pos.flags & SWP_FRAMECHANGED)) {
    if (pos.flags & SWP_FRAMECHANGED) pos.flags &= ~SWP_NOSIZE;  // the client area may have changed
    Deliver(w, changed, w->LastHookId + 1);
  } else if (pos.flags & (SWP_SHOWWINDOW | SWP_HIDEWINDOW)) {
    Deliver(w, changed, w->LastHookId + 1);
  }
  return true;
}

bool MoveWindow(HWND window, int32_t x, int32_t y, int32_t width, int32_t height, bool repaint) {
  return SetWindowPos(window, 0, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

bool GetWindowRect(HWND window, TRect& rect) {
  Window* w = FindRaw(window);
  if (!w) return false;
  TPoint o = ScreenOrigin(*w);
  rect = Bounds(o.X, o.Y, w->Bounds.Width(), w->Bounds.Height());
  return true;
}

bool GetClientRect(HWND window, TRect& rect) {
  Window* w = FindRaw(window);
  if (!w) return false;
  TRect c = ClientRectInWindow(*w);
  rect = {0, 0, c.Width(), c.Height()};
  return true;
}

bool GetWindowBounds(HWND window, TRect& rect) {
  Window* w = FindRaw(window);
  if (!w) return false;
  rect = w->Bounds;
  return true;
}

TRect GetNonClientInsets(HWND window) {
  Window* w = FindRaw(window);
  return w ? Insets(*w) : TRect{};
}

TRect NonClientInsetsFor(uint32_t style, uint32_t exStyle, bool hasMenu) {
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
  for (auto it = list.rbegin(); it != list.rend(); ++it) {
    WindowPtr w = Find(*it);
    if (!w || !(w->Style & WS_VISIBLE) || w->Destroying) continue;
    TRect r;
    GetWindowRect(*it, r);
    if (!PtInRect(r, screen)) continue;
    if (w->Style & WS_DISABLED) {
      // A disabled window takes no input: its parent gets it instead.
      stop = true;
      return 0;
    }
    TRect client = ClientRectInWindow(*w);
    TPoint o = ScreenOrigin(*w);
    TRect clientScreen = {o.X + client.Left, o.Y + client.Top, o.X + client.Right, o.Y + client.Bottom};
    if (PtInRect(clientScreen, screen)) {
      bool childStop = false;
      HWND child = HitIn(w->Children, screen, childStop, code);
      if (child != 0) return child;
      if (childStop) {
        code = HTCLIENT;
        return *it;
      }
    }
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
  hit = HTNOWHERE;
  return HitIn(S().TopLevels, screen, stop, hit);
}

HWND HitTestPointIn(HWND top, TPoint screen, LRESULT& hit) {
  bool stop = false;
  hit = HTNOWHERE;
  if (top == 0 || !IsWindow(top)) return 0;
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
      if (!wasVisible) return false;
      SendTo(w, WM_SHOWWINDOW, 0, 0);
      if (w->Destroyed) return true;
      SetWindowPos(window, 0, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_HIDEWINDOW);
      if (s.Focus != 0 && (s.Focus == window || IsChild(window, s.Focus))) {
        // The focus does not stay in a hidden window.
        HWND parent = w->Child() ? w->Parent : 0;
        if (parent && IsWindowVisible(parent))
          SetFocus(parent);
        else
          s.Focus = 0;
      }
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
        SendTo(w, WM_SIZE, SIZE_MINIMIZED, MAKELPARAM(c.Width(), c.Height()));
      }
      if (w->TopLevel() && s.Active == window) ActivateNextTopLevel(window);
      return wasVisible;
    case SW_MAXIMIZE: {
      if (!(w->Style & (WS_MINIMIZE | WS_MAXIMIZE))) w->RestoreBounds = w->Bounds;
      w->Style = (w->Style | WS_MAXIMIZE) & ~WS_MINIMIZE;
      if (w->Mirrored && s.Backend && !s.FromBackend) s.Backend->SetWindowState(window, kWindowMaximized);
      TRect area;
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
      bool was = (w->Style & (WS_MINIMIZE | WS_MAXIMIZE)) != 0;
      w->Style &= ~(WS_MINIMIZE | WS_MAXIMIZE);
      if (was && w->Mirrored && s.Backend && !s.FromBackend) s.Backend->SetWindowState(window, kWindowNormal);
      if (!wasVisible) {
        SendTo(w, WM_SHOWWINDOW, 1, 0);
        if (w->Destroyed) return false;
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
      if (!wasVisible) {
        SendTo(w, WM_SHOWWINDOW, 1, 0);
        if (w->Destroyed) return false;
        SetWindowPos(window, 0, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
      }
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
  if (wasDisabled == !enable) return wasDisabled;
  if (enable)
    w->Style &= ~WS_DISABLED;
  else
    w->Style |= WS_DISABLED;
  if (w->TopLevel() && w->Mirrored && S().Backend) S().Backend->SetWindowEnabled(window, enable);
  if (!enable) {
    auto& s = S();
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
  while (w && w->Child()) {
    if (w->Parent == parent) return true;
    w = FindRaw(w->Parent);
  }
  return false;
}

HWND GetParent(HWND window) {
  Window* w = FindRaw(window);
  if (!w) return 0;
  return w->Child() ? w->Parent : w->Owner;
}

HWND SetParent(HWND window, HWND newParent) {
  WindowPtr w = Find(window);
  if (!w || w->MessageOnly) return 0;
  if (newParent != 0 && (!IsWindow(newParent) || newParent == window || IsChild(window, newParent))) return 0;
  auto& s = S();
  HWND old = w->Child() ? w->Parent : 0;
  bool visible = VisibleChain(*w);
  if (visible && w->Child()) ExposeWhereWindowWas(*w, OuterInSurface(*w));
  Unlink(*w);
  if (newParent != 0) {
    if (w->TopLevel() && w->Mirrored && s.Backend) {
      s.Backend->DestroyWindow(window);
      w->Mirrored = false;
      w->Surface.reset();
    }
    w->Style |= WS_CHILD;
    w->Parent = newParent;
    FindRaw(newParent)->Children.push_back(window);
    if (s.Active == window) s.Active = 0;
  } else {
    w->Style &= ~WS_CHILD;
    w->Parent = 0;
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
  if (relation == GW_CHILD) return w->Children.empty() ? 0 : w->Children.back();
  if (relation == GW_OWNER) return w->Child() ? 0 : w->Owner;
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
  if (parent == 0) return S().TopLevels.empty() ? 0 : S().TopLevels.back();
  return GetWindow(parent, GW_CHILD);
}

HWND GetAncestorTopLevel(HWND window) {
  Window* top = TopLevelOf(FindRaw(window));
  return top ? top->Handle : 0;
}

std::vector<HWND> GetTopLevelWindows() {
  std::vector<HWND> list(S().TopLevels.rbegin(), S().TopLevels.rend());
  return list;
}

std::vector<HWND> GetChildWindows(HWND parent) {
  Window* w = FindRaw(parent);
  return w ? w->Children : std::vector<HWND>{};
}

bool BringWindowToTop(HWND window) {
  return SetWindowPos(window, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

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
  int32_t old = GetWindowLong(window, index);
  switch (index) {
    case GWL_STYLE: {
      uint32_t keep = WS_CHILD | WS_VISIBLE;  // changed only through SetParent / ShowWindow
      w->Style = (static_cast<uint32_t>(value) & ~keep) | (w->Style & keep);
      break;
    }
    case GWL_EXSTYLE: w->ExStyle = static_cast<uint32_t>(value); break;
    case GWL_ID: w->Id = value; break;
    case GWL_USERDATA: w->UserData = value; break;
    default: return 0;
  }
  if ((index == GWL_STYLE || index == GWL_EXSTYLE) && w->TopLevel() && w->Mirrored && S().Backend)
    S().Backend->SetWindowStyle(window, w->Style, w->ExStyle);
  return old;
}

bool SetWindowText(HWND window, const std::string& text) {
  if (!IsWindow(window)) return false;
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
  if (!w || w->HasMenu == hasMenu) return;
  w->HasMenu = hasMenu;
  SetWindowPos(window, 0, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

// ---------------------------------------------------------------------------
// Scroll bars.

namespace {
TScrollInfo* Bar(HWND window, int bar) {
  Window* w = FindRaw(window);
  if (w == nullptr || (bar != SB_HORZ && bar != SB_VERT)) return nullptr;
  return &w->Bars[bar];
}
}  // namespace

bool SetScrollInfo(HWND window, int bar, const TScrollInfo& info, bool redraw) {
  TScrollInfo* b = Bar(window, bar);
  if (b == nullptr) return false;
  *b = info;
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
  uint32_t bits = bar == SB_HORZ ? WS_HSCROLL : bar == SB_VERT ? WS_VSCROLL : bar == SB_BOTH ? WS_HSCROLL | WS_VSCROLL : 0;
  if (bits == 0) return false;
  uint32_t style = show ? (w->Style | bits) : (w->Style & ~bits);
  if (style == w->Style) return true;
  w->Style = style;
  SetWindowPos(window, 0, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  return true;
}

// ---------------------------------------------------------------------------
// Focus, capture, activation.

HWND SetFocus(HWND window) {
  auto& s = S();
  HWND old = s.Focus;
  if (window == old) return old;
  if (window != 0) {
    Window* w = FindRaw(window);
    if (!w || w->MessageOnly || !EnabledChain(*w)) return 0;
    Window* top = TopLevelOf(w);
    if (top && top->Handle != s.Active) {
      SetActiveWindow(top->Handle);
      if (!IsWindow(window)) return 0;
      old = s.Focus;
      if (old == window) return old;
    }
  }
  if (old != 0 && IsWindow(old)) {
    SendMessage(old, WM_KILLFOCUS, window, 0);
    // The handler moved the focus elsewhere: that wins.
    if (s.Focus != old) return old;
  }
  s.Focus = window;
  if (window != 0 && IsWindow(window)) SendMessage(window, WM_SETFOCUS, IsWindow(old) ? old : 0, 0);
  return old;
}

HWND GetFocus() { return IsWindow(S().Focus) ? S().Focus : 0; }

HWND SetCapture(HWND window) {
  auto& s = S();
  HWND old = s.Capture;
  if (window != 0 && !IsWindow(window)) return old;
  s.Capture = window;
  if (old != window && old != 0 && IsWindow(old)) SendMessage(old, 0x0215 /* WM_CAPTURECHANGED */, 0, window);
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
    Window* w = TopLevelOf(FindRaw(window));
    if (!w || w->MessageOnly) return 0;
    window = w->Handle;
  }
  HWND old = IsWindow(s.Active) ? s.Active : 0;
  if (window == old) return old;
  if (old != 0) {
    WindowPtr o = Find(old);
    s.Active = 0;
    SendTo(o, WM_NCACTIVATE, 0, 0);
    TMessage m{WM_ACTIVATE, WA_INACTIVE, static_cast<LPARAM>(window), 0};
    Deliver(o, m, o->LastHookId + 1);
    if (s.Focus != 0 && (s.Focus == old || IsChild(old, s.Focus))) {
      HWND f = s.Focus;
      s.Focus = 0;
      SendMessage(f, WM_KILLFOCUS, window, 0);
    }
  }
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
  if (window == 0 || !IsWindow(window)) {
    s.Active = 0;
    return old;
  }
  s.Active = window;
  s.LastActive = window;
  PlaceTopLevel(window, true);
  WindowPtr w = Find(window);
  SendTo(w, WM_NCACTIVATE, 1, 0);
  if (!w->Destroyed) {
    TMessage m{WM_ACTIVATE, WA_ACTIVE, static_cast<LPARAM>(old), 0};
    Deliver(w, m, w->LastHookId + 1);
  }
  if (!w->Destroyed && w->Mirrored && s.Backend && !s.FromBackend) s.Backend->ActivateWindow(window);
  return old;
}

HWND GetActiveWindow() { return IsWindow(S().Active) ? S().Active : 0; }

HWND GetForegroundWindow() { return S().Foreground ? GetActiveWindow() : 0; }

bool SetForegroundWindow(HWND window) {
  SetApplicationForeground(true);
  return SetActiveWindow(window) != 0 || GetActiveWindow() == GetAncestorTopLevel(window);
}

bool ApplicationForeground() { return S().Foreground; }

void SetApplicationForeground(bool foreground) {
  auto& s = S();
  if (s.Foreground == foreground) return;
  s.Foreground = foreground;
  if (!foreground) {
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
  return static_cast<int16_t>(((k & 0x80) ? 0xFF80 : 0) | (k & 0x01));
}

int16_t GetAsyncKeyState(int virtualKey) {
  if (virtualKey < 0 || virtualKey > 255) return 0;
  return (S().Keys[virtualKey] & 0x80) ? static_cast<int16_t>(0x8000) : 0;
}

void GetKeyboardState(uint8_t state[256]) { std::copy(S().Keys, S().Keys + 256, state); }

void SetKeyboardState(const uint8_t state[256]) { std::copy(state, state + 256, S().Keys); }

TPoint GetCursorPos() { return S().Cursor; }

void SetCursorPos(int32_t x, int32_t y) { S().Cursor = {x, y}; }

uint32_t GetDoubleClickTime() { return 500; }

int32_t GetSystemMetrics(int index) {
  switch (index) {
    case SM_CXSCREEN: case SM_CXFULLSCREEN: return Backend().ScreenRect().Width();
    case SM_CYSCREEN: case SM_CYFULLSCREEN: return Backend().ScreenRect().Height();
    case SM_CXVSCROLL: case SM_CYHSCROLL: return 16;
    case SM_CYCAPTION: return 19;
    case SM_CXBORDER: case SM_CYBORDER: return 1;
    case SM_CXDLGFRAME: case SM_CYDLGFRAME: return 3;
    case SM_CXICON: case SM_CYICON: case SM_CXCURSOR: case SM_CYCURSOR: return 32;
    case SM_CYMENU: return 19;
    case SM_CXFRAME: case SM_CYFRAME: return 4;
    case SM_CXDOUBLECLK: case SM_CYDOUBLECLK: return 4;
    case SM_CXEDGE: case SM_CYEDGE: return 2;
    case SM_CYSMCAPTION: return 16;
    case SM_CXDRAG: case SM_CYDRAG: return 4;
    case SM_MOUSEPRESENT: return 1;
  }
  return 0;
}

bool MessageBeep(uint32_t type) {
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
  if (!s.Backend) s.Backend = CreateBackendFromEnvironment();
  return *s.Backend;
}

void SetBackend(std::unique_ptr<TBackend> backend) {
  auto& s = S();
  if (!backend) return;
  s.Backend = std::move(backend);
  for (auto& [handle, w] : s.Windows) {
    w->Mirrored = false;
    if (w->TopLevel()) {
      MirrorTopLevel(*w);
      if (w->Style & WS_VISIBLE) s.Backend->ShowWindow(handle, true);
    }
  }
}

void WaitMessage(int32_t timeoutMs) {
  if (MessagesWaiting() || PaintPending()) return;
  uint64_t due;
  int32_t wait = timeoutMs;
  if (NextTimerDue(due)) {
    uint64_t now = GetTickCount64();
    int32_t untilTimer = due <= now ? 0 : static_cast<int32_t>(std::min<uint64_t>(due - now, 1u << 30));
    wait = wait < 0 ? untilTimer : std::min(wait, untilTimer);
  }
  if (CurrentVirtualClock() != nullptr) wait = 0;  // virtual time moves only when told to
  Backend().PumpEvents(WindowManagerSink(), wait);
}

}  // namespace plat
