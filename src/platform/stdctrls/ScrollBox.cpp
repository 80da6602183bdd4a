// TScrollBox: the border (sunken client edge with Ctl3D, a line without),
// the classic defaults, and the scrolling of TScrollingWinControl.
#include "platform/stdctrls/ScrollBox.h"

namespace plat {

// The names listed are inherited properties and events that become published; BorderStyle is the
// only property declared here.
KIV_BEGIN_CLASS(TScrollBox)
  for (const char* name : {"Align", "AutoScroll"}) b.Publish(name);
  // The default matches the field's initial value bsSingle.
  b.Prop("BorderStyle", &TScrollBox::BorderStyle, &TScrollBox::SetBorderStyle).Default(bsSingle);
  for (const char* name :
       {"DragCursor", "DragMode", "Enabled", "Color", "Ctl3D", "Font", "ParentColor", "ParentCtl3D", "ParentFont",
        "ParentShowHint", "PopupMenu", "ShowHint", "TabOrder", "TabStop", "Visible", "OnClick", "OnDblClick",
        "OnDragDrop", "OnDragOver", "OnEndDrag", "OnEnter", "OnExit", "OnMouseDown", "OnMouseMove", "OnMouseUp",
        "OnResize", "OnStartDrag"})
    b.Publish(name);
  b.Message(WM_NCHITTEST, &TScrollBox::WMNCHitTest);
  b.Message(CM_CTL3DCHANGED, &TScrollBox::CMCtl3DChanged);
KIV_END_CLASS

TScrollBox::TScrollBox(TComponent* owner) : TScrollingWinControl(owner) {
  // csAcceptsControls lets other controls be placed inside the box at design time and at run time.
  fControlStyle = {csAcceptsControls, csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks};
  SetBounds(0, 0, 185, 41);
}

// The border exists only as window style bits set in CreateParams, so a change takes effect only
// when the window is created again.
void TScrollBox::SetBorderStyle(TBorderStyle value) {
  if (fBorderStyle == value) return;
  fBorderStyle = value;
  RecreateWnd();
}

void TScrollBox::CreateParams(TCreateParams& params) {
  TScrollingWinControl::CreateParams(params);
  // With bsSingle, a Ctl3D box gets a sunken client edge and a flat one gets a one-pixel
  // WS_BORDER; bsNone adds neither.
  if (fBorderStyle == bsSingle) {
    if (Ctl3D())
      params.ExStyle |= WS_EX_CLIENTEDGE;
    else
      params.Style |= WS_BORDER;
  }
}

// The message goes straight to DefaultHandler instead of through the inherited message handlers.
void TScrollBox::WMNCHitTest(TWMNCHitTest& message) { DefaultHandler(message); }

void TScrollBox::CMCtl3DChanged(TMessage& message) {
  // Ctl3D decides which border CreateParams chooses, so a bsSingle box is rebuilt; without a
  // border nothing changes, and inherited handling goes on in both cases.
  if (fBorderStyle == bsSingle) RecreateWnd();
  DispatchInherited(TScrollBox::StaticClass(), message);
}

}  // namespace plat
