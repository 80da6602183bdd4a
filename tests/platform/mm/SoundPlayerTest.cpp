// The sound player through the capture sink: what reaches the sink, timing on
// the virtual clock, ownership of memory sounds, and refusals.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "MMTestSupport.h"
#include "support/TestSupport.h"

namespace mmtest {
namespace {

using SoundPlayerTest = MMTest;

TEST_F(SoundPlayerTest, MemoryAndFileSoundsReachTheSinkByteForByte) {
  TWaveFormat f = TWaveFormat::Make(WAVE_FORMAT_PCM, 2, 8000, 16);
  // 4000 frames at 8000 Hz is half a second.
  std::vector<uint8_t> pcm = Pattern(f, 4000);  // 500 ms
  std::vector<uint8_t> image = WavImage(f, pcm);
  std::string path = WriteTestFile("ding.wav", image);

  uint64_t start = Now();
  EXPECT_TRUE(sndPlaySound(image.data(), image.size(), SND_SYNC | SND_NODEFAULT));
  // Time here is the fixture's virtual clock; a synchronous play moves it forward by the sound's
  // length.
  EXPECT_EQ(Now(), start + 500) << "a synchronous sound takes its length on the clock";
  EXPECT_TRUE(sndPlaySound(path.c_str(), SND_ASYNC | SND_NODEFAULT));
  EXPECT_EQ(Now(), start + 500) << "an asynchronous one returns at once";
  EXPECT_TRUE(SoundPlayer().Playing());
  Advance(499);
  EXPECT_TRUE(SoundPlayer().Playing());
  // The sound ends exactly at 500 ms, not one tick early.
  Advance(1);
  EXPECT_FALSE(SoundPlayer().Playing());

  ASSERT_EQ(fSink->Streams().size(), 2u);
  for (const TCapturedStream& s : fSink->Streams()) {
    EXPECT_EQ(s.Format, f);
    EXPECT_EQ(s.Data, pcm);
  }
  const std::vector<TSoundCall>& calls = SoundPlayer().Calls();
  ASSERT_EQ(calls.size(), 2u);
  // The recorded flags show that SND_SYNC adds no bit and that the call with a size records
  // SND_MEMORY.
  EXPECT_EQ(calls[0].Flags, SND_NODEFAULT | SND_MEMORY);
  EXPECT_EQ(calls[0].Bytes, image);
  EXPECT_EQ(calls[0].StartTick, start);
  EXPECT_EQ(calls[0].StopTick, start + 500);
  EXPECT_EQ(calls[1].FileName, path);
  EXPECT_EQ(calls[1].Flags, SND_ASYNC | SND_NODEFAULT);
  // The second sound starts where the first ended and runs another 500 ms.
  EXPECT_EQ(calls[1].StartTick, start + 500);
  EXPECT_EQ(calls[1].StopTick, start + 1000);
}

TEST_F(SoundPlayerTest, ClassicMemoryCallTakesTheSizeFromTheRiffHeader) {
  TWaveFormat f = TWaveFormat::Make(WAVE_FORMAT_PCM, 1, 8000, 8);
  std::vector<uint8_t> pcm = Pattern(f, 80);
  std::vector<uint8_t> image = WavImage(f, pcm);
  image.insert(image.end(), 64, 0xEE);  // bytes after the image are not part of it
  // With no size given, the length comes from the RIFF header as its size field plus 8, so the 64
  // trailing bytes are left out.
  EXPECT_TRUE(sndPlaySound(reinterpret_cast<const char*>(image.data()), SND_MEMORY | SND_NODEFAULT));
  ASSERT_EQ(fSink->Streams().size(), 1u);
  EXPECT_EQ(fSink->Streams()[0].Data, pcm);
  EXPECT_EQ(SoundPlayer().Calls().back().Bytes.size(), image.size() - 64);
  const char notRiff[] = "JUNKJUNK";
  // Not starting with 'RIFF', the block gives no size to read and is refused.
  EXPECT_FALSE(sndPlaySound(notRiff, SND_MEMORY | SND_NODEFAULT));
}

TEST_F(SoundPlayerTest, AsynchronousMemorySoundOutlivesTheCallersBuffer) {
  TWaveFormat f = TWaveFormat::Make(WAVE_FORMAT_PCM, 1, 11025, 16);
  // 11025 frames at 11025 Hz is one second.
  std::vector<uint8_t> pcm = Pattern(f, 11025);
  std::vector<uint8_t> image = WavImage(f, pcm);
  // Freed while it plays: the player must never read the freed bytes.
  auto* buffer = new uint8_t[image.size()];
  std::memcpy(buffer, image.data(), image.size());
  EXPECT_TRUE(sndPlaySound(buffer, image.size(), SND_ASYNC | SND_NODEFAULT));
  // Zeroing before freeing makes any later read of the caller's bytes show up as wrong data in the
  // capture checked below.
  std::memset(buffer, 0, image.size());
  delete[] buffer;
  Advance(300);
  EXPECT_TRUE(SoundPlayer().Playing());
  // Stopped, then the next buffer freed at once.
  EXPECT_TRUE(sndPlaySound(nullptr, SND_ASYNC));
  EXPECT_FALSE(SoundPlayer().Playing());
  auto copy = std::make_unique<std::vector<uint8_t>>(image);
  EXPECT_TRUE(sndPlaySound(copy->data(), copy->size(), SND_ASYNC | SND_LOOP | SND_NODEFAULT));
  copy.reset();
  Advance(5000);
  EXPECT_TRUE(SoundPlayer().Playing()) << "a looping sound plays on past its length";
  uint64_t stopAt = Now();
  // Stopping through the player records the stop tick in the looping call but adds no call, which
  // is why three calls remain.
  SoundPlayer().Stop();

  ASSERT_EQ(fSink->Streams().size(), 2u);
  EXPECT_EQ(fSink->Streams()[0].Data, pcm);
  // The fixture clock stands at 10000 here, so 10300 is 300 ms in.
  EXPECT_EQ(fSink->Streams()[0].StopTick, 10300u);
  EXPECT_TRUE(fSink->Streams()[1].Loop);
  EXPECT_EQ(fSink->Streams()[1].Data, pcm);
  const auto& calls = SoundPlayer().Calls();
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0].StopTick, 10300u) << "stopped after 300 ms";
  EXPECT_TRUE(calls[1].Result) << "the stop call";
  EXPECT_EQ(calls[2].StopTick, stopAt);
}

