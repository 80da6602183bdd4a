// Bitmaps (BMP in every depth, compressed and top-down data, bad input),
// icons, metafiles (recording, replay, WMF), pictures, image lists and PNG.
#include <gtest/gtest.h>

#include <cstring>

#include "GfxTestSupport.h"
#include "platform/core/Clipboard.h"
#include "platform/core/Stream.h"
#include "platform/gfx/Icon.h"
#include "platform/gfx/ImageList.h"
#include "platform/gfx/Metafile.h"
#include "platform/gfx/Picture.h"
#include "platform/gfx/Png.h"
#include "platform/gfx/RecordingCanvas.h"
#include "support/TestSupport.h"

using namespace plat;
using gfxtest::TPaper;

namespace {

// Writes a 16-bit value little-endian, low byte first.
void P16(std::string& s, uint16_t v) { s += static_cast<char>(v & 0xFF), s += static_cast<char>(v >> 8); }
// Writes a 32-bit value little-endian, from the lowest byte up.
void P32(std::string& s, uint32_t v) {
  for (int i = 0; i < 4; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
}

// A BMP file: an info header of `headerSize` bytes (40 for the usual one;
// the second family's may end after any field) with the given fields, then
// the colour masks, the palette and the bits.
std::string BmpOf(uint32_t headerSize, int32_t w, int32_t h, uint16_t bpp, uint32_t compression,
                  const std::vector<uint32_t>& palette, const std::string& bits, uint16_t planes = 1,
                  const std::string& masks = "") {
  // Fields follow info-header order: size, width, height, planes, depth, compression, image size,
  // two zero resolutions, palette count and a zero count of important colours.
  std::string info;
  P32(info, headerSize);
  P32(info, static_cast<uint32_t>(w));
  P32(info, static_cast<uint32_t>(h));
  P16(info, planes);
  P16(info, bpp);
  P32(info, compression);
  P32(info, static_cast<uint32_t>(bits.size()));
  P32(info, 0);
  P32(info, 0);
  P32(info, static_cast<uint32_t>(palette.size()));
  P32(info, 0);
  // Cuts or zero-pads the fields to headerSize, so a 16-byte header ends just after the depth
  // (4+4+4+2+2) and loses the compression field.
  info.resize(headerSize, '\0');
  // Masks sit between the header and the palette, where bit-field data expects them.
  info += masks;
  // Each entry takes 4 little-endian bytes, so 0xFF0000 is stored as blue 00, green 00, red FF and
  // reads as red.
  for (uint32_t c : palette) P32(info, c);
  std::string f = "BM";
  // The file size counts the 14-byte file header, the info block and the bits.
  P32(f, static_cast<uint32_t>(14 + info.size() + bits.size()));
  P32(f, 0);
  // The bits start right after the headers and the palette.
  P32(f, static_cast<uint32_t>(14 + info.size()));
  return f + info + bits;
}

std::string Bmp(int32_t w, int32_t h, uint16_t bpp, uint32_t compression, const std::vector<uint32_t>& palette,
                const std::string& bits, uint16_t planes = 1, const std::string& masks = "") {
  return BmpOf(40, w, h, bpp, compression, palette, bits, planes, masks);
}

// Errors from LoadFromStream are not caught here; they reach the test.
std::unique_ptr<TBitmap> Load(const std::string& bytes) {
  auto b = std::make_unique<TBitmap>();
  TMemoryStream s(bytes);
  b->LoadFromStream(s);
  return b;
}

std::string Save(TBitmap& b) {
  TMemoryStream s;
  b.SaveToStream(s);
  return s.Bytes();
}

// A test image using few colours, so that every depth can hold it exactly.
void Paint(TBitmap& b, int colours) {
  // The index (x*3 + y*5) % colours cycles through the first `colours` entries; for example (1,1)
  // gives 8, clGray when 16 are in use.
  const TColor palette[] = {clBlack, clWhite, clRed, clLime, clBlue, clYellow, clFuchsia, clAqua,
                            clGray,  clMaroon, clGreen, clNavy, clOlive, clPurple, clTeal, clSilver};
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x) b.Canvas()->SetPixels(x, y, palette[(x * 3 + y * 5) % colours]);
}

}  // namespace

