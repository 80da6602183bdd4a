// The tests' own X connection (see the header).
#include "X11TestDisplay.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#ifdef KIV_TEST_XFIXES
#include <X11/extensions/Xfixes.h>
#endif
#include <poll.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <cstring>
#include <mutex>
#include <thread>

namespace x11test {

using Clock = std::chrono::steady_clock;

// The connection and windows that every TTestDisplay method works through; Open fills all three
// fields before the object is built, and the destructor releases Helper and then Dpy.
struct TTestDisplay::Impl {
  Display* Dpy = nullptr;
  ::Window Root = 0;
  ::Window Helper = 0;  // receives selections
  // Interns with only_if_exists False, so a name the server does not know yet is created rather
  // than answered with None.
  Atom A(const char* name) { return XInternAtom(Dpy, name, False); }
};

namespace {

void InitThreadsOnce() {
  static std::once_flag once;
  // XInitThreads has to run before other Xlib calls for connections to be used from more than one
  // thread, as TClipboardOwner's thread does; call_once makes every later Open or owner
  // construction skip it.
  std::call_once(once, [] { XInitThreads(); });
}

// Waits for an event matching `match` for `window`, pumping the program under test meanwhile.
bool WaitEvent(Display* d, int type, ::Window window, XEvent& ev, const std::function<void()>& pump, Clock::time_point deadline) {
  for (;;) {
    // XSync flushes the requests made so far and reads every event the server has queued, so the
    // check below sees the events they caused.
    XSync(d, False);
    // Only an event of exactly this type for this window is taken off the queue; other events stay
    // queued for later waits.
    if (XCheckTypedWindowEvent(d, window, type, &ev)) return true;
    // The deadline is checked after the queue, so an event that has already arrived is still
    // returned when the time is up.
    if (Clock::now() >= deadline) return false;
    // Lets the program under test run its own event handling, which may be what produces the
    // awaited event, as when it owns the selection.
    if (pump) pump();
    pollfd fd{ConnectionNumber(d), POLLIN, 0};
    // Sleeps at most 5 ms, waking early when the server sends something.
    poll(&fd, 1, 5);
  }
}

}  // namespace

std::unique_ptr<TTestDisplay> TTestDisplay::Open(const std::string& name, std::string& error) {
  InitThreadsOnce();
  auto impl = std::make_unique<Impl>();
  // Up to 10 attempts 30 ms apart, about 270 ms of sleeping in all, for a server that is still
  // starting.
  for (int attempt = 0; attempt < 10 && impl->Dpy == nullptr; ++attempt) {
    if (attempt > 0) std::this_thread::sleep_for(std::chrono::milliseconds(30));
    impl->Dpy = XOpenDisplay(name.c_str());
  }
  if (impl->Dpy == nullptr) {
    error = "cannot open the X display \"" + name + "\"";
    return nullptr;
  }
  int event = 0, err = 0, major = 0, minor = 0;
  // Every input method relies on XTest, so a display without it is refused and the connection
  // closed again.
  if (!XTestQueryExtension(impl->Dpy, &event, &err, &major, &minor)) {
    error = "the X display \"" + name + "\" has no XTest extension";
    XCloseDisplay(impl->Dpy);
    return nullptr;
  }
  impl->Root = DefaultRootWindow(impl->Dpy);
  XSetWindowAttributes attrs{};
  // override_redirect keeps a window manager from taking over the helper; PropertyChangeMask gives
  // the PropertyNotify events that incremental clipboard transfers wait for.
  attrs.override_redirect = True;
  attrs.event_mask = PropertyChangeMask;
  // A 1 x 1 InputOnly window off screen at (-10, -10), created but never mapped; it only serves as
  // requestor and property holder for clipboard requests.
  impl->Helper = XCreateWindow(impl->Dpy, impl->Root, -10, -10, 1, 1, 0, CopyFromParent, InputOnly, CopyFromParent,
                               CWOverrideRedirect | CWEventMask, &attrs);
  return std::unique_ptr<TTestDisplay>(new TTestDisplay(std::move(impl)));
}

TTestDisplay::TTestDisplay(std::unique_ptr<Impl> impl) : fImpl(std::move(impl)) {}

TTestDisplay::~TTestDisplay() {
  XDestroyWindow(fImpl->Dpy, fImpl->Helper);
  XCloseDisplay(fImpl->Dpy);
}

void TTestDisplay::MoveTo(int x, int y) {
  // Screen -1 means the current screen; CurrentTime asks XTest for no delay.
  XTestFakeMotionEvent(fImpl->Dpy, -1, x, y, CurrentTime);
  // Each input method ends with a round trip so the fake event has been processed by the server
  // when the call returns.
  XSync(fImpl->Dpy, False);
}

void TTestDisplay::Button(int button, bool down) {
  XTestFakeButtonEvent(fImpl->Dpy, static_cast<unsigned>(button), down ? True : False, CurrentTime);
  XSync(fImpl->Dpy, False);
}

void TTestDisplay::Click(int x, int y, int button) {
  // Moving first makes the press and release go to whatever lies under (x, y).
  MoveTo(x, y);
  Button(button, true);
  Button(button, false);
}

void TTestDisplay::Key(const std::string& keysym, bool down) {
  KeySym sym = XStringToKeysym(keysym.c_str());
  KeyCode code = sym == NoSymbol ? 0 : XKeysymToKeycode(fImpl->Dpy, sym);
  // An unknown name, or a symbol no key of the map produces, makes the call do nothing and report
  // nothing.
  if (code == 0) return;
  XTestFakeKeyEvent(fImpl->Dpy, code, down ? True : False, CurrentTime);
  XSync(fImpl->Dpy, False);
}

void TTestDisplay::Tap(const std::string& keysym, const std::vector<std::string>& modifiers) {
  // Modifiers go down in the given order and come up in reverse, so with {"Control_L", "Shift_L"}
  // Control_L is the last released.
  for (const std::string& m : modifiers) Key(m, true);
  Key(keysym, true);
  Key(keysym, false);
  for (auto it = modifiers.rbegin(); it != modifiers.rend(); ++it) Key(*it, false);
}

void TTestDisplay::TypeText(const std::string& text) {
  Display* d = fImpl->Dpy;
  for (char c : text) {
    // Other ASCII bytes map straight to the Latin-1 keysym of the same value; space, newline,
    // carriage return and tab are named explicitly.
    KeySym sym = c == ' ' ? XK_space : c == '\n' || c == '\r' ? XK_Return : c == '\t' ? XK_Tab : static_cast<KeySym>(static_cast<unsigned char>(c));
    KeyCode code = XKeysymToKeycode(d, sym);
    // Characters no key produces are skipped.
    if (code == 0) continue;
    // Shift is needed when the key's unshifted symbol (level 0) differs from the wanted one and
    // its shifted symbol (level 1) matches, as for 'A' on the 'a' key.
    bool shift = XkbKeycodeToKeysym(d, code, 0, 0) != sym && XkbKeycodeToKeysym(d, code, 0, 1) == sym;
    KeyCode shiftCode = XKeysymToKeycode(d, XK_Shift_L);
    if (shift) XTestFakeKeyEvent(d, shiftCode, True, CurrentTime);
    XTestFakeKeyEvent(d, code, True, CurrentTime);
    XTestFakeKeyEvent(d, code, False, CurrentTime);
    if (shift) XTestFakeKeyEvent(d, shiftCode, False, CurrentTime);
    // One round trip per character keeps the text in order on the server.
    XSync(d, False);
  }
}

void TTestDisplay::Sync() { XSync(fImpl->Dpy, False); }

int TTestDisplay::MapState(uint64_t window) {
  XWindowAttributes a{};
  if (!XGetWindowAttributes(fImpl->Dpy, static_cast<::Window>(window), &a)) return 0;
  // Also 0 when the window no longer exists, since a failed attribute query returns before the map
  // state is read.
  return a.map_state == IsViewable ? 2 : a.map_state == IsUnviewable ? 1 : 0;
}

plat::TRect TTestDisplay::Geometry(uint64_t window) {
  XWindowAttributes a{};
  // A default rectangle when the window cannot be queried.
  if (!XGetWindowAttributes(fImpl->Dpy, static_cast<::Window>(window), &a)) return {};
  int x = 0, y = 0;
  ::Window child;
  // The window's origin in root coordinates, so the rectangle is on the screen and not relative to
  // a parent such as a frame.
  XTranslateCoordinates(fImpl->Dpy, static_cast<::Window>(window), fImpl->Root, 0, 0, &x, &y, &child);
  return plat::Bounds(x, y, a.width, a.height);
}

plat::TSurface TTestDisplay::Image(uint64_t window) {
  XWindowAttributes a{};
  XGetWindowAttributes(fImpl->Dpy, static_cast<::Window>(window), &a);
  // A ZPixmap of the whole window with all planes; when XGetImage fails, for example for a window
  // that is not viewable, an empty surface is returned.
  XImage* image = XGetImage(fImpl->Dpy, static_cast<::Window>(window), 0, 0, static_cast<unsigned>(a.width),
                            static_cast<unsigned>(a.height), AllPlanes, ZPixmap);
  plat::TSurface out;
  if (image == nullptr) return out;
  out.SetSize(a.width, a.height, 0);
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x) {
      unsigned long p = XGetPixel(image, x, y);
      // Each channel is masked and shifted down by its mask's trailing zero count: with red_mask
      // 0xFF0000 and pixel 0x123456, r is 0x12; the channels are then repacked as 0x00RRGGBB.
      uint32_t r = static_cast<uint32_t>((p & image->red_mask) >> __builtin_ctzl(image->red_mask));
      uint32_t g = static_cast<uint32_t>((p & image->green_mask) >> __builtin_ctzl(image->green_mask));
      uint32_t b = static_cast<uint32_t>((p & image->blue_mask) >> __builtin_ctzl(image->blue_mask));
      out.SetPixel(x, y, (r << 16) | (g << 8) | b);
    }
  XDestroyImage(image);
  return out;
}

