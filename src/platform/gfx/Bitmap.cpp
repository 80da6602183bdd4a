// TBitmap and the BMP reader and writer.
#include "platform/gfx/Bitmap.h"

#include <algorithm>
#include <cstring>
#include <map>

#include "platform/core/Resources.h"
#include "platform/gfx/Canvas.h"

namespace plat {

KIV_IMPLEMENT_CLASS(TBitmap)

namespace {

// Every decoding failure throws EInvalidGraphic with the "Invalid bitmap: " prefix.
[[noreturn]] void Bad(const std::string& what) { throw EInvalidGraphic("Invalid bitmap: " + what); }

// Little-endian readers; the caller must have checked that the bytes lie in range. Worked example:
// bytes {0x34, 0x12} give 0x1234.
uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t U32(const uint8_t* p) { return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24); }
int32_t I32(const uint8_t* p) { return static_cast<int32_t>(U32(p)); }

// Appends v in little-endian order, matching the readers above.
void Put16(std::string& s, uint16_t v) {
  s.push_back(static_cast<char>(v & 0xFF));
  s.push_back(static_cast<char>(v >> 8));
}
void Put32(std::string& s, uint32_t v) {
  for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// Channel extraction for bit-field formats.
struct TMaskChannel {
  // Shift is the position of the mask's lowest set bit, and Bits is the length of the run of set
  // bits that starts there. Worked example: 0x07E0 gives Shift 5 and Bits 6.
  uint32_t Mask = 0;
  int Shift = 0;
  int Bits = 0;
  explicit TMaskChannel(uint32_t m) : Mask(m) {
    // An empty mask leaves Shift and Bits at zero, so Get returns 0.
    if (!m) return;
    while (!((m >> Shift) & 1)) ++Shift;
    while (Shift + Bits < 32 && ((m >> (Shift + Bits)) & 1)) ++Bits;
  }
  uint32_t Get(uint32_t v) const {
    if (!Mask || !Bits) return 0;
    // Only the lowest contiguous run of the mask counts (a mask with gaps is
    // not a channel).
    uint32_t run = Bits >= 32 ? 0xFFFFFFFFu : ((1u << Bits) - 1);
    uint32_t x = (v >> Shift) & run;
    // A channel wider than 8 bits keeps only its top 8 bits.
    if (Bits >= 8) return x >> (Bits - 8);
    // Scale up to 8 bits by replicating the high bits.
    uint32_t r = 0;
    int have = 0;
    // Worked example for a 5-bit channel: x = 0x10 becomes r = 0x210 with have = 10, then 0x210 >>
    // 2 gives 0x84. A full 0x1F gives 0xFF.
    while (have < 8) {
      r = (r << Bits) | x;
      have += Bits;
    }
    return r >> (have - 8);
  }
};

}  // namespace

// Decodes an info header, optional colour masks and palette, then the pixels. A negative
// bitsOffset means the pixels follow the palette; otherwise it is counted from data. A positive
// rowsWanted decodes only that many stored rows. BitsEnd records where consumed data ends.
TDibImage DecodeDib(const uint8_t* data, size_t size, int64_t bitsOffset, int32_t rowsWanted) {
  if (size < 12) Bad("the header is truncated");
  uint32_t headerSize = U32(data);
  int32_t width, height;
  uint16_t planes, bpp;
  uint32_t compression = 0, clrUsed = 0;
  // A 12-byte header has 16-bit sizes and no compression or colour-count fields.
  bool core = headerSize == 12;
  if (core) {
    width = U16(data + 4);
    // The height goes through int16_t so that a negative, top-down height keeps its sign.
    height = static_cast<int16_t>(U16(data + 6));
    planes = U16(data + 8);
    bpp = U16(data + 10);
  } else {
    // The second header family (16 to 64 bytes, of which only 40 is shared
    // with the first) may end after any field; missing fields are zero.
    if (headerSize < 16 || headerSize > 4096) Bad("unknown header size " + std::to_string(headerSize));
    if (size < headerSize) Bad("the header is truncated");
    // A field that lies past the declared header size reads as 0.
    auto field = [&](uint32_t offset) { return offset + 4 <= headerSize ? U32(data + offset) : 0u; };
    width = I32(data + 4);
    height = I32(data + 8);
    planes = U16(data + 12);
    bpp = U16(data + 14);
    compression = field(16);
    clrUsed = field(32);
  }
  // The second family means headers shorter than 40 bytes or exactly 64. Any other size of 40 or
  // more is read as the first family.
  bool secondFamily = !core && (headerSize < 40 || headerSize == 64);
  if (planes != 1) Bad("plane count " + std::to_string(planes) + " (must be 1)");
  if (width <= 0) Bad("width " + std::to_string(width));
  // INT32_MIN is rejected because negating it would overflow.
  if (height == 0 || height == INT32_MIN) Bad("height " + std::to_string(height));
  bool topDown = height < 0;
  int32_t h = topDown ? -height : height;
  if (rowsWanted > 0) {
    if (rowsWanted > h) Bad("fewer rows than the image needs");
    h = rowsWanted;
  }
  // Each side may be at most 65535, and width times height at most kMaxImagePixels. The product is
  // computed in 64 bits.
  if (width > 65535 || h > 65535 || static_cast<int64_t>(width) * h > kMaxImagePixels)
    Bad("size " + std::to_string(width) + " x " + std::to_string(h) + " is beyond the limit");
  if (bpp != 1 && bpp != 2 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32)
    Bad("unsupported depth of " + std::to_string(bpp) + " bits");
  // BI_RLE24 is compression 4 of the second header family (4 is a JPEG
  // stream in the first); it is kept apart from the first family's codes.
  enum { BI_RGB = 0, BI_RLE8 = 1, BI_RLE4 = 2, BI_BITFIELDS = 3, BI_ALPHABITFIELDS = 6, BI_RLE24 = 0x10004 };
  // In the second family, code 3 is rejected and code 4 is renamed BI_RLE24. A first-family 4
  // falls through to "unsupported compression" below.
  if (secondFamily && compression == 3) Bad("unsupported compression 3 (Huffman)");
  if (secondFamily && compression == 4) compression = BI_RLE24;
  if (compression == BI_RLE24 && bpp != 24) Bad("RLE24 compression needs 24 bits per pixel");
  if (compression == BI_RLE8 && bpp != 8) Bad("RLE8 compression needs 8 bits per pixel");
  if (compression == BI_RLE4 && bpp != 4) Bad("RLE4 compression needs 4 bits per pixel");
  if ((compression == BI_BITFIELDS || compression == BI_ALPHABITFIELDS) && bpp != 16 && bpp != 32)
    Bad("bit fields need 16 or 32 bits per pixel");
  if (compression != BI_RGB && compression != BI_RLE8 && compression != BI_RLE4 && compression != BI_BITFIELDS &&
      compression != BI_ALPHABITFIELDS && compression != BI_RLE24)
    Bad("unsupported compression " + std::to_string(compression));
  bool rle = compression == BI_RLE8 || compression == BI_RLE4 || compression == BI_RLE24;
  // Compressed data is only decoded bottom-up.
  if (rle && topDown) Bad("a compressed bitmap cannot be top-down");

  size_t pos = headerSize;
  uint32_t masks[4] = {0, 0, 0, 0};
  // The masks are taken from inside the header when it is long enough (at least 52 bytes for three
  // masks, 56 for four). Otherwise they are read just after the header, and pos moves past them.
  if (compression == BI_BITFIELDS || compression == BI_ALPHABITFIELDS) {
    int n = compression == BI_ALPHABITFIELDS ? 4 : 3;
    if (headerSize >= 40 + 4u * n) {
      for (int i = 0; i < n; ++i) masks[i] = U32(data + 40 + 4 * i);
    } else {
      if (size < pos + 4u * n) Bad("the colour masks are truncated");
      for (int i = 0; i < n; ++i) masks[i] = U32(data + pos + 4 * i);
      pos += 4u * n;
    }
    if (!masks[0] && !masks[1] && !masks[2]) Bad("all colour masks are empty");
  } else if (bpp == 16) {
    masks[0] = 0x7C00;
    masks[1] = 0x03E0;
    masks[2] = 0x001F;
  } else if (bpp == 32) {
    masks[0] = 0x00FF0000;
    masks[1] = 0x0000FF00;
    masks[2] = 0x000000FF;
  }

  TDibImage img;
  size_t palCount = 0;
  if (bpp <= 8) {
    // When clrUsed is 0, the count is the full 2^bpp. Worked example: 8 bits and clrUsed 0 give
    // 256 entries, which is 1024 bytes at 4 bytes each. For deeper images, up to 65536 clrUsed
    // entries are skipped over, not used.
    palCount = clrUsed ? clrUsed : (size_t(1) << bpp);
    if (palCount > (size_t(1) << bpp)) Bad("palette of " + std::to_string(clrUsed) + " colours for " + std::to_string(bpp) + " bits");
  } else if (clrUsed > 65536) {
    Bad("palette of " + std::to_string(clrUsed) + " colours");
  }
  // Core palette entries are 3 bytes; the others carry a fourth byte that is skipped.
  size_t entry = core ? 3 : 4;
  size_t palBytes = (bpp <= 8 ? palCount : clrUsed) * entry;
  if (size < pos + palBytes) Bad("the palette is truncated");
  std::vector<uint32_t> pal;
  if (bpp <= 8) {
    for (size_t i = 0; i < palCount; ++i) {
      const uint8_t* e = data + pos + i * entry;
      // Entries are stored blue, green, red and are kept as 0xRRGGBB pixels.
      uint32_t px = (uint32_t(e[2]) << 16) | (uint32_t(e[1]) << 8) | e[0];
      pal.push_back(px);
      img.Palette.push_back(PixelToRGB(px));
    }
  }
  pos += palBytes;
  // Pixels start at bitsOffset when it is given, otherwise right after the palette.
  size_t bits = bitsOffset >= 0 ? static_cast<size_t>(bitsOffset) : pos;
  if (bits > size) Bad("the pixel data starts beyond the end of the data");

  // Two bits per pixel has no format of its own: its four colours fit four bits.
  img.Format = bpp == 1 ? pf1bit : bpp <= 4 ? pf4bit : bpp == 8 ? pf8bit : bpp == 16 ? (masks[1] == 0x07E0 ? pf16bit : pf15bit) : bpp == 24 ? pf24bit : pf32bit;
  img.Pixels = TSurface(width, h, 0);
  // An index past the palette gives pixel value 0.
  auto palPixel = [&](uint32_t index) { return index < pal.size() ? pal[index] : 0u; };

  if (rle) {
    const uint8_t* p = data + bits;
    const uint8_t* end = data + size;
    int32_t x = 0, y = 0;  // y counts rows from the bottom
    auto putPixel = [&](uint32_t pixel) {
      // Pixels outside the image are dropped, but x still advances, so later pixels keep their
      // positions.
      if (x < width && y < h) img.Pixels.Row(h - 1 - y)[x] = pixel;
      ++x;
    };
    auto put = [&](uint32_t index) { putPixel(palPixel(index)); };
    // A pixel of RLE24 data: blue, green, red.
    auto rgb = [](const uint8_t* q) { return (uint32_t(q[2]) << 16) | (uint32_t(q[1]) << 8) | q[0]; };
    bool done = false;
    while (!done) {
      if (p >= end) break;  // a missing end marker ends the image
      if (end - p < 2) Bad("RLE data is truncated");
      // Each record is a count n and a value v. When n > 0 it is a run; when n is 0, v selects an
      // escape.
      uint8_t n = p[0], v = p[1];
      p += 2;
      if (n > 0 && compression == BI_RLE24) {
        // A run: the count, then one blue, green, red pixel.
        if (end - p < 2) Bad("RLE run is truncated");
        // For RLE24, v is the run's blue byte, and green and red come from the next two bytes.
        uint32_t pixel = (uint32_t(p[1]) << 16) | (uint32_t(p[0]) << 8) | v;
        p += 2;
        for (int i = 0; i < n; ++i) putPixel(pixel);
        continue;
      }
      if (n > 0) {
        // RLE4 runs alternate the high and low nibble. Worked example: n = 5 and v = 0x12 give 1,
        // 2, 1, 2, 1.
        for (int i = 0; i < n; ++i) put(compression == BI_RLE8 ? v : ((i & 1) ? (v & 0x0F) : (v >> 4)));
        continue;
      }
      switch (v) {
        // Escape 0 ends the line, escape 1 ends the image, and escape 2 moves the position by the
        // next two bytes.
        case 0:
          x = 0;
          ++y;
          break;
        case 1: done = true; break;
        case 2:
          if (end - p < 2) Bad("RLE delta is truncated");
          x += p[0];
          y += p[1];
          p += 2;
          break;
        default: {
          // Literal byte counts are v for RLE8, 3v for RLE24 and (v + 1) / 2 for RLE4, padded to
          // an even length. Worked example: RLE4 with v = 5 takes 3 bytes, padded to 4.
          size_t bytes = compression == BI_RLE8 ? v : compression == BI_RLE24 ? v * 3u : (v + 1u) / 2;
          size_t padded = (bytes + 1) & ~size_t(1);
          if (static_cast<size_t>(end - p) < bytes) Bad("RLE literal run is truncated");
          if (compression == BI_RLE24) {
            for (int i = 0; i < v; ++i) putPixel(rgb(p + 3 * i));
          } else {
            for (int i = 0; i < v; ++i)
              put(compression == BI_RLE8 ? p[i] : ((i & 1) ? (p[i / 2] & 0x0F) : (p[i / 2] >> 4)));
          }
          // The padding skip is clamped so that p never passes end.
          p += std::min(padded, static_cast<size_t>(end - p));
          break;
        }
      }
      // Decoding stops once the rows above the last wanted one are reached.
      if (y >= h) done = true;
    }
    img.BitsEnd = static_cast<size_t>(p - data);
    return img;
  }

  // Each row is padded to a multiple of 4 bytes. Worked example: width 10 at 24 bits is 240 bits,
  // so (240 + 31) / 32 = 8 words, or 32 bytes.
  size_t stride = ((static_cast<size_t>(width) * bpp + 31) / 32) * 4;
  size_t need = stride * static_cast<size_t>(h);
  // size - bits cannot underflow, because bits <= size was checked above.
  if (size - bits < need)
    Bad("the pixel data is truncated (" + std::to_string(need) + " bytes needed, " + std::to_string(size - bits) + " present)");
  TMaskChannel mr(masks[0]), mg(masks[1]), mb(masks[2]), ma(masks[3]);
  // With the standard masks, the low 24 bits are copied as they are and alpha is the top byte.
  bool plain32 = bpp == 32 && masks[0] == 0x00FF0000 && masks[1] == 0x0000FF00 && masks[2] == 0xFF;
  bool anyAlpha = false;
  // One alpha byte per pixel. It is dropped at the end if every value stayed zero.
  if (bpp == 32) img.Alpha.assign(static_cast<size_t>(width) * static_cast<size_t>(h), 0);
  for (int32_t row = 0; row < h; ++row) {
    const uint8_t* src = data + bits + stride * static_cast<size_t>(row);
    // For bottom-up data the first stored row is the bottom one.
    int32_t y = topDown ? row : h - 1 - row;
    uint32_t* dst = img.Pixels.Row(y);
    switch (bpp) {
      case 1:
        // Within a byte, the most significant bits come first.
        for (int32_t x = 0; x < width; ++x) dst[x] = palPixel((src[x >> 3] >> (7 - (x & 7))) & 1);
        break;
      case 2:
        for (int32_t x = 0; x < width; ++x) dst[x] = palPixel((src[x >> 2] >> (6 - 2 * (x & 3))) & 3);
        break;
      case 4:
        for (int32_t x = 0; x < width; ++x) dst[x] = palPixel((x & 1) ? (src[x >> 1] & 0x0F) : (src[x >> 1] >> 4));
        break;
      case 8:
        for (int32_t x = 0; x < width; ++x) dst[x] = palPixel(src[x]);
        break;
      case 16:
        for (int32_t x = 0; x < width; ++x) {
          uint32_t v = U16(src + 2 * x);
          dst[x] = (mr.Get(v) << 16) | (mg.Get(v) << 8) | mb.Get(v);
        }
        break;
      case 24:
        for (int32_t x = 0; x < width; ++x)
          dst[x] = (uint32_t(src[3 * x + 2]) << 16) | (uint32_t(src[3 * x + 1]) << 8) | src[3 * x];
        break;
      default:
        for (int32_t x = 0; x < width; ++x) {
          uint32_t v = U32(src + 4 * x);
          uint8_t a;
          if (plain32) {
            dst[x] = v & kPixelMask;
            a = static_cast<uint8_t>(v >> 24);
          } else {
            dst[x] = (mr.Get(v) << 16) | (mg.Get(v) << 8) | mb.Get(v);
            // Without an alpha mask, alpha is 0.
            a = static_cast<uint8_t>(masks[3] ? ma.Get(v) : 0);
          }
          img.Alpha[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] = a;
          anyAlpha = anyAlpha || a != 0;
        }
        break;
    }
  }
  img.HasAlpha = anyAlpha;
  if (!anyAlpha) img.Alpha.clear();
  // Only a two-entry palette of pixel 0 followed by kPixelWhite marks the surface monochrome.
  if (bpp == 1 && pal.size() == 2 && ((pal[0] == 0 && pal[1] == kPixelWhite))) img.Pixels.SetMonochrome(true);
  img.BitsEnd = bits + need;
  return img;
}

// Checks the 14-byte file header, then decodes the info header that follows it.
TDibImage DecodeBmp(const uint8_t* data, size_t size) {
  if (size < 14) Bad("the file header is truncated");
  if (data[0] != 'B' || data[1] != 'M') Bad("the data does not start with \"BM\"");
  // At least 18 bytes are needed to read the info-header size, and the data must hold that size or
  // 40 bytes, whichever is smaller.
  if (size < 18 || size - 14 < std::min<uint32_t>(U32(data + 14), 40)) Bad("the header is truncated");
  uint32_t offBits = U32(data + 10);
  if (offBits > size) Bad("the pixel offset " + std::to_string(offBits) + " lies beyond the end of the data");
  // A nonzero offset must lie past the file header plus the smallest (12-byte) info header. An
  // offset of 0 means the pixels follow the palette.
  if (offBits != 0 && offBits < 14 + 12) Bad("the pixel offset " + std::to_string(offBits) + " lies inside the headers");
  // The offset is made relative to the info header. BitsEnd is shifted back to a file offset on
  // the next line.
  TDibImage img = DecodeDib(data + 14, size - 14, offBits ? static_cast<int64_t>(offBits) - 14 : -1);
  img.BitsEnd += 14;
  return img;
}

namespace {

// Squared RGB distance; its largest value, 3 * 255 * 255 = 195075, fits easily.
uint32_t Dist(uint32_t a, uint32_t b) {
  int dr = int((a >> 16) & 0xFF) - int((b >> 16) & 0xFF), dg = int((a >> 8) & 0xFF) - int((b >> 8) & 0xFF),
      db = int(a & 0xFF) - int(b & 0xFF);
  return static_cast<uint32_t>(dr * dr + dg * dg + db * db);
}

// The palette (as pixels) to write `s` with `count` entries.
std::vector<uint32_t> ChoosePalette(const TSurface& s, size_t count, const std::vector<TColor>& given) {
  std::vector<uint32_t> pal;
  for (TColor c : given)
    if (pal.size() < count) pal.push_back(RGBToPixel(c));
  if (!pal.empty()) return pal;
  std::map<uint32_t, int> seen;
  for (int32_t y = 0; y < s.Height() && seen.size() <= count; ++y)
    for (int32_t x = 0; x < s.Width() && seen.size() <= count; ++x) seen[s.Row(y)[x]] = 1;
  if (seen.size() <= count) {
    for (auto& kv : seen) pal.push_back(kv.first);
    if (count == 2 && pal.size() == 2 && pal[0] != 0) std::swap(pal[0], pal[1]);
    return pal;
  }
  // Too many colours: fixed palettes are used instead, namely black and white, the 16-entry table,
  // or an 8x8x4 grid of 256 levels.
  if (count == 2) return {kPixelBlack, kPixelWhite};
  if (count == 16) {
    const uint32_t vga[16] = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0x808080,
                              0xC0C0C0, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
    return std::vector<uint32_t>(vga, vga + 16);
  }
  for (uint32_t r = 0; r < 8; ++r)
    for (uint32_t g = 0; g < 8; ++g)
      for (uint32_t b = 0; b < 4; ++b) pal.push_back(((r * 255 / 7) << 16) | ((g * 255 / 7) << 8) | (b * 255 / 3));
  return pal;
}

}  // namespace

// Always writes a 40-byte info header and bottom-up rows. pfDevice and any format not listed are
// written as 24 bits.
std::string EncodeBmp(const TSurface& s, TPixelFormat format, const std::vector<TColor>& palette) {
  int bpp;
  switch (format) {
    case pf1bit: bpp = 1; break;
    case pf4bit: bpp = 4; break;
    case pf8bit: bpp = 8; break;
    case pf15bit:
    case pf16bit: bpp = 16; break;
    case pf32bit: bpp = 32; break;
    default: bpp = 24; break;
  }
  // A monochrome surface in pfDevice format is written at 1 bit, with a black and white palette.
  if (s.Monochrome() && format == pfDevice) bpp = 1;
  std::vector<uint32_t> pal;
  if (bpp <= 8) pal = ChoosePalette(s, size_t(1) << bpp, s.Monochrome() && bpp == 1 ? std::vector<TColor>{clBlack, clWhite} : palette);
  // Only pf16bit writes bit fields (5-6-5 masks, compression 3); pf15bit writes plain 5-5-5.
  bool bitfields = format == pf16bit;
  int32_t w = s.Width(), h = s.Height();
  size_t stride = ((static_cast<size_t>(w) * bpp + 31) / 32) * 4;
  // Worked example: 8 bits with a 256-entry palette gives 14 + 40 + 1024 = 1078 bytes before the
  // pixels.
  size_t headers = 14 + 40 + (bitfields ? 12 : 0) + pal.size() * 4;
  std::string out;
  out.reserve(headers + stride * static_cast<size_t>(h));
  out += "BM";
  // File size, a zero reserved field, then the offset to the pixels.
  Put32(out, static_cast<uint32_t>(headers + stride * static_cast<size_t>(h)));
  Put32(out, 0);
  Put32(out, static_cast<uint32_t>(headers));
  Put32(out, 40);
  Put32(out, static_cast<uint32_t>(w));
  Put32(out, static_cast<uint32_t>(h));
  Put16(out, 1);
  Put16(out, static_cast<uint16_t>(bpp));
  Put32(out, bitfields ? 3 : 0);
  Put32(out, static_cast<uint32_t>(stride * static_cast<size_t>(h)));
  Put32(out, 3780);  // 96 dpi in pixels per metre
  Put32(out, 3780);
  // The colour count equals the palette actually written, so a reader sizes the palette correctly.
  Put32(out, static_cast<uint32_t>(pal.size()));
  Put32(out, 0);
  if (bitfields) {
    Put32(out, 0xF800);
    Put32(out, 0x07E0);
    Put32(out, 0x001F);
  }
  // 0xRRGGBB pixels written little-endian come out as blue, green, red, 0, which is the order the
  // decoder reads.
  for (uint32_t p : pal) Put32(out, p);
  std::map<uint32_t, uint32_t> nearest;
  // Each distinct pixel is matched once to the palette entry at the smallest distance, taking the
  // first entry on ties, and the result is cached.
  auto index = [&](uint32_t px) -> uint32_t {
    auto it = nearest.find(px);
    if (it != nearest.end()) return it->second;
    uint32_t best = 0, bestD = UINT32_MAX;
    for (size_t i = 0; i < pal.size(); ++i) {
      uint32_t d = Dist(px, pal[i]);
      if (d < bestD) {
        bestD = d;
        best = static_cast<uint32_t>(i);
      }
    }
    nearest[px] = best;
    return best;
  };
  std::string row(stride, '\0');
  // Rows are written bottom to top, to match the positive height in the header.
  for (int32_t y = h - 1; y >= 0; --y) {
    // Zeroing the row lets the packed formats OR their bits into it and keeps the padding zero.
    std::fill(row.begin(), row.end(), '\0');
    const uint32_t* src = s.Row(y);
    auto* r = reinterpret_cast<uint8_t*>(row.data());
    for (int32_t x = 0; x < w; ++x) {
      uint32_t px = src[x];
      switch (bpp) {
        case 1: r[x >> 3] |= static_cast<uint8_t>(index(px) << (7 - (x & 7))); break;
        case 4: r[x >> 1] |= static_cast<uint8_t>(index(px) << ((x & 1) ? 0 : 4)); break;
        case 8: r[x] = static_cast<uint8_t>(index(px)); break;
        case 16: {
          uint32_t rr = (px >> 16) & 0xFF, gg = (px >> 8) & 0xFF, bb = px & 0xFF;
          // Worked example: pixel 0xFF8040 packs to 0xFC08 as 5-6-5 and to 0x7E08 as 5-5-5.
          uint32_t v = bitfields ? ((rr >> 3) << 11) | ((gg >> 2) << 5) | (bb >> 3) : ((rr >> 3) << 10) | ((gg >> 3) << 5) | (bb >> 3);
          r[2 * x] = static_cast<uint8_t>(v & 0xFF);
          r[2 * x + 1] = static_cast<uint8_t>(v >> 8);
          break;
        }
        case 24:
          r[3 * x] = static_cast<uint8_t>(px & 0xFF);
          r[3 * x + 1] = static_cast<uint8_t>((px >> 8) & 0xFF);
          r[3 * x + 2] = static_cast<uint8_t>((px >> 16) & 0xFF);
          break;
        default:
          r[4 * x] = static_cast<uint8_t>(px & 0xFF);
          r[4 * x + 1] = static_cast<uint8_t>((px >> 8) & 0xFF);
          r[4 * x + 2] = static_cast<uint8_t>((px >> 16) & 0xFF);
          // The fourth byte is always written as 0, so alpha is not saved.
          r[4 * x + 3] = 0;
          break;
      }
    }
    out += row;
  }
  return out;
}

// --- TBitmap -----------------------------------------------------------------

TBitmap::TBitmap() = default;

TBitmap::TBitmap(int32_t width, int32_t height) { fSurface.SetSize(width, height); }

TBitmap::~TBitmap() = default;

void TBitmap::Assign(TPersistent* source) {
  // Copying from another TBitmap also copies its format, palette and transparency. Assigning a
  // bitmap to itself does nothing.
  if (auto* b = ObjectCast<TBitmap>(source)) {
    if (b == this) return;
    fSurface = b->fSurface;
    fPixelFormat = b->fPixelFormat;
    fPalette = b->fPalette;
    fTransparentColor = b->fTransparentColor;
    fTransparentMode = b->fTransparentMode;
    SetTransparent(b->Transparent());
    if (fCanvas) fCanvas->SetSurface(&fSurface);
    Changed();
    return;
  }
  // A null source empties the bitmap.
  if (source == nullptr) {
    fSurface.SetSize(0, 0);
    Changed();
    return;
  }
  if (auto* g = ObjectCast<TGraphic>(source)) {
    // Any other graphic: render it on a white background of its size.
    SetSize(g->Width(), g->Height());
    Canvas()->Brush()->SetColor(clWhite);
    Canvas()->Brush()->SetStyle(bsSolid);
    Canvas()->FillRect({0, 0, g->Width(), g->Height()});
    Canvas()->Draw(0, 0, g);
    return;
  }
  // Any other source is left to the base class.
  TGraphic::Assign(source);
}

void TBitmap::SetSize(int32_t width, int32_t height) {
  if (width == Width() && height == Height()) return;
  // A zero or negative side empties the bitmap entirely. kPixelWhite is passed as the surface's
  // fill.
  if (width <= 0 || height <= 0) width = height = 0;
  fSurface.SetSize(width, height, kPixelWhite);
  // Resizing may reallocate the surface, so the canvas is pointed at it again.
  if (fCanvas) fCanvas->SetSurface(&fSurface);
  Changed();
}

// The canvas is created on first use, and its drawing is reported through CanvasChanged.
TCanvas* TBitmap::Canvas() {
  if (!fCanvas) {
    fCanvas = std::make_unique<TCanvas>(&fSurface);
    fCanvas->SetOnChange(TNotifyEvent(this, &TBitmap::CanvasChanged));
  }
  return fCanvas.get();
}

// Calls TGraphic::Changed directly, skipping this class's Changed, which would reset the canvas's
// surface in the middle of drawing.
void TBitmap::CanvasChanged(TObject*) { TGraphic::Changed(); }

void TBitmap::Changed() {
  if (fCanvas) fCanvas->SetSurface(&fSurface);
  TGraphic::Changed();
}

uint32_t* TBitmap::ScanLine(int32_t y) {
  // Rows outside 0..Height()-1 throw ERangeError.
  if (y < 0 || y >= Height()) throw ERangeError("Scan line index out of range");
  return fSurface.Row(y);
}

void TBitmap::SetMonochrome(bool value) {
  if (value == Monochrome()) return;
  fSurface.SetMonochrome(value);
  // Leaving monochrome resets the format only when it was pf1bit.
  if (value) fPixelFormat = pf1bit;
  else if (fPixelFormat == pf1bit) fPixelFormat = pfDevice;
  Changed();
}

void TBitmap::SetPixelFormat(TPixelFormat value) {
  if (value == fPixelFormat) return;
  fPixelFormat = value;
  // Keeps pf1bit and the surface's monochrome flag in step.
  if (value == pf1bit && !Monochrome()) fSurface.SetMonochrome(true);
  if (value != pf1bit && Monochrome()) fSurface.SetMonochrome(false);
  Changed();
}

void TBitmap::SetPalette(const std::vector<TColor>& palette) {
  fPalette.clear();
  // Colours are stored converted by ColorToRGB.
  for (TColor c : palette) fPalette.push_back(ColorToRGB(c));
  Changed();
}

TColor TBitmap::TransparentColor() const {
  // A fixed colour wins. Otherwise the colour is the bottom-left pixel, or clDefault for an empty
  // bitmap.
  if (fTransparentMode == tmFixed && fTransparentColor != clDefault) return fTransparentColor;
  if (Empty()) return clDefault;
  return PixelToRGB(fSurface.Row(Height() - 1)[0]);
}

void TBitmap::SetTransparentColor(TColor value) {
  if (value == fTransparentColor && fTransparentMode == tmFixed) return;
  fTransparentColor = value;
  // Setting clDefault switches back to automatic mode.
  fTransparentMode = value == clDefault ? tmAuto : tmFixed;
  Changed();
}

void TBitmap::SetTransparentMode(TTransparentMode value) {
  if (value == fTransparentMode) return;
  // Switching to fixed mode freezes the colour that automatic mode currently gives.
  if (value == tmAuto)
    fTransparentColor = clDefault;
  else
    fTransparentColor = TransparentColor();
  fTransparentMode = value;
  Changed();
}

void TBitmap::LoadFromStream(TStream& stream) {
  // The rest of the stream is read at once, then the stream seeks back over the unused bytes.
  // Worked example: 1000 bytes read with BitsEnd 900 seeks -100.
  std::string bytes = stream.ReadAll();
  TDibImage img = DecodeBmp(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  // Leave the stream just after the bitmap (streams may hold more data).
  stream.Seek(static_cast<int64_t>(img.BitsEnd) - static_cast<int64_t>(bytes.size()), soCurrent);
  fSurface = std::move(img.Pixels);
  fPixelFormat = img.Format;
  fPalette = img.Palette;
  Changed();
}

void TBitmap::LoadFromDIB(const void* data, size_t size) {
  TDibImage img = DecodeDib(static_cast<const uint8_t*>(data), size);
  fSurface = std::move(img.Pixels);
  fPixelFormat = img.Format;
  fPalette = img.Palette;
  Changed();
}

void TBitmap::SaveToStream(TStream& stream) {
  stream.WriteString(EncodeBmp(fSurface, fPixelFormat, fPalette));
}

void TBitmap::LoadFromResourceName(const std::string& name) {
  TResourceBytes res = LoadResource(nullptr, name, rkBitmap);
  TReadOnlyMemoryStream stream(res.Data, static_cast<int64_t>(res.Size));
  // A resource is either a whole BMP file, starting with "BM", or a bare DIB.
  if (res.Size >= 2 && res.Data[0] == 'B' && res.Data[1] == 'M')
    LoadFromStream(stream);
  else
    LoadFromDIB(res.Data, res.Size);
}

void TBitmap::Mask(TColor transparentColor) {
  // Pixels equal to the colour become white and all others black, and the bitmap turns monochrome.
  uint32_t t = ColorToPixel(transparentColor);
  for (int32_t y = 0; y < Height(); ++y) {
    uint32_t* row = fSurface.Row(y);
    for (int32_t x = 0; x < Width(); ++x) row[x] = row[x] == t ? kPixelWhite : kPixelBlack;
  }
  fSurface.SetMonochrome(true);
  fPixelFormat = pf1bit;
  Changed();
}

void TBitmap::ReadData(TStream& stream) {
  // A 32-bit little-endian length, then that many BMP bytes, as WriteData stores them. A length of
  // 0 gives an empty bitmap.
  uint32_t size = stream.ReadUInt32LE();
  std::string bytes(size, '\0');
  if (size) stream.ReadBuffer(bytes.data(), size);
  TMemoryStream memory(std::move(bytes));
  if (size == 0) {
    SetSize(0, 0);
    return;
  }
  LoadFromStream(memory);
}

void TBitmap::WriteData(TStream& stream) {
  // An empty bitmap writes a length of 0 and no bytes.
  std::string bmp = Empty() ? std::string() : EncodeBmp(fSurface, fPixelFormat, fPalette);
  stream.WriteUInt32LE(static_cast<uint32_t>(bmp.size()));
  stream.WriteString(bmp);
}

bool TBitmap::Snapshot(TCanvasCall& call) const {
  call.Image = std::make_shared<TSurface>(fSurface);
  call.ImageMonochrome = fSurface.Monochrome();
  // The single argument is the transparent colour as a pixel, or -1 when the bitmap is not
  // transparent.
  call.Args = {Transparent() ? static_cast<int32_t>(RGBToPixel(ColorToRGB(TransparentColor()))) : -1};
  return true;
}

void TBitmap::Draw(TCanvas& canvas, const TRect& rect) {
  if (Empty()) return;
  // A transparent bitmap is masked by its transparent colour; otherwise it is stretched with the
  // canvas's CopyMode.
  if (Transparent())
    canvas.MaskSurface(rect, fSurface, fSurface.BoundsRect(), nullptr, static_cast<int>(RGBToPixel(ColorToRGB(TransparentColor()))));
  else
    canvas.StretchSurface(rect, fSurface, fSurface.BoundsRect(), canvas.CopyMode());
}

}  // namespace plat
