// Small controls the demo paints with the platform's canvas: a raised panel
// with a caption, a label, a push button and an ellipse shape. (The standard
// control set of the platform comes separately; these show what a control
// built on the window and control layer looks like.)
#pragma once

#include "platform/ui/Controls.h"

namespace kivdemo {

// A raised (or lowered) panel with a centred caption; holds other controls.
class TDemoPanel : public plat::TCustomControl {
  KIV_CLASS(TDemoPanel, plat::TCustomControl)
public:
  explicit TDemoPanel(plat::TComponent* owner);
  bool Lowered() const { return fLowered; }
  void SetLowered(bool value);

protected:
  void Paint() override;
  void AdjustClientRect(plat::TRect& rect) override;

private:
  bool fLowered = false;
};

// A line of text painted on its parent.
class TDemoLabel : public plat::TGraphicControl {
  KIV_CLASS(TDemoLabel, plat::TGraphicControl)
public:
  explicit TDemoLabel(plat::TComponent* owner);
  uint32_t Alignment() const { return fAlignment; }  // DT_LEFT, DT_CENTER or DT_RIGHT
  void SetAlignment(uint32_t value);

protected:
  void Paint() override;
  void CMTextChanged(plat::TMessage& message);

private:
  uint32_t fAlignment = plat::DT_LEFT;
};

// A push button: raised face, pressed look while held, click on release.
class TDemoButton : public plat::TCustomControl {
  KIV_CLASS(TDemoButton, plat::TCustomControl)
public:
  explicit TDemoButton(plat::TComponent* owner);

protected:
  void Paint() override;
  void MouseDown(plat::TMouseButton button, plat::TShiftState shift, int32_t x, int32_t y) override;
  void MouseUp(plat::TMouseButton button, plat::TShiftState shift, int32_t x, int32_t y) override;
  void KeyUp(uint16_t& key, plat::TShiftState shift) override;
  void CMFocus(plat::TMessage& message);

private:
  bool fPressed = false;
};

// An ellipse filled with a colour.
class TDemoShape : public plat::TGraphicControl {
  KIV_CLASS(TDemoShape, plat::TGraphicControl)
public:
  explicit TDemoShape(plat::TComponent* owner);
  plat::TColor Fill() const { return fFill; }
  void SetFill(plat::TColor value);

protected:
  void Paint() override;

private:
  plat::TColor fFill = plat::clTeal;
};

}  // namespace kivdemo
