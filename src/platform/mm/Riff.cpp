// The mmio calls: RIFF reading and writing over files and memory blocks.
//
// Every open handle holds its data in memory: a reader of a memory block
// reads the caller's block in place, a file reader loads the file, a writer
// builds the bytes and writes them when it is closed (a file writer by
// writing a temporary file and renaming it, so a failed write never leaves a
// half file in place). All reads are clipped to the data; every chunk entered
// is checked against the bounds of its parent before anyone reads it.
#include "platform/mm/Riff.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>

#include "platform/core/Format.h"
#include "platform/core/SysUtils.h"
#include "platform/mm/MMPrivate.h"

namespace plat {

namespace {

// One open handle: reads go through Data() and Size(), which pick the caller's block when External
// is set and the handle's own bytes otherwise.
struct TMmioFile {
  bool Writing = false;
  bool Memory = false;
  std::string FileName;
  // Reader of a caller's block: the block; otherwise the own bytes.
  const uint8_t* External = nullptr;
  uint8_t* ExternalWritable = nullptr;
  size_t ExternalSize = 0;
  std::vector<uint8_t> Own;
  size_t Pos = 0;
  std::string Problem;

  const uint8_t* Data() const { return External != nullptr ? External : Own.data(); }
  size_t Size() const { return External != nullptr ? ExternalSize : Own.size(); }
};

std::map<HMMIO, std::unique_ptr<TMmioFile>>& Handles() {
  static std::map<HMMIO, std::unique_ptr<TMmioFile>> handles;
  return handles;
}
// Handles count up from 1 and are not reused, so 0 can mean failure from mmioOpen and a closed
// handle stays unknown.
HMMIO gNextHandle = 1;

TMmioFile* Find(HMMIO handle) {
  auto it = Handles().find(handle);
  return it == Handles().end() ? nullptr : it->second.get();
}

// Writes at the position, growing the own bytes (an external block never grows).
bool WriteAt(TMmioFile& f, const void* buffer, size_t count) {
  if (f.ExternalWritable != nullptr) {
    if (f.Pos > f.ExternalSize || count > f.ExternalSize - f.Pos) return false;
    std::memcpy(f.ExternalWritable + f.Pos, buffer, count);
  } else {
    // Growing with resize zero-fills any gap left by a seek past the end: at Pos 10 on 4 bytes,
    // writing 2 makes 12 bytes with 4..9 zero.
    if (f.Pos + count > f.Own.size()) f.Own.resize(f.Pos + count);
    if (count > 0) std::memcpy(f.Own.data() + f.Pos, buffer, count);
  }
  f.Pos += count;
  return true;
}

// Writes a sibling file with the .kivtmp suffix and renames it over the target; on any failure the
// temporary is removed and the target is left as it was.
bool WriteFileAtomically(const std::string& fileName, const std::vector<uint8_t>& bytes) {
  std::string temp = fileName + ".kivtmp";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.flush();
    if (!out) {
      out.close();
      std::remove(temp.c_str());
      return false;
    }
  }
  if (std::rename(temp.c_str(), fileName.c_str()) != 0) {
    std::remove(temp.c_str());
    return false;
  }
  return true;
}

}  // namespace

// Reads the bytes lowest first, so MAKEFOURCC order comes back as written; bytes outside printable
// ASCII become '?'.
std::string FourCCToString(FOURCC code) {
  std::string s;
  for (int i = 0; i < 4; ++i) {
    char c = static_cast<char>((code >> (8 * i)) & 0xFF);
    s += (c >= 0x20 && c < 0x7F) ? c : '?';
  }
  return s;
}

