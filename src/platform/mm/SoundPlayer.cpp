// The sound player behind sndPlaySound, the capture and null sinks, and the
// choice of sink from the environment.
//
// The player checks every sound (ReadWave) before anything reaches a sink,
// decodes mu-law and A-law to 16-bit PCM, copies the bytes into a shared
// block the sink reads, and keeps the timing of the current sound on the
// platform clock. The recorded calls are what tests read to see what played.
#include "platform/mm/SoundPlayer.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "platform/core/Clock.h"
#include "platform/core/SysUtils.h"

namespace plat {

// -- Capture sink -------------------------------------------------------------

TCaptureSink::TCaptureSink(std::string fileName) : fFileName(std::move(fileName)) {}

bool TCaptureSink::Start(const TWaveFormat& format, const TSoundBytes& data, size_t offset, size_t size, bool loop,
                         std::string& problem) {
  Stop();
  if (!data || offset > data->size() || size > data->size() - offset) {
    problem = "the stream lies outside its data";
    return false;
  }
  TCapturedStream s;
  s.Format = format;
  s.Data.assign(data->begin() + static_cast<ptrdiff_t>(offset), data->begin() + static_cast<ptrdiff_t>(offset + size));
  s.Loop = loop;
  s.StartTick = GetTickCount64();
  if (!fFileName.empty()) {
    try {
      SaveWaveFile(fFileName, format, s.Data.data(), s.Data.size());
    } catch (const Exception& e) {
      problem = e.Message();
      return false;
    }
  }
  fStreams.push_back(std::move(s));
  fPlaying = true;
  return true;
}

void TCaptureSink::Stop() { Ended(GetTickCount64()); }

void TCaptureSink::Ended(uint64_t tick) {
  if (!fPlaying) return;
  fPlaying = false;
  if (!fStreams.empty() && fStreams.back().StopTick == 0) fStreams.back().StopTick = tick;
}

// -- Choice of sink -----------------------------------------------------------

#ifndef KIV_HAVE_ALSA
std::unique_ptr<TSoundSink> CreateAlsaSink(const std::string&, std::string& problem) {
  problem = "the library was built without ALSA";
  return nullptr;
}
#endif

std::unique_ptr<TSoundSink> SoundSinkFromEnvironment() {
  std::string choice;
  if (const char* env = std::getenv("KIV_SOUND"); env != nullptr) choice = env;
  std::string argument;
  if (size_t colon = choice.find(':'); colon != std::string::npos) {
    argument = choice.substr(colon + 1);
    choice.resize(colon);
  }
  if (choice.empty()) {
    const char* backend = std::getenv("KIV_BACKEND");
    if (backend != nullptr && std::strcmp(backend, "headless") == 0) choice = "capture";
  }
  if (choice == "none") return std::make_unique<TNullSink>();
  if (choice == "capture") return std::make_unique<TCaptureSink>(argument);
  std::string problem;
  if (auto alsa = CreateAlsaSink(argument, problem)) return alsa;
  return std::make_unique<TNullSink>();
}

// -- Player -------------------------------------------------------------------

namespace {

// The default sound: a short 880 Hz tone (played when a sound cannot be
// found and the caller did not pass SND_NODEFAULT).
const std::vector<uint8_t>& DefaultSoundImage() {
  static const std::vector<uint8_t> image = [] {
    TWaveFormat f = TWaveFormat::Make(WAVE_FORMAT_PCM, 1, 11025, 8);
    std::vector<uint8_t> pcm(11025 / 5);
    for (size_t i = 0; i < pcm.size(); ++i)
      pcm[i] = static_cast<uint8_t>(128 + std::lround(60 * std::sin(2 * 3.14159265358979 * 880 * i / 11025.0)));
    return WriteWave(f, pcm.data(), pcm.size());
  }();
  return image;
}

}  // namespace

TSoundPlayer::TSoundPlayer() = default;

// The player may end with the program, after the clock: it only lets the
// sink go (a real device's sink joins its worker), and reads nothing else.
TSoundPlayer::~TSoundPlayer() = default;

TSoundSink& TSoundPlayer::Sink() {
  if (!fSink) fSink = SoundSinkFromEnvironment();
  return *fSink;
}

void TSoundPlayer::SetSink(std::unique_ptr<TSoundSink> sink) {
  Stop();
  fSink = std::move(sink);
}

void TSoundPlayer::SetRecordCalls(bool on) {
  fRecord = on;
  if (!on) fCalls.clear();
}

const std::vector<TSoundCall>& TSoundPlayer::Calls() {
  UpdateEnded();
  return fCalls;
}

// Closes the record of the current sound once its length has passed.
void TSoundPlayer::UpdateEnded() {
  if (fCurrent.Id == 0 || fCurrent.Loop) return;
  uint64_t end = fCurrent.StartTick + fCurrent.LengthMs;
  if (GetTickCount64() < end) return;
  if (fCurrent.CallIndex >= 0 && fCurrent.CallIndex < static_cast<int>(fCalls.size()))
    fCalls[static_cast<size_t>(fCurrent.CallIndex)].StopTick = end;
  if (fSink) fSink->Ended(end);
  fCurrent = Current();
}

void TSoundPlayer::Finish() {
  UpdateEnded();
  if (fCurrent.Id == 0) return;
  uint64_t now = GetTickCount64();
  if (!fCurrent.Loop) now = std::min(now, fCurrent.StartTick + fCurrent.LengthMs);
  if (fCurrent.CallIndex >= 0 && fCurrent.CallIndex < static_cast<int>(fCalls.size()))
    fCalls[static_cast<size_t>(fCurrent.CallIndex)].StopTick = std::max(now, fCurrent.StartTick);
  fCurrent = Current();
  if (fSink) fSink->Stop();
}

void TSoundPlayer::Stop() { Finish(); }

void TSoundPlayer::StopStream(uint64_t id) {
  if (id != 0 && fCurrent.Id == id) Finish();
}

bool TSoundPlayer::Playing() {
  UpdateEnded();
  return fCurrent.Id != 0;
}

uint64_t TSoundPlayer::CurrentStream() {
  UpdateEnded();
  return fCurrent.Id;
}

bool TSoundPlayer::Fail(TSoundCall* call, const std::string& problem) {
  fLastProblem = problem;
  if (call != nullptr) {
    call->Result = false;
    call->Problem = problem;
    call->StopTick = call->StartTick;
  }
  return false;
}

uint64_t TSoundPlayer::PlayStream(const TWaveFormat& format, const TSoundBytes& data, size_t offset, size_t size,
                                  bool async, bool loop) {
  Finish();
  fLastProblem.clear();
  std::string problem = WaveFormatProblem(format);
  if (problem.empty() && (!data || offset > data->size() || size > data->size() - offset))
    problem = "the range to play lies outside the sound";
  if (!problem.empty()) {
    fLastProblem = problem;
    return 0;
  }
  size -= size % format.BlockAlign;
  offset -= offset % format.BlockAlign;
  TWaveFormat playFormat = format;
  TSoundBytes playData = data;
  if (format.FormatTag == WAVE_FORMAT_MULAW || format.FormatTag == WAVE_FORMAT_ALAW) {
    TWaveSound coded;
    coded.Format = format;
    coded.Data.assign(data->begin() + static_cast<ptrdiff_t>(offset), data->begin() + static_cast<ptrdiff_t>(offset + size));
    TWaveSound pcm = DecodeCompanded(coded);
    playFormat = pcm.Format;
    playData = std::make_shared<const std::vector<uint8_t>>(std::move(pcm.Data));
    offset = 0;
    size = playData->size();
  }
  if (!Sink().Start(playFormat, playData, offset, size, loop && async, problem)) {
    fLastProblem = problem.empty() ? "the sound output refused the sound" : problem;
    return 0;
  }
  uint64_t id = fNextId++;
  fCurrent.Id = id;
  fCurrent.StartTick = GetTickCount64();
  fCurrent.LengthMs = playFormat.BytesToMs(size);
  fCurrent.Loop = loop && async;
  fCurrent.CallIndex = -1;
  if (!async) {
    if (fSink->RealTime()) {
      fSink->Drain();
    } else if (TVirtualClock* clock = CurrentVirtualClock()) {
      clock->SetTick(fCurrent.StartTick + fCurrent.LengthMs);
    }
    fSink->Ended(std::max(GetTickCount64(), fCurrent.StartTick));
    fCurrent = Current();
  }
  return id;
}

bool TSoundPlayer::PlaySound(const char* name, const void* image, size_t imageSize, uint32_t flags) {
  TSoundCall* call = nullptr;
  if (fRecord) {
    fCalls.emplace_back();
    call = &fCalls.back();
    call->Flags = flags;
    call->StartTick = GetTickCount64();
    if ((flags & SND_MEMORY) != 0 && image != nullptr)
      call->Bytes.assign(static_cast<const uint8_t*>(image), static_cast<const uint8_t*>(image) + imageSize);
    else if (name != nullptr)
      call->FileName = name;
  }
  const int callIndex = fRecord ? static_cast<int>(fCalls.size()) - 1 : -1;
  bool memory = (flags & SND_MEMORY) != 0;
  if ((memory && image == nullptr) || (!memory && name == nullptr)) {
    // Stops what this call plays; a media device's stream is its own to stop.
    UpdateEnded();
    if (fCurrent.Id != 0 && fCurrent.FromCall) Finish();
    if (call != nullptr) {
      call->Result = true;
      call->StopTick = call->StartTick;
    }
    return true;
  }
  if ((flags & SND_NOSTOP) != 0 && Playing()) return Fail(call, "another sound is playing");
  bool async = (flags & SND_ASYNC) != 0;
  bool loop = (flags & SND_LOOP) != 0;
  if (loop && !async) return Fail(call, "a looping sound must be asynchronous");

  TWaveSound sound;
  std::string problem;
  try {
    sound = memory ? ReadWave(image, imageSize) : ReadWaveFile(name);
  } catch (const Exception& e) {
    problem = e.Message();
  }
  if (!problem.empty()) {
    if ((flags & SND_NODEFAULT) != 0) return Fail(call, problem);
    const std::vector<uint8_t>& fallback = DefaultSoundImage();
    sound = ReadWave(fallback.data(), fallback.size());
    loop = false;
    if (call != nullptr) call->Problem = problem + " The default sound was played.";
  }
  auto bytes = std::make_shared<const std::vector<uint8_t>>(std::move(sound.Data));
  uint64_t id = PlayStream(sound.Format, bytes, 0, bytes->size(), async, loop);
  // PlayStream may have grown the record (a nested call is not possible, but
  // keep to the index rather than the pointer).
  call = callIndex >= 0 ? &fCalls[static_cast<size_t>(callIndex)] : nullptr;
  if (id == 0) return Fail(call, fLastProblem);
  if (call != nullptr) {
    call->Result = true;
    if (!async) call->StopTick = GetTickCount64();
  }
  if (async) {
    fCurrent.CallIndex = callIndex;
    fCurrent.FromCall = true;
  }
  return true;
}

TSoundPlayer& SoundPlayer() {
  static TSoundPlayer player;
  return player;
}

TCaptureSink& UseCaptureSink(const std::string& fileName) {
  auto sink = std::make_unique<TCaptureSink>(fileName);
  TCaptureSink& ref = *sink;
  SoundPlayer().SetSink(std::move(sink));
  return ref;
}

void SetSoundSink(std::unique_ptr<TSoundSink> sink) { SoundPlayer().SetSink(std::move(sink)); }

bool sndPlaySound(const char* nameOrImage, uint32_t flags) {
  if ((flags & SND_MEMORY) != 0) {
    // The classic shape carries no size: take it from the RIFF header.
    size_t size = WaveImageSize(nameOrImage);
    // Not a RIFF image (size 0): refused without reading further.
    return SoundPlayer().PlaySound(nullptr, nameOrImage, size, flags);
  }
  return SoundPlayer().PlaySound(nameOrImage, nullptr, 0, flags);
}

bool sndPlaySound(const void* image, size_t size, uint32_t flags) {
  return SoundPlayer().PlaySound(nullptr, image, size, flags | SND_MEMORY);
}

}  // namespace plat
