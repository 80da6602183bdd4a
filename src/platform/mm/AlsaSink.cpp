// The ALSA back end: a playback sink and a capture record source.
//
// The sink opens the PCM device for each stream in the stream's own format
// when the device takes it; otherwise it converts the samples (to 16-bit or
// float, and by linear resampling to the nearest rate the device offers).
// A worker thread writes the frames (and repeats them for a looping sound);
// Stop drops what is queued and joins the thread. The capture source reads
// frames on a worker thread into a buffer that Read takes from in order.
#include <alsa/asoundlib.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/mm/Mci.h"
#include "platform/mm/SoundPlayer.h"

namespace plat {

namespace {

snd_pcm_format_t AlsaFormat(const TWaveFormat& f) {
  if (f.FormatTag == WAVE_FORMAT_IEEE_FLOAT) return f.BitsPerSample == 32 ? SND_PCM_FORMAT_FLOAT_LE : SND_PCM_FORMAT_FLOAT64_LE;
  switch (f.BitsPerSample) {
    case 8: return SND_PCM_FORMAT_U8;
    case 16: return SND_PCM_FORMAT_S16_LE;
    case 24: return SND_PCM_FORMAT_S24_3LE;
    default: return SND_PCM_FORMAT_S32_LE;
  }
}

std::string DeviceName(const std::string& device) { return device.empty() ? "default" : device; }

// Opens `device` for `stream` and sets interleaved access, the format, the
// channels and the rate nearest to `rate` (returned in `rate`).
snd_pcm_t* OpenPcm(const std::string& device, snd_pcm_stream_t stream, snd_pcm_format_t format, uint16_t channels,
                   unsigned& rate, std::string& problem) {
  snd_pcm_t* pcm = nullptr;
  int err = snd_pcm_open(&pcm, DeviceName(device).c_str(), stream, SND_PCM_NONBLOCK);
  if (err < 0) {
    problem = "cannot open sound device \"" + DeviceName(device) + "\": " + snd_strerror(err);
    return nullptr;
  }
  snd_pcm_hw_params_t* hw = nullptr;
  snd_pcm_hw_params_alloca(&hw);
  snd_pcm_hw_params_any(pcm, hw);
  int dir = 0;
  if ((err = snd_pcm_hw_params_set_access(pcm, hw, SND_PCM_ACCESS_RW_INTERLEAVED)) < 0 ||
      (err = snd_pcm_hw_params_set_format(pcm, hw, format)) < 0 ||
      (err = snd_pcm_hw_params_set_channels(pcm, hw, channels)) < 0 ||
      (err = snd_pcm_hw_params_set_rate_near(pcm, hw, &rate, &dir)) < 0 || (err = snd_pcm_hw_params(pcm, hw)) < 0) {
    problem = std::string("the sound device refused the format: ") + snd_strerror(err);
    snd_pcm_close(pcm);
    return nullptr;
  }
  return pcm;
}

// A PCM handle and the worker thread that feeds or drains it. Only the
// worker touches the handle while it runs; Stop asks it to finish (it waits
// on the device in short steps) and closes the handle after joining it.
struct TPcmWorker {
  snd_pcm_t* Pcm = nullptr;
  std::thread Thread;
  std::atomic<bool> StopAsked{false};

  bool Running() const { return Thread.joinable(); }
  void Stop() {
    if (!Thread.joinable()) return;
    StopAsked = true;
    Thread.join();
    snd_pcm_close(Pcm);
    Pcm = nullptr;
  }
};

class TAlsaSink final : public TSoundSink {
public:
  explicit TAlsaSink(std::string device) : fDevice(std::move(device)) {}
  ~TAlsaSink() override { Stop(); }

  std::string Name() const override { return "alsa"; }
  bool RealTime() const override { return true; }

