// The mmio calls: writing nested chunks and reading them back, the chunk
// search, and the bounds checks on chunk sizes.
#include <gtest/gtest.h>

#include "MMTestData.h"
#include "platform/mm/Riff.h"
#include "support/TestSupport.h"

namespace mmtest {
namespace {

// Closes the handle when it leaves scope and skips a zero handle, which is what a failed mmioOpen
// returns.
struct Mmio {
  HMMIO h;
  explicit Mmio(HMMIO handle) : h(handle) {}
  ~Mmio() {
    if (h != 0) mmioClose(h);
  }
};

// Reads straight from the caller's vector, so the vector must outlive the handle. It is taken by
// non-const reference because pchBuffer is a char pointer.
HMMIO OpenBytes(std::vector<uint8_t>& bytes) {
  TMMIOInfo info;
  info.fccIOProc = FOURCC_MEM;
  info.pchBuffer = reinterpret_cast<char*>(bytes.data());
  info.cchBuffer = static_cast<int32_t>(bytes.size());
  return mmioOpen(nullptr, &info, MMIO_READ);
}

// RIFF 'TEST' { 'odd ' (3 bytes), LIST 'sub ' { 'leaf' (5 bytes) }, 'last' (2 bytes) }
std::vector<uint8_t> WriteNested() {
  // No buffer is given for writing; mmioGetMemory at the end hands back what was written.
  TMMIOInfo info;
  info.fccIOProc = FOURCC_MEM;
  Mmio w(mmioOpen(nullptr, &info, MMIO_WRITE | MMIO_CREATE));
  EXPECT_NE(w.h, 0u);
  TMMCKInfo riff, odd, list, leaf, last;
  riff.fccType = mmioStringToFOURCC("TEST");
  // mmioAscend settles the RIFF size once all children are written; the read test checks it as 52.
  EXPECT_EQ(mmioCreateChunk(w.h, &riff, MMIO_CREATERIFF), 0u);
  // "odd" is three letters and comes out as 'odd ' with a trailing space, as the StringToFourCC
  // test shows.
  odd.ckid = mmioStringToFOURCC("odd");
  mmioCreateChunk(w.h, &odd, 0);
  EXPECT_EQ(mmioWrite(w.h, "abc", 3), 3);
  // Ascending out of a chunk with odd-length data writes the pad byte after it.
  EXPECT_EQ(mmioAscend(w.h, &odd), 0u);
  list.fccType = mmioStringToFOURCC("sub");
  mmioCreateChunk(w.h, &list, MMIO_CREATELIST);
  leaf.ckid = mmioStringToFOURCC("leaf");
  mmioCreateChunk(w.h, &leaf, 0);
  mmioWrite(w.h, "hello", 5);
  mmioAscend(w.h, &leaf);
  mmioAscend(w.h, &list);
  last.ckid = mmioStringToFOURCC("last");
  mmioCreateChunk(w.h, &last, 0);
  mmioWrite(w.h, "zz", 2);
  mmioAscend(w.h, &last);
  mmioAscend(w.h, &riff);
  // The return value is taken before the destructor of w closes the handle.
  return mmioGetMemory(w.h);
}

TEST(RiffTest, NestedChunksWrittenWithPaddingReadBack) {
  std::vector<uint8_t> bytes = WriteNested();
  // 12 + (8+3+1) + (12 + 8+5+1) + (8+2) = 60 bytes; the RIFF size covers all but its header.
  ASSERT_EQ(bytes.size(), 60u);
  EXPECT_EQ(bytes[4], 52);
  // "abc" fills bytes 20 to 22, so byte 23 is the pad.
  EXPECT_EQ(bytes[12 + 8 + 3], 0) << "the odd chunk is padded to even length";

  Mmio r(OpenBytes(bytes));
  TMMCKInfo riff;
  riff.fccType = mmioStringToFOURCC("TEST");
  ASSERT_EQ(mmioDescend(r.h, &riff, nullptr, MMIO_FINDRIFF), 0u);
  EXPECT_EQ(riff.cksize, 52u);
  // Search skips the odd chunk (by its padded size) and the list.
  TMMCKInfo last;
  last.ckid = mmioStringToFOURCC("last");
  // Scanning from offset 12: 'odd ' skips 8 + 4 to 24, the LIST skips 8 + 18 to 50, and 'last' is
  // found there with its data at 58.
  ASSERT_EQ(mmioDescend(r.h, &last, &riff, MMIO_FINDCHUNK), 0u);
  char buffer[8] = {};
  EXPECT_EQ(mmioRead(r.h, buffer, 8), 2) << "reads stop at the end of the data";
  EXPECT_EQ(std::string(buffer, 2), "zz");

  // Back to the first chunk, into the list and its leaf.
  ASSERT_EQ(mmioSeek(r.h, static_cast<int32_t>(riff.dwDataOffset + 4), SEEK_SET_MM), 12);
  TMMCKInfo list;
  list.fccType = mmioStringToFOURCC("sub");
  ASSERT_EQ(mmioDescend(r.h, &list, &riff, MMIO_FINDLIST), 0u);
  TMMCKInfo leaf;
  leaf.ckid = mmioStringToFOURCC("leaf");
  ASSERT_EQ(mmioDescend(r.h, &leaf, &list, MMIO_FINDCHUNK), 0u);
  EXPECT_EQ(leaf.cksize, 5u);
  EXPECT_EQ(mmioRead(r.h, buffer, 5), 5);
  EXPECT_EQ(std::string(buffer, 5), "hello");
  // A chunk that is not inside the list is not found from within it.
  TMMCKInfo missing;
  missing.ckid = mmioStringToFOURCC("last");
  // The search is bounded by the list's end at 50, so 'last', which starts there, lies outside it.
  EXPECT_EQ(mmioDescend(r.h, &missing, &list, MMIO_FINDCHUNK), MMIOERR_CHUNKNOTFOUND);
  // Ascending out of the leaf and the list lands on the next chunk.
  mmioAscend(r.h, &leaf);
  mmioAscend(r.h, &list);
  TMMCKInfo next;
  // Flag 0 takes whatever chunk header is at the current position, here 'last' at 50.
  ASSERT_EQ(mmioDescend(r.h, &next, &riff, 0), 0u);
  EXPECT_EQ(next.ckid, mmioStringToFOURCC("last"));
}

TEST(RiffTest, FileWriterCreatesTheFileOnlyWhenClosed) {
  std::vector<uint8_t> bytes = WriteNested();
  std::string path = kivtest::TestPath("nested.riff");
  TMMIOInfo info;
  HMMIO w = mmioOpen(path.c_str(), &info, MMIO_WRITE | MMIO_CREATE);
  ASSERT_NE(w, 0u);
  EXPECT_EQ(mmioWrite(w, bytes.data(), static_cast<int32_t>(bytes.size())), 60);
  // Until mmioClose the bytes are held back, so no file exists yet.
  EXPECT_FALSE(kivtest::FileExists(path));
  EXPECT_EQ(mmioClose(w), 0u);
  EXPECT_EQ(kivtest::ReadFile(path), std::string(bytes.begin(), bytes.end()));

  HMMIO r = mmioOpen(path.c_str(), &info, MMIO_READ);
  ASSERT_NE(r, 0u);
  TMMCKInfo riff;
  // With fccType 0, as the message says, any form matches, and the found type is written back into
  // riff.
  EXPECT_EQ(mmioDescend(r, &riff, nullptr, MMIO_FINDRIFF), 0u) << "type 0 finds any form";
  EXPECT_EQ(riff.fccType, mmioStringToFOURCC("TEST"));
  mmioClose(r);
  EXPECT_EQ(mmioClose(r), MMSYSERR_INVALHANDLE) << "a closed handle is stale";

  // The reason for a failed open comes back in wErrorRet: a missing file to read, or a file that
  // cannot be created in a missing directory.
  EXPECT_EQ(mmioOpen(kivtest::TestPath("absent.riff").c_str(), &info, MMIO_READ), 0u);
  EXPECT_EQ(info.wErrorRet, MMIOERR_FILENOTFOUND);
  EXPECT_EQ(mmioOpen("/nonexistent-dir/x.riff", &info, MMIO_WRITE | MMIO_CREATE), 0u);
  EXPECT_EQ(info.wErrorRet, MMIOERR_CANNOTOPEN);
}

TEST(RiffTest, ChunkSizesAreCheckedAgainstTheirParentAndTheData) {
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    uint32_t flags;
    bool insideRiff;  // descend into the RIFF first, then look for 'data'
    MMRESULT expected;
    const char* problem;  // part of mmioLastProblem
  };
  // The RIFF size is passed apart from the body so that the two can disagree.
  auto riffWith = [](uint32_t riffSize, const std::vector<uint8_t>& body) {
    std::vector<uint8_t> out;
    PutId(out, "RIFF");
    Put32(out, riffSize);
    PutId(out, "WAVE");
    out.insert(out.end(), body.begin(), body.end());
    return out;
  };
  // Claims 1000 bytes but only 10 follow.
  std::vector<uint8_t> bigData;
  PutId(bigData, "data");
  Put32(bigData, 1000);
  bigData.insert(bigData.end(), 10, 0);
  std::vector<uint8_t> hugeData;
  PutId(hugeData, "data");
  // Added to its data offset of 20 in 32-bit arithmetic, this size would wrap to 4.
  Put32(hugeData, 0xFFFFFFF0u);
  std::vector<uint8_t> fine;
  PutId(fine, "data");
  Put32(fine, 2);
  fine.insert(fine.end(), {1, 2});
  // Three bytes, fewer than the 8 a chunk header needs.
  std::vector<uint8_t> halfHeader = {'d', 'a', 't'};
  // The sizes in these cases work out as follows. riffWith(4 + 18, bigData) ends the form at 30,
  // before the 1000 claimed. riffWith(4 + 10, fine) covers the form type and the 2-byte data chunk
  // exactly. riffWith(2, {}) cannot hold its 4-byte type.
  const Case cases[] = {
      {"RIFF larger than the data", riffWith(5000, fine), MMIO_FINDRIFF, false, MMIOERR_CHUNKPASTEND, "'RIFF' at offset 0 claims 5000"},
      {"RIFF size near 4 GB", riffWith(0xFFFFFFFFu, fine), MMIO_FINDRIFF, false, MMIOERR_CHUNKPASTEND, "claims"},
      {"RIFF too small for its type", riffWith(2, {}), MMIO_FINDRIFF, false, MMIOERR_INVALIDFILE, "too small"},
      {"data chunk past the RIFF end", riffWith(4 + 18, bigData), MMIO_FINDCHUNK, true, MMIOERR_CHUNKPASTEND, "'data' at offset 12 claims 1000"},
      {"size that wraps an offset", riffWith(4 + 8, hugeData), MMIO_FINDCHUNK, true, MMIOERR_CHUNKPASTEND, "claims"},
      {"header cut in half", riffWith(4 + 3, halfHeader), MMIO_FINDCHUNK, true, MMIOERR_CHUNKNOTFOUND, "truncated chunk header"},
      {"chunk within bounds", riffWith(4 + 10, fine), MMIO_FINDCHUNK, true, MMSYSERR_NOERROR, ""},
      {"bare 12-byte WAVE form", riffWith(4, {}), MMIO_FINDRIFF, false, MMSYSERR_NOERROR, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Copied because OpenBytes needs a non-const vector and c is const.
    std::vector<uint8_t> bytes = c.bytes;
    Mmio r(OpenBytes(bytes));
    TMMCKInfo riff;
    riff.fccType = mmioStringToFOURCC("WAVE");
    TMMCKInfo chunk;
    chunk.ckid = mmioStringToFOURCC("data");
    MMRESULT result;
    if (c.insideRiff) {
      ASSERT_EQ(mmioDescend(r.h, &riff, nullptr, MMIO_FINDRIFF), 0u);
      result = mmioDescend(r.h, &chunk, &riff, c.flags);
    } else {
      result = mmioDescend(r.h, &riff, nullptr, c.flags);
    }
    EXPECT_EQ(result, c.expected);
    // find("") returns 0, so the cases with an empty problem pass whatever mmioLastProblem holds.
    EXPECT_NE(mmioLastProblem(r.h).find(c.problem), std::string::npos) << mmioLastProblem(r.h);
  }
}

TEST(RiffTest, ReadsAndSeeksStayInsideAMemoryBlock) {
  std::vector<uint8_t> bytes = {1, 2, 3, 4, 5};
  Mmio r(OpenBytes(bytes));
  uint8_t buffer[16] = {};
  // Of the 5 bytes, a read at 3 gets only bytes 3 and 4, and the next read at the end gets none.
  EXPECT_EQ(mmioSeek(r.h, 3, SEEK_SET_MM), 3);
  EXPECT_EQ(mmioRead(r.h, buffer, 16), 2);
  EXPECT_EQ(mmioRead(r.h, buffer, 16), 0);
  // Positions past the end or before the start fail with -1; 5 - 2 gives 3.
  EXPECT_EQ(mmioSeek(r.h, 6, SEEK_SET_MM), -1);
  EXPECT_EQ(mmioSeek(r.h, -6, SEEK_END_MM), -1);
  EXPECT_EQ(mmioSeek(r.h, -2, SEEK_END_MM), 3);
  EXPECT_EQ(mmioWrite(r.h, buffer, 1), -1) << "a reader does not write";
  EXPECT_EQ(mmioRead(0, buffer, 1), -1);
}

TEST(RiffTest, StringToFourCC) {
  struct Case {
    const char* text;
    uint32_t flags;
    const char* expected;
  } cases[] = {
      {"WAVE", 0, "WAVE"}, {"fmt", 0, "fmt "}, {"wave", MMIO_TOUPPER, "WAVE"}, {"avi", MMIO_TOUPPER, "AVI "},
      {"", 0, "    "},     {"toolong", 0, "tool"},
  };
  // Short text is padded with spaces and long text is cut to four characters. MMIO_TOUPPER
  // uppercases, and empty text gives four spaces.
  for (const Case& c : cases) EXPECT_EQ(FourCCToString(mmioStringToFOURCC(c.text, c.flags)), c.expected) << c.text;
}

}  // namespace
}  // namespace mmtest
