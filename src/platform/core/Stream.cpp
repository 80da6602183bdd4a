// Byte streams: the TStream helpers, memory streams and file streams.
#include "platform/core/Stream.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>

#include "platform/core/Exceptions.h"
#include "platform/core/TypeInfo.h"

namespace plat {

KIV_IMPLEMENT_CLASS(TStream)
KIV_IMPLEMENT_CLASS(TMemoryStream)
KIV_IMPLEMENT_CLASS(TReadOnlyMemoryStream)

int64_t TStream::Size() {
  // Size is found by seeking to the end and then seeking back to the saved position, so the
  // caller's position is unchanged. For example, at position 10 of a 50-byte stream, Seek(0,
  // soEnd) returns 50 and the position goes back to 10. Any subclass whose Seek handles soEnd gets
  // Size without overriding it.
  int64_t position = Seek(0, soCurrent);
  int64_t size = Seek(0, soEnd);
  Seek(position, soBeginning);
  return size;
}

// The base stream cannot resize itself. A subclass that does not override SetSize raises
// EStreamError, and the message carries the subclass's own class name.
void TStream::SetSize(int64_t) { throw EStreamError(std::string(ClassName()) + " cannot change its size"); }

void TStream::ReadBuffer(void* buffer, int64_t count) {
  auto* out = static_cast<uint8_t*>(buffer);
  // Read may return fewer bytes than asked, so the loop keeps reading until count bytes have
  // arrived. A read that returns 0 or less means the data ran out first; that raises EReadError,
  // and any bytes already read stay in the buffer.
  while (count > 0) {
    int64_t n = Read(out, count);
    if (n <= 0) throw EReadError("Stream read error");
    out += n;
    count -= n;
  }
}

void TStream::WriteBuffer(const void* buffer, int64_t count) {
  const auto* in = static_cast<const uint8_t*>(buffer);
  // This is the same loop for writing: partial writes are continued, and a write that makes no
  // progress raises EWriteError.
  while (count > 0) {
    int64_t n = Write(in, count);
    if (n <= 0) throw EWriteError("Stream write error");
    in += n;
    count -= n;
  }
}

int64_t TStream::CopyFrom(TStream& source, int64_t count) {
  // A count of 0 means the whole source. The source is rewound to its start and its full size
  // becomes the count, so an empty source copies nothing and returns 0.
  if (count == 0) {
    source.SetPosition(0);
    count = source.Size();
  }
  int64_t total = count;
  // The data moves through a 64 KiB stack buffer in chunks of at most that size. For example, a
  // count of 150000 copies 65536, then 65536, then 18928 bytes.
  uint8_t buffer[65536];
  while (count > 0) {
    int64_t chunk = std::min<int64_t>(count, sizeof buffer);
    // ReadBuffer raises when the source holds fewer than chunk bytes. The copy then stops, and the
    // earlier chunks stay written to this stream.
    source.ReadBuffer(buffer, chunk);
    WriteBuffer(buffer, chunk);
    count -= chunk;
  }
  return total;
}

uint8_t TStream::ReadByte() {
  uint8_t b;
  ReadBuffer(&b, 1);
  return b;
}

uint16_t TStream::ReadUInt16LE() {
  uint8_t b[2];
  ReadBuffer(b, 2);
  // The value is little-endian, so b[0] is the low byte: the bytes 0x34 0x12 give 0x1234.
  return static_cast<uint16_t>(b[0] | (b[1] << 8));
}

uint32_t TStream::ReadUInt32LE() {
  uint8_t b[4];
  ReadBuffer(b, 4);
  // Each byte is widened to uint32_t before it is shifted, so the shifts of b[3] by 24 are done in
  // unsigned 32-bit arithmetic.
  return uint32_t(b[0]) | (uint32_t(b[1]) << 8) | (uint32_t(b[2]) << 16) | (uint32_t(b[3]) << 24);
}

void TStream::WriteUInt16LE(uint16_t value) {
  // The value is stored low byte first, so 0x1234 is written as 0x34 and then 0x12.
  uint8_t b[2] = {uint8_t(value), uint8_t(value >> 8)};
  WriteBuffer(b, 2);
}

void TStream::WriteUInt32LE(uint32_t value) {
  uint8_t b[4] = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)};
  WriteBuffer(b, 4);
}

std::string TStream::ReadAll() {
  std::string result;
  char buffer[65536];
  for (;;) {
    // Unlike ReadBuffer, running out of data is not an error here. The loop stops at the first
    // read that returns 0 or less, so the result may be an empty string.
    int64_t n = Read(buffer, sizeof buffer);
    if (n <= 0) break;
    result.append(buffer, static_cast<size_t>(n));
  }
  return result;
}

