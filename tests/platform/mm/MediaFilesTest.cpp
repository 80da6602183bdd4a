// The MIDI and AVI readers: timing from real files made here, and refusals.
#include <gtest/gtest.h>

#include "MMTestData.h"
#include "platform/mm/MediaFiles.h"

namespace mmtest {
namespace {

// Writes the value most significant byte first, the order MIDI chunk lengths use: 0x00000010
// becomes {0, 0, 0, 0x10}.
std::vector<uint8_t> Be32(uint32_t v) {
  return {static_cast<uint8_t>(v >> 24), static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)};
}

// A one-track file from raw track bytes.
std::vector<uint8_t> MidiWithTrack(const std::vector<uint8_t>& track, uint16_t division = 96) {
  // Format 0 with one track, after a header length of 6. The division follows as two big-endian
  // bytes, so the header is 14 bytes and the track length sits at bytes 18 to 21.
  std::vector<uint8_t> out = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1};
  out.push_back(static_cast<uint8_t>(division >> 8));
  out.push_back(static_cast<uint8_t>(division));
  out.insert(out.end(), {'M', 'T', 'r', 'k'});
  std::vector<uint8_t> size = Be32(static_cast<uint32_t>(track.size()));
  out.insert(out.end(), size.begin(), size.end());
  out.insert(out.end(), track.begin(), track.end());
  return out;
}

// Gives the text that Refusal collects when ReadMidiInfo rejects these bytes, so tests can look
// for a phrase in it.
std::string MidiProblem(const std::vector<uint8_t>& bytes) {
  return Refusal([&] { ReadMidiInfo(bytes.data(), bytes.size()); });
}

TEST(MediaFilesTest, MidiLengthFollowsTheTempoMapOfAllTracks) {
  // Two tracks at 120 bpm: a half note and a whole note.
  std::vector<uint8_t> file = WriteMidiFile(480, 500000, {960, 1920});
  // 480 ticks per quarter at 500000 µs per quarter (120 bpm). 960 ticks are two quarters, 1000 ms,
  // and 1920 ticks are 2000 ms. The file's length is its longest track.
  TMidiInfo info = ReadMidiInfo(file.data(), file.size());
  EXPECT_EQ(info.FileFormat, 1);
  EXPECT_EQ(info.TempoBpm(), 120u);
  EXPECT_EQ(info.LengthMs, 2000u);
  EXPECT_EQ(info.TrackLengthsMs, (std::vector<uint64_t>{1000, 2000}));

  // One quarter at 120 bpm, then the tempo halves (60 bpm) for another
  // quarter; a long delta (two-byte number) and running status on the way.
  std::vector<uint8_t> track = {0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20,  // 500000
                                0x00, 0x90, 60,   100,                     // note on
                                0x60, 0xFF, 0x51, 0x03, 0x0F, 0x42, 0x40,  // at 96: 1000000
                                0x00, 64,   100,                           // running status
                                0x81, 0x40, 60,   0,                       // 192 ticks later
                                0x00, 0xF0, 0x02, 0x01, 0xF7,              // system exclusive
                                0x00, 0xFF, 0x2F, 0x00};
  std::vector<uint8_t> tempoChange = MidiWithTrack(track);
  // Division 96 by default. The first 96 ticks at 500000 µs take 500 ms. The delta 0x81 0x40 reads
  // as 1*128 + 64 = 192 ticks, two quarters at 1000000 µs, 2000 ms.
  info = ReadMidiInfo(tempoChange.data(), tempoChange.size());
  EXPECT_EQ(info.LengthMs, 500u + 2000u);
  // The tempo reported is the first one in the file, not the one in force at the end.
  EXPECT_EQ(info.TempoBpm(), 120u);

  // The same data wrapped in a RIFF 'RMID' form.
  std::vector<uint8_t> rmid;
  PutId(rmid, "RIFF");
  // The RIFF size counts the 'RMID' form type (4), the 'data' chunk header (8) and the MIDI bytes.
  Put32(rmid, static_cast<uint32_t>(4 + 8 + tempoChange.size()));
  PutId(rmid, "RMID");
  PutId(rmid, "data");
  Put32(rmid, static_cast<uint32_t>(tempoChange.size()));
  rmid.insert(rmid.end(), tempoChange.begin(), tempoChange.end());
  // The same 2500 ms as the bare file, so the reader finds the MIDI bytes inside the 'data' chunk.
  EXPECT_EQ(ReadMidiInfo(rmid.data(), rmid.size()).LengthMs, 2500u);
}