void TTestDisplay::MoveResize(uint64_t window, int x, int y, int width, int height) {
  // Moves and resizes the window directly, as another client, not through a window manager.
  XMoveResizeWindow(fImpl->Dpy, static_cast<::Window>(window), x, y, static_cast<unsigned>(width),
                    static_cast<unsigned>(height));
  XSync(fImpl->Dpy, False);
}

void TTestDisplay::SendClose(uint64_t window) {
  XEvent ev{};
  // The ClientMessage a window manager sends to close a window: WM_PROTOCOLS, with
  // WM_DELETE_WINDOW in the first data slot and a timestamp in the second.
  ev.xclient.type = ClientMessage;
  ev.xclient.window = static_cast<::Window>(window);
  ev.xclient.message_type = fImpl->A("WM_PROTOCOLS");
  ev.xclient.format = 32;
  ev.xclient.data.l[0] = static_cast<long>(fImpl->A("WM_DELETE_WINDOW"));
  ev.xclient.data.l[1] = CurrentTime;
  // With an empty event mask the event goes to the client that created the window, whatever events
  // that client selected.
  XSendEvent(fImpl->Dpy, static_cast<::Window>(window), False, NoEventMask, &ev);
  XSync(fImpl->Dpy, False);
}

std::string TTestDisplay::Utf8Property(uint64_t window, const std::string& property) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  std::string out;
  // The length is counted in 32-bit units, so up to 4 MiB is read; any type is accepted, only
  // 8-bit data is returned, and a missing property or another format gives an empty string.
  if (XGetWindowProperty(fImpl->Dpy, static_cast<::Window>(window), fImpl->A(property.c_str()), 0, 1 << 20, False,
                         AnyPropertyType, &type, &format, &count, &after, &data) == Success &&
      data != nullptr && format == 8)
    out.assign(reinterpret_cast<char*>(data), count);
  if (data) XFree(data);
  return out;
}