TEST_F(SoundPlayerTest, ANewSoundEndsThePreviousOne) {
  TWaveFormat f = TWaveFormat::Make(WAVE_FORMAT_PCM, 1, 8000, 8);
  // a lasts one second and b lasts 100 ms.
  std::vector<uint8_t> a = WavImage(f, Pattern(f, 8000));
  std::vector<uint8_t> b = WavImage(f, Pattern(f, 800));
  sndPlaySound(a.data(), a.size(), SND_ASYNC | SND_NODEFAULT);
  Advance(250);
  // The refused call is recorded with Result false, and a keeps playing until the next call
  // replaces it at 10250.
  EXPECT_FALSE(sndPlaySound(b.data(), b.size(), SND_ASYNC | SND_NOSTOP | SND_NODEFAULT))
      << "SND_NOSTOP does not interrupt a playing sound";
  sndPlaySound(b.data(), b.size(), SND_ASYNC | SND_NODEFAULT);
  const auto& calls = SoundPlayer().Calls();
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0].StopTick, 10250u);
  EXPECT_FALSE(calls[1].Result);
  // A StopTick of 0 marks a sound still playing.
  EXPECT_EQ(calls[2].StopTick, 0u) << "still playing";
  Advance(100);
  EXPECT_EQ(SoundPlayer().Calls()[2].StopTick, 10350u);
}