namespace {

int64_t NewPosition(int64_t offset, TSeekOrigin origin, int64_t current, int64_t size) {
  // The base comes from the origin, and the check rejects a result that would overflow int64 or
  // fall before 0. A position past the end is allowed. For example, with size 10, Seek(-3, soEnd)
  // gives 7, while Seek(-11, soEnd) raises.
  int64_t base = origin == soBeginning ? 0 : origin == soCurrent ? current : size;
  if ((offset > 0 && base > std::numeric_limits<int64_t>::max() - offset) || base + offset < 0)
    throw EStreamError("Invalid stream position");
  return base + offset;
}

}  // namespace

// ---------------------------------------------------------------------------

TMemoryStream::TMemoryStream(std::string bytes) : fData(bytes.begin(), bytes.end()) {}

int64_t TMemoryStream::Read(void* buffer, int64_t count) {
  // Reading at or past the end returns 0 rather than raising.
  if (count <= 0 || fPosition >= Size()) return 0;
  int64_t n = std::min(count, Size() - fPosition);
  std::memcpy(buffer, fData.data() + fPosition, static_cast<size_t>(n));
  fPosition += n;
  return n;
}

int64_t TMemoryStream::Write(const void* buffer, int64_t count) {
  if (count <= 0) return 0;
  // Writing past the end grows the vector to the new end, and resize fills any gap with zero
  // bytes. For example, with size 4 and position 8, writing 2 bytes resizes to 10, and bytes 4 to
  // 7 are zero.
  int64_t end = fPosition + count;
  if (end > Size()) fData.resize(static_cast<size_t>(end));
  std::memcpy(fData.data() + fPosition, buffer, static_cast<size_t>(count));
  fPosition = end;
  return count;
}

int64_t TMemoryStream::Seek(int64_t offset, TSeekOrigin origin) {
  // Seek only checks and stores the position; it never resizes the buffer.
  fPosition = NewPosition(offset, origin, fPosition, Size());
  return fPosition;
}

void TMemoryStream::SetSize(int64_t size) {
  if (size < 0) throw EStreamError("Invalid stream size");
  fData.resize(static_cast<size_t>(size));
  // When the data shrinks below the position, the position is pulled back to the new end.
  if (fPosition > size) fPosition = size;
}

void TMemoryStream::Clear() {
  fData.clear();
  fPosition = 0;
}

void TMemoryStream::LoadFromStream(TStream& stream) {
  // The whole source is loaded from its start, whatever its current position, and it replaces the
  // current contents; the position ends at 0.
  stream.SetPosition(0);
  int64_t size = stream.Size();
  SetSize(size);
  // The vector is sized first so that ReadBuffer can fill its storage directly. An empty source
  // skips the read, because data() of an empty vector may not point to usable storage.
  if (size > 0) stream.ReadBuffer(fData.data(), size);
  fPosition = 0;
}

void TMemoryStream::SaveToStream(TStream& stream) const {
  // The bytes go to the target's current position; this stream's own position is neither used nor
  // changed.
  if (!fData.empty()) stream.WriteBuffer(fData.data(), static_cast<int64_t>(fData.size()));
}

void TMemoryStream::LoadFromFile(const std::string& fileName) {
  // The deny-write mode takes a shared flock for a reader, so writers that use flock are refused
  // while the file loads.
  TFileStream file(fileName, fmOpenRead | fmShareDenyWrite);
  LoadFromStream(file);
}

void TMemoryStream::SaveToFile(const std::string& fileName) const {
  // fmCreate truncates an existing file before the contents are written.
  TFileStream file(fileName, fmCreate);
  SaveToStream(file);
}

// ---------------------------------------------------------------------------

int64_t TReadOnlyMemoryStream::Read(void* buffer, int64_t count) {
  // The logic matches TMemoryStream::Read, but it is bounded by fSize over bytes this stream does
  // not own.
  if (count <= 0 || fPosition >= fSize) return 0;
  int64_t n = std::min(count, fSize - fPosition);
  std::memcpy(buffer, fData + fPosition, static_cast<size_t>(n));
  fPosition += n;
  return n;
}

// Every write raises, whatever the count.
int64_t TReadOnlyMemoryStream::Write(const void*, int64_t) {
  throw EWriteError("Stream write error: the stream is read-only");
}

int64_t TReadOnlyMemoryStream::Seek(int64_t offset, TSeekOrigin origin) {
  fPosition = NewPosition(offset, origin, fPosition, fSize);
  return fPosition;
}

// ---------------------------------------------------------------------------

KIV_IMPLEMENT_CLASS(TFileStream)

