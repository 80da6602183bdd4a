// TIcon: images with a transparency mask, read from ICO data.
//
// An icon holds a colour image and a mask (white where the background shows,
// black where the image covers it) and draws with the classic rule
// destination = (destination AND mask) XOR image. Reading picks the image of
// the file closest to 32 x 32 pixels (the deepest one among equals); the file
// is written back as it was read, or as a single 32-bit image when the icon
// was built in code.
#pragma once

#include <cstdint>
#include <string>

#include "platform/gfx/Graphic.h"
#include "platform/gfx/Surface.h"

namespace plat {

class TIcon : public TGraphic {
  KIV_CLASS(TIcon, TGraphic)
public:
  TIcon() = default;
  void Assign(TPersistent* source) override;

  bool Empty() const override { return fImage.Empty(); }
  int32_t Width() const override { return fImage.Width(); }
  int32_t Height() const override { return fImage.Height(); }
  // Icons cannot be resized: EInvalidGraphicOperation.
  void SetWidth(int32_t value) override;
  void SetHeight(int32_t value) override;

  void LoadFromStream(TStream& stream) override;
  void SaveToStream(TStream& stream) override;
  // Builds the icon from an image and a mask of the same size (mask white =
  // transparent); a null mask makes the whole image opaque.
  void SetImage(const TSurface& image, const TSurface* mask);
  const TSurface& Image() const { return fImage; }
  const TSurface& MaskImage() const { return fMask; }

protected:
  void Draw(TCanvas& canvas, const TRect& rect) override;
  bool Snapshot(TCanvasCall& call) const override;

private:
  TSurface fImage;
  TSurface fMask;
  std::string fFileBytes;  // the data read, written back unchanged
};

// The image of ICO data closest to the wanted size. Raises EInvalidGraphic.
void DecodeIco(const uint8_t* data, size_t size, TSurface& image, TSurface& mask, int32_t wantWidth = 32,
               int32_t wantHeight = 32);

}  // namespace plat
