// The X11 back end: the display connection, one X window per top-level
// window, presenting surfaces, window-manager hints, cursors and the event
// pump. The events themselves are read in X11BackendEvents.cpp, key mapping
// lives in X11Keys.cpp, the clipboard selection in X11Clipboard.cpp.
#include "platform/backends/X11Backend.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/cursorfont.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>

#include "platform/backends/X11Private.h"
#include "platform/core/Exceptions.h"

namespace plat {

using namespace x11;

namespace {

// Counts X errors the handler swallowed. EnsureShm compares the count across a sync to tell
// whether an attach failed, and ErrorCount reports it.
std::atomic<int> gErrors{0};

// Installed as soon as the display opens; every protocol error only raises gErrors and is
// otherwise ignored.
int IgnoreError(Display*, XErrorEvent*) {
  // Requests on windows that went away meanwhile, focus on a window not yet
  // viewable and the like are harmless; the default handler would exit.
  ++gErrors;
  return 0;
}

// Every top-level X window selects these events. CreateWindow adds whatever extra events its input
// context needs to filter.
constexpr long kEventMask = ExposureMask | KeyPressMask | KeyReleaseMask | ButtonPressMask | ButtonReleaseMask |
                            PointerMotionMask | EnterWindowMask | LeaveWindowMask | StructureNotifyMask |
                            FocusChangeMask | PropertyChangeMask;

// True when the low byte of a 16-bit 1 comes first in memory. PutRect uses it to label an image of
// host-order pixels for the server.
bool HostLittleEndian() {
  const uint16_t probe = 1;
  return *reinterpret_cast<const uint8_t*>(&probe) == 1;
}

// The number of zero bits below the lowest set bit. For example, 0xFF00 gives 8, and 0 gives 0.
int MaskShift(unsigned long mask) {
  int shift = 0;
  while (mask != 0 && !(mask & 1)) {
    mask >>= 1;
    ++shift;
  }
  return shift;
}

// The number of set bits. For example, 0xF800 gives 5.
int MaskBits(unsigned long mask) {
  int bits = 0;
  for (; mask != 0; mask >>= 1) bits += static_cast<int>(mask & 1);
  return bits;
}

// The visual's pixel of a surface pixel (any true-colour visual).
unsigned long VisualPixel(const Visual* v, uint32_t p) {
  // Scales an 8-bit value to the width of the mask and shifts it into place. For example, a red
  // value of 0xFF with mask 0xF800 (5 bits, shift 11) becomes 31 shifted left by 11, which is
  // 0xF800.
  auto channel = [](uint32_t value8, unsigned long mask) {
    int bits = MaskBits(mask);
    unsigned long v = bits >= 8 ? (static_cast<unsigned long>(value8) << (bits - 8)) : (value8 >> (8 - bits));
    return (v << MaskShift(mask)) & mask;
  };
  // Red is taken from bits 16 to 23, green from bits 8 to 15 and blue from bits 0 to 7. The top
  // byte of the surface pixel is ignored.
  return channel((p >> 16) & 0xFF, v->red_mask) | channel((p >> 8) & 0xFF, v->green_mask) |
         channel(p & 0xFF, v->blue_mask);
}

// Motif window-manager hints.
constexpr long kMwmFunctions = 1, kMwmDecorations = 2;
// These are the function bits and decoration bits that ApplyHints writes into the second and third
// longs of _MOTIF_WM_HINTS.
constexpr long kFuncResize = 2, kFuncMove = 4, kFuncMinimize = 8, kFuncMaximize = 16, kFuncClose = 32;
constexpr long kDecorBorder = 2, kDecorResize = 4, kDecorTitle = 8, kDecorMenu = 16, kDecorMinimize = 32,
               kDecorMaximize = 64;

// Several ids share one shape, and any id not listed falls back to the left pointer. crNone (-1)
// is handled by CursorFor before this function is reached.
int FontCursorShape(int32_t id) {
  switch (id) {
    case -2: return XC_left_ptr;               // crArrow
    case -3: return XC_crosshair;              // crCross
    case -4: return XC_xterm;                  // crIBeam
    case -5: return XC_fleur;                  // crSize
    case -6: return XC_bottom_left_corner;     // crSizeNESW
    case -7: return XC_sb_v_double_arrow;      // crSizeNS
    case -8: return XC_bottom_right_corner;    // crSizeNWSE
    case -9: return XC_sb_h_double_arrow;      // crSizeWE
    case -10: return XC_center_ptr;            // crUpArrow
    case -11: return XC_watch;                 // crHourGlass
    case -12: return XC_dotbox;                // crDrag
    case -13: return XC_circle;                // crNoDrop
    case -14: return XC_sb_h_double_arrow;     // crHSplit
    case -15: return XC_sb_v_double_arrow;     // crVSplit
    case -16: return XC_dotbox;                // crMultiDrag
    case -17: return XC_watch;                 // crSQLWait
    case -18: return XC_circle;                // crNo
    case -19: return XC_watch;                 // crAppStart
    case -20: return XC_question_arrow;        // crHelp
    case -21: return XC_hand2;                 // crHandPoint
    default: return XC_left_ptr;               // crDefault and unknown ids
  }
}

}  // namespace

// Returns the left, top, right and bottom insets between a window's outer bounds and its client
// area. For example, a thick frame with a normal caption gives {4, 23, 4, 4}, and a tool window
// with a dialog frame gives {3, 19, 3, 3}. Without the full caption bits the result is an empty
// rectangle.
TRect X11DecorationFor(uint32_t style, uint32_t exStyle) {
  if ((style & kCaption) != kCaption) return {};
  int32_t frame = (style & kThickFrame) ? 4 : ((style & kDlgFrame) || (exStyle & kExDlgModalFrame)) ? 3 : 1;
  int32_t caption = (exStyle & kExToolWindow) ? 16 : 19;
  return {frame, frame + caption, frame, frame};
}

// One XInternAtoms round trip fills every atom. The memcpy relies on Atoms holding only Atom
// members in the same order as this name list, but the static_assert checks only their count.
void Atoms::Intern(Display* d) {
  static const char* names[] = {
      "WM_PROTOCOLS", "WM_DELETE_WINDOW", "WM_STATE", "WM_TAKE_FOCUS", "_NET_WM_PING", "_NET_WM_NAME",
      "_NET_WM_ICON_NAME", "UTF8_STRING", "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_NORMAL",
      "_NET_WM_WINDOW_TYPE_DIALOG", "_NET_WM_WINDOW_TYPE_UTILITY", "_NET_WM_WINDOW_TYPE_POPUP_MENU",
      "_NET_WM_WINDOW_TYPE_TOOLTIP", "_NET_WM_STATE", "_NET_WM_STATE_ABOVE", "_NET_WM_STATE_MODAL",
      "_NET_WM_STATE_HIDDEN", "_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ",
      "_NET_WM_STATE_SKIP_TASKBAR", "_MOTIF_WM_HINTS", "_NET_WM_ICON", "_NET_WM_PID", "_NET_ACTIVE_WINDOW",
      "_NET_SUPPORTING_WM_CHECK", "_NET_SUPPORTED", "WM_S0", "CLIPBOARD", "TARGETS", "TIMESTAMP", "MULTIPLE",
      "TEXT", "STRING", "text/plain;charset=utf-8", "text/plain", "image/png", "image/bmp", "INCR", "ATOM",
      "ATOM_PAIR", "INTEGER", "CARDINAL", "KIV_SELECTION", "KIV_TIME"};
  constexpr int n = sizeof(names) / sizeof(names[0]);
  static_assert(n == sizeof(Atoms) / sizeof(Atom), "one name per atom");
  Atom values[n];
  XInternAtoms(d, const_cast<char**>(names), n, False, values);
  std::memcpy(static_cast<void*>(this), values, sizeof(values));
}

// ---------------------------------------------------------------------------
// The connection.

TX11Backend::Impl::Impl(const TX11Options& options) : Options(options) {
  // An empty display option passes nullptr, so XOpenDisplay falls back to DISPLAY.
  const char* name = options.Display.empty() ? nullptr : options.Display.c_str();
  // A server busy closing other connections may turn a new one away for a
  // moment: a few tries before giving up.
  for (int attempt = 0; attempt < 5 && Dpy == nullptr; ++attempt) {
    // Up to five tries, 40 ms apart, so at most about 160 ms is spent waiting.
    if (attempt > 0) usleep(40000);
    Dpy = XOpenDisplay(name);
  }
  if (Dpy == nullptr) {
    const char* env = std::getenv("DISPLAY");
    std::string shown = name ? name : env ? env : "";
    throw EInvalidOperation("Cannot open the X display \"" + shown + "\"");
  }
  // From here on, X errors are counted instead of ending the program.
  XSetErrorHandler(IgnoreError);
  ScreenNumber = DefaultScreen(Dpy);
  Root = RootWindow(Dpy, ScreenNumber);
  Vis = DefaultVisual(Dpy, ScreenNumber);
  Depth = DefaultDepth(Dpy, ScreenNumber);
  A.Intern(Dpy);
  // For any screen other than 0, the WM_S0 field holds that screen's own selection atom, for
  // example WM_S1 on screen 1, so WindowManagerRunning checks the right screen.
  if (ScreenNumber != 0) {
    std::string wmSelection = "WM_S" + std::to_string(ScreenNumber);
    A.WM_S0 = XInternAtom(Dpy, wmSelection.c_str(), False);
  }
  int formats = 0;
  int bitsPerPixel = 0;
  // Finds the bits per pixel the server uses for images of the default depth.
  if (XPixmapFormatValues* list = XListPixmapFormats(Dpy, &formats)) {
    for (int i = 0; i < formats; ++i)
      if (list[i].depth == Depth) bitsPerPixel = list[i].bits_per_pixel;
    XFree(list);
  }
  // FastPixels means a surface row can be copied byte for byte: a true-colour visual with 8 bits
  // for each of red, green and blue, stored in 32 bits per pixel.
  FastPixels = Vis->c_class == TrueColor && Vis->red_mask == 0xFF0000 && Vis->green_mask == 0xFF00 &&
               Vis->blue_mask == 0xFF && bitsPerPixel == 32 && (Depth == 24 || Depth == 32);
  Gc = XCreateGC(Dpy, Root, 0, nullptr);
  // Copies made with this GC produce no GraphicsExpose or NoExpose events.
  XSetGraphicsExposures(Dpy, Gc, False);
  XSetWindowAttributes attrs{};
  attrs.override_redirect = True;
  attrs.event_mask = PropertyChangeMask;
  // An off-screen 1x1 input-only override-redirect window. ApplyHints names it as the window group
  // of every top-level window.
  Leader = XCreateWindow(Dpy, Root, -10, -10, 1, 1, 0, CopyFromParent, InputOnly, CopyFromParent,
                         CWOverrideRedirect | CWEventMask, &attrs);
  Bool detectable = False;
  // Asks the server to send no release events between the repeats of a held key. The result
  // returned in `detectable` is not used.
  XkbSetDetectableAutoRepeat(Dpy, True, &detectable);
  // The input method hands out UTF-8 whatever the program's locale is: it
  // is opened under a UTF-8 character type when the program runs in the C
  // locale (the locale is put back at once).
  {
    // The current character-type locale is saved, and only the C and POSIX locales are switched to
    // C.UTF-8. Any switch is undone as soon as the input method is open.
    std::string saved = std::setlocale(LC_CTYPE, nullptr) ? std::setlocale(LC_CTYPE, nullptr) : "C";
    bool switched = false;
    if (saved == "C" || saved == "POSIX") switched = std::setlocale(LC_CTYPE, "C.UTF-8") != nullptr;
    if (XSupportsLocale()) {
      // If the first open fails, a second try uses other locale modifiers. When both fail,
      // InputMethod stays null and windows get no input context.
      XSetLocaleModifiers("");
      InputMethod = XOpenIM(Dpy, nullptr, nullptr, nullptr);
      if (InputMethod == nullptr) {
        XSetLocaleModifiers("@im=none");
        InputMethod = XOpenIM(Dpy, nullptr, nullptr, nullptr);
      }
    }
    if (switched) std::setlocale(LC_CTYPE, saved.c_str());
  }
  int major = 0, minor = 0;
  Bool pixmaps = False;
  // Shared memory is used only when the options ask for it and the server has the extension.
  // EnsureShm can switch it off later for the whole connection.
  Shm = options.SharedMemory && XShmQueryVersion(Dpy, &major, &minor, &pixmaps);
  // A throwing constructor never reaches ~Impl, so the display is closed here before the exception
  // leaves.
  if (pipe2(WakePipe, O_NONBLOCK | O_CLOEXEC) != 0) {
    XCloseDisplay(Dpy);
    Dpy = nullptr;
    throw EInvalidOperation(std::string("Cannot create the wake-up pipe of the X11 back end: ") + std::strerror(errno));
  }
  // The clipboard is created last, once the connection, atoms and leader window exist.
  Clip = std::make_unique<x11::Clipboard>(*this);
}

TX11Backend::Impl::~Impl() {
  // The clipboard goes first, while the display it uses is still open.
  Clip.reset();
  if (Dpy != nullptr) {
    if (Capture != 0) XUngrabPointer(Dpy, CurrentTime);
    for (auto& [handle, w] : Windows) {
      if (w->InputContext) XDestroyIC(w->InputContext);
      ReleaseShm(*w);
      XDestroyWindow(Dpy, w->Xid);
    }
    for (auto& [id, c] : FontCursors) XFreeCursor(Dpy, c);
    for (auto& [key, c] : PictureCursors) XFreeCursor(Dpy, c);
    if (BlankCursor) XFreeCursor(Dpy, BlankCursor);
    if (InputMethod) XCloseIM(InputMethod);
    XFreeGC(Dpy, Gc);
    XDestroyWindow(Dpy, Leader);
    XCloseDisplay(Dpy);
  }
  // The pipe is closed even when no display was opened.
  for (int fd : WakePipe)
    if (fd >= 0) close(fd);
}

// Returns nullptr for a handle this back end never created.
WindowRec* TX11Backend::Impl::Find(HWND window) const {
  auto it = Windows.find(window);
  return it == Windows.end() ? nullptr : it->second.get();
}

// Maps an X window id back to its record through ByXid, or returns nullptr when the window is not
// one of the program's.
WindowRec* TX11Backend::Impl::FindX(::Window xid) const {
  auto it = ByXid.find(xid);
  return it == ByXid.end() ? nullptr : Find(it->second);
}

// A window manager counts as running if it owns the screen's WM_Sn selection, or else if the root
// carries _NET_SUPPORTING_WM_CHECK with exactly one window. Each call costs server round trips.
bool TX11Backend::Impl::WindowManagerRunning() {
  if (XGetSelectionOwner(Dpy, A.WM_S0) != None) return true;
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  bool found = false;
  if (XGetWindowProperty(Dpy, Root, A._NET_SUPPORTING_WM_CHECK, 0, 1, False, XA_WINDOW, &type, &format, &count,
                         &after, &data) == Success &&
      data != nullptr) {
    found = type == XA_WINDOW && count == 1;
  }
  if (data) XFree(data);
  return found;
}

// Keeps the server time of the latest timed event. FocusWindow sends it with _NET_ACTIVE_WINDOW,
// and events of other types leave it unchanged.
void TX11Backend::Impl::NoteTime(const XEvent& ev) {
  switch (ev.type) {
    case KeyPress: case KeyRelease: LastTime = ev.xkey.time; break;
    case ButtonPress: case ButtonRelease: LastTime = ev.xbutton.time; break;
    case MotionNotify: LastTime = ev.xmotion.time; break;
    case EnterNotify: case LeaveNotify: LastTime = ev.xcrossing.time; break;
    case PropertyNotify: LastTime = ev.xproperty.time; break;
    default: break;
  }
}

// Converts a point in the X window to screen coordinates. For example, Bounds.Left 100,
// Decoration.Left 4 and x 10 give 114.
TPoint TX11Backend::Impl::ScreenPoint(const WindowRec& w, int x, int y) const {
  return {w.Params.Bounds.Left + w.Decoration.Left + x, w.Params.Bounds.Top + w.Decoration.Top + y};
}

// ---------------------------------------------------------------------------
// Hints and geometry.

void TX11Backend::Impl::UpdateDecoration(WindowRec& w) {
  // When the platform draws the frame itself, the X window covers the whole bounds and the insets
  // are zero.
  w.Decoration = w.PlatformFrame ? TRect{} : X11DecorationFor(w.Params.Style, w.Params.ExStyle);
}

// Every call rewrites all the hints from the current record: size, WM hints, Motif hints, window
// type and transient owner.
void TX11Backend::Impl::ApplyHints(WindowRec& w) {
  uint32_t style = w.Params.Style, ex = w.Params.ExStyle;
  TRect shown = w.Shown();
  XSizeHints* size = XAllocSizeHints();
  size->flags = PPosition | USPosition | PSize | PWinGravity;
  size->x = w.Geometry.Left;
  size->y = w.Geometry.Top;
  size->width = w.Geometry.Width();
  size->height = w.Geometry.Height();
  // The position is that of the X window itself, not of a frame around it.
  size->win_gravity = StaticGravity;
  // Without a thick frame the minimum and maximum sizes are equal, so a window shown at 300x200
  // can only be 300x200.
  if (!(style & kThickFrame)) {
    size->flags |= PMinSize | PMaxSize;
    size->min_width = size->max_width = std::max(1, shown.Width());
    size->min_height = size->max_height = std::max(1, shown.Height());
  }
  XSetWMNormalHints(Dpy, w.Xid, size);
  XFree(size);

  XWMHints* hints = XAllocWMHints();
  hints->flags = InputHint | StateHint | WindowGroupHint;
  // A disabled window, such as the owner of a modal form, tells the window manager not to give it
  // the focus.
  hints->input = w.Enabled ? True : False;
  // The window manager reads the initial state when the window is mapped. This is how a window
  // that is minimised before being shown starts as an icon.
  hints->initial_state = w.State == kWindowMinimized ? IconicState : NormalState;
  hints->window_group = Leader;
  XSetWMHints(Dpy, w.Xid, hints);
  XFree(hints);

  // The five longs are flags, functions, decorations, input mode and status. Only functions and
  // decorations are filled.
  long motif[5] = {kMwmFunctions | kMwmDecorations, 0, 0, 0, 0};
  if ((style & kCaption) == kCaption && !w.PlatformFrame) {
    motif[1] = kFuncMove | ((style & kThickFrame) ? kFuncResize : 0) | ((style & kMinimizeBox) ? kFuncMinimize : 0) |
               ((style & kMaximizeBox) ? kFuncMaximize : 0) | ((style & kSysMenu) ? kFuncClose : 0);
    motif[2] = kDecorBorder | kDecorTitle | ((style & kThickFrame) ? kDecorResize : 0) |
               ((style & kSysMenu) ? kDecorMenu : 0) | ((style & kMinimizeBox) ? kDecorMinimize : 0) |
               ((style & kMaximizeBox) ? kDecorMaximize : 0);
  } else {
    // No caption, or the platform draws the frame itself: the window
    // manager adds none (the close box still works through the protocol).
    motif[1] = kFuncMove | ((style & kThickFrame) ? kFuncResize : 0) | kFuncClose |
               ((style & kMinimizeBox) ? kFuncMinimize : 0) | ((style & kMaximizeBox) ? kFuncMaximize : 0);
    motif[2] = 0;
  }
  XChangeProperty(Dpy, w.Xid, A._MOTIF_WM_HINTS, A._MOTIF_WM_HINTS, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(motif), 5);

  // The type is chosen in this order: override-redirect windows are popup menus, tool windows are
  // utilities, windows with a modal frame or shown modally are dialogs, and all others are normal.
  Atom type = A._NET_WM_WINDOW_TYPE_NORMAL;
  if (w.OverrideRedirect)
    type = A._NET_WM_WINDOW_TYPE_POPUP_MENU;
  else if (ex & kExToolWindow)
    type = A._NET_WM_WINDOW_TYPE_UTILITY;
  else if ((ex & kExDlgModalFrame) || w.Modal)
    type = A._NET_WM_WINDOW_TYPE_DIALOG;
  XChangeProperty(Dpy, w.Xid, A._NET_WM_WINDOW_TYPE, XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(&type), 1);

  // Transient for the owner: the modal owner while modal, else the owning
  // top-level window when it is shown by this back end.
  HWND owner = w.Modal && w.ModalOwner != 0 ? w.ModalOwner : w.Params.Owner;
  // An owner that is the window itself, or that this back end does not know, removes
  // WM_TRANSIENT_FOR instead of setting it.
  WindowRec* o = owner != 0 && owner != w.Handle ? Find(owner) : nullptr;
  if (o != nullptr)
    XSetTransientForHint(Dpy, w.Xid, o->Xid);
  else
    XDeleteProperty(Dpy, w.Xid, XA_WM_TRANSIENT_FOR);
}

// Sends the window manager a _NET_WM_STATE request for one atom. The first long adds (1) or
// removes (0) the state, and the third long stays 0 because only one state changes.
void TX11Backend::Impl::SetNetState(WindowRec& w, Atom state, bool on) {
  // The window manager owns _NET_WM_STATE of a mapped window: ask it.
  XEvent ev{};
  ev.xclient.type = ClientMessage;
  ev.xclient.window = w.Xid;
  ev.xclient.message_type = A._NET_WM_STATE;
  ev.xclient.format = 32;
  ev.xclient.data.l[0] = on ? 1 : 0;
  ev.xclient.data.l[1] = static_cast<long>(state);
  ev.xclient.data.l[3] = 1;  // a normal application
  XSendEvent(Dpy, Root, False, SubstructureRedirectMask | SubstructureNotifyMask, &ev);
}

// Builds the wanted set of states. An unmapped window gets the property written directly. A mapped
// one gets one request per difference from the last set, so going from {ABOVE} to {MODAL} removes
// ABOVE and adds MODAL.
void TX11Backend::Impl::ApplyNetState(WindowRec& w) {
  std::vector<Atom> want;
  if (w.Params.ExStyle & kExTopmost) want.push_back(A._NET_WM_STATE_ABOVE);
  if (w.Modal) want.push_back(A._NET_WM_STATE_MODAL);
  if (w.Params.ExStyle & kExToolWindow) want.push_back(A._NET_WM_STATE_SKIP_TASKBAR);
  if (w.State == kWindowMaximized) {
    want.push_back(A._NET_WM_STATE_MAXIMIZED_VERT);
    want.push_back(A._NET_WM_STATE_MAXIMIZED_HORZ);
  }
  // Override-redirect windows get no states, and their recorded NetState is left unchanged.
  if (w.OverrideRedirect) return;
  if (!w.Mapped) {
    XChangeProperty(Dpy, w.Xid, A._NET_WM_STATE, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(want.data()), static_cast<int>(want.size()));
  } else {
    for (Atom a : w.NetState)
      if (std::find(want.begin(), want.end(), a) == want.end()) SetNetState(w, a, false);
    for (Atom a : want)
      if (std::find(w.NetState.begin(), w.NetState.end(), a) == w.NetState.end()) SetNetState(w, a, true);
  }
  w.NetState = want;
}

// The X window sits at the bounds shifted by the decoration insets and has the shown size, at
// least 1x1.
void TX11Backend::Impl::ApplyGeometry(WindowRec& w) {
  TRect shown = w.Shown();
  TRect geometry = Bounds(w.Params.Bounds.Left + w.Decoration.Left, w.Params.Bounds.Top + w.Decoration.Top,
                          std::max(1, shown.Width()), std::max(1, shown.Height()));
  // An unchanged geometry sends no request.
  if (geometry == w.Geometry) return;
  bool sized = geometry.Width() != w.Geometry.Width() || geometry.Height() != w.Geometry.Height();
  w.Geometry = geometry;
  if (sized) {
    // The shared image is sized to the old geometry, so it is dropped and rebuilt on the next
    // present.
    ReleaseShm(w);
    if (!(w.Params.Style & kThickFrame)) ApplyHints(w);  // fixed sizes follow the program's size
  }
  // Keeps the last 32 requested geometries, each stamped with the time of the request, and drops
  // the oldest first.
  if (w.Expected.size() >= 32) w.Expected.pop_front();
  w.Expected.push_back({geometry, std::chrono::steady_clock::now()});
  XMoveResizeWindow(Dpy, w.Xid, geometry.Left, geometry.Top, static_cast<unsigned>(geometry.Width()),
                    static_cast<unsigned>(geometry.Height()));
}

// Popups and hidden windows are never focused. A window not yet mapped is marked to be focused
// once it is.
void TX11Backend::Impl::FocusWindow(WindowRec& w) {
  if (w.OverrideRedirect || !w.Visible) return;
  if (!w.Mapped) {
    w.FocusWhenMapped = true;
    return;
  }
  w.FocusWhenMapped = false;
  // With a window manager, focus is asked for through _NET_ACTIVE_WINDOW with the last user time.
  // Without one, the input focus is set directly.
  if (WindowManagerRunning()) {
    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = w.Xid;
    ev.xclient.message_type = A._NET_ACTIVE_WINDOW;
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = 1;  // from an application
    ev.xclient.data.l[1] = static_cast<long>(LastTime);
    XSendEvent(Dpy, Root, False, SubstructureRedirectMask | SubstructureNotifyMask, &ev);
  } else {
    XSetInputFocus(Dpy, w.Xid, RevertToParent, CurrentTime);
  }
}

// ---------------------------------------------------------------------------
// Presenting.

void TX11Backend::Impl::ReleaseShm(WindowRec& w) {
  if (w.ShmImage == nullptr) return;
  // The server may still be reading the last XShmPutImage, so the sync waits for it before the
  // segment is detached.
  if (w.ShmBusy) XSync(Dpy, False);
  XShmDetach(Dpy, &w.Shm);
  XDestroyImage(w.ShmImage);
  shmdt(w.Shm.shmaddr);
  w.ShmImage = nullptr;
  w.Shm = XShmSegmentInfo{};
  w.ShmBusy = false;
}

// An image of the current geometry's size is reused. Any failure below turns shared memory off for
// the connection, and later presents use plain XPutImage.
bool TX11Backend::Impl::EnsureShm(WindowRec& w) {
  int width = w.Geometry.Width(), height = w.Geometry.Height();
  if (w.ShmImage != nullptr && w.ShmImage->width == width && w.ShmImage->height == height) return true;
  ReleaseShm(w);
  XImage* image = XShmCreateImage(Dpy, Vis, static_cast<unsigned>(Depth), ZPixmap, nullptr, &w.Shm,
                                  static_cast<unsigned>(width), static_cast<unsigned>(height));
  if (image == nullptr) {
    Shm = false;
    return false;
  }
  size_t bytes = static_cast<size_t>(image->bytes_per_line) * static_cast<size_t>(height);
  // The segment holds one full image. For example, 800x600 at 32 bits per pixel is 3200 bytes
  // times 600 rows, or 1,920,000 bytes.
  int id = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
  void* address = id >= 0 ? shmat(id, nullptr, 0) : reinterpret_cast<void*>(-1);
  if (address == reinterpret_cast<void*>(-1)) {
    if (id >= 0) shmctl(id, IPC_RMID, nullptr);
    XDestroyImage(image);
    w.Shm = XShmSegmentInfo{};
    Shm = false;
    return false;
  }
  w.Shm.shmid = id;
  w.Shm.shmaddr = image->data = static_cast<char*>(address);
  w.Shm.readOnly = False;
  // A failed attach shows up only as an asynchronous error, so the sync is needed before the
  // counter can be compared.
  int before = gErrors;
  XShmAttach(Dpy, &w.Shm);
  XSync(Dpy, False);
  shmctl(id, IPC_RMID, nullptr);  // goes when both sides detach
  if (gErrors != before) {
    // A display on another machine, or one that may not read our memory.
    XDestroyImage(image);
    shmdt(address);
    w.Shm = XShmSegmentInfo{};
    Shm = false;
    return false;
  }
  w.ShmImage = image;
  return true;
}

// r is given in surface coordinates, which include the decoration. dx and dy are the matching X
// window coordinates: r.Left 10 with Decoration.Left 4 gives dx 6.
void TX11Backend::Impl::PutRect(WindowRec& w, const TSurface& surface, const TRect& r) {
  int dx = r.Left - w.Decoration.Left, dy = r.Top - w.Decoration.Top;
  unsigned width = static_cast<unsigned>(r.Width()), height = static_cast<unsigned>(r.Height());
  if (Shm && EnsureShm(w)) {
    XImage* image = w.ShmImage;
    if (w.ShmBusy) {
      XSync(Dpy, False);  // the server has read the previous contents
      w.ShmBusy = false;
    }
    for (int32_t y = 0; y < r.Height(); ++y) {
      const uint32_t* from = surface.Row(r.Top + y) + r.Left;
      char* row = image->data + static_cast<ptrdiff_t>(dy + y) * image->bytes_per_line;
      if (FastPixels) {
        // Under FastPixels each pixel is copied as its four bytes unchanged.
        std::memcpy(row + static_cast<ptrdiff_t>(dx) * 4, from, width * 4);
      } else {
        for (int32_t x = 0; x < r.Width(); ++x) XPutPixel(image, dx + x, dy + y, VisualPixel(Vis, from[x]));
      }
    }
    // No completion event is asked for. The next PutRect or ReleaseShm syncs instead, through
    // ShmBusy.
    XShmPutImage(Dpy, w.Xid, Gc, image, dx, dy, dx, dy, width, height, False);
    return;
  }
  // The image wraps the whole surface with its own stride, and only the rectangle r is sent from
  // it.
  if (FastPixels) {
    // The surface itself, without a copy: Xlib sends the rectangle's rows.
    XImage* image = XCreateImage(Dpy, Vis, static_cast<unsigned>(Depth), ZPixmap, 0,
                                 reinterpret_cast<char*>(const_cast<uint32_t*>(surface.Data())),
                                 static_cast<unsigned>(surface.Width()), static_cast<unsigned>(surface.Height()), 32,
                                 surface.Stride() * 4);
    if (image == nullptr) return;
    image->byte_order = HostLittleEndian() ? LSBFirst : MSBFirst;
    XPutImage(Dpy, w.Xid, Gc, image, r.Left, r.Top, dx, dy, width, height);
    // The data pointer is cleared first, so XDestroyImage does not free the surface's memory.
    image->data = nullptr;
    XDestroyImage(image);
    return;
  }
  // The slow path fills an image the size of the rectangle, converting each pixel to the visual.
  XImage* image = XCreateImage(Dpy, Vis, static_cast<unsigned>(Depth), ZPixmap, 0, nullptr, width, height, 32, 0);
  if (image == nullptr) return;
  image->data = static_cast<char*>(std::malloc(static_cast<size_t>(image->bytes_per_line) * height));
  if (image->data == nullptr) {
    XDestroyImage(image);
    return;
  }
  for (int32_t y = 0; y < r.Height(); ++y) {
    const uint32_t* from = surface.Row(r.Top + y) + r.Left;
    for (int32_t x = 0; x < r.Width(); ++x) XPutPixel(image, x, y, VisualPixel(Vis, from[x]));
  }
  XPutImage(Dpy, w.Xid, Gc, image, 0, 0, dx, dy, width, height);
  XDestroyImage(image);
}

// ---------------------------------------------------------------------------
// Cursors.

Cursor TX11Backend::Impl::CursorFor(const TBackendCursor& c) {
  // Picture cursors are cached by image address and hot spot, with X packed into the high 32 bits
  // and Y into the low 32. For example, hot spot (3, 5) gives 0x0000000300000005.
  if (c.Image != nullptr && !c.Image->Empty()) {
    auto key = std::make_pair(c.Image, (static_cast<uint64_t>(static_cast<uint32_t>(c.HotSpot.X)) << 32) |
                                           static_cast<uint32_t>(c.HotSpot.Y));
    auto it = PictureCursors.find(key);
    if (it != PictureCursors.end()) return it->second;
    const TSurface& image = *c.Image;
    int32_t width = image.Width(), height = image.Height();
    // The bitmaps use one bit per pixel, lowest bit first within each byte, and each row is padded
    // to whole bytes. A width of 20 gives 3 bytes per row.
    int32_t rowBytes = (width + 7) / 8;
    std::vector<char> source(static_cast<size_t>(rowBytes) * height), mask(source.size());
    for (int32_t y = 0; y < height; ++y)
      for (int32_t x = 0; x < width; ++x) {
        uint32_t p = image.Pixel(x, y);
        // Luminance uses weights of 30, 59 and 11 percent. A pixel of 0x808080 gives 128, which is
        // not below 128, so it is drawn in the background colour.
        int lum = (((p >> 16) & 0xFF) * 30 + ((p >> 8) & 0xFF) * 59 + (p & 0xFF) * 11) / 100;
        bool transparent = c.Mask != nullptr && (c.Mask->Pixel(x, y) & kPixelMask) == kPixelWhite;
        size_t byte = static_cast<size_t>(y) * rowBytes + static_cast<size_t>(x / 8);
        char bit = static_cast<char>(1 << (x % 8));
        if (!transparent) mask[byte] |= bit;
        if (lum < 128) source[byte] |= bit;  // dark pixels in the foreground colour
      }
    Pixmap src = XCreateBitmapFromData(Dpy, Root, source.data(), static_cast<unsigned>(width),
                                       static_cast<unsigned>(height));
    Pixmap msk = XCreateBitmapFromData(Dpy, Root, mask.data(), static_cast<unsigned>(width),
                                       static_cast<unsigned>(height));
    XColor black{}, white{};
    white.red = white.green = white.blue = 0xFFFF;
    black.flags = white.flags = DoRed | DoGreen | DoBlue;
    // The hot spot is clamped into the image, so a negative or oversized value lands on its edge.
    unsigned hx = static_cast<unsigned>(std::clamp(c.HotSpot.X, 0, std::max(0, width - 1)));
    unsigned hy = static_cast<unsigned>(std::clamp(c.HotSpot.Y, 0, std::max(0, height - 1)));
    Cursor cursor = XCreatePixmapCursor(Dpy, src, msk, &black, &white, hx, hy);
    XFreePixmap(Dpy, src);
    XFreePixmap(Dpy, msk);
    // Cached cursors are kept until ~Impl frees them.
    PictureCursors[key] = cursor;
    return cursor;
  }
  // The blank cursor is built once, from a 1x1 all-zero bitmap used as both source and mask, so no
  // pixel is drawn.
  if (c.Id == -1) {  // crNone: nothing to see
    if (!BlankCursor) {
      char empty[1] = {0};
      Pixmap p = XCreateBitmapFromData(Dpy, Root, empty, 1, 1);
      XColor black{};
      BlankCursor = XCreatePixmapCursor(Dpy, p, p, &black, &black, 0, 0);
      XFreePixmap(Dpy, p);
    }
    return BlankCursor;
  }
  // Font cursors are cached by shape, so ids that map to the same shape share one Cursor.
  int shape = FontCursorShape(c.Id);
  auto it = FontCursors.find(shape);
  if (it != FontCursors.end()) return it->second;
  Cursor cursor = XCreateFontCursor(Dpy, static_cast<unsigned>(shape));
  FontCursors[shape] = cursor;
  return cursor;
}

// ---------------------------------------------------------------------------
// TX11Backend.

TX11Backend::TX11Backend(const TX11Options& options) : fImpl(std::make_unique<Impl>(options)) {}

TX11Backend::~TX11Backend() = default;

// The whole default screen, with its origin at 0,0.
TRect TX11Backend::ScreenRect() const {
  return {0, 0, DisplayWidth(fImpl->Dpy, fImpl->ScreenNumber), DisplayHeight(fImpl->Dpy, fImpl->ScreenNumber)};
}

// Any earlier window under the same handle is destroyed first, so creating a window twice replaces
// it.
void TX11Backend::CreateWindow(HWND window, const TBackendWindowParams& params) {
  Impl& x = *fImpl;
  DestroyWindow(window);
  auto rec = std::make_unique<WindowRec>();
  WindowRec& w = *rec;
  w.Handle = window;
  w.Params = params;
  uint32_t style = params.Style, ex = params.ExStyle;
  // Only a popup-style tool window without the full caption bypasses the window manager.
  w.OverrideRedirect = (style & kPopup) && (style & kCaption) != kCaption && (ex & kExToolWindow);
  // The platform draws the frame for override-redirect windows, when the options ask for
  // xfPlatform, or under xfAuto when no window manager runs.
  w.PlatformFrame = w.OverrideRedirect || x.Options.Frames == xfPlatform ||
                    (x.Options.Frames == xfAuto && !x.WindowManagerRunning());
  w.Modal = params.Modal;
  x.UpdateDecoration(w);
  TRect shown = w.Shown();
  w.Geometry = Bounds(params.Bounds.Left + w.Decoration.Left, params.Bounds.Top + w.Decoration.Top,
                      std::max(1, shown.Width()), std::max(1, shown.Height()));
  // The origin and size reported so far start out equal to the geometry asked for.
  w.ReportedOrigin = w.Geometry.TopLeft();
  w.ReportedSize = {w.Geometry.Width(), w.Geometry.Height()};
  w.Parent = x.Root;

  XSetWindowAttributes attrs{};
  // With no background and north-west bit gravity, the server neither clears the window nor moves
  // its contents on a resize, so the old pixels stay until the next present.
  attrs.background_pixmap = None;
  attrs.bit_gravity = NorthWestGravity;
  attrs.event_mask = kEventMask;
  attrs.override_redirect = w.OverrideRedirect ? True : False;
  attrs.border_pixel = 0;
  attrs.colormap = DefaultColormap(x.Dpy, x.ScreenNumber);
  w.Xid = XCreateWindow(x.Dpy, x.Root, w.Geometry.Left, w.Geometry.Top, static_cast<unsigned>(w.Geometry.Width()),
                        static_cast<unsigned>(w.Geometry.Height()), 0, x.Depth, InputOutput, x.Vis,
                        CWBackPixmap | CWBitGravity | CWEventMask | CWOverrideRedirect | CWBorderPixel | CWColormap,
                        &attrs);
  // WM_DELETE_WINDOW and _NET_WM_PING are offered to the window manager as protocols.
  Atom protocols[2] = {x.A.WM_DELETE_WINDOW, x.A._NET_WM_PING};
  XSetWMProtocols(x.Dpy, w.Xid, protocols, 2);
  // Program name and class for the window manager.
  std::string exe;
  {
    char path[4096];
    // The instance name is the executable's base name, and the class is the same with its first
    // letter in upper case. For example, /usr/bin/kivapp gives kivapp and Kivapp; when the path
    // cannot be read, kiv is used.
    ssize_t n = readlink("/proc/self/exe", path, sizeof(path) - 1);
    if (n > 0) {
      path[n] = '\0';
      exe = path;
      exe = exe.substr(exe.find_last_of('/') + 1);
    }
    if (exe.empty()) exe = "kiv";
  }
  std::string className = exe;
  className[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(className[0])));
  XClassHint* classHint = XAllocClassHint();
  classHint->res_name = exe.data();
  classHint->res_class = className.data();
  XSetClassHint(x.Dpy, w.Xid, classHint);
  XFree(classHint);
  long pid = static_cast<long>(getpid());
  XChangeProperty(x.Dpy, w.Xid, x.A._NET_WM_PID, XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(&pid), 1);
  if (x.InputMethod != nullptr) {
    // Each window gets its own input context without preedit or status areas. The events that
    // context filters are added to the window's event mask.
    w.InputContext = XCreateIC(x.InputMethod, XNInputStyle, XIMPreeditNothing | XIMStatusNothing, XNClientWindow,
                               w.Xid, XNFocusWindow, w.Xid, nullptr);
    if (w.InputContext != nullptr) {
      unsigned long filter = 0;
      XGetICValues(w.InputContext, XNFilterEvents, &filter, nullptr);
      XSelectInput(x.Dpy, w.Xid, kEventMask | static_cast<long>(filter));
    }
  }
  // Both maps are filled before SetWindowTitle, because that method finds the window by its
  // handle.
  x.ByXid[w.Xid] = window;
  x.Windows[window] = std::move(rec);
  SetWindowTitle(window, params.Title);
  x.ApplyHints(w);
  x.ApplyNetState(w);
  XFlush(x.Dpy);
}

