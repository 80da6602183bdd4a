// The window back end: where top-level windows, their pixels and the
// person's input live.
//
// Design note
// -----------
// The window system of the platform (src/platform/ui) keeps every window,
// child window and message itself; a back end only mirrors the top-level
// windows somewhere a person can see them, and reports what the person does.
// Both directions are narrow:
//
// * TBackend (implemented by a back end): create, destroy, show, move,
//   resize and title a top-level window; present the dirty rectangles of the
//   window's surface (the ui layer paints every top-level window into its own
//   32-bit TSurface and calls Present after each paint pass); the mouse
//   cursor; the clipboard bridge; waiting for input; and Interactive(), which
//   says whether a person answers the questions the program asks (message
//   boxes, modal forms, popup menus) or a script does.
// * TBackendSink (implemented by the ui layer): input in screen coordinates,
//   keys with the characters they produce, and window changes the person made
//   (moved, resized, close box, focus). The headless back end has no person:
//   tests inject input by calling the sink exactly as a real back end does,
//   so injected input goes through hit testing, capture and focus.
//
// Back ends register a factory by name; the ui layer picks one at start:
// KIV_BACKEND names it ("headless", "x11"); without it, "x11" when DISPLAY is
// set, such a back end is registered and the display opens, else "headless".
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/gfx/Geometry.h"
#include "platform/gfx/Surface.h"

namespace plat {

using HWND = uintptr_t;

// Mouse buttons as the back ends report them.
enum TBackendButton : uint8_t { bbLeft, bbRight, bbMiddle };

// Modifier keys held during an input event (bit set).
constexpr uint32_t kModShift = 0x01;
constexpr uint32_t kModControl = 0x02;
constexpr uint32_t kModAlt = 0x04;

// What a top-level window looks like to the back end.
struct TBackendWindowParams {
  TRect Bounds;          // outer rectangle in screen coordinates
  std::string Title;
  uint32_t Style = 0;    // WS_* bits (caption, frame, system menu, ...)
  uint32_t ExStyle = 0;  // WS_EX_* bits (topmost, tool window, ...)
  HWND Owner = 0;        // owning top-level window (transient for), or 0
  bool Modal = false;    // shown modally: the owner is disabled meanwhile
};

// A mouse cursor: a classic id (crDefault 0, crArrow -2, crIBeam -4, ...)
// and, for cursors the program registered (Screen.Cursors[]), their picture.
struct TBackendCursor {
  int32_t Id = 0;
  const TSurface* Image = nullptr;  // nullptr: a standard cursor, drawn by the back end
  const TSurface* Mask = nullptr;   // white where the screen shows through
  TPoint HotSpot;
};

// Input and window changes reported by a back end (implemented by the ui layer).
class TBackendSink {
public:
  virtual ~TBackendSink() = default;
  virtual void MouseMove(int32_t screenX, int32_t screenY) = 0;
  virtual void MouseButton(TBackendButton button, bool down, int32_t screenX, int32_t screenY) = 0;
  // One notch is 120.
  virtual void MouseWheel(int32_t delta, int32_t screenX, int32_t screenY) = 0;
  // A key went down or up. `text` is what the key types (UTF-8; empty for
  // keys that type nothing). Lock keys report their new toggle state.
  virtual void Key(uint16_t virtualKey, bool down, const std::string& text) = 0;
  // The person moved, resized or asked to close a top-level window.
  virtual void WindowMoved(HWND window, int32_t screenX, int32_t screenY) = 0;
  virtual void WindowResized(HWND window, int32_t width, int32_t height) = 0;
  virtual void WindowCloseRequested(HWND window) = 0;
  // Part of a window must be shown again (its surface is presented anew).
  virtual void WindowExposed(HWND window, const TRect& rect) = 0;
  // The window got or lost the keyboard focus of the desktop.
  virtual void WindowFocusChanged(HWND window, bool focused) = 0;

