// Shared helpers of the standard controls: UTF-8 stepping, WM_COMMAND,
// WM_DRAWITEM and WM_MEASUREITEM to the parent window, and the small pieces
// of painting several controls share (disabled text, arrows, button faces).
#include "platform/stdctrls/StdCtrlsPrivate.h"

#include <algorithm>

#include "platform/core/SysUtils.h"
#include "platform/ui/WindowManager.h"

namespace plat::stdctrls {

// -- UTF-8 ------------------------------------------------------------------

namespace {
// Continuation bytes of UTF-8 have the form 10xxxxxx.
bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }
}  // namespace

size_t NextCharPos(const std::string& s, size_t i) {
  // At or past the end the answer is the size. Otherwise steps one byte and then over continuation
  // bytes: in "a" followed by a two-byte letter, from 1 the answer is 3.
  if (i >= s.size()) return s.size();
  ++i;
  while (i < s.size() && IsContinuation(static_cast<unsigned char>(s[i]))) ++i;
  return i;
}

size_t PrevCharPos(const std::string& s, size_t i) {
  // 0 stays 0, and a position past the end clamps to the size; otherwise backs over continuation
  // bytes to the start of the previous character: from 3 in the same text, the answer is 1.
  if (i == 0) return 0;
  if (i > s.size()) return s.size();
  --i;
  while (i > 0 && IsContinuation(static_cast<unsigned char>(s[i]))) --i;
  return i;
}

char32_t CharAt(const std::string& s, size_t i) {
  // Past the end gives 0; i is a copy, so the caller's position does not move.
  if (i >= s.size()) return 0;
  return Utf8NextChar(s, i);
}

size_t FitUtf8(const std::string& s, size_t bytes) {
  // Backs the cut off any continuation byte so no sequence is split: for "ab" and a two-byte
  // letter (4 bytes) cut at 3, s[3] continues the letter, so the answer is 2.
  if (bytes >= s.size()) return s.size();
  while (bytes > 0 && IsContinuation(static_cast<unsigned char>(s[bytes]))) --bytes;
  return bytes;
}

// -- Messages and items ------------------------------------------------------

int32_t SignedParam(uintptr_t v) { return static_cast<int32_t>(static_cast<intptr_t>(v)); }

bool StartsWithText(const std::string& text, const std::string& prefix) {
  // An empty prefix always matches. Both sides are lower-cased first, so the match ignores case.
  if (prefix.empty()) return true;
  std::string a = AnsiLowerCase(text), b = AnsiLowerCase(prefix);
  return a.compare(0, b.size(), b) == 0;
}

// -- Notifications ----------------------------------------------------------------

bool NotifyParent(TWinControl* control, uint16_t code) {
  // With no window or no parent nothing is sent, and the answer is true.
  if (control == nullptr || !control->HandleAllocated()) return true;
  HWND self = control->Handle();
  HWND parent = GetParent(self);
  if (parent == 0) return true;
  // The parent's handler can destroy the control; the answer is then false, so callers stop
  // touching it.
  TObjectGuard guard(control);
  // WParam carries the low 16 bits of the control ID with the code in its high word; LParam
  // carries the control's window.
  auto id = static_cast<uint16_t>(GetWindowLong(self, GWL_ID));
  SendMessage(parent, WM_COMMAND, MAKEWPARAM(id, code), static_cast<LPARAM>(self));
  return !guard.Destroyed();
}

// Fills a draw-item record for the parent and answers whether the control still exists afterwards;
// with no window nothing is drawn and the answer is true.
bool SendDrawItem(TWinControl* control, uint32_t ctlType, int32_t itemID, uint32_t action, uint32_t state,
                  HDC dc, const TRect& rect, uintptr_t itemData) {
  if (control == nullptr || !control->HandleAllocated()) return true;
  HWND self = control->Handle();
  HWND parent = GetParent(self);
  TDrawItemStruct item;
  item.CtlType = ctlType;
  item.CtlID = static_cast<uint32_t>(GetWindowLong(self, GWL_ID));
  item.itemID = static_cast<uint32_t>(itemID);
  item.itemAction = action;
  item.itemState = state;
  item.hwndItem = self;
  item.hDC = dc;
  item.rcItem = rect;
  item.itemData = itemData;
  TObjectGuard guard(control);
  // A control without a parent window draws for itself.
  if (parent != 0)
    SendMessage(parent, WM_DRAWITEM, item.CtlID, reinterpret_cast<LPARAM>(&item));
  else
    control->Perform(CN_DRAWITEM, item.CtlID, reinterpret_cast<LPARAM>(&item));
  return !guard.Destroyed();
}

