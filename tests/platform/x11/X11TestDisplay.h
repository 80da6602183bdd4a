// The tests' own connection to the X display: another program on the same
// desktop that plays the person (XTest input), the window manager (close
// requests, moves) and other clients (clipboard, window properties, screen
// pictures). Xlib stays in X11TestDisplay.cpp: its macros clash with names
// of the platform.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/gfx/Geometry.h"
#include "platform/gfx/Surface.h"

namespace x11test {

class TTestDisplay {
public:
  // nullptr and `error` when the display cannot be opened or lacks XTest.
  static std::unique_ptr<TTestDisplay> Open(const std::string& name, std::string& error);
  ~TTestDisplay();

  // Input through XTest, as a person's.
  void MoveTo(int x, int y);
  void Button(int button, bool down);
  void Click(int x, int y, int button = 1);
  // A key by its key-symbol name ("Tab", "a", "F1", "Shift_L").
  void Key(const std::string& keysym, bool down);
  // Presses the modifiers, taps the key, releases them.
  void Tap(const std::string& keysym, const std::vector<std::string>& modifiers = {});
  // Types ASCII text on the keyboard of the display (Shift where the key map needs it).
  void TypeText(const std::string& text);
  // Round trip: the server has handled everything sent so far.
  void Sync();

  // Windows.
  int MapState(uint64_t window);  // 0 unmapped, 1 unviewable, 2 viewable
  plat::TRect Geometry(uint64_t window);  // on the root
  // The window's pixels as 0x00RRGGBB.
  plat::TSurface Image(uint64_t window);
  void MoveResize(uint64_t window, int x, int y, int width, int height);
  // The window manager's close request (WM_DELETE_WINDOW).
  void SendClose(uint64_t window);
  // A top-level window whose _NET_WM_NAME is `title`; 0 when none.
  uint64_t FindByTitle(const std::string& title);
  uint64_t TransientFor(uint64_t window);
  // Atom names of an ATOM list property (_NET_WM_STATE, _NET_WM_WINDOW_TYPE, WM_PROTOCOLS).
  std::vector<std::string> AtomNames(uint64_t window, const std::string& property);
  std::string Utf8Property(uint64_t window, const std::string& property);
  std::vector<long> CardinalProperty(uint64_t window, const std::string& property);
  // WM_HINTS input field (true when absent).
  bool TakesInput(uint64_t window);
  // WM_NORMAL_HINTS: true and the size when the minimum equals the maximum.
  bool FixedSize(uint64_t window, int& width, int& height);
  // Paints the window over with a colour and has the server ask for it
  // again (Expose), as another window moving away would.
  void Scribble(uint64_t window);

  // A window of this (other) program, mapped at the rectangle.
  uint64_t CreateWindow(int x, int y, int width, int height);
  void DestroyWindow(uint64_t window);
  void Focus(uint64_t window);
  uint64_t FocusWindow();
  // Shows the font cursor `shape` (cursorfont.h) over a window of ours.
  void DefineFontCursor(uint64_t window, unsigned shape);
  // The cursor the server shows now (XFixes); false without the extension.
  bool CursorImage(plat::TSurface& argb, plat::TPoint& hotSpot);
  bool CapsLockOn();

  // Gives a spare key code the key symbol; returns the code (0: none free).
  // RestoreKey puts the spare code back to no symbol.
  unsigned MapSpareKey(const std::string& keysym);
  void RestoreKey(unsigned keycode);

  // Asks the owner of CLIPBOARD for `target`, calling `pump` while waiting
  // (the owner may be the program under test); large answers in increments.
  bool RequestClipboard(const std::string& target, std::string& type, std::string& data,
                        const std::function<void()>& pump, int timeoutMs = 3000);
  std::vector<std::string> ClipboardTargets(const std::function<void()>& pump);

  struct Impl;

private:
  explicit TTestDisplay(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> fImpl;
};

// Another program that owns CLIPBOARD (on its own connection and thread)
// and serves the targets it was given until it is destroyed or loses it.
class TClipboardOwner {
public:
  struct Target {
    std::string Name;  // "UTF8_STRING", "image/png", ...
    std::string Type;  // the property type of the answer
    std::string Data;
  };
  TClipboardOwner(const std::string& display, std::vector<Target> targets);
  ~TClipboardOwner();
  // True once it owns the selection.
  bool Ready(int timeoutMs = 3000);
  // Requests it answered so far.
  int Served() const;

  struct Impl;

private:
  std::unique_ptr<Impl> fImpl;
};

}  // namespace x11test