  // Back ends of a real window system also report the following; each has
  // a default that ignores it, so a sink may leave them out.
  // The top-level window the pointer is in (0: none of the program's), said
  // before each mouse event: the event is hit-tested within it, since the
  // window system's stacking decides what is under the pointer.
  virtual void PointerIn(HWND window) { (void)window; }
  // The toggle states of the lock keys as the keyboard has them now (for
  // example when the program gets the focus), in order with the keys.
  virtual void KeyToggles(bool capsLock, bool numLock, bool scrollLock) {
    (void)capsLock, (void)numLock, (void)scrollLock;
  }
  // The person minimised, maximised or restored a top-level window.
  virtual void WindowStateChanged(HWND window, uint8_t state) { (void)window, (void)state; }
};

// Window states of SetWindowState and WindowStateChanged.
constexpr uint8_t kWindowNormal = 0;
constexpr uint8_t kWindowMinimized = 1;
constexpr uint8_t kWindowMaximized = 2;

class TBackend {
public:
  virtual ~TBackend() = default;

  virtual std::string Name() const = 0;
  // True when a person answers questions (modal forms wait for them);
  // false when a script must (headless).
  virtual bool Interactive() const = 0;
  // The desktop in screen coordinates.
  virtual TRect ScreenRect() const = 0;

  // Top-level windows.
  virtual void CreateWindow(HWND window, const TBackendWindowParams& params) = 0;
  virtual void DestroyWindow(HWND window) = 0;
  virtual void ShowWindow(HWND window, bool visible) = 0;
  virtual void SetWindowBounds(HWND window, const TRect& bounds) = 0;
  virtual void SetWindowTitle(HWND window, const std::string& title) = 0;
  virtual void SetWindowStyle(HWND window, uint32_t style, uint32_t exStyle) = 0;
  // Brings the window to the front and gives it the desktop focus.
  virtual void ActivateWindow(HWND window) = 0;
  // The following have defaults that ignore them (a back end without a
  // window system has nothing to do).
  // The window takes input or not (the owners of a modal form are disabled).
  virtual void SetWindowEnabled(HWND window, bool enabled) { (void)window, (void)enabled; }
  // The window is shown modally for `owner` (0: for the whole program), or
  // no longer modal; said before it is shown.
  virtual void SetWindowModal(HWND window, HWND owner, bool modal) { (void)window, (void)owner, (void)modal; }
  // Minimises, maximises or restores the window (kWindowNormal, ...).
  virtual void SetWindowState(HWND window, uint8_t state) { (void)window, (void)state; }
  // The icon the window system shows for the window (an empty image: none);
  // `mask` is white where the icon is transparent.
  virtual void SetWindowIcon(HWND window, const TSurface& image, const TSurface* mask) {
    (void)window, (void)image, (void)mask;
  }
  // Shows the rectangles `dirty` (surface coordinates) of the window's surface.
  virtual void Present(HWND window, const TSurface& surface, const std::vector<TRect>& dirty) = 0;

  // Pointer.
  // The cursor to show over `window`.
  virtual void SetCursor(HWND window, const TBackendCursor& cursor) = 0;
  // While set, the pointer is grabbed for `window` (0 releases it).
  virtual void SetCapture(HWND window) = 0;

  // Clipboard bridge: the in-process clipboard is the truth; a back end that
  // shares it with other programs publishes what the program puts there and
  // offers what other programs put there.
  virtual void PublishClipboardText(const std::string& text) = 0;
  // True and the text when another program owns the desktop clipboard.
  virtual bool FetchClipboardText(std::string& text) = 0;

  virtual void Beep() = 0;

  // Delivers pending input to `sink`; waits up to `timeoutMs` milliseconds
  // for some when there is none (0 = do not wait). Returns true when
  // anything was delivered.
  virtual bool PumpEvents(TBackendSink& sink, int32_t timeoutMs) = 0;
  // Wakes a PumpEvents that is waiting (after a message was posted).
  virtual void Wake() = 0;
};

using TBackendFactory = std::function<std::unique_ptr<TBackend>()>;

// Registers a back end under `name` (replacing one of the same name).
void RegisterBackend(const std::string& name, TBackendFactory factory);
bool BackendRegistered(const std::string& name);
// Creates the back end named by KIV_BACKEND, or the default (see the note).
// Raises EInvalidOperation for an unknown name in KIV_BACKEND.
std::unique_ptr<TBackend> CreateBackendFromEnvironment();
std::unique_ptr<TBackend> CreateBackend(const std::string& name);

}  // namespace plat
