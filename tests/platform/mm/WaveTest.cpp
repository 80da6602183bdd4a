// WAV reading, writing and sample conversion.
#include <gtest/gtest.h>

#include <cstring>

#include "MMTestData.h"
#include "platform/core/Exceptions.h"
#include "support/TestSupport.h"

namespace mmtest {
namespace {

std::string ReadProblem(const std::vector<uint8_t>& bytes) {
  return Refusal([&] { ReadWave(bytes.data(), bytes.size()); });
}

TEST(WaveTest, EveryPlayableEncodingReadsBackItsFormatAndData) {
  struct Case {
    uint16_t tag, channels, bits;
    uint32_t rate;
  } cases[] = {
      {WAVE_FORMAT_PCM, 1, 8, 11025},       {WAVE_FORMAT_PCM, 2, 16, 44100},  {WAVE_FORMAT_PCM, 6, 24, 48000},
      {WAVE_FORMAT_PCM, 8, 32, 96000},      {WAVE_FORMAT_IEEE_FLOAT, 2, 32, 48000},
      {WAVE_FORMAT_IEEE_FLOAT, 1, 64, 8000}, {WAVE_FORMAT_MULAW, 1, 8, 8000}, {WAVE_FORMAT_ALAW, 2, 8, 8000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.tag) + "/" + std::to_string(c.channels) + "/" + std::to_string(c.bits));
    TWaveFormat f = TWaveFormat::Make(c.tag, c.channels, c.rate, c.bits);
    // 101 frames gives odd-length data for 8-bit mono, which brings the pad byte into play.
    std::vector<uint8_t> pcm = Pattern(f, 101);
    // Two identical temporary images are built; each lives until the end of the statement.
    TWaveSound sound = ReadWave(WavImage(f, pcm).data(), WavImage(f, pcm).size());
    EXPECT_EQ(sound.Format, f);
    EXPECT_EQ(sound.Data, pcm);
    // The library's own writer gives the same sound back.
    std::vector<uint8_t> written = WriteWave(f, pcm.data(), pcm.size());
    TWaveSound again = ReadWave(written.data(), written.size());
    EXPECT_EQ(again.Format, f);
    EXPECT_EQ(again.Data, pcm);
  }
}

TEST(WaveTest, ExtensibleFormatAndExtraChunksAreRead) {
  TWaveFormat f = TWaveFormat::Make(WAVE_FORMAT_PCM, 2, 22050, 16);
  std::vector<uint8_t> pcm = Pattern(f, 10);
  std::vector<uint8_t> out;
  PutId(out, "RIFF");
  Put32(out, 0);  // filled below
  PutId(out, "WAVE");
  // 'INFO' plus 'x' is 5 bytes, and the trailing 0 pads it to 6.
  PutId(out, "LIST");  // a chunk before the format, odd-sized with its pad byte
  Put32(out, 5);
  out.insert(out.end(), {'I', 'N', 'F', 'O', 'x', 0});
  PutId(out, "fmt ");
  // 16 basic bytes, 2 for the extra size and the 22 extra bytes make 40.
  Put32(out, 40);
  Put16(out, WAVE_FORMAT_EXTENSIBLE);
  Put16(out, 2);
  Put32(out, 22050);
  // Two channels of 2 bytes give the block alignment of 4 and the byte rate of 22050 * 4.
  Put32(out, 22050 * 4);
  Put16(out, 4);
  Put16(out, 16);
  Put16(out, 22);  // extra size
  Put16(out, 16);  // valid bits
  Put32(out, 3);   // channel mask
  // The sub-format's first two bytes carry the PCM tag; the other 14 bytes of the 16-byte
  // sub-format follow.
  Put16(out, WAVE_FORMAT_PCM);
  out.insert(out.end(), {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71});
  PutId(out, "data");
  // 10 frames of 4 bytes make 40; the 43 declared leave 3 bytes, less than a frame. The 0 written
  // after them is the pad for the odd size.
  Put32(out, static_cast<uint32_t>(pcm.size() + 3));  // a partial frame at the end is dropped
  out.insert(out.end(), pcm.begin(), pcm.end());
  out.insert(out.end(), {9, 9, 9, 0});
  // The RIFF size covers everything after its 8-byte header.
  uint32_t riffSize = static_cast<uint32_t>(out.size() - 8);
  std::memcpy(&out[4], &riffSize, 4);
  TWaveSound sound = ReadWave(out.data(), out.size());
  // The extensible format with a PCM sub-format reads back as plain PCM.
  EXPECT_EQ(sound.Format, f);
  EXPECT_EQ(sound.Data, pcm);
}

TEST(WaveTest, BadInputIsRefusedNamingTheProblem) {
  TWaveFormat f = TWaveFormat::Make(WAVE_FORMAT_PCM, 1, 8000, 16);
  // A 44-byte header and 50 frames of 2 bytes. The offsets used below follow from that layout: 4
  // is the RIFF size, 20 the tag, 22 the channels, 24 the rate, 32 the block alignment, 34 the
  // bits, 36 'data' and 40 its size.
  std::vector<uint8_t> good = WavImage(f, Pattern(f, 50));
  // Overwrites width bytes at the offset; 2-byte header fields use a width of 2.
  auto with = [&](size_t offset, uint32_t value, int width = 4) {
    std::vector<uint8_t> b = good;
    std::memcpy(&b[offset], &value, static_cast<size_t>(width));
    return b;
  };
  std::vector<uint8_t> noData;
  PutId(noData, "RIFF");
  Put32(noData, 4 + 24);
  PutId(noData, "WAVE");
  // Bytes 12 to 35 are the 'fmt ' chunk alone: an 8-byte header and 16 bytes of data.
  noData.insert(noData.end(), good.begin() + 12, good.begin() + 36);
  std::vector<uint8_t> noFmt;
  PutId(noFmt, "RIFF");
  Put32(noFmt, 4 + 8 + 100);
  PutId(noFmt, "WAVE");
  // From offset 36: the 'data' chunk with its 8-byte header and 100 bytes.
  noFmt.insert(noFmt.end(), good.begin() + 36, good.end());
  std::string text = "this is not a wave file at all";
  std::vector<uint8_t> avi = good;
  std::memcpy(&avi[8], "AVI ", 4);
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* problem;
  } cases[] = {
      {"text", std::vector<uint8_t>(text.begin(), text.end()), "does not start with a RIFF header"},
      {"too short", std::vector<uint8_t>(good.begin(), good.begin() + 10), "too few for a RIFF header"},
      {"truncated", std::vector<uint8_t>(good.begin(), good.end() - 20), "'RIFF' at offset 0 claims"},
      {"data past the end", with(40, 5000), "'data' at offset 36 claims 5000"},
      {"zero channels", with(22, 0, 2), "zero channels"},
      {"nine channels", with(22, 9, 2), "9 channels"},
      {"zero rate", with(24, 0), "absurd sample rate of 0 Hz"},
      {"absurd rate", with(24, 4000000000u), "absurd sample rate"},
      {"12-bit samples", with(34, 12, 2), "12 bits"},
      {"compressed", with(20, 2, 2), "format tag 2"},
      {"block alignment", with(32, 3, 2), "block alignment of 3 bytes"},
      {"no data chunk", noData, "no 'data' chunk"},
      {"no format chunk", noFmt, "no 'fmt ' chunk"},
      {"other form", avi, "not 'WAVE'"},
  };
  for (const Case& c : cases) {
    std::string problem = ReadProblem(c.bytes);
    EXPECT_NE(problem.find(c.problem), std::string::npos) << c.name << ": " << problem;
    // Every refusal starts with the same prefix, followed by the specific problem.
    EXPECT_EQ(problem.find("Invalid WAV data"), 0u) << c.name;
  }
}

