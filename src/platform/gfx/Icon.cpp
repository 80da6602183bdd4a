// TIcon and the ICO reader.
#include "platform/gfx/Icon.h"

#include <cstring>

#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Canvas.h"
#include "platform/gfx/Png.h"

namespace plat {

KIV_IMPLEMENT_CLASS(TIcon)

namespace {

// Every rejection goes through here with the "Invalid icon: " prefix; it never returns, so callers
// use it as a guard.
[[noreturn]] void Bad(const std::string& what) { throw EInvalidGraphic("Invalid icon: " + what); }
uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t U32(const uint8_t* p) { return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24); }

void MaskFromAlpha(const std::vector<uint8_t>& alpha, TSurface& image, TSurface& mask) {
  for (int32_t y = 0; y < image.Height(); ++y)
    for (int32_t x = 0; x < image.Width(); ++x) {
      // Alpha is row-major with Width x Height entries; 127 counts as transparent, 128 as opaque.
      bool clear = alpha[static_cast<size_t>(y) * static_cast<size_t>(image.Width()) + static_cast<size_t>(x)] < 128;
      mask.Row(y)[x] = clear ? kPixelWhite : kPixelBlack;
      // Transparent pixels are blackened so the XOR step of Draw leaves the background unchanged
      // there.
      if (clear) image.Row(y)[x] = kPixelBlack;
    }
}

}  // namespace

void DecodeIco(const uint8_t* data, size_t size, TSurface& image, TSurface& mask, int32_t wantW, int32_t wantH) {
  if (size < 6) Bad("the header is truncated");
  if (U16(data) != 0) Bad("the reserved header field is not 0");
  uint16_t type = U16(data + 2), count = U16(data + 4);
  if (type != 1 && type != 2) Bad("resource type " + std::to_string(type) + " is neither icon nor cursor");
  if (count == 0) Bad("the file holds no images");
  // The 6-byte header is followed by 16 bytes per entry: three images need 54 bytes.
  if (size < 6 + 16 * static_cast<size_t>(count)) Bad("the directory of " + std::to_string(count) + " images is truncated");
  int best = -1;
  int64_t bestScore = 0;
  for (int i = 0; i < count; ++i) {
    const uint8_t* e = data + 6 + 16 * i;
    // A width or height byte of 0 means 256.
    int32_t w = e[0] ? e[0] : 256, h = e[1] ? e[1] : 256;
    uint32_t bytes = U32(e + 8), offset = U32(e + 12);
    // Checking offset > size first keeps size - offset from wrapping, and comparing against it
    // avoids overflowing offset + bytes.
    if (offset < 6 + 16u * count || offset > size || bytes > size - offset)
      Bad("image " + std::to_string(i + 1) + " lies outside the data");
    // Twelve bytes cover the 32-bit reads at offsets 0, 4 and 8 of the image below.
    if (bytes < 12) Bad("image " + std::to_string(i + 1) + " is truncated");
    int bits = type == 1 ? U16(e + 6) : 0;
    // Size distance dominates and more bits break ties: wanting 32 x 32, a 32-bit 32 x 32 entry
    // scores -32, an 8-bit one -8, and a 32-bit 48 x 48 one 31968. Cursor entries count 0 bits.
    int64_t score = (std::abs(w - wantW) + std::abs(h - wantH)) * 1000 - bits;
    // The strict comparison keeps the earliest entry among equal scores.
    if (best < 0 || score < bestScore) {
      best = i;
      bestScore = score;
    }
  }
  const uint8_t* e = data + 6 + 16 * best;
  int32_t ew = e[0] ? e[0] : 256, eh = e[1] ? e[1] : 256;
  const uint8_t* img = data + U32(e + 12);
  size_t bytes = U32(e + 8);
  static const uint8_t kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  // PNG-compressed entries carry their own alpha, which becomes the mask.
  if (bytes >= 8 && std::memcmp(img, kPng, 8) == 0) {
    std::vector<uint8_t> alpha;
    image = DecodePng(img, bytes, &alpha);
    mask = TSurface(image.Width(), image.Height(), kPixelBlack);
    MaskFromAlpha(alpha, image, mask);
    return;
  }
  if (U32(img) < 40) Bad("image header of " + std::to_string(U32(img)) + " bytes");
  int32_t dw = static_cast<int32_t>(U32(img + 4)), dh2 = static_cast<int32_t>(U32(img + 8));
  // The DIB height spans both the colour image and the AND mask, so a 32-pixel icon says 64.
  if (dh2 <= 0 || dh2 % 2 != 0) Bad("image height " + std::to_string(dh2) + " is not twice the icon height");
  int32_t dh = dh2 / 2;
  if (dw != ew || dh != eh)
    Bad("the directory says " + std::to_string(ew) + " x " + std::to_string(eh) + " but the image is " +
        std::to_string(dw) + " x " + std::to_string(dh));
  TDibImage dib = DecodeDib(img, bytes, -1, dh);
  image = std::move(dib.Pixels);
  image.SetMonochrome(false);
  mask = TSurface(dw, dh, kPixelBlack);
  // Mask rows are 1 bit per pixel padded to 4 bytes: width 32 needs 4 bytes, width 48 needs 8.
  size_t stride = ((static_cast<size_t>(dw) + 31) / 32) * 4;
  size_t maskAt = dib.BitsEnd;
  // maskAt <= bytes is tested first so the subtraction cannot wrap.
  if (maskAt <= bytes && bytes - maskAt >= stride * static_cast<size_t>(dh)) {
    for (int32_t row = 0; row < dh; ++row) {
      const uint8_t* m = img + maskAt + stride * static_cast<size_t>(row);
      // Rows are stored bottom-up, so the first mask row is the last surface row.
      uint32_t* out = mask.Row(dh - 1 - row);
      // Most significant bit first; a set bit marks a transparent pixel.
      for (int32_t x = 0; x < dw; ++x) out[x] = ((m[x >> 3] >> (7 - (x & 7))) & 1) ? kPixelWhite : kPixelBlack;
    }
    // With an alpha channel, alpha decides transparency and overrides the AND mask.
    if (dib.HasAlpha) MaskFromAlpha(dib.Alpha, image, mask);
  } else if (dib.HasAlpha) {
    MaskFromAlpha(dib.Alpha, image, mask);
  } else {
    Bad("the transparency mask is truncated");
  }
}

