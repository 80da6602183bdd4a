/*
 * Builds the multimedia tests' input bytes without going through the library's writer. Pattern
 * fills a buffer from a fixed-seed linear congruential generator, so equal sizes always give equal
 * bytes. The Put helpers append little-endian fields. WavImage uses them to lay out a RIFF/WAVE
 * image with a 16-byte fmt chunk and one data chunk. WriteTestFile stores such an image in the
 * test directory and returns its path, which the tests then hand to the device under test.
 */
#include "MMTestData.h"

#include <cstring>

#include "support/TestSupport.h"

namespace mmtest {

std::vector<uint8_t> Pattern(const TWaveFormat& format, size_t frames) {
  std::vector<uint8_t> out(frames * format.BlockAlign);
  uint32_t x = 12345;
  for (auto& b : out) {
    // Only bits 16 to 23 of the state are kept, because the low bits of this generator repeat
    // quickly.
    x = x * 1103515245u + 12345u;
    b = static_cast<uint8_t>(x >> 16);
  }
  // Float data must stay finite: use small 16-bit values in the high bytes.
  if (format.FormatTag == WAVE_FORMAT_IEEE_FLOAT) {
    // Steps by the sample width, so every float or double sample is overwritten and no NaN or
    // infinity is left behind.
    for (size_t i = 0; i + 3 < out.size(); i += format.BitsPerSample / 8) {
      // The byte is promoted to int, so the value runs from -100 to 99 and the sample from about
      // -0.78 to 0.77; byte 250 gives (50 - 100) / 128 = -0.390625.
      float f = static_cast<float>((out[i] % 200) - 100) / 128.0f;
      std::memcpy(&out[i], &f, 4);
      // For 64-bit samples the float is widened to a double and written over all 8 bytes.
      if (format.BitsPerSample == 64) {
        double d = f;
        std::memcpy(&out[i], &d, 8);
      }
    }
  }
  return out;
}

void Put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void Put16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}
void PutId(std::vector<uint8_t>& out, const char* id) { out.insert(out.end(), id, id + 4); }

std::vector<uint8_t> WavImage(const TWaveFormat& f, const std::vector<uint8_t>& pcm) {
  std::vector<uint8_t> out;
  PutId(out, "RIFF");
  // The RIFF size counts "WAVE" (4), the fmt header (8) and body (16), the data header (8), the
  // samples and a pad byte when their count is odd; 12000 bytes give 12036.
  Put32(out, static_cast<uint32_t>(4 + 8 + 16 + 8 + pcm.size() + (pcm.size() & 1)));
  PutId(out, "WAVE");
  PutId(out, "fmt ");
  Put32(out, 16);
  Put16(out, f.FormatTag);
  Put16(out, f.Channels);
  Put32(out, f.SamplesPerSec);
  // Average bytes per second; 8000 Hz with BlockAlign 4 gives 32000.
  Put32(out, f.SamplesPerSec * f.BlockAlign);
  Put16(out, f.BlockAlign);
  Put16(out, f.BitsPerSample);
  PutId(out, "data");
  Put32(out, static_cast<uint32_t>(pcm.size()));
  out.insert(out.end(), pcm.begin(), pcm.end());
  // RIFF chunks end on an even offset, so odd data gets a zero pad that the data size above leaves
  // out.
  if (pcm.size() & 1) out.push_back(0);
  return out;
}

std::string WriteTestFile(const std::string& name, const std::vector<uint8_t>& bytes) {
  std::string path = kivtest::TestPath(name);
  kivtest::WriteFile(path, std::string(bytes.begin(), bytes.end()));
  return path;
}

}  // namespace mmtest
