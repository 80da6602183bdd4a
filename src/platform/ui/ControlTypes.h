// The vocabulary of controls: alignment, control style and state flags,
// mouse buttons and shift states, drag modes, border styles, cursors and
// their names, the event types of controls, the owner-draw records and the
// window parameters a window control is created with (Controls.h declares
// the control classes that use them).
#pragma once

#include <cstdint>
#include <string>

#include "platform/core/EnumInfo.h"
#include "platform/core/Event.h"
#include "platform/core/Set.h"
#include "platform/core/TypeInfo.h"
#include "platform/gfx/Geometry.h"
#include "platform/ui/Messages.h"
#include "platform/ui/WindowManager.h"

namespace plat {

class TDragObject;

KIV_ENUM(TAlign, alNone, alTop, alBottom, alLeft, alRight, alClient)
using TAlignSet = TSet<TAlign>;

KIV_ENUM(TControlStyleFlag, csAcceptsControls, csCaptureMouse, csDesignInteractive, csClickEvents, csFramed,
         csSetCaption, csOpaque, csDoubleClicks, csFixedWidth, csFixedHeight, csNoDesignVisible, csReplicatable,
         csNoStdEvents)
using TControlStyle = TSet<TControlStyleFlag>;

KIV_ENUM(TControlStateFlag, csLButtonDown, csClicked, csPalette, csReadingState, csAlignmentNeeded, csFocusing,
         csCreating, csPaintCopy, csCustomPaint, csDestroyingHandle)
using TControlState = TSet<TControlStateFlag>;

KIV_ENUM(TMouseButton, mbLeft, mbRight, mbMiddle)
KIV_ENUM(TShiftStateFlag, ssShift, ssAlt, ssCtrl, ssLeft, ssRight, ssMiddle, ssDouble)
using TShiftState = TSet<TShiftStateFlag>;
KIV_ENUM(TDragMode, dmManual, dmAutomatic)
KIV_ENUM(TDragState, dsDragEnter, dsDragLeave, dsDragMove)
KIV_ENUM(TDragMessage, dmDragEnter, dmDragLeave, dmDragMove, dmDragDrop, dmDragCancel, dmFindTarget)
// Border styles of forms; window controls use bsNone and bsSingle.
KIV_ENUM(TFormBorderStyle, bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin)
using TBorderStyle = TFormBorderStyle;

// Cursors: the classic ids; positive ids are registered by the program.
using TCursor = int16_t;
constexpr TCursor crDefault = 0;
constexpr TCursor crNone = -1;
constexpr TCursor crArrow = -2;
constexpr TCursor crCross = -3;
constexpr TCursor crIBeam = -4;
constexpr TCursor crSize = -5;
constexpr TCursor crSizeNESW = -6;
constexpr TCursor crSizeNS = -7;
constexpr TCursor crSizeNWSE = -8;
constexpr TCursor crSizeWE = -9;
constexpr TCursor crUpArrow = -10;
constexpr TCursor crHourGlass = -11;
constexpr TCursor crDrag = -12;
constexpr TCursor crNoDrop = -13;
constexpr TCursor crHSplit = -14;
constexpr TCursor crVSplit = -15;
constexpr TCursor crMultiDrag = -16;
constexpr TCursor crSQLWait = -17;
constexpr TCursor crNo = -18;
constexpr TCursor crAppStart = -19;
constexpr TCursor crHelp = -20;
constexpr TCursor crHandPoint = -21;
// Cursor names as form files write them ("crHourGlass").
bool CursorToIdent(int64_t cursor, std::string& ident);
bool IdentToCursor(const std::string& ident, int64_t& cursor);
const TIdentMap& CursorIdents();

using TMouseEvent = TEvent<void(TObject* Sender, TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y)>;
using TMouseMoveEvent = TEvent<void(TObject* Sender, TShiftState Shift, int32_t X, int32_t Y)>;
using TKeyEvent = TEvent<void(TObject* Sender, uint16_t& Key, TShiftState Shift)>;
// The character as a code point; setting it to 0 swallows the key.
using TKeyPressEvent = TEvent<void(TObject* Sender, char32_t& Key)>;
using TDragOverEvent =
    TEvent<void(TObject* Sender, TObject* Source, int32_t X, int32_t Y, TDragState State, bool& Accept)>;
using TDragDropEvent = TEvent<void(TObject* Sender, TObject* Source, int32_t X, int32_t Y)>;
using TStartDragEvent = TEvent<void(TObject* Sender, TDragObject*& DragObject)>;
using TEndDragEvent = TEvent<void(TObject* Sender, TObject* Target, int32_t X, int32_t Y)>;

// Shift state from mouse-message keys, from key data, and the current one.
TShiftState KeysToShiftState(uint32_t keys);
TShiftState KeyDataToShiftState(int32_t keyData);
TShiftState GetShiftState();

// Owner-draw records passed by pointer in WM_DRAWITEM / CN_DRAWITEM and
// WM_MEASUREITEM / CN_MEASUREITEM (LParam); hwndItem names the control.
struct TDrawItemStruct {
  uint32_t CtlType = 0;
  uint32_t CtlID = 0;
  uint32_t itemID = 0;
  uint32_t itemAction = 0;
  uint32_t itemState = 0;
  HWND hwndItem = 0;
  HDC hDC = 0;
  TRect rcItem;
  uintptr_t itemData = 0;
};
struct TMeasureItemStruct {
  uint32_t CtlType = 0;
  uint32_t CtlID = 0;
  uint32_t itemID = 0;
  uint32_t itemWidth = 0;
  uint32_t itemHeight = 0;
  uintptr_t itemData = 0;
  HWND hwndItem = 0;
};
struct TWMDrawItem : TMessage {
  TDrawItemStruct* DrawItemStruct() const { return reinterpret_cast<TDrawItemStruct*>(LParam); }
};
struct TWMMeasureItem : TMessage {
  TMeasureItemStruct* MeasureItemStruct() const { return reinterpret_cast<TMeasureItemStruct*>(LParam); }
};

// Parameters of a window control's window (CreateParams).
struct TCreateParams {
  std::string Caption;
  uint32_t Style = 0;
  uint32_t ExStyle = 0;
  int32_t X = 0;
  int32_t Y = 0;
  int32_t Width = 0;
  int32_t Height = 0;
  HWND WndParent = 0;
  std::string WinClassName;
  bool DoubleClicks = true;  // the window class asks for double clicks
};

}  // namespace plat