// An unknown handle is ignored. Otherwise the grab and any pending focus loss tied to the window
// are dropped before its X resources go.
void TX11Backend::DestroyWindow(HWND window) {
  Impl& x = *fImpl;
  auto it = x.Windows.find(window);
  if (it == x.Windows.end()) return;
  WindowRec& w = *it->second;
  if (x.Capture == window) {
    XUngrabPointer(x.Dpy, CurrentTime);
    x.Capture = 0;
  }
  if (x.FocusOutPending == window) x.FocusOutPending = 0;
  if (w.InputContext) XDestroyIC(w.InputContext);
  x.ReleaseShm(w);
  XDestroyWindow(x.Dpy, w.Xid);
  x.ByXid.erase(w.Xid);
  x.Windows.erase(it);
  XFlush(x.Dpy);
}

void TX11Backend::ShowWindow(HWND window, bool visible) {
  Impl& x = *fImpl;
  WindowRec* w = x.Find(window);
  // Showing an already visible window, or hiding a hidden one, sends nothing.
  if (w == nullptr || w->Visible == visible) return;
  w->Visible = visible;
  if (visible) {
    x.ApplyHints(*w);
    x.ApplyNetState(*w);
    // A minimised window is not mapped when no window manager runs, since nothing would keep its
    // icon.
    if (w->State != kWindowMinimized || x.WindowManagerRunning()) XMapRaised(x.Dpy, w->Xid);
  } else {
    if (x.Capture == window) SetCapture(0);
    // Override-redirect windows are simply unmapped. Managed windows are withdrawn, so the window
    // manager stops managing them.
    if (w->OverrideRedirect)
      XUnmapWindow(x.Dpy, w->Xid);
    else
      XWithdrawWindow(x.Dpy, w->Xid, x.ScreenNumber);
    w->FocusWhenMapped = false;
  }
  XFlush(x.Dpy);
}

