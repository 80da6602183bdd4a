// TCustomGroupBox / TGroupBox: the frame with a caption that groups controls;
// its accelerator gives the focus to the first control of the group.
#include "platform/stdctrls/StdGroupBox.h"

#include "platform/stdctrls/StdCtrlsPrivate.h"

namespace plat {

// ---------------------------------------------------------------------------
// Class tables.

KIV_BEGIN_CLASS(TCustomGroupBox)
  b.Message(CM_DIALOGCHAR, &TCustomGroupBox::CMDialogChar);
  // Repainting after the inherited text handling keeps the caption drawn over the frame in step
  // with the new text.
  b.Message(CM_TEXTCHANGED, &TCustomGroupBox::CMTextChanged);
  b.Message(CM_CTL3DCHANGED, &TCustomGroupBox::CMCtl3DChanged);
KIV_END_CLASS

KIV_BEGIN_CLASS(TGroupBox)
  for (const char* name :
       {"Align",     "Caption",     "Color",       "Ctl3D",       "DragCursor",     "DragMode",   "Enabled",
        "Font",      "ParentColor", "ParentCtl3D", "ParentFont",  "ParentShowHint", "PopupMenu",  "ShowHint",
        "TabOrder",  "TabStop",     "Visible",     "OnClick",     "OnDblClick",     "OnDragDrop", "OnDragOver",
        "OnEndDrag", "OnEnter",     "OnExit",      "OnMouseDown", "OnMouseMove",    "OnMouseUp",  "OnStartDrag"})
    b.Publish(name);
KIV_END_CLASS

// ---------------------------------------------------------------------------
// TCustomGroupBox.

TCustomGroupBox::TCustomGroupBox(TComponent* owner) : TCustomControl(owner) {
  // csAcceptsControls lets other controls be placed inside the box, which is what makes it a
  // container; the default size is 185 by 105 pixels.
  fControlStyle = {csAcceptsControls, csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks, csReplicatable};
  SetBounds(0, 0, 185, 105);
}

// Children are laid out below one text line (the height of "0" in the box's font), with a
// one-pixel inset that grows to two with Ctl3D. Example: a 185x105 client with a text height of 13
// gives {1,14,184,104}, or {2,15,183,103} with Ctl3D.
void TCustomGroupBox::AlignControls(TControl* control, TRect& rect) {
  TRect r = ClientRect();
  Canvas()->Font()->Assign(Font());
  r.Top += Canvas()->TextHeight("0");
  InflateRect(r, -1, -1);
  if (Ctl3D()) InflateRect(r, -1, -1);
  rect = r;
  TCustomControl::AlignControls(control, rect);
}

void TCustomGroupBox::Paint() {
  TCanvas& c = *Canvas();
  c.Font()->Assign(Font());
  int32_t h = c.TextHeight("0");
  // The top of the frame is set near half the text height, so the line runs through the middle of
  // the caption.
  TRect r{0, h / 2 - 1, Width(), Height()};
  // Ctl3D draws a highlight frame one pixel down and right, then a shadow frame one pixel up and
  // left of it, which gives the etched line.
  if (Ctl3D()) {
    ++r.Left;
    ++r.Top;
    c.Brush()->SetColor(clBtnHighlight);
    c.FrameRect(r);
    OffsetRect(r, -1, -1);
    c.Brush()->SetColor(clBtnShadow);
  } else {
    c.Brush()->SetColor(clWindowFrame);
  }
  c.FrameRect(r);
  std::string text = Text();
  if (!text.empty()) {
    // The caption box starts 8 pixels in; DT_CALCRECT grows it to the text's size, and filling it
    // with Color erases the frame line behind the caption.
    TRect t{8, 0, 0, h};
    c.DrawText(text, t, DT_LEFT | DT_SINGLELINE | DT_CALCRECT);
    c.Brush()->SetColor(Color());
    c.Brush()->SetStyle(bsSolid);
    c.FillRect(t);
    if (Enabled()) {
      c.SetBkMode(TRANSPARENT);
      c.DrawText(text, t, DT_LEFT | DT_SINGLELINE);
    } else {
      stdctrls::DrawDisabledText(c, text, t, DT_LEFT | DT_SINGLELINE);
    }
  }
}

void TCustomGroupBox::CMDialogChar(TWMKey& message) {
  if (IsAccel(static_cast<char32_t>(message.CharCode()), Caption()) && CanFocus()) {
    // The first control of the group takes the focus.
    TWinControl* first = FindNextControl(nullptr, true, true, false);
    if (first != nullptr) first->SetFocus();
    // Result 1 marks the character as handled; any other character goes on to the inherited
    // handler.
    message.Result = 1;
    return;
  }
  DispatchInherited(TCustomGroupBox::StaticClass(), message);
}

void TCustomGroupBox::CMTextChanged(TMessage& message) {
  DispatchInherited(TCustomGroupBox::StaticClass(), message);
  Invalidate();
}

void TCustomGroupBox::CMCtl3DChanged(TMessage& message) {
  DispatchInherited(TCustomGroupBox::StaticClass(), message);
  Invalidate();
  // Realign is needed because the inset that AlignControls computes depends on Ctl3D.
  Realign();
}

}  // namespace plat
