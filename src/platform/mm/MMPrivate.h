// Byte helpers and mmio handles shared by the readers and writers of the
// multimedia layer (private to it).
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/core/Stream.h"
#include "platform/mm/Riff.h"

namespace plat::mm {

inline uint16_t LE16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
inline uint32_t LE32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}
inline void PutLE16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
inline void PutLE32(uint8_t* p, uint32_t v) {
  PutLE16(p, static_cast<uint16_t>(v));
  PutLE16(p + 2, static_cast<uint16_t>(v >> 16));
}

// Closes an mmio handle on every way out.
struct TMmioHandle {
  HMMIO Handle = 0;
  TMmioHandle() = default;
  explicit TMmioHandle(HMMIO handle) : Handle(handle) {}
  TMmioHandle(const TMmioHandle&) = delete;
  TMmioHandle& operator=(const TMmioHandle&) = delete;
  ~TMmioHandle() {
    if (Handle != 0) mmioClose(Handle);
  }
};

// A reader over `size` bytes of `data` (0 when it cannot be opened; the
// reason in `error` when given).
inline HMMIO OpenMemoryReader(const void* data, size_t size, MMRESULT* error = nullptr) {
  TMMIOInfo info;
  info.fccIOProc = FOURCC_MEM;
  info.pchBuffer = const_cast<char*>(static_cast<const char*>(data));  // opened for reading only
  info.cchBuffer = static_cast<int32_t>(std::min<size_t>(size, INT32_MAX));
  HMMIO h = mmioOpen(nullptr, &info, MMIO_READ);
  if (error != nullptr) *error = info.wErrorRet;
  return h;
}

// A memory writer that grows its own block.
inline HMMIO OpenMemoryWriter(MMRESULT* error = nullptr) {
  TMMIOInfo info;
  info.fccIOProc = FOURCC_MEM;
  HMMIO h = mmioOpen(nullptr, &info, MMIO_WRITE | MMIO_CREATE);
  if (error != nullptr) *error = info.wErrorRet;
  return h;
}

// Runs `read` on the bytes of a file; a format error names the file.
template <class Reader>
auto ReadMediaFile(const std::string& fileName, Reader read) -> decltype(read(nullptr, size_t{0})) {
  TMemoryStream bytes;
  bytes.LoadFromFile(fileName);  // EFOpenError when it cannot be read
  try {
    return read(bytes.Memory(), static_cast<size_t>(bytes.Size()));
  } catch (const EMMFormatError& e) {
    throw EMMFormatError(e.Message() + " (file \"" + fileName + "\")");
  }
}

}  // namespace plat::mm