std::vector<long> TTestDisplay::CardinalProperty(uint64_t window, const std::string& property) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  std::vector<long> out;
  // Xlib hands format-32 data back as one long per item, which is why it is copied as long; other
  // formats give an empty vector.
  if (XGetWindowProperty(fImpl->Dpy, static_cast<::Window>(window), fImpl->A(property.c_str()), 0, 1 << 22, False,
                         AnyPropertyType, &type, &format, &count, &after, &data) == Success &&
      data != nullptr && format == 32)
    out.assign(reinterpret_cast<long*>(data), reinterpret_cast<long*>(data) + count);
  if (data) XFree(data);
  return out;
}

std::vector<std::string> TTestDisplay::AtomNames(uint64_t window, const std::string& property) {
  std::vector<std::string> out;
  // ATOM lists are format-32 properties, so the cardinal reader yields the atom values; values
  // with no name are skipped.
  for (long a : CardinalProperty(window, property)) {
    char* name = XGetAtomName(fImpl->Dpy, static_cast<Atom>(a));
    if (name) {
      out.push_back(name);
      XFree(name);
    }
  }
  return out;
}

uint64_t TTestDisplay::FindByTitle(const std::string& title) {
  ::Window root, parent, *children = nullptr;
  unsigned count = 0;
  uint64_t found = 0;
  // Only the root's direct children are searched, and the first whose _NET_WM_NAME matches exactly
  // is returned.
  if (XQueryTree(fImpl->Dpy, fImpl->Root, &root, &parent, &children, &count)) {
    for (unsigned i = 0; i < count && found == 0; ++i)
      if (Utf8Property(children[i], "_NET_WM_NAME") == title) found = children[i];
    if (children) XFree(children);
  }
  return found;
}

