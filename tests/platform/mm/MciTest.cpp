// The command interface: wave audio play, record and save; sequencer and
// video timing; notifications; devices that are not installed.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "MMTestSupport.h"
#include "platform/mm/MediaFiles.h"
#include "platform/mm/Profile.h"
#include "support/TestSupport.h"

namespace mmtest {
namespace {

// Fixture of the command-interface tests. Open and Status expect success and return the device id
// or the status value, while Play and Simple return the error code. Play and Simple always pass
// the log's window as the callback, so any MCI_NOTIFY they carry lands in fLog.
class MciTest : public MMTest {
protected:
  // Opens `file` (type from the extension) and returns the device id.
  MCIDEVICEID Open(const std::string& file, uint32_t extraFlags = 0, const char* type = nullptr) {
    TMCIOpenParms p;
    p.lpstrElementName = file.c_str();
    p.lpstrDeviceType = type;
    // MCI_WAIT is always added, and MCI_OPEN_TYPE only with a type; without one the device is
    // chosen from the file's extension.
    uint32_t flags = MCI_OPEN_ELEMENT | MCI_WAIT | extraFlags | (type != nullptr ? MCI_OPEN_TYPE : 0);
    MCIERROR r = mciSendCommand(0, MCI_OPEN, flags, &p);
    EXPECT_EQ(r, 0u) << mciErrorText(r);
    return p.wDeviceID;
  }
  uintptr_t Status(MCIDEVICEID id, uint32_t item, uint32_t extraFlags = 0, uint32_t track = 0) {
    TMCIStatusParms p;
    p.dwItem = item;
    p.dwTrack = track;
    MCIERROR r = mciSendCommand(id, MCI_STATUS, MCI_STATUS_ITEM | MCI_WAIT | extraFlags, &p);
    EXPECT_EQ(r, 0u) << mciErrorText(r);
    return p.dwReturn;
  }
  void SetTimeFormat(MCIDEVICEID id, uint32_t format) {
    TMCISetParms p;
    p.dwTimeFormat = format;
    EXPECT_EQ(mciSendCommand(id, MCI_SET, MCI_SET_TIME_FORMAT | MCI_WAIT, &p), 0u);
  }
  MCIERROR Play(MCIDEVICEID id, uint32_t flags, uint32_t from = 0, uint32_t to = 0) {
    TMCIPlayParms p;
    p.dwCallback = fLog.Window();
    p.dwFrom = from;
    p.dwTo = to;
    return mciSendCommand(id, MCI_PLAY, flags, &p);
  }
  MCIERROR Simple(MCIDEVICEID id, uint32_t message, uint32_t flags) {
    // The callback is the first member of the generic parameters.
    TMCIGenericParms p{fLog.Window()};
    return mciSendCommand(id, message, flags, &p);
  }
  std::string WaveFile(const TWaveFormat& f, size_t frames, std::vector<uint8_t>* pcmOut = nullptr) {
    std::vector<uint8_t> pcm = Pattern(f, frames);
    if (pcmOut != nullptr) *pcmOut = pcm;
    // The counter gives each file of a test its own name: clip1.wav, clip2.wav and so on.
    return WriteTestFile("clip" + std::to_string(++fFiles) + ".wav", WavImage(f, pcm));
  }
  TNotifyLog fLog;
  int fFiles = 0;
};

TEST_F(MciTest, WaveAudioPlaysARangeThroughTheSoundPlayerAndNotifiesAtTheEnd) {
  // Stereo 16-bit makes BlockAlign 4, so 8000 frames are 1000 ms, 8000 samples and 32000 bytes.
  TWaveFormat f = TWaveFormat::Make(WAVE_FORMAT_PCM, 2, 8000, 16);
  std::vector<uint8_t> pcm;
  MCIDEVICEID id = Open(WaveFile(f, 8000, &pcm));  // one second
  EXPECT_EQ(Status(id, MCI_STATUS_LENGTH), 1000u);
  EXPECT_EQ(Status(id, MCI_STATUS_MODE), MCI_MODE_STOP);
  SetTimeFormat(id, MCI_FORMAT_SAMPLES);
  EXPECT_EQ(Status(id, MCI_STATUS_LENGTH), 8000u);
  SetTimeFormat(id, MCI_FORMAT_BYTES);
  EXPECT_EQ(Status(id, MCI_STATUS_LENGTH), 32000u);
  EXPECT_EQ(Status(id, MCI_WAVE_STATUS_CHANNELS), 2u);
  SetTimeFormat(id, MCI_FORMAT_MILLISECONDS);

  // Plays from 250 ms to 750 ms and notifies the log when the end point is reached.
  ASSERT_EQ(Play(id, MCI_NOTIFY | MCI_FROM | MCI_TO, 250, 750), 0u);
  EXPECT_EQ(Status(id, MCI_STATUS_MODE), MCI_MODE_PLAY);
  Advance(200);
  // 250 ms start plus 200 ms elapsed gives 450.
  EXPECT_EQ(Status(id, MCI_STATUS_POSITION), 450u);
  EXPECT_EQ(fLog.Text(), "");
  Advance(300);
  EXPECT_EQ(fLog.Text(), "successful");
  // The notification's lParam is the device id.
  EXPECT_EQ(fLog.Codes()[0].second, static_cast<LPARAM>(id));
  EXPECT_EQ(Status(id, MCI_STATUS_MODE), MCI_MODE_STOP);
  EXPECT_EQ(Status(id, MCI_STATUS_POSITION), 750u);

  ASSERT_EQ(fSink->Streams().size(), 1u);
  // 250 ms are 2000 frames of 4 bytes, 8000 bytes; 750 ms are 6000 frames, 24000 bytes.
  const size_t from = 2000 * 4, to = 6000 * 4;
  EXPECT_EQ(fSink->Streams()[0].Data, std::vector<uint8_t>(pcm.begin() + from, pcm.begin() + to));
  EXPECT_EQ(fSink->Streams()[0].StartTick, 10000u);
  // The stream covers the 500 ms from 250 to 750, starting at the fixture's tick 10000.
  EXPECT_EQ(fSink->Streams()[0].StopTick, 10500u);

  // Playing on from the end point plays the rest; MCI_WAIT returns after it.
  uint64_t start = Now();
  // With no MCI_FROM play continues from 750 ms; under the virtual clock the wait itself moves
  // time on by the 250 ms left.
  ASSERT_EQ(Play(id, MCI_WAIT), 0u);
  EXPECT_EQ(Now(), start + 250);
  EXPECT_EQ(fSink->Streams()[1].Data, std::vector<uint8_t>(pcm.begin() + to, pcm.end()));
  // One past the 1000 ms length.
  EXPECT_EQ(Play(id, MCI_FROM, 1001), MCIERR_OUTOFRANGE);
}

TEST_F(MciTest, NotificationsOfAPendingPlayAreSupersededAbortedOrFailed) {
  // Mono 8-bit at 8000 Hz: 8000 frames are one second.
  TWaveFormat f = TWaveFormat::Make(WAVE_FORMAT_PCM, 1, 8000, 8);
  MCIDEVICEID id = Open(WaveFile(f, 8000));
  TNotifyLog other;

  // A command that asks for its own notification supersedes the play's; the
  // play goes on and ends without one.
  ASSERT_EQ(Play(id, MCI_NOTIFY), 0u);
  TMCIStatusParms status;
  status.dwCallback = other.Window();
  status.dwItem = MCI_STATUS_MODE;
  // The status request notifies the other window, which supersedes the play's pending
  // notification.
  ASSERT_EQ(mciSendCommand(id, MCI_STATUS, MCI_STATUS_ITEM | MCI_NOTIFY, &status), 0u);
  Advance(10);
  EXPECT_EQ(fLog.Text(), "superseded");
  EXPECT_EQ(other.Text(), "successful");
  // The status value is filled in at once, even though MCI_NOTIFY is set.
  EXPECT_EQ(status.dwReturn, MCI_MODE_PLAY);
  // The one-second play has ended well within 2000 ms.
  Advance(2000);
  EXPECT_EQ(fLog.Text(), "superseded") << "the superseded play does not notify again";
  EXPECT_EQ(Status(id, MCI_STATUS_MODE), MCI_MODE_STOP);

  // Stop aborts the pending play; a new play with notify aborts the old one.
  fLog.Clear();
  ASSERT_EQ(Play(id, MCI_NOTIFY | MCI_FROM, 0), 0u);
  ASSERT_EQ(Simple(id, MCI_STOP, 0), 0u);
  Advance(1);
  EXPECT_EQ(fLog.Text(), "aborted");
  fLog.Clear();
  ASSERT_EQ(Play(id, MCI_NOTIFY | MCI_FROM, 0), 0u);
  // The second play aborts the first; from 500 ms it has 500 ms to run, so it notifies only at the
  // next tick.
  ASSERT_EQ(Play(id, MCI_NOTIFY | MCI_FROM, 500), 0u);
  Advance(499);
  EXPECT_EQ(fLog.Text(), "aborted");
  Advance(1);
  EXPECT_EQ(fLog.Text(), "aborted, successful");

  // Pause keeps the notification; resume continues to the end.
  fLog.Clear();
  ASSERT_EQ(Play(id, MCI_NOTIFY | MCI_FROM, 0), 0u);
  Advance(300);
  // Paused at 300 ms; the position holds through the 5000 ms that follow.
  ASSERT_EQ(Simple(id, MCI_PAUSE, 0), 0u);
  EXPECT_EQ(Status(id, MCI_STATUS_MODE), MCI_MODE_PAUSE);
  Advance(5000);
  EXPECT_EQ(fLog.Text(), "");
  EXPECT_EQ(Status(id, MCI_STATUS_POSITION), 300u);
  ASSERT_EQ(Simple(id, MCI_RESUME, 0), 0u);
  // Resumed at 300 ms, 700 ms remain: nothing at 699, successful at 700.
  Advance(699);
  EXPECT_EQ(fLog.Text(), "");
  Advance(1);
  EXPECT_EQ(fLog.Text(), "successful");
  EXPECT_EQ(Simple(id, MCI_RESUME, 0), MCIERR_NONAPPLICABLE_FUNCTION) << "nothing is paused";

  // Stopping the sounds of sndPlaySound leaves a device's play alone;
  // another sound taking the output ends it with a failure.
  fLog.Clear();
  ASSERT_EQ(Play(id, MCI_NOTIFY | MCI_FROM, 0), 0u);
  // A null sound stops only what sndPlaySound started.
  ASSERT_TRUE(sndPlaySound(nullptr, 0));
  Advance(10);
  EXPECT_EQ(Status(id, MCI_STATUS_MODE), MCI_MODE_PLAY);
  EXPECT_EQ(fLog.Text(), "");
  Simple(id, MCI_STOP, 0);
  Advance(1);
  EXPECT_EQ(fLog.Text(), "aborted");
  fLog.Clear();
  ASSERT_EQ(Play(id, MCI_NOTIFY | MCI_FROM, 0), 0u);
  // An 80-frame beep, 10 ms; it takes the output from the device.
  std::vector<uint8_t> beep = WavImage(f, Pattern(f, 80));
  ASSERT_TRUE(sndPlaySound(beep.data(), beep.size(), SND_ASYNC | SND_NODEFAULT));
  Advance(20);
  EXPECT_EQ(Status(id, MCI_STATUS_MODE), MCI_MODE_STOP);
  Advance(1);
  // The failure notification arrives one tick after the device stopped.
  EXPECT_EQ(fLog.Text(), "failure");

  // Closing the device aborts a pending play.
  fLog.Clear();
  ASSERT_EQ(Play(id, MCI_NOTIFY | MCI_FROM, 0), 0u);
  // Close takes no parameters here.
  ASSERT_EQ(mciSendCommand(id, MCI_CLOSE, 0, nullptr), 0u);
  Advance(1);
  EXPECT_EQ(fLog.Text(), "aborted");
  // The id is invalid once the device is closed.
  EXPECT_EQ(Simple(id, MCI_PLAY, 0), MCIERR_INVALID_DEVICE_ID);
}

TEST_F(MciTest, EveryDeviceNotifiesTheSameWay) {
  // One second of media for each device.
  std::string midi = WriteTestFile("second.mid", WriteMidiFile(96, 500000, {192}));
  // 50000 µs per frame for 20 frames is one second.
  std::string avi = WriteTestFile("second.avi", WriteAviFile(50000, 20, 4, 4));
  std::string wav = WaveFile(TWaveFormat::Make(WAVE_FORMAT_PCM, 1, 8000, 8), 8000);
  for (const std::string& file : {wav, midi, avi}) {
    SCOPED_TRACE(file);
    fLog.Clear();
    MCIDEVICEID id = Open(file);
    TMCISeekParms seek;
    // Played to the end: successful, once.
    ASSERT_EQ(Play(id, MCI_NOTIFY), 0u);
    Advance(999);
    EXPECT_EQ(fLog.Text(), "");
    Advance(1);
    EXPECT_EQ(fLog.Text(), "successful");
    // A new notify command that does not interrupt: superseded.
    ASSERT_EQ(mciSendCommand(id, MCI_SEEK, MCI_SEEK_TO_START, &seek), 0u);
    ASSERT_EQ(Play(id, MCI_NOTIFY), 0u);
    TMCISetParms set;
    set.dwCallback = fLog.Window();
    set.dwTimeFormat = MCI_FORMAT_MILLISECONDS;
    // The set notifies the same window and supersedes the new play, which runs on to the end
    // without a notification.
    ASSERT_EQ(mciSendCommand(id, MCI_SET, MCI_SET_TIME_FORMAT | MCI_NOTIFY, &set), 0u);
    Advance(1000);
    // The log was not cleared, so the first "successful" is from the earlier play; the set's own
    // success follows "superseded".
    EXPECT_EQ(fLog.Text(), "successful, superseded, successful");
    // Stopped while playing: aborted.
    fLog.Clear();
    ASSERT_EQ(Play(id, MCI_NOTIFY | MCI_FROM, 0), 0u);
    Advance(500);
    // The set above switched every device to milliseconds, video included, so 500 holds for all
    // three.
    EXPECT_EQ(Status(id, MCI_STATUS_POSITION), 500u);
    ASSERT_EQ(Simple(id, MCI_STOP, MCI_WAIT), 0u);
    Advance(1000);
    EXPECT_EQ(fLog.Text(), "aborted");
    // Stop leaves the position where play was.
    EXPECT_EQ(Status(id, MCI_STATUS_POSITION), 500u);
    EXPECT_EQ(mciSendCommand(id, MCI_CLOSE, 0, nullptr), 0u);
  }
}

TEST_F(MciTest, WaveAudioRecordsATestSignalSavesItAndTheFilePlaysBackIdentically) {
  const double pi = 3.14159265358979;
  // A 440 Hz sine at half amplitude; the lambda gets the sample index and the rate, and ignores
  // its second parameter.
  SetRecordSource(MakeSignalSource([pi](uint64_t i, uint16_t, uint32_t rate) {
    return 0.5 * std::sin(2 * pi * 440.0 * static_cast<double>(i) / rate);
  }));
  TMCIOpenParms open;
  open.lpstrDeviceType = "waveaudio";
  // An empty element opens a new recording with no file.
  open.lpstrElementName = "";
  ASSERT_EQ(mciSendCommand(0, MCI_OPEN, MCI_OPEN_TYPE | MCI_OPEN_ELEMENT, &open), 0u);
  MCIDEVICEID id = open.wDeviceID;
  TMCIGetDevCapsParms caps;
  caps.dwItem = MCI_GETDEVCAPS_CAN_RECORD;
  ASSERT_EQ(mciSendCommand(id, MCI_GETDEVCAPS, MCI_GETDEVCAPS_ITEM, &caps), 0u);
  EXPECT_EQ(caps.dwReturn, 1u);
  TMCIWaveSetParms set;
  set.nSamplesPerSec = 8000;
  set.wBitsPerSample = 16;
  set.nChannels = 1;
  ASSERT_EQ(mciSendCommand(id, MCI_SET, MCI_WAVE_SET_SAMPLESPERSEC | MCI_WAVE_SET_BITSPERSAMPLE | MCI_WAVE_SET_CHANNELS,
                           &set),
            0u);

  TMCIRecordParms record;
  record.dwCallback = fLog.Window();
  record.dwTo = 500;
  // Records up to 500 ms and notifies the log then.
  ASSERT_EQ(mciSendCommand(id, MCI_RECORD, MCI_TO | MCI_NOTIFY, &record), 0u);
  Advance(250);
  EXPECT_EQ(Status(id, MCI_STATUS_MODE), MCI_MODE_RECORD);
  EXPECT_EQ(Status(id, MCI_STATUS_POSITION), 250u);
  Advance(250);
  EXPECT_EQ(fLog.Text(), "successful");
  EXPECT_EQ(Status(id, MCI_STATUS_LENGTH), 500u);

  std::string path = kivtest::TestPath("recorded.wav");
  TMCISaveParms save;
  save.lpfilename = path.c_str();
  ASSERT_EQ(mciSendCommand(id, MCI_SAVE, MCI_SAVE_FILE | MCI_WAIT, &save), 0u);
  TWaveSound saved = ReadWaveFile(path);
  EXPECT_EQ(saved.Format, TWaveFormat::Make(WAVE_FORMAT_PCM, 1, 8000, 16));
  // 500 ms at 8000 Hz are 4000 samples of 2 bytes.
  ASSERT_EQ(saved.Data.size(), 4000u * 2);
  for (size_t i : {size_t{0}, size_t{1}, size_t{123}, size_t{3999}}) {
    int16_t v = static_cast<int16_t>(saved.Data[2 * i] | (saved.Data[2 * i + 1] << 8));
    // Each sample is read little-endian and compared with the sine scaled by 32767 and rounded.
    EXPECT_EQ(v, static_cast<int16_t>(std::llround(0.5 * std::sin(2 * pi * 440.0 * i / 8000) * 32767))) << i;
  }
  // The saved file plays back identically through the player.
  ASSERT_TRUE(sndPlaySound(path.c_str(), SND_SYNC | SND_NODEFAULT));
  EXPECT_EQ(fSink->Streams().back().Data, saved.Data);

  // Recording again from 100 ms overwrites 100 ms in the middle.
  record.dwFrom = 100;
  record.dwTo = 200;
  // Recording over 100 to 200 ms replaces samples, so the length stays 500.
  ASSERT_EQ(mciSendCommand(id, MCI_RECORD, MCI_FROM | MCI_TO | MCI_WAIT, &record), 0u);
  EXPECT_EQ(Status(id, MCI_STATUS_LENGTH), 500u);
  // Inserting 100 ms at the start makes it longer and moves the rest along.
  record.dwFrom = 0;
  record.dwTo = 100;
  // MCI_RECORD_INSERT adds 100 ms at 0, giving 600.
  ASSERT_EQ(mciSendCommand(id, MCI_RECORD, MCI_FROM | MCI_TO | MCI_WAIT | MCI_RECORD_INSERT, &record), 0u);
  EXPECT_EQ(Status(id, MCI_STATUS_LENGTH), 600u);
  // Waiting for a recording without an end is refused.
  EXPECT_EQ(mciSendCommand(id, MCI_RECORD, MCI_WAIT, &record), MCIERR_FLAGS_NOT_COMPATIBLE);
  std::string longer = kivtest::TestPath("longer.wav");
  save.lpfilename = longer.c_str();
  ASSERT_EQ(mciSendCommand(id, MCI_SAVE, MCI_SAVE_FILE, &save), 0u);
  std::vector<uint8_t> tail = ReadWaveFile(longer).Data;
  // 600 ms are 4800 samples, 9600 bytes.
  ASSERT_EQ(tail.size(), 4800u * 2);
  // The inserted 100 ms are the signal from its start; the last 300 ms of the
  // first recording follow unchanged.
  EXPECT_EQ(std::vector<uint8_t>(tail.begin(), tail.begin() + 1600),
            std::vector<uint8_t>(saved.Data.begin(), saved.Data.begin() + 1600));
  // The last 4800 bytes are 2400 samples, 300 ms, which neither later recording reached.
  EXPECT_EQ(std::vector<uint8_t>(tail.end() - 4800, tail.end()),
            std::vector<uint8_t>(saved.Data.end() - 4800, saved.Data.end()));

  // Saving where nothing can be written fails and says so.
  save.lpfilename = "/nonexistent-dir/recorded.wav";
  EXPECT_EQ(mciSendCommand(id, MCI_SAVE, MCI_SAVE_FILE | MCI_WAIT, &save), MCIERR_FILE_NOT_SAVED);
  EXPECT_FALSE(kivtest::FileExists("/nonexistent-dir/recorded.wav"));
}

TEST_F(MciTest, RecordingWithoutASourceIsRefused) {
  TMCIOpenParms open;
  open.lpstrDeviceType = "waveaudio";
  // Opened by type alone; SetUp removed the record source, so the device cannot record.
  ASSERT_EQ(mciSendCommand(0, MCI_OPEN, MCI_OPEN_TYPE, &open), 0u);
  TMCIGetDevCapsParms caps;
  caps.dwItem = MCI_GETDEVCAPS_CAN_RECORD;
  ASSERT_EQ(mciSendCommand(open.wDeviceID, MCI_GETDEVCAPS, MCI_GETDEVCAPS_ITEM, &caps), 0u);
  EXPECT_EQ(caps.dwReturn, 0u);
  EXPECT_EQ(Simple(open.wDeviceID, MCI_RECORD, MCI_NOTIFY), MCIERR_WAVE_INPUTSUNSUITABLE);
  Advance(1);
  // A command that returns an error posts nothing.
  EXPECT_EQ(fLog.Text(), "") << "a refused command does not notify";
}

TEST_F(MciTest, SequencerReportsLengthTracksAndTempoAndEndsOnTime) {
  // 480 ticks per quarter at 600000 µs per quarter: the 480-tick track lasts 600 ms and the
  // 1600-tick track 2000 ms.
  std::string path = WriteTestFile("tune.mid", WriteMidiFile(480, 600000, {480, 1600}));  // 100 bpm
  MCIDEVICEID id = Open(path);
  TMCIGetDevCapsParms caps;
  caps.dwItem = MCI_GETDEVCAPS_DEVICE_TYPE;
  ASSERT_EQ(mciSendCommand(id, MCI_GETDEVCAPS, MCI_GETDEVCAPS_ITEM, &caps), 0u);
  EXPECT_EQ(caps.dwReturn, MCI_DEVTYPE_SEQUENCER);
  // The length is that of the longer track; track 1 alone is 600 ms.
  EXPECT_EQ(Status(id, MCI_STATUS_LENGTH), 2000u);
  EXPECT_EQ(Status(id, MCI_STATUS_NUMBER_OF_TRACKS), 2u);
  EXPECT_EQ(Status(id, MCI_STATUS_LENGTH, MCI_TRACK, 1), 600u);
  EXPECT_EQ(Status(id, MCI_SEQ_STATUS_TEMPO), 100u);
  ASSERT_EQ(Play(id, MCI_NOTIFY), 0u);
  Advance(1234);
  // The sequencer's default time format is milliseconds, so the position equals the time elapsed.
  EXPECT_EQ(Status(id, MCI_STATUS_POSITION), 1234u);
  Advance(765);
  EXPECT_EQ(fLog.Text(), "");
  Advance(1);
  EXPECT_EQ(fLog.Text(), "successful");
  EXPECT_EQ(Status(id, MCI_STATUS_POSITION), 2000u);
  TMCISetParms set;
  set.dwTimeFormat = MCI_FORMAT_BYTES;
  // Bytes are not a sequencer time format.
  EXPECT_EQ(mciSendCommand(id, MCI_SET, MCI_SET_TIME_FORMAT, &set), MCIERR_BAD_TIME_FORMAT);
  TMCIStepParms step;
  EXPECT_EQ(mciSendCommand(id, MCI_STEP, 0, &step), MCIERR_UNSUPPORTED_FUNCTION);
}

TEST_F(MciTest, VideoReportsFramesSizeAndWindowAndPlaysFrameByFrame) {
  // 40000 µs per frame is 25 frames a second; 50 frames are 2 s of 8 x 6.
  std::string path = WriteTestFile("movie.avi", WriteAviFile(40000, 50, 8, 6));  // 25 frames a second, 2 s
  MCIDEVICEID id = Open(path);
  // Video starts in frames, not milliseconds.
  EXPECT_EQ(Status(id, MCI_STATUS_TIME_FORMAT), MCI_FORMAT_FRAMES);
  EXPECT_EQ(Status(id, MCI_STATUS_LENGTH), 50u);
  TMCIGetDevCapsParms caps;
  caps.dwItem = MCI_GETDEVCAPS_HAS_VIDEO;
  ASSERT_EQ(mciSendCommand(id, MCI_GETDEVCAPS, MCI_GETDEVCAPS_ITEM, &caps), 0u);
  EXPECT_EQ(caps.dwReturn, 1u);
  TMCIRectParms where;
  ASSERT_EQ(mciSendCommand(id, MCI_WHERE, MCI_ANIM_WHERE_SOURCE, &where), 0u);
  // The source rectangle is the whole frame.
  EXPECT_EQ(where.rc, (TRect{0, 0, 8, 6}));

  TMCIWindowParms window;
  window.hWnd = fLog.Window();
  EXPECT_EQ(mciSendCommand(id, MCI_WINDOW, MCI_ANIM_WINDOW_HWND | MCI_WAIT, &window), 0u);
  // 987654 is not a window, so the device refuses it.
  window.hWnd = 987654;
  EXPECT_EQ(mciSendCommand(id, MCI_WINDOW, MCI_ANIM_WINDOW_HWND | MCI_WAIT, &window), MCIERR_NO_WINDOW);
  TMCIRectParms put;
  put.rc = {10, 20, 16, 12};  // at (10, 20), 16 x 12
  ASSERT_EQ(mciSendCommand(id, MCI_PUT, MCI_ANIM_RECT | MCI_ANIM_PUT_DESTINATION, &put), 0u);
  ASSERT_EQ(mciSendCommand(id, MCI_WHERE, MCI_ANIM_WHERE_DESTINATION, &where), 0u);
  EXPECT_EQ(where.rc, put.rc);

  TMCIStepParms step;
  step.dwFrames = 5;
  ASSERT_EQ(mciSendCommand(id, MCI_STEP, MCI_ANIM_STEP_FRAMES, &step), 0u);
  EXPECT_EQ(Status(id, MCI_STATUS_POSITION), 5u);
  step.dwFrames = 9;
  // Stepping back 9 frames from 5 stops at frame 0.
  ASSERT_EQ(mciSendCommand(id, MCI_STEP, MCI_ANIM_STEP_FRAMES | MCI_ANIM_STEP_REVERSE, &step), 0u);
  EXPECT_EQ(Status(id, MCI_STATUS_POSITION), 0u);

  // Frames 10 to 20 at 40 ms a frame take 400 ms.
  ASSERT_EQ(Play(id, MCI_NOTIFY | MCI_FROM | MCI_TO, 10, 20), 0u);
  Advance(200);
  // 200 ms are 5 frames past frame 10.
  EXPECT_EQ(Status(id, MCI_STATUS_POSITION), 15u);
  Advance(199);
  EXPECT_EQ(fLog.Text(), "");
  Advance(1);
  EXPECT_EQ(fLog.Text(), "successful");
  SetTimeFormat(id, MCI_FORMAT_MILLISECONDS);
  // Frame 20 at 40 ms a frame is 800 ms; 50 frames are 2000 ms.
  EXPECT_EQ(Status(id, MCI_STATUS_POSITION), 800u);
  EXPECT_EQ(Status(id, MCI_STATUS_LENGTH), 2000u);
}

TEST_F(MciTest, ProgramEndsCleanlyWithADevicePlaying) {
  std::string wav = WaveFile(TWaveFormat::Make(WAVE_FORMAT_PCM, 1, 8000, 8), 8000);
  // The program ends on the real clock with a device open and a sound
  // playing: static destruction must not reach anything already destroyed.
  EXPECT_EXIT(
      {
        fClock.reset();
        MCIDEVICEID id = Open(wav);
        Play(id, 0);
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST_F(MciTest, CapabilitiesOfEachDevice) {
  std::string midi = WriteTestFile("caps.mid", WriteMidiFile(96, 500000, {96}));
  std::string avi = WriteTestFile("caps.avi", WriteAviFile(40000, 5, 4, 4));
  std::string wav = WaveFile(TWaveFormat::Make(WAVE_FORMAT_PCM, 1, 8000, 8), 80);
  // Each case's expected values follow this order.
  const uint32_t items[] = {MCI_GETDEVCAPS_CAN_PLAY,  MCI_GETDEVCAPS_CAN_RECORD,  MCI_GETDEVCAPS_CAN_EJECT,
                            MCI_GETDEVCAPS_HAS_VIDEO, MCI_GETDEVCAPS_DEVICE_TYPE, MCI_GETDEVCAPS_CAN_SAVE,
                            MCI_GETDEVCAPS_USES_FILES};
  struct Case {
    std::string file;
    std::vector<uint32_t> expected;  // in the order of `items`
  } cases[] = {
      {wav, {1, 0, 0, 0, MCI_DEVTYPE_WAVEFORM_AUDIO, 1, 1}},
      {midi, {1, 0, 0, 0, MCI_DEVTYPE_SEQUENCER, 0, 1}},
      {avi, {1, 0, 0, 1, MCI_DEVTYPE_DIGITAL_VIDEO, 0, 1}},
  };
  for (const Case& c : cases) {
    MCIDEVICEID id = Open(c.file);
    std::vector<uint32_t> got;
    for (uint32_t item : items) {
      TMCIGetDevCapsParms caps;
      caps.dwItem = item;
      EXPECT_EQ(mciSendCommand(id, MCI_GETDEVCAPS, MCI_GETDEVCAPS_ITEM | MCI_WAIT, &caps), 0u);
      got.push_back(caps.dwReturn);
    }
    EXPECT_EQ(got, c.expected) << c.file;
    // Only video has a source rectangle.
    TMCIRectParms where;
    // Where-source must succeed for the video file and fail for the other two.
    EXPECT_EQ(mciSendCommand(id, MCI_WHERE, MCI_ANIM_WHERE_SOURCE | MCI_WAIT, &where) == 0, c.file == avi) << c.file;
  }
}

TEST_F(MciTest, ProfileHoldsTheClassicExtensionTable) {
  struct Case {
    const char* key;
    const char* expected;
  } cases[] = {{"wav", "waveaudio"}, {"WAV", "waveaudio"}, {"mid", "sequencer"},
               {"rmi", "sequencer"}, {"avi", "avivideo"},  {"mp3", "none"}};
  for (const Case& c : cases) EXPECT_EQ(GetProfileString("mci extensions", c.key, "none"), c.expected) << c.key;
  EXPECT_EQ(GetProfileString("other section", "wav", "none"), "none");
  EXPECT_EQ(ProfileFileName(), kivtest::TestDir() + "/.config/kiv/profile.ini");
  // A profile that cannot be read leaves the defaults in force.
  kivtest::WriteFile(kivtest::TestPath("bad.ini"), "no section line\n");
  // KIV_PROFILE points the profile at a file with no section line.
  setenv("KIV_PROFILE", kivtest::TestPath("bad.ini").c_str(), 1);
  EXPECT_EQ(GetProfileString("mci extensions", "avi", ""), "avivideo");
  // Unset so later tests read the default table.
  unsetenv("KIV_PROFILE");
}

TEST_F(MciTest, OpeningChoosesTheDeviceByTypeOrExtension) {
  TWaveFormat f = TWaveFormat::Make(WAVE_FORMAT_PCM, 1, 8000, 8);
  std::string wav = WaveFile(f, 80);
  struct Case {
    const char* name;
    std::string element;
    const char* type;
    MCIERROR expected;
  } cases[] = {
      {"cd audio is not installed", "", "cdaudio", MCIERR_DEVICE_NOT_INSTALLED},
      {"videodisc is not installed", "", "Videodisc", MCIERR_DEVICE_NOT_INSTALLED},
      {"unknown type", "", "toaster", MCIERR_INVALID_DEVICE_NAME},
      {"unknown extension", kivtest::TestPath("x.xyz"), nullptr, MCIERR_EXTENSION_NOT_FOUND},
      {"missing file", kivtest::TestPath("gone.wav"), nullptr, MCIERR_FILE_NOT_FOUND},
      {"not a MIDI file", wav, "sequencer", MCIERR_INVALID_FILE},
      {"sequencer needs a file", "", "sequencer", MCIERR_FILENAME_REQUIRED},
      {"by extension", wav, nullptr, 0},
      {"by type, any case", wav, "WaveAudio", 0},
  };
  for (const Case& c : cases) {
    TMCIOpenParms p;
    p.lpstrElementName = c.element.c_str();
    p.lpstrDeviceType = c.type;
    // Each flag is set only when its part is given, so an empty element opens by type alone.
    uint32_t flags = (c.element.empty() ? 0 : MCI_OPEN_ELEMENT) | (c.type != nullptr ? MCI_OPEN_TYPE : 0);
    EXPECT_EQ(mciSendCommand(0, MCI_OPEN, flags, &p), c.expected) << c.name;
    // The device id is filled in exactly when the open succeeds.
    EXPECT_EQ(p.wDeviceID != 0, c.expected == 0) << c.name;
  }
  char text[128];
  EXPECT_TRUE(mciGetErrorString(MCIERR_DEVICE_NOT_INSTALLED, text, sizeof text));
  EXPECT_NE(std::string(text).find("No such device"), std::string::npos);
  // 999 is not an error code, so no text is given.
  EXPECT_FALSE(mciGetErrorString(999, text, sizeof text));
  char small[8];
  mciGetErrorString(MCIERR_FILE_NOT_FOUND, small, sizeof small);
  // Eight bytes hold seven characters and the terminator.
  EXPECT_EQ(std::string(small), "The med") << "cut to the buffer";

  // The profile can map another extension.
  std::string profile = kivtest::TestPath("profile.ini");
  kivtest::WriteFile(profile, "[mci extensions]\nsnd=waveaudio\n");
  setenv("KIV_PROFILE", profile.c_str(), 1);
  std::string snd = kivtest::TestPath("beep.snd");
  kivtest::WriteFile(snd, kivtest::ReadFile(wav));
  TMCIOpenParms p;
  p.lpstrElementName = snd.c_str();
  // "snd" is found through the profile's mapping.
  EXPECT_EQ(mciSendCommand(0, MCI_OPEN, MCI_OPEN_ELEMENT, &p), 0u);
  p.lpstrElementName = wav.c_str();
  EXPECT_EQ(mciSendCommand(0, MCI_OPEN, MCI_OPEN_ELEMENT, &p), MCIERR_EXTENSION_NOT_FOUND)
      << "the file's section replaces the defaults";
  unsetenv("KIV_PROFILE");
}

}  // namespace
}  // namespace mmtest
