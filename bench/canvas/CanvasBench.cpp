// Canvas performance against the limits: FillRect against memset and
// pixman's fill, BitBlt against memcpy, 10,000 one-pixel lines against a
// plain Bresenham loop, TextOut of a 40-character line against FreeType's own
// rendering of the same glyphs. The program prints the ratios at the end.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Canvas.h"

using namespace plat;

namespace {

constexpr int kW = 1024, kH = 1024;
const char kLine[] = "The quick brown fox jumps over a lazy do";  // 40 characters

void BM_FillRect(benchmark::State& state) {
  TBitmap b(kW, kH);
  TCanvas* c = b.Canvas();
  c->Brush()->SetColor(clRed);
  for (auto _ : state) {
    c->FillRect({0, 0, kW, kH});
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * kW * kH * 4);
}
BENCHMARK(BM_FillRect);

void BM_FillRect_Memset(benchmark::State& state) {
  std::vector<uint32_t> buf(kW * kH);
  for (auto _ : state) {
    std::memset(buf.data(), 0x7F, buf.size() * 4);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * kW * kH * 4);
}
BENCHMARK(BM_FillRect_Memset);

void BM_FillRect_Pixman(benchmark::State& state) {
  std::vector<uint32_t> buf(kW * kH);
  for (auto _ : state) {
    pixman_fill(buf.data(), kW, 32, 0, 0, kW, kH, 0x00FF0000);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * kW * kH * 4);
}
BENCHMARK(BM_FillRect_Pixman);

void BM_BitBlt(benchmark::State& state) {
  TBitmap src(kW, kH), dst(kW, kH);
  for (auto _ : state) {
    dst.Canvas()->BitBlt(0, 0, kW, kH, src.Canvas(), 0, 0, SRCCOPY);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * kW * kH * 4);
}
BENCHMARK(BM_BitBlt);

void BM_BitBlt_Memcpy(benchmark::State& state) {
  std::vector<uint32_t> a(kW * kH, 1), b(kW * kH);
  for (auto _ : state) {
    std::memcpy(b.data(), a.data(), a.size() * 4);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * kW * kH * 4);
}
BENCHMARK(BM_BitBlt_Memcpy);

struct TSeg {
  int x0, y0, x1, y1;
};
std::vector<TSeg> Segments() {
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> pos(0, kW - 1), len(-20, 20);
  std::vector<TSeg> s;
  for (int i = 0; i < 10000; ++i) {
    int x = pos(rng), y = pos(rng);
    s.push_back({x, y, std::clamp(x + len(rng), 0, kW - 1), std::clamp(y + len(rng), 0, kH - 1)});
  }
  return s;
}

void BM_Lines(benchmark::State& state) {
  TBitmap b(kW, kH);
  TCanvas* c = b.Canvas();
  auto segs = Segments();
  for (auto _ : state) {
    for (const auto& s : segs) {
      c->MoveTo(s.x0, s.y0);
      c->LineTo(s.x1, s.y1);
    }
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_Lines);

void BM_Lines_Bresenham(benchmark::State& state) {
  std::vector<uint32_t> buf(kW * kH);
  auto segs = Segments();
  for (auto _ : state) {
    for (const auto& s : segs) {
      int dx = std::abs(s.x1 - s.x0), dy = -std::abs(s.y1 - s.y0);
      int sx = s.x0 < s.x1 ? 1 : -1, sy = s.y0 < s.y1 ? 1 : -1, err = dx + dy;
      int x = s.x0, y = s.y0;
      while (x != s.x1 || y != s.y1) {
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
  state.SetItemsProcessed(state.iterations() * 40);
}
BENCHMARK(BM_TextOut);

// The same glyphs rendered by FreeType (monochrome, hinted) and blitted.
void BM_TextOut_FreeType(benchmark::State& state) {
  TFont f;
  f.SetName("Arial");
  f.SetHeight(-16);
  std::string file = f.Instance().FileName();
  FT_Library lib;
  FT_Init_FreeType(&lib);
  FT_Face face = nullptr;
  if (file.empty() || FT_New_Face(lib, file.c_str(), 0, &face) != 0) {
    state.SkipWithError("no font file");
    FT_Done_FreeType(lib);
    return;
  }
  FT_Set_Pixel_Sizes(face, 0, 16);
  std::vector<uint32_t> buf(600 * 40);
  for (auto _ : state) {
    int pen = 0;
    for (const char* p = kLine; *p; ++p) {
      FT_Load_Char(face, static_cast<FT_ULong>(*p), FT_LOAD_RENDER | FT_LOAD_TARGET_MONO);
      const FT_Bitmap& bm = face->glyph->bitmap;
      int gx = pen + face->glyph->bitmap_left, gy = 13 - face->glyph->bitmap_top;
      for (unsigned r = 0; r < bm.rows; ++r)
        for (unsigned x = 0; x < bm.width; ++x)
          if ((bm.buffer[r * static_cast<unsigned>(bm.pitch) + (x >> 3)] >> (7 - (x & 7))) & 1) {
            int px = gx + static_cast<int>(x), py = gy + static_cast<int>(r);
            if (px >= 0 && py >= 0 && px < 600 && py < 40) buf[static_cast<size_t>(py) * 600 + static_cast<size_t>(px)] = 0;
          }
      pen += static_cast<int>((face->glyph->advance.x + 32) >> 6);
    }
    benchmark::ClobberMemory();
  }
  FT_Done_Face(face);
  FT_Done_FreeType(lib);
  state.SetItemsProcessed(state.iterations() * 40);
}
BENCHMARK(BM_TextOut_FreeType);

// Collects the times so that the ratios can be printed after the run.
class TRatioReporter : public benchmark::ConsoleReporter {
public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const auto& r : runs) fTimes[r.benchmark_name()] = r.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  void PrintRatios() const {
    std::printf("\nRatios (reference time / canvas time; 1.0 = as fast as the reference):\n");
    Ratio("FillRect vs memset", "BM_FillRect", "BM_FillRect_Memset");
    Ratio("FillRect vs pixman_fill", "BM_FillRect", "BM_FillRect_Pixman");
    Ratio("BitBlt SRCCOPY vs memcpy", "BM_BitBlt", "BM_BitBlt_Memcpy");
    Ratio("10,000 lines vs plain Bresenham", "BM_Lines", "BM_Lines_Bresenham");
    Ratio("TextOut vs bare FreeType", "BM_TextOut", "BM_TextOut_FreeType");
  }

private:
  void Ratio(const char* what, const std::string& ours, const std::string& ref) const {
    auto a = fTimes.find(ours), b = fTimes.find(ref);
    if (a == fTimes.end() || b == fTimes.end() || a->second <= 0) return;
    std::printf("  %-34s %6.2f\n", what, b->second / a->second);
  }
  std::map<std::string, double> fTimes;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  TRatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatios();
  benchmark::Shutdown();
  return 0;
}