uint64_t TTestDisplay::TransientFor(uint64_t window) {
  ::Window owner = 0;
  // 0 when the window has no WM_TRANSIENT_FOR hint.
  if (!XGetTransientForHint(fImpl->Dpy, static_cast<::Window>(window), &owner)) return 0;
  return owner;
}

bool TTestDisplay::TakesInput(uint64_t window) {
  XWMHints* hints = XGetWMHints(fImpl->Dpy, static_cast<::Window>(window));
  if (hints == nullptr) return true;
  // Input counts as accepted unless the hints carry InputHint with input False.
  bool input = !(hints->flags & InputHint) || hints->input;
  XFree(hints);
  return input;
}

bool TTestDisplay::FixedSize(uint64_t window, int& width, int& height) {
  XSizeHints hints{};
  long supplied = 0;
  if (!XGetWMNormalHints(fImpl->Dpy, static_cast<::Window>(window), &hints, &supplied)) return false;
  // Both limits must be present and equal in each direction; otherwise the result is false and
  // width and height are left untouched.
  if (!(hints.flags & PMinSize) || !(hints.flags & PMaxSize)) return false;
  if (hints.min_width != hints.max_width || hints.min_height != hints.max_height) return false;
  width = hints.min_width;
  height = hints.min_height;
  return true;
}

void TTestDisplay::Scribble(uint64_t window) {
  Display* d = fImpl->Dpy;
  // A default GC on the window, with only its foreground changed.
  GC gc = XCreateGC(d, static_cast<::Window>(window), 0, nullptr);
  XSetForeground(d, gc, 0x00FF00FF);
  // 4000 x 4000 from the origin covers a window of any size up to that; the fill is clipped to the
  // window.
  XFillRectangle(d, static_cast<::Window>(window), gc, 0, 0, 4000, 4000);
  XFreeGC(d, gc);
  // Zero width and height mean the whole window; exposures True has the server clear it to its
  // background and send Expose, so the owner must repaint.
  XClearArea(d, static_cast<::Window>(window), 0, 0, 0, 0, True);
  XSync(d, False);
}

