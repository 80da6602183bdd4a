// MIDI and AVI readers for the sequencer and video devices, and the small
// writers that make such files for tests.
//
// The MIDI reader walks every event of every track (running status, meta and
// system-exclusive events) to find the time of the last event, converting
// ticks to time through the tempo map of all tracks. The AVI reader takes the
// main header of the 'hdrl' list. Both check every length against the data.
#include "platform/mm/MediaFiles.h"

#include <algorithm>
#include <map>

#include "platform/core/Format.h"
#include "platform/core/Stream.h"
#include "platform/mm/MMPrivate.h"
#include "platform/mm/Riff.h"

namespace plat {

namespace {

// Both throw EMMFormatError with the problem wrapped in a sentence that names the file kind. Every
// refusal in the readers below goes through one of them.
[[noreturn]] void RefuseMidi(const std::string& problem) { throw EMMFormatError("Invalid MIDI data: " + problem + "."); }
[[noreturn]] void RefuseAvi(const std::string& problem) { throw EMMFormatError("Invalid AVI data: " + problem + "."); }

// Reads big-endian numbers, the byte order MIDI stores them in. The caller must already have
// checked that the 4 or 2 bytes are present.
uint32_t BE32(const uint8_t* p) {
  return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) | (static_cast<uint32_t>(p[2]) << 8) | p[3];
}
uint16_t BE16(const uint8_t* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }
// A cursor over one track's bytes that never reads past its end.
struct TTrackReader {
  const uint8_t* p;
  size_t size;
  size_t pos = 0;
  // The 1-based number of this track chunk among the track chunks read so far, used only in
  // messages.
  int track;
  // Every read of track bytes goes through here or Skip, so a truncated track raises an error
  // instead of reading past size.
  uint8_t Byte() {
    if (pos >= size) RefuseMidi(Format("track %d ends in the middle of an event", track));
    return p[pos++];
  }
  // Reads a variable-length number of 7 bits per byte, where the high bit marks that more bytes
  // follow. For example, 0x81 0x00 gives 128. At most 4 bytes are taken, so the value fits in 28
  // bits.
  uint32_t VarLen() {
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i) {
      uint8_t b = Byte();
      value = (value << 7) | (b & 0x7F);
      if ((b & 0x80) == 0) return value;
    }
    RefuseMidi(Format("track %d holds a variable-length number of more than 4 bytes", track));
  }
  // The test is written as n > size - pos so that a huge n cannot wrap a sum; pos never exceeds
  // size.
  void Skip(uint32_t n) {
    if (n > size - pos) RefuseMidi(Format("an event of track %d runs past the end of the track", track));
    pos += n;
  }
};

}  // namespace