TEST(BitmapFile, RoundTripsInEveryDepth) {
  struct {
    TPixelFormat format;
    int colours;
    uint16_t bpp;
  } cases[] = {{pf1bit, 2, 1},  {pf4bit, 16, 4},  {pf8bit, 16, 8},
               {pf24bit, 16, 24}, {pf32bit, 16, 32}, {pf16bit, 2, 16}};
  for (auto& c : cases) {
    // At 24 bits, 13 pixels take 39 bytes, padded to 40 per row.
    TBitmap b(13, 7);  // odd width: rows need padding
    Paint(b, c.colours);
    b.SetPixelFormat(c.format);
    std::string bytes = Save(b);
    // Offset 28 is the depth field: 14 bytes of file header plus size, width, height and planes
    // (4+4+4+2).
    EXPECT_EQ(bytes[28] | (bytes[29] << 8), c.bpp);
    auto back = Load(bytes);
    EXPECT_EQ(back->Width(), 13);
    EXPECT_EQ(back->Height(), 7);
    EXPECT_EQ(back->PixelFormat(), c.format);
    EXPECT_TRUE(back->Surface()->SameContent(*b.Surface())) << "depth " << c.bpp;
  }
  // More colours than the depth holds: the nearest palette entries.
  TBitmap many(4, 1);
  many.Canvas()->SetPixels(0, 0, RGB(250, 5, 5));
  // Colours are set both before and after the switch to 4 bits; only the format surviving the
  // round trip is checked.
  many.SetPixelFormat(pf4bit);
  many.Canvas()->SetPixels(1, 0, RGB(1, 2, 3));
  for (int i = 2; i < 4; ++i) many.Canvas()->SetPixels(i, 0, RGB(static_cast<uint8_t>(i * 60), 7, 9));
  auto q = Load(Save(many));
  EXPECT_EQ(q->PixelFormat(), pf4bit);
}

TEST(BitmapFile, ReadsCompressedTopDownAndBitFieldData) {
  // RLE8: a run of 3 of index 1, an absolute run of 3, end of line, end of bitmap.
  std::string rle8 = std::string("\x03\x01\x00\x03\x00\x01\x00\x00", 8) + std::string("\x00\x00\x04\x02\x00\x01", 6);
  // Index 1 is red and 2 lime; 03 01 paints x 0..2 red, 00 03 opens an absolute run 00 01 00 plus
  // one pad byte, 00 00 ends the line, 04 02 paints four lime, 00 01 ends the bitmap.
  auto a = Load(Bmp(6, 2, 8, 1, {0x000000, 0xFF0000, 0x00FF00}, rle8));
  // Rows are stored bottom-up, so the first decoded line is surface row 1.
  EXPECT_EQ(PixelToRGB(a->Surface()->Pixel(0, 1)), clRed);   // bottom row first
  EXPECT_EQ(PixelToRGB(a->Surface()->Pixel(3, 1)), clBlack);
  EXPECT_EQ(PixelToRGB(a->Surface()->Pixel(5, 1)), clBlack);
  EXPECT_EQ(PixelToRGB(a->Surface()->Pixel(4, 1)), clRed);
  EXPECT_EQ(PixelToRGB(a->Surface()->Pixel(0, 0)), clLime);  // second line: a run of 4 of index 2
  EXPECT_EQ(PixelToRGB(a->Surface()->Pixel(3, 0)), clLime);
  // RLE4: 4 pixels alternating indexes 1 and 2.
  std::string rle4 = std::string("\x04\x12\x00\x01", 4);
  // 04 12 is a run of four pixels taking the high nibble 1 and the low nibble 2 in turn; 00 01
  // ends the bitmap.
  auto b = Load(Bmp(4, 1, 4, 2, {0, 0xFF0000, 0x0000FF}, rle4));
  EXPECT_EQ(PixelToRGB(b->Surface()->Pixel(0, 0)), clRed);
  EXPECT_EQ(PixelToRGB(b->Surface()->Pixel(1, 0)), clBlue);
  // Top-down 24-bit (negative height): first row at the top.
  std::string rows = std::string("\x00\x00\xFF\x00", 4) + std::string("\xFF\x00\x00\x00", 4);
  auto c = Load(Bmp(1, -2, 24, 0, {}, rows));
  EXPECT_EQ(PixelToRGB(c->Surface()->Pixel(0, 0)), clRed);
  EXPECT_EQ(PixelToRGB(c->Surface()->Pixel(0, 1)), clBlue);
  // 16-bit 5-6-5 bit fields.
  std::string bf;
  // With compression 3, the red, green and blue masks for 5-6-5 follow the 40-byte header.
  P32(bf, 0xF800);
  P32(bf, 0x07E0);
  P32(bf, 0x001F);
  std::string px;
  // 0x07E0 fills the whole green mask, giving lime; the zero word pads the row to 4 bytes.
  P16(px, 0x07E0);
  P16(px, 0);
  auto d = Load(Bmp(1, 1, 16, 3, {}, px, 1, bf));
  EXPECT_EQ(PixelToRGB(d->Surface()->Pixel(0, 0)), clLime);
}