TEST_F(SoundPlayerTest, CompandedSoundsAreDecodedForTheSink) {
  TWaveFormat mu = TWaveFormat::Make(WAVE_FORMAT_MULAW, 1, 8000, 8);
  std::vector<uint8_t> codes = {0x00, 0xFF, 0x80, 0x2A};
  std::vector<uint8_t> image = WavImage(mu, codes);
  ASSERT_TRUE(sndPlaySound(image.data(), image.size(), SND_SYNC | SND_NODEFAULT));
  ASSERT_EQ(fSink->Streams().size(), 1u);
  // 8-bit mu-law reaches the sink as 16-bit PCM at the same rate and channel count, two bytes per
  // code.
  EXPECT_EQ(fSink->Streams()[0].Format, TWaveFormat::Make(WAVE_FORMAT_PCM, 1, 8000, 16));
  std::vector<uint8_t> expected;
  for (uint8_t c : codes) Put16(expected, static_cast<uint16_t>(MuLawToPcm16(c)));
  EXPECT_EQ(fSink->Streams()[0].Data, expected);
}

TEST_F(SoundPlayerTest, BadSoundsPlayNothingOrTheDefault) {
  TWaveFormat f = TWaveFormat::Make(WAVE_FORMAT_PCM, 1, 8000, 8);
  std::vector<uint8_t> image = WavImage(f, Pattern(f, 100));
  // Offset 22 is the channel count in the 44-byte header WavImage writes.
  image[22] = 0;  // zero channels
  EXPECT_FALSE(sndPlaySound(image.data(), image.size(), SND_ASYNC | SND_NODEFAULT));
  EXPECT_FALSE(sndPlaySound(kivtest::TestPath("missing.wav").c_str(), SND_SYNC | SND_NODEFAULT));
  // 10 frames of 8-bit mono plus the 44-byte header make 54 bytes. The temporary image lives to
  // the end of the full expression.
  EXPECT_FALSE(sndPlaySound(WavImage(f, Pattern(f, 10)).data(), 54, SND_SYNC | SND_LOOP | SND_NODEFAULT))
      << "a looping sound must be asynchronous";
  EXPECT_TRUE(fSink->Streams().empty());
  const auto& calls = SoundPlayer().Calls();
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_NE(calls[0].Problem.find("zero channels"), std::string::npos) << calls[0].Problem;
  EXPECT_NE(calls[1].Problem.find("missing.wav"), std::string::npos) << calls[1].Problem;

  // Without SND_NODEFAULT the default sound stands in, and the record says why.
  EXPECT_TRUE(sndPlaySound(kivtest::TestPath("missing.wav").c_str(), SND_SYNC));
  ASSERT_EQ(fSink->Streams().size(), 1u);
  EXPECT_FALSE(fSink->Streams()[0].Data.empty());
  EXPECT_NE(SoundPlayer().Calls().back().Problem.find("default sound"), std::string::npos);

  // No output at all: every sound fails.
  SetSoundSink(std::make_unique<TNullSink>());
  std::vector<uint8_t> good = WavImage(f, Pattern(f, 100));
  EXPECT_FALSE(sndPlaySound(good.data(), good.size(), SND_SYNC));
  EXPECT_EQ(SoundPlayer().Calls().back().Problem, "no sound output device");
}

TEST_F(SoundPlayerTest, CaptureSinkWritesTheStreamToAFile) {
  std::string path = kivtest::TestPath("captured.wav");
  TCaptureSink& sink = UseCaptureSink(path);
  TWaveFormat f = TWaveFormat::Make(WAVE_FORMAT_IEEE_FLOAT, 2, 48000, 32);
  std::vector<uint8_t> pcm = Pattern(f, 480);
  std::vector<uint8_t> image = WavImage(f, pcm);
  ASSERT_TRUE(sndPlaySound(image.data(), image.size(), SND_ASYNC | SND_NODEFAULT));
  // The file is read back right after an asynchronous call with no clock advance, so the capture
  // sink has written it by the time sndPlaySound returns.
  EXPECT_EQ(sink.Streams().size(), 1u);
  TWaveSound written = ReadWaveFile(path);
  EXPECT_EQ(written.Format, f);
  EXPECT_EQ(written.Data, pcm);
}

}  // namespace
}  // namespace mmtest
