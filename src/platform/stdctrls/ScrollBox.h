// TScrollBox: a bordered window control whose children scroll when they do
// not fit (the scrolling comes from TScrollingWinControl: the bars appear
// as needed, WM_HSCROLL / WM_VSCROLL with the SB_ codes move the contents,
// ScrollInView follows the focus, ScrollBy moves every child).
#pragma once

#include "platform/ui/Controls.h"
#include "platform/ui/Forms.h"

namespace plat {

class TScrollBox : public TScrollingWinControl {
  KIV_CLASS(TScrollBox, TScrollingWinControl)
public:
  explicit TScrollBox(TComponent* owner);

  TBorderStyle BorderStyle() const { return fBorderStyle; }
  void SetBorderStyle(TBorderStyle value);

protected:
  void CreateParams(TCreateParams& params) override;
  // The frame and the bars answer the hit test as the window draws them.
  void WMNCHitTest(TWMNCHitTest& message);
  void CMCtl3DChanged(TMessage& message);

private:
  TBorderStyle fBorderStyle = bsSingle;
};

}  // namespace plat
