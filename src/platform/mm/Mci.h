// The media control interface: the command interface (mciSendCommand) with
// the classic messages, flags, parameter records and result codes, the
// string interface over it (mciSendString), error texts and notifications.
//
// Devices: "waveaudio" (WAV files and new recordings: play through the sound
// player, record from the record source, save), "sequencer" (MIDI files:
// length, tracks, tempo) and "avivideo" (AVI files: frames, rate, size, an
// output window). Playback of every device follows the platform clock. The
// other classic device types ("cdaudio", "videodisc", ...) are known but not
// installed: opening them fails with MCIERR_DEVICE_NOT_INSTALLED.
//
// Notifications: a command given MCI_NOTIFY posts MM_MCINOTIFY (wParam the
// MCI_NOTIFY_* code, lParam the device id) to the window in dwCallback of
// its parameter record. A command that finishes at once notifies at once; a
// play or record notifies when it ends (MCI_NOTIFY_SUCCESSFUL). A device
// keeps at most one pending notification: a new command that interrupts the
// pending play or record (play, record, seek, step, stop, close) turns it
// into MCI_NOTIFY_ABORTED; a command that does not interrupt it but asks for
// a notification of its own turns it into MCI_NOTIFY_SUPERSEDED; a play that
// loses its output to another sound ends with MCI_NOTIFY_FAILURE.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/gfx/Geometry.h"
#include "platform/mm/Wave.h"
#include "platform/ui/Messages.h"

