// Byte streams: TStream and its memory and file forms.
//
// Positions and sizes are 64-bit. Read returns how many bytes it could read;
// ReadBuffer and WriteBuffer read or write all or raise EReadError /
// EWriteError. TMemoryStream owns a growable buffer; TFileStream wraps a file
// descriptor with the classic open modes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Object.h"

namespace plat {

enum TSeekOrigin : uint8_t { soBeginning, soCurrent, soEnd };

// File open modes (classic values): one access mode ored with one share mode.
constexpr uint16_t fmCreate = 0xFFFF;
constexpr uint16_t fmOpenRead = 0x0000;
constexpr uint16_t fmOpenWrite = 0x0001;
constexpr uint16_t fmOpenReadWrite = 0x0002;
constexpr uint16_t fmShareCompat = 0x0000;
constexpr uint16_t fmShareExclusive = 0x0010;
constexpr uint16_t fmShareDenyWrite = 0x0020;
constexpr uint16_t fmShareDenyRead = 0x0030;
constexpr uint16_t fmShareDenyNone = 0x0040;

class TStream : public TObject {
  KIV_CLASS(TStream, TObject)
public:
  // Reads up to `count` bytes; returns the number read (0 at the end).
  virtual int64_t Read(void* buffer, int64_t count) = 0;
  // Writes up to `count` bytes; returns the number written.
  virtual int64_t Write(const void* buffer, int64_t count) = 0;
  // Moves the position; returns the new position.
  virtual int64_t Seek(int64_t offset, TSeekOrigin origin) = 0;

  int64_t Position() { return Seek(0, soCurrent); }
  void SetPosition(int64_t position) { Seek(position, soBeginning); }
  virtual int64_t Size();
  virtual void SetSize(int64_t size);

  // All or nothing; raise EReadError ("Stream read error") / EWriteError.
  void ReadBuffer(void* buffer, int64_t count);
  void WriteBuffer(const void* buffer, int64_t count);
  // Copies `count` bytes from `source` (0 = all of it from its start);
  // returns the number copied.
  int64_t CopyFrom(TStream& source, int64_t count);

  // Convenience for the little-endian formats the platform reads and writes.
  uint8_t ReadByte();
  uint16_t ReadUInt16LE();
  uint32_t ReadUInt32LE();
  void WriteByte(uint8_t value) { WriteBuffer(&value, 1); }
  void WriteUInt16LE(uint16_t value);
  void WriteUInt32LE(uint32_t value);
  void WriteString(const std::string& bytes) { WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size())); }
  // The rest of the stream from the current position.
  std::string ReadAll();
};

// A stream on a growable block of memory that it owns.
class TMemoryStream : public TStream {
  KIV_CLASS(TMemoryStream, TStream)
public:
  TMemoryStream() = default;
  explicit TMemoryStream(std::string bytes);

  int64_t Read(void* buffer, int64_t count) override;
  int64_t Write(const void* buffer, int64_t count) override;
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  int64_t Size() override { return static_cast<int64_t>(fData.size()); }
  void SetSize(int64_t size) override;

  void Clear();
  const uint8_t* Memory() const { return fData.data(); }
  uint8_t* Memory() { return fData.data(); }
  // The whole contents as bytes.
  std::string Bytes() const { return std::string(fData.begin(), fData.end()); }
  void LoadFromStream(TStream& stream);
  void SaveToStream(TStream& stream) const;
  void LoadFromFile(const std::string& fileName);
  void SaveToFile(const std::string& fileName) const;

private:
  std::vector<uint8_t> fData;
  int64_t fPosition = 0;
};

// A read-only stream over bytes owned by someone else (resources).
class TReadOnlyMemoryStream : public TStream {
  KIV_CLASS(TReadOnlyMemoryStream, TStream)
public:
  TReadOnlyMemoryStream(const void* data, int64_t size) : fData(static_cast<const uint8_t*>(data)), fSize(size) {}
  int64_t Read(void* buffer, int64_t count) override;
  int64_t Write(const void* buffer, int64_t count) override;
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  int64_t Size() override { return fSize; }
  const uint8_t* Memory() const { return fData; }

private:
  const uint8_t* fData;
  int64_t fSize;
  int64_t fPosition = 0;
};

// A stream on a file. fmCreate creates or truncates; the other modes open an
// existing file. Failure raises EFCreateError / EFOpenError naming the file
// and the system's reason. The share modes are honoured with advisory locks.
class TFileStream : public TStream {
  KIV_CLASS(TFileStream, TStream)
public:
  TFileStream(const std::string& fileName, uint16_t mode);
  ~TFileStream() override;

  int64_t Read(void* buffer, int64_t count) override;
  int64_t Write(const void* buffer, int64_t count) override;
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  void SetSize(int64_t size) override;

  const std::string& FileName() const { return fFileName; }
  int Handle() const { return fHandle; }
  // Forces written data to the disk.
  void Flush();

private:
  std::string fFileName;
  int fHandle = -1;
};

// Reads a whole file into a string; raises EFOpenError when it cannot.
std::string ReadFileBytes(const std::string& fileName);
// Writes a whole file; raises EFCreateError / EWriteError when it cannot.
void WriteFileBytes(const std::string& fileName, const std::string& bytes);

}  // namespace plat