void TX11Backend::SetWindowBounds(HWND window, const TRect& bounds) {
  Impl& x = *fImpl;
  WindowRec* w = x.Find(window);
  if (w == nullptr) return;
  // The new bounds are stored first, because ApplyGeometry derives the X window rectangle from
  // them.
  w->Params.Bounds = bounds;
  x.ApplyGeometry(*w);
  XFlush(x.Dpy);
}

void TX11Backend::SetWindowTitle(HWND window, const std::string& title) {
  Impl& x = *fImpl;
  WindowRec* w = x.Find(window);
  if (w == nullptr) return;
  w->Params.Title = title;
  const auto* bytes = reinterpret_cast<const unsigned char*>(title.data());
  int length = static_cast<int>(title.size());
  // Both names are set in UTF-8 through the _NET_WM properties, and also in the older WM_NAME form
  // below.
  XChangeProperty(x.Dpy, w->Xid, x.A._NET_WM_NAME, x.A.UTF8_STRING, 8, PropModeReplace, bytes, length);
  XChangeProperty(x.Dpy, w->Xid, x.A._NET_WM_ICON_NAME, x.A.UTF8_STRING, 8, PropModeReplace, bytes, length);
  // WM_NAME for window managers of the older protocols, in the portable encodings.
  XTextProperty text{};
  char* list[1] = {const_cast<char*>(title.c_str())};
  // A negative result means the conversion failed, and then the older names are left as they were.
  if (Xutf8TextListToTextProperty(x.Dpy, list, 1, XStdICCTextStyle, &text) >= Success) {
    XSetWMName(x.Dpy, w->Xid, &text);
    XSetWMIconName(x.Dpy, w->Xid, &text);
    if (text.value) XFree(text.value);
  }
  XFlush(x.Dpy);
}