TEST(MediaFilesTest, BadMidiIsRefused) {
  std::vector<uint8_t> good = WriteMidiFile(96, 500000, {96});
  std::vector<uint8_t> longTrack = good;
  // In the 14-byte header layout, byte 21 is the low byte of the track length.
  longTrack[21] = 0x7F;  // the track claims far more bytes than follow
  std::vector<uint8_t> zeroDivision = good;
  // Bytes 12 and 13 hold the division.
  zeroDivision[12] = zeroDivision[13] = 0;
  std::vector<uint8_t> twoTracks = good;
  // Byte 11 is the low byte of the track count; two are now claimed, but only one track chunk
  // follows.
  twoTracks[11] = 2;
  // In "endless number" each of the first four bytes sets the continuation bit, so the delta would
  // need a fifth byte. In "status missing" a delta is followed by no event at all.
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* problem;
  } cases[] = {
      {"not MIDI", {'R', 'I', 'F', 'X', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, "'MThd'"},
      {"track past the end", longTrack, "claims"},
      {"zero division", zeroDivision, "division is zero"},
      {"missing track", twoTracks, "track 2 of 2 is missing"},
      {"running status first", MidiWithTrack({0x00, 60, 100}), "running status"},
      {"event cut off", MidiWithTrack({0x00, 0x90, 60}), "runs past the end"},
      {"status missing", MidiWithTrack({0x00}), "ends in the middle"},
      {"meta length past the track", MidiWithTrack({0x00, 0xFF, 0x01, 0x7F, 'a'}), "runs past the end"},
      {"endless number", MidiWithTrack({0xFF, 0xFF, 0xFF, 0xFF, 0x7F}), "more than 4 bytes"},
      {"zero tempo", MidiWithTrack({0x00, 0xFF, 0x51, 0x03, 0, 0, 0}), "tempo of zero"},
  };
  for (const Case& c : cases) {
    std::string problem = MidiProblem(c.bytes);
    // Each problem is matched as a substring, so the rest of a message may change without breaking
    // the test.
    EXPECT_NE(problem.find(c.problem), std::string::npos) << c.name << ": " << problem;
  }
}

TEST(MediaFilesTest, AviMainHeaderGivesFramesRateAndSize) {
  // 40000 µs per frame is 25 frames a second, so 50 frames last 2000 ms.
  std::vector<uint8_t> file = WriteAviFile(40000, 50, 8, 6);
  TAviInfo info = ReadAviInfo(file.data(), file.size());
  EXPECT_EQ(info.MicroSecPerFrame, 40000u);
  EXPECT_EQ(info.TotalFrames, 50u);
  EXPECT_EQ(info.Width, 8u);
  EXPECT_EQ(info.Height, 6u);
  EXPECT_EQ(info.Streams, 1u);
  EXPECT_EQ(info.LengthMs(), 2000u);

  auto problem = [](const std::vector<uint8_t>& bytes) {
    return Refusal([&] { ReadAviInfo(bytes.data(), bytes.size()); });
  };
  // Cutting the file to 100 bytes leaves the RIFF size claiming more than is there.
  std::vector<uint8_t> truncated(file.begin(), file.begin() + 100);
  EXPECT_NE(problem(truncated).find("claims"), std::string::npos) << problem(truncated);
  std::vector<uint8_t> zeroRate = file;
  // avih data starts at 32: RIFF(12) + LIST header and type (12) + chunk header (8).
  zeroRate[32] = zeroRate[33] = zeroRate[34] = zeroRate[35] = 0;
  EXPECT_NE(problem(zeroRate).find("absurd frame duration"), std::string::npos) << problem(zeroRate);
  // A well-formed RIFF whose form type is 'WAVE', so only the form type check can refuse it.
  std::vector<uint8_t> wave = WavImage(TWaveFormat::Make(WAVE_FORMAT_PCM, 1, 8000, 8), {1, 2});
  EXPECT_NE(problem(wave).find("not 'AVI '"), std::string::npos) << problem(wave);
}

}  // namespace
}  // namespace mmtest
