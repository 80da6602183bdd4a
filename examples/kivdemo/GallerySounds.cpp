// Gallery page of the wave sounds: three wave buttons (a sound stored with
// the form, a file beside the program, a raw-data resource of the demo) and a
// wave list of three notes played whole, as a range and as a selection. The
// sounds are made here (tones) or shipped with the demo (a chime). Headless,
// the page plays each once into the sound player's capture sink and shows
// what the player was given.
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "Gallery.h"
#include "multimedia/Kivwav.h"
#include "platform/core/SysUtils.h"
#include "platform/mm/SoundPlayer.h"
#include "platform/mm/Wave.h"
#include "platform/stdctrls/StdCtrls.h"
#include "platform/ui/Application.h"

namespace kivdemo {

using namespace plat;
using namespace kiv;

namespace {

// A WAV image of a sine tone of `hz` for `ms` milliseconds that fades out.
std::vector<uint8_t> ToneImage(double hz, int ms) {
  const TWaveFormat format = TWaveFormat::Make(WAVE_FORMAT_PCM, 1, 11025, 16);
  const int frames = 11025 * ms / 1000;
  std::vector<uint8_t> pcm;
  pcm.reserve(static_cast<size_t>(frames) * 2);
  for (int i = 0; i < frames; ++i) {
    const double t = i / 11025.0;
    const double fade = 1.0 - static_cast<double>(i) / frames;
    const auto sample = static_cast<int16_t>(std::lround(9000.0 * fade * std::sin(2 * M_PI * hz * t)));
    pcm.push_back(static_cast<uint8_t>(sample & 0xFF));
    pcm.push_back(static_cast<uint8_t>((sample >> 8) & 0xFF));
  }
  return WriteWave(format, pcm.data(), pcm.size());
}

TWaveImage* ToneSound(double hz, int ms) {
  const std::vector<uint8_t> image = ToneImage(hz, ms);
  auto* sound = new TWaveImage;
  sound->SetData(image.data(), image.size());
  return sound;
}

template <class T>
T* Add(TForm* form, const char* name, int32_t x, int32_t y, int32_t w, int32_t h) {
  auto* c = new T(form);
  c->SetName(name);
  c->SetParent(form);
  c->SetBounds(x, y, w, h);
  return c;
}

TLabel* AddLabel(TForm* form, const char* name, int32_t x, int32_t y, const std::string& caption) {
  auto* label = Add<TLabel>(form, name, x, y, 0, 0);
  label->SetAutoSize(true);
  label->SetCaption(caption);
  return label;
}

std::string Outcome(bool played) { return played ? "played" : "failed"; }

// What the player was given by its last call.
std::string LastCall() {
  const std::vector<TSoundCall>& calls = SoundPlayer().Calls();
  if (calls.empty()) return "";
  const TSoundCall& call = calls.back();
  std::string what = call.FileName.empty() ? std::to_string(call.Bytes.size()) + " bytes from memory"
                                           : "file " + ExtractFileName(call.FileName);
  return " (" + what + ", flags " + std::to_string(call.Flags) + ")";
}

TForm* CreateSoundsGallery(TComponent* owner) {
  TForm* form = NewGalleryForm(owner, "SoundsPage", "Sounds", 620, 330);
  auto* heading = AddLabel(form, "Heading", 8, 8, "Wave sounds: buttons and a wave list");
  heading->Font()->SetStyle({fsBold});

  // The three wave buttons, each with a line that tells what it played.
  auto* stored = Add<TWaveBtn>(form, "StoredButton", 8, 36, 180, 30);
  stored->SetCaption("Stored with the form");
  stored->SetSound(std::unique_ptr<TWaveImage>(ToneSound(660, 250)).get());
  auto* file = Add<TWaveFileBtn>(form, "FileButton", 200, 36, 180, 30);
  file->SetCaption("File beside the program");
  file->SetFileName(ExtractFilePath(Application->ExeName()) + "chime.wav");
  auto* resource = Add<TWaveBtn>(form, "ResourceButton", 392, 36, 180, 30);
  resource->SetCaption("Resource of the demo");
  resource->Sound()->LoadFromResource("", "DEMOCHIME");
  const struct {
    TControl* Button;
    const char* Name;
    const char* What;
  } buttons[] = {{stored, "StoredResult", "Stored with the form"},
                 {file, "FileResult", "File beside the program"},
                 {resource, "ResourceResult", "Resource of the demo"}};
  int32_t y = 74;
  for (const auto& b : buttons) {
    TLabel* result = AddLabel(form, b.Name, 8, y, std::string(b.What) + ": not played yet");
    y += 18;
    const std::string what = b.What;
    b.Button->SetOnClick([result, what](TObject*) {
      const std::vector<TSoundCall>& calls = SoundPlayer().Calls();
      result->SetCaption(what + ": " + Outcome(calls.empty() || calls.back().Result) + LastCall());
    });
  }

  // The wave list of three notes.
  auto* notes = new TWaveList(form);
  notes->SetName("Notes");
  notes->AddSound("C", ToneSound(523.25, 200));
  notes->AddSound("E", ToneSound(659.25, 200));
  notes->AddSound("G", ToneSound(783.99, 200));
  AddLabel(form, "ListLabel", 8, 140, "Wave list \"Notes\": C, E, G, played one after another");
  auto* all = Add<TButton>(form, "PlayAllButton", 8, 162, 150, 28);
  all->SetCaption("Play all");
  auto* range = Add<TButton>(form, "PlayRangeButton", 168, 162, 150, 28);
  range->SetCaption("Range G down to C");
  auto* selection = Add<TButton>(form, "PlaySelectionButton", 328, 162, 150, 28);
  selection->SetCaption("Selection C, G");
  TLabel* allResult = AddLabel(form, "AllResult", 8, 200, "");
  TLabel* rangeResult = AddLabel(form, "RangeResult", 8, 218, "");
  TLabel* selectionResult = AddLabel(form, "SelectionResult", 8, 236, "");
  all->SetOnClick([notes, allResult](TObject*) { allResult->SetCaption("Play all: " + Outcome(notes->PlayAll())); });
  range->SetOnClick([notes, rangeResult](TObject*) {
    rangeResult->SetCaption("Range 2 down to 0: " + Outcome(notes->PlayRange(2, 0)));
  });
  selection->SetOnClick([notes, selectionResult](TObject*) {
    selectionResult->SetCaption("Selection 0, -1, 2: " + Outcome(notes->PlaySelection({0, -1, 2})));
  });

  TLabel* output = AddLabel(form, "OutputLabel", 8, 270, "Sound output: " + SoundPlayer().Sink().Name());

  // Without a person, play everything once so the picture shows the results.
  const char* backend = std::getenv("KIV_BACKEND");
  if (backend != nullptr && std::string(backend) == "headless") {
    SoundPlayer().SetRecordCalls(true);
    for (TControl* button : std::vector<TControl*>{stored, file, resource, all, range, selection}) button->Click();
    SoundPlayer().Stop();
    output->SetCaption(output->Caption() + ", which took " + std::to_string(SoundPlayer().Calls().size()) +
                       " calls of the player");
    SoundPlayer().SetRecordCalls(false);
  }
  return form;
}

TGalleryRegistration registration("Sounds", &CreateSoundsGallery);

}  // namespace

}  // namespace kivdemo
