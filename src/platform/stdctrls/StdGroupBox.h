// TCustomGroupBox / TGroupBox: the frame with a caption that groups controls.
#pragma once

#include "platform/stdctrls/ControlStyles.h"
#include "platform/ui/Controls.h"

namespace plat {

class TCustomGroupBox : public TCustomControl {
  KIV_CLASS(TCustomGroupBox, TCustomControl)
public:
  explicit TCustomGroupBox(TComponent* owner);

protected:
  // Narrows the room given to child controls to the area inside the frame and below the caption.
  void AlignControls(TControl* control, TRect& rect) override;
  void Paint() override;
  void CMDialogChar(TWMKey& message);
  void CMTextChanged(TMessage& message);
  void CMCtl3DChanged(TMessage& message);
};

// Adds no behaviour of its own; the class table in the source file lists which properties it
// publishes.
class TGroupBox : public TCustomGroupBox {
  KIV_CLASS(TGroupBox, TCustomGroupBox)
public:
  explicit TGroupBox(TComponent* owner) : TCustomGroupBox(owner) {}
};

}  // namespace plat