TEST(BitmapFile, ReadsTwoBitPalettesAndRle24OfTheSecondHeaderFamily) {
  const std::vector<uint32_t> four = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF};
  // 2 bits per pixel: indexes 0 1 2 3 | 2, rows padded to 4 bytes.
  auto a = Load(Bmp(5, 1, 2, 0, four, std::string("\x1B\x80\x00\x00", 4)));
  const TColor row[] = {clBlack, clRed, clLime, clBlue, clLime};
  for (int x = 0; x < 5; ++x) EXPECT_EQ(PixelToRGB(a->Surface()->Pixel(x, 0)), row[x]) << x;
  EXPECT_EQ(a->PixelFormat(), pf4bit);  // and it writes back as 4 bits
  EXPECT_TRUE(Load(Save(*a))->Surface()->SameContent(*a->Surface()));

  // RLE24 in the 64-byte header: bottom row one blue pixel (a run), then an
  // absolute run of lime, blue, red padded to a word; top row a run of 4 lime.
  std::string rle24 = std::string("\x01\xFF\x00\x00", 4) +
                      std::string("\x00\x03\x00\xFF\x00\xFF\x00\x00\x00\x00\xFF\x00", 12) +
                      std::string("\x00\x00", 2) + std::string("\x04\x00\xFF\x00", 4) + std::string("\x00\x01", 2);
  // Compression 4 with the 64-byte header; pixels are blue, green, red triplets, and 00 00 ends
  // the line, 00 01 the bitmap.
  auto b = Load(BmpOf(64, 4, 2, 24, 4, {}, rle24));
  const TColor bottom[] = {clBlue, clLime, clBlue, clRed};
  for (int x = 0; x < 4; ++x) {
    EXPECT_EQ(PixelToRGB(b->Surface()->Pixel(x, 1)), bottom[x]) << x;
    EXPECT_EQ(PixelToRGB(b->Surface()->Pixel(x, 0)), clLime) << x;
  }
  EXPECT_EQ(b->PixelFormat(), pf24bit);

  // The shortest header of that family ends after the depth; 2 bits again.
  auto c = Load(BmpOf(16, 4, 1, 2, 0, four, std::string("\xE4\x00\x00\x00", 4)));
  const TColor reversed[] = {clBlue, clLime, clRed, clBlack};
  for (int x = 0; x < 4; ++x) EXPECT_EQ(PixelToRGB(c->Surface()->Pixel(x, 0)), reversed[x]) << x;

  // Compression 4 means RLE24 only in that family; its compression 3 is
  // Huffman coding, not bit fields.
  for (auto [bytes, reason] : {std::pair{Bmp(4, 2, 24, 4, {}, rle24), "compression 4"},
                               std::pair{BmpOf(64, 4, 2, 8, 4, {}, rle24), "RLE24"},
                               std::pair{BmpOf(64, 4, 1, 1, 3, {0, 0xFFFFFF}, std::string(8, '\0')), "Huffman"}}) {
    // Load must throw EInvalidGraphic with the reason in its message; returning records a failure,
    // and any other exception fails the test.
    try {
      Load(bytes);
      ADD_FAILURE() << reason;
    } catch (const EInvalidGraphic& e) {
      EXPECT_NE(e.Message().find(reason), std::string::npos) << e.Message();
    }
  }
}

TEST(BitmapFile, RejectsBadDataWithAReason) {
  // 2 x 2 at 24 bits: 6 bytes per row padded to 8, 16 bytes in all.
  std::string good = Bmp(2, 2, 24, 0, {}, std::string(16, '\0'));
  struct {
    const char* name;
    std::string bytes;
    const char* reason;
  } cases[] = {
      {"empty", "", "truncated"},
      {"not BM", "XX" + good.substr(2), "\"BM\""},
      {"header cut", good.substr(0, 30), "truncated"},
      {"pixels cut", good.substr(0, good.size() - 3), "pixel data is truncated"},
      {"huge", Bmp(60000, 60000, 24, 0, {}, ""), "beyond the limit"},
      {"zero width", Bmp(0, 5, 24, 0, {}, ""), "width 0"},
      {"two planes", Bmp(2, 2, 24, 0, {}, std::string(16, '\0'), 2), "plane count"},
      {"odd depth", Bmp(2, 2, 7, 0, {}, std::string(16, '\0')), "depth of 7"},
      {"big palette", Bmp(2, 2, 1, 0, {0, 1, 2}, std::string(8, '\0')), "palette of 3"},
      {"bad compression", Bmp(2, 2, 24, 9, {}, std::string(16, '\0')), "compression 9"},
      {"rle depth", Bmp(2, 2, 24, 1, {}, std::string(16, '\0')), "RLE8"},
      {"rle top-down", Bmp(2, -2, 8, 1, {0, 0}, std::string("\x00\x01", 2)), "top-down"},
      {"rle cut", Bmp(4, 1, 8, 1, {0, 0}, std::string("\x00\x05\x01", 3)), "truncated"},
  };
  // "pixels cut" drops 3 of the 16 pixel bytes, "rle top-down" pairs RLE with a negative height,
  // and "rle cut" opens an absolute run of 5 with one byte behind it.
  for (auto& c : cases) {
    try {
      Load(c.bytes);
      ADD_FAILURE() << c.name << ": accepted";
    } catch (const EInvalidGraphic& e) {
      EXPECT_NE(e.Message().find(c.reason), std::string::npos) << c.name << ": " << e.Message();
    }
  }
}