HMMIO mmioOpen(const char* fileName, TMMIOInfo* info, uint32_t flags) {
  auto fail = [&](MMRESULT code) -> HMMIO {
    if (info != nullptr) info->wErrorRet = code;
    return 0;
  };
  auto f = std::make_unique<TMmioFile>();
  // The low two bits hold the access mode; MMIO_CREATE alone also makes a writer.
  uint32_t access = flags & 0x3;
  f->Writing = access == MMIO_WRITE || access == MMIO_READWRITE || (flags & MMIO_CREATE) != 0;
  if (info != nullptr && info->fccIOProc == FOURCC_MEM) {
    f->Memory = true;
    if (info->cchBuffer < 0) return fail(MMSYSERR_INVALPARAM);
    // A given block is read or written in place and must outlive the handle; a null block is
    // allowed only for a writer, which then grows its own bytes.
    if (info->pchBuffer != nullptr) {
      f->External = reinterpret_cast<const uint8_t*>(info->pchBuffer);
      f->ExternalSize = static_cast<size_t>(info->cchBuffer);
      if (f->Writing) f->ExternalWritable = reinterpret_cast<uint8_t*>(info->pchBuffer);
    } else if (!f->Writing) {
      return fail(MMSYSERR_INVALPARAM);  // nothing to read
    }
  } else {
    if (fileName == nullptr || *fileName == '\0') return fail(MMIOERR_FILENOTFOUND);
    f->FileName = fileName;
    if ((flags & MMIO_CREATE) == 0) {
      std::ifstream in(f->FileName, std::ios::binary);
      if (!in) return fail(FileExists(f->FileName) ? MMIOERR_ACCESSDENIED : MMIOERR_FILENOTFOUND);
      f->Own.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
      if (in.bad()) return fail(MMIOERR_CANNOTREAD);
    } else {
      // Check now that the file can be made, so the error comes from the open
      // (nothing is created before the handle is closed).
      std::string dir = ExtractFileDir(f->FileName);
      if (dir.empty()) dir = ".";
      // Nothing is written yet: the directory must be writable, and an existing target must be a
      // writable non-directory, so these refusals surface at open rather than at close.
      if (::access(dir.c_str(), W_OK) != 0) return fail(MMIOERR_CANNOTOPEN);
      if (::access(f->FileName.c_str(), F_OK) == 0 && (::access(f->FileName.c_str(), W_OK) != 0 || DirectoryExists(f->FileName)))
        return fail(MMIOERR_ACCESSDENIED);
    }
  }
  if (info != nullptr) info->wErrorRet = 0;
  HMMIO handle = gNextHandle++;
  Handles()[handle] = std::move(f);
  return handle;
}

MMRESULT mmioClose(HMMIO handle, uint32_t) {
  auto it = Handles().find(handle);
  if (it == Handles().end()) return MMSYSERR_INVALHANDLE;
  // The handle is removed before the file write, so it is gone even when that write fails; memory
  // writers write nothing here.
  std::unique_ptr<TMmioFile> f = std::move(it->second);
  Handles().erase(it);
  if (f->Writing && !f->Memory && !WriteFileAtomically(f->FileName, f->Own)) return MMIOERR_CANNOTWRITE;
  return MMSYSERR_NOERROR;
}

int32_t mmioRead(HMMIO handle, void* buffer, int32_t count) {
  TMmioFile* f = Find(handle);
  if (f == nullptr || count < 0 || (buffer == nullptr && count > 0)) return -1;
  size_t size = f->Size();
  // A position past the end, possible for a writer after a seek, reads as end of data rather than
  // an error.
  if (f->Pos >= size) return 0;
  // Clipped to what remains: with 10 bytes and Pos 7, a request for 8 copies 3.
  size_t n = std::min(static_cast<size_t>(count), size - f->Pos);
  if (n > 0) std::memcpy(buffer, f->Data() + f->Pos, n);
  f->Pos += n;
  return static_cast<int32_t>(n);
}

int32_t mmioWrite(HMMIO handle, const void* buffer, int32_t count) {
  TMmioFile* f = Find(handle);
  if (f == nullptr || !f->Writing || count < 0 || (buffer == nullptr && count > 0)) return -1;
  if (!WriteAt(*f, buffer, static_cast<size_t>(count))) return -1;
  return count;
}

int32_t mmioSeek(HMMIO handle, int32_t offset, int origin) {
  TMmioFile* f = Find(handle);
  if (f == nullptr) return -1;
  int64_t base = origin == SEEK_SET_MM ? 0 : origin == SEEK_CUR_MM ? static_cast<int64_t>(f->Pos)
                                                                   : static_cast<int64_t>(f->Size());
  if (origin < SEEK_SET_MM || origin > SEEK_END_MM) return -1;
  // Computed in 64 bits so the sum cannot wrap: from SEEK_CUR at 5, offset -6 gives -1 and is
  // refused.
  int64_t target = base + offset;
  // A writer may seek past its end (the gap is filled on writing); a reader may not.
  if (target < 0 || target > INT32_MAX || (!f->Writing && target > static_cast<int64_t>(f->Size()))) return -1;
  f->Pos = static_cast<size_t>(target);
  return static_cast<int32_t>(target);
}