// Checks the header, then walks every track once to collect its end tick and all tempo changes.
// After that it converts each end tick to milliseconds, and LengthMs is the largest of them.
TMidiInfo ReadMidiInfo(const void* data, size_t size) {
  const auto* bytes = static_cast<const uint8_t*>(data);
  // 14 bytes are the tag, the length and the three 16-bit header fields.
  if (data == nullptr || size < 14) RefuseMidi(Format("%d bytes are too few for a MIDI header", static_cast<int64_t>(size)));
  // A RIFF 'RMID' form holds the standard file in its 'data' chunk.
  if (mm::LE32(bytes) == FOURCC_RIFF) {
    // The RMID case recurses on the bytes of the 'data' chunk, so the inner file gets every check
    // again. The RIFF walker over the given buffer supplies the offset and size.
    mm::TMmioHandle h(mm::OpenMemoryReader(data, size));
    if (h.Handle == 0) RefuseMidi("the RIFF data cannot be opened");
    TMMCKInfo riff;
    riff.fccType = MAKEFOURCC('R', 'M', 'I', 'D');
    if (MMRESULT r = mmioDescend(h.Handle, &riff, nullptr, MMIO_FINDRIFF); r != MMSYSERR_NOERROR) {
      std::string why = mmioLastProblem(h.Handle);
      RefuseMidi(why.empty() ? "the RIFF form is not 'RMID'" : why);
    }
    TMMCKInfo chunk;
    chunk.ckid = MAKEFOURCC('d', 'a', 't', 'a');
    if (MMRESULT r = mmioDescend(h.Handle, &chunk, &riff, MMIO_FINDCHUNK); r != MMSYSERR_NOERROR) {
      std::string why = mmioLastProblem(h.Handle);
      RefuseMidi(why.empty() ? "the 'RMID' form has no 'data' chunk" : why);
    }
    return ReadMidiInfo(bytes + chunk.dwDataOffset, chunk.cksize);
  }
  // MAKEFOURCC puts its first character in the low byte, so spelling the tag backwards gives the
  // value that a big-endian read of "MThd" produces. The same holds for the track tag below.
  if (BE32(bytes) != MAKEFOURCC('d', 'h', 'T', 'M')) RefuseMidi("it does not start with an 'MThd' header");
  uint32_t headerSize = BE32(bytes + 4);
  // size - 8 cannot wrap because size is at least 14. A header longer than 6 bytes is allowed, and
  // its extra bytes are skipped.
  if (headerSize < 6 || headerSize > size - 8) RefuseMidi(Format("the header claims %d bytes", static_cast<int64_t>(headerSize)));
  TMidiInfo info;
  info.FileFormat = BE16(bytes + 8);
  uint16_t tracks = BE16(bytes + 10);
  info.Division = BE16(bytes + 12);
  if (info.FileFormat > 2) RefuseMidi(Format("unknown file format %d", info.FileFormat));
  if (info.Division == 0) RefuseMidi("the time division is zero");
  if (tracks == 0) RefuseMidi("the file has no tracks");
  // When the top bit is set, the high byte is a negative frame rate and the low byte is ticks per
  // frame. For example, a high byte of 0xE7 is -25, which means 25 fps.
  const bool smpte = (info.Division & 0x8000) != 0;
  if (smpte) {
    int fps = -static_cast<int8_t>(info.Division >> 8);
    if ((fps != 24 && fps != 25 && fps != 29 && fps != 30) || (info.Division & 0xFF) == 0)
      RefuseMidi(Format("invalid SMPTE time division 0x%x", info.Division));
  }

  // First pass: the end tick of every track and the tempo changes of all.
  std::vector<uint64_t> endTicks;
  std::map<uint64_t, uint32_t> tempoMap;  // tick -> microseconds per quarter note (last at a tick wins)
  size_t pos = 8 + headerSize;
  // Loops until it has read as many track chunks as the header counts. Other chunks are skipped
  // and do not count, and bytes after the last track are ignored.
  while (static_cast<int>(endTicks.size()) < tracks) {
    // pos never exceeds size, because each chunk's length was checked against the bytes that
    // remained.
    if (size - pos < 8) RefuseMidi(Format("track %d of %d is missing", static_cast<int>(endTicks.size()) + 1, tracks));
    uint32_t id = BE32(bytes + pos);
    uint32_t length = BE32(bytes + pos + 4);
    if (length > size - pos - 8)
      RefuseMidi(Format("chunk at offset %d claims %d bytes but only %d remain", static_cast<int64_t>(pos),
                        static_cast<int64_t>(length), static_cast<int64_t>(size - pos - 8)));
    const uint8_t* chunk = bytes + pos + 8;
    pos += 8 + static_cast<size_t>(length);
    if (id != MAKEFOURCC('k', 'r', 'T', 'M')) continue;  // alien chunks are skipped
    // Each track starts at tick 0 with no running status.
    TTrackReader r{chunk, length, 0, static_cast<int>(endTicks.size()) + 1};
    uint64_t tick = 0;
    uint8_t running = 0;
    while (r.pos < r.size) {
      // tick is absolute: the sum of all delta times so far in this track.
      tick += r.VarLen();
      uint8_t status = r.Byte();
      if (status == 0xFF) {
        uint8_t type = r.Byte();
        uint32_t n = r.VarLen();
        // A tempo event takes microseconds per quarter note from three big-endian bytes and
        // records it at the current tick. A later event at the same tick replaces it, and a tempo
        // event of any other length is simply skipped.
        if (type == 0x51 && n == 3 && r.size - r.pos >= 3) {
          uint32_t tempo = (static_cast<uint32_t>(r.p[r.pos]) << 16) | (r.p[r.pos + 1] << 8) | r.p[r.pos + 2];
          if (tempo == 0) RefuseMidi(Format("track %d sets a tempo of zero", r.track));
          tempoMap[tick] = tempo;
        }
        r.Skip(n);
        // An end-of-track event stops the walk even when bytes follow it.
        if (type == 0x2F) break;  // end of track
        continue;
      }
      // Exclusive events carry a variable length followed by that many bytes.
      if (status == 0xF0 || status == 0xF7) {
        r.Skip(r.VarLen());
        continue;
      }
      // A data byte reuses the last channel status: the byte is put back so that it is read as the
      // first data byte.
      if (status < 0x80) {
        if (running == 0) RefuseMidi(Format("track %d uses running status before any status", r.track));
        --r.pos;  // the byte was data
        status = running;
      } else if (status >= 0xF0) {
        RefuseMidi(Format("track %d holds the system message 0x%x in a file", r.track, status));
      } else {
        running = status;
      }
      // Program change and channel pressure take one data byte, and the other channel messages
      // take two.
      uint8_t kind = status & 0xF0;
      r.Skip(kind == 0xC0 || kind == 0xD0 ? 1 : 2);
    }
    // A track without an end-of-track event keeps the tick of its last event.
    endTicks.push_back(tick);
  }

  // Ticks to milliseconds through the tempo map.
  auto ticksToMs = [&](uint64_t ticks) -> uint64_t {
    // SMPTE ticks run at a fixed rate, with 29 standing for 29.97. For example, 25 fps with 40
    // ticks a frame is 1000 ticks a second, so 2500 ticks are 2500 ms.
    if (smpte) {
      int fps = -static_cast<int8_t>(info.Division >> 8);
      double perSecond = (fps == 29 ? 29.97 : fps) * (info.Division & 0xFF);
      return static_cast<uint64_t>(static_cast<double>(ticks) * 1000.0 / perSecond);
    }
    // Sums each stretch at its own tempo, starting from 500000 µs per quarter note, and ignores
    // changes at or after the target tick. For example, division 480 with tempo 250000 from tick
    // 960: 1440 ticks give 960*500000/480 + 480*250000/480 = 1250000 µs, which is 1250 ms.
    double micros = 0;
    uint64_t at = 0;
    uint32_t tempo = 500000;
    for (const auto& [changeTick, changeTempo] : tempoMap) {
      if (changeTick >= ticks) break;
      micros += static_cast<double>(changeTick - at) * tempo / info.Division;
      at = changeTick;
      tempo = changeTempo;
    }
    micros += static_cast<double>(ticks - at) * tempo / info.Division;
    // Truncates to whole milliseconds.
    return static_cast<uint64_t>(micros / 1000.0);
  };
  // InitialTempo changes only when some track has a tempo event at tick 0; otherwise the default
  // stays.
  if (!tempoMap.empty() && tempoMap.begin()->first == 0) info.InitialTempo = tempoMap.begin()->second;
  for (uint64_t t : endTicks) {
    info.TrackLengthsMs.push_back(ticksToMs(t));
    info.LengthMs = std::max(info.LengthMs, info.TrackLengthsMs.back());
  }
  return info;
}

