// The wave audio device and the record sources.
//
// The device holds a WAV element as a format and a buffer of sample frames.
// Playing hands a snapshot of the frames to play to the sound player (so a
// recording that changes the buffer later never touches what is playing).
// Recording pulls frames from the record source as the clock moves: the
// frames recorded are exactly the elapsed time at the sample rate, written
// over (or inserted into) the buffer from the record position. Saving
// writes the buffer as a WAV file and fails with MCIERR_FILE_NOT_SAVED when
// the file cannot be written.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "platform/core/Clock.h"
#include "platform/core/Exceptions.h"
#include "platform/mm/MciPrivate.h"
#include "platform/mm/SoundPlayer.h"

namespace plat {

// -- Record sources -------------------------------------------------------------

namespace {

// A record source whose frames come from a signal function rather than an input device. Start
// checks the format and keeps it, and Read asks the function for every frame and channel and
// encodes each value in that format.
class TSignalSource final : public TRecordSource {
public:
  explicit TSignalSource(TSignalFunction signal) : fSignal(std::move(signal)) {}

  // Refuses any format that WaveFormatProblem objects to, and then any tag other than PCM or IEEE
  // float, and says why in problem. Only an accepted format is stored, so Read always encodes with
  // the last format that was accepted.
  bool Start(const TWaveFormat& format, std::string& problem) override {
    problem = WaveFormatProblem(format);
    if (problem.empty() && format.FormatTag != WAVE_FORMAT_PCM && format.FormatTag != WAVE_FORMAT_IEEE_FLOAT)
      problem = "the test source records PCM and float only";
    if (!problem.empty()) return false;
    fFormat = format;
    return true;
  }

  // Returns `frames` whole frames starting at absolute frame firstFrame, with channels
  // interleaved. Each sample is BitsPerSample/8 bytes wide. Values are clamped to [-1, 1] and
  // non-finite ones become 0. A missing function gives 0 for float and signed PCM, and 128 for
  // 8-bit PCM.
  std::vector<uint8_t> Read(uint64_t firstFrame, size_t frames) override {
    const size_t width = fFormat.BitsPerSample / 8;
    std::vector<uint8_t> out(frames * fFormat.BlockAlign);
    uint8_t* p = out.data();
    for (size_t i = 0; i < frames; ++i) {
      for (uint16_t c = 0; c < fFormat.Channels; ++c, p += width) {
        double v = fSignal ? fSignal(firstFrame + i, c, fFormat.SamplesPerSec) : 0.0;
        if (!std::isfinite(v)) v = 0;
        v = std::clamp(v, -1.0, 1.0);
        // Float output stores the clamped value bit for bit: as a float when the sample is 4 bytes
        // wide, and otherwise as the 8-byte double.
        if (fFormat.FormatTag == WAVE_FORMAT_IEEE_FLOAT) {
          if (width == 4) {
            float f = static_cast<float>(v);
            std::memcpy(p, &f, 4);
          } else {
            std::memcpy(p, &v, 8);
          }
          continue;
        }
        // 8-bit PCM is unsigned around 128: 1.0 gives 255, -1.0 gives 1, and 0 gives 128.
        if (width == 1) {
          p[0] = static_cast<uint8_t>(128 + std::lround(v * 127));
          continue;
        }
        // Wider PCM is signed, and full is the largest positive sample. For 16 bits full is 32767,
        // so 0.5 rounds to 16384 and -1.0 to -32767. The two's-complement bits are then written
        // low byte first, so a negative sample gets its sign bytes as well.
        int64_t full = (int64_t{1} << (8 * width - 1)) - 1;
        int64_t s = std::llround(v * static_cast<double>(full));
        for (size_t b = 0; b < width; ++b) p[b] = static_cast<uint8_t>(static_cast<uint64_t>(s) >> (8 * b));
      }
    }
    return out;
  }

