// Internal state of the X11 back end, shared by its implementation files
// (windows and events, keys, clipboard). Includes Xlib; not installed.
#pragma once

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

#include <chrono>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/backends/X11Backend.h"
#include "platform/core/Clipboard.h"

namespace plat {

namespace x11 {

// The window-style bits the back end reads (the values of the window
// manager's WS_* and WS_EX_* constants).
constexpr uint32_t kPopup = 0x80000000;
constexpr uint32_t kCaption = 0x00C00000;
constexpr uint32_t kBorder = 0x00800000;
constexpr uint32_t kDlgFrame = 0x00400000;
constexpr uint32_t kSysMenu = 0x00080000;
constexpr uint32_t kThickFrame = 0x00040000;
constexpr uint32_t kMinimizeBox = 0x00020000;
constexpr uint32_t kMaximizeBox = 0x00010000;
constexpr uint32_t kExDlgModalFrame = 0x00000001;
constexpr uint32_t kExTopmost = 0x00000008;
constexpr uint32_t kExToolWindow = 0x00000080;

// Virtual key of an X key event and the text it types; false for keys the
// platform does not know. `keysym` is the symbol with the modifiers applied,
// `base` the one of the unshifted key.
uint16_t VirtualKeyOf(KeySym keysym, KeySym base, unsigned keycode);
// Text of a key symbol when no input method is there (Latin-1 and the
// Unicode range of symbols).
std::string KeySymText(KeySym keysym);
// Characters of a Latin-1 string as UTF-8.
std::string Latin1ToUtf8(const char* bytes, int count);
// Keys that type no character although Xlib gives them one (Delete).
bool TypesNoCharacter(uint16_t virtualKey);

struct Atoms {
  Atom WM_PROTOCOLS, WM_DELETE_WINDOW, WM_STATE, WM_TAKE_FOCUS, _NET_WM_PING, _NET_WM_NAME, _NET_WM_ICON_NAME,
      UTF8_STRING, _NET_WM_WINDOW_TYPE, _NET_WM_WINDOW_TYPE_NORMAL, _NET_WM_WINDOW_TYPE_DIALOG,
      _NET_WM_WINDOW_TYPE_UTILITY, _NET_WM_WINDOW_TYPE_POPUP_MENU, _NET_WM_WINDOW_TYPE_TOOLTIP, _NET_WM_STATE,
      _NET_WM_STATE_ABOVE, _NET_WM_STATE_MODAL, _NET_WM_STATE_HIDDEN, _NET_WM_STATE_MAXIMIZED_VERT,
      _NET_WM_STATE_MAXIMIZED_HORZ, _NET_WM_STATE_SKIP_TASKBAR, _MOTIF_WM_HINTS, _NET_WM_ICON, _NET_WM_PID,
      _NET_ACTIVE_WINDOW, _NET_SUPPORTING_WM_CHECK, _NET_SUPPORTED, WM_S0, CLIPBOARD, TARGETS, TIMESTAMP, MULTIPLE,
      TEXT, STRING, TEXT_PLAIN_UTF8, TEXT_PLAIN, IMAGE_PNG, IMAGE_BMP, INCR, ATOM, ATOM_PAIR, INTEGER, CARDINAL,
      KIV_SELECTION, KIV_TIME;
  void Intern(Display* display);
};

// One top-level window of the program.
struct WindowRec {
  HWND Handle = 0;
  ::Window Xid = 0;
  TBackendWindowParams Params;
  bool OverrideRedirect = false;
  bool PlatformFrame = true;  // the X window shows the platform's frame
  TRect Decoration;           // insets of the outer rectangle not shown (window manager's frame)
  bool Visible = false;       // the program wants it shown
  bool Mapped = false;        // the X server says it is
  bool Iconic = false;
  bool Maximized = false;
  bool Enabled = true;
  bool Modal = false;
  bool FocusWhenMapped = false;
  HWND ModalOwner = 0;
  uint8_t State = 0;        // kWindowNormal, ... as the program last knew it
  ::Window Parent = 0;      // the X parent (the root, or a window manager's frame)
  TRect Geometry;           // the X window on the root, as last asked for or seen
  TPoint ReportedOrigin;    // as last seen in a ConfigureNotify
  TPoint ReportedSize;
  // Geometries the program asked for whose ConfigureNotify is still to come.
  struct Request {
    TRect Geometry;
    std::chrono::steady_clock::time_point When;
  };
  std::deque<Request> Expected;
  std::vector<Atom> NetState;  // _NET_WM_STATE as last set
  bool ShmBusy = false;        // a shared-memory put may still be reading the image
  Cursor CurrentCursor = 0;
  XIC InputContext = nullptr;
  // Shared-memory image of the window size, when used.
  XShmSegmentInfo Shm{};
  XImage* ShmImage = nullptr;