// Finds the 'avih' chunk inside the 'hdrl' list of an 'AVI ' RIFF form and keeps five fields from
// its first 40 bytes. It refuses a zero frame duration, one over a minute, and frame sizes beyond
// 32768.
TAviInfo ReadAviInfo(const void* data, size_t size) {
  if (data == nullptr || size < 12) RefuseAvi(Format("%d bytes are too few for a RIFF header", static_cast<int64_t>(size)));
  if (mm::LE32(static_cast<const uint8_t*>(data)) != FOURCC_RIFF) RefuseAvi("it does not start with a RIFF header");
  if (size > INT32_MAX) RefuseAvi("the data is larger than 2 GB");
  mm::TMmioHandle h(mm::OpenMemoryReader(data, size));
  if (h.Handle == 0) RefuseAvi("the RIFF data cannot be opened");
  // Prefers the RIFF walker's own problem text and falls back to the given description when that
  // text is empty.
  auto problem = [&](const std::string& missing) {
    std::string why = mmioLastProblem(h.Handle);
    return why.empty() ? missing : why;
  };
  TMMCKInfo riff;
  riff.fccType = MAKEFOURCC('A', 'V', 'I', ' ');
  if (mmioDescend(h.Handle, &riff, nullptr, MMIO_FINDRIFF) != MMSYSERR_NOERROR) RefuseAvi(problem("the RIFF form is not 'AVI '"));
  TMMCKInfo list;
  list.fccType = MAKEFOURCC('h', 'd', 'r', 'l');
  if (mmioDescend(h.Handle, &list, &riff, MMIO_FINDLIST) != MMSYSERR_NOERROR) RefuseAvi(problem("no 'hdrl' list"));
  TMMCKInfo avih;
  avih.ckid = MAKEFOURCC('a', 'v', 'i', 'h');
  if (mmioDescend(h.Handle, &avih, &list, MMIO_FINDCHUNK) != MMSYSERR_NOERROR) RefuseAvi(problem("no 'avih' main header"));
  if (avih.cksize < 40) RefuseAvi(Format("the main header has %d bytes (at least 40 are needed)", static_cast<int64_t>(avih.cksize)));
  uint8_t rec[40];
  if (mmioRead(h.Handle, rec, 40) != 40) RefuseAvi("the main header cannot be read");
  TAviInfo info;
  // Offsets in the main header are 0 for frame duration, 16 for total frames, 24 for streams, 32
  // for width and 36 for height. The other fields are not kept.
  info.MicroSecPerFrame = mm::LE32(rec);
  info.TotalFrames = mm::LE32(rec + 16);
  info.Streams = mm::LE32(rec + 24);
  info.Width = mm::LE32(rec + 32);
  info.Height = mm::LE32(rec + 36);
  if (info.MicroSecPerFrame == 0 || info.MicroSecPerFrame > 60000000)
    RefuseAvi(Format("absurd frame duration of %d microseconds", static_cast<int64_t>(info.MicroSecPerFrame)));
  if (info.Width > 32768 || info.Height > 32768)
    RefuseAvi(Format("absurd frame size %d x %d", static_cast<int64_t>(info.Width), static_cast<int64_t>(info.Height)));
  return info;
}

