// Wave data: the format record, reading and writing WAV (RIFF WAVE) data,
// and sample conversion.
//
// ReadWave checks everything a player relies on and refuses anything else
// with EMMFormatError naming the problem: the RIFF WAVE form, a 'fmt ' chunk
// before the 'data' chunk, chunk sizes within the data, 1 to 8 channels, a
// sample rate from MinWaveRate to MaxWaveRate, a known encoding (integer PCM
// of 8, 16, 24 or 32 bits, float of 32 or 64 bits, mu-law or A-law of 8
// bits, also in the extensible format record) and a block alignment that
// matches it. The data chunk is cut to whole frames.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/mm/Multimedia.h"

namespace plat {

constexpr uint16_t WAVE_FORMAT_PCM = 1;
constexpr uint16_t WAVE_FORMAT_IEEE_FLOAT = 3;
constexpr uint16_t WAVE_FORMAT_ALAW = 6;
constexpr uint16_t WAVE_FORMAT_MULAW = 7;
constexpr uint16_t WAVE_FORMAT_EXTENSIBLE = 0xFFFE;

constexpr uint32_t MinWaveRate = 100;
constexpr uint32_t MaxWaveRate = 768000;
constexpr uint16_t MaxWaveChannels = 8;

// The classic wave format record (extensible records are reduced to their
// sub-format here: FormatTag holds PCM or IEEE float).
struct TWaveFormat {
  uint16_t FormatTag = WAVE_FORMAT_PCM;
  uint16_t Channels = 1;
  uint32_t SamplesPerSec = 11025;
  uint32_t AvgBytesPerSec = 11025;
  uint16_t BlockAlign = 1;
  uint16_t BitsPerSample = 8;

  bool operator==(const TWaveFormat&) const = default;
  // A PCM or float format with the block alignment and byte rate filled in.
  static TWaveFormat Make(uint16_t formatTag, uint16_t channels, uint32_t rate, uint16_t bits);
  // Milliseconds that `bytes` of data last (rounded down).
  uint64_t BytesToMs(uint64_t bytes) const;
  // Bytes of whole frames that `ms` milliseconds take.
  uint64_t MsToBytes(uint64_t ms) const;
};

// Why a format cannot be played, empty when it can.
std::string WaveFormatProblem(const TWaveFormat& format);

// A checked wave: its format and its data chunk (whole frames only).
struct TWaveSound {
  TWaveFormat Format;
  std::vector<uint8_t> Data;
  uint64_t Frames() const { return Format.BlockAlign == 0 ? 0 : Data.size() / Format.BlockAlign; }
  uint64_t LengthMs() const { return Format.BytesToMs(Data.size()); }
};

// Reads WAV data; raises EMMFormatError naming the problem.
TWaveSound ReadWave(const void* data, size_t size);
// Reads a WAV file; a file that cannot be read raises EFOpenError.
TWaveSound ReadWaveFile(const std::string& fileName);
// The RIFF size of a memory wave image whose size is not known (8 + the
// size in its header), or 0 when the first bytes are not a RIFF header.
size_t WaveImageSize(const void* image);

// WAV bytes of `data` in `format` (a canonical 'fmt ' and 'data' chunk).
std::vector<uint8_t> WriteWave(const TWaveFormat& format, const void* data, size_t size);
// Writes a WAV file through a temporary file; raises EFCreateError naming the
// file when it cannot be written (nothing is left behind then).
void SaveWaveFile(const std::string& fileName, const TWaveFormat& format, const void* data, size_t size);

// Interleaved samples as float in [-1, 1] (any readable encoding).
std::vector<float> DecodeSamples(const TWaveFormat& format, const void* data, size_t size);
// Float samples to 16-bit little-endian PCM bytes (clipped, rounded).
std::vector<uint8_t> EncodePcm16(const std::vector<float>& samples);
// Decoded 16-bit PCM of mu-law or A-law data (format and data replaced).
TWaveSound DecodeCompanded(const TWaveSound& sound);
// Linear resampling of interleaved float samples.
std::vector<float> Resample(const std::vector<float>& samples, uint16_t channels, uint32_t fromRate,
                            uint32_t toRate);
int16_t MuLawToPcm16(uint8_t code);
int16_t ALawToPcm16(uint8_t code);

}  // namespace plat
