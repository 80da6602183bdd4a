// The demo's controls, painted with the canvas.
#include "DemoControls.h"

namespace kivdemo {

using namespace plat;

// Publishes the inherited properties the panel exposes, then adds Lowered with a default of false;
// its setter repaints the bevel.
KIV_BEGIN_CLASS(TDemoPanel)
  for (const char* name : {"Align", "Caption", "Color", "Font", "ParentColor", "ParentFont", "Visible", "OnClick"})
    b.Publish(name);
  b.Prop("Lowered", &TDemoPanel::Lowered, &TDemoPanel::SetLowered).Default(false);
KIV_END_CLASS

KIV_BEGIN_CLASS(TDemoLabel)
  for (const char* name : {"Align", "Caption", "Color", "Font", "ParentColor", "ParentFont", "Visible", "OnClick"})
    b.Publish(name);
  b.Prop("Alignment", &TDemoLabel::Alignment, &TDemoLabel::SetAlignment).Default(DT_LEFT);
  // A caption change reaches the label as this message, and CMTextChanged repaints it so the new
  // text shows.
  b.Message(CM_TEXTCHANGED, &TDemoLabel::CMTextChanged);
KIV_END_CLASS

KIV_BEGIN_CLASS(TDemoButton)
  for (const char* name : {"Caption", "Font", "ParentFont", "TabOrder", "TabStop", "Visible", "OnClick"})
    b.Publish(name);
  // Gaining and losing focus both go to CMFocus, which repaints so the focus frame and focus
  // rectangle are added or removed.
  b.Message(WM_SETFOCUS, &TDemoButton::CMFocus);
  b.Message(WM_KILLFOCUS, &TDemoButton::CMFocus);
KIV_END_CLASS

KIV_BEGIN_CLASS(TDemoShape)
  b.Prop("Fill", &TDemoShape::Fill, &TDemoShape::SetFill).Default(clTeal);
  b.Publish("Visible");
KIV_END_CLASS

TDemoPanel::TDemoPanel(TComponent* owner) : TCustomControl(owner) {
  // csAcceptsControls lets other controls be placed on the panel; the button's style set below
  // leaves it out.
  fControlStyle = {csAcceptsControls, csCaptureMouse, csClickEvents, csSetCaption, csOpaque, csDoubleClicks};
  SetBounds(0, 0, 185, 41);
  SetColor(clBtnFace);
}

// Returns early when the value is unchanged, so setting the same value causes no repaint;
// SetAlignment and SetFill follow the same pattern.
void TDemoPanel::SetLowered(bool value) {
  if (fLowered == value) return;
  fLowered = value;
  Invalidate();
}

// Shrinks the client area by 2 pixels on every side, so aligned children stay clear of the bevel
// that Paint draws at the edge.
void TDemoPanel::AdjustClientRect(TRect& rect) { InflateRect(rect, -2, -2); }

void TDemoPanel::Paint() {
  TRect r = ClientRect();
  Canvas()->Brush()->SetColor(Color());
  Canvas()->FillRect(r);
  // The edge is drawn over the already filled rectangle, sunken when lowered and raised otherwise.
  Canvas()->DrawEdge(r, fLowered ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT);
  Canvas()->Font()->Assign(Font());
  // A clear brush draws the caption without a background box over the fill.
  Canvas()->Brush()->SetStyle(bsClear);
  TRect text = ClientRect();
  Canvas()->DrawText(Caption(), text, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
}

TDemoLabel::TDemoLabel(TComponent* owner) : TGraphicControl(owner) { SetBounds(0, 0, 65, 17); }

void TDemoLabel::SetAlignment(uint32_t value) {
  if (fAlignment == value) return;
  fAlignment = value;
  Invalidate();
}

void TDemoLabel::CMTextChanged(TMessage&) { Invalidate(); }

// A graphic control paints on its parent's surface; with no fill and a clear brush the parent
// shows through, and DT_WORDBREAK wraps long captions onto further lines within the client
// rectangle.
void TDemoLabel::Paint() {
  TRect r = ClientRect();
  Canvas()->Font()->Assign(Font());
  Canvas()->Brush()->SetStyle(bsClear);
  Canvas()->DrawText(Caption(), r, fAlignment | DT_WORDBREAK);
}

TDemoButton::TDemoButton(TComponent* owner) : TCustomControl(owner) {
  fControlStyle = {csCaptureMouse, csClickEvents, csSetCaption, csOpaque, csDoubleClicks};
  SetBounds(0, 0, 75, 25);
  SetTabStop(true);
  SetColor(clBtnFace);
}

// Layers are drawn from the outside in: a 1-pixel frame when focused, then either a 1-pixel shadow
// frame with a flat fill (pressed) or a raised edge, then the caption, then the focus rectangle 4
// pixels inside; on a 75 x 25 button that rectangle spans (4,4) to (71,21).
void TDemoButton::Paint() {
  TRect r = ClientRect();
  Canvas()->Brush()->SetColor(clBtnFace);
  if (Focused()) {
    Canvas()->Brush()->SetColor(clWindowFrame);
    Canvas()->FrameRect(r);
    InflateRect(r, -1, -1);
    Canvas()->Brush()->SetColor(clBtnFace);
  }
  if (fPressed) {
    Canvas()->Brush()->SetColor(clBtnShadow);
    Canvas()->FrameRect(r);
    InflateRect(r, -1, -1);
    Canvas()->Brush()->SetColor(clBtnFace);
    Canvas()->FillRect(r);
  } else {
    Canvas()->DrawEdge(r, EDGE_RAISED, BF_RECT | BF_MIDDLE | BF_ADJUST);
  }
  TRect text = ClientRect();
  // Moving the caption one pixel right and down while pressed makes the face look pushed in.
  if (fPressed) OffsetRect(text, 1, 1);
  Canvas()->Font()->Assign(Font());
  Canvas()->Brush()->SetStyle(bsClear);
  Canvas()->DrawText(Caption(), text, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  if (Focused()) {
    TRect f = ClientRect();
    InflateRect(f, -4, -4);
    Canvas()->Brush()->SetStyle(bsSolid);
    Canvas()->DrawFocusRect(f);
  }
}

void TDemoButton::MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y) {
  if (button == mbLeft) {
    fPressed = true;
    // Repaint rather than Invalidate, so the pressed look appears at once while the button is
    // held.
    Repaint();
  }
  TCustomControl::MouseDown(button, shift, x, y);
}

void TDemoButton::MouseUp(TMouseButton button, TShiftState shift, int32_t x, int32_t y) {
  // Only a left press that began on this button ends the pressed look.
  if (button == mbLeft && fPressed) {
    fPressed = false;
    Repaint();
  }
  TCustomControl::MouseUp(button, shift, x, y);
}

void TDemoButton::KeyUp(uint16_t& key, TShiftState shift) {
  // The inherited KeyUp can run handlers that free the button, so the guard tells whether it still
  // exists before Click uses it.
  TObjectGuard guard(this);
  TCustomControl::KeyUp(key, shift);
  if (!guard.Destroyed() && key == VK_SPACE) Click();
}

void TDemoButton::CMFocus(TMessage& message) {
  // Base classes handle the focus message first; the repaint then reflects the new focus state.
  DispatchInherited(TDemoButton::StaticClass(), message);
  Invalidate();
}

TDemoShape::TDemoShape(TComponent* owner) : TGraphicControl(owner) { SetBounds(0, 0, 65, 65); }

void TDemoShape::SetFill(TColor value) {
  if (fFill == value) return;
  fFill = value;
  Invalidate();
}

void TDemoShape::Paint() {
  Canvas()->Brush()->SetColor(fFill);
  Canvas()->Pen()->SetColor(clBlack);
  TRect r = ClientRect();
  // The ellipse fills the client rectangle with fFill and has a black outline.
  Canvas()->Ellipse(r.Left, r.Top, r.Right, r.Bottom);
}

}  // namespace kivdemo
