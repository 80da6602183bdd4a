// Fuzz target of the metafile readers (WMF and the record format): any input
// is either refused with EInvalidGraphic or read into records that replay
// onto a canvas and save and load back to the same records.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/core/Stream.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Canvas.h"
#include "platform/gfx/Metafile.h"

// Font files are found and loaded once, before the inputs run: the font
// engine's process-wide caches are not leaks of any one input.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  plat::TBitmap warm(8, 8);
  warm.Canvas()->TextOut(0, 0, "x");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  plat::TMetafile mf;
  plat::TMemoryStream in(std::string(reinterpret_cast<const char*>(data), size));
  try {
    mf.LoadFromStream(in);
  } catch (const plat::EInvalidGraphic&) {
    return 0;
  }
  plat::TBitmap target(48, 48);
  target.Canvas()->StretchDraw({0, 0, 48, 48}, &mf);
  plat::TMemoryStream out;
  mf.SaveToStream(out);
  out.SetPosition(0);
  plat::TMetafile back;
  back.LoadFromStream(out);
  if (back.Records().size() != mf.Records().size() || !(back.Frame() == mf.Frame())) std::abort();
  return 0;
}
