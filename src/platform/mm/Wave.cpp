// WAV reading and writing over the mmio calls, the format checks every player
// relies on, and the sample conversions of the sound sinks.
#include "platform/mm/Wave.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/core/Format.h"
#include "platform/core/Stream.h"
#include "platform/mm/MMPrivate.h"
#include "platform/mm/Riff.h"

namespace plat {

namespace {

// The form type and the two chunk ids that ReadWave searches for and WriteWave creates.
const FOURCC kWave = MAKEFOURCC('W', 'A', 'V', 'E');
const FOURCC kFmt = MAKEFOURCC('f', 'm', 't', ' ');
const FOURCC kData = MAKEFOURCC('d', 'a', 't', 'a');
// Tail of the extensible sub-format identifiers (after the 16-bit format tag).
const uint8_t kSubFormatTail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                    0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

// Every refusal in ReadWave goes through here, so each EMMFormatError message has the same prefix
// and ends with a full stop; being [[noreturn]], a call can end a branch on its own.
[[noreturn]] void Refuse(const std::string& problem) { throw EMMFormatError("Invalid WAV data: " + problem + "."); }

// Builds the message for a failed mmioDescend. A chunk that is not found is reported as `missing`,
// with the reader's own detail appended in brackets when it has one. Any other code is reported by
// the reader's detail, or by the generic error text when that detail is empty.
std::string DescendProblem(HMMIO h, MMRESULT code, const std::string& missing) {
  if (code == MMIOERR_CHUNKNOTFOUND) {
    std::string detail = mmioLastProblem(h);
    return detail.empty() ? missing : missing + " (" + detail + ")";
  }
  std::string detail = mmioLastProblem(h);
  return detail.empty() ? mmioErrorText(code) : detail;
}

}  // namespace

// BlockAlign rounds each sample up to whole bytes. For example, 2 channels of 12 bits give 2 * 2 =
// 4 bytes, and at 44100 Hz the byte rate is 176400.
TWaveFormat TWaveFormat::Make(uint16_t formatTag, uint16_t channels, uint32_t rate, uint16_t bits) {
  TWaveFormat f;
  f.FormatTag = formatTag;
  f.Channels = channels;
  f.SamplesPerSec = rate;
  f.BitsPerSample = bits;
  f.BlockAlign = static_cast<uint16_t>(channels * ((bits + 7) / 8));
  f.AvgBytesPerSec = rate * f.BlockAlign;
  return f;
}

// Cuts to whole frames first, then scales. With 44100 Hz stereo 16-bit (BlockAlign 4), 10000 bytes
// give 2500 frames and 2500000 / 44100 = 56 ms. A zero alignment or rate gives 0 instead of
// dividing by zero.
uint64_t TWaveFormat::BytesToMs(uint64_t bytes) const {
  if (BlockAlign == 0 || SamplesPerSec == 0) return 0;
  return bytes / BlockAlign * 1000 / SamplesPerSec;
}

// Multiplies by the rate before dividing by 1000 and multiplies by BlockAlign last, so the result
// is always whole frames. For example, 100 ms at 11025 Hz gives 1102 frames (1102.5 cut down)
// times BlockAlign.
uint64_t TWaveFormat::MsToBytes(uint64_t ms) const { return ms * SamplesPerSec / 1000 * BlockAlign; }

// The checks run in order: channel count, rate, encoding and width, then alignment. The first one
// that fails is reported, and the empty string means playable.
std::string WaveFormatProblem(const TWaveFormat& f) {
  if (f.Channels == 0) return "zero channels";
  if (f.Channels > MaxWaveChannels) return Format("%d channels (at most %d)", f.Channels, MaxWaveChannels);
  if (f.SamplesPerSec < MinWaveRate || f.SamplesPerSec > MaxWaveRate)
    return Format("absurd sample rate of %d Hz (allowed %d to %d)", static_cast<int64_t>(f.SamplesPerSec),
                  static_cast<int64_t>(MinWaveRate), static_cast<int64_t>(MaxWaveRate));
  switch (f.FormatTag) {
    case WAVE_FORMAT_PCM:
      if (f.BitsPerSample != 8 && f.BitsPerSample != 16 && f.BitsPerSample != 24 && f.BitsPerSample != 32)
        return Format("PCM samples of %d bits (8, 16, 24 or 32 are played)", f.BitsPerSample);
      break;
    case WAVE_FORMAT_IEEE_FLOAT:
      if (f.BitsPerSample != 32 && f.BitsPerSample != 64)
        return Format("float samples of %d bits (32 or 64 are played)", f.BitsPerSample);
      break;
    case WAVE_FORMAT_ALAW:
    case WAVE_FORMAT_MULAW:
      if (f.BitsPerSample != 8) return Format("companded samples of %d bits (8 are played)", f.BitsPerSample);
      break;
    default: return Format("unsupported encoding (format tag %d)", f.FormatTag);
  }
  // Only whole-byte widths pass the switch above, so the division is exact. For example, 2
  // channels of 24 bits must have a BlockAlign of exactly 6.
  if (f.BlockAlign != f.Channels * (f.BitsPerSample / 8))
    return Format("block alignment of %d bytes does not match %d channels of %d bits", f.BlockAlign, f.Channels,
                  f.BitsPerSample);
  return {};
}

TWaveSound ReadWave(const void* data, size_t size) {
  // The 12 bytes cover the 'RIFF' id, the size field and the form type read at bytes + 8 below.
  if (data == nullptr || size < 12) Refuse(Format("%d bytes are too few for a RIFF header", static_cast<int64_t>(size)));
  // The mmio reads and seeks below take int32 counts and offsets, so larger data could not be
  // addressed.
  if (size > static_cast<size_t>(INT32_MAX)) Refuse("the data is larger than 2 GB");
  const auto* bytes = static_cast<const uint8_t*>(data);
  // Checked before opening the reader, so data that is not RIFF gets this message rather than a
  // descent error.
  if (mm::LE32(bytes) != FOURCC_RIFF) Refuse("it does not start with a RIFF header");
  MMRESULT error = 0;
  HMMIO h = mm::OpenMemoryReader(data, size, &error);
  if (h == 0) Refuse(mmioErrorText(error));
  // Closes the reader on every way out, including the exceptions that Refuse throws.
  mm::TMmioHandle closer(h);

  TMMCKInfo riff;
  riff.fccType = kWave;
  MMRESULT r = mmioDescend(h, &riff, nullptr, MMIO_FINDRIFF);
  if (r != MMSYSERR_NOERROR) {
    // A not-found result with no reader detail means a RIFF header with another form type, which
    // is then named from bytes 8 to 11.
    if (r == MMIOERR_CHUNKNOTFOUND && mmioLastProblem(h).empty())
      Refuse(Format("the RIFF form is '%s', not 'WAVE'", FourCCToString(mm::LE32(bytes + 8))));
    Refuse(DescendProblem(h, r, "no RIFF 'WAVE' form"));
  }
  // The form's data begins with the 4-byte form type, so the first subchunk starts 4 bytes after
  // dwDataOffset.
  const uint32_t firstChunk = riff.dwDataOffset + 4;

  TMMCKInfo fmt;
  fmt.ckid = kFmt;
  r = mmioDescend(h, &fmt, &riff, MMIO_FINDCHUNK);
  if (r != MMSYSERR_NOERROR) Refuse(DescendProblem(h, r, "no 'fmt ' chunk"));
  if (fmt.cksize < 16) Refuse(Format("the 'fmt ' chunk has %d bytes (at least 16 are needed)", static_cast<int64_t>(fmt.cksize)));
  uint8_t rec[40] = {};
  // At most the 40 bytes of an extensible record are read. A longer chunk's tail is ignored, and a
  // 16-byte chunk leaves the rest of rec zero.
  uint32_t want = std::min<uint32_t>(fmt.cksize, sizeof rec);
  if (mmioRead(h, rec, static_cast<int32_t>(want)) != static_cast<int32_t>(want)) Refuse("the 'fmt ' chunk cannot be read");
  TWaveFormat f;
  f.FormatTag = mm::LE16(rec);
  f.Channels = mm::LE16(rec + 2);
  f.SamplesPerSec = mm::LE32(rec + 4);
  f.AvgBytesPerSec = mm::LE32(rec + 8);
  f.BlockAlign = mm::LE16(rec + 12);
  f.BitsPerSample = mm::LE16(rec + 14);
  // The extensible record needs a size field of at least 22 at offset 16, and its sub-format at 24
  // must carry PCM or float with the fixed tail. FormatTag is then replaced by the sub-format, so
  // every later check sees a plain tag.
  if (f.FormatTag == WAVE_FORMAT_EXTENSIBLE) {
    if (fmt.cksize < 40 || mm::LE16(rec + 16) < 22) Refuse("the extensible 'fmt ' chunk is too short");
    uint16_t sub = mm::LE16(rec + 24);
    if (std::memcmp(rec + 26, kSubFormatTail, sizeof kSubFormatTail) != 0 ||
        (sub != WAVE_FORMAT_PCM && sub != WAVE_FORMAT_IEEE_FLOAT))
      Refuse("the extensible format names an unsupported sub-format");
    f.FormatTag = sub;
  }
  std::string problem = WaveFormatProblem(f);
  if (!problem.empty()) Refuse(problem);
  // The byte rate stored in the file is not used; it is recomputed from the checked rate and
  // alignment.
  f.AvgBytesPerSec = f.SamplesPerSec * f.BlockAlign;

  // The search for 'data' starts again at the first subchunk rather than where the 'fmt ' chunk
  // ended.
  if (mmioSeek(h, static_cast<int32_t>(firstChunk), SEEK_SET_MM) < 0) Refuse("the RIFF form is empty");
  TMMCKInfo dataChunk;
  dataChunk.ckid = kData;
  r = mmioDescend(h, &dataChunk, &riff, MMIO_FINDCHUNK);
  if (r != MMSYSERR_NOERROR) Refuse(DescendProblem(h, r, "no 'data' chunk"));
  TWaveSound sound;
  sound.Format = f;
  // Drops a partial last frame: 1003 bytes at BlockAlign 4 keep 1000. BlockAlign is nonzero here
  // because WaveFormatProblem has passed.
  size_t whole = dataChunk.cksize / f.BlockAlign * f.BlockAlign;
  // The samples are copied from the caller's image at the offset the descent reported, not read
  // through the handle.
  sound.Data.assign(bytes + dataChunk.dwDataOffset, bytes + dataChunk.dwDataOffset + whole);
  return sound;
}

TWaveSound ReadWaveFile(const std::string& fileName) {
  // A file is handed whole to ReadWave, so it gets exactly the checks a memory image gets.
  return mm::ReadMediaFile(fileName, [](const void* data, size_t size) { return ReadWave(data, size); });
}

size_t WaveImageSize(const void* image) {
  if (image == nullptr) return 0;
  const auto* p = static_cast<const uint8_t*>(image);
  if (mm::LE32(p) != FOURCC_RIFF) return 0;
  // The RIFF size field counts the bytes after itself, so the image is 8 bytes longer: a field of
  // 36 gives 44.
  return static_cast<size_t>(mm::LE32(p + 4)) + 8;
}

std::vector<uint8_t> WriteWave(const TWaveFormat& format, const void* data, size_t size) {
  // Keeps the total within what the 32-bit RIFF and chunk size fields can hold once the headers
  // are added.
  if (size > UINT32_MAX - 64) throw EMMFormatError("Wave data of " + std::to_string(size) + " bytes is too large for a WAV file.");
  MMRESULT error = 0;
  HMMIO h = mm::OpenMemoryWriter(&error);
  if (h == 0) throw EMMFormatError("Cannot create WAV data: " + mmioErrorText(error));
  mm::TMmioHandle closer(h);
  TMMCKInfo riff;
  riff.fccType = kWave;
  // The 'fmt ' and 'data' chunks are created inside the RIFF form. The ascents run fmt, data, then
  // riff, matching this nesting, so each chunk is closed before its parent.
  mmioCreateChunk(h, &riff, MMIO_CREATERIFF);
  TMMCKInfo fmt;
  fmt.ckid = kFmt;
  mmioCreateChunk(h, &fmt, 0);
  uint8_t rec[18];
  mm::PutLE16(rec, format.FormatTag);
  mm::PutLE16(rec + 2, format.Channels);
  mm::PutLE32(rec + 4, format.SamplesPerSec);
  // The byte rate is derived from the rate and alignment instead of copying AvgBytesPerSec.
  mm::PutLE32(rec + 8, format.SamplesPerSec * format.BlockAlign);
  mm::PutLE16(rec + 12, format.BlockAlign);
  mm::PutLE16(rec + 14, format.BitsPerSample);
  mm::PutLE16(rec + 16, 0);
  // Non-PCM records carry the extra-size field.
  mmioWrite(h, rec, format.FormatTag == WAVE_FORMAT_PCM ? 16 : 18);
  mmioAscend(h, &fmt);
  TMMCKInfo dataChunk;
  dataChunk.ckid = kData;
  mmioCreateChunk(h, &dataChunk, 0);
  // No write is issued for empty data; the 'data' chunk is then created with no bytes.
  if (size > 0) mmioWrite(h, data, static_cast<int32_t>(size));
  mmioAscend(h, &dataChunk);
  mmioAscend(h, &riff);
  return mmioGetMemory(h);
}

void SaveWaveFile(const std::string& fileName, const TWaveFormat& format, const void* data, size_t size) {
  std::vector<uint8_t> bytes = WriteWave(format, data, size);
  TMMIOInfo info;
  HMMIO h = mmioOpen(fileName.c_str(), &info, MMIO_WRITE | MMIO_CREATE);
  if (h == 0) throw EFCreateError("Cannot create file \"" + fileName + "\": " + mmioErrorText(info.wErrorRet));
  int32_t written = mmioWrite(h, bytes.data(), static_cast<int32_t>(bytes.size()));
  MMRESULT r = mmioClose(h);
  // A failure reported by the close counts as a failed write, just like a short write.
  if (written != static_cast<int32_t>(bytes.size()) || r != MMSYSERR_NOERROR)
    throw EFCreateError("Cannot write file \"" + fileName + "\": " + mmioErrorText(MMIOERR_CANNOTWRITE));
}

// Mu-law codes are stored inverted. The magnitude is ((mantissa * 8) + 132) << exponent, minus
// 132. For example, code 0x00 inverts to 0xFF: sign set, exponent 7, mantissa 15, giving (120 +
// 132) << 7 = 32256, minus 132 = 32124, returned as -32124.
int16_t MuLawToPcm16(uint8_t code) {
  code = static_cast<uint8_t>(~code);
  int sign = code & 0x80;
  int exponent = (code >> 4) & 0x07;
  int mantissa = code & 0x0F;
  int magnitude = ((mantissa << 3) + 0x84) << exponent;
  magnitude -= 0x84;
  return static_cast<int16_t>(sign != 0 ? -magnitude : magnitude);
}

// A-law codes have their even bits inverted, which the XOR with 0x55 undoes, and here a set sign
// bit means positive. For example, 0xD5 becomes 0x80: exponent 0, mantissa 0, magnitude 8, giving
// +8.
int16_t ALawToPcm16(uint8_t code) {
  code ^= 0x55;
  int sign = code & 0x80;
  int exponent = (code >> 4) & 0x07;
  int mantissa = code & 0x0F;
  int magnitude = exponent == 0 ? (mantissa << 4) + 8 : ((mantissa << 4) + 0x108) << (exponent - 1);
  return static_cast<int16_t>(sign != 0 ? magnitude : -magnitude);
}

std::vector<float> DecodeSamples(const TWaveFormat& f, const void* data, size_t size) {
  std::vector<float> out;
  // An unplayable format decodes to nothing, so the loop can rely on a nonzero BlockAlign and a
  // known width.
  if (!WaveFormatProblem(f).empty()) return out;
  const auto* p = static_cast<const uint8_t*>(data);
  size_t width = f.BitsPerSample / 8;
  // Counts samples in whole frames only. For example, 10 bytes of stereo 16-bit give 10 / 4 = 2
  // frames, which is 4 samples.
  size_t count = size / f.BlockAlign * f.Channels;
  out.resize(count);
  for (size_t i = 0; i < count; ++i, p += width) {
    float v = 0;
    switch (f.FormatTag) {
      case WAVE_FORMAT_PCM:
        switch (width) {
          // 8-bit PCM is unsigned with silence at 128.
          case 1: v = (static_cast<int>(p[0]) - 128) / 128.0f; break;
          case 2: v = static_cast<int16_t>(mm::LE16(p)) / 32768.0f; break;
          case 3: {
            // The three bytes go into the top of a 32-bit value so the sign extends, and the value
            // is then scaled by 2^31 like 32-bit PCM.
            int32_t s = static_cast<int32_t>((static_cast<uint32_t>(p[0]) << 8) | (static_cast<uint32_t>(p[1]) << 16) |
                                             (static_cast<uint32_t>(p[2]) << 24));
            v = static_cast<float>(s / 2147483648.0);
            break;
          }
          default: v = static_cast<float>(static_cast<int32_t>(mm::LE32(p)) / 2147483648.0); break;
        }
        break;
      case WAVE_FORMAT_IEEE_FLOAT:
        if (width == 4) {
          uint32_t bits = mm::LE32(p);
          std::memcpy(&v, &bits, 4);
        } else {
          uint64_t bits = static_cast<uint64_t>(mm::LE32(p)) | (static_cast<uint64_t>(mm::LE32(p + 4)) << 32);
          double d;
          std::memcpy(&d, &bits, 8);
          v = static_cast<float>(d);
        }
        // Float data can hold NaN, infinities or values beyond full scale; these become 0 or are
        // clipped into [-1, 1].
        if (!std::isfinite(v)) v = 0;
        v = std::clamp(v, -1.0f, 1.0f);
        break;
      case WAVE_FORMAT_MULAW: v = MuLawToPcm16(p[0]) / 32768.0f; break;
      case WAVE_FORMAT_ALAW: v = ALawToPcm16(p[0]) / 32768.0f; break;
    }
    out[i] = v;
  }
  return out;
}

std::vector<uint8_t> EncodePcm16(const std::vector<float>& samples) {
  std::vector<uint8_t> out(samples.size() * 2);
  for (size_t i = 0; i < samples.size(); ++i) {
    // Scales by 32767 so both ends fit in int16: -1.0 gives -32767 and 1.0 gives 32767.
    long s = std::lround(std::clamp(samples[i], -1.0f, 1.0f) * 32767.0f);
    mm::PutLE16(out.data() + 2 * i, static_cast<uint16_t>(static_cast<int16_t>(s)));
  }
  return out;
}

TWaveSound DecodeCompanded(const TWaveSound& sound) {
  TWaveSound out;
  out.Format = TWaveFormat::Make(WAVE_FORMAT_PCM, sound.Format.Channels, sound.Format.SamplesPerSec, 16);
  // Each companded byte becomes one 16-bit sample, so the output has twice as many bytes.
  out.Data.resize(sound.Data.size() * 2);
  bool mu = sound.Format.FormatTag == WAVE_FORMAT_MULAW;
  for (size_t i = 0; i < sound.Data.size(); ++i)
    mm::PutLE16(out.Data.data() + 2 * i, static_cast<uint16_t>(mu ? MuLawToPcm16(sound.Data[i]) : ALawToPcm16(sound.Data[i])));
  return out;
}

std::vector<float> Resample(const std::vector<float>& samples, uint16_t channels, uint32_t fromRate, uint32_t toRate) {
  // Equal rates, or a zero channel count or rate, return the input unchanged.
  if (channels == 0 || fromRate == 0 || toRate == 0 || fromRate == toRate) return samples;
  size_t frames = samples.size() / channels;
  if (frames == 0) return {};
  // The 64-bit product avoids overflow. For example, 1000 frames from 44100 Hz to 48000 Hz give
  // 1088 frames.
  size_t outFrames = static_cast<size_t>(static_cast<uint64_t>(frames) * toRate / fromRate);
  std::vector<float> out(outFrames * channels);
  for (size_t i = 0; i < outFrames; ++i) {
    // Each output frame interpolates between source frame i0 and the next one. At the end, i1 is
    // held at the last frame so it never reads past the data.
    double pos = static_cast<double>(i) * fromRate / toRate;
    size_t i0 = static_cast<size_t>(pos);
    size_t i1 = std::min(i0 + 1, frames - 1);
    float t = static_cast<float>(pos - static_cast<double>(i0));
    for (uint16_t c = 0; c < channels; ++c)
      out[i * channels + c] = samples[i0 * channels + c] * (1 - t) + samples[i1 * channels + c] * t;
  }
  return out;
}

}  // namespace plat