  bool Start(const TWaveFormat& format, const TSoundBytes& data, size_t offset, size_t size, bool loop,
             std::string& problem) override {
    Stop();
    TWaveFormat play = format;
    std::vector<uint8_t> converted;
    unsigned rate = format.SamplesPerSec;
    snd_pcm_t* pcm = OpenPcm(fDevice, SND_PCM_STREAM_PLAYBACK, AlsaFormat(format), format.Channels, rate, problem);
    if (pcm == nullptr || rate != format.SamplesPerSec) {
      // Fall back to 16-bit samples at a rate the device takes.
      if (pcm != nullptr) snd_pcm_close(pcm);
      rate = format.SamplesPerSec;
      pcm = OpenPcm(fDevice, SND_PCM_STREAM_PLAYBACK, SND_PCM_FORMAT_S16_LE, format.Channels, rate, problem);
      if (pcm == nullptr) return false;
      if (rate < MinWaveRate || rate > MaxWaveRate) {
        snd_pcm_close(pcm);
        problem = "the sound device offers no usable rate for " + std::to_string(format.SamplesPerSec) + " Hz";
        return false;
      }
      std::vector<float> samples = DecodeSamples(format, data->data() + offset, size);
      converted = EncodePcm16(Resample(samples, format.Channels, format.SamplesPerSec, rate));
      play = TWaveFormat::Make(WAVE_FORMAT_PCM, format.Channels, rate, 16);
    }
    fWorker.Pcm = pcm;
    fWorker.StopAsked = false;
    fDone = false;
    fWorker.Thread = std::thread([this, play, data, offset, size, loop, converted = std::move(converted)] {
      snd_pcm_t* out = fWorker.Pcm;
      const uint8_t* bytes = converted.empty() ? data->data() + offset : converted.data();
      const size_t length = converted.empty() ? size : converted.size();
      const size_t frames = length / play.BlockAlign;
      bool failed = false;
      do {
        size_t done = 0;
        while (done < frames && !fWorker.StopAsked && !failed) {
          snd_pcm_wait(out, 50);
          size_t chunk = std::min<size_t>(frames - done, 1024);
          snd_pcm_sframes_t n = snd_pcm_writei(out, bytes + done * play.BlockAlign, chunk);
          if (n == -EAGAIN) continue;
          if (n == -EPIPE || n == -ESTRPIPE) {
            if (snd_pcm_recover(out, static_cast<int>(n), 1) < 0) failed = true;
            continue;
          }
          if (n < 0) failed = true;
          else done += static_cast<size_t>(n);
        }
      } while (loop && !fWorker.StopAsked && !failed);
      if (fWorker.StopAsked || failed) {
        snd_pcm_drop(out);
      } else {
        snd_pcm_nonblock(out, 0);
        snd_pcm_drain(out);
      }
      std::lock_guard<std::mutex> lock(fMutex);
      fDone = true;
      fDoneChanged.notify_all();
    });
    return true;
  }

  void Drain() override {
    std::unique_lock<std::mutex> lock(fMutex);
    fDoneChanged.wait(lock, [this] { return fDone; });
  }

  void Stop() override { fWorker.Stop(); }

  void Ended(uint64_t) override {
    if (!fWorker.Running()) return;
    bool done;
    {
      std::lock_guard<std::mutex> lock(fMutex);
      done = fDone;
    }
    if (done) Stop();
  }

private:
  std::string fDevice;
  TPcmWorker fWorker;
  std::mutex fMutex;
  std::condition_variable fDoneChanged;
  bool fDone = true;
};

class TAlsaRecordSource final : public TRecordSource {
public:
  explicit TAlsaRecordSource(std::string device) : fDevice(std::move(device)) {}
  ~TAlsaRecordSource() override { Stop(); }