TEST(WaveTest, SavingToAnUnwritablePlaceRaisesAndLeavesNothing) {
  TWaveFormat f = TWaveFormat::Make(WAVE_FORMAT_PCM, 1, 8000, 8);
  std::vector<uint8_t> pcm = Pattern(f, 8);
  EXPECT_THROW(SaveWaveFile("/nonexistent-dir/out.wav", f, pcm.data(), pcm.size()), EFCreateError);
  std::string dirAsFile = kivtest::TestPath("sub");
  kivtest::WriteFile(dirAsFile, "x");
  // A path that goes through a regular file as if it were a directory fails the same way as a
  // missing directory.
  EXPECT_THROW(SaveWaveFile(dirAsFile + "/out.wav", f, pcm.data(), pcm.size()), EFCreateError);
  std::string path = kivtest::TestPath("out.wav");
  SaveWaveFile(path, f, pcm.data(), pcm.size());
  EXPECT_EQ(ReadWaveFile(path).Data, pcm);
}

TEST(WaveTest, CompandedSamplesDecode) {
  // Known G.711 code points.
  struct Case {
    uint8_t code;
    int16_t mu, a;
  } cases[] = {{0xFF, 0, 848},        {0x7F, 0, -848},     {0x00, -32124, -5504},
                 {0x80, 32124, 5504}, {0xD5, 716, 8},      {0x55, -716, -8},    {0x2A, -5372, -32256}};
  for (const Case& c : cases) {
    EXPECT_EQ(MuLawToPcm16(c.code), c.mu) << int(c.code);
    EXPECT_EQ(ALawToPcm16(c.code), c.a) << int(c.code);
  }
  TWaveSound mu;
  mu.Format = TWaveFormat::Make(WAVE_FORMAT_MULAW, 1, 8000, 8);
  mu.Data = {0x00, 0xFF, 0x80};
  // 8-bit codes become 16-bit PCM with the same rate and channel count, so 3 codes give 6 bytes.
  TWaveSound pcm = DecodeCompanded(mu);
  EXPECT_EQ(pcm.Format, TWaveFormat::Make(WAVE_FORMAT_PCM, 1, 8000, 16));
  std::vector<uint8_t> expected;
  for (int16_t v : {int16_t(-32124), int16_t(0), int16_t(32124)}) Put16(expected, static_cast<uint16_t>(v));
  EXPECT_EQ(pcm.Data, expected);
}

