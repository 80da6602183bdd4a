// Fuzz target of the BMP reader: any input is either refused with
// EInvalidGraphic or read into a bitmap that draws, and that writes and reads
// back to the same size (and, in the direct-colour depths, the same pixels).
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/core/Stream.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Canvas.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  plat::TBitmap bmp;
  plat::TMemoryStream in(std::string(reinterpret_cast<const char*>(data), size));
  try {
    bmp.LoadFromStream(in);
  } catch (const plat::EInvalidGraphic&) {
    return 0;
  }
  if (bmp.Empty() || bmp.Width() > 65535 || bmp.Height() > 65535) std::abort();
  plat::TBitmap target(32, 32);
  target.Canvas()->StretchDraw({0, 0, 32, 32}, &bmp);
  plat::TMemoryStream out;
  bmp.SaveToStream(out);
  out.SetPosition(0);
  plat::TBitmap back;
  back.LoadFromStream(out);
  if (back.Width() != bmp.Width() || back.Height() != bmp.Height()) std::abort();
  plat::TPixelFormat f = bmp.PixelFormat();
  if ((f == plat::pf24bit || f == plat::pf32bit) && !back.Surface()->SameContent(*bmp.Surface())) std::abort();
  return 0;
}
