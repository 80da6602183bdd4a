// Private helpers of the standard controls: UTF-8 stepping, notifications to
// the parent window, the text-editing engine shared by edits, memos and the
// edit part of combo boxes, and the item list shared by list and combo boxes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Alignment.h"
#include "platform/core/Text.h"
#include "platform/gfx/Canvas.h"
#include "platform/gfx/Geometry.h"
#include "platform/gfx/GraphicsObjects.h"
#include "platform/ui/Controls.h"

namespace plat::stdctrls {

// -- UTF-8 ------------------------------------------------------------------

// Byte position of the code point after / before the one at `i`.
size_t NextCharPos(const std::string& s, size_t i);
size_t PrevCharPos(const std::string& s, size_t i);
// The code point starting at byte `i` (U+FFFD for a bad sequence).
char32_t CharAt(const std::string& s, size_t i);
// The longest prefix of `s` of at most `bytes` bytes that ends on a code point.
size_t FitUtf8(const std::string& s, size_t bytes);

// -- Messages and items ------------------------------------------------------

// A WParam or LParam read as the signed 32-bit value it carries (-1 is "none").
int32_t SignedParam(uintptr_t value);
// Whether `text` begins with `prefix`, letters compared without regard to
// case (the type-ahead and find rules of list and combo boxes).
bool StartsWithText(const std::string& text, const std::string& prefix);

// -- Notifications -------------------------------------------------------------

// Sends WM_COMMAND with `code` to the window of the control's parent (which
// reflects it back as CN_COMMAND). Returns false when the control was freed
// meanwhile; nothing is sent while the control has no window.
bool NotifyParent(TWinControl* control, uint16_t code);

// Sends WM_DRAWITEM for one item to the parent window (reflected as
// CN_DRAWITEM); false when the control was freed meanwhile.
bool SendDrawItem(TWinControl* control, uint32_t ctlType, int32_t itemID, uint32_t action, uint32_t state,
                  HDC dc, const TRect& rect, uintptr_t itemData);
// Sends WM_MEASUREITEM; returns the height the owner gave (or `height`).
int32_t SendMeasureItem(TWinControl* control, uint32_t ctlType, int32_t itemID, int32_t width, int32_t height,
                        uintptr_t itemData);

// -- Painting ---------------------------------------------------------------------

// Text drawn the way disabled controls draw it: once in clBtnHighlight moved
// by (1, 1), then in clBtnShadow in place.
void DrawDisabledText(TCanvas& canvas, const std::string& text, TRect r, uint32_t format);
// The small arrow of drop-down and scroll buttons, pointing down (0), up (1),
// left (2) or right (3), centred in `r`; `size` is the arrow's height.
void DrawArrow(TCanvas& canvas, const TRect& r, int direction, TColor color, int32_t size = 4);
// A push-button face (the classic DrawFrameControl look): raised, or flat
// with a shadow frame when pressed; `r` becomes the inside.
void DrawButtonFace(TCanvas& canvas, TRect& r, bool pressed, bool flat = false);

}  // namespace plat::stdctrls