  void Stop() override {}

private:
  TSignalFunction fSignal;
  TWaveFormat fFormat;
};

// The record source the device uses. gSourceChosen records that the choice was made, so
// RecordSource reads the environment only once, even when that choice found no source.
std::unique_ptr<TRecordSource> gSource;
bool gSourceChosen = false;

// Chooses the source on first use. Unless KIV_BACKEND is "headless", or KIV_SOUND starts with
// "capture" or is "none", it asks for the ALSA source. A failure leaves gSource null, which means
// no wave input is available, and the problem text is dropped.
TRecordSource* RecordSource() {
  if (!gSourceChosen) {
    gSourceChosen = true;
    const char* sound = std::getenv("KIV_SOUND");
    const char* backend = std::getenv("KIV_BACKEND");
    bool headless = (backend != nullptr && std::strcmp(backend, "headless") == 0) ||
                    (sound != nullptr && (std::strncmp(sound, "capture", 7) == 0 || std::strcmp(sound, "none") == 0));
    std::string problem;
    if (!headless) gSource = CreateAlsaRecordSource("", problem);
  }
  return gSource.get();
}

}  // namespace

std::unique_ptr<TRecordSource> MakeSignalSource(TSignalFunction signal) {
  return std::make_unique<TSignalSource>(std::move(signal));
}

#ifndef KIV_HAVE_ALSA
// In this build no capture source exists, so RecordSource finds none unless SetRecordSource
// installs one.
std::unique_ptr<TRecordSource> CreateAlsaRecordSource(const std::string&, std::string& problem) {
  problem = "the library was built without ALSA";
  return nullptr;
}
#endif

// Installs a source, for example one from MakeSignalSource, in place of the automatic choice.
// Passing null clears the choice, so the next RecordSource call reads the environment again.
void SetRecordSource(std::unique_ptr<TRecordSource> source) {
  gSource = std::move(source);
  gSourceChosen = gSource != nullptr;
}

bool WaveInputAvailable() { return RecordSource() != nullptr; }

// -- Device -----------------------------------------------------------------------

namespace {

// An MCI waveform-audio device over one element held in memory. Positions are counted in frames,
// here called units, and are converted to and from the current time format.
class TWaveDevice final : public TMciDevice {
public:
  TWaveDevice() : TMciDevice(MCI_DEVTYPE_WAVEFORM_AUDIO, "waveaudio") {}
  // Stops any stream this device still has playing, so destroying the device leaves none of its
  // own streams running.
  ~TWaveDevice() override { StopOutput(); }