void TX11Backend::SetWindowStyle(HWND window, uint32_t style, uint32_t exStyle) {
  Impl& x = *fImpl;
  WindowRec* w = x.Find(window);
  if (w == nullptr) return;
  if (w->Params.Style == style && w->Params.ExStyle == exStyle) return;
  w->Params.Style = style;
  w->Params.ExStyle = exStyle;
  // Override-redirect is worked out from the new style by the same rule CreateWindow uses.
  bool overrideRedirect = (style & kPopup) && (style & kCaption) != kCaption && (exStyle & kExToolWindow);
  if (overrideRedirect != w->OverrideRedirect) {
    // Takes effect the next time the window is mapped.
    XSetWindowAttributes attrs{};
    attrs.override_redirect = overrideRedirect ? True : False;
    XChangeWindowAttributes(x.Dpy, w->Xid, CWOverrideRedirect, &attrs);
    w->OverrideRedirect = overrideRedirect;
    // A window that was once override-redirect keeps PlatformFrame set even after it stops being
    // one.
    if (overrideRedirect) w->PlatformFrame = true;
  }
  // The decoration is updated before the geometry that depends on it, and the geometry before the
  // size hints that read it.
  x.UpdateDecoration(*w);
  x.ApplyGeometry(*w);
  x.ApplyHints(*w);
  x.ApplyNetState(*w);
  XFlush(x.Dpy);
}

