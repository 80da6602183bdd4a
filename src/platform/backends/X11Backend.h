// The X11 back end: every top-level window of the program as a real window
// on an X display.
//
// Design note
// -----------
// * Each top-level window of the window manager becomes an X window that
//   shows the window's surface. Where a desktop window manager decorates the
//   windows (caption, border, close box), the X window shows the surface
//   without the frame the platform paints (caption and border; menu bar,
//   scroll bars and client edges stay), and the window's bounds keep
//   counting the frame, so Left, Top, Width and Height mean what they always
//   do. Without a window manager the X window shows the whole surface with
//   the platform's own frame. Present copies only the dirty rectangles
//   (through shared memory when the display offers it); Expose events ask
//   the window manager for the exposed part of the surface.
// * Styles become window-manager hints: the window type (_NET_WM_WINDOW_TYPE),
//   fixed sizes for frames that cannot be resized (WM_NORMAL_HINTS), no
//   decorations for windows without a caption (_MOTIF_WM_HINTS), stay on top
//   (_NET_WM_STATE_ABOVE), modal forms as transient windows of their owner
//   (WM_TRANSIENT_FOR, _NET_WM_STATE_MODAL), icons (_NET_WM_ICON). Popup
//   windows without a caption that belong to a tool (menus, hints) are not
//   managed (override-redirect). The close box (WM_DELETE_WINDOW) goes to the
//   window's close path; moves and resizes by the person come back as the
//   window manager's size and move changes.
// * Input: pointer events in the window's coordinates are turned into screen
//   coordinates of the window as the program places it; keys go through the
//   X input method (characters as UTF-8) and are mapped to the classic
//   virtual keys; capture is a pointer grab; focus changes of the desktop
//   activate and deactivate the program's windows.
// * The in-process clipboard is bridged to the CLIPBOARD selection: text
//   (UTF8_STRING, STRING, TEXT) and pictures (image/png, image/bmp), large
//   data in increments (INCR). The process's clipboard stays the truth; the
//   selection is owned whenever it changes, and read from the owning program
//   before each read of the in-process clipboard.
// * Questions go to the person (Interactive() is true).
//
// The back end is single-threaded like the window manager; only Wake may be
// called from another thread. Xlib stays out of this header.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/backends/Backend.h"

namespace plat {

// Who draws the frame of captioned windows.
enum TX11Frames : uint8_t {
  xfAuto,           // the desktop's window manager when one runs, else the platform
  xfPlatform,       // the platform's frame is part of the X window
  xfWindowManager,  // the window manager's (the X window shows the inside)
};

struct TX11Options {
  std::string Display;          // empty: $DISPLAY
  bool SharedMemory = true;     // use MIT-SHM for presenting when the display offers it
  TX11Frames Frames = xfAuto;
};

class TX11Backend final : public TBackend {
public:
  // Opens the display; raises EInvalidOperation naming it when it cannot.
  explicit TX11Backend(const TX11Options& options = {});
  ~TX11Backend() override;
  TX11Backend(const TX11Backend&) = delete;
  TX11Backend& operator=(const TX11Backend&) = delete;

  std::string Name() const override { return "x11"; }
  bool Interactive() const override { return true; }
  TRect ScreenRect() const override;

  void CreateWindow(HWND window, const TBackendWindowParams& params) override;
  void DestroyWindow(HWND window) override;
  void ShowWindow(HWND window, bool visible) override;
  void SetWindowBounds(HWND window, const TRect& bounds) override;
  void SetWindowTitle(HWND window, const std::string& title) override;
  void SetWindowStyle(HWND window, uint32_t style, uint32_t exStyle) override;
  void ActivateWindow(HWND window) override;
  void SetWindowEnabled(HWND window, bool enabled) override;
  void SetWindowModal(HWND window, HWND owner, bool modal) override;
  void SetWindowState(HWND window, uint8_t state) override;
  void SetWindowIcon(HWND window, const TSurface& image, const TSurface* mask) override;
  void Present(HWND window, const TSurface& surface, const std::vector<TRect>& dirty) override;
  void SetCursor(HWND window, const TBackendCursor& cursor) override;
  void SetCapture(HWND window) override;
  void PublishClipboardText(const std::string& text) override;
  bool FetchClipboardText(std::string& text) override;
  void Beep() override;
  bool PumpEvents(TBackendSink& sink, int32_t timeoutMs) override;
  void Wake() override;

  // The name of the display as opened (":0", ...).
  std::string DisplayName() const;
  // The X window (XID) showing a top-level window, 0 when it has none.
  uint64_t NativeWindow(HWND window) const;
  // The window shown by an X window, 0 for foreign windows.
  HWND WindowOfNative(uint64_t xid) const;
  // Whether presenting uses shared memory.
  bool UsesSharedMemory() const;
  // The part of a window of these styles that the window manager draws
  // instead of the platform (caption and border), as insets of the outer
  // rectangle; empty when the window shows the platform's frame.
  TRect DecorationInsets(HWND window) const;
  // Round trip to the display: everything requested so far is done and all
  // events it caused are waiting to be pumped.
  void Sync();
  // X protocol errors seen (and ignored) so far.
  int ErrorCount() const;

  struct Impl;

private:
  std::unique_ptr<Impl> fImpl;
};

// The frame the window manager draws for a window of these styles when it
// decorates captioned windows (see the note): the border and caption part
// of the platform's frame.
TRect X11DecorationFor(uint32_t style, uint32_t exStyle);

}  // namespace plat