// Walks chunk headers from the current position (or the parent's data start, if later) up to the
// parent's end clipped to the data, checking each size against the bytes left before skipping or
// entering it.
MMRESULT mmioDescend(HMMIO handle, TMMCKInfo* ck, const TMMCKInfo* parent, uint32_t flags) {
  TMmioFile* f = Find(handle);
  if (f == nullptr) return MMSYSERR_INVALHANDLE;
  if (ck == nullptr) return MMSYSERR_INVALPARAM;
  f->Problem.clear();
  size_t size = f->Size();
  size_t end = size;
  if (parent != nullptr) {
    uint64_t parentEnd = static_cast<uint64_t>(parent->dwDataOffset) + parent->cksize;
    end = static_cast<size_t>(std::min<uint64_t>(parentEnd, size));
  }
  const uint32_t find = flags & (MMIO_FINDCHUNK | MMIO_FINDRIFF | MMIO_FINDLIST);
  size_t pos = f->Pos;
  if (parent != nullptr && pos < parent->dwDataOffset) pos = parent->dwDataOffset;
  const uint8_t* data = f->Data();
  for (;;) {
    if (pos >= end) return MMIOERR_CHUNKNOTFOUND;
    // Fewer than 8 bytes cannot hold an identifier and size; this is reported as not found, with
    // the reason kept in Problem.
    if (end - pos < 8) {
      f->Problem = Format("truncated chunk header at offset %d (%d bytes left)", static_cast<int64_t>(pos),
                                static_cast<int64_t>(end - pos));
      return MMIOERR_CHUNKNOTFOUND;
    }
    FOURCC id = mm::LE32(data + pos);
    uint32_t cksize = mm::LE32(data + pos + 4);
    size_t available = end - pos - 8;
    // Example: with end 100, a chunk at 80 claiming 20 bytes has only 12 available and is refused
    // with MMIOERR_CHUNKPASTEND.
    if (cksize > available) {
      f->Problem = Format("chunk '%s' at offset %d claims %d bytes but only %d remain", FourCCToString(id),
                          static_cast<int64_t>(pos), static_cast<int64_t>(cksize), static_cast<int64_t>(available));
      return MMIOERR_CHUNKPASTEND;
    }
    bool hasType = id == FOURCC_RIFF || id == FOURCC_LIST;
    // RIFF and LIST chunks start their data with a four-byte type, read just below, so a smaller
    // size would make that read leave the chunk.
    if (hasType && cksize < 4) {
      f->Problem = Format("'%s' chunk at offset %d is too small for its type (%d bytes)", FourCCToString(id),
                          static_cast<int64_t>(pos), static_cast<int64_t>(cksize));
      return MMIOERR_INVALIDFILE;
    }
    FOURCC type = hasType ? mm::LE32(data + pos + 8) : 0;
    bool match = false;
    // A fccType of 0 matches any form or list type; with no find flag the chunk at the position is
    // entered whatever it is.
    switch (find) {
      case MMIO_FINDRIFF: match = id == FOURCC_RIFF && (ck->fccType == 0 || type == ck->fccType); break;
      case MMIO_FINDLIST: match = id == FOURCC_LIST && (ck->fccType == 0 || type == ck->fccType); break;
      case MMIO_FINDCHUNK: match = id == ck->ckid; break;
      case 0: match = true; break;
      default: return MMSYSERR_INVALFLAG;
    }
    if (match) {
      ck->ckid = id;
      ck->cksize = cksize;
      ck->fccType = type;
      ck->dwDataOffset = static_cast<uint32_t>(pos + 8);
      ck->dwFlags = 0;
      // For RIFF and LIST the position skips the type while dwDataOffset still points at it, so
      // cksize counts the type's four bytes.
      f->Pos = pos + 8 + (hasType ? 4 : 0);
      return MMSYSERR_NOERROR;
    }
    // Skip the chunk and its pad byte (a missing pad at the very end is tolerated).
    pos += 8 + static_cast<size_t>(cksize) + (cksize & 1);
  }
}

// A chunk marked dirty by mmioCreateChunk has its size patched from the current position; any
// other chunk is left by moving to its padded end, clipped to the data.
MMRESULT mmioAscend(HMMIO handle, TMMCKInfo* ck, uint32_t) {
  TMmioFile* f = Find(handle);
  if (f == nullptr) return MMSYSERR_INVALHANDLE;
  // At least 8 keeps dwDataOffset - 4, the size field, inside the data.
  if (ck == nullptr || ck->dwDataOffset < 8) return MMSYSERR_INVALPARAM;
  if ((ck->dwFlags & MMIO_DIRTY) != 0) {
    if (f->Pos < ck->dwDataOffset) return MMIOERR_CANNOTSEEK;
    // Example: a RIFF chunk created at 0 with 36 bytes written after its type leaves Pos 48, so
    // cksize is 40 and is written at offset 4; an odd size also gets an uncounted pad byte.
    size_t length = f->Pos - ck->dwDataOffset;
    if (length > UINT32_MAX) return MMIOERR_CANNOTWRITE;
    ck->cksize = static_cast<uint32_t>(length);
    if ((length & 1) != 0) {
      uint8_t pad = 0;
      if (!WriteAt(*f, &pad, 1)) return MMIOERR_CANNOTWRITE;
    }
    size_t after = f->Pos;
    uint8_t sizeBytes[4];
    mm::PutLE32(sizeBytes, ck->cksize);
    f->Pos = ck->dwDataOffset - 4;
    if (!WriteAt(*f, sizeBytes, 4)) return MMIOERR_CANNOTWRITE;
    f->Pos = after;
    ck->dwFlags &= ~MMIO_DIRTY;
    return MMSYSERR_NOERROR;
  }
  uint64_t next = static_cast<uint64_t>(ck->dwDataOffset) + ck->cksize + (ck->cksize & 1);
  f->Pos = static_cast<size_t>(std::min<uint64_t>(next, f->Size()));
  return MMSYSERR_NOERROR;
}

