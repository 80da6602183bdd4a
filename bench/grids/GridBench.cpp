// Scrolling a TDrawGrid line by line and page by page, each scroll painted,
// on grids of 1,000 and 1,000,000 rows: the cost of a scroll must not grow
// with the row count. The reference paints the same cells (fills and grid
// lines) straight on a canvas of the grid's size, the least a scroll can
// cost. The program prints the ratios at the end.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Canvas.h"
#include "platform/stdctrls/Grids.h"
#include "platform/ui/Forms.h"
#include "platform/ui/WindowManager.h"
#include "support/BenchRatios.h"

using namespace plat;

namespace {

constexpr int kWidth = 400, kHeight = 300;

struct TGridFixture {
  TForm* form = nullptr;
  TDrawGrid* grid = nullptr;
  explicit TGridFixture(int32_t rows) {
    form = new TForm(nullptr);
    form->SetBounds(0, 0, kWidth + 40, kHeight + 60);
    grid = new TDrawGrid(form);
    grid->SetParent(form);
    grid->SetBounds(10, 10, kWidth, kHeight);
    grid->SetColCount(20);
    grid->SetRowCount(rows);
    form->Show();
    UpdateWindow(form->Handle());
  }
  ~TGridFixture() { delete form; }
  // One scroll and the paint it causes; back to the top at the end.
  void Scroll(uint16_t code) {
    HWND h = grid->Handle();
    int32_t before = grid->TopRow();
    SendMessage(h, WM_VSCROLL, code, 0);
    if (grid->TopRow() == before) SendMessage(h, WM_VSCROLL, SB_TOP, 0);
    UpdateWindow(form->Handle());
  }
};

void BM_GridScrollLine(benchmark::State& state) {
  TGridFixture f(static_cast<int32_t>(state.range(0)));
  for (auto _ : state) f.Scroll(SB_LINEDOWN);
}
BENCHMARK(BM_GridScrollLine)->Arg(1000)->Arg(1000000);

void BM_GridScrollPage(benchmark::State& state) {
  TGridFixture f(static_cast<int32_t>(state.range(0)));
  for (auto _ : state) f.Scroll(SB_PAGEDOWN);
}
BENCHMARK(BM_GridScrollPage)->Arg(1000)->Arg(1000000);

// The same cells (64 x 24 with one-pixel lines, the first row and column
// fixed) filled and lined straight on a canvas.
void BM_CanvasCells(benchmark::State& state) {
  TBitmap b(kWidth, kHeight);
  TCanvas* c = b.Canvas();
  for (auto _ : state) {
    c->Brush()->SetColor(clBlack);
    c->FillRect({0, 0, kWidth, kHeight});
    for (int y = 0; y < kHeight; y += 25)
      for (int x = 0; x < kWidth; x += 65) {
        c->Brush()->SetColor(x == 0 || y == 0 ? clBtnFace : clWindow);
        c->FillRect({x, y, x + 64, y + 24});
      }
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_CanvasCells);

}  // namespace

int main(int argc, char** argv) {
  setenv("KIV_BACKEND", "headless", 0);
  return kivbench::RunWithRatios(
      argc, argv, "ratios of CPU time (1.00 = same cost)",
      {{"line scroll, 1,000,000 rows / 1,000 rows", "BM_GridScrollLine/1000000", "BM_GridScrollLine/1000"},
       {"page scroll, 1,000,000 rows / 1,000 rows", "BM_GridScrollPage/1000000", "BM_GridScrollPage/1000"},
       {"line scroll (1,000,000 rows) / same cells on a canvas", "BM_GridScrollLine/1000000", "BM_CanvasCells"}},
      kivbench::TRatioClock::Cpu);
}