namespace plat {

using MCIERROR = uint32_t;
using MCIDEVICEID = uint32_t;

// Command messages.
constexpr uint32_t MCI_OPEN = 0x0803;
constexpr uint32_t MCI_CLOSE = 0x0804;
constexpr uint32_t MCI_PLAY = 0x0806;
constexpr uint32_t MCI_SEEK = 0x0807;
constexpr uint32_t MCI_STOP = 0x0808;
constexpr uint32_t MCI_PAUSE = 0x0809;
constexpr uint32_t MCI_INFO = 0x080A;
constexpr uint32_t MCI_GETDEVCAPS = 0x080B;
constexpr uint32_t MCI_SET = 0x080D;
constexpr uint32_t MCI_STEP = 0x080E;
constexpr uint32_t MCI_RECORD = 0x080F;
constexpr uint32_t MCI_SYSINFO = 0x0810;
constexpr uint32_t MCI_SAVE = 0x0813;
constexpr uint32_t MCI_STATUS = 0x0814;
constexpr uint32_t MCI_WINDOW = 0x0841;
constexpr uint32_t MCI_PUT = 0x0842;
constexpr uint32_t MCI_WHERE = 0x0843;
constexpr uint32_t MCI_RESUME = 0x0855;

constexpr MCIDEVICEID MCI_ALL_DEVICE_ID = 0xFFFF;

// Flags of every command.
constexpr uint32_t MCI_NOTIFY = 0x00000001;
constexpr uint32_t MCI_WAIT = 0x00000002;
constexpr uint32_t MCI_FROM = 0x00000004;
constexpr uint32_t MCI_TO = 0x00000008;
constexpr uint32_t MCI_TRACK = 0x00000010;
// MCI_OPEN.
constexpr uint32_t MCI_OPEN_SHAREABLE = 0x00000100;
constexpr uint32_t MCI_OPEN_ELEMENT = 0x00000200;
constexpr uint32_t MCI_OPEN_ALIAS = 0x00000400;
constexpr uint32_t MCI_OPEN_TYPE_ID = 0x00001000;
constexpr uint32_t MCI_OPEN_TYPE = 0x00002000;
// MCI_SEEK.
constexpr uint32_t MCI_SEEK_TO_START = 0x00000100;
constexpr uint32_t MCI_SEEK_TO_END = 0x00000200;
// MCI_STATUS.
constexpr uint32_t MCI_STATUS_ITEM = 0x00000100;
constexpr uint32_t MCI_STATUS_START = 0x00000200;
constexpr uint32_t MCI_STATUS_LENGTH = 1;
constexpr uint32_t MCI_STATUS_POSITION = 2;
constexpr uint32_t MCI_STATUS_NUMBER_OF_TRACKS = 3;
constexpr uint32_t MCI_STATUS_MODE = 4;
constexpr uint32_t MCI_STATUS_MEDIA_PRESENT = 5;
constexpr uint32_t MCI_STATUS_TIME_FORMAT = 6;
constexpr uint32_t MCI_STATUS_READY = 7;
constexpr uint32_t MCI_STATUS_CURRENT_TRACK = 8;
// Wave audio status items.
constexpr uint32_t MCI_WAVE_STATUS_FORMATTAG = 0x4001;
constexpr uint32_t MCI_WAVE_STATUS_CHANNELS = 0x4002;
constexpr uint32_t MCI_WAVE_STATUS_SAMPLESPERSEC = 0x4003;
constexpr uint32_t MCI_WAVE_STATUS_AVGBYTESPERSEC = 0x4004;
constexpr uint32_t MCI_WAVE_STATUS_BLOCKALIGN = 0x4005;
constexpr uint32_t MCI_WAVE_STATUS_BITSPERSAMPLE = 0x4006;
// Sequencer status item: tempo in beats per minute.
constexpr uint32_t MCI_SEQ_STATUS_TEMPO = 0x4002;
// MCI_GETDEVCAPS.
constexpr uint32_t MCI_GETDEVCAPS_ITEM = 0x00000100;
constexpr uint32_t MCI_GETDEVCAPS_CAN_RECORD = 1;
constexpr uint32_t MCI_GETDEVCAPS_HAS_AUDIO = 2;
constexpr uint32_t MCI_GETDEVCAPS_HAS_VIDEO = 3;
constexpr uint32_t MCI_GETDEVCAPS_DEVICE_TYPE = 4;
constexpr uint32_t MCI_GETDEVCAPS_USES_FILES = 5;
constexpr uint32_t MCI_GETDEVCAPS_COMPOUND_DEVICE = 6;
constexpr uint32_t MCI_GETDEVCAPS_CAN_EJECT = 7;
constexpr uint32_t MCI_GETDEVCAPS_CAN_PLAY = 8;
constexpr uint32_t MCI_GETDEVCAPS_CAN_SAVE = 9;
// MCI_SET.
constexpr uint32_t MCI_SET_DOOR_OPEN = 0x00000100;
constexpr uint32_t MCI_SET_DOOR_CLOSED = 0x00000200;
constexpr uint32_t MCI_SET_TIME_FORMAT = 0x00000400;
constexpr uint32_t MCI_SET_AUDIO = 0x00000800;
constexpr uint32_t MCI_SET_VIDEO = 0x00001000;
constexpr uint32_t MCI_SET_ON = 0x00002000;
constexpr uint32_t MCI_SET_OFF = 0x00004000;
// Wave audio MCI_SET flags (the format of a new recording).
constexpr uint32_t MCI_WAVE_SET_FORMATTAG = 0x00010000;
constexpr uint32_t MCI_WAVE_SET_CHANNELS = 0x00020000;
constexpr uint32_t MCI_WAVE_SET_SAMPLESPERSEC = 0x00040000;
constexpr uint32_t MCI_WAVE_SET_AVGBYTESPERSEC = 0x00080000;
constexpr uint32_t MCI_WAVE_SET_BLOCKALIGN = 0x00100000;
constexpr uint32_t MCI_WAVE_SET_BITSPERSAMPLE = 0x00200000;
// MCI_RECORD.
constexpr uint32_t MCI_RECORD_INSERT = 0x00000100;
constexpr uint32_t MCI_RECORD_OVERWRITE = 0x00000200;
// MCI_SAVE.
constexpr uint32_t MCI_SAVE_FILE = 0x00000100;
// MCI_SYSINFO.
constexpr uint32_t MCI_SYSINFO_QUANTITY = 0x00000100;
constexpr uint32_t MCI_SYSINFO_OPEN = 0x00000200;
constexpr uint32_t MCI_SYSINFO_NAME = 0x00000400;
// MCI_INFO.
constexpr uint32_t MCI_INFO_PRODUCT = 0x00000100;
constexpr uint32_t MCI_INFO_FILE = 0x00000200;
// Animation and video: window, step, where, put.
constexpr uint32_t MCI_ANIM_WINDOW_HWND = 0x00010000;
constexpr uint32_t MCI_ANIM_STEP_REVERSE = 0x00010000;
constexpr uint32_t MCI_ANIM_STEP_FRAMES = 0x00020000;
constexpr uint32_t MCI_ANIM_RECT = 0x00010000;
constexpr uint32_t MCI_ANIM_PUT_SOURCE = 0x00020000;
constexpr uint32_t MCI_ANIM_PUT_DESTINATION = 0x00040000;
constexpr uint32_t MCI_ANIM_WHERE_SOURCE = 0x00020000;
constexpr uint32_t MCI_ANIM_WHERE_DESTINATION = 0x00040000;

// Time formats.
constexpr uint32_t MCI_FORMAT_MILLISECONDS = 0;
constexpr uint32_t MCI_FORMAT_FRAMES = 3;
constexpr uint32_t MCI_FORMAT_BYTES = 8;
constexpr uint32_t MCI_FORMAT_SAMPLES = 9;
constexpr uint32_t MCI_FORMAT_TMSF = 10;

// Modes (MCI_STATUS_MODE).
constexpr uint32_t MCI_MODE_NOT_READY = 524;
constexpr uint32_t MCI_MODE_STOP = 525;
constexpr uint32_t MCI_MODE_PLAY = 526;
constexpr uint32_t MCI_MODE_RECORD = 527;
constexpr uint32_t MCI_MODE_SEEK = 528;
constexpr uint32_t MCI_MODE_PAUSE = 529;
constexpr uint32_t MCI_MODE_OPEN = 530;

// Device types (MCI_GETDEVCAPS_DEVICE_TYPE).
constexpr uint32_t MCI_DEVTYPE_VCR = 513;
constexpr uint32_t MCI_DEVTYPE_VIDEODISC = 514;
constexpr uint32_t MCI_DEVTYPE_OVERLAY = 515;
constexpr uint32_t MCI_DEVTYPE_CD_AUDIO = 516;
constexpr uint32_t MCI_DEVTYPE_DAT = 517;
constexpr uint32_t MCI_DEVTYPE_SCANNER = 518;
constexpr uint32_t MCI_DEVTYPE_ANIMATION = 519;
constexpr uint32_t MCI_DEVTYPE_DIGITAL_VIDEO = 520;
constexpr uint32_t MCI_DEVTYPE_OTHER = 521;
constexpr uint32_t MCI_DEVTYPE_WAVEFORM_AUDIO = 522;
constexpr uint32_t MCI_DEVTYPE_SEQUENCER = 523;

// MM_MCINOTIFY codes (wParam).
constexpr WPARAM MCI_NOTIFY_SUCCESSFUL = 0x0001;
constexpr WPARAM MCI_NOTIFY_SUPERSEDED = 0x0002;
constexpr WPARAM MCI_NOTIFY_ABORTED = 0x0004;
constexpr WPARAM MCI_NOTIFY_FAILURE = 0x0008;

// Result codes.
constexpr MCIERROR MCIERR_BASE = 256;
constexpr MCIERROR MCIERR_INVALID_DEVICE_ID = MCIERR_BASE + 1;
constexpr MCIERROR MCIERR_UNRECOGNIZED_KEYWORD = MCIERR_BASE + 3;
constexpr MCIERROR MCIERR_UNRECOGNIZED_COMMAND = MCIERR_BASE + 5;
constexpr MCIERROR MCIERR_HARDWARE = MCIERR_BASE + 6;
constexpr MCIERROR MCIERR_INVALID_DEVICE_NAME = MCIERR_BASE + 7;
constexpr MCIERROR MCIERR_OUT_OF_MEMORY = MCIERR_BASE + 8;
constexpr MCIERROR MCIERR_DEVICE_OPEN = MCIERR_BASE + 9;
constexpr MCIERROR MCIERR_MISSING_COMMAND_STRING = MCIERR_BASE + 11;
constexpr MCIERROR MCIERR_PARAM_OVERFLOW = MCIERR_BASE + 12;
constexpr MCIERROR MCIERR_MISSING_STRING_ARGUMENT = MCIERR_BASE + 13;
constexpr MCIERROR MCIERR_BAD_INTEGER = MCIERR_BASE + 14;
constexpr MCIERROR MCIERR_MISSING_PARAMETER = MCIERR_BASE + 17;
constexpr MCIERROR MCIERR_UNSUPPORTED_FUNCTION = MCIERR_BASE + 18;
constexpr MCIERROR MCIERR_FILE_NOT_FOUND = MCIERR_BASE + 19;
constexpr MCIERROR MCIERR_DEVICE_NOT_READY = MCIERR_BASE + 20;
constexpr MCIERROR MCIERR_INTERNAL = MCIERR_BASE + 21;
constexpr MCIERROR MCIERR_EXTENSION_NOT_FOUND = MCIERR_BASE + 25;
constexpr MCIERROR MCIERR_OUTOFRANGE = MCIERR_BASE + 26;
constexpr MCIERROR MCIERR_FLAGS_NOT_COMPATIBLE = MCIERR_BASE + 28;
constexpr MCIERROR MCIERR_FILE_NOT_SAVED = MCIERR_BASE + 30;
constexpr MCIERROR MCIERR_DEVICE_TYPE_REQUIRED = MCIERR_BASE + 31;
constexpr MCIERROR MCIERR_DUPLICATE_ALIAS = MCIERR_BASE + 33;
constexpr MCIERROR MCIERR_BAD_CONSTANT = MCIERR_BASE + 34;
constexpr MCIERROR MCIERR_MISSING_DEVICE_NAME = MCIERR_BASE + 36;
constexpr MCIERROR MCIERR_BAD_TIME_FORMAT = MCIERR_BASE + 37;
constexpr MCIERROR MCIERR_NO_CLOSING_QUOTE = MCIERR_BASE + 38;
constexpr MCIERROR MCIERR_INVALID_FILE = MCIERR_BASE + 40;
constexpr MCIERROR MCIERR_NULL_PARAMETER_BLOCK = MCIERR_BASE + 41;
constexpr MCIERROR MCIERR_NONAPPLICABLE_FUNCTION = MCIERR_BASE + 46;
constexpr MCIERROR MCIERR_FILENAME_REQUIRED = MCIERR_BASE + 48;
constexpr MCIERROR MCIERR_EXTRA_CHARACTERS = MCIERR_BASE + 49;
constexpr MCIERROR MCIERR_DEVICE_NOT_INSTALLED = MCIERR_BASE + 50;
constexpr MCIERROR MCIERR_WAVE_OUTPUTSUNSUITABLE = MCIERR_BASE + 70;
constexpr MCIERROR MCIERR_WAVE_INPUTSUNSUITABLE = MCIERR_BASE + 72;
constexpr MCIERROR MCIERR_NO_WINDOW = MCIERR_BASE + 90;
constexpr MCIERROR MCIERR_FILE_READ = MCIERR_BASE + 92;
constexpr MCIERROR MCIERR_FILE_WRITE = MCIERR_BASE + 93;

// Parameter records. dwCallback is the window that receives MM_MCINOTIFY.
struct TMCIGenericParms {
  uintptr_t dwCallback = 0;
};
struct TMCIOpenParms {
  uintptr_t dwCallback = 0;
  MCIDEVICEID wDeviceID = 0;     // out
  const char* lpstrDeviceType = nullptr;  // a name, or with MCI_OPEN_TYPE_ID an MCI_DEVTYPE_* value
  const char* lpstrElementName = nullptr;
  const char* lpstrAlias = nullptr;
};
struct TMCIPlayParms {
  uintptr_t dwCallback = 0;
  uint32_t dwFrom = 0;
  uint32_t dwTo = 0;
};
struct TMCIRecordParms {
  uintptr_t dwCallback = 0;
  uint32_t dwFrom = 0;
  uint32_t dwTo = 0;
};
struct TMCISeekParms {
  uintptr_t dwCallback = 0;
  uint32_t dwTo = 0;
};
struct TMCIStatusParms {
  uintptr_t dwCallback = 0;
  uintptr_t dwReturn = 0;  // out
  uint32_t dwItem = 0;
  uint32_t dwTrack = 0;
};
struct TMCIGetDevCapsParms {
  uintptr_t dwCallback = 0;
  uint32_t dwReturn = 0;  // out
  uint32_t dwItem = 0;
};
struct TMCISetParms {
  uintptr_t dwCallback = 0;
  uint32_t dwTimeFormat = 0;
  uint32_t dwAudio = 0;
};
struct TMCIWaveSetParms {
  uintptr_t dwCallback = 0;
  uint32_t dwTimeFormat = 0;
  uint32_t dwAudio = 0;
  uint32_t wInput = 0;
  uint32_t wOutput = 0;
  uint16_t wFormatTag = 0;
  uint16_t nChannels = 0;
  uint32_t nSamplesPerSec = 0;
  uint32_t nAvgBytesPerSec = 0;
  uint16_t nBlockAlign = 0;
  uint16_t wBitsPerSample = 0;
};
struct TMCISaveParms {
  uintptr_t dwCallback = 0;
  const char* lpfilename = nullptr;
};
struct TMCIStepParms {
  uintptr_t dwCallback = 0;
  uint32_t dwFrames = 0;
};
struct TMCIWindowParms {
  uintptr_t dwCallback = 0;
  HWND hWnd = 0;
  uint32_t nCmdShow = 0;
  const char* lpstrText = nullptr;
};
// As in the classic record, rc holds left and top, and in Right and Bottom
// the width and the height (MCI_WHERE returns it so, MCI_PUT takes it so).
struct TMCIRectParms {
  uintptr_t dwCallback = 0;
  TRect rc;
};
struct TMCISysInfoParms {
  uintptr_t dwCallback = 0;
  char* lpstrReturn = nullptr;  // QUANTITY: a uint32_t is written here
  uint32_t dwRetSize = 0;
  uint32_t dwNumber = 0;
  uint32_t wDeviceType = 0;  // an MCI_DEVTYPE_* value, 0 = all
};
struct TMCIInfoParms {
  uintptr_t dwCallback = 0;
  char* lpstrReturn = nullptr;
  uint32_t dwRetSize = 0;
};

// Sends a command to a device (0 for MCI_OPEN and MCI_SYSINFO); 0 = success.
MCIERROR mciSendCommand(MCIDEVICEID device, uint32_t message, uint32_t flags, void* params);
// Sends a command string ("play clip from 0 to 500 notify"); the reply goes to
// `returnString` (at most `returnLength` - 1 bytes and a terminating zero;
// a reply that does not fit gives MCIERR_PARAM_OVERFLOW).
MCIERROR mciSendString(const char* command, char* returnString, uint32_t returnLength, HWND callback);
// Text of an MCI result code; false when the code has none (the buffer then
// holds the text for an unrecognised code).
bool mciGetErrorString(MCIERROR code, char* buffer, uint32_t length);
std::string mciErrorText(MCIERROR code);
// The device id of an alias or element opened through the string interface.
MCIDEVICEID mciGetDeviceID(const char* name);

// What a wave audio device records from.
class TRecordSource {
public:
  virtual ~TRecordSource() = default;
  // Starts a recording in `format`; false with `problem` when it cannot.
  virtual bool Start(const TWaveFormat& format, std::string& problem) = 0;
  // Frames [firstFrame, firstFrame + frames) of the recording (frames *
  // BlockAlign bytes; a real device may block until they have arrived).
  virtual std::vector<uint8_t> Read(uint64_t firstFrame, size_t frames) = 0;
  virtual void Stop() = 0;
};

// A source made from a function: sample `i` of channel `c` (counted from the
// start of the recording) at `rate`, in [-1, 1]. For tests and headless runs.
using TSignalFunction = std::function<double(uint64_t i, uint16_t channel, uint32_t rate)>;
std::unique_ptr<TRecordSource> MakeSignalSource(TSignalFunction signal);
// The ALSA capture device (nullptr with `problem` when none opens).
std::unique_ptr<TRecordSource> CreateAlsaRecordSource(const std::string& device, std::string& problem);
// Installs the record source (nullptr = from the environment: the ALSA
// capture device when one opens outside headless runs, else none).
void SetRecordSource(std::unique_ptr<TRecordSource> source);

}  // namespace plat