TEST(Bitmap, TransparentColourMonochromeAndMask) {
  TBitmap b(3, 3);
  b.Canvas()->SetPixels(0, 2, clRed);
  // In automatic mode the transparent colour is the bottom-left pixel, (0,2) of a 3 x 3 bitmap.
  EXPECT_EQ(b.TransparentColor(), clRed);  // bottom-left pixel
  // Setting a colour switches to fixed mode.
  b.SetTransparentColor(clBlue);
  EXPECT_EQ(b.TransparentMode(), tmFixed);
  EXPECT_EQ(b.TransparentColor(), clBlue);
  // Back in automatic mode, the bottom-left pixel decides again.
  b.SetTransparentMode(tmAuto);
  EXPECT_EQ(b.TransparentColor(), clRed);
  // Monochrome changes the format to 1 bit and leaves only black and white pixels.
  b.SetMonochrome(true);
  EXPECT_EQ(b.PixelFormat(), pf1bit);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 3; ++x) {
      uint32_t p = b.Surface()->Pixel(x, y);
      EXPECT_TRUE(p == kPixelBlack || p == kPixelWhite);
    }
  TBitmap m(2, 1);
  m.Canvas()->SetPixels(0, 0, clFuchsia);
  // Pixels of the given colour turn white and all others black.
  m.Mask(clFuchsia);
  EXPECT_EQ(m.Surface()->Pixel(0, 0), kPixelWhite);
  EXPECT_EQ(m.Surface()->Pixel(1, 0), kPixelBlack);
  int changes = 0;
  TBitmap c(2, 2);
  // OnChange fires once for the FillRect and once for the resize, hence 2.
  c.SetOnChange([&](TObject*) { ++changes; });
  c.Canvas()->FillRect({0, 0, 1, 1});
  c.SetSize(4, 4);
  EXPECT_EQ(changes, 2);
  EXPECT_THROW(c.ScanLine(4), ERangeError);
}

TEST(Bitmap, LoadsNamedResources) {
  TBitmap b;
  b.LoadFromResourceName("glyph4");
  EXPECT_EQ(b.Width(), 4);
  EXPECT_EQ(b.Height(), 3);
  EXPECT_EQ(b.PixelFormat(), pf4bit);
  EXPECT_EQ(b.Canvas()->Pixels(1, 1), clRed);
  EXPECT_EQ(b.TransparentColor(), clFuchsia);
  EXPECT_THROW(b.LoadFromResourceName("NoSuchGlyph"), EResNotFound);
}

TEST(Bitmap, StreamsItsDataProperty) {
  TBitmap b(5, 3);
  Paint(b, 4);
  TMemoryStream s;
  // Creating the canvas first must not change what WriteData writes.
  b.Canvas();  // a canvas must not disturb the data
  TPicture pic;
  pic.SetBitmap(&b);
  pic.WriteData(s);
  s.SetPosition(0);
  // The data opens with a length byte, 7 for the seven characters of the class name.
  EXPECT_EQ(s.ReadByte(), 7);  // "TBitmap"
  s.SetPosition(0);
  TPicture back;
  back.ReadData(s);
  ASSERT_TRUE(ObjectCast<TBitmap>(back.Graphic()));
  EXPECT_TRUE(back.Bitmap()->Surface()->SameContent(*b.Surface()));
}

namespace {

// A 2 x 2 ICO with a 24-bit image whose top-left pixel is transparent through the mask.
std::string Ico(int dirW = 2, int dirH = 2, int dibH = 4, bool withMask = true) {
  std::string dib;
  // 40-byte DIB header: width 2, height dibH, one plane, 24 bits; the six zero dwords complete the
  // 40 bytes.
  P32(dib, 40);
  P32(dib, 2);
  P32(dib, static_cast<uint32_t>(dibH));
  P16(dib, 1);
  P16(dib, 24);
  for (int i = 0; i < 6; ++i) P32(dib, 0);
  // Bottom row then top row, 8 bytes each (6 + padding).
  dib += std::string("\x00\xFF\x00\xFF\x00\x00\x00\x00", 8);   // bottom: green, blue
  dib += std::string("\x00\x00\x00\xFF\xFF\xFF\x00\x00", 8);   // top: black (transparent), white
  if (withMask) {
    // Mask rows are 1 bit per pixel padded to 4 bytes; a set bit marks a transparent pixel, so
    // 0x80 marks the top-left one.
    dib += std::string("\x00\x00\x00\x00", 4);  // bottom row opaque
    dib += std::string("\x80\x00\x00\x00", 4);  // top-left transparent
  }
  std::string f;
  // Directory: reserved 0, type 1, one image; the entry then gives width, height, zero colours, a
  // reserved byte, 1 plane, 24 bits, the DIB size and offset 22, the 6-byte header plus the
  // 16-byte entry.
  P16(f, 0);
  P16(f, 1);
  P16(f, 1);
  f += static_cast<char>(dirW);
  f += static_cast<char>(dirH);
  f += '\0';
  f += '\0';
  P16(f, 1);
  P16(f, 24);
  P32(f, static_cast<uint32_t>(dib.size()));
  P32(f, 22);
  return f + dib;
}

}  // namespace