  // A new element starts empty at 8-bit mono 11025 Hz PCM. A file is read whole, and read errors
  // map to MCI codes: a bad format, a failed open, or anything else. The format and buffer are
  // assigned only after the read succeeds, so a failed load keeps the old ones.
  MCIERROR Load(const std::string& fileName, bool isNew) override {
    if (isNew) {
      fFormat = TWaveFormat::Make(WAVE_FORMAT_PCM, 1, 11025, 8);
      fBuffer.clear();
      return 0;
    }
    try {
      TWaveSound sound = ReadWaveFile(fileName);
      fFormat = sound.Format;
      fBuffer = std::move(sound.Data);
    } catch (const EMMFormatError&) {
      return MCIERR_INVALID_FILE;
    } catch (const EFOpenError&) {
      return MCIERR_FILE_NOT_FOUND;
    } catch (const Exception&) {
      return MCIERR_FILE_READ;
    }
    // The old snapshot holds the previous element's frames, so it is dropped to make the next play
    // copy the new buffer.
    fSnapshot.reset();
    return 0;
  }

protected:
  // The length in whole frames; trailing bytes that do not fill a frame are not counted.
  uint64_t LengthUnits() override { return fBuffer.size() / fFormat.BlockAlign; }
  // Converts frames to ms. For example, 5513 frames at 11025 Hz give 5513000/11025 = 500.04, which
  // is 500 ms rounded down or 501 ms rounded up.
  uint64_t UnitsToMs(uint64_t units, bool roundUp) const override {
    uint64_t scaled = units * 1000;
    return roundUp ? (scaled + fFormat.SamplesPerSec - 1) / fFormat.SamplesPerSec : scaled / fFormat.SamplesPerSec;
  }
  // Rounds down: at 11025 Hz, 1 ms is 11 frames.
  uint64_t MsToUnits(uint64_t ms) const override { return ms * fFormat.SamplesPerSec / 1000; }
  bool TimeFormatAccepted(uint32_t format) const override {
    return format == MCI_FORMAT_MILLISECONDS || format == MCI_FORMAT_BYTES || format == MCI_FORMAT_SAMPLES;
  }
  // Bytes round down to whole frames: with 4-byte frames, both 1000 and 1001 bytes are frame 250.
  uint64_t FormatToUnits(uint64_t value) const override {
    switch (fTimeFormat) {
      case MCI_FORMAT_BYTES: return value / fFormat.BlockAlign;
      case MCI_FORMAT_SAMPLES: return value;
      default: return MsToUnits(value);
    }
  }
  uint64_t UnitsToFormat(uint64_t units) const override {
    switch (fTimeFormat) {
      case MCI_FORMAT_BYTES: return units * fFormat.BlockAlign;
      case MCI_FORMAT_SAMPLES: return units;
      default: return UnitsToMs(units, false);
    }
  }
  bool Capability(uint32_t item, uint32_t& value) override {
    switch (item) {
      // Recording is reported only when a record source can be found. Asking this also makes the
      // one-time source choice if it has not been made yet.
      case MCI_GETDEVCAPS_CAN_RECORD: value = WaveInputAvailable() ? 1 : 0; return true;
      case MCI_GETDEVCAPS_CAN_SAVE: value = 1; return true;
      default: return TMciDevice::Capability(item, value);
    }
  }
  bool ExtraStatus(uint32_t item, uintptr_t& value) override {
    switch (item) {
      case MCI_WAVE_STATUS_FORMATTAG: value = fFormat.FormatTag; return true;
      case MCI_WAVE_STATUS_CHANNELS: value = fFormat.Channels; return true;
      case MCI_WAVE_STATUS_SAMPLESPERSEC: value = fFormat.SamplesPerSec; return true;
      case MCI_WAVE_STATUS_AVGBYTESPERSEC: value = fFormat.AvgBytesPerSec; return true;
      case MCI_WAVE_STATUS_BLOCKALIGN: value = fFormat.BlockAlign; return true;
      case MCI_WAVE_STATUS_BITSPERSAMPLE: value = fFormat.BitsPerSample; return true;
      default: return false;
    }
  }

  // In record mode this only starts the source in the element's format and resets the pulled
  // count; the frames arrive later through RecordUpTo. Otherwise it plays frames from..to out of a
  // shared snapshot, copying the buffer only when no snapshot is current. It also notes the tick
  // at which the stream should end.
  bool StartOutput(uint64_t from, uint64_t to, std::string& problem) override {
    if (fMotionMode == MCI_MODE_RECORD) {
      TRecordSource* source = RecordSource();
      if (source == nullptr) {
        problem = "no wave input device";
        return false;
      }
      if (!source->Start(fFormat, problem)) return false;
      fRecording = source;
      fPulled = 0;
      return true;
    }
    if (!fSnapshot) fSnapshot = std::make_shared<const std::vector<uint8_t>>(fBuffer);
    fStream = SoundPlayer().PlayStream(fFormat, fSnapshot, from * fFormat.BlockAlign, (to - from) * fFormat.BlockAlign,
                                       true, false);
    if (fStream == 0) problem = SoundPlayer().LastProblem();
    fStreamEnd = GetTickCount64() + fFormat.BytesToMs((to - from) * fFormat.BlockAlign);
    return fStream != 0;
  }

