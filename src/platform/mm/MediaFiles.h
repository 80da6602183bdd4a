// Readers of the media files the sequencer and video devices play: standard
// MIDI files (also wrapped in a RIFF 'RMID' form) and AVI files. They read
// what playback timing needs and refuse malformed data with EMMFormatError
// naming the problem; no read goes past the data given.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/mm/Multimedia.h"

namespace plat {

struct TMidiInfo {
  uint16_t FileFormat = 0;        // 0, 1 or 2
  uint16_t Division = 0;          // ticks per quarter note (or the SMPTE word)
  uint32_t InitialTempo = 500000; // microseconds per quarter note at the start
  uint64_t LengthMs = 0;          // time of the last event
  std::vector<uint64_t> TrackLengthsMs;  // time of the last event of each track
  uint32_t TempoBpm() const { return InitialTempo == 0 ? 0 : (60000000 + InitialTempo / 2) / InitialTempo; }
};

struct TAviInfo {
  uint32_t MicroSecPerFrame = 0;
  uint32_t TotalFrames = 0;
  uint32_t Streams = 0;
  uint32_t Width = 0;
  uint32_t Height = 0;
  // Milliseconds of `frames` frames (rounded down).
  uint64_t FramesToMs(uint64_t frames) const { return frames * MicroSecPerFrame / 1000; }
  uint64_t LengthMs() const { return FramesToMs(TotalFrames); }
};

TMidiInfo ReadMidiInfo(const void* data, size_t size);
TAviInfo ReadAviInfo(const void* data, size_t size);
// File forms; a file that cannot be read raises EFOpenError.
TMidiInfo ReadMidiFile(const std::string& fileName);
TAviInfo ReadAviFile(const std::string& fileName);

// Writers for tests and tools: a type-0/1 MIDI file whose tracks each hold
// one note lasting `trackTicks[i]` ticks, at `tempo` microseconds per
// quarter note; an AVI file with a main header and one uncompressed video
// stream of `frames` frames of `width` x `height`.
std::vector<uint8_t> WriteMidiFile(uint16_t division, uint32_t tempo, const std::vector<uint32_t>& trackTicks);
std::vector<uint8_t> WriteAviFile(uint32_t microSecPerFrame, uint32_t frames, uint32_t width, uint32_t height);

}  // namespace plat
