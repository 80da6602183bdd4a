// The window manager: handles, message delivery, the message queue, timers,
// focus, capture, activation, invalidation and painting of every window of
// the program.
//
// Design note
// -----------
// * A window is a record registered under an opaque handle (HWND): class
//   name, text, styles, parent or owner, bounds, visibility, enabling, its
//   window procedure and the hooks in front of it. Handles are never reused;
//   every function taking a handle accepts a stale one and does nothing.
//   Top-level windows are mirrored by the back end (Backend.h) and each owns a
//   32-bit surface that the paint pass draws into; child windows draw into
//   their top-level window's surface, translated to their client origin and
//   clipped to what of them is visible.
// * Sending calls the window's hooks, latest first, then its procedure.
//   A hook returns true when it handled the message (the rest of the chain is
//   skipped) and may call CallNextWindowHook to run the rest first. Hooks can
//   be removed in any order, also while they run; a removed hook is never
//   called again and the chain below it stays intact.
// * Posting queues the message; a message whose window is gone by the time
//   it is taken from the queue is dropped. Input from the back end is queued
//   the same way. The queue yields posted and input messages first, then
//   paints (one pass over all windows with an invalid region), then timers
//   that are due, earliest first. Under a virtual clock (Clock.h) timers fire
//   when the clock is advanced (the application installs the advance hook).
// * Painting: InvalidateRect adds to a window's update region (client
//   coordinates). The paint pass visits every window of a top-level window,
//   parents before children, children bottom to top, and sends WM_NCPAINT
//   (frame), WM_ERASEBKGND and WM_PAINT to each window whose visible part
//   intersects the invalid area; the handler calls BeginPaint, which gives a
//   device context clipped to the invalid part, and EndPaint. The dirty
//   rectangles are then presented by the back end. So a paint pass costs in
//   proportion to what is invalid.
// * Window procedures are TEvent<void(TMessage&)>: a control passes its own
//   MainWndProc, AllocateHWnd any method.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Event.h"
#include "platform/gfx/Geometry.h"
#include "platform/gfx/Region.h"
#include "platform/gfx/Surface.h"
#include "platform/ui/MessageRecords.h"
#include "platform/ui/Messages.h"
#include "platform/ui/VirtualKeys.h"
#include "platform/ui/WindowStyles.h"

namespace plat {

class TBackend;
class TBackendSink;

using TWndMethod = TEvent<void(TMessage& message)>;
// A hook in front of a window's procedure: true = handled, stop.
using TWindowHook = TEvent<bool(TMessage& message)>;
// A timer callback (classic TIMERPROC): window, WM_TIMER, id, tick.
using TTimerProc = TEvent<void(HWND window, uint32_t message, uintptr_t id, uint32_t tick)>;

// A queued message.
struct TMsg {
  HWND hwnd = 0;
  uint32_t message = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
  uint64_t time = 0;  // tick when queued
  TPoint pt;          // cursor position (screen) when queued
  std::string text;   // key messages: the characters the key types (UTF-8)
};

// What CreateWindowHandle builds.
struct TCreateWindowParams {
  std::string ClassName;
  std::string Caption;
  uint32_t Style = 0;
  uint32_t ExStyle = 0;
  // Relative to the parent's client area; for top-level windows screen coordinates.
  int32_t X = 0;
  int32_t Y = 0;
  int32_t Width = 0;
  int32_t Height = 0;
  HWND Parent = 0;  // the parent of a WS_CHILD window, else the owner (or 0)
  TWndMethod Proc;
  TObject* Object = nullptr;  // the object behind the window (a control), for look-ups
  bool DoubleClicks = true;   // the classic CS_DBLCLKS class style
  // Receives the handle before the first message is sent (controls keep it
  // before WM_CREATE reaches them).
  HWND* HandleOut = nullptr;
};

// A device context: a window's surface with an origin and a clip region.
// HDC values are addresses of these (see BeginPaint, GetDC).
struct TDeviceContext {
  TSurface* Surface = nullptr;
  TPoint Origin;      // surface position of the context's logical (0, 0)
  TPoint BaseOrigin;  // surface position of the window's (0, 0) (window origin 0, 0)
  TRegion Clip;       // surface coordinates; drawing outside it is not shown
  TRegion Limit;      // surface coordinates: what the context may touch at all
  HWND Window = 0;
  bool Screen = false;  // the desktop context of GetDC(0)
  struct Saved {
    TPoint Origin;
    TRegion Clip;
  };
  std::vector<Saved> SaveStack;