// Reads the whole file through ReadMediaFile and parses the bytes with the in-memory reader.
TMidiInfo ReadMidiFile(const std::string& fileName) {
  return mm::ReadMediaFile(fileName, [](const void* data, size_t size) { return ReadMidiInfo(data, size); });
}

TAviInfo ReadAviFile(const std::string& fileName) {
  return mm::ReadMediaFile(fileName, [](const void* data, size_t size) { return ReadAviInfo(data, size); });
}

// -- Writers -------------------------------------------------------------------

namespace {

void PutBE32(std::vector<uint8_t>& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}
// Emits 7-bit groups from most to least significant, with the high bit set on all but the last.
// For example, 200 becomes 0x81 0x48. A 32-bit value needs at most 5 groups, which is the size of
// the array.
void PutVarLen(std::vector<uint8_t>& out, uint32_t v) {
  uint8_t groups[5];
  int n = 0;
  do {
    groups[n++] = static_cast<uint8_t>(v & 0x7F);
    v >>= 7;
  } while (v != 0);
  while (n > 0) {
    --n;
    out.push_back(static_cast<uint8_t>(groups[n] | (n > 0 ? 0x80 : 0)));
  }
}
void PutLE32(std::vector<uint8_t>& out, uint32_t v) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

}  // namespace

// Writes format 1 when there is more than one track, and 0 otherwise. Track 0 first sets the tempo
// at tick 0. Each track then holds note 60 on channel i mod 16, its release after trackTicks[i]
// ticks, and the end of track, so reading it back gives trackTicks[i] ticks.
std::vector<uint8_t> WriteMidiFile(uint16_t division, uint32_t tempo, const std::vector<uint32_t>& trackTicks) {
  std::vector<uint8_t> out = {'M', 'T', 'h', 'd', 0, 0, 0, 6};
  uint16_t format = trackTicks.size() > 1 ? 1 : 0;
  out.push_back(static_cast<uint8_t>(format >> 8));
  out.push_back(static_cast<uint8_t>(format));
  out.push_back(static_cast<uint8_t>(trackTicks.size() >> 8));
  out.push_back(static_cast<uint8_t>(trackTicks.size()));
  out.push_back(static_cast<uint8_t>(division >> 8));
  out.push_back(static_cast<uint8_t>(division));
  for (size_t i = 0; i < trackTicks.size(); ++i) {
    std::vector<uint8_t> track;
    if (i == 0) {
      track.insert(track.end(), {0x00, 0xFF, 0x51, 0x03});
      track.push_back(static_cast<uint8_t>(tempo >> 16));
      track.push_back(static_cast<uint8_t>(tempo >> 8));
      track.push_back(static_cast<uint8_t>(tempo));
    }
    uint8_t channel = static_cast<uint8_t>(i & 0x0F);
    track.insert(track.end(), {0x00, static_cast<uint8_t>(0x90 | channel), 60, 100});
    PutVarLen(track, trackTicks[i]);
    // Running status: the note-off as a note-on of velocity 0.
    track.insert(track.end(), {60, 0});
    track.insert(track.end(), {0x00, 0xFF, 0x2F, 0x00});
    out.insert(out.end(), {'M', 'T', 'r', 'k'});
    PutBE32(out, static_cast<uint32_t>(track.size()));
    out.insert(out.end(), track.begin(), track.end());
  }
  return out;
}

