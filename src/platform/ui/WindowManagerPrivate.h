// Internal state of the window manager, shared by its implementation files
// (windows and messages, painting, input). Not part of the public interface.
#pragma once

#include <deque>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/backends/Backend.h"
#include "platform/ui/WindowManager.h"

namespace plat::wm {

struct Window {
  HWND Handle = 0;
  std::string ClassName;
  std::string Text;
  uint32_t Style = 0;
  uint32_t ExStyle = 0;
  int32_t Id = 0;
  int32_t UserData = 0;
  HWND Parent = 0;  // child windows
  HWND Owner = 0;   // top-level windows
  std::vector<HWND> Children;  // bottom to top
  TRect Bounds;                // parent client coordinates (screen for top level)
  TRect RestoreBounds;         // before minimising or maximising
  TWndMethod Proc;
  TObject* Object = nullptr;
  bool DoubleClicks = true;
  bool MessageOnly = false;
  bool HasMenu = false;
  bool Destroyed = false;
  bool Destroying = false;
  TScrollInfo Bars[2];  // SB_HORZ, SB_VERT
  std::map<int, TWindowHook> Hooks;
  int LastHookId = 0;
  // Painting.
  TRegion Update;  // client coordinates
  bool Erase = false;
  bool FrameDirty = false;
  // Top-level windows only.
  std::unique_ptr<TSurface> Surface;
  std::vector<TRect> Present;  // surface rectangles waiting to be presented
  bool Mirrored = false;       // known to the back end

  bool Child() const { return (Style & WS_CHILD) != 0; }
  bool TopLevel() const { return !MessageOnly && !Child(); }
};

using WindowPtr = std::shared_ptr<Window>;

// A queued entry: a posted message, or raw input routed when it is taken.
struct Queued {
  TMsg Msg;
  // RawToggles: the lock keys' toggle states (VirtualKey bits 0 caps, 1 num, 2 scroll).
  enum Kind : uint8_t { Posted, RawMouse, RawKey, RawToggles } Type = Posted;
  // Raw mouse: 0 move, 1 down, 2 up, 3 wheel; button; wheel delta.
  int MouseAction = 0;
  TBackendButton Button = bbLeft;
  int32_t Wheel = 0;
  // The top-level window the back end saw the pointer in (0: not said).
  HWND Source = 0;
  bool SourceKnown = false;
  // Raw key.
  uint16_t VirtualKey = 0;
  bool KeyDown = false;
  std::string Text;
};

struct Timer {
  HWND Window = 0;
  uintptr_t Id = 0;
  uint32_t Elapse = 0;
  uint64_t Due = 0;
  uint64_t Sequence = 0;  // order of equal due times
  TTimerProc Proc;
};

class Sink;

struct State {
  std::unordered_map<HWND, WindowPtr> Windows;
  std::vector<HWND> TopLevels;  // bottom to top
  HWND NextHandle = 0x10000;
  std::deque<Queued> Queue;
  bool QuitPosted = false;
  int QuitCode = 0;
  std::vector<Timer> Timers;
  uint64_t TimerSequence = 0;
  uintptr_t NextThreadTimerId = 0x8000;
  HWND Focus = 0;
  HWND Capture = 0;
  HWND Active = 0;
  HWND LastActive = 0;
  bool Foreground = true;
  bool AppActive = false;
  uint8_t Keys[256] = {};
  TPoint Cursor;
  std::unique_ptr<TBackend> Backend;
  TBackendSink* TheSink = nullptr;  // lives for the whole process
  std::vector<uint32_t> Beeps;
  int64_t PaintedPixels = 0;
  bool FromBackend = false;  // a change reported by the back end is not echoed
  // The top-level window the back end last said the pointer is in.
  HWND PointerWindow = 0;
  bool PointerWindowKnown = false;
  bool Pumping = false;  // PeekMessage is fetching the back end's input
  // Double clicks.
  HWND LastDownWindow = 0;
  int LastDownButton = -1;
  uint64_t LastDownTime = 0;
  TPoint LastDownPoint;
  bool LastDownWasDouble = false;
};

State& S();
WindowPtr Find(HWND window);
Window* FindRaw(HWND window);
// Delivery through the hooks below `belowHookId` and then the procedure.
void Deliver(const WindowPtr& window, TMessage& message, int belowHookId);

// Geometry helpers (surface coordinates are those of the top-level window's surface).
TRect Insets(const Window& w);
// The maximized place and size and the tracking limits proposed to a window
// before WM_GETMINMAXINFO lets it change them, maximized over `area`.
TMinMaxInfo ProposedMinMaxInfo(const Window& w, const TRect& area);
TRect ClientRectInWindow(const Window& w);
TPoint ScreenOrigin(const Window& w);        // outer top-left on the screen
TPoint SurfaceOrigin(const Window& w);       // outer top-left in the top-level surface
TPoint ClientSurfaceOrigin(const Window& w);
Window* TopLevelOf(Window* w);
bool VisibleChain(const Window& w);
bool EnabledChain(const Window& w);

// Painting (WindowManagerPaint.cpp).
void ExposeSurfaceArea(Window& top, const TRegion& area);
void InvalidateWhole(Window& w);
void EnsureSurface(Window& top);
void PresentPending(Window& top);
void DrawFrame(Window& w, TDeviceContext& dc);

// The window at a screen point and its hit-test code (WindowManager.cpp).
HWND HitTestPoint(TPoint screen, LRESULT& hit);
// The same within one top-level window (the back end knows the pointer is in it).
HWND HitTestPointIn(HWND top, TPoint screen, LRESULT& hit);
// Input routing (WindowManagerInput.cpp).
bool RouteInput(Queued& q, TMsg& out);
// The modal move loop (hit HTCAPTION) or size loop (a frame zone, HTLEFT to
// HTBOTTOMRIGHT) of a window (WindowManagerSizeMove.cpp).
void RunSizeMoveLoop(HWND window, LRESULT hit);

// Activation helpers (WindowManager.cpp).
void ActivateNextTopLevel(HWND except);

// Shared by the parts of WindowManager.cpp.
void SendTo(const WindowPtr& w, uint32_t msg, WPARAM wp = 0, LPARAM lp = 0);
// Keeps topmost windows above the others.
void PlaceTopLevel(HWND handle, bool atTop);
// The z-ordered list of handles `w` belongs to (its parent's children or the top levels).
std::vector<HWND>& SiblingList(Window& w);
void Unlink(Window& w);
void MirrorTopLevel(Window& w);
void ExposeWhereWindowWas(Window& w, const TRect& outerInSurface);
TRect OuterInSurface(const Window& w);
// GetDC limited to a part of the window's client area (client coordinates):
// only the visibility of that part is worked out, so a context for a small
// control costs what the control covers, not what the whole window holds.
HDC GetDCWithin(HWND window, const TRect& clientPart);

}  // namespace plat::wm
