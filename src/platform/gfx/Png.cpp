// PNG output (screenshots, icons) and input (icons with PNG images) on libpng.
#include "platform/gfx/Png.h"

#include <png.h>

#include <cstring>

#include "platform/gfx/Bitmap.h"

namespace plat {

// Builds the PNG with libpng's simplified API. Pixels are packed into a plain byte buffer, then
// written to memory in two passes: one learns the size and the other fills the buffer.
std::string EncodePng(const TSurface& surface) {
  // A surface with zero width or zero height is rejected before libpng sees it.
  if (surface.Empty()) throw EInvalidGraphic("Cannot write an empty image as PNG");
  png_image image;
  // The simplified API needs a zeroed struct with only the version set before use.
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(surface.Width());
  image.height = static_cast<png_uint_32>(surface.Height());
  image.format = PNG_FORMAT_BGRA;
  // Surfaces keep the high byte 0: write opaque pixels.
  std::vector<uint32_t> rows(static_cast<size_t>(surface.Width()) * static_cast<size_t>(surface.Height()));
  for (int32_t y = 0; y < surface.Height(); ++y)
    for (int32_t x = 0; x < surface.Width(); ++x)
      rows[static_cast<size_t>(y) * static_cast<size_t>(surface.Width()) + static_cast<size_t>(x)] = surface.Row(y)[x] | 0xFF000000u;
  image.format = PNG_FORMAT_BGR;
  // The buffer holds three bytes per pixel in blue, green, red order, taken from the low three
  // bytes of each 32-bit pixel. For example, 0x00112233 gives the bytes 33 22 11.
  std::vector<uint8_t> bgr(rows.size() * 3);
  for (size_t i = 0; i < rows.size(); ++i) {
    bgr[3 * i] = static_cast<uint8_t>(rows[i] & 0xFF);
    bgr[3 * i + 1] = static_cast<uint8_t>((rows[i] >> 8) & 0xFF);
    bgr[3 * i + 2] = static_cast<uint8_t>((rows[i] >> 16) & 0xFF);
  }
  png_alloc_size_t size = 0;
  // With a null output buffer, libpng only reports the needed byte count in size. A row stride of
  // 0 means the rows are tightly packed.
  if (!png_image_write_to_memory(&image, nullptr, &size, 0, bgr.data(), 0, nullptr))
    throw EInvalidGraphic(std::string("PNG encoding failed: ") + image.message);
  std::string out(size, '\0');
  // The second pass writes into the sized string and sets size to the bytes actually written,
  // which the resize then keeps.
  if (!png_image_write_to_memory(&image, out.data(), &size, 0, bgr.data(), 0, nullptr))
    throw EInvalidGraphic(std::string("PNG encoding failed: ") + image.message);
  out.resize(size);
  return out;
}

void SavePngToStream(const TSurface& surface, TStream& stream) { stream.WriteString(EncodePng(surface)); }

void SaveBitmapToPngFile(TBitmap& bitmap, const std::string& fileName) {
  WriteFileBytes(fileName, EncodePng(*bitmap.Surface()));
}

// Decodes into BGRA bytes, then splits each pixel into a surface colour with a zero high byte and,
// when asked, a separate alpha byte.
TSurface DecodePng(const uint8_t* data, size_t size, std::vector<uint8_t>* alpha) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, data, size))
    throw EInvalidGraphic(std::string("Invalid PNG image: ") + image.message);
  // Width and height must each be 1..65535 and their product at most kMaxImagePixels. The product
  // is taken in 64 bits, so 65535 x 65535 cannot overflow. The image state is freed before
  // throwing.
  if (image.width == 0 || image.height == 0 || image.width > 65535 || image.height > 65535 ||
      static_cast<int64_t>(image.width) * image.height > kMaxImagePixels) {
    png_image_free(&image);
    throw EInvalidGraphic("Invalid PNG image: size " + std::to_string(image.width) + " x " +
                          std::to_string(image.height) + " is beyond the limit");
  }
  // Requesting BGRA makes libpng convert any source colour type to four bytes per pixel, which the
  // loop below relies on.
  image.format = PNG_FORMAT_BGRA;
  // For this format with packed rows, the buffer is height x width x 4 bytes.
  std::vector<uint8_t> buffer(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, buffer.data(), 0, nullptr)) {
    // The message is copied before the image is freed and the exception is built.
    std::string msg = image.message;
    png_image_free(&image);
    throw EInvalidGraphic("Invalid PNG image: " + msg);
  }
  int32_t w = static_cast<int32_t>(image.width), h = static_cast<int32_t>(image.height);
  TSurface s(w, h, 0);
  // The alpha vector gets one byte per pixel, in the same row-major order as the surface,
  // replacing any previous contents.
  if (alpha) alpha->assign(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      const uint8_t* p = buffer.data() + (static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4;
      // Surface pixels are 0x00RRGGBB: byte 2 (red) goes to bits 16..23 and byte 0 (blue) to bits
      // 0..7. For example, the BGRA bytes 10 20 30 FF give 0x00302010.
      s.Row(y)[x] = (uint32_t(p[2]) << 16) | (uint32_t(p[1]) << 8) | p[0];
      if (alpha) (*alpha)[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)] = p[3];
    }
  return s;
}

}  // namespace plat
