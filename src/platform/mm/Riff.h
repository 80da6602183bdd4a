// RIFF file I/O: the classic mmio calls over a file or a block of memory.
//
// A handle (HMMIO) names an open reader or writer; stale handles are refused
// with MMSYSERR_INVALHANDLE. Memory files are opened with fccIOProc =
// FOURCC_MEM and the block in pchBuffer/cchBuffer; a memory file opened for
// reading never reads outside that block, one opened for writing with a null
// buffer grows a block of its own (read it back with mmioGetMemory).
// mmioDescend checks the size of every chunk it enters: a chunk that claims
// more bytes than its parent (or the file) holds is refused with
// MMIOERR_CHUNKPASTEND, and mmioLastProblem says which chunk and by how much.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/mm/Multimedia.h"

namespace plat {

using HMMIO = uintptr_t;

constexpr FOURCC FOURCC_RIFF = MAKEFOURCC('R', 'I', 'F', 'F');
constexpr FOURCC FOURCC_LIST = MAKEFOURCC('L', 'I', 'S', 'T');
constexpr FOURCC FOURCC_MEM = MAKEFOURCC('M', 'E', 'M', ' ');
constexpr FOURCC FOURCC_DOS = MAKEFOURCC('D', 'O', 'S', ' ');

// Open flags.
constexpr uint32_t MMIO_READ = 0x0000;
constexpr uint32_t MMIO_WRITE = 0x0001;
constexpr uint32_t MMIO_READWRITE = 0x0002;
constexpr uint32_t MMIO_CREATE = 0x1000;
constexpr uint32_t MMIO_ALLOCBUF = 0x10000;
// Descend flags.
constexpr uint32_t MMIO_FINDCHUNK = 0x0010;
constexpr uint32_t MMIO_FINDRIFF = 0x0020;
constexpr uint32_t MMIO_FINDLIST = 0x0040;
// Create-chunk flags.
constexpr uint32_t MMIO_CREATERIFF = 0x0020;
constexpr uint32_t MMIO_CREATELIST = 0x0040;
// mmioStringToFOURCC flag.
constexpr uint32_t MMIO_TOUPPER = 0x0010;
// TMMCKInfo::dwFlags: the size of a created chunk is still to be written.
constexpr uint32_t MMIO_DIRTY = 0x10000000;

// mmioSeek origins.
constexpr int SEEK_SET_MM = 0;
constexpr int SEEK_CUR_MM = 1;
constexpr int SEEK_END_MM = 2;

// Error codes.
constexpr MMRESULT MMIOERR_BASE = 256;
constexpr MMRESULT MMIOERR_FILENOTFOUND = MMIOERR_BASE + 1;
constexpr MMRESULT MMIOERR_OUTOFMEMORY = MMIOERR_BASE + 2;
constexpr MMRESULT MMIOERR_CANNOTOPEN = MMIOERR_BASE + 3;
constexpr MMRESULT MMIOERR_CANNOTCLOSE = MMIOERR_BASE + 4;
constexpr MMRESULT MMIOERR_CANNOTREAD = MMIOERR_BASE + 5;
constexpr MMRESULT MMIOERR_CANNOTWRITE = MMIOERR_BASE + 6;
constexpr MMRESULT MMIOERR_CANNOTSEEK = MMIOERR_BASE + 7;
constexpr MMRESULT MMIOERR_CANNOTEXPAND = MMIOERR_BASE + 8;
constexpr MMRESULT MMIOERR_CHUNKNOTFOUND = MMIOERR_BASE + 9;
constexpr MMRESULT MMIOERR_UNBUFFERED = MMIOERR_BASE + 10;
constexpr MMRESULT MMIOERR_PATHNOTFOUND = MMIOERR_BASE + 11;
constexpr MMRESULT MMIOERR_ACCESSDENIED = MMIOERR_BASE + 12;
constexpr MMRESULT MMIOERR_INVALIDFILE = MMIOERR_BASE + 16;
// A chunk whose size runs past the end of its parent or of the data.
constexpr MMRESULT MMIOERR_CHUNKPASTEND = MMIOERR_BASE + 32;

// Open information. For a memory file: fccIOProc = FOURCC_MEM, pchBuffer and
// cchBuffer the block (the block must outlive the handle). wErrorRet receives
// the reason when mmioOpen returns 0.
struct TMMIOInfo {
  uint32_t dwFlags = 0;
  FOURCC fccIOProc = 0;
  char* pchBuffer = nullptr;
  int32_t cchBuffer = 0;
  MMRESULT wErrorRet = 0;
};

// A chunk: identifier, size of its data, form or list type (RIFF and LIST
// chunks), offset of its data in the file.
struct TMMCKInfo {
  FOURCC ckid = 0;
  uint32_t cksize = 0;
  FOURCC fccType = 0;
  uint32_t dwDataOffset = 0;
  uint32_t dwFlags = 0;
};

// Opens `fileName` (or the memory block of `info`). Returns 0 on failure,
// with the reason in info->wErrorRet when info is given.
HMMIO mmioOpen(const char* fileName, TMMIOInfo* info, uint32_t flags);
// Closes the handle; writes what a writer holds. A writer whose data cannot
// be written reports MMIOERR_CANNOTWRITE.
MMRESULT mmioClose(HMMIO handle, uint32_t flags = 0);
// Reads up to `count` bytes; returns the number read, 0 at the end, -1 on error.
int32_t mmioRead(HMMIO handle, void* buffer, int32_t count);
// Writes `count` bytes; returns the number written or -1.
int32_t mmioWrite(HMMIO handle, const void* buffer, int32_t count);
// Returns the new position or -1 (a position outside the data is refused).
int32_t mmioSeek(HMMIO handle, int32_t offset, int origin);
// Finds a chunk from the current position. With MMIO_FINDRIFF, MMIO_FINDLIST
// or MMIO_FINDCHUNK it skips chunks (by their size padded to even) until the
// identifier (and for RIFF/LIST the type in ck->fccType) matches; with no
// flag it enters the chunk at the position. `parent` limits the search to
// the parent's data. On success the position is the start of the chunk's
// data (after the type for RIFF and LIST chunks).
MMRESULT mmioDescend(HMMIO handle, TMMCKInfo* ck, const TMMCKInfo* parent, uint32_t flags);
// Leaves the chunk: moves past its end (and its pad byte). For a chunk made
// by mmioCreateChunk, writes its size first (and the pad byte).
MMRESULT mmioAscend(HMMIO handle, TMMCKInfo* ck, uint32_t flags = 0);
// Writes a chunk header at the position (MMIO_CREATERIFF / MMIO_CREATELIST
// also write ck->fccType); the size is written by mmioAscend.
MMRESULT mmioCreateChunk(HMMIO handle, TMMCKInfo* ck, uint32_t flags);
// The code of the first four characters of `text`, blank-padded; with
// MMIO_TOUPPER in upper case.
FOURCC mmioStringToFOURCC(const char* text, uint32_t flags = 0);
// A memory writer's contents (empty for other handles).
std::vector<uint8_t> mmioGetMemory(HMMIO handle);
// The last problem of this handle in words (empty when there was none).
std::string mmioLastProblem(HMMIO handle);
// Text of an mmio result code.
std::string mmioErrorText(MMRESULT code);

}  // namespace plat
