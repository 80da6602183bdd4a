// Fuzz target of the ICO reader: any input is either refused with
// EInvalidGraphic or read into an icon whose mask matches its image and that
// draws and writes back.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/core/Stream.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Canvas.h"
#include "platform/gfx/Icon.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  plat::TIcon icon;
  std::string bytes(reinterpret_cast<const char*>(data), size);
  plat::TMemoryStream in(bytes);
  try {
    icon.LoadFromStream(in);
  } catch (const plat::EInvalidGraphic&) {
    return 0;
  }
  if (icon.Empty() || icon.MaskImage().Width() != icon.Width() || icon.MaskImage().Height() != icon.Height())
    std::abort();
  plat::TBitmap target(40, 40);
  target.Canvas()->Draw(4, 4, &icon);
  target.Canvas()->StretchDraw({0, 0, 16, 16}, &icon);
  plat::TMemoryStream out;
  icon.SaveToStream(out);
  if (out.Bytes() != bytes) std::abort();
  return 0;
}