uint64_t TTestDisplay::CreateWindow(int x, int y, int width, int height) {
  Display* d = fImpl->Dpy;
  ::Window w = XCreateSimpleWindow(d, fImpl->Root, x, y, static_cast<unsigned>(width), static_cast<unsigned>(height), 0,
                                   0, 0x808080);
  // StructureNotifyMask is what delivers the MapNotify waited for below.
  XSelectInput(d, w, ExposureMask | StructureNotifyMask);
  XMapRaised(d, w);
  XEvent ev;
  auto deadline = Clock::now() + std::chrono::seconds(3);
  // Waits up to 3 seconds without pumping; the window is returned even when MapNotify never came.
  WaitEvent(d, MapNotify, w, ev, nullptr, deadline);
  return w;
}

void TTestDisplay::DestroyWindow(uint64_t window) {
  XDestroyWindow(fImpl->Dpy, static_cast<::Window>(window));
  XSync(fImpl->Dpy, False);
}

void TTestDisplay::Focus(uint64_t window) {
  // If the window goes away, focus reverts to its parent.
  XSetInputFocus(fImpl->Dpy, static_cast<::Window>(window), RevertToParent, CurrentTime);
  XSync(fImpl->Dpy, False);
}

uint64_t TTestDisplay::FocusWindow() {
  ::Window focus = 0;
  int revert = 0;
  XGetInputFocus(fImpl->Dpy, &focus, &revert);
  return focus;
}

void TTestDisplay::DefineFontCursor(uint64_t window, unsigned shape) {
  // Freeing right after XDefineCursor is allowed: the server keeps the cursor while the window
  // uses it.
  Cursor c = XCreateFontCursor(fImpl->Dpy, shape);
  XDefineCursor(fImpl->Dpy, static_cast<::Window>(window), c);
  XFreeCursor(fImpl->Dpy, c);
  XSync(fImpl->Dpy, False);
}

bool TTestDisplay::CursorImage(plat::TSurface& argb, plat::TPoint& hotSpot) {
#ifdef KIV_TEST_XFIXES
  int event = 0, error = 0;
  if (!XFixesQueryExtension(fImpl->Dpy, &event, &error)) return false;
  XFixesCursorImage* image = XFixesGetCursorImage(fImpl->Dpy);
  if (image == nullptr) return false;
  // The XFixes pixel array is row-major, one unsigned long per pixel, copied row by row into the
  // surface.
  argb.SetSize(image->width, image->height, 0);
  for (int y = 0; y < image->height; ++y)
    for (int x = 0; x < image->width; ++x) {
      // Pixels keep their alpha here: 0xAARRGGBB.
      argb.Row(y)[x] = static_cast<uint32_t>(image->pixels[static_cast<size_t>(y) * image->width + x]);
    }
  hotSpot = {image->xhot, image->yhot};
  XFree(image);
  return true;
#else
  (void)argb;
  (void)hotSpot;
  return false;
#endif
}

bool TTestDisplay::CapsLockOn() {
  unsigned state = 0;
  XkbGetIndicatorState(fImpl->Dpy, XkbUseCoreKbd, &state);
  Bool on = False;
  // Reads the core keyboard's indicator named "Caps Lock"; when the call fails, on stays False.
  XkbGetNamedIndicator(fImpl->Dpy, fImpl->A("Caps Lock"), nullptr, &on, nullptr, nullptr);
  return on != False;
}