void TX11Backend::ActivateWindow(HWND window) {
  Impl& x = *fImpl;
  WindowRec* w = x.Find(window);
  if (w == nullptr || !w->Visible) return;
  // The window is raised before the focus is asked for. A hidden or unknown window is left alone.
  XRaiseWindow(x.Dpy, w->Xid);
  x.FocusWindow(*w);
  XFlush(x.Dpy);
}

void TX11Backend::SetWindowEnabled(HWND window, bool enabled) {
  Impl& x = *fImpl;
  WindowRec* w = x.Find(window);
  // Enabling or disabling changes only the input hint.
  if (w == nullptr || w->Enabled == enabled) return;
  w->Enabled = enabled;
  x.ApplyHints(*w);
  XFlush(x.Dpy);
}

void TX11Backend::SetWindowModal(HWND window, HWND owner, bool modal) {
  Impl& x = *fImpl;
  WindowRec* w = x.Find(window);
  if (w == nullptr) return;
  w->Modal = modal;
  // The modal owner is forgotten as soon as the window stops being modal.
  w->ModalOwner = modal ? owner : 0;
  x.ApplyHints(*w);
  x.ApplyNetState(*w);
  XFlush(x.Dpy);
}

void TX11Backend::SetWindowState(HWND window, uint8_t state) {
  Impl& x = *fImpl;
  WindowRec* w = x.Find(window);
  if (w == nullptr || w->State == state) return;
  uint8_t old = w->State;
  w->State = state;
  bool manager = x.WindowManagerRunning();
  // A mapped window is iconified through the window manager, or unmapped when there is none. An
  // unmapped one only changes its hints, so it starts as an icon when shown.
  if (state == kWindowMinimized) {
    if (w->Mapped) {
      if (manager)
        XIconifyWindow(x.Dpy, w->Xid, x.ScreenNumber);
      else
        XUnmapWindow(x.Dpy, w->Xid);  // nobody keeps an icon: the window goes out of sight
    } else {
      x.ApplyHints(*w);  // starts iconic
    }
  } else if (old == kWindowMinimized && w->Visible) {
    // Leaving the minimised state maps and raises the window again, but only while it should be
    // visible.
    XMapRaised(x.Dpy, w->Xid);
  }
  x.ApplyNetState(*w);
  XFlush(x.Dpy);
}

