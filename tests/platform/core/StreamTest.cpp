// Streams: memory and file streams, all-or-nothing reads and writes, errors
// that name the file.
#include <gtest/gtest.h>

#include "platform/core/Exceptions.h"
#include "platform/core/Stream.h"
#include "support/TestSupport.h"

using namespace plat;

// Checks the memory, file and read-only memory streams. It covers little-endian integer I/O,
// seeking, growing and truncating, reads that must deliver everything asked for, share modes
// between two open files, and open or create errors that name the path.
TEST(Stream, MemoryStreamGrowsSeeksAndReadsBack) {
  TMemoryStream m;
  // Bytes 01 02 03 04 followed by "abc" make 7; reading 16 bits back from 0 gives 0x0201, and the
  // next byte is 3.
  m.WriteUInt32LE(0x04030201);
  m.WriteString("abc");
  EXPECT_EQ(m.Size(), 7);
  m.SetPosition(0);
  EXPECT_EQ(m.ReadUInt16LE(), 0x0201);
  EXPECT_EQ(m.ReadByte(), 3);
  m.Seek(-3, soEnd);
  EXPECT_EQ(m.ReadAll(), "abc");
  char buffer[4];
  // Read returns how many bytes it got, while ReadBuffer demands them all and throws.
  EXPECT_EQ(m.Read(buffer, 4), 0);  // at the end
  EXPECT_THROW(m.ReadBuffer(buffer, 1), EReadError);
  EXPECT_THROW(m.Seek(-8, soEnd), EStreamError);
  m.SetPosition(10);  // writing past the end fills the gap
  m.WriteByte(9);
  EXPECT_EQ(m.Size(), 11);
  // Writing at 10 when the size is 7 zero-fills bytes 7 to 9.
  EXPECT_EQ(m.Memory()[8], 0);
  m.SetSize(2);
  // Shrinking pulls the position back to the new size.
  EXPECT_EQ(m.Position(), 2);
}

TEST(Stream, FileStreamModesAndErrors) {
  std::string path = kivtest::TestPath("data.bin");
  {
    TFileStream f(path, fmCreate);
    f.WriteString("hello world");
  }
  {
    TFileStream f(path, fmOpenReadWrite);
    f.Seek(6, soBeginning);
    f.WriteString("there");
    f.SetSize(8);
  }
  EXPECT_EQ(ReadFileBytes(path), "hello th");
  TFileStream reader(path, fmOpenRead);
  TMemoryStream copy;
  // A count of 0 copies the whole reader, here 8 bytes.
  EXPECT_EQ(copy.CopyFrom(reader, 0), 8);
  EXPECT_EQ(copy.Bytes(), "hello th");

  try {
    TFileStream missing(kivtest::TestPath("nope/x.bin"), fmOpenRead);
    FAIL();
  } catch (const EFOpenError& e) {
    EXPECT_NE(e.Message().find("nope/x.bin"), std::string::npos) << e.Message();
  }
  EXPECT_THROW(TFileStream(kivtest::TestPath("nodir/x.bin"), fmCreate), EFCreateError);
  EXPECT_THROW(TFileStream(kivtest::TestDir(), fmOpenRead), EFOpenError);
}

TEST(Stream, ExclusiveShareModeKeepsOthersOut) {
  std::string path = kivtest::TestPath("locked.bin");
  WriteFileBytes(path, "x");
  TFileStream owner(path, fmOpenReadWrite | fmShareExclusive);
  // An exclusive holder refuses a deny-write open, but a deny-none open still succeeds.
  EXPECT_THROW(TFileStream(path, fmOpenRead | fmShareDenyWrite), EFOpenError);
  TFileStream ignoring(path, fmOpenRead | fmShareDenyNone);  // asks for no lock
  EXPECT_EQ(ignoring.ReadAll(), "x");
}

TEST(Stream, ReadOnlyMemoryStreamRefusesWrites) {
  static const char data[] = "resource";
  TReadOnlyMemoryStream s(data, 8);
  EXPECT_EQ(s.ReadAll(), "resource");
  EXPECT_THROW(s.WriteByte(1), EWriteError);
}