TEST(Icon, ReadsAndDrawsWithItsMask) {
  TIcon icon;
  TMemoryStream s(Ico());
  icon.LoadFromStream(s);
  EXPECT_EQ(icon.Width(), 2);
  EXPECT_EQ(icon.Height(), 2);
  // An icon's size comes from its data and cannot be set.
  EXPECT_THROW(icon.SetWidth(4), EInvalidGraphicOperation);
  TPaper p(4, 4, clYellow);
  // Drawn at (1,1), the top row lands on y 1 and the bottom row on y 2; 00 FF 00 is lime and FF 00
  // 00 blue.
  p.c->Draw(1, 1, &icon);
  EXPECT_EQ(p.At(1, 1), clYellow);  // masked out
  EXPECT_EQ(p.At(2, 1), clWhite);
  EXPECT_EQ(p.At(1, 2), clLime);
  EXPECT_EQ(p.At(2, 2), clBlue);
  // Written back as read.
  TMemoryStream out;
  icon.SaveToStream(out);
  // The saved bytes equal the loaded ones exactly.
  EXPECT_EQ(out.Bytes(), Ico());
  // An icon built in code round-trips through its own file.
  TIcon made;
  made.SetImage(icon.Image(), &icon.MaskImage());
  TMemoryStream m;
  made.SaveToStream(m);
  m.SetPosition(0);
  TIcon again;
  again.LoadFromStream(m);
  EXPECT_TRUE(again.Image().SameContent(made.Image()));
  EXPECT_TRUE(again.MaskImage().SameContent(made.MaskImage()));
}

TEST(Icon, RejectsBadDataWithAReason) {
  std::string good = Ico();
  std::string badType = good;
  // Byte 2 is the low byte of the type word.
  badType[2] = 5;
  std::string badOffset = good;
  // Byte 18 is the low byte of the entry's image offset, which becomes 240, past the data.
  badOffset[18] = static_cast<char>(0xF0);
  struct {
    const char* name;
    std::string bytes;
    const char* reason;
  } cases[] = {
      {"empty", "", "truncated"},
      {"type", badType, "neither icon nor cursor"},
      {"no images", std::string("\0\0\1\0\0\0", 6), "no images"},
      {"directory cut", good.substr(0, 12), "directory"},
      {"outside", badOffset, "outside the data"},
      {"size mismatch", Ico(4, 4), "directory says 4 x 4"},
      {"odd height", Ico(2, 2, 3), "not twice"},
      {"mask cut", Ico(2, 2, 4, false), "mask is truncated"},
  };
  // "no images" has a count of 0, "directory cut" stops inside the 16-byte entry, Ico(2, 2, 3)
  // gives an odd DIB height and Ico(2, 2, 4, false) drops the mask rows.
  for (auto& c : cases) {
    TIcon icon;
    TMemoryStream s(c.bytes);
    try {
      icon.LoadFromStream(s);
      ADD_FAILURE() << c.name << ": accepted";
    } catch (const EInvalidGraphic& e) {
      EXPECT_NE(e.Message().find(c.reason), std::string::npos) << c.name << ": " << e.Message();
    }
  }
}

TEST(Metafile, RecordsReplaysScaledAndRoundTrips) {
  TMetafile mf;
  mf.SetWidth(10);
  mf.SetHeight(10);
  {
    // The records are checked only after this canvas has left scope.
    TMetafileCanvas mc(&mf);
    mc.Brush()->SetColor(clRed);
    mc.FillRect({0, 0, 5, 5});
    mc.Pen()->SetColor(clBlue);
    mc.MoveTo(0, 9);
    mc.LineTo(10, 9);
  }
  ASSERT_EQ(mf.Records().size(), 3u);
  TPaper p(20, 20);
  p.c->StretchDraw({0, 0, 20, 20}, &mf);
  // Stretching 10 to 20 doubles each axis, so the 5 x 5 red square covers 10 x 10 = 100 pixels.
  EXPECT_EQ(p.Count(clRed), 100);  // 5 x 5 scaled by 2
  EXPECT_EQ(p.At(9, 9), clRed);
  EXPECT_EQ(p.At(10, 10), clWhite);
  // The line at y 9 scales to the rows from 18.
  EXPECT_EQ(p.At(5, 18), clBlue);
  // The canvas state of the target survives the replay.
  EXPECT_EQ(p.c->Brush()->Color(), clWhite);
  // Saved and loaded in the record format, it draws the same.
  TMemoryStream s;
  mf.SaveToStream(s);
  s.SetPosition(0);
  TMetafile back;
  back.LoadFromStream(s);
  EXPECT_EQ(back.Records().size(), 3u);
  TPaper q(20, 20);
  q.c->StretchDraw({0, 0, 20, 20}, &back);
  // The reloaded metafile draws pixel for pixel the same.
  EXPECT_TRUE(q.bmp.Surface()->SameContent(*p.bmp.Surface()));
  // Drawing a metafile on a recording canvas logs its calls, not a picture.
  TRecordingCanvas rc;
  rc.Draw(0, 0, &mf);
  // The FillRect inside the metafile is logged as a call of its own.
  EXPECT_EQ(rc.CallsOf(coFillRect).size(), 1u);
}