  bool Start(const TWaveFormat& format, std::string& problem) override {
    Stop();
    unsigned rate = format.SamplesPerSec;
    snd_pcm_t* pcm = OpenPcm(fDevice, SND_PCM_STREAM_CAPTURE, AlsaFormat(format), format.Channels, rate, problem);
    if (pcm == nullptr) return false;
    if (rate != format.SamplesPerSec) {
      problem = "the capture device does not record at " + std::to_string(format.SamplesPerSec) + " Hz";
      snd_pcm_close(pcm);
      return false;
    }
    fFormat = format;
    fBuffer.clear();
    fFirst = 0;
    fEnded = false;
    fWorker.Pcm = pcm;
    fWorker.StopAsked = false;
    snd_pcm_start(pcm);
    fWorker.Thread = std::thread([this] {
      snd_pcm_t* in = fWorker.Pcm;
      std::vector<uint8_t> chunk(1024 * fFormat.BlockAlign);
      while (!fWorker.StopAsked) {
        snd_pcm_wait(in, 50);
        snd_pcm_sframes_t n = snd_pcm_readi(in, chunk.data(), 1024);
        if (n == -EAGAIN) continue;
        if (n == -EPIPE || n == -ESTRPIPE) {
          if (snd_pcm_recover(in, static_cast<int>(n), 1) < 0) break;
          continue;
        }
        if (n < 0) break;
        std::lock_guard<std::mutex> lock(fMutex);
        fBuffer.insert(fBuffer.end(), chunk.begin(), chunk.begin() + n * fFormat.BlockAlign);
        fArrived.notify_all();
      }
      snd_pcm_drop(in);
      std::lock_guard<std::mutex> lock(fMutex);
      fEnded = true;
      fArrived.notify_all();
    });
    return true;
  }

  std::vector<uint8_t> Read(uint64_t firstFrame, size_t frames) override {
    std::unique_lock<std::mutex> lock(fMutex);
    const size_t align = fFormat.BlockAlign;
    // Frames come in order; wait (briefly) for those not yet captured.
    fArrived.wait_for(lock, std::chrono::milliseconds(500), [&] {
      return fEnded || (fFirst + fBuffer.size() / align) >= firstFrame + frames;
    });
    std::vector<uint8_t> out(frames * align, fFormat.BitsPerSample == 8 ? 128 : 0);
    if (firstFrame >= fFirst) {
      size_t from = static_cast<size_t>(firstFrame - fFirst) * align;
      size_t n = std::min(out.size(), fBuffer.size() > from ? fBuffer.size() - from : 0);
      std::copy(fBuffer.begin() + static_cast<ptrdiff_t>(from), fBuffer.begin() + static_cast<ptrdiff_t>(from + n), out.begin());
      // Drop what has been handed out.
      size_t consumed = std::min(fBuffer.size(), from + n);
      fBuffer.erase(fBuffer.begin(), fBuffer.begin() + static_cast<ptrdiff_t>(consumed));
      fFirst += consumed / align;
    }
    return out;
  }

  void Stop() override { fWorker.Stop(); }

private:
  std::string fDevice;
  TPcmWorker fWorker;
  TWaveFormat fFormat;
  std::mutex fMutex;
  std::condition_variable fArrived;
  std::vector<uint8_t> fBuffer;
  uint64_t fFirst = 0;  // frame number of fBuffer's first frame
  bool fEnded = false;  // the worker stopped reading
};

}  // namespace

namespace {

// Whether `device` opens for `stream` (the reason in `problem` when not).
bool DeviceOpens(const std::string& device, snd_pcm_stream_t stream, const char* what, std::string& problem) {
  snd_pcm_t* pcm = nullptr;
  int err = snd_pcm_open(&pcm, DeviceName(device).c_str(), stream, SND_PCM_NONBLOCK);
  if (err < 0) {
    problem = std::string("no ") + what + " device \"" + DeviceName(device) + "\": " + snd_strerror(err);
    return false;
  }
  snd_pcm_close(pcm);
  return true;
}

}  // namespace

std::unique_ptr<TSoundSink> CreateAlsaSink(const std::string& device, std::string& problem) {
  if (!DeviceOpens(device, SND_PCM_STREAM_PLAYBACK, "playback", problem)) return nullptr;
  return std::make_unique<TAlsaSink>(device);
}

std::unique_ptr<TRecordSource> CreateAlsaRecordSource(const std::string& device, std::string& problem) {
  if (!DeviceOpens(device, SND_PCM_STREAM_CAPTURE, "capture", problem)) return nullptr;
  return std::make_unique<TAlsaRecordSource>(device);
}

}  // namespace plat