// Writes the header at the position with ck->cksize as a placeholder and marks ck dirty, so the
// same ck must later go to mmioAscend to fill in the real size.
MMRESULT mmioCreateChunk(HMMIO handle, TMMCKInfo* ck, uint32_t flags) {
  TMmioFile* f = Find(handle);
  if (f == nullptr) return MMSYSERR_INVALHANDLE;
  if (ck == nullptr) return MMSYSERR_INVALPARAM;
  if (!f->Writing) return MMIOERR_CANNOTWRITE;
  if ((flags & MMIO_CREATERIFF) != 0) ck->ckid = FOURCC_RIFF;
  if ((flags & MMIO_CREATELIST) != 0) ck->ckid = FOURCC_LIST;
  bool hasType = (flags & (MMIO_CREATERIFF | MMIO_CREATELIST)) != 0;
  uint8_t header[12];
  mm::PutLE32(header, ck->ckid);
  mm::PutLE32(header + 4, ck->cksize);
  mm::PutLE32(header + 8, ck->fccType);
  size_t start = f->Pos;
  // Only RIFF and LIST headers carry the type, making 12 bytes instead of 8; dwDataOffset is start
  // + 8 in both cases.
  if (!WriteAt(*f, header, hasType ? 12 : 8)) return MMIOERR_CANNOTWRITE;
  ck->dwDataOffset = static_cast<uint32_t>(start + 8);
  ck->dwFlags |= MMIO_DIRTY;
  return MMSYSERR_NOERROR;
}

// Copies up to four characters, stopping at the terminator, and leaves the rest blank: "ab" gives
// 'a','b',' ',' ', and a null text gives four blanks.
FOURCC mmioStringToFOURCC(const char* text, uint32_t flags) {
  char c[4] = {' ', ' ', ' ', ' '};
  for (int i = 0; text != nullptr && i < 4 && text[i] != '\0'; ++i) {
    c[i] = text[i];
    if ((flags & MMIO_TOUPPER) != 0 && c[i] >= 'a' && c[i] <= 'z') c[i] = static_cast<char>(c[i] - 'a' + 'A');
  }
  return MAKEFOURCC(c[0], c[1], c[2], c[3]);
}

// Returns a copy of the bytes of any memory handle, reader or writer, so it stays valid after
// mmioClose.
std::vector<uint8_t> mmioGetMemory(HMMIO handle) {
  TMmioFile* f = Find(handle);
  if (f == nullptr || !f->Memory) return {};
  return std::vector<uint8_t>(f->Data(), f->Data() + f->Size());
}

std::string mmioLastProblem(HMMIO handle) {
  TMmioFile* f = Find(handle);
  return f == nullptr ? std::string() : f->Problem;
}

std::string mmioErrorText(MMRESULT code) {
  switch (code) {
    case MMSYSERR_NOERROR: return "No error.";
    case MMSYSERR_INVALHANDLE: return "The RIFF file handle is not open.";
    case MMSYSERR_INVALPARAM: return "An invalid parameter was passed to the RIFF file call.";
    case MMSYSERR_INVALFLAG: return "An invalid flag was passed to the RIFF file call.";
    case MMIOERR_FILENOTFOUND: return "The file was not found.";
    case MMIOERR_OUTOFMEMORY: return "Out of memory.";
    case MMIOERR_CANNOTOPEN: return "The file cannot be opened.";
    case MMIOERR_CANNOTCLOSE: return "The file cannot be closed.";
    case MMIOERR_CANNOTREAD: return "The file cannot be read.";
    case MMIOERR_CANNOTWRITE: return "The file cannot be written.";
    case MMIOERR_CANNOTSEEK: return "The position is outside the file.";
    case MMIOERR_CHUNKNOTFOUND: return "The chunk was not found.";
    case MMIOERR_ACCESSDENIED: return "Access to the file was denied.";
    case MMIOERR_INVALIDFILE: return "The data is not a valid RIFF file.";
    case MMIOERR_CHUNKPASTEND: return "A chunk size runs past the end of the data.";
    default: return "Unknown RIFF file error " + std::to_string(code) + ".";
  }
}

}  // namespace plat