namespace {

std::string WmfRecord(uint16_t func, const std::vector<int16_t>& params) {
  std::string r;
  // The size counts 16-bit words: 2 for the size itself, 1 for the function, 1 per parameter.
  P32(r, static_cast<uint32_t>(3 + params.size()));
  P16(r, func);
  for (int16_t v : params) P16(r, static_cast<uint16_t>(v));
  return r;
}

std::string Wmf(const std::string& records, bool placeable = true, int inch = 96) {
  // A record with function 0 ends the metafile.
  std::string body = records + WmfRecord(0, {});
  std::string h;
  // Standard header: type 1, 9-word header, version 0x300, total size in words, 4 object slots,
  // largest record 8 words, no parameters.
  P16(h, 1);
  P16(h, 9);
  P16(h, 0x300);
  // The 9 header words plus the body's bytes halved.
  P32(h, static_cast<uint32_t>(9 + body.size() / 2));
  P16(h, 4);
  P32(h, 8);
  P16(h, 0);
  std::string out;
  if (placeable) {
    std::string ph;
    // Placeable header: key, zero handle, bounds 0,0,100,100, units per inch, a zero reserved
    // dword, then a checksum.
    P32(ph, 0x9AC6CDD7u);
    P16(ph, 0);
    for (int16_t v : {0, 0, 100, 100}) P16(ph, static_cast<uint16_t>(v));
    P16(ph, static_cast<uint16_t>(inch));
    P32(ph, 0);
    uint16_t sum = 0;
    // The checksum XORs the first ten 16-bit words, 20 bytes.
    for (size_t i = 0; i < 20; i += 2) sum ^= static_cast<uint16_t>(static_cast<uint8_t>(ph[i]) | (static_cast<uint8_t>(ph[i + 1]) << 8));
    P16(ph, sum);
    out = ph;
  }
  return out + h + body;
}

}  // namespace

TEST(Metafile, ReadsCommonWmfRecords) {
  // A red solid brush, a null pen, a rectangle over the left half.
  std::string recs = WmfRecord(0x02FC, {0, 0x00FF, 0, 0}) + WmfRecord(0x012D, {0}) +
                     WmfRecord(0x02FA, {5, 0, 0, 0, 0}) + WmfRecord(0x012D, {1}) +
                     WmfRecord(0x041B, {100, 50, 0, 0});
  TMetafile mf;
  std::string data = Wmf(recs);
  mf.LoadFromWmf(reinterpret_cast<const uint8_t*>(data.data()), data.size());
  // Width and frame come from the placeable bounds.
  EXPECT_EQ(mf.Width(), 100);
  EXPECT_EQ(mf.Frame(), (TRect{0, 0, 100, 100}));
  TPaper p(20, 20);
  p.c->StretchDraw({0, 0, 20, 20}, &mf);
  // The rectangle spans x 0..50 of the 100-unit frame, which is x 0..10 on the 20-pixel paper.
  EXPECT_EQ(p.At(2, 10), clRed);
  EXPECT_EQ(p.At(15, 10), clWhite);
  // Through the picture, by extension.
  kivtest::WriteFile(kivtest::TestPath("pic.wmf"), data);
  TPicture pic;
  pic.LoadFromFile(kivtest::TestPath("pic.wmf"));
  EXPECT_TRUE(ObjectCast<TMetafile>(pic.Graphic()));
}