void TX11Backend::SetWindowIcon(HWND window, const TSurface& image, const TSurface* mask) {
  Impl& x = *fImpl;
  WindowRec* w = x.Find(window);
  if (w == nullptr) return;
  if (image.Empty()) {
    XDeleteProperty(x.Dpy, w->Xid, x.A._NET_WM_ICON);
    XFlush(x.Dpy);
    return;
  }
  // Width, height, then ARGB pixels, each in a long as format 32 wants.
  std::vector<long> data;
  // The icon is laid out as width, height, then one long per pixel. A 32x32 icon takes 2 + 1024
  // longs.
  data.reserve(2 + static_cast<size_t>(image.Width()) * image.Height());
  data.push_back(image.Width());
  data.push_back(image.Height());
  for (int32_t y = 0; y < image.Height(); ++y)
    for (int32_t x2 = 0; x2 < image.Width(); ++x2) {
      bool transparent = mask != nullptr && (mask->Pixel(x2, y) & kPixelMask) == kPixelWhite;
      // Every pixel is fully opaque unless the mask is white there, in which case the alpha byte
      // is 0.
      uint32_t argb = (image.Pixel(x2, y) & kPixelMask) | (transparent ? 0u : 0xFF000000u);
      data.push_back(static_cast<long>(argb));
    }
  XChangeProperty(x.Dpy, w->Xid, x.A._NET_WM_ICON, XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(data.data()), static_cast<int>(data.size()));
  XFlush(x.Dpy);
}

