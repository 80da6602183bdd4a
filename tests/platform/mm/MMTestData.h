// Test data of the multimedia tests: sample patterns and WAV images built
// by hand (not by the library's writer), and little-endian helpers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/mm/Wave.h"

namespace mmtest {

using namespace plat;

// `frames` frames of a distinct, non-repeating pattern in `format`.
std::vector<uint8_t> Pattern(const TWaveFormat& format, size_t frames);
// A WAV image of `pcm` in `format`.
std::vector<uint8_t> WavImage(const TWaveFormat& format, const std::vector<uint8_t>& pcm);
void Put32(std::vector<uint8_t>& out, uint32_t v);
void Put16(std::vector<uint8_t>& out, uint16_t v);
void PutId(std::vector<uint8_t>& out, const char* id);
// Writes `bytes` to `name` in the test's directory; returns the path.
std::string WriteTestFile(const std::string& name, const std::vector<uint8_t>& bytes);

// The message of the EMMFormatError that `read` raises, or "accepted".
template <class Read>
std::string Refusal(Read read) {
  try {
    read();
  } catch (const EMMFormatError& e) {
    return e.Message();
  }
  return "accepted";
}

}  // namespace mmtest
