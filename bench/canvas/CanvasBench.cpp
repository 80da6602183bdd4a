// Canvas performance against the limits: FillRect against memset and
// pixman's fill, BitBlt against memcpy, 10,000 one-pixel lines against a
// plain Bresenham loop, TextOut and TextWidth of a 40-character line against
// FreeType's cache manager holding the same glyphs (and against FreeType
// rendering every glyph anew). The program prints the ratios at the end.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_CACHE_H
#include FT_GLYPH_H
#include FT_MODULE_H

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Canvas.h"
#include "support/BenchRatios.h"

using namespace plat;

namespace {

// The fill benchmarks write kW × kH pixels of 4 bytes each, 4 MiB per iteration, and the line
// segments stay inside the same square.
constexpr int kW = 1024, kH = 1024;
constexpr int kHdW = 1920, kHdH = 1080;                           // a full-HD back buffer
// Its 40 characters are what SetItemsProcessed counts in every text benchmark below.
const char kLine[] = "The quick brown fox jumps over a lazy do";  // 40 characters

void BM_FillRect(benchmark::State& state) {
  TBitmap b(kW, kH);
  TCanvas* c = b.Canvas();
  c->Brush()->SetColor(clRed);
  for (auto _ : state) {
    c->FillRect({0, 0, kW, kH});
    // ClobberMemory makes the compiler treat all memory as read after this point, so a fill of a
    // buffer nobody reads cannot be dropped.
    benchmark::ClobberMemory();
  }
  // Bytes per iteration are 1024 × 1024 × 4 = 4,194,304, the same figure the memset and pixman
  // versions report, so their rates compare directly.
  state.SetBytesProcessed(state.iterations() * kW * kH * 4);
}
BENCHMARK(BM_FillRect);

void BM_FillRect_Memset(benchmark::State& state) {
  std::vector<uint32_t> buf(kW * kH);
  for (auto _ : state) {
    // memset can only repeat one byte, so every pixel becomes 0x7F7F7F7F rather than a chosen
    // colour; the byte count is what matches the canvas fill, not the colour.
    std::memset(buf.data(), 0x7F, buf.size() * 4);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * kW * kH * 4);
}
BENCHMARK(BM_FillRect_Memset);

void BM_FillRect_Pixman(benchmark::State& state) {
  std::vector<uint32_t> buf(kW * kH);
  for (auto _ : state) {
    // The stride is given in 32-bit words (kW), 32 is the bits per pixel, and the filler is one
    // 32-bit pixel value written to the whole rectangle.
    pixman_fill(buf.data(), kW, 32, 0, 0, kW, kH, 0x00FF0000);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * kW * kH * 4);
}
BENCHMARK(BM_FillRect_Pixman);

void BM_BitBlt(benchmark::State& state) {
  // Full-HD surfaces: 1920 × 1080 × 4 = 8,294,400 bytes are copied per iteration.
  TBitmap src(kHdW, kHdH), dst(kHdW, kHdH);
  // The source is filled once, outside the timed loop, so only the copy is measured.
  src.Canvas()->Brush()->SetColor(clNavy);
  src.Canvas()->FillRect({0, 0, kHdW, kHdH});
  for (auto _ : state) {
    dst.Canvas()->BitBlt(0, 0, kHdW, kHdH, src.Canvas(), 0, 0, SRCCOPY);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * kHdW * kHdH * 4);
}
BENCHMARK(BM_BitBlt);

void BM_BitBlt_Memcpy(benchmark::State& state) {
  // Both vectors are written by their constructors, so neither pays first-touch page faults inside
  // the timed loop.
  std::vector<uint32_t> a(kHdW * kHdH, 1), b(kHdW * kHdH);
  for (auto _ : state) {
    std::memcpy(b.data(), a.data(), a.size() * 4);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * kHdW * kHdH * 4);
}
BENCHMARK(BM_BitBlt_Memcpy);

struct TSeg {
  int x0, y0, x1, y1;
};
// With the fixed seed 7, every call yields the same 10,000 segments, so BM_Lines and
// BM_Lines_Bresenham draw identical work.
std::vector<TSeg> Segments() {
  std::mt19937 rng(7);
  // Start points take any coordinate in 0..1023, and each end moves by -20..20 on each axis; y
  // also draws from pos, which fits because kW equals kH.
  std::uniform_int_distribution<int> pos(0, kW - 1), len(-20, 20);
  std::vector<TSeg> s;
  for (int i = 0; i < 10000; ++i) {
    int x = pos(rng), y = pos(rng);
    // Clamping keeps ends inside the surface: x = 5 with a length of -20 gives clamp(-15, 0, 1023)
    // = 0. A segment can collapse to a single point.
    s.push_back({x, y, std::clamp(x + len(rng), 0, kW - 1), std::clamp(y + len(rng), 0, kH - 1)});
  }
  return s;
}

void BM_Lines(benchmark::State& state) {
  TBitmap b(kW, kH);
  TCanvas* c = b.Canvas();
  // The segments are built before the loop, so generating them is not timed.
  auto segs = Segments();
  for (auto _ : state) {
    for (const auto& s : segs) {
      // Each segment is drawn as a MoveTo followed by a LineTo.
      c->MoveTo(s.x0, s.y0);
      c->LineTo(s.x1, s.y1);
    }
    benchmark::ClobberMemory();
  }
  // Items are segments, 10,000 per iteration, matching the Bresenham version.
  state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_Lines);

void BM_Lines_Bresenham(benchmark::State& state) {
  std::vector<uint32_t> buf(kW * kH);
  auto segs = Segments();
  for (auto _ : state) {
    for (const auto& s : segs) {
      // dy is kept negative so that err = dx + dy serves every octant; a step moves x when 2·err ≥
      // dy and y when 2·err ≤ dx, and moves both on a diagonal.
      int dx = std::abs(s.x1 - s.x0), dy = -std::abs(s.y1 - s.y0);
      int sx = s.x0 < s.x1 ? 1 : -1, sy = s.y0 < s.y1 ? 1 : -1, err = dx + dy;
      int x = s.x0, y = s.y0;
      // Trace for (0,0)→(3,1): dx = 3, dy = -1, err = 2. The loop writes (0,0), (1,0) and (2,1),
      // then stops when (x,y) reaches (3,1).
      while (x != s.x1 || y != s.y1) {
        // Both ends were clamped and the walk never passes the end point, so x and y stay in
        // 0..1023 and the index stays below kW·kH.
        buf[static_cast<size_t>(y) * kW + static_cast<size_t>(x)] = 0;
        int e2 = 2 * err;
        if (e2 >= dy) {
          err += dy;
          x += sx;
        }
        if (e2 <= dx) {
          err += dx;
          y += sy;
        }
      }
    }
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_Lines_Bresenham);

void BM_TextOut(benchmark::State& state) {
  TBitmap b(600, 40);
  TCanvas* c = b.Canvas();
  c->Font()->SetName("Arial");
  c->Font()->SetHeight(-16);
  c->Brush()->SetStyle(bsClear);
  c->TextOut(0, 0, kLine);  // warm the glyph cache
  for (auto _ : state) {
    c->TextOut(0, 0, kLine);
    benchmark::ClobberMemory();
  }
  // There are 40 items per iteration, one per character of kLine.
  state.SetItemsProcessed(state.iterations() * 40);
}
BENCHMARK(BM_TextOut);

void BM_TextWidth(benchmark::State& state) {
  TBitmap b(600, 40);
  TCanvas* c = b.Canvas();
  c->Font()->SetName("Arial");
  c->Font()->SetHeight(-16);
  // The first TextWidth call runs before timing, and DoNotOptimize keeps each result from being
  // discarded.
  int32_t w = c->TextWidth(kLine);
  for (auto _ : state) {
    w = c->TextWidth(kLine);
    benchmark::DoNotOptimize(w);
  }
  state.SetItemsProcessed(state.iterations() * 40);
}
BENCHMARK(BM_TextWidth);

// The same glyphs rendered by FreeType (monochrome, hinted) and blitted.
void BM_TextOut_FreeType(benchmark::State& state) {
  // The font file comes from the same TFont settings the canvas benchmarks use, so FreeType opens
  // the file TFont resolves for that name and height.
  TFont f;
  f.SetName("Arial");
  f.SetHeight(-16);
  std::string file = f.Instance().FileName();
  FT_Library lib;
  FT_Init_FreeType(&lib);
  FT_Face face = nullptr;
  // An empty file name, or a face that fails to open, ends the benchmark with an error; the
  // library is released on that path too.
  if (file.empty() || FT_New_Face(lib, file.c_str(), 0, &face) != 0) {
    state.SkipWithError("no font file");
    FT_Done_FreeType(lib);
    return;
  }
  // A width of 0 tells FreeType to use the height, giving a 16-pixel size.
  FT_Set_Pixel_Sizes(face, 0, 16);
  std::vector<uint32_t> buf(600 * 40);
  for (auto _ : state) {
    int pen = 0;
    for (const char* p = kLine; *p; ++p) {
      // There is no cache here: every iteration loads and renders all 40 glyphs anew, and the load
      // result is not checked.
      FT_Load_Char(face, static_cast<FT_ULong>(*p), FT_LOAD_RENDER | FT_LOAD_TARGET_MONO);
      const FT_Bitmap& bm = face->glyph->bitmap;
      // The baseline sits on row 13. A glyph whose bitmap_top is 11 starts at row 2, and
      // bitmap_left shifts it from the pen.
      int gx = pen + face->glyph->bitmap_left, gy = 13 - face->glyph->bitmap_top;
      for (unsigned r = 0; r < bm.rows; ++r)
        for (unsigned x = 0; x < bm.width; ++x)
          if ((bm.buffer[r * static_cast<unsigned>(bm.pitch) + (x >> 3)] >> (7 - (x & 7))) & 1) {
            int px = gx + static_cast<int>(x), py = gy + static_cast<int>(r);
            // Pixels outside the 600 × 40 buffer are dropped one by one.
            if (px >= 0 && py >= 0 && px < 600 && py < 40)
              buf[static_cast<size_t>(py) * 600 + static_cast<size_t>(px)] = 0;
          }
      // advance.x is in 26.6 fixed point, and adding 32 rounds to the nearest pixel: 9.5 px = 608,
      // and (608 + 32) >> 6 = 10.
      pen += static_cast<int>((face->glyph->advance.x + 32) >> 6);
    }
    benchmark::ClobberMemory();
  }
  FT_Done_Face(face);
  FT_Done_FreeType(lib);
  state.SetItemsProcessed(state.iterations() * 40);
}
BENCHMARK(BM_TextOut_FreeType);

// FreeType's own cache manager: the character map and image caches hold the
// same monochrome glyphs, drawn into the same kind of buffer. This
// is the honest limit of a caching text renderer.
class TFreeTypeCache {
public:
  // `file` must outlive the cache (it is the face's identity in the cache).
  explicit TFreeTypeCache(const std::string* file) {
    // FreeType 2.12's cache manager reads a field of its own record before
    // writing it (valgrind shows it); with leftovers of the heap there, every
    // lookup can miss and the "cache" renders each glyph anew. Allocations
    // that start zeroed keep the reference what it is meant to be.
    if (FT_New_Library(&fMemory, &fLib) != 0) return;
    // A library made by FT_New_Library starts with no modules; this adds the standard drivers and
    // renderers so faces can be opened.
    FT_Add_Default_Modules(fLib);
    // Any early return leaves fImages null, which is what Ok reports. The manager keeps at most
    // one face and one size, and 0 bytes selects FreeType's default budget.
    if (file->empty() || FTC_Manager_New(fLib, 1, 1, 0, &Request, nullptr, &fManager) != 0) return;
    FTC_CMapCache_New(fManager, &fCMap);
    FTC_ImageCache_New(fManager, &fImages);
    // The face ID is the string's address. Request casts it back to open the file, so lookups must
    // pass this same pointer.
    fType.face_id = const_cast<std::string*>(file);
    // Width 0, height 16 and monochrome rendering match the glyphs of BM_TextOut_FreeType.
    fType.width = 0;
    fType.height = 16;
    fType.flags = FT_LOAD_RENDER | FT_LOAD_TARGET_MONO;
  }
  // The manager is released before the library it draws faces and memory from; handles left null
  // by a failed constructor are skipped.
  ~TFreeTypeCache() {
    if (fManager) FTC_Manager_Done(fManager);
    if (fLib) FT_Done_Library(fLib);
  }
  bool Ok() const { return fImages != nullptr; }

  // The glyph of a character, from the caches (nullptr when missing).
  FT_BitmapGlyph Glyph(char ch) {
    // Charmap index -1 selects the face's current charmap. Casting through unsigned char keeps
    // bytes above 127 from becoming negative codes.
    FT_UInt index =
        FTC_CMapCache_Lookup(fCMap, fType.face_id, -1, static_cast<FT_UInt32>(static_cast<unsigned char>(ch)));
    FT_Glyph glyph = nullptr;
    // Because no node is requested, the glyph stays owned by the cache and must not be freed by
    // the caller; a non-bitmap glyph counts as missing.
    if (FTC_ImageCache_Lookup(fImages, &fType, index, &glyph, nullptr) != 0 || glyph->format != FT_GLYPH_FORMAT_BITMAP)
      return nullptr;
    return reinterpret_cast<FT_BitmapGlyph>(glyph);
  }
  // Whole-pixel advance of a cached glyph (16.16 fixed point in the cache).
  static int Advance(FT_BitmapGlyph g) { return static_cast<int>((g->root.advance.x + 0x8000) >> 16); }

private:
  // The manager calls this when it needs the face for an ID; it opens face 0 of the file the ID
  // points to.
  static FT_Error Request(FTC_FaceID id, FT_Library lib, FT_Pointer, FT_Face* face) {
    return FT_New_Face(lib, static_cast<const std::string*>(id)->c_str(), 0, face);
  }
  // calloc hands out blocks that start zeroed.
  static void* Alloc(FT_Memory, long size) { return std::calloc(1, static_cast<size_t>(size)); }
  static void Free(FT_Memory, void* block) { std::free(block); }
  static void* Realloc(FT_Memory, long current, long wanted, void* block) {
    void* p = std::realloc(block, static_cast<size_t>(wanted));
    // Only the grown tail needs zeroing: growing a block from 16 to 24 bytes zeroes bytes 16 to
    // 23, while shrinking leaves the block as realloc returns it.
    if (p && wanted > current) std::memset(static_cast<char*>(p) + current, 0, static_cast<size_t>(wanted - current));
    return p;
  }
  // The fields are user data, alloc, free and realloc. fMemory has to live as long as fLib, which
  // a member of the same object does.
  FT_MemoryRec_ fMemory{nullptr, &Alloc, &Free, &Realloc};
  FT_Library fLib = nullptr;
  FTC_Manager fManager = nullptr;
  FTC_CMapCache fCMap = nullptr;
  FTC_ImageCache fImages = nullptr;
  FTC_ImageTypeRec fType{};
};

const std::string* ArialFile() {
  // The file name is resolved once, on the first call. The static string's address stays fixed for
  // the whole process, which meets the cache's lifetime rule and gives both cache benchmarks the
  // same face ID.
  static const std::string file = [] {
    TFont f;
    f.SetName("Arial");
    f.SetHeight(-16);
    return f.Instance().FileName();
  }();
  return &file;
}

void BM_TextOut_FreeTypeCache(benchmark::State& state) {
  // Each benchmark builds its own cache outside the timed loop, so its first iteration fills the
  // cache while timed.
  TFreeTypeCache cache(ArialFile());
  if (!cache.Ok()) {
    state.SkipWithError("no font file");
    return;
  }
  std::vector<uint32_t> buf(600 * 40);
  for (auto _ : state) {
    int pen = 0;
    for (const char* p = kLine; *p; ++p) {
      FT_BitmapGlyph g = cache.Glyph(*p);
      // A missing glyph is skipped without moving the pen.
      if (!g) continue;
      const FT_Bitmap& bm = g->bitmap;
      int gx = pen + g->left, gy = 13 - g->top;
      for (int r = 0; r < static_cast<int>(bm.rows); ++r) {
        int py = gy + r;
        // Whole rows outside the 40-pixel height are skipped before any bit is tested, while
        // columns are still clipped per pixel.
        if (py < 0 || py >= 40) continue;
        const FT_Byte* row = bm.buffer + r * bm.pitch;
        for (int x = 0; x < static_cast<int>(bm.width); ++x) {
          int px = gx + x;
          if ((row[x >> 3] >> (7 - (x & 7))) & 1 && px >= 0 && px < 600)
            buf[static_cast<size_t>(py) * 600 + static_cast<size_t>(px)] = 0;
        }
      }
      // Advance rounds the cache's 16.16 value: 9.5 px = 0x98000, and (0x98000 + 0x8000) >> 16 =
      // 10.
      pen += TFreeTypeCache::Advance(g);
    }
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * 40);
}
BENCHMARK(BM_TextOut_FreeTypeCache);

void BM_TextWidth_FreeTypeCache(benchmark::State& state) {
  TFreeTypeCache cache(ArialFile());
  if (!cache.Ok()) {
    state.SkipWithError("no font file");
    return;
  }
  for (auto _ : state) {
    int w = 0;
    for (const char* p = kLine; *p; ++p)
      if (FT_BitmapGlyph g = cache.Glyph(*p)) w += TFreeTypeCache::Advance(g);
    // DoNotOptimize keeps the summed width from being discarded.
    benchmark::DoNotOptimize(w);
  }
  state.SetItemsProcessed(state.iterations() * 40);
}
BENCHMARK(BM_TextWidth_FreeTypeCache);

}  // namespace

int main(int argc, char** argv) {
  // Each entry gives a row label, the reference benchmark and the canvas benchmark, in that order,
  // using CPU time; the names must match the registered benchmark names exactly.
  return kivbench::RunWithRatios(
      argc, argv, "Ratios of CPU time (reference / canvas; 1.0 = as fast as the reference):",
      {{"FillRect vs memset", "BM_FillRect_Memset", "BM_FillRect"},
       {"FillRect vs pixman_fill", "BM_FillRect_Pixman", "BM_FillRect"},
       {"BitBlt SRCCOPY (full HD) vs memcpy", "BM_BitBlt_Memcpy", "BM_BitBlt"},
       {"10,000 lines vs plain Bresenham", "BM_Lines_Bresenham", "BM_Lines"},
       {"TextOut vs bare FreeType", "BM_TextOut_FreeType", "BM_TextOut"},
       {"TextOut vs FreeType's cache manager", "BM_TextOut_FreeTypeCache", "BM_TextOut"},
       {"TextWidth vs FreeType's cache manager", "BM_TextWidth_FreeTypeCache", "BM_TextWidth"}},
      kivbench::TRatioClock::Cpu);
}