TFileStream::TFileStream(const std::string& fileName, uint16_t mode) : fFileName(fileName) {
  // fmCreate is tested as a whole value before the mode is split into its access and share parts.
  // No lock is taken for a created file.
  if (mode == fmCreate) {
    fHandle = ::open(fileName.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fHandle < 0) {
      // errno is saved before the message is built, since the string work that follows may change
      // it.
      int code = errno;
      throw EFCreateError("Cannot create file \"" + fileName + "\". " + SysErrorMessage(code));
    }
    return;
  }
  // The low nibble selects the access mode, and bits 4 to 7 select the share mode. Unknown access
  // values open read-only. For example, fmOpenReadWrite | fmShareDenyWrite is 0x22, which gives
  // O_RDWR and share 0x20.
  int access = mode & 0x0F;
  int flags = access == fmOpenWrite ? O_WRONLY : access == fmOpenReadWrite ? O_RDWR : O_RDONLY;
  fHandle = ::open(fileName.c_str(), flags | O_CLOEXEC);
  if (fHandle < 0) {
    int code = errno;
    throw EFOpenError("Cannot open file \"" + fileName + "\". " + SysErrorMessage(code));
  }
  struct stat st;
  // POSIX lets a directory be opened read-only, so directories are rejected here. The descriptor
  // is closed before raising, because the destructor does not run when the constructor throws.
  if (::fstat(fHandle, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(fHandle);
    fHandle = -1;
    throw EFOpenError("Cannot open file \"" + fileName + "\". It is a directory");
  }
  // Share modes as advisory locks: deny-write and exclusive take an exclusive
  // lock for writers and a shared one for readers.
  int share = mode & 0xF0;
  // fmShareCompat, fmShareDenyRead and fmShareDenyNone take no lock. LOCK_NB makes a conflicting
  // lock fail at once instead of waiting.
  int lock = 0;
  if (share == fmShareExclusive) lock = LOCK_EX;
  else if (share == fmShareDenyWrite) lock = access == fmOpenRead ? LOCK_SH : LOCK_EX;
  if (lock != 0 && ::flock(fHandle, lock | LOCK_NB) != 0) {
    ::close(fHandle);
    fHandle = -1;
    throw EFOpenError("Cannot open file \"" + fileName + "\". The file is in use by another process");
  }
}

// A handle of -1 means no descriptor is open.
TFileStream::~TFileStream() {
  if (fHandle >= 0) ::close(fHandle);
}

int64_t TFileStream::Read(void* buffer, int64_t count) {
  if (count <= 0) return 0;
  for (;;) {
    // A read interrupted by a signal (EINTR) is retried, and any other failure raises EReadError.
    // A short count is returned as it is, and 0 means end of file.
    ssize_t n = ::read(fHandle, buffer, static_cast<size_t>(count));
    if (n >= 0) return n;
    if (errno != EINTR) {
      int code = errno;
      throw EReadError("Cannot read file \"" + fFileName + "\". " + SysErrorMessage(code));
    }
  }
}

int64_t TFileStream::Write(const void* buffer, int64_t count) {
  if (count <= 0) return 0;
  for (;;) {
    // EINTR is retried here as well. A short write is returned to the caller, and WriteBuffer
    // loops over it.
    ssize_t n = ::write(fHandle, buffer, static_cast<size_t>(count));
    if (n >= 0) return n;
    if (errno != EINTR) {
      int code = errno;
      throw EWriteError("Cannot write file \"" + fFileName + "\". " + SysErrorMessage(code));
    }
  }
}

int64_t TFileStream::Seek(int64_t offset, TSeekOrigin origin) {
  // An lseek failure raises EStreamError without the system's reason. Offsets past the end are
  // accepted, as lseek allows them.
  int whence = origin == soBeginning ? SEEK_SET : origin == soCurrent ? SEEK_CUR : SEEK_END;
  off_t result = ::lseek(fHandle, offset, whence);
  if (result < 0) throw EStreamError("Invalid stream position in \"" + fFileName + "\"");
  return result;
}

void TFileStream::SetSize(int64_t size) {
  // ftruncate either cuts the file or extends it with zeros. It leaves the descriptor's offset
  // alone, so a position beyond the new end is moved back to it.
  if (::ftruncate(fHandle, size) != 0) {
    int code = errno;
    throw EWriteError("Cannot resize file \"" + fFileName + "\". " + SysErrorMessage(code));
  }
  if (Position() > size) Seek(size, soBeginning);
}

void TFileStream::Flush() {
  // fsync pushes the file's written data to the storage device.
  if (::fsync(fHandle) != 0) {
    int code = errno;
    throw EWriteError("Cannot flush file \"" + fFileName + "\". " + SysErrorMessage(code));
  }
}

std::string ReadFileBytes(const std::string& fileName) {
  // fmShareDenyNone takes no lock, so this read is not refused by other lock holders.
  TFileStream file(fileName, fmOpenRead | fmShareDenyNone);
  return file.ReadAll();
}

void WriteFileBytes(const std::string& fileName, const std::string& bytes) {
  // The file is created or truncated, and WriteString writes every byte through WriteBuffer or
  // raises.
  TFileStream file(fileName, fmCreate);
  file.WriteString(bytes);
}

}  // namespace plat