void TX11Backend::Present(HWND window, const TSurface& surface, const std::vector<TRect>& dirty) {
  Impl& x = *fImpl;
  WindowRec* w = x.Find(window);
  // Windows that are hidden or unknown, and empty surfaces, present nothing.
  if (w == nullptr || !w->Visible || surface.Empty()) return;
  TRect shown = w->Shown();
  // Each dirty rectangle is clipped to the shown area inside the surface. For example, with shown
  // {4, 23, 404, 323}, the dirty rectangle {0, 0, 50, 50} is sent as {4, 23, 50, 50}, and a
  // rectangle lying outside is skipped.
  TRect limit{std::max(0, shown.Left), std::max(0, shown.Top), std::min(surface.Width(), shown.Right),
              std::min(surface.Height(), shown.Bottom)};
  bool any = false;
  for (const TRect& r : dirty) {
    TRect part{std::max(r.Left, limit.Left), std::max(r.Top, limit.Top), std::min(r.Right, limit.Right),
               std::min(r.Bottom, limit.Bottom)};
    if (part.Right <= part.Left || part.Bottom <= part.Top) continue;
    x.PutRect(*w, surface, part);
    any = true;
  }
  if (any) {
    // The flag is set once after all the puts, so the next PutRect or ReleaseShm waits for the
    // server first.
    if (w->ShmImage != nullptr) w->ShmBusy = true;
    XFlush(x.Dpy);
  }
}

