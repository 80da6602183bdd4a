// TBitmap: a surface with a canvas, read from and written to BMP data.
//
// Pixels live in a 32-bit surface whatever the file's depth; PixelFormat
// records the depth the bitmap was read with and writes it back (1, 4, 8,
// 15/16, 24 or 32 bits; a palette is kept for the indexed depths, and built
// when the pixels need one; 2-bit files read as 4 bits, RLE files as their
// depth). Monochrome bitmaps hold only black and white
// and take part in blits through the text and background colours.
// TransparentColor is the bottom-left pixel unless set explicitly.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/gfx/Color.h"
#include "platform/gfx/Graphic.h"
#include "platform/gfx/Surface.h"

namespace plat {

class TCanvas;

KIV_ENUM(TPixelFormat, pfDevice, pf1bit, pf4bit, pf8bit, pf15bit, pf16bit, pf24bit, pf32bit, pfCustom)
KIV_ENUM(TTransparentMode, tmAuto, tmFixed)

class TBitmap : public TGraphic {
  KIV_CLASS(TBitmap, TGraphic)
public:
  TBitmap();
  TBitmap(int32_t width, int32_t height);
  ~TBitmap() override;
  void Assign(TPersistent* source) override;

  bool Empty() const override { return fSurface.Empty(); }
  int32_t Width() const override { return fSurface.Width(); }
  void SetWidth(int32_t value) override { SetSize(value, Height()); }
  int32_t Height() const override { return fSurface.Height(); }
  void SetHeight(int32_t value) override { SetSize(Width(), value); }
  // New pixels are white; the overlapping part is kept.
  void SetSize(int32_t width, int32_t height);

  // The canvas painting on this bitmap (created on first use; changes on it
  // fire OnChange).
  TCanvas* Canvas();
  TSurface* Surface() { return &fSurface; }
  const TSurface* Surface() const { return &fSurface; }
  // Row y of the pixels (0x00RRGGBB); raises ERangeError for a bad row.
  uint32_t* ScanLine(int32_t y);

  bool Monochrome() const { return fSurface.Monochrome(); }
  void SetMonochrome(bool value);
  TPixelFormat PixelFormat() const { return fPixelFormat; }
  void SetPixelFormat(TPixelFormat value);
  // RGB colours of the palette used when writing an indexed depth (empty:
  // built from the pixels).
  const std::vector<TColor>& Palette() const { return fPalette; }
  void SetPalette(const std::vector<TColor>& palette);

  TColor TransparentColor() const;
  void SetTransparentColor(TColor value);
  TTransparentMode TransparentMode() const { return fTransparentMode; }
  void SetTransparentMode(TTransparentMode value);

  // BMP data with its file header.
  void LoadFromStream(TStream& stream) override;
  void SaveToStream(TStream& stream) override;
  // A device-independent bitmap without the file header (resources, icons).
  void LoadFromDIB(const void* data, size_t size);
  // Loads the named bitmap resource of the loaded modules.
  void LoadFromResourceName(const std::string& name);
  // Turns the bitmap into a mask: pixels of `transparentColor` white, the rest black.
  void Mask(TColor transparentColor);

protected:
  void Draw(TCanvas& canvas, const TRect& rect) override;
  void Changed() override;
  // "Data": a 4-byte little-endian size, then the BMP file.
  void ReadData(TStream& stream) override;
  void WriteData(TStream& stream) override;
  bool Snapshot(TCanvasCall& call) const override;

private:
  void CanvasChanged(TObject*);

  TSurface fSurface;
  std::unique_ptr<TCanvas> fCanvas;
  TPixelFormat fPixelFormat = pfDevice;
  std::vector<TColor> fPalette;
  TColor fTransparentColor = clDefault;
  TTransparentMode fTransparentMode = tmAuto;
};

// BMP encoding and decoding (also used by icons and metafiles).
struct TDibImage {
  TSurface Pixels;
  TPixelFormat Format = pf24bit;
  std::vector<TColor> Palette;
  bool HasAlpha = false;             // 32-bit data with a non-zero alpha channel
  std::vector<uint8_t> Alpha;        // per pixel when HasAlpha
  size_t BitsEnd = 0;                // offset just after the pixel bits that were read
};
// Parses a DIB: a header of either family (the core header of 12 bytes, the
// info headers of 40 bytes and more, or the second family's of 16 to 64
// bytes with RLE24 as its compression 4), its palette and bits; 1, 2, 4, 8,
// 16, 24 or 32 bits per pixel, RLE4, RLE8, RLE24 and bit fields.
// `bitsOffset` < 0 means the bits follow the palette. `rows` > 0 reads only
// that many rows (icons store the mask after them). Raises EInvalidGraphic.
TDibImage DecodeDib(const uint8_t* data, size_t size, int64_t bitsOffset = -1, int32_t rows = 0);
// Parses a BMP file (file header + DIB).
TDibImage DecodeBmp(const uint8_t* data, size_t size);
// Writes a BMP file of `surface` at the given depth.
std::string EncodeBmp(const TSurface& surface, TPixelFormat format, const std::vector<TColor>& palette = {});

// Largest image the readers accept (width x height).
constexpr int64_t kMaxImagePixels = int64_t(1) << 26;

}  // namespace plat
