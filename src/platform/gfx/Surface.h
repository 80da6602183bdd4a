// TSurface: the 32-bit pixel array every canvas paints into.
//
// Design note
// -----------
// A surface is a plain row-major array of 32-bit pixels 0x00RRGGBB (the high
// byte is kept 0), with a stride in pixels. It owns its memory, or wraps
// memory owned by someone else (a window back end's image, a shared buffer):
// Attach. Bitmaps, windows and printer pages each own one surface and give
// canvases a pointer to it; the surface object stays put when it is resized,
// so canvases never hold a stale pointer.
//
// A monochrome surface holds only black and white pixels; blits between a
// monochrome and a colour surface translate through the text and background
// colours as the classic device does (see TCanvas).
#pragma once

#include <cstdint>
#include <vector>

#include "platform/gfx/Geometry.h"

namespace plat {

constexpr uint32_t kPixelMask = 0x00FFFFFF;
constexpr uint32_t kPixelWhite = 0x00FFFFFF;
constexpr uint32_t kPixelBlack = 0x00000000;

class TSurface {
public:
  TSurface() = default;
  // A surface of the given size filled with `fill`; raises EOutOfResources
  // for sizes beyond MaxPixels and EInvalidOperation for negative sizes.
  TSurface(int32_t width, int32_t height, uint32_t fill = kPixelWhite);
  TSurface(const TSurface& other);
  TSurface& operator=(const TSurface& other);
  TSurface(TSurface&& other) noexcept;
  TSurface& operator=(TSurface&& other) noexcept;

  // Largest number of pixels a surface may have (width x height).
  static constexpr int64_t MaxPixels = int64_t(1) << 28;

  int32_t Width() const { return fWidth; }
  int32_t Height() const { return fHeight; }
  // Distance between rows, in pixels.
  int32_t Stride() const { return fStride; }
  bool Empty() const { return fWidth <= 0 || fHeight <= 0; }
  TRect BoundsRect() const { return {0, 0, fWidth, fHeight}; }
  uint32_t* Row(int32_t y) { return fPixels + static_cast<int64_t>(y) * fStride; }
  const uint32_t* Row(int32_t y) const { return fPixels + static_cast<int64_t>(y) * fStride; }
  uint32_t* Data() { return fPixels; }
  const uint32_t* Data() const { return fPixels; }

  // Changes the size; the overlapping top-left part is kept, new pixels get `fill`.
  void SetSize(int32_t width, int32_t height, uint32_t fill = kPixelWhite);
  // Wraps memory owned by the caller (which must outlive the use); the
  // surface no longer owns pixels of its own. SetSize on an attached surface
  // turns it back into an owning one.
  void Attach(uint32_t* pixels, int32_t width, int32_t height, int32_t stridePixels);
  bool Attached() const { return fAttached; }

  bool Monochrome() const { return fMonochrome; }
  // Turning monochrome on maps every pixel to black or white (light pixels,
  // by luminance, become white).
  void SetMonochrome(bool value);

  // Pixel access; out-of-range reads give 0, writes are ignored.
  uint32_t Pixel(int32_t x, int32_t y) const;
  void SetPixel(int32_t x, int32_t y, uint32_t pixel);
  // Fills the part of `r` inside the surface.
  void Fill(const TRect& r, uint32_t pixel);
  void Fill(uint32_t pixel) { Fill(BoundsRect(), pixel); }
  // Copies the part of `source`'s `sourceRect` that fits to (x, y).
  void CopyFrom(const TSurface& source, const TRect& sourceRect, int32_t x, int32_t y);
  bool SameContent(const TSurface& other) const;

private:
  void Allocate(int32_t width, int32_t height, uint32_t fill);

  std::vector<uint32_t> fStorage;
  uint32_t* fPixels = nullptr;
  int32_t fWidth = 0;
  int32_t fHeight = 0;
  int32_t fStride = 0;
  bool fAttached = false;
  bool fMonochrome = false;
};

// Fills `count` pixels with one value at memset speed.
void FillPixels(uint32_t* dest, int32_t count, uint32_t pixel);

}  // namespace plat
