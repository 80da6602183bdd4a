// The string interface: commands and their text replies.
#include <gtest/gtest.h>

#include "MMTestSupport.h"
#include "platform/mm/MediaFiles.h"
#include "support/TestSupport.h"

namespace mmtest {
namespace {

// Fixture of the string-interface tests; replies are compared as text, with failures reduced to
// "error <code>".
class MciStringTest : public MMTest {
protected:
  // Sends `command`; returns the reply, or "error <code>".
  std::string Send(const std::string& command, HWND callback = 0) {
    char reply[256];
    // The reply buffer holds 255 characters plus the terminator.
    MCIERROR r = mciSendString(command.c_str(), reply, sizeof reply, callback);
    // Err builds the same text, so a failure case compares as one string.
    return r == 0 ? std::string(reply) : "error " + std::to_string(r);
  }
  static std::string Err(MCIERROR code) { return "error " + std::to_string(code); }
  TNotifyLog fLog;
};

TEST_F(MciStringTest, PlaysAFileByAliasAndAnswersStatusInWords) {
  // Mono 8-bit at 8000 Hz is one byte per frame, so 12000 frames last 1500 ms.
  TWaveFormat f = TWaveFormat::Make(WAVE_FORMAT_PCM, 1, 8000, 8);
  // A name with a blank is quoted.
  std::string path = WriteTestFile("my clip.wav", WavImage(f, Pattern(f, 12000)));

  std::string id = Send("open \"" + path + "\" type waveaudio alias clip");
  // Fails when the reply's first character is not a digit, as with an "error" reply.
  EXPECT_NE(id.find_first_not_of("0123456789"), 0u) << id;
  EXPECT_EQ(Send("status clip mode"), "stopped");
  EXPECT_EQ(Send("status clip length"), "1500");
  EXPECT_EQ(Send("status clip time format"), "milliseconds");
  EXPECT_EQ(Send("set clip time format samples"), "");
  // 12000 frames at 8000 Hz are 1500 ms; in samples the length is the frame count.
  EXPECT_EQ(Send("status clip length"), "12000");
  EXPECT_EQ(Send("set clip time format ms"), "");
  EXPECT_EQ(Send("capability clip can record"), "false");
  EXPECT_EQ(Send("capability clip device type"), "waveaudio");
  EXPECT_EQ(Send("status clip samplespersec"), "8000");

  EXPECT_EQ(Send("play clip from 500 notify", fLog.Window()), "");
  Advance(400);
  EXPECT_EQ(Send("status clip mode"), "playing");
  // Play started at 500 ms, plus 400 ms elapsed, gives 900.
  EXPECT_EQ(Send("status clip position"), "900");
  Send("stop clip");
  // The aborted notification is posted, so one tick is needed before the log shows it.
  Advance(1);
  EXPECT_EQ(fLog.Text(), "aborted");
  EXPECT_EQ(Send("status clip mode"), "stopped");
  EXPECT_EQ(Send("seek clip to start"), "");
  EXPECT_EQ(Send("status clip position"), "0");
  EXPECT_EQ(Send("play clip wait"), "");
  // "wait" returns only when play has reached the end, 1500 ms.
  EXPECT_EQ(Send("status clip position"), "1500");
  EXPECT_EQ(Send("close clip"), "");
  // After close the alias is no longer known.
  EXPECT_EQ(Send("status clip mode"), Err(MCIERR_INVALID_DEVICE_NAME));
}

// Three device types are installed (waveaudio, sequencer, AVIVideo); "name 2" picks the second,
// and the doubled blank leaves the device name out.
TEST_F(MciStringTest, SysinfoCountsInstalledAndOpenDevices) {
  struct Case {
    const char* command;
    std::string reply;
  } cases[] = {
      {"sysinfo waveaudio quantity", "1"},
      {"sysinfo sequencer quantity", "1"},
      {"sysinfo AVIVideo quantity", "1"},
      {"sysinfo cdaudio quantity", "0"},
      {"sysinfo videodisc quantity", "0"},
      {"sysinfo all quantity", "3"},
      {"sysinfo waveaudio quantity open", "0"},
      {"sysinfo  quantity", Err(MCIERR_MISSING_PARAMETER)},
      {"sysinfo toaster quantity", Err(MCIERR_INVALID_DEVICE_NAME)},
      {"sysinfo all name 2", "sequencer"},
  };
  for (const Case& c : cases) EXPECT_EQ(Send(c.command), c.reply) << c.command;
  // "open new" makes a device without a file; it is the only open device.
  Send("open new type waveaudio alias rec");
  EXPECT_EQ(Send("sysinfo waveaudio quantity open"), "1");
  EXPECT_EQ(Send("sysinfo all quantity open"), "1");
}

TEST_F(MciStringTest, MidiAndVideoThroughStrings) {
  // 96 ticks per quarter note at 500000 µs per quarter is 120 beats a minute; 192 ticks are two
  // quarters, 1000 ms.
  std::string midi = WriteTestFile("song.mid", WriteMidiFile(96, 500000, {192}));
  // 100000 µs per frame is 10 frames a second; 30 frames of 16 x 12 last 3 s.
  std::string avi = WriteTestFile("film.avi", WriteAviFile(100000, 30, 16, 12));

  Send("open " + midi + " alias song");
  EXPECT_EQ(Send("status song length"), "1000");
  EXPECT_EQ(Send("status song tempo"), "120");
  EXPECT_EQ(Send("status song number of tracks"), "1");
  EXPECT_EQ(Send("capability song device type"), "sequencer");
  Send("open " + avi + " alias film");
  EXPECT_EQ(Send("status film length"), "30");
  // Rectangles read as left, top, width, height.
  EXPECT_EQ(Send("where film source"), "0 0 16 12");
  EXPECT_EQ(Send("put film destination at 5 5 32 24"), "");
  EXPECT_EQ(Send("where film destination"), "5 5 32 24");
  EXPECT_EQ(Send("step film by 4"), "");
  EXPECT_EQ(Send("status film position"), "4");
  // The film plays from frame 4, so 26 frames remain, 2.6 s.
  EXPECT_EQ(Send("play film notify", fLog.Window()), "");
  EXPECT_EQ(Send("play song notify", fLog.Window()), "");
  Advance(1000);
  EXPECT_EQ(fLog.Text(), "successful") << "the song ends first";
  Advance(1600);
  // The song ends at 1000 ms and the film at 2600 ms, the sum of the two advances.
  EXPECT_EQ(fLog.Text(), "successful, successful");
  EXPECT_EQ(Send("close all"), "");
  EXPECT_EQ(Send("sysinfo all quantity open"), "0");
}

// The 800 frames at 8000 Hz make a 100 ms clip, so "to 5000" is out of range.
TEST_F(MciStringTest, BadCommandsAndShortReplies) {
  TWaveFormat f = TWaveFormat::Make(WAVE_FORMAT_PCM, 1, 8000, 8);
  std::string path = WriteTestFile("a.wav", WavImage(f, Pattern(f, 800)));
  Send("open " + path + " alias a");
  struct Case {
    std::string command;
    std::string reply;
  } cases[] = {
      {"", Err(MCIERR_MISSING_COMMAND_STRING)},
      {"play", Err(MCIERR_MISSING_DEVICE_NAME)},
      {"juggle a", Err(MCIERR_UNRECOGNIZED_COMMAND)},
      {"play a sideways", Err(MCIERR_UNRECOGNIZED_KEYWORD)},
      {"play a from x", Err(MCIERR_BAD_INTEGER)},
      {"play a from 99999999999", Err(MCIERR_BAD_INTEGER)},
      {"play a to 5000", Err(MCIERR_OUTOFRANGE)},
      {"status a", Err(MCIERR_MISSING_PARAMETER)},
      {"status a colour", Err(MCIERR_UNRECOGNIZED_KEYWORD)},
      {"set a time format frames", Err(MCIERR_BAD_TIME_FORMAT)},
      {"set a door open", Err(MCIERR_UNSUPPORTED_FUNCTION)},
      {"step a by 1", Err(MCIERR_UNSUPPORTED_FUNCTION)},
      {"open \"unterminated", Err(MCIERR_NO_CLOSING_QUOTE)},
      {"open new type waveaudio", Err(MCIERR_MISSING_PARAMETER)},
      {"open " + path + " alias a", Err(MCIERR_DUPLICATE_ALIAS)},
      {"open cdaudio", Err(MCIERR_DEVICE_NOT_INSTALLED)},
      {"save a /nonexistent-dir/x.wav", Err(MCIERR_FILE_NOT_SAVED)},
  };
  for (const Case& c : cases) EXPECT_EQ(Send(c.command), c.reply) << c.command;

  char tiny[4];
  // "stopped" does not fit in four bytes: three characters and the terminator are kept and the
  // overflow error is returned.
  EXPECT_EQ(mciSendString("status a mode", tiny, sizeof tiny, 0), MCIERR_PARAM_OVERFLOW);
  EXPECT_EQ(std::string(tiny), "sto");
  // A null buffer with size 0 asks for no reply and still succeeds.
  EXPECT_EQ(mciSendString("status a mode", nullptr, 0, 0), 0u) << "no reply wanted";
}

}  // namespace
}  // namespace mmtest
