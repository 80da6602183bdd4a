// Typed message records and the records some messages pass by pointer.
//
// A typed record (TWMMouse, TWMKey, ...) derives from TMessage, adds no data
// and only reads the fields, so a handler declared for a record receives the
// very TMessage that was sent and its Result goes back to the sender.
#pragma once

#include <cstdint>

#include "platform/core/Object.h"
#include "platform/ui/Messages.h"

namespace plat {

// Records passed by pointer in some messages.

// WM_WINDOWPOSCHANGING / WM_WINDOWPOSCHANGED (LParam).
struct TWindowPos {
  HWND hwnd = 0;
  HWND hwndInsertAfter = 0;
  int x = 0;
  int y = 0;
  int cx = 0;
  int cy = 0;
  uint32_t flags = 0;
};

// A point as the window records use it.
struct TSmallPointRec {
  int x = 0;
  int y = 0;
};

// WM_GETMINMAXINFO (LParam): limits the window manager asks for.
struct TMinMaxInfo {
  TSmallPointRec ptReserved;
  TSmallPointRec ptMaxSize;
  TSmallPointRec ptMaxPosition;
  TSmallPointRec ptMinTrackSize;
  TSmallPointRec ptMaxTrackSize;
};

// ---------------------------------------------------------------------------
// Typed message records. Accessors only; see the note at the top.

struct TWMNoParams : TMessage {};

struct TWMMouse : TMessage {
  uint32_t Keys() const { return static_cast<uint32_t>(WParam); }
  int XPos() const { return GET_X_LPARAM(LParam); }
  int YPos() const { return GET_Y_LPARAM(LParam); }
};
using TWMLButtonDown = TWMMouse;
using TWMLButtonUp = TWMMouse;
using TWMLButtonDblClk = TWMMouse;
using TWMRButtonDown = TWMMouse;
using TWMRButtonUp = TWMMouse;
using TWMRButtonDblClk = TWMMouse;
using TWMMButtonDown = TWMMouse;
using TWMMButtonUp = TWMMouse;
using TWMMButtonDblClk = TWMMouse;
using TWMMouseMove = TWMMouse;
using TCMDesignHitTest = TWMMouse;

struct TWMMouseWheel : TMessage {
  uint32_t Keys() const { return LOWORD(WParam); }
  int WheelDelta() const { return static_cast<int16_t>(HIWORD(WParam)); }
  int XPos() const { return GET_X_LPARAM(LParam); }
  int YPos() const { return GET_Y_LPARAM(LParam); }
};

// Non-client mouse messages: hit-test code and screen position.
struct TWMNCHitMessage : TMessage {
  LRESULT HitTest() const { return static_cast<LRESULT>(WParam); }
  int XCursor() const { return GET_X_LPARAM(LParam); }
  int YCursor() const { return GET_Y_LPARAM(LParam); }
};
using TWMNCLButtonDown = TWMNCHitMessage;
using TWMNCRButtonDown = TWMNCHitMessage;

// WM_NCHITTEST: screen position; Result is the hit-test code.
struct TWMNCHitTest : TMessage {
  int XPos() const { return GET_X_LPARAM(LParam); }
  int YPos() const { return GET_Y_LPARAM(LParam); }
};

// CM_HITTEST: client position; Result non-zero when the point hits the control.
struct TCMHitTest : TMessage {
  int XPos() const { return GET_X_LPARAM(LParam); }
  int YPos() const { return GET_Y_LPARAM(LParam); }
};

// Keyboard messages: WParam the virtual key (or character), LParam key data.
struct TWMKey : TMessage {
  uint16_t CharCode() const { return static_cast<uint16_t>(WParam); }
  void SetCharCode(uint16_t code) { WParam = code; }
  int32_t KeyData() const { return static_cast<int32_t>(LParam); }
};
using TWMKeyDown = TWMKey;
using TWMKeyUp = TWMKey;
using TWMChar = TWMKey;
using TWMSysKeyDown = TWMKey;
using TWMSysChar = TWMKey;
using TCMDialogKey = TWMKey;
using TCMDialogChar = TWMKey;
using TCMWantSpecialKey = TWMKey;

struct TWMSize : TMessage {
  uint32_t SizeType() const { return static_cast<uint32_t>(WParam); }
  int Width() const { return LOWORD(static_cast<uintptr_t>(LParam)); }
  int Height() const { return HIWORD(static_cast<uintptr_t>(LParam)); }
};

struct TWMMove : TMessage {
  int XPos() const { return GET_X_LPARAM(LParam); }
  int YPos() const { return GET_Y_LPARAM(LParam); }
};

struct TWMSetFocus : TMessage {
  HWND FocusedWnd() const { return static_cast<HWND>(WParam); }
};
using TWMKillFocus = TWMSetFocus;

struct TWMActivate : TMessage {
  uint16_t Active() const { return LOWORD(WParam); }
  bool Minimized() const { return HIWORD(WParam) != 0; }
  HWND ActiveWindow() const { return static_cast<HWND>(LParam); }
};

struct TWMActivateApp : TMessage {
  bool Active() const { return WParam != 0; }
};

struct TWMTimer : TMessage {
  uintptr_t TimerID() const { return WParam; }
};

struct TWMPaint : TMessage {
  HDC DC() const { return static_cast<HDC>(WParam); }
};
using TWMEraseBkgnd = TWMPaint;

struct TWMSetCursor : TMessage {
  HWND CursorWnd() const { return static_cast<HWND>(WParam); }
  int16_t HitTest() const { return static_cast<int16_t>(LOWORD(static_cast<uintptr_t>(LParam))); }
  uint16_t MouseMsg() const { return HIWORD(static_cast<uintptr_t>(LParam)); }
};

struct TWMCommand : TMessage {
  uint16_t ItemID() const { return LOWORD(WParam); }
  uint16_t NotifyCode() const { return HIWORD(WParam); }
  HWND Ctl() const { return static_cast<HWND>(LParam); }
};

struct TWMScroll : TMessage {
  uint16_t ScrollCode() const { return LOWORD(WParam); }
  int16_t Pos() const { return static_cast<int16_t>(HIWORD(WParam)); }
  HWND ScrollBar() const { return static_cast<HWND>(LParam); }
};
using TWMHScroll = TWMScroll;
using TWMVScroll = TWMScroll;

struct TWMWindowPosMsg : TMessage {
  TWindowPos* WindowPos() const { return reinterpret_cast<TWindowPos*>(LParam); }
};
using TWMWindowPosChanging = TWMWindowPosMsg;
using TWMWindowPosChanged = TWMWindowPosMsg;

struct TWMGetMinMaxInfo : TMessage {
  TMinMaxInfo* MinMaxInfo() const { return reinterpret_cast<TMinMaxInfo*>(LParam); }
};

struct TWMSysCommand : TMessage {
  uint32_t CmdType() const { return static_cast<uint32_t>(WParam & 0xFFF0); }
  int XPos() const { return GET_X_LPARAM(LParam); }
  int YPos() const { return GET_Y_LPARAM(LParam); }
};

struct TWMShowWindow : TMessage {
  bool Show() const { return WParam != 0; }
  int Status() const { return static_cast<int>(LParam); }
};

struct TWMSetText : TMessage {
  const char* Text() const { return reinterpret_cast<const char*>(LParam); }
};

struct TWMContextMenu : TMessage {
  HWND hWnd() const { return static_cast<HWND>(WParam); }
  int XPos() const { return GET_X_LPARAM(LParam); }
  int YPos() const { return GET_Y_LPARAM(LParam); }
};

// CM_ENTER, CM_EXIT, CM_ACTIVATE and other parameterless control messages.
using TCMEnter = TWMNoParams;
using TCMExit = TWMNoParams;
using TCMCancelMode = TWMNoParams;

// CM_MOUSEENTER / CM_MOUSELEAVE: LParam is the control concerned.
struct TCMMouseEnterLeave : TMessage {
  TObject* Control() const { return reinterpret_cast<TObject*>(LParam); }
};

// CM_FOCUSCHANGED: LParam is the newly focused control.
struct TCMFocusChanged : TMessage {
  TObject* Sender() const { return reinterpret_cast<TObject*>(LParam); }
};

// CM_CHILDKEY: WParam the key, LParam the control that got it.
struct TCMChildKey : TMessage {
  uint16_t CharCode() const { return static_cast<uint16_t>(WParam); }
  TObject* Sender() const { return reinterpret_cast<TObject*>(LParam); }
};

// CM_BUTTONPRESSED: WParam the group index, LParam the button.
struct TCMButtonPressed : TMessage {
  int32_t Index() const { return static_cast<int32_t>(WParam); }
  TObject* Control() const { return reinterpret_cast<TObject*>(LParam); }
};

}  // namespace plat