void TX11Backend::SetCursor(HWND window, const TBackendCursor& cursor) {
  Impl& x = *fImpl;
  WindowRec* w = x.Find(window);
  if (w == nullptr) return;
  Cursor c = x.CursorFor(cursor);
  // XDefineCursor is sent only when the cursor actually changes.
  if (c == w->CurrentCursor) return;
  w->CurrentCursor = c;
  XDefineCursor(x.Dpy, w->Xid, c);
  XFlush(x.Dpy);
}

// Passing 0 releases the grab. An unknown handle leaves the capture as it was. An unmapped window
// is recorded as capturing but gets no grab.
void TX11Backend::SetCapture(HWND window) {
  Impl& x = *fImpl;
  if (window == x.Capture) return;
  if (window == 0) {
    x.Capture = 0;
    XUngrabPointer(x.Dpy, CurrentTime);
    XFlush(x.Dpy);
    return;
  }
  WindowRec* w = x.Find(window);
  if (w == nullptr) return;
  x.Capture = window;
  // All pointer events come to the capturing window, wherever the pointer
  // is (the window manager routes them by the capture).
  if (w->Mapped)
    XGrabPointer(x.Dpy, w->Xid, False, ButtonPressMask | ButtonReleaseMask | PointerMotionMask, GrabModeAsync,
                 GrabModeAsync, None, None, CurrentTime);
  XFlush(x.Dpy);
}

void TX11Backend::PublishClipboardText(const std::string& text) {
  // The text is handed to the clipboard as the only entry, under format id 1.
  TClipboardContents contents{{1 /* CF_TEXT */, text}};
  fImpl->Clip->ContentsChanged(contents);
}

bool TX11Backend::FetchClipboardText(std::string& text) { return fImpl->Clip->FetchText(text); }

void TX11Backend::Beep() {
  XBell(fImpl->Dpy, 0);
  XFlush(fImpl->Dpy);
}

bool TX11Backend::PumpEvents(TBackendSink& sink, int32_t timeoutMs) {
  Impl& x = *fImpl;
  // A handler that waits for messages while input is being delivered gets
  // nothing new: the events stay queued for the outer pump.
  if (x.Pumping) return false;
  // The Done guard clears Pumping on every exit, including an exception thrown by the sink.
  x.Pumping = true;
  struct Done {
    Impl& x;
    ~Done() { x.Pumping = false; }
  } done{x};
  // A negative timeout waits at most 1 s per call, and longer timeouts are capped at 60 s. For
  // example, -1 gives 1000 ms and 120000 gives 60000 ms.
  auto deadline = std::chrono::steady_clock::now() +
                  std::chrono::milliseconds(timeoutMs < 0 ? 1000 : std::min<int32_t>(timeoutMs, 1000 * 60));
  bool delivered = false;
  for (;;) {
    while (XPending(x.Dpy) > 0) {
      XEvent ev;
      XNextEvent(x.Dpy, &ev);
      // The input method sees each event first, and the events it consumes are not handled.
      if (XFilterEvent(&ev, None)) continue;
      if (x.Handle(ev, sink)) delivered = true;
    }
    // A held-back loss of focus is reported only after the queue has been emptied.
    if (x.FocusOutPending != 0) {
      HWND h = x.FocusOutPending;
      x.FocusOutPending = 0;
      sink.WindowFocusChanged(h, false);
      delivered = true;
    }
    // The loop ends once anything was delivered, or at once for a zero timeout. Otherwise it waits
    // until the connection or the wake pipe is readable, or the deadline passes.
    if (delivered || timeoutMs == 0) break;
    if (!x.WaitReadable(deadline, true)) break;
  }
  return delivered;
}

void TX11Backend::Wake() {
  char byte = 1;
  // One byte on the non-blocking pipe is enough to wake the pump, and a failed write is ignored.
  ssize_t r = write(fImpl->WakePipe[1], &byte, 1);
  (void)r;  // a full pipe already wakes the pump
}

std::string TX11Backend::DisplayName() const { return DisplayString(fImpl->Dpy); }

// Returns 0 for a handle this back end does not know.
uint64_t TX11Backend::NativeWindow(HWND window) const {
  WindowRec* w = fImpl->Find(window);
  return w ? static_cast<uint64_t>(w->Xid) : 0;
}

HWND TX11Backend::WindowOfNative(uint64_t xid) const {
  auto it = fImpl->ByXid.find(static_cast<::Window>(xid));
  return it == fImpl->ByXid.end() ? 0 : it->second;
}

// This can turn false during the run, after a shared-memory image could not be made or attached.
bool TX11Backend::UsesSharedMemory() const { return fImpl->Shm; }

TRect TX11Backend::DecorationInsets(HWND window) const {
  WindowRec* w = fImpl->Find(window);
  return w ? w->Decoration : TRect{};
}

// A full round trip: every request sent so far has been processed when this returns.
void TX11Backend::Sync() { XSync(fImpl->Dpy, False); }

int TX11Backend::ErrorCount() const { return gErrors; }

}  // namespace plat
