// Form loading and repainting, side by side with their references in the
// same run. The form is the standard-controls gallery: about fifty
// components of every standard kind, with pictures and glyphs.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "StdGallery.h"
#include "platform/core/Filer.h"
#include "platform/core/FormStream.h"
#include "platform/core/Stream.h"
#include "platform/core/TextForm.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Canvas.h"
#include "platform/stdctrls/StdCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/WindowManager.h"
#include "support/BenchRatios.h"

using namespace plat;

namespace {

// The gallery written once as a binary form and as a text form.
struct TFormData {
  std::string Binary, Text;
  int Components = 0;
};

const TFormData& Data() {
  static const TFormData data = [] {
    TFormData d;
    TForm* form = stdgallery::CreateStandardControlsGallery(nullptr);
    d.Components = form->ComponentCount();
    TMemoryStream ms;
    WriteComponentToStream(ms, form);
    d.Binary.assign(reinterpret_cast<const char*>(ms.Memory()), static_cast<size_t>(ms.Size()));
    d.Text = ObjectBinaryToText(d.Binary);
    delete form;
    return d;
  }();
  return data;
}

// Shows a form and paints it completely, as its first appearance does.
void ShowAndPaint(TForm* form) {
  form->Show();
  UpdateWindow(form->Handle());
}

void BM_FormFromBinary(benchmark::State& state) {
  const TFormData& d = Data();
  for (auto _ : state) {
    auto* form = new TForm(nullptr);
    ReadComponentFromFormData(d.Binary.data(), d.Binary.size(), form);
    ShowAndPaint(form);
    delete form;
  }
  state.counters["components"] = d.Components;
  state.counters["bytes"] = static_cast<double>(d.Binary.size());
}
BENCHMARK(BM_FormFromBinary)->Unit(benchmark::kMillisecond);

void BM_FormFromText(benchmark::State& state) {
  const TFormData& d = Data();
  for (auto _ : state) {
    std::string binary = ObjectTextToBinary(d.Text);
    auto* form = new TForm(nullptr);
    ReadComponentFromFormData(binary.data(), binary.size(), form);
    ShowAndPaint(form);
    delete form;
  }
  state.counters["bytes"] = static_cast<double>(d.Text.size());
}
BENCHMARK(BM_FormFromText)->Unit(benchmark::kMillisecond);

// The reference: the same form built by code, shown and painted.
void BM_FormInCode(benchmark::State& state) {
  for (auto _ : state) {
    TForm* form = stdgallery::CreateStandardControlsGallery(nullptr);
    ShowAndPaint(form);
    delete form;
  }
}
BENCHMARK(BM_FormInCode)->Unit(benchmark::kMillisecond);

// One label of the shown gallery changes its caption; the time runs to the
// painted surface. The pixels painted per change are reported, so the run
// shows that the cost follows the label, not the form.
void BM_RepaintOneLabel(benchmark::State& state) {
  TForm* form = stdgallery::CreateStandardControlsGallery(nullptr);
  ShowAndPaint(form);
  auto* label = static_cast<TLabel*>(form->FindComponent("NameLabel"));
  if (!label) {
    state.SkipWithError("the gallery has no NameLabel");
    delete form;
    return;
  }
  int64_t before = PaintedPixelCount();
  bool flip = false;
  for (auto _ : state) {
    label->SetCaption((flip = !flip) ? "N&ame:" : "&Name:");
    UpdateWindow(form->Handle());
  }
  state.counters["pixels"] =
      static_cast<double>(PaintedPixelCount() - before) / static_cast<double>(std::max<int64_t>(1, state.iterations()));
  state.counters["label_pixels"] = static_cast<double>(label->Width()) * label->Height();
  delete form;
}
BENCHMARK(BM_RepaintOneLabel);

// The reference: filling the label's rectangle on a surface of the form's size.
void BM_RepaintOneLabel_FillRect(benchmark::State& state) {
  TForm* form = stdgallery::CreateStandardControlsGallery(nullptr);
  TRect r = static_cast<TControl*>(form->FindComponent("NameLabel"))->BoundsRect();
  TBitmap b(form->ClientWidth(), form->ClientHeight());
  delete form;
  TCanvas* c = b.Canvas();
  bool flip = false;
  for (auto _ : state) {
    c->Brush()->SetColor((flip = !flip) ? clBtnFace : clWindow);
    c->FillRect(r);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_RepaintOneLabel_FillRect);

}  // namespace

int main(int argc, char** argv) {
  setenv("KIV_BACKEND", "headless", 0);
  return kivbench::RunWithRatios(
      argc, argv, "ratios of CPU time (1.00 = same cost)",
      {{"binary form to painted surface / same form built in code", "BM_FormFromBinary", "BM_FormInCode"},
       {"text form to painted surface / binary form", "BM_FormFromText", "BM_FormFromBinary"},
       {"one label repainted / FillRect of its rectangle", "BM_RepaintOneLabel", "BM_RepaintOneLabel_FillRect"}},
      kivbench::TRatioClock::Cpu);
}