  void StopOutput() override {
    if (fStream != 0) SoundPlayer().StopStream(fStream);
    fStream = 0;
  }

  // A stream that is still current does not count as lost, and neither does one that has gone
  // after its expected end.
  bool OutputLost() override {
    // The stream is gone before the player would have ended it: something
    // else (another sound) took the output.
    return fStream != 0 && SoundPlayer().CurrentStream() != fStream && GetTickCount64() < fStreamEnd;
  }

  // Pulls exactly the frames between those already pulled and position, counted from fStartPos.
  // For example, start 100, pulled 50 and position 180 read 30 frames from source frame 50 and
  // place them at frame 150. Insert mode splices them in, clamped to the buffer's end. Overwrite
  // mode writes over the buffer and grows it when needed.
  void RecordUpTo(uint64_t position) override {
    if (fRecording == nullptr || position <= fStartPos) return;
    uint64_t wanted = position - fStartPos;
    if (wanted <= fPulled) return;
    size_t frames = static_cast<size_t>(wanted - fPulled);
    std::vector<uint8_t> bytes = fRecording->Read(fPulled, frames);
    bytes.resize(frames * fFormat.BlockAlign);  // a short read is padded with silence-level zeros
    size_t at = static_cast<size_t>((fStartPos + fPulled) * fFormat.BlockAlign);
    if (fInsert) {
      fBuffer.insert(fBuffer.begin() + static_cast<ptrdiff_t>(std::min(at, fBuffer.size())), bytes.begin(), bytes.end());
    } else {
      if (at + bytes.size() > fBuffer.size()) fBuffer.resize(at + bytes.size());
      std::memcpy(fBuffer.data() + at, bytes.data(), bytes.size());
    }
    fPulled = wanted;
    fSnapshot.reset();
  }

  // Stops the source and detaches it, so later RecordUpTo calls return at once.
  void EndRecording() override {
    if (fRecording != nullptr) fRecording->Stop();
    fRecording = nullptr;
  }