// Negative starting sizes are raised to 0. The parent may change itemHeight, and the answer is
// that height, or the starting one if nothing changed it.
int32_t SendMeasureItem(TWinControl* control, uint32_t ctlType, int32_t itemID, int32_t width, int32_t height,
                        uintptr_t itemData) {
  TMeasureItemStruct item;
  item.CtlType = ctlType;
  item.itemID = static_cast<uint32_t>(itemID);
  item.itemWidth = static_cast<uint32_t>(std::max(0, width));
  item.itemHeight = static_cast<uint32_t>(std::max(0, height));
  item.itemData = itemData;
  if (control->HandleAllocated()) {
    HWND self = control->Handle();
    item.hwndItem = self;
    item.CtlID = static_cast<uint32_t>(GetWindowLong(self, GWL_ID));
    HWND parent = GetParent(self);
    if (parent != 0) {
      SendMessage(parent, WM_MEASUREITEM, item.CtlID, reinterpret_cast<LPARAM>(&item));
      return static_cast<int32_t>(item.itemHeight);
    }
  }
  // With no window or no parent, the control is asked through CN_MEASUREITEM.
  control->Perform(CN_MEASUREITEM, item.CtlID, reinterpret_cast<LPARAM>(&item));
  return static_cast<int32_t>(item.itemHeight);
}

// -- Painting ----------------------------------------------------------------------

void DrawDisabledText(TCanvas& canvas, const std::string& text, TRect r, uint32_t format) {
  // Draws embossed text: a highlight copy one pixel down and right, then the shadow copy in place;
  // transparent mode keeps the second copy from erasing the first. Font colour and background mode
  // are restored, and r is a copy.
  int mode = canvas.SetBkMode(TRANSPARENT);
  TColor old = canvas.Font()->Color();
  OffsetRect(r, 1, 1);
  canvas.Font()->SetColor(clBtnHighlight);
  canvas.DrawText(text, r, format);
  OffsetRect(r, -1, -1);
  canvas.Font()->SetColor(clBtnShadow);
  canvas.DrawText(text, r, format);
  canvas.Font()->SetColor(old);
  canvas.SetBkMode(mode);
}

void DrawArrow(TCanvas& canvas, const TRect& r, int direction, TColor color, int32_t size) {
  canvas.Pen()->SetColor(color);
  canvas.Pen()->SetStyle(psSolid);
  canvas.Pen()->SetWidth(1);
  // The centre leans up and left on even sizes: a width of 10 puts cx at Left + 4.
  int32_t cx = r.Left + (r.Width() - 1) / 2, cy = r.Top + (r.Height() - 1) / 2;
  // Rows of 2*size-1, 2*size-3, ... pixels, the widest at the base.
  for (int32_t i = 0; i < size; ++i) {
    // Row i runs from cx - half to cx + half, since LineTo leaves out its end pixel: size 3 gives
    // rows of 5, 3 and 1 pixels.
    int32_t half = size - 1 - i;
    switch (direction) {
      case 0: {  // down: base on top
        // The rows start size/2 before the centre: size 3 fills cy - 1 to cy + 1.
        int32_t y = cy - size / 2 + i;
        canvas.MoveTo(cx - half, y);
        canvas.LineTo(cx + half + 1, y);
        break;
      }
      case 1: {  // up: base at the bottom
        int32_t y = cy + size / 2 - i;
        canvas.MoveTo(cx - half, y);
        canvas.LineTo(cx + half + 1, y);
        break;
      }
      case 2: {  // left: base on the right
        int32_t x = cx + size / 2 - i;
        canvas.MoveTo(x, cy - half);
        canvas.LineTo(x, cy + half + 1);
        break;
      }
      default: {  // right: base on the left
        int32_t x = cx - size / 2 + i;
        canvas.MoveTo(x, cy - half);
        canvas.LineTo(x, cy + half + 1);
        break;
      }
    }
  }
}

// r is shrunk to the inside of the face for the caller's content: by one pixel for a pressed flat
// face, and by the edge width through BF_ADJUST otherwise.
void DrawButtonFace(TCanvas& canvas, TRect& r, bool pressed, bool flat) {
  canvas.Brush()->SetStyle(bsSolid);
  canvas.Brush()->SetColor(clBtnFace);
  if (pressed && flat) {
    canvas.Pen()->SetColor(clBtnShadow);
    canvas.Pen()->SetWidth(1);
    canvas.Pen()->SetStyle(psSolid);
    // The rectangle is filled with the button-face brush and outlined with the shadow pen.
    canvas.Rectangle(r);
    InflateRect(r, -1, -1);
    return;
  }
  canvas.DrawEdge(r, pressed ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT | BF_SOFT | BF_MIDDLE | BF_ADJUST);
}

}  // namespace plat::stdctrls
