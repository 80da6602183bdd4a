// Fuzz target of the RIFF reader and the media readers built on it: any input
// is walked chunk by chunk with the mmio calls (every chunk entered lies
// inside its parent), and read as WAV, MIDI and AVI data. Each reader either
// refuses it with EMMFormatError or returns what it promises: a wave whose
// format plays and whose data is whole frames taken from the input, and that
// writes and reads back unchanged.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/mm/MediaFiles.h"
#include "platform/mm/Riff.h"
#include "platform/mm/Wave.h"

namespace {

void Walk(plat::HMMIO h, const plat::TMMCKInfo* parent, int depth, size_t size) {
  if (depth > 8) return;
  for (int count = 0; count < 256; ++count) {
    plat::TMMCKInfo ck;
    if (plat::mmioDescend(h, &ck, parent, 0) != plat::MMSYSERR_NOERROR) return;
    if (static_cast<uint64_t>(ck.dwDataOffset) + ck.cksize > size) std::abort();
    if (parent != nullptr &&
        static_cast<uint64_t>(ck.dwDataOffset) + ck.cksize > static_cast<uint64_t>(parent->dwDataOffset) + parent->cksize)
      std::abort();
    if (ck.ckid == plat::FOURCC_RIFF || ck.ckid == plat::FOURCC_LIST) Walk(h, &ck, depth + 1, size);
    uint8_t buffer[64];
    plat::mmioRead(h, buffer, sizeof buffer);
    if (plat::mmioAscend(h, &ck) != plat::MMSYSERR_NOERROR) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> copy(data, data + size);  // the reader sees exactly `size` bytes
  plat::TMMIOInfo info;
  info.fccIOProc = plat::FOURCC_MEM;
  info.pchBuffer = reinterpret_cast<char*>(copy.data());
  info.cchBuffer = static_cast<int32_t>(copy.size());
  if (plat::HMMIO h = plat::mmioOpen(nullptr, &info, plat::MMIO_READ); h != 0) {
    Walk(h, nullptr, 0, copy.size());
    plat::mmioClose(h);
  }
  try {
    plat::TWaveSound sound = plat::ReadWave(copy.data(), copy.size());
    if (!plat::WaveFormatProblem(sound.Format).empty() || sound.Data.size() > size ||
        sound.Data.size() % sound.Format.BlockAlign != 0)
      std::abort();
    std::vector<uint8_t> written = plat::WriteWave(sound.Format, sound.Data.data(), sound.Data.size());
    plat::TWaveSound back = plat::ReadWave(written.data(), written.size());
    if (!(back.Format == sound.Format) || back.Data != sound.Data) std::abort();
    plat::DecodeSamples(sound.Format, sound.Data.data(), sound.Data.size());
  } catch (const plat::EMMFormatError&) {
  }
  try {
    plat::TMidiInfo midi = plat::ReadMidiInfo(copy.data(), copy.size());
    for (uint64_t t : midi.TrackLengthsMs)
      if (t > midi.LengthMs) std::abort();
  } catch (const plat::EMMFormatError&) {
  }
  try {
    plat::TAviInfo avi = plat::ReadAviInfo(copy.data(), copy.size());
    if (avi.MicroSecPerFrame == 0) std::abort();
  } catch (const plat::EMMFormatError&) {
  }
  return 0;
}
