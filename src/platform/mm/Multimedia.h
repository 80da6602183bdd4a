// The multimedia layer of the platform: RIFF files, wave data, the sound
// player and the media control interface (MCI-style devices).
//
// Design note
// -----------
// * Four pieces, each with its own header, all in namespace plat:
//   - Riff.h: the mmio calls over a file or a block of memory (open, read,
//     write, seek, descend into and ascend out of chunks, FOURCC helpers).
//     Every chunk size is checked against its parent (or the end of the
//     data) when it is descended into, so no reader of this layer can be led
//     past the end of what it was given.
//   - Wave.h: the wave format record, reading WAV data into a checked
//     TWaveSound (format, data chunk) with clear errors naming the problem,
//     writing WAV files, and sample conversion (mu-law and A-law decoding,
//     conversion to 16-bit or float, linear resampling).
//   - SoundPlayer.h: the classic sndPlaySound over one process-wide player
//     and a pluggable sink: ALSA when a playback device opens, a capture
//     sink that keeps the exact PCM stream it was given (in memory and, on
//     request, in a WAV file), or none. The player never reads the caller's
//     bytes after the call returns: a memory sound is copied when it starts.
//     On request it keeps a record of every call for tests.
//   - Mci.h: mciSendCommand with the classic messages, flags and parameter
//     records, mciSendString over it, mciGetErrorString, MM_MCINOTIFY
//     notifications posted to a callback window, and the devices:
//     waveaudio (play through the sound player, record from ALSA or a test
//     source, save as WAV), sequencer (MIDI files) and avivideo (AVI files);
//     the other classic device types are reported as not installed.
//   MediaFiles.h holds the MIDI and AVI readers the devices use.
// * Time: every position and every completion follows the platform clock
//   (Clock.h). A device that plays schedules a window-manager timer on a
//   hidden window for the moment it ends, so under a virtual clock advancing
//   the clock ends playback and delivers the notification, and tests never
//   sleep. Real output (ALSA) runs on a worker thread of the sink; nothing
//   else leaves the user-interface thread.
// * Errors: the classic calls report by result codes (MMRESULT, MCIERROR,
//   Boolean); the C++ readers (ReadWave, ReadMidiInfo, ReadAviInfo) raise
//   EMMFormatError with a message that names the problem. A failure is never
//   reported as success.
#pragma once

#include <cstdint>
#include <string>

#include "platform/core/Exceptions.h"

namespace plat {

// A four-character code, first character in the lowest byte.
using FOURCC = uint32_t;
// Result code of the mmio and wave calls (0 = success).
using MMRESULT = uint32_t;

constexpr FOURCC MAKEFOURCC(char c0, char c1, char c2, char c3) {
  return static_cast<FOURCC>(static_cast<uint8_t>(c0)) | (static_cast<FOURCC>(static_cast<uint8_t>(c1)) << 8) |
         (static_cast<FOURCC>(static_cast<uint8_t>(c2)) << 16) | (static_cast<FOURCC>(static_cast<uint8_t>(c3)) << 24);
}
// The four characters of a code (non-printable bytes as '?'), for messages.
std::string FourCCToString(FOURCC code);

constexpr MMRESULT MMSYSERR_NOERROR = 0;
constexpr MMRESULT MMSYSERR_ERROR = 1;
constexpr MMRESULT MMSYSERR_BADDEVICEID = 2;
constexpr MMRESULT MMSYSERR_INVALHANDLE = 5;
constexpr MMRESULT MMSYSERR_NODRIVER = 6;
constexpr MMRESULT MMSYSERR_NOMEM = 7;
constexpr MMRESULT MMSYSERR_INVALFLAG = 10;
constexpr MMRESULT MMSYSERR_INVALPARAM = 11;

// Malformed media data (RIFF, WAV, MIDI, AVI); the message names the problem.
KIV_DECLARE_EXCEPTION(EMMFormatError, Exception);

}  // namespace plat