  // The X window's rectangle in the window's outer coordinates.
  TRect Shown() const {
    return {Decoration.Left, Decoration.Top, Params.Bounds.Width() - Decoration.Right,
            Params.Bounds.Height() - Decoration.Bottom};
  }
};

class Clipboard;

}  // namespace x11

struct TX11Backend::Impl {
  explicit Impl(const TX11Options& options);
  ~Impl();

  TX11Options Options;
  Display* Dpy = nullptr;
  int ScreenNumber = 0;
  ::Window Root = 0;
  Visual* Vis = nullptr;
  int Depth = 0;
  GC Gc = nullptr;
  x11::Atoms A{};
  bool FastPixels = false;  // the visual's pixels are the surface's 0x00RRGGBB
  bool Shm = false;
  ::Window Leader = 0;  // hidden group leader; also owns the clipboard selection
  XIM InputMethod = nullptr;
  int WakePipe[2] = {-1, -1};
  bool Pumping = false;
  Time LastTime = CurrentTime;  // server time of the latest event with one

  std::map<HWND, std::unique_ptr<x11::WindowRec>> Windows;
  std::unordered_map<::Window, HWND> ByXid;
  HWND Capture = 0;
  std::map<int32_t, Cursor> FontCursors;
  std::map<std::pair<const TSurface*, uint64_t>, Cursor> PictureCursors;
  Cursor BlankCursor = 0;
  std::map<unsigned, uint16_t> PressedKeys;  // keycode -> virtual key, keys reported down
  HWND FocusOutPending = 0;
  std::unique_ptr<x11::Clipboard> Clip;

  x11::WindowRec* Find(HWND window) const;
  x11::WindowRec* FindX(::Window xid) const;
  bool WindowManagerRunning();
  void ApplyHints(x11::WindowRec& w);
  void ApplyNetState(x11::WindowRec& w);
  void SetNetState(x11::WindowRec& w, Atom state, bool on);
  void ApplyGeometry(x11::WindowRec& w);
  void UpdateDecoration(x11::WindowRec& w);
  void ReleaseShm(x11::WindowRec& w);
  bool EnsureShm(x11::WindowRec& w);
  void PutRect(x11::WindowRec& w, const TSurface& surface, const TRect& r);
  void FocusWindow(x11::WindowRec& w);
  Cursor CursorFor(const TBackendCursor& cursor);
  void SyncToggles(TBackendSink& sink);
  void ReleaseKeys(TBackendSink& sink);
  // One event; true when something was reported to the sink.
  bool Handle(XEvent& ev, TBackendSink& sink);
  bool HandleKey(XKeyEvent& ev, x11::WindowRec& w, TBackendSink& sink);
  TPoint ScreenPoint(const x11::WindowRec& w, int x, int y) const;
  void NoteTime(const XEvent& ev);
  // Waits for the connection to have input, up to the deadline; false on timeout.
  bool WaitReadable(std::chrono::steady_clock::time_point deadline, bool watchWake);
};

namespace x11 {

// The CLIPBOARD selection bridged to the in-process clipboard.
class Clipboard final : public TClipboardBackend {
public:
  explicit Clipboard(TX11Backend::Impl& backend);
  ~Clipboard() override;
  void ContentsChanged(const TClipboardContents& contents) override;
  bool FetchContents(TClipboardContents& contents) override;
  // Events of the selection protocol; true when the event was one.
  bool Handle(XEvent& ev);
  // Text of another program's clipboard, if it owns it.
  bool FetchText(std::string& text);

private:
  struct Transfer {
    ::Window Requestor = 0;
    Atom Property = 0;
    Atom Type = 0;
    std::string Data;
    size_t Offset = 0;
    std::chrono::steady_clock::time_point Started;
  };
  void Serve(const XSelectionRequestEvent& request);
  bool Convert(Atom target, Atom& type, int& format, std::string& data);
  void Deliver(::Window requestor, Atom property, Atom type, int format, const std::string& data);
  void ContinueTransfer(const XPropertyEvent& ev);
  // Asks the owner for `target`; false when it does not answer in time.
  bool Request(Atom target, Atom& type, std::string& data);
  bool ReadProperty(Atom property, Atom& type, int& format, std::string& data, bool remove);
  bool WaitFor(int type, XEvent& ev, std::chrono::steady_clock::time_point deadline);

  TX11Backend::Impl& fX;
  TClipboardContents fContents;  // what this process offers
  bool fOwner = false;
  Time fOwnedSince = CurrentTime;
  ::Window fLastOwner = 0;
  TClipboardContents fLastFetched;
  std::vector<Transfer> fTransfers;
  TClipboardBackend* fPrevious = nullptr;
};

}  // namespace x11

}  // namespace plat