unsigned TTestDisplay::MapSpareKey(const std::string& keysym) {
  Display* d = fImpl->Dpy;
  int minCode = 0, maxCode = 0;
  XDisplayKeycodes(d, &minCode, &maxCode);
  KeySym sym = XStringToKeysym(keysym.c_str());
  // Searches from the highest key code down for one that has no symbol at any level.
  for (int code = maxCode; code >= minCode; --code) {
    int per = 0;
    KeySym* syms = XGetKeyboardMapping(d, static_cast<KeyCode>(code), 1, &per);
    bool empty = true;
    for (int i = 0; i < per; ++i)
      if (syms[i] != NoSymbol) empty = false;
    XFree(syms);
    if (!empty) continue;
    // The symbol goes on two levels, unshifted and shifted, so the key gives it with or without
    // Shift.
    KeySym list[2] = {sym, sym};
    XChangeKeyboardMapping(d, code, 2, list, 1);
    XSync(d, False);
    return static_cast<unsigned>(code);
  }
  // 0 when every key code already has a symbol.
  return 0;
}

void TTestDisplay::RestoreKey(unsigned keycode) {
  // 0 is MapSpareKey's answer for none found and is ignored.
  if (keycode == 0) return;
  KeySym list[2] = {NoSymbol, NoSymbol};
  XChangeKeyboardMapping(fImpl->Dpy, static_cast<int>(keycode), 2, list, 1);
  XSync(fImpl->Dpy, False);
}

bool TTestDisplay::RequestClipboard(const std::string& target, std::string& type, std::string& data,
                                    const std::function<void()>& pump, int timeoutMs) {
  Display* d = fImpl->Dpy;
  // The answer lands in this property on the helper; deleting it first keeps an older answer from
  // being taken for this one.
  Atom property = fImpl->A("KIVTEST_SELECTION");
  XDeleteProperty(d, fImpl->Helper, property);
  // The owner is asked to write the converted value into the property and send SelectionNotify to
  // the helper.
  XConvertSelection(d, fImpl->A("CLIPBOARD"), fImpl->A(target.c_str()), property, fImpl->Helper, CurrentTime);
  auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  XEvent ev;
  if (!WaitEvent(d, SelectionNotify, fImpl->Helper, ev, pump, deadline)) return false;
  // None in the notice means the owner refused or could not convert the target.
  if (ev.xselection.property == None) return false;
  auto read = [&](std::string& out, Atom& t) {
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* raw = nullptr;
    out.clear();
    // Reads the whole value, its length counted in 32-bit units, and deletes it; for incremental
    // transfers that deletion is the owner's cue to send the next part.
    if (XGetWindowProperty(d, fImpl->Helper, property, 0, LONG_MAX / 4, True, AnyPropertyType, &t, &format, &count,
                           &after, &raw) != Success)
      return false;
    if (raw) {
      // The byte count: format 32 arrives as longs, so count * sizeof(long); formats 8 and 16 give
      // count and count * 2.
      out.assign(reinterpret_cast<char*>(raw), count * (format == 32 ? sizeof(long) : format / 8));
      XFree(raw);
    }
    return true;
  };
  Atom t = None;
  if (!read(data, t)) return false;
  // INCR means the first value was only a size notice; the data follows in parts, each a new value
  // of the same property.
  if (t == fImpl->A("INCR")) {
    std::string whole, part;
    for (;;) {
      bool got = false;
      // All waits share the one deadline, so the whole transfer must finish within timeoutMs.
      while (WaitEvent(d, PropertyNotify, fImpl->Helper, ev, pump, deadline)) {
        if (ev.xproperty.atom == property && ev.xproperty.state == PropertyNewValue) {
          got = true;
          break;
        }
      }
      if (!got || !read(part, t)) return false;
      if (t == None) continue;  // the notice of a value already read
      // A zero-length part ends the transfer.
      if (part.empty()) break;
      whole += part;
    }
    data = whole;
    // The type is reported as "INCR:" followed by the type of the last part read.
    type = "INCR:";
  } else {
    type.clear();
  }
  // t is the type of the last value read; when it has no name only the prefix remains.
  char* name = XGetAtomName(d, t);
  type += name ? name : "";
  if (name) XFree(name);
  return true;
}

