// Helpers of the graphics tests: a white bitmap with a canvas and pixel probes.
#pragma once

#include <string>

#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Canvas.h"

namespace gfxtest {

class TPaper {
public:
  explicit TPaper(int w = 40, int h = 40, plat::TColor background = plat::clWhite) {
    bmp.SetSize(w, h);
    c = bmp.Canvas();
    c->Brush()->SetColor(background);
    c->FillRect({0, 0, w, h});
  }
  plat::TColor At(int x, int y) const { return plat::PixelToRGB(bmp.Surface()->Pixel(x, y)); }
  // Number of pixels of colour `color` in the rectangle (the whole paper by default).
  int Count(plat::TColor color, plat::TRect r = {0, 0, 0, 0}) const {
    if (r.Empty()) r = bmp.Surface()->BoundsRect();
    int n = 0;
    for (int y = r.Top; y < r.Bottom; ++y)
      for (int x = r.Left; x < r.Right; ++x) n += At(x, y) == color;
    return n;
  }
  // Bounding box of the pixels that are not `background`.
  plat::TRect Ink(plat::TColor background = plat::clWhite) const {
    plat::TRect b{1 << 30, 1 << 30, -(1 << 30), -(1 << 30)};
    for (int y = 0; y < bmp.Height(); ++y)
      for (int x = 0; x < bmp.Width(); ++x)
        if (At(x, y) != background) {
          b.Left = std::min(b.Left, x);
          b.Top = std::min(b.Top, y);
          b.Right = std::max(b.Right, x + 1);
          b.Bottom = std::max(b.Bottom, y + 1);
        }
    return b.Left > b.Right ? plat::TRect{} : b;
  }
  // Rows as text, one character per pixel ('#' for `ink`, '.' otherwise).
  std::string Picture(plat::TColor ink, plat::TRect r) const {
    std::string s;
    for (int y = r.Top; y < r.Bottom; ++y) {
      for (int x = r.Left; x < r.Right; ++x) s += At(x, y) == ink ? '#' : '.';
      s += '\n';
    }
    return s;
  }
  plat::TBitmap bmp;
  plat::TCanvas* c;
};

}  // namespace gfxtest