  // A context over any surface (a bitmap, a printer page): origin (0, 0),
  // clipped to the surface.
  static TDeviceContext OnSurface(TSurface& surface) {
    TDeviceContext dc;
    dc.Surface = &surface;
    dc.Clip = TRegion(surface.BoundsRect());
    dc.Limit = dc.Clip;
    return dc;
  }
  HDC Handle() { return reinterpret_cast<HDC>(this); }
};
inline TDeviceContext* DeviceContext(HDC dc) { return reinterpret_cast<TDeviceContext*>(dc); }

struct TPaintStruct {
  HDC hdc = 0;
  bool fErase = false;
  TRect rcPaint;  // client coordinates of the part to paint
};

// GetWindow relations.
constexpr int GW_HWNDFIRST = 0;
constexpr int GW_HWNDLAST = 1;
constexpr int GW_HWNDNEXT = 2;
constexpr int GW_HWNDPREV = 3;
constexpr int GW_OWNER = 4;
constexpr int GW_CHILD = 5;
// GetWindowLong indexes.
constexpr int GWL_STYLE = -16;
constexpr int GWL_EXSTYLE = -20;
constexpr int GWL_ID = -12;
constexpr int GWL_USERDATA = -21;
// GetSystemMetrics indexes.
constexpr int SM_CXSCREEN = 0;
constexpr int SM_CYSCREEN = 1;
constexpr int SM_CXVSCROLL = 2;
constexpr int SM_CYHSCROLL = 3;
constexpr int SM_CYCAPTION = 4;
constexpr int SM_CXBORDER = 5;
constexpr int SM_CYBORDER = 6;
constexpr int SM_CXDLGFRAME = 7;
constexpr int SM_CYDLGFRAME = 8;
constexpr int SM_CXICON = 11;
constexpr int SM_CYICON = 12;
constexpr int SM_CXCURSOR = 13;
constexpr int SM_CYCURSOR = 14;
constexpr int SM_CYMENU = 15;
constexpr int SM_CXFULLSCREEN = 16;
constexpr int SM_CYFULLSCREEN = 17;
constexpr int SM_CXFRAME = 32;
constexpr int SM_CYFRAME = 33;
constexpr int SM_CXDOUBLECLK = 36;
constexpr int SM_CYDOUBLECLK = 37;
constexpr int SM_CXEDGE = 45;
constexpr int SM_CYEDGE = 46;
constexpr int SM_CYSMCAPTION = 51;
constexpr int SM_CXDRAG = 68;
constexpr int SM_CYDRAG = 69;
constexpr int SM_MOUSEPRESENT = 19;

// ---------------------------------------------------------------------------
// Windows.

// Creates a window (WM_NCCREATE, WM_CREATE, then WM_SIZE and WM_MOVE are
// sent). Raises EOutOfResources when the procedure refuses WM_NCCREATE or
// WM_CREATE (Result -1), EInvalidOperation for a child without a live parent.
HWND CreateWindowHandle(const TCreateWindowParams& params);
// Sends WM_DESTROY to the window and then its children, destroys them all and
// ends with WM_NCDESTROY; posted messages, timers and hooks of the windows go
// with them. False for a stale handle.
bool DestroyWindow(HWND window);
bool IsWindow(HWND window);
// The object given at creation (nullptr for stale handles).
TObject* GetWindowObject(HWND window);

// A window outside every window tree whose messages go to `method`
// (hidden windows of non-visual components).
HWND AllocateHWnd(TWndMethod method);
void DeallocateHWnd(HWND window);

// The system's default processing of a message. WM_SYSCOMMAND SC_MOVE runs
// the move loop (SC_MOVE | HTCAPTION: dragging with the button that is down)
// and SC_SIZE the size loop; a press on a frame zone of a WS_THICKFRAME
// window starts the size loop, for child windows as for top-level ones.
LRESULT DefWindowProc(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam);

// ---------------------------------------------------------------------------
// Messages.

// Delivers synchronously through the hooks to the procedure; 0 for a stale handle.
LRESULT SendMessage(HWND window, uint32_t message, WPARAM wParam = 0, LPARAM lParam = 0);
LRESULT SendMessage(HWND window, TMessage& message);
// Queues the message; false for a stale handle. Handle 0 queues a message
// for the application itself.
bool PostMessage(HWND window, uint32_t message, WPARAM wParam = 0, LPARAM lParam = 0);
void PostQuitMessage(int exitCode);

// Takes the next message (posted or input, then paint, then a due timer).
// `filter` limits posted messages to one window (0 = all). Paint messages
// are handled inside (the pass runs) and reported as a WM_PAINT with hwnd 0.
bool PeekMessage(TMsg& msg, HWND filter = 0, bool remove = true);
// Queues WM_CHAR / WM_SYSCHAR for a key message that types a character.
bool TranslateMessage(const TMsg& msg);
// Sends a queued message to its window (a timer with a callback calls it).
LRESULT DispatchMessage(const TMsg& msg);
// True when posted or input messages are waiting.
bool MessagesWaiting();
// Number of posted messages waiting (for tests and diagnostics).
int PostedMessageCount();

// Hooks in front of a window's procedure (see the note). Returns the hook
// id, 0 for a stale handle.
int AddWindowHook(HWND window, TWindowHook hook);
void RemoveWindowHook(HWND window, int hookId);
// From inside hook `hookId`: runs the hooks below it and the procedure.
void CallNextWindowHook(HWND window, int hookId, TMessage& message);

// ---------------------------------------------------------------------------
// Timers.

// Starts or restarts timer `id` of `window` (or a thread timer when window is
// 0, which then gets a fresh id). The first WM_TIMER comes `elapse` ms after
// now, then every `elapse` ms; a timer never fires twice to catch up. Returns
// the id, 0 on failure.
uintptr_t SetTimer(HWND window, uintptr_t id, uint32_t elapse, TTimerProc proc = nullptr);
bool KillTimer(HWND window, uintptr_t id);
// The earliest timer due at or before `tick`: fills a WM_TIMER for it,
// schedules its next expiry and returns true. Used by the message queue and
// by the virtual clock hook.
bool TakeDueTimer(uint64_t tick, TMsg& msg);
// Tick of the earliest pending timer; false when there is none.
bool NextTimerDue(uint64_t& tick);

// ---------------------------------------------------------------------------
// Geometry, visibility, text.

bool SetWindowPos(HWND window, HWND insertAfter, int32_t x, int32_t y, int32_t cx, int32_t cy, uint32_t flags);
bool MoveWindow(HWND window, int32_t x, int32_t y, int32_t width, int32_t height, bool repaint = true);
// Outer rectangle in screen coordinates.
bool GetWindowRect(HWND window, TRect& rect);
// (0, 0, client width, client height).
bool GetClientRect(HWND window, TRect& rect);
// Outer rectangle relative to the parent's client area (screen for top level).
bool GetWindowBounds(HWND window, TRect& rect);
// Offset of the client area inside the window rectangle (the frame).
TRect GetNonClientInsets(HWND window);
// The frame a window of these styles would have.
TRect NonClientInsetsFor(uint32_t style, uint32_t exStyle, bool hasMenu);
TPoint ClientToScreen(HWND window, TPoint point);
TPoint ScreenToClient(HWND window, TPoint point);
// The deepest visible, enabled window at a screen point (asks WM_NCHITTEST,
// passes through HTTRANSPARENT windows); 0 over the desktop.
HWND WindowFromPoint(TPoint screen);
// The visible child of `parent` at a client point (any depth 1), or `parent`.
HWND ChildWindowFromPoint(HWND parent, TPoint client);

bool ShowWindow(HWND window, int command);
bool IsWindowVisible(HWND window);  // it and all its ancestors are visible
bool EnableWindow(HWND window, bool enable);  // returns true when it was disabled
bool IsWindowEnabled(HWND window);
bool IsIconic(HWND window);
bool IsZoomed(HWND window);
bool IsChild(HWND parent, HWND window);
HWND GetParent(HWND window);
// Re-parents a window (0 makes it top-level); returns the old parent.
HWND SetParent(HWND window, HWND newParent);
HWND GetWindow(HWND window, int relation);
HWND GetTopWindow(HWND parent);   // first (topmost) child, or topmost top-level window for 0
HWND GetAncestorTopLevel(HWND window);
// Top-level windows from top to bottom.
std::vector<HWND> GetTopLevelWindows();
std::vector<HWND> GetChildWindows(HWND parent);  // bottom to top
bool BringWindowToTop(HWND window);

int32_t GetWindowLong(HWND window, int index);
int32_t SetWindowLong(HWND window, int index, int32_t value);
bool SetWindowText(HWND window, const std::string& text);
std::string GetWindowText(HWND window);
std::string GetClassName(HWND window);
// First top-level window of that class and text (empty = any), searched in
// z-order; 0 when none.
HWND FindWindow(const std::string& className, const std::string& windowName);
// Marks a window as having a menu bar (grows its non-client frame).
void SetWindowHasMenu(HWND window, bool hasMenu);

// Scroll bars of a window (SB_HORZ, SB_VERT; WS_HSCROLL / WS_VSCROLL show
// them in the frame). A press on a bar sends WM_HSCROLL / WM_VSCROLL with the
// classic SB_* codes.
struct TScrollInfo {
  int32_t nMin = 0;
  int32_t nMax = 100;
  int32_t nPage = 0;
  int32_t nPos = 0;
};
bool SetScrollInfo(HWND window, int bar, const TScrollInfo& info, bool redraw);
bool GetScrollInfo(HWND window, int bar, TScrollInfo& info);
bool SetScrollRange(HWND window, int bar, int32_t minPos, int32_t maxPos, bool redraw);
bool GetScrollRange(HWND window, int bar, int32_t& minPos, int32_t& maxPos);
// Returns the previous position; the position is kept within the range.
int32_t SetScrollPos(HWND window, int bar, int32_t pos, bool redraw);
int32_t GetScrollPos(HWND window, int bar);
bool ShowScrollBar(HWND window, int bar, bool show);

// ---------------------------------------------------------------------------
// Focus, capture, activation.

HWND SetFocus(HWND window);  // returns the previous focus; 0 clears it
HWND GetFocus();
HWND SetCapture(HWND window);
bool ReleaseCapture();
HWND GetCapture();
HWND SetActiveWindow(HWND window);
HWND GetActiveWindow();
// The active window while the program has the desktop's focus, else 0.
HWND GetForegroundWindow();
bool SetForegroundWindow(HWND window);
// Whether the program has the desktop's focus (back ends report it).
bool ApplicationForeground();
void SetApplicationForeground(bool foreground);

// ---------------------------------------------------------------------------
// Painting.

// Adds `rect` (client coordinates; nullptr = whole client area) to the update region.
bool InvalidateRect(HWND window, const TRect* rect, bool erase);
bool InvalidateRgn(HWND window, const TRegion& region, bool erase);
bool ValidateRect(HWND window, const TRect* rect);
// Bounding box of the update region; false when it is empty.
bool GetUpdateRect(HWND window, TRect& rect);
// Paints the window (and its children) now if it has an invalid part.
bool UpdateWindow(HWND window);
// Moves the pixels of `scroll` (client coordinates; nullptr = the whole
// client area), within `clip` (nullptr = no further limit), by (dx, dy).
// What of the moved part could not be taken from visible pixels, and what
// the move uncovered, is returned in `updateRegion` / `updateRect` (client
// coordinates, each optional) and, with SW_INVALIDATE, added to the update
// region (SW_ERASE: to be erased). An update region pending inside the
// rectangle moves along with the pixels. Returns the kind of the uncovered
// region (ERROR_REGION for a stale window).
constexpr uint32_t SW_SCROLLCHILDREN = 0x1;  // accepted; child windows do not move
constexpr uint32_t SW_INVALIDATE = 0x2;
constexpr uint32_t SW_ERASE = 0x4;
int ScrollWindowEx(HWND window, int32_t dx, int32_t dy, const TRect* scroll, const TRect* clip, TRegion* updateRegion,
                   TRect* updateRect, uint32_t flags);
// Marks the window frame for repainting (after a caption or style change).
void InvalidateFrame(HWND window);
HDC BeginPaint(HWND window, TPaintStruct& paint);
void EndPaint(HWND window, const TPaintStruct& paint);
// A context for drawing on a window's client area outside painting (clipped
// to its visible part), or on the whole screen for window 0 (drawing there
// lands in the windows beneath; undo xor drawing by drawing it again).
HDC GetDC(HWND window);
// The same for the whole window including its frame.
HDC GetWindowDC(HWND window);
int ReleaseDC(HWND window, HDC dc);
// Clip box of a context in its own coordinates; returns a region kind.
int GetClipBox(HDC dc, TRect& rect);
// Device context state (logical coordinates unless said otherwise).
int SaveDC(HDC dc);
bool RestoreDC(HDC dc, int savedIndex);  // -1 = the last saved state
// Moves the logical origin: drawing at (0, 0) lands at the old (dx, dy).
void MoveWindowOrg(HDC dc, int32_t dx, int32_t dy);
bool SetWindowOrgEx(HDC dc, int32_t x, int32_t y, TPoint* old = nullptr);
bool GetWindowOrgEx(HDC dc, TPoint& origin);
int IntersectClipRect(HDC dc, int32_t left, int32_t top, int32_t right, int32_t bottom);
int ExcludeClipRect(HDC dc, int32_t left, int32_t top, int32_t right, int32_t bottom);
// Replaces the clip by `region` (logical coordinates) within what the
// context may touch at all; nullptr restores that.
int SelectClipRgn(HDC dc, const TRegion* region);
bool RectVisible(HDC dc, const TRect& rect);
bool PtVisible(HDC dc, int32_t x, int32_t y);
// Runs one paint pass over every window with an invalid part; true when
// anything was painted.
bool PaintPendingWindows();
bool PaintPending();
// The surface a top-level window paints into (nullptr for child and stale windows).
TSurface* GetWindowSurface(HWND window);
// How many pixels the last paint passes painted, summed (for the proportional-cost tests).
int64_t PaintedPixelCount();

// ---------------------------------------------------------------------------
// Keyboard, mouse position, metrics, sound.

// High bit (negative) while the key is down, bit 0 its toggle state.
int16_t GetKeyState(int virtualKey);
int16_t GetAsyncKeyState(int virtualKey);
// The whole table: 256 bytes, 0x80 down, 0x01 toggled.
void GetKeyboardState(uint8_t state[256]);
void SetKeyboardState(const uint8_t state[256]);
TPoint GetCursorPos();
void SetCursorPos(int32_t x, int32_t y);
uint32_t GetDoubleClickTime();
int32_t GetSystemMetrics(int index);
// Plays (records) a sound of the given message-box type.
bool MessageBeep(uint32_t type);
// The beeps made so far, in order (types).
const std::vector<uint32_t>& MessageBeepLog();
void ClearMessageBeepLog();

// ---------------------------------------------------------------------------
// Back end.

// The back end in use (created from the environment on first use).
TBackend& Backend();
// Replaces the back end (tests; before any window exists). The window
// manager takes ownership.
void SetBackend(std::unique_ptr<TBackend> backend);
// What the back end calls with input and window changes.
TBackendSink& WindowManagerSink();
// Waits for input or the next timer, up to `timeoutMs` (asks the back end).
void WaitMessage(int32_t timeoutMs = -1);

}  // namespace plat