  MCIERROR OtherCommand(uint32_t message, uint32_t flags, void* params) override {
    const uintptr_t callback = CallbackOf(params);
    switch (message) {
      // All checks run before any state changes. Positions are given in the current time format. A
      // missing from means the current position, and a missing to means no end. From equal to the
      // length is allowed and records at the end, while a larger from, or a to before from, is out
      // of range.
      case MCI_RECORD: {
        auto* p = static_cast<TMCIRecordParms*>(params);
        if ((flags & (MCI_FROM | MCI_TO)) != 0 && p == nullptr) return MCIERR_NULL_PARAMETER_BLOCK;
        if ((flags & MCI_RECORD_INSERT) != 0 && (flags & MCI_RECORD_OVERWRITE) != 0) return MCIERR_FLAGS_NOT_COMPATIBLE;
        // Waiting for a recording without an end would never return.
        if ((flags & MCI_WAIT) != 0 && (flags & MCI_TO) == 0) return MCIERR_FLAGS_NOT_COMPATIBLE;
        uint64_t length = LengthUnits();
        uint64_t from = (flags & MCI_FROM) != 0 ? FormatToUnits(p->dwFrom) : CurrentPosition();
        uint64_t to = (flags & MCI_TO) != 0 ? FormatToUnits(p->dwTo) : UINT64_MAX;
        if (from > length || to < from) return MCIERR_OUTOFRANGE;
        BeforeCommand(flags, callback, true);
        fInsert = (flags & MCI_RECORD_INSERT) != 0;
        return StartMotion(MCI_MODE_RECORD, from, to, flags, callback);
      }
      // Saves to the name given with MCI_SAVE_FILE, or else to the open element's name; a null
      // name counts as none. Saving gives an unnamed element the saved name, but leaves a named
      // element's name unchanged.
      case MCI_SAVE: {
        auto* p = static_cast<TMCISaveParms*>(params);
        std::string file = Element;
        if ((flags & MCI_SAVE_FILE) != 0) {
          if (p == nullptr) return MCIERR_NULL_PARAMETER_BLOCK;
          file = p->lpfilename != nullptr ? p->lpfilename : "";
        }
        if (file.empty()) return MCIERR_FILENAME_REQUIRED;
        try {
          SaveWaveFile(file, fFormat, fBuffer.data(), fBuffer.size());
        } catch (const Exception&) {
          return MCIERR_FILE_NOT_SAVED;
        }
        if (Element.empty()) Element = file;
        return Done(flags, callback);
      }
      case MCI_SET: {
        auto* p = static_cast<TMCIWaveSetParms*>(params);
        if (p == nullptr) return MCIERR_NULL_PARAMETER_BLOCK;
        const uint32_t formatFlags = MCI_WAVE_SET_FORMATTAG | MCI_WAVE_SET_CHANNELS | MCI_WAVE_SET_SAMPLESPERSEC |
                                     MCI_WAVE_SET_AVGBYTESPERSEC | MCI_WAVE_SET_BLOCKALIGN | MCI_WAVE_SET_BITSPERSAMPLE;
        // Any flag in the high 16 bits that is not one of the wave-format keywords is refused.
        if ((flags & 0xFFFF0000u & ~formatFlags) != 0) return MCIERR_UNRECOGNIZED_KEYWORD;
        // The format is that of the element: it changes only while it is empty.
        if (!fBuffer.empty() || fMode != MCI_MODE_STOP) return MCIERR_NONAPPLICABLE_FUNCTION;
        // Starts from the current format and overlays the given fields. TWaveFormat::Make then
        // derives the dependent fields, and a given block align must equal the derived value.
        TWaveFormat f = fFormat;
        if ((flags & MCI_WAVE_SET_FORMATTAG) != 0) f.FormatTag = p->wFormatTag;
        if ((flags & MCI_WAVE_SET_CHANNELS) != 0) f.Channels = p->nChannels;
        if ((flags & MCI_WAVE_SET_SAMPLESPERSEC) != 0) f.SamplesPerSec = p->nSamplesPerSec;
        if ((flags & MCI_WAVE_SET_BITSPERSAMPLE) != 0) f.BitsPerSample = p->wBitsPerSample;
        f = TWaveFormat::Make(f.FormatTag, f.Channels, f.SamplesPerSec, f.BitsPerSample);
        if ((flags & MCI_WAVE_SET_BLOCKALIGN) != 0 && p->nBlockAlign != f.BlockAlign) return MCIERR_OUTOFRANGE;
        // The format is stored only after every check passes, so a refused set leaves it
        // unchanged.
        if (!WaveFormatProblem(f).empty()) return MCIERR_OUTOFRANGE;
        fFormat = f;
        return 0;
      }
      default: return MCIERR_UNSUPPORTED_FUNCTION;
    }
  }

private:
  // The same 8-bit mono 11025 Hz PCM format that Load gives a new element.
  TWaveFormat fFormat = TWaveFormat::Make(WAVE_FORMAT_PCM, 1, 11025, 8);
  std::vector<uint8_t> fBuffer;
  TSoundBytes fSnapshot;  // what plays; rebuilt after the buffer changed
  uint64_t fStream = 0;   // the sound player's stream while playing
  uint64_t fStreamEnd = 0;  // the tick at which the player ends it
  // The source that was started while recording, or null otherwise. The device does not own it;
  // gSource does.
  TRecordSource* fRecording = nullptr;
  uint64_t fPulled = 0;   // frames taken from the source since the recording began
  // Whether the current recording inserts rather than overwrites; each MCI_RECORD sets it again.
  bool fInsert = false;
};

}  // namespace

// Each call gives a separate device, but all of them share the one record source.
std::unique_ptr<TMciDevice> CreateWaveDevice() { return std::make_unique<TWaveDevice>(); }

}  // namespace plat