TEST(WaveTest, SamplesConvertAndResample) {
  TWaveFormat f8 = TWaveFormat::Make(WAVE_FORMAT_PCM, 1, 8000, 8);
  std::vector<uint8_t> bytes = {0, 128, 255};
  // 8-bit PCM is unsigned around 128: 0 maps to -1.0 and 128 to 0.
  std::vector<float> s = DecodeSamples(f8, bytes.data(), bytes.size());
  ASSERT_EQ(s.size(), 3u);
  EXPECT_FLOAT_EQ(s[0], -1.0f);
  EXPECT_FLOAT_EQ(s[1], 0.0f);
  TWaveFormat f24 = TWaveFormat::Make(WAVE_FORMAT_PCM, 1, 8000, 24);
  // Little-endian signed 24-bit: 0x800000 is -8388608, and divided by 8388608 that gives -1.0.
  // 0x400000 gives 0.5.
  std::vector<uint8_t> b24 = {0x00, 0x00, 0x80, 0x00, 0x00, 0x40};  // -1.0 and 0.5
  s = DecodeSamples(f24, b24.data(), b24.size());
  EXPECT_FLOAT_EQ(s[0], -1.0f);
  EXPECT_FLOAT_EQ(s[1], 0.5f);
  // 0.5 * 32768 = 16384, or 0x4000. -2.0 is clamped to -32767, or 0x8001, not to -32768.
  EXPECT_EQ(EncodePcm16({0.5f, -2.0f}), (std::vector<uint8_t>{0x00, 0x40, 0x01, 0x80}));
  // Stereo ramp resampled from 4 to 8 frames per second keeps channels apart.
  std::vector<float> ramp = {0, 10, 1, 11, 2, 12, 3, 13};
  // Four stereo frames become 8, so there are 16 values. Frame 1 lies halfway between input frames
  // 0 and 1, giving 0.5 and 10.5. Frame 7 would fall at input frame 3.5 and holds the last value,
  // 3.
  std::vector<float> up = Resample(ramp, 2, 4, 8);
  ASSERT_EQ(up.size(), 16u);
  EXPECT_FLOAT_EQ(up[2], 0.5f);
  EXPECT_FLOAT_EQ(up[3], 10.5f);
  EXPECT_FLOAT_EQ(up[14], 3.0f);
}

}  // namespace
}  // namespace mmtest
