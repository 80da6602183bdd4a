// Pixel probes on the surfaces the headless back end paints into.
#include "support/UiTestSupport.h"

#include "platform/ui/Forms.h"
#include "platform/ui/Input.h"
#include "platform/ui/WindowManager.h"

namespace kivtest {

using namespace plat;

TColor ControlPixel(TControl* control, int32_t x, int32_t y) {
  // Settles first so that pending painting reaches the surface.
  input::Settle();
  TCustomForm* form = GetParentForm(control);
  if (form == nullptr) return -1;
  HWND h = form->Handle();
  TSurface* surface = GetWindowSurface(h);
  if (surface == nullptr) return -1;
  TRect outer;
  GetWindowRect(h, outer);
  // The surface's origin is the window's outer top-left corner, so an outer corner at (100, 50)
  // and screen point (130, 90) give surface pixel (30, 40).
  TPoint p = control->ClientToScreen({x, y});
  int32_t sx = p.X - outer.Left, sy = p.Y - outer.Top;
  if (sx < 0 || sy < 0 || sx >= surface->Width() || sy >= surface->Height()) return -1;
  return PixelToRGB(surface->Pixel(sx, sy));
}

}  // namespace kivtest