void TIcon::Assign(TPersistent* source) {
  if (auto* i = ObjectCast<TIcon>(source)) {
    if (i == this) return;
    fImage = i->fImage;
    fMask = i->fMask;
    fFileBytes = i->fFileBytes;
    Changed();
    return;
  }
  TGraphic::Assign(source);
}

void TIcon::SetWidth(int32_t) { throw EInvalidGraphicOperation("Cannot change the size of an icon"); }
void TIcon::SetHeight(int32_t) { throw EInvalidGraphicOperation("Cannot change the size of an icon"); }

void TIcon::LoadFromStream(TStream& stream) {
  std::string bytes = stream.ReadAll();
  TSurface image, mask;
  DecodeIco(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), image, mask);
  fImage = std::move(image);
  fMask = std::move(mask);
  // The loaded file is kept so SaveToStream writes it back byte for byte.
  fFileBytes = std::move(bytes);
  Changed();
}

void TIcon::SetImage(const TSurface& image, const TSurface* mask) {
  if (mask && (mask->Width() != image.Width() || mask->Height() != image.Height()))
    throw EInvalidGraphicOperation("The icon mask must have the size of the image");
  if (image.Width() > 256 || image.Height() > 256) throw EInvalidGraphicOperation("Icons are at most 256 x 256 pixels");
  fImage = image;
  fImage.SetMonochrome(false);
  // Without a mask the icon is fully opaque; any mask pixel that is not black becomes white, so
  // only those two values remain.
  fMask = mask ? *mask : TSurface(image.Width(), image.Height(), kPixelBlack);
  fMask.SetMonochrome(false);
  for (int32_t y = 0; y < fMask.Height(); ++y)
    for (int32_t x = 0; x < fMask.Width(); ++x)
      if (fMask.Row(y)[x] != kPixelBlack) fMask.Row(y)[x] = kPixelWhite;
  // Clearing the file bytes makes later saves generate a 32-bit icon from the surfaces.
  fFileBytes.clear();
  Changed();
}

