// The dialog base units of the standard controls, measured once from the
// system dialog font.
#include "platform/stdctrls/ControlStyles.h"

#include "platform/gfx/GraphicsObjects.h"
#include "platform/ui/Messages.h"

namespace plat {

int32_t GetDialogBaseUnits() {
  static const int32_t units = [] {
    TFont font;
    font.SetName("System");
    font.SetSize(10);
    const TTextMetric& m = font.Instance().Metrics();
    int32_t x = m.tmAveCharWidth > 0 ? m.tmAveCharWidth : 8;
    int32_t y = m.tmHeight > 0 ? m.tmHeight : 16;
    return static_cast<int32_t>(MAKELPARAM(x, y));
  }();
  return units;
}

}  // namespace plat