// Builds the file in a memory writer. It writes a 'hdrl' list holding the main header and one
// 'strl' stream list, then a 'movi' list of `frames` zeroed frame chunks.
std::vector<uint8_t> WriteAviFile(uint32_t microSecPerFrame, uint32_t frames, uint32_t width, uint32_t height) {
  mm::TMmioHandle h(mm::OpenMemoryWriter());
  TMMCKInfo riff;
  riff.fccType = MAKEFOURCC('A', 'V', 'I', ' ');
  mmioCreateChunk(h.Handle, &riff, MMIO_CREATERIFF);
  TMMCKInfo hdrl;
  hdrl.fccType = MAKEFOURCC('h', 'd', 'r', 'l');
  mmioCreateChunk(h.Handle, &hdrl, MMIO_CREATELIST);
  // Three bytes per pixel with no row padding.
  uint32_t frameBytes = width * height * 3;
  std::vector<uint8_t> rec;
  // The 14 main-header fields, 56 bytes in all. Frames land at offset 16, the stream count 1 at
  // 24, width at 32 and height at 36, where ReadAviInfo reads them. The second field is the frame
  // bytes times whole frames per second, with the duration taken as at least 1.
  for (uint32_t v : {microSecPerFrame, frameBytes * (1000000 / std::max<uint32_t>(microSecPerFrame, 1)), 0u, 0x10u,
                     frames, 0u, 1u, frameBytes, width, height, 0u, 0u, 0u, 0u})
    PutLE32(rec, v);
  TMMCKInfo avih;
  avih.ckid = MAKEFOURCC('a', 'v', 'i', 'h');
  mmioCreateChunk(h.Handle, &avih, 0);
  mmioWrite(h.Handle, rec.data(), static_cast<int32_t>(rec.size()));
  // Each mmioAscend closes the chunk that was just created and fills in its size. The chunks are
  // closed innermost first.
  mmioAscend(h.Handle, &avih);
  TMMCKInfo strl;
  strl.fccType = MAKEFOURCC('s', 't', 'r', 'l');
  mmioCreateChunk(h.Handle, &strl, MMIO_CREATELIST);
  rec.clear();
  // Stream header: 'vids', 'DIB ', flags, priority+language, initial frames,
  // scale, rate, start, length, buffer size, quality, sample size, frame rect.
  for (uint32_t v : {MAKEFOURCC('v', 'i', 'd', 's'), MAKEFOURCC('D', 'I', 'B', ' '), 0u, 0u, 0u, microSecPerFrame,
                     1000000u, 0u, frames, frameBytes, 0xFFFFFFFFu, 0u, 0u})
    PutLE32(rec, v);
  // Rate 1000000 over scale microSecPerFrame gives the frame rate. The last 0 of the loop is the
  // rectangle's left and top, and this word is its right (width, low half) and bottom (height,
  // high half).
  PutLE32(rec, (height << 16) | (width & 0xFFFF));
  TMMCKInfo strh;
  strh.ckid = MAKEFOURCC('s', 't', 'r', 'h');
  mmioCreateChunk(h.Handle, &strh, 0);
  mmioWrite(h.Handle, rec.data(), static_cast<int32_t>(rec.size()));
  mmioAscend(h.Handle, &strh);
  rec.clear();
  // Bitmap information header: size, width, height, planes + bit count, rest 0.
  for (uint32_t v : {40u, width, height, (24u << 16) | 1u, 0u, frameBytes, 0u, 0u, 0u, 0u}) PutLE32(rec, v);
  TMMCKInfo strf;
  strf.ckid = MAKEFOURCC('s', 't', 'r', 'f');
  mmioCreateChunk(h.Handle, &strf, 0);
  mmioWrite(h.Handle, rec.data(), static_cast<int32_t>(rec.size()));
  mmioAscend(h.Handle, &strf);
  mmioAscend(h.Handle, &strl);
  mmioAscend(h.Handle, &hdrl);
  TMMCKInfo movi;
  movi.fccType = MAKEFOURCC('m', 'o', 'v', 'i');
  mmioCreateChunk(h.Handle, &movi, MMIO_CREATELIST);
  // Every frame chunk holds the same zeroed frame, and a zero-size frame gives empty chunks.
  std::vector<uint8_t> frame(frameBytes, 0);
  for (uint32_t i = 0; i < frames; ++i) {
    TMMCKInfo chunk;
    chunk.ckid = MAKEFOURCC('0', '0', 'd', 'b');
    mmioCreateChunk(h.Handle, &chunk, 0);
    if (!frame.empty()) mmioWrite(h.Handle, frame.data(), static_cast<int32_t>(frame.size()));
    mmioAscend(h.Handle, &chunk);
  }
  mmioAscend(h.Handle, &movi);
  mmioAscend(h.Handle, &riff);
  // Returns the bytes the memory writer collected once the RIFF form is closed.
  return mmioGetMemory(h.Handle);
}

}  // namespace plat