void TIcon::SaveToStream(TStream& stream) {
  if (!fFileBytes.empty()) {
    stream.WriteString(fFileBytes);
    return;
  }
  if (Empty()) throw EInvalidGraphicOperation("Cannot save an empty icon");
  int32_t w = Width(), h = Height();
  size_t maskStride = ((static_cast<size_t>(w) + 31) / 32) * 4;
  // Header, 4 bytes per pixel and the AND mask: 32 x 32 gives 40 + 4096 + 128 = 4264.
  size_t bytes = 40 + static_cast<size_t>(w) * static_cast<size_t>(h) * 4 + maskStride * static_cast<size_t>(h);
  stream.WriteUInt16LE(0);
  stream.WriteUInt16LE(1);
  stream.WriteUInt16LE(1);
  stream.WriteByte(static_cast<uint8_t>(w == 256 ? 0 : w));
  stream.WriteByte(static_cast<uint8_t>(h == 256 ? 0 : h));
  stream.WriteByte(0);
  stream.WriteByte(0);
  stream.WriteUInt16LE(1);
  stream.WriteUInt16LE(32);
  stream.WriteUInt32LE(static_cast<uint32_t>(bytes));
  // The image starts right after the 6-byte header and the single 16-byte entry.
  stream.WriteUInt32LE(22);
  stream.WriteUInt32LE(40);
  stream.WriteUInt32LE(static_cast<uint32_t>(w));
  stream.WriteUInt32LE(static_cast<uint32_t>(2 * h));
  stream.WriteUInt16LE(1);
  stream.WriteUInt16LE(32);
  for (int i = 0; i < 6; ++i) stream.WriteUInt32LE(0);
  // Colour rows bottom-up; opaque pixels get 0xFF in the top byte, transparent ones 0.
  for (int32_t y = h - 1; y >= 0; --y)
    for (int32_t x = 0; x < w; ++x) {
      bool clear = fMask.Row(y)[x] == kPixelWhite;
      stream.WriteUInt32LE(fImage.Row(y)[x] | (clear ? 0u : 0xFF000000u));
    }
  std::string row(maskStride, '\0');
  for (int32_t y = h - 1; y >= 0; --y) {
    std::fill(row.begin(), row.end(), '\0');
    for (int32_t x = 0; x < w; ++x)
      if (fMask.Row(y)[x] == kPixelWhite) row[static_cast<size_t>(x >> 3)] |= static_cast<char>(0x80 >> (x & 7));
    stream.WriteString(row);
  }
}

void TIcon::Draw(TCanvas& canvas, const TRect& rect) {
  if (Empty()) return;
  // The mask is ANDed first, blacking opaque areas and keeping the background under white; the
  // image is then XORed, and wherever it is black the result stays unchanged.
  canvas.StretchSurface(rect, fMask, fMask.BoundsRect(), SRCAND);
  canvas.StretchSurface(rect, fImage, fImage.BoundsRect(), SRCINVERT);
}

bool TIcon::Snapshot(TCanvasCall& call) const {
  call.Image = std::make_shared<TSurface>(fImage);
  // Recorded masks select the copied pixels with black.
  call.Mask = std::make_shared<TSurface>(fMask);
  // No transparent pixel colour: the mask alone decides.
  call.Args = {-1};
  return true;
}

}  // namespace plat
