// TSurface: owned or attached 32-bit pixel arrays.
#include "platform/gfx/Surface.h"

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <string>

#include "platform/core/Exceptions.h"

namespace plat {

namespace {
// Throws EInvalidOperation for a negative width or height and EOutOfResources when width times
// height exceeds MaxPixels. The product is taken in 64 bits, so 65536 x 65536 (2^32) is compared
// as it is instead of wrapping in 32 bits. A zero width or height passes and gives an empty
// surface.
void CheckSize(int32_t width, int32_t height) {
  if (width < 0 || height < 0)
    throw EInvalidOperation("Invalid surface size " + std::to_string(width) + " x " + std::to_string(height));
  if (static_cast<int64_t>(width) * height > TSurface::MaxPixels)
    throw EOutOfResources("Surface of " + std::to_string(width) + " x " + std::to_string(height) +
                          " pixels is too large");
}
}  // namespace

void FillPixels(uint32_t* dest, int32_t count, uint32_t pixel) {
  if (count <= 0) return;
  // wchar_t is a 32-bit unit here, and the C library's wmemset runs at
  // memset speed.
  static_assert(sizeof(wchar_t) == sizeof(uint32_t));
  std::wmemset(reinterpret_cast<wchar_t*>(dest), static_cast<wchar_t>(pixel), static_cast<size_t>(count));
}

TSurface::TSurface(int32_t width, int32_t height, uint32_t fill) { Allocate(width, height, fill); }

// Delegates to copy assignment, so a copy always owns its pixels, even when `other` is attached.
// The copy's stride equals its width, so padding is dropped.
TSurface::TSurface(const TSurface& other) { *this = other; }

TSurface& TSurface::operator=(const TSurface& other) {
  if (this == &other) return *this;
  // Copies row by row because the source's stride may be larger than its width, while the new
  // storage is packed.
  Allocate(other.fWidth, other.fHeight, 0);
  for (int32_t y = 0; y < fHeight; ++y) std::memcpy(Row(y), other.Row(y), static_cast<size_t>(fWidth) * 4);
  fMonochrome = other.fMonochrome;
  return *this;
}

TSurface::TSurface(TSurface&& other) noexcept { *this = std::move(other); }

// An owning surface re-points fPixels at its moved storage, and an attached one takes over the
// caller's pointer. The source is left with a zero size and no pixels, but its monochrome flag is
// kept.
TSurface& TSurface::operator=(TSurface&& other) noexcept {
  if (this == &other) return *this;
  fStorage = std::move(other.fStorage);
  fPixels = other.fAttached ? other.fPixels : fStorage.data();
  fWidth = other.fWidth;
  fHeight = other.fHeight;
  fStride = other.fStride;
  fAttached = other.fAttached;
  fMonochrome = other.fMonochrome;
  other.fPixels = nullptr;
  other.fWidth = other.fHeight = other.fStride = 0;
  other.fAttached = false;
  return *this;
}

void TSurface::Allocate(int32_t width, int32_t height, uint32_t fill) {
  CheckSize(width, height);
  fStorage.assign(static_cast<size_t>(width) * static_cast<size_t>(height), fill & kPixelMask);
  fPixels = fStorage.data();
  fWidth = width;
  fHeight = height;
  fStride = width;
  fAttached = false;
}

void TSurface::SetSize(int32_t width, int32_t height, uint32_t fill) {
  // The early return happens only for an owning surface of the same size. An attached surface of
  // any size is copied into storage of its own.
  if (width == fWidth && height == fHeight && !fAttached) return;
  // The size is checked before *this is moved away, so a bad size throws while the surface is
  // still whole.
  CheckSize(width, height);
  TSurface old(std::move(*this));
  Allocate(width, height, fill);
  fMonochrome = old.fMonochrome;
  // Only the overlap is copied. For example, going from 100x50 to 80x60 copies 50 rows of 80
  // pixels, and rows 50 to 59 keep `fill`.
  int32_t w = std::min(width, old.fWidth), h = std::min(height, old.fHeight);
  for (int32_t y = 0; y < h; ++y) std::memcpy(Row(y), old.Row(y), static_cast<size_t>(w) * 4);
}

void TSurface::Attach(uint32_t* pixels, int32_t width, int32_t height, int32_t stridePixels) {
  CheckSize(width, height);
  if (stridePixels < width) throw EInvalidOperation("Surface stride is smaller than its width");
  fStorage.clear();
  fStorage.shrink_to_fit();
  fPixels = pixels;
  fWidth = width;
  fHeight = height;
  fStride = stridePixels;
  fAttached = true;
}

void TSurface::SetMonochrome(bool value) {
  fMonochrome = value;
  if (!value) return;
  for (int32_t y = 0; y < fHeight; ++y) {
    uint32_t* row = Row(y);
    for (int32_t x = 0; x < fWidth; ++x) {
      uint32_t p = row[x];
      // The weights 30, 59 and 11 add up to 100, so lum runs from 0 to 25500 and the threshold is
      // 128 scaled by 100. For example, 0x808080 gives 12800 and becomes white, and 0x7F7F7F gives
      // 12700 and becomes black. Turning monochrome off keeps the black and white pixels.
      uint32_t lum = ((p >> 16) & 0xFF) * 30 + ((p >> 8) & 0xFF) * 59 + (p & 0xFF) * 11;
      row[x] = lum >= 128 * 100 ? kPixelWhite : kPixelBlack;
    }
  }
}

uint32_t TSurface::Pixel(int32_t x, int32_t y) const {
  if (x < 0 || y < 0 || x >= fWidth || y >= fHeight) return 0;
  return Row(y)[x];
}

void TSurface::SetPixel(int32_t x, int32_t y, uint32_t pixel) {
  if (x < 0 || y < 0 || x >= fWidth || y >= fHeight) return;
  Row(y)[x] = pixel & kPixelMask;
}

void TSurface::Fill(const TRect& r, uint32_t pixel) {
  TRect c;
  if (!IntersectRect(c, r, BoundsRect())) return;
  // Whole rows of an unpadded surface are one run: the C library then takes
  // its path for large blocks instead of starting over on every row.
  if (c.Left == 0 && c.Width() == fStride) {
    FillPixels(Row(c.Top), c.Width() * c.Height(), pixel & kPixelMask);
    return;
  }
  for (int32_t y = c.Top; y < c.Bottom; ++y) FillPixels(Row(y) + c.Left, c.Width(), pixel & kPixelMask);
}

void TSurface::CopyFrom(const TSurface& source, const TRect& sourceRect, int32_t x, int32_t y) {
  TRect s;
  if (!IntersectRect(s, sourceRect, source.BoundsRect())) return;
  // Moves the destination by whatever clipping cut from the source's left and top. For example, a
  // sourceRect whose left is -5, clipped to 0, shifts x by +5.
  x += s.Left - sourceRect.Left;
  y += s.Top - sourceRect.Top;
  TRect d;
  if (!IntersectRect(d, Bounds(x, y, s.Width(), s.Height()), BoundsRect())) return;
  // Advances the source origin by whatever the destination clipping cut off, so the source and
  // destination pixels stay paired.
  int32_t sx = s.Left + (d.Left - x), sy = s.Top + (d.Top - y);
  for (int32_t row = 0; row < d.Height(); ++row)
    std::memmove(Row(d.Top + row) + d.Left, source.Row(sy + row) + sx, static_cast<size_t>(d.Width()) * 4);
}

// Compares only the size and the pixels within the width, so the stride, attachment and monochrome
// flag do not matter.
bool TSurface::SameContent(const TSurface& other) const {
  if (fWidth != other.fWidth || fHeight != other.fHeight) return false;
  for (int32_t y = 0; y < fHeight; ++y)
    if (std::memcmp(Row(y), other.Row(y), static_cast<size_t>(fWidth) * 4) != 0) return false;
  return true;
}

}  // namespace plat
