// The sound player: the classic sndPlaySound over one process-wide player and
// a sink that takes the PCM stream.
//
// One stream sounds at a time: a new sound stops the one before, also the
// stream of a media device (which then reports the failure). Sinks:
// - TCaptureSink keeps every stream it is given, byte for byte, with its
//   format and its start and stop ticks, and on request writes the latest
//   one to a WAV file (tests and headless runs);
// - the ALSA sink plays on the sound card (see SoundSinkFromEnvironment);
// - TNullSink plays nothing and fails every sound.
// The sink is chosen on first use from the environment: KIV_SOUND = "none",
// "capture", "capture:<file.wav>", "alsa" or "alsa:<device>"; without it a
// headless run (KIV_BACKEND=headless) captures, any other run uses ALSA when
// a playback device opens and none otherwise. SetSoundSink replaces it.
//
// Timing follows the platform clock: an asynchronous sound ends when its
// length has passed; a synchronous one returns after it has played (a real
// device waits for the card; the capture sink moves a virtual clock by the
// sound's length and takes no time on the real clock).
//
// Ownership: the player copies a memory sound when it starts, so the caller
// may change or free its bytes at once; the classic rule (stop a sound before
// its bytes change) is thereby kept by the player itself.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/mm/Wave.h"

namespace plat {

// sndPlaySound flags.
constexpr uint32_t SND_SYNC = 0x0000;
constexpr uint32_t SND_ASYNC = 0x0001;
constexpr uint32_t SND_NODEFAULT = 0x0002;
constexpr uint32_t SND_MEMORY = 0x0004;
constexpr uint32_t SND_LOOP = 0x0008;
constexpr uint32_t SND_NOSTOP = 0x0010;

// A PCM stream handed to a sink: shared, immutable bytes.
using TSoundBytes = std::shared_ptr<const std::vector<uint8_t>>;

// Where the player sends its streams.
class TSoundSink {
public:
  virtual ~TSoundSink() = default;
  // "capture", "alsa", "none".
  virtual std::string Name() const = 0;
  // Starts `size` bytes of `data` from `offset` (whole frames, a playable
  // format). False with `problem` set when the sink cannot play it.
  virtual bool Start(const TWaveFormat& format, const TSoundBytes& data, size_t offset, size_t size, bool loop,
                     std::string& problem) = 0;
  // Blocks until the started stream has played (real devices only).
  virtual void Drain() {}
  // Stops the stream at once (nothing to do when none plays).
  virtual void Stop() = 0;
  // The player saw the stream reach its end at `tick` (a real device has
  // finished by itself by then).
  virtual void Ended(uint64_t tick) {
    (void)tick;
    if (!RealTime()) Stop();
  }
  // True when playing takes real time (a synchronous sound then waits for Drain).
  virtual bool RealTime() const { return false; }
};

// A stream the capture sink was given.
struct TCapturedStream {
  TWaveFormat Format;
  std::vector<uint8_t> Data;
  bool Loop = false;
  uint64_t StartTick = 0;
  uint64_t StopTick = 0;  // 0 while it plays
};

class TCaptureSink : public TSoundSink {
public:
  // With a file name, every stream is also written there as a WAV file.
  explicit TCaptureSink(std::string fileName = {});
  std::string Name() const override { return "capture"; }
  bool Start(const TWaveFormat& format, const TSoundBytes& data, size_t offset, size_t size, bool loop,
             std::string& problem) override;
  void Stop() override;
  void Ended(uint64_t tick) override;

  const std::vector<TCapturedStream>& Streams() const { return fStreams; }
  void Clear() { fStreams.clear(); }
  const std::string& FileName() const { return fFileName; }

private:
  std::string fFileName;
  std::vector<TCapturedStream> fStreams;
  bool fPlaying = false;
};

class TNullSink : public TSoundSink {
public:
  std::string Name() const override { return "none"; }
  bool Start(const TWaveFormat&, const TSoundBytes&, size_t, size_t, bool, std::string& problem) override {
    problem = "no sound output device";
    return false;
  }
  void Stop() override {}
};

// An ALSA sink on `device` ("default" when empty), or nullptr when ALSA is
// not built in or no playback device opens (the reason in `problem`).
std::unique_ptr<TSoundSink> CreateAlsaSink(const std::string& device, std::string& problem);
// The sink the environment asks for (see the note above).
std::unique_ptr<TSoundSink> SoundSinkFromEnvironment();

// One call of the player, as recorded for tests.
struct TSoundCall {
  std::string FileName;        // a file sound (as given)
  std::vector<uint8_t> Bytes;  // a memory sound (the bytes given)
  uint32_t Flags = 0;
  bool Result = false;
  std::string Problem;  // why it failed or why the default sound was used
  uint64_t StartTick = 0;
  uint64_t StopTick = 0;  // 0 while it plays
};

class TSoundPlayer {
public:
  TSoundPlayer();
  ~TSoundPlayer();
  TSoundPlayer(const TSoundPlayer&) = delete;
  TSoundPlayer& operator=(const TSoundPlayer&) = delete;

  // sndPlaySound with the size of a memory image known.
  bool PlaySound(const char* name, const void* image, size_t imageSize, uint32_t flags);
  // Plays a checked sound, or `size` bytes of its data from `offset` (cut to
  // whole frames); returns the id of the stream, 0 on failure (see
  // LastProblem). Used by the wave audio device.
  uint64_t PlayStream(const TWaveFormat& format, const TSoundBytes& data, size_t offset, size_t size, bool async,
                      bool loop);
  // Stops whatever plays.
  void Stop();
  // Stops stream `id` when it is the one that plays.
  void StopStream(uint64_t id);
  // True while an asynchronous sound still sounds.
  bool Playing();
  // The id of the stream that sounds (0 when none).
  uint64_t CurrentStream();
  const std::string& LastProblem() const { return fLastProblem; }

  // The sink (created from the environment on first use).
  TSoundSink& Sink();
  // Replaces the sink (stops what plays); nullptr = from the environment again.
  void SetSink(std::unique_ptr<TSoundSink> sink);

  // Recording of calls for tests (off by default).
  void SetRecordCalls(bool on);
  const std::vector<TSoundCall>& Calls();
  void ClearCalls() { fCalls.clear(); }

private:
  struct Current {
    uint64_t Id = 0;
    uint64_t StartTick = 0;
    uint64_t LengthMs = 0;
    bool Loop = false;
    int CallIndex = -1;
    bool FromCall = false;  // started by PlaySound (not by a media device)
  };
  void Finish();
  void UpdateEnded();
  bool Fail(TSoundCall* call, const std::string& problem);

  std::unique_ptr<TSoundSink> fSink;
  Current fCurrent;
  uint64_t fNextId = 1;
  std::string fLastProblem;
  bool fRecord = false;
  std::vector<TSoundCall> fCalls;
};

// The process-wide player.
TSoundPlayer& SoundPlayer();
// Replaces the player's sink; returns the capture sink it installs for the
// common test case.
TCaptureSink& UseCaptureSink(const std::string& fileName = {});
void SetSoundSink(std::unique_ptr<TSoundSink> sink);

// The classic call: `nameOrImage` names a WAV file, or with SND_MEMORY points
// to a WAV image whose size is read from its RIFF header (use the sized
// overload where the size is known). A null name stops the sound an earlier
// call started (a media device's playback goes on). Without
// SND_NODEFAULT a sound that cannot be played is replaced by the default
// sound. True when a sound was played.
bool sndPlaySound(const char* nameOrImage, uint32_t flags);
bool sndPlaySound(const void* image, size_t size, uint32_t flags);

}  // namespace plat