TEST(Metafile, RejectsBadWmfWithAReason) {
  std::string good = Wmf(WmfRecord(0x041B, {10, 10, 0, 0}));
  std::string badSum = good;
  // Byte 20 lies in the checksum word.
  badSum[20] ^= 1;
  std::string longRec = Wmf(WmfRecord(0x041B, {10, 10, 0, 0}));
  // 22 placeable bytes plus 18 header bytes reach the first record's size field.
  longRec[22 + 18] = 100;  // the record claims 100 words
  struct {
    const char* name;
    std::string bytes;
    const char* reason;
  } cases[] = {
      {"empty", "", "truncated"},
      {"checksum", badSum, "checksum"},
      {"inch", Wmf("", true, 0), "units per inch"},
      {"cut", good.substr(0, good.size() - 4), "truncated"},
      {"long record", longRec, "past the end"},
      {"select missing", Wmf(WmfRecord(0x012D, {3})), "not created"},
      {"select beyond", Wmf(WmfRecord(0x012D, {30})), "does not exist"},
      {"polygon", Wmf(WmfRecord(0x0324, {50, 1, 2})), "exceeds"},
      {"too many objects", Wmf(WmfRecord(0x02FC, {0, 0, 0, 0}) + WmfRecord(0x02FC, {0, 0, 0, 0}) +
                                   WmfRecord(0x02FC, {0, 0, 0, 0}) + WmfRecord(0x02FC, {0, 0, 0, 0}) +
                                   WmfRecord(0x02FC, {0, 0, 0, 0})),
       "more objects"},
  };
  // "select missing" picks slot 3 that no record created, "select beyond" slot 30 of 4, "polygon"
  // claims 50 points with 2 values, and five creations exceed the header's 4 slots.
  for (auto& c : cases) {
    TMetafile mf;
    try {
      mf.LoadFromWmf(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size());
      ADD_FAILURE() << c.name << ": accepted";
    } catch (const EInvalidGraphic& e) {
      EXPECT_NE(e.Message().find(c.reason), std::string::npos) << c.name << ": " << e.Message();
    }
  }
}

TEST(Picture, HoldsAnyGraphicAndLoadsByExtension) {
  TPicture pic;
  int changes = 0;
  pic.SetOnChange([&](TObject*) { ++changes; });
  TBitmap b(3, 2);
  pic.SetGraphic(&b);
  // SetGraphic stores a copy, not the object passed.
  EXPECT_NE(pic.Graphic(), &b);  // a copy
  EXPECT_EQ(pic.Width(), 3);
  pic.Bitmap()->Canvas()->FillRect({0, 0, 1, 1});  // changes of the graphic reach the picture
  // At least one change for SetGraphic and one for the FillRect.
  EXPECT_GE(changes, 2);
  TIcon* icon = pic.Icon();  // asking for another class replaces the graphic
  EXPECT_TRUE(icon->Empty());
  EXPECT_EQ(pic.Width(), 0);
  b.SaveToFile(kivtest::TestPath("b.bmp"));
  // The ".bmp" extension selects the bitmap class.
  pic.LoadFromFile(kivtest::TestPath("b.bmp"));
  EXPECT_TRUE(ObjectCast<TBitmap>(pic.Graphic()));
  TPicture copy;
  copy.Assign(&pic);
  EXPECT_EQ(copy.Width(), 3);
  try {
    pic.LoadFromFile(kivtest::TestPath("x.xyz"));
    FAIL();
  } catch (const EInvalidGraphic& e) {
    EXPECT_EQ(e.Message(), "Unknown picture file extension (.xyz)");
  }
  TBitmap target;
  target.Assign(&copy);  // a picture assigns its graphic
  EXPECT_EQ(target.Width(), 3);
}

TEST(ImageList, MasksSplittingAndDrawStyles) {
  TImageList list(nullptr);
  list.SetWidth(2);
  list.SetHeight(2);
  TBitmap strip(6, 2);
  strip.Canvas()->Brush()->SetColor(clFuchsia);
  strip.Canvas()->FillRect({0, 0, 6, 2});
  strip.Canvas()->SetPixels(0, 0, clRed);
  strip.Canvas()->SetPixels(2, 0, clBlue);
  strip.Canvas()->SetPixels(4, 0, clLime);
  // The 6 x 2 strip splits into three 2 x 2 images; AddMasked returns the first one's index and
  // masks the fuchsia pixels.
  EXPECT_EQ(list.AddMasked(&strip, clFuchsia), 0);
  EXPECT_EQ(list.Count(), 3);
  TPaper p(2, 2, clYellow);
  list.Draw(p.c, 0, 0, 1);  // no background colour: transparent
  EXPECT_EQ(p.At(0, 0), clBlue);
  // (1,1) is fuchsia in every image and so masked.
  EXPECT_EQ(p.At(1, 1), clYellow);
  list.SetBkColor(clGray);
  list.Draw(p.c, 0, 0, 2);
  EXPECT_EQ(p.At(0, 0), clLime);
  // With a background colour, masked pixels are filled with it.
  EXPECT_EQ(p.At(1, 1), clGray);
  list.SetDrawingStyle(dsTransparent);
  TPaper q(2, 2, clYellow);
  list.Draw(q.c, 0, 0, 0);
  EXPECT_EQ(q.At(1, 1), clYellow);
  list.SetDrawingStyle(dsSelected);
  list.SetBlendColor(clWhite);
  list.Draw(q.c, 0, 0, 0);
  // Red (255,0,0) halfway to white: 255, then (0+255)/2 = 127 for green and blue.
  EXPECT_EQ(q.At(0, 0), RGB(255, 127, 127));  // half red, half white
  list.Delete(0);
  // Deleting shifts the blue image to index 0.
  EXPECT_EQ(list.Count(), 2);
  TBitmap out;
  list.GetBitmap(0, &out);
  EXPECT_EQ(out.Canvas()->Pixels(0, 0), clBlue);
  // Index 5 is past the 2 remaining images.
  EXPECT_THROW(list.Delete(5), EInvalidOperation);
  TBitmap img(2, 2), mask(2, 2);
  mask.Canvas()->Brush()->SetColor(clBlack);
  mask.Canvas()->FillRect({0, 0, 2, 1});
  list.Replace(0, &img, &mask);
  TBitmap m;
  list.GetMask(0, &m);
  EXPECT_EQ(m.Surface()->Pixel(0, 0), kPixelBlack);
  // The black top row of the mask reads back black and the bottom row white.
  EXPECT_EQ(m.Surface()->Pixel(0, 1), kPixelWhite);
}