std::vector<std::string> TTestDisplay::ClipboardTargets(const std::function<void()>& pump) {
  std::string type, data;
  std::vector<std::string> out;
  if (!RequestClipboard("TARGETS", type, data, pump)) return out;
  // TARGETS is format 32, so data holds longs; each is copied out with memcpy because the string's
  // bytes need not be aligned, and trailing bytes short of a long are ignored.
  for (size_t i = 0; i + sizeof(long) <= data.size(); i += sizeof(long)) {
    long a;
    std::memcpy(&a, data.data() + i, sizeof(long));
    char* name = XGetAtomName(fImpl->Dpy, static_cast<Atom>(a));
    if (name) {
      out.push_back(name);
      XFree(name);
    }
  }
  return out;
}

// -- TClipboardOwner -----------------------------------------------------------

struct TClipboardOwner::Impl {
  std::string DisplayName;
  std::vector<Target> Targets;
  std::thread Thread;
  // Set by the destructor and checked by Run after each poll of at most 10 ms.
  std::atomic<bool> Stop{false};
  // Set once ownership is confirmed and cleared on SelectionClear; Ready polls it from the test's
  // thread.
  std::atomic<bool> Owning{false};
  std::atomic<int> Served{0};

  // Runs on the owner's own thread with its own connection, so it shares no Xlib connection with
  // TTestDisplay.
  void Run() {
    Display* d = nullptr;
    for (int attempt = 0; attempt < 10 && d == nullptr; ++attempt) {
      if (attempt > 0) std::this_thread::sleep_for(std::chrono::milliseconds(30));
      d = XOpenDisplay(DisplayName.c_str());
    }
    // If the display never opens, the thread ends here and Owning stays false, so Ready times out.
    if (d == nullptr) return;
    ::Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
    XSelectInput(d, w, PropertyChangeMask);
    Atom clipboard = XInternAtom(d, "CLIPBOARD", False), incr = XInternAtom(d, "INCR", False);
    // A server time for the ownership.
    XChangeProperty(d, w, XA_STRING, XA_STRING, 8, PropModeAppend, nullptr, 0);
    XEvent ev;
    // Appending zero bytes changes nothing but still produces a PropertyNotify; this blocks until
    // it arrives and takes its timestamp.
    XWindowEvent(d, w, PropertyChangeMask, &ev);
    Time since = ev.xproperty.time;
    XSetSelectionOwner(d, clipboard, w, since);
    // Ownership is checked by asking the server rather than assumed from the call.
    Owning = XGetSelectionOwner(d, clipboard) == w;
    // One incremental transfer in progress: where it goes, the type, a copy of the data and how
    // much has been sent.
    struct Pending {
      ::Window Requestor;
      Atom Property, Type;
      std::string Data;
      size_t Offset;
    };
    std::vector<Pending> pending;
    // Answers larger than 64 KiB go out incrementally, in parts of at most that size.
    constexpr size_t chunk = 64 * 1024;
    while (!Stop) {
      // Handles every queued event before polling again.
      while (XPending(d)) {
        XNextEvent(d, &ev);
        if (ev.type == SelectionClear) Owning = false;
        // The requestor deleting the property is its request for the next part.
        if (ev.type == PropertyNotify && ev.xproperty.state == PropertyDelete) {
          for (auto it = pending.begin(); it != pending.end(); ++it) {
            if (it->Requestor != ev.xproperty.window || it->Property != ev.xproperty.atom) continue;
            // n is 0 once everything has been sent; that final zero-length write tells the
            // requestor the transfer is over, and the entry is dropped. For example 150000 bytes
            // go as 65536, 65536, 18928, then 0.
            size_t n = std::min(chunk, it->Data.size() - it->Offset);
            XChangeProperty(d, it->Requestor, it->Property, it->Type, 8, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(it->Data.data() + it->Offset), static_cast<int>(n));
            it->Offset += n;
            if (n == 0) pending.erase(it);
            break;
          }
        }
        if (ev.type != SelectionRequest) continue;
        const XSelectionRequestEvent& r = ev.xselectionrequest;
        XEvent reply{};
        reply.xselection.type = SelectionNotify;
        reply.xselection.requestor = r.requestor;
        reply.xselection.selection = r.selection;
        reply.xselection.target = r.target;
        reply.xselection.time = r.time;
        reply.xselection.property = None;
        // A requestor that names no property gets the answer in a property named like the target.
        Atom property = r.property != None ? r.property : r.target;
        if (r.target == XInternAtom(d, "TARGETS", False)) {
          // TARGETS lists itself first, then each configured target in the given order.
          std::vector<long> atoms{static_cast<long>(XInternAtom(d, "TARGETS", False))};
          for (const Target& t : Targets) atoms.push_back(static_cast<long>(XInternAtom(d, t.Name.c_str(), False)));
          XChangeProperty(d, r.requestor, property, XA_ATOM, 32, PropModeReplace,
                          reinterpret_cast<unsigned char*>(atoms.data()), static_cast<int>(atoms.size()));
          reply.xselection.property = property;
        } else {
          // A target that matches no configured name leaves the reply's property None, which tells
          // the requestor the conversion failed.
          for (const Target& t : Targets) {
            if (XInternAtom(d, t.Name.c_str(), False) != r.target) continue;
            Atom type = XInternAtom(d, t.Type.c_str(), False);
            if (t.Data.size() > chunk) {
              // Needed to receive the PropertyDelete events on the requestor's window that drive
              // the parts.
              XSelectInput(d, r.requestor, PropertyChangeMask);
              long size = static_cast<long>(t.Data.size());
              // The INCR notice carries the total size as one 32-bit item; the first part goes out
              // only after the requestor deletes it.
              XChangeProperty(d, r.requestor, property, incr, 32, PropModeReplace, reinterpret_cast<unsigned char*>(&size), 1);
              pending.push_back({r.requestor, property, type, t.Data, 0});
            } else {
              XChangeProperty(d, r.requestor, property, type, 8, PropModeReplace,
                              reinterpret_cast<const unsigned char*>(t.Data.data()), static_cast<int>(t.Data.size()));
            }
            reply.xselection.property = property;
          }
        }
        // With an empty mask the reply goes to the client that created the requestor window.
        XSendEvent(d, r.requestor, False, NoEventMask, &reply);
        XFlush(d);
        // Counts every SelectionRequest answered, refused ones included.
        ++Served;
      }
      pollfd fd{ConnectionNumber(d), POLLIN, 0};
      poll(&fd, 1, 10);
    }
    XDestroyWindow(d, w);
    XCloseDisplay(d);
  }
};

TClipboardOwner::TClipboardOwner(const std::string& display, std::vector<Target> targets)
    : fImpl(std::make_unique<Impl>()) {
  InitThreadsOnce();
  fImpl->DisplayName = display;
  fImpl->Targets = std::move(targets);
  // fImpl is set in the initializer list and its fields are filled before the thread starts, so
  // Run sees complete values.
  fImpl->Thread = std::thread([this] { fImpl->Run(); });
}

TClipboardOwner::~TClipboardOwner() {
  fImpl->Stop = true;
  // Joining after Stop means the thread has destroyed its window and closed its connection before
  // Impl is freed.
  if (fImpl->Thread.joinable()) fImpl->Thread.join();
}

bool TClipboardOwner::Ready(int timeoutMs) {
  auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!fImpl->Owning && Clock::now() < deadline) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  return fImpl->Owning;
}

int TClipboardOwner::Served() const { return fImpl->Served; }

}  // namespace x11test