TEST(Png, WritesWhatItReads) {
  TBitmap b(5, 4);
  Paint(b, 8);
  std::string png = EncodePng(*b.Surface());
  // Bytes 1 to 3 of the PNG signature spell "PNG".
  EXPECT_EQ(png.substr(1, 3), "PNG");
  TSurface back = DecodePng(reinterpret_cast<const uint8_t*>(png.data()), png.size());
  EXPECT_TRUE(back.SameContent(*b.Surface()));
  EXPECT_THROW(DecodePng(reinterpret_cast<const uint8_t*>("nope"), 4), EInvalidGraphic);
  SaveBitmapToPngFile(b, kivtest::TestPath("shot.png"));
  // The file holds exactly the bytes EncodePng produced.
  EXPECT_EQ(kivtest::ReadFile(kivtest::TestPath("shot.png")), png);
}

TEST(Picture, GoesToAndComesFromTheClipboardAsBitmapOrMetafile) {
  // Start empty so that nothing left by earlier tests is read.
  Clipboard().Clear();
  TPicture pic;
  // Nothing on the clipboard: a clear error, the picture unchanged.
  pic.Bitmap()->SetSize(2, 2);
  EXPECT_THROW(pic.Assign(&Clipboard()), EInvalidGraphic);
  EXPECT_EQ(pic.Width(), 2);
  // An empty picture leaves the clipboard as it was.
  Clipboard().SetAsText("keep");
  TPicture empty;
  Clipboard().Assign(&empty);
  EXPECT_EQ(Clipboard().AsText(), "keep");
  // A bitmap goes as CF_BITMAP and CF_DIB and comes back.
  TBitmap b(3, 2);
  b.Canvas()->SetPixels(1, 1, clRed);
  pic.SetGraphic(&b);
  Clipboard().Assign(&pic);
  EXPECT_TRUE(Clipboard().HasFormat(CF_BITMAP));
  EXPECT_TRUE(Clipboard().HasFormat(CF_DIB));
  // Assigning the picture replaced the earlier text.
  EXPECT_FALSE(Clipboard().HasFormat(CF_TEXT));
  TPicture back;
  back.Assign(&Clipboard());
  auto* bitmap = ObjectCast<TBitmap>(back.Graphic());
  ASSERT_NE(bitmap, nullptr);
  EXPECT_EQ(bitmap->Width(), 3);
  EXPECT_EQ(bitmap->Height(), 2);
  EXPECT_EQ(bitmap->Canvas()->Pixels(1, 1), clRed);
  // CF_BITMAP alone (as another program may leave it) is read too.
  std::string file;
  ASSERT_TRUE(Clipboard().GetData(CF_BITMAP, file));
  // SetData replaces the clipboard's contents, so only CF_BITMAP remains.
  Clipboard().SetData(CF_BITMAP, file);
  EXPECT_FALSE(Clipboard().HasFormat(CF_DIB));
  TPicture fromFile;
  fromFile.Assign(&Clipboard());
  EXPECT_EQ(fromFile.Width(), 3);
  // A metafile goes as CF_ENHMETAFILE and comes back as a metafile.
  TMetafile mf;
  mf.SetWidth(10);
  mf.SetHeight(8);
  {
    TMetafileCanvas mc(&mf);
    mc.Brush()->SetColor(clBlue);
    mc.FillRect({0, 0, 5, 5});
  }
  pic.SetGraphic(&mf);
  Clipboard().Assign(&pic);
  EXPECT_TRUE(Clipboard().HasFormat(CF_ENHMETAFILE));
  EXPECT_FALSE(Clipboard().HasFormat(CF_BITMAP));
  back.Assign(&Clipboard());
  auto* meta = ObjectCast<TMetafile>(back.Graphic());
  ASSERT_NE(meta, nullptr);
  EXPECT_EQ(meta->Width(), 10);
  // The record counts match after the round trip.
  EXPECT_EQ(meta->Records().size(), mf.Records().size());
  // Leave the clipboard empty for later tests.
  Clipboard().Clear();
}
