/*
 * Checks memory streams, streams over a caller's own block and file streams against one set of
 * rules. Read and Write answer with the number of bytes moved, Seek with the resulting position,
 * and ReadBuffer and WriteBuffer raise when they cannot move the full count. Contents looks
 * straight at a memory stream's block and leaves the position alone, while ReadAt seeks and reads,
 * so it moves the position. The file tests share a fixture that gives each test its own directory
 * and deletes it afterwards.
 */
#include "vcl_streams.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

namespace {

std::string Contents(vcl::TCustomMemoryStream &S) {
  return std::string(static_cast<const char *>(S.Memory()), static_cast<std::size_t>(S.GetSize()));
}

// Cuts the buffer to the count that Read reports, so a short read gives a short string: a
// five-byte stream read from 3 with Count 10 gives two characters. The 0xEE filler shows up in the
// result if Read claims more than it stored.
std::string ReadAt(vcl::TStream &S, int Pos, int Count) {
  S.SetPosition(Pos);
  std::string Buf(static_cast<std::size_t>(Count), '\xEE');
  Buf.resize(static_cast<std::size_t>(S.Read(Buf.data(), Count)));
  return Buf;
}

// ------------------------------------------------------------- memory streams

TEST(MemoryStream, WriteSeekReadRoundTrip) {
  vcl::TMemoryStream S;
  EXPECT_EQ(S.Write("hello ", 6), 6);
  EXPECT_EQ(S.Write("world", 5), 5);
  EXPECT_EQ(S.GetSize(), 11);
  EXPECT_EQ(S.GetPosition(), 11);

  EXPECT_EQ(S.Seek(-5, vcl::soFromEnd), 6);
  EXPECT_EQ(S.Seek(-2, vcl::soFromCurrent), 4);
  EXPECT_EQ(S.Seek(1, vcl::soFromBeginning), 1);
  char Buf[4] = {};
  EXPECT_EQ(S.Read(Buf, 4), 4);
  EXPECT_EQ(std::string(Buf, 4), "ello");
  EXPECT_EQ(S.GetPosition(), 5);

  // Overwriting in the middle keeps the size.
  S.SetPosition(0);
  EXPECT_EQ(S.Write("J", 1), 1);
  EXPECT_EQ(Contents(S), "Jello world");
}

TEST(MemoryStream, SeekBeforeTheStartIsRefusedAndPastTheEndAllowed) {
  vcl::TMemoryStream S;
  S.Write("abcdef", 6);
  S.SetPosition(3);
  // Counted from 3, from the end at 6 and from 0, these three seeks aim at -1. A refused seek
  // answers with the old position, not with an error value.
  EXPECT_EQ(S.Seek(-4, vcl::soFromCurrent), 3);
  EXPECT_EQ(S.Seek(-7, vcl::soFromEnd), 3);
  EXPECT_EQ(S.Seek(-1, vcl::soFromBeginning), 3);
  EXPECT_EQ(S.GetPosition(), 3);

  EXPECT_EQ(S.Seek(10, vcl::soFromBeginning), 10);
  char C;
  EXPECT_EQ(S.Read(&C, 1), 0);
  EXPECT_EQ(S.GetSize(), 6);
}

TEST(MemoryStream, ShortReadAtTheEndAndReadBufferRaises) {
  vcl::TMemoryStream S;
  S.Write("12345", 5);
  EXPECT_EQ(ReadAt(S, 3, 10), "45");
  EXPECT_EQ(S.GetPosition(), 5);
  EXPECT_EQ(ReadAt(S, 5, 1), "");

  char Buf[8];
  // Three bytes are left after position 2, one fewer than asked for. The position is set afresh
  // below because nothing here pins where the failed read leaves it.
  S.SetPosition(2);
  try {
    S.ReadBuffer(Buf, 4);
    FAIL() << "ReadBuffer past the end did not raise";
  } catch (const vcl::EReadError &E) {
    EXPECT_EQ(E.Message(), "Stream read error");
  }
  S.SetPosition(1);
  EXPECT_NO_THROW(S.ReadBuffer(Buf, 4));
  EXPECT_EQ(std::string(Buf, 4), "2345");
  EXPECT_NO_THROW(S.ReadBuffer(Buf, 0));
}

TEST(MemoryStream, NegativeCountsMoveNothing) {
  vcl::TMemoryStream S;
  S.Write("abc", 3);
  S.SetPosition(1);
  char Buf[4];
  EXPECT_EQ(S.Read(Buf, -1), 0);
  EXPECT_EQ(S.Write("x", -1), 0);
  EXPECT_EQ(S.GetPosition(), 1);
  EXPECT_EQ(Contents(S), "abc");
}

// After the shrink, bytes 2 to 4 may still hold C, D and E in memory, so the write at 5 has to
// blank them. The expected text needs its explicit length of 6, since the literal contains zeros.
TEST(MemoryStream, WritePastTheEndZeroFillsTheGapEvenAfterAShrink) {
  vcl::TMemoryStream S;
  S.Write("ABCDEFGH", 8);
  S.SetSize(2);
  S.SetPosition(5);
  EXPECT_EQ(S.Write("Z", 1), 1);
  EXPECT_EQ(Contents(S), std::string("AB\0\0\0Z", 6));
}

TEST(MemoryStream, SetSizeClampsPositionAndZeroFillsGrowth) {
  vcl::TMemoryStream S;
  S.Write("ABCDEFGH", 8);
  S.SetSize(3);
  EXPECT_EQ(S.GetSize(), 3);
  EXPECT_EQ(S.GetPosition(), 3);

  S.SetPosition(1);
  S.SetSize(6);
  EXPECT_EQ(S.GetPosition(), 1) << "a position inside the new size stays";
  EXPECT_EQ(Contents(S), std::string("ABC\0\0\0", 6)) << "the shrunk bytes must not come back";

  S.SetSize(-1);
  EXPECT_EQ(S.GetSize(), 6);
}

TEST(MemoryStream, GrowthKeepsEarlierContent) {
  vcl::TMemoryStream S;
  std::vector<char> Chunk(10000);
  for (int Round = 0; Round < 30; ++Round) {
    std::memset(Chunk.data(), 'a' + Round % 26, Chunk.size());
    ASSERT_EQ(S.Write(Chunk.data(), static_cast<int>(Chunk.size())), 10000);
  }
  ASSERT_EQ(S.GetSize(), 300000);
  const char *P = static_cast<const char *>(S.Memory());
  // A step of 4999 looks at each 10000-byte chunk at least twice and at shifting offsets. Chunks
  // 26 to 29 start again at 'a', hence the % 26 on both sides.
  for (int I = 0; I < 300000; I += 4999)
    ASSERT_EQ(P[I], 'a' + I / 10000 % 26) << I;
}

TEST(MemoryStream, WriteBeyondIntRangeRaises) {
  vcl::TMemoryStream S;
  S.Write("x", 1);
  ASSERT_EQ(S.Seek(INT_MAX - 4, vcl::soFromBeginning), INT_MAX - 4);
  try {
    // The write would end at INT_MAX - 4 + 10, six past the largest int. It must fail without
    // changing the size, which the last check confirms.
    S.Write("0123456789", 10);
    FAIL() << "a write ending past INT_MAX did not raise";
  } catch (const vcl::EStreamError &E) {
    EXPECT_EQ(E.Message(), "Out of memory while expanding memory stream");
  }
  EXPECT_EQ(S.GetSize(), 1);
}

TEST(MemoryStream, ClearReleasesEverything) {
  vcl::TMemoryStream S;
  S.Write("abc", 3);
  S.Clear();
  EXPECT_EQ(S.GetSize(), 0);
  EXPECT_EQ(S.GetPosition(), 0);
  EXPECT_EQ(S.Memory(), nullptr);
  EXPECT_EQ(S.Write("d", 1), 1);
  EXPECT_EQ(Contents(S), "d");
}

TEST(MemoryStream, CopyFromWithZeroCopiesAllFromTheStart) {
  vcl::TMemoryStream Src;
  // The pattern repeats after 251 bytes, a prime, so a block of a round size copied twice or out
  // of order does not match by chance.
  std::string Data(200000, '\0');
  for (std::size_t I = 0; I < Data.size(); ++I)
    Data[I] = static_cast<char>(I * 7 % 251);
  Src.Write(Data.data(), static_cast<int>(Data.size()));
  Src.SetPosition(1234);

  vcl::TMemoryStream Dst;
  Dst.Write(">", 1);
  EXPECT_EQ(Dst.CopyFrom(&Src, 0), 200000);
  EXPECT_EQ(Contents(Dst), ">" + Data);
  EXPECT_EQ(Src.GetPosition(), 200000);
}

TEST(MemoryStream, CopyFromWithACountStartsAtThePositionAndRaisesWhenShort) {
  vcl::TMemoryStream Src;
  Src.Write("0123456789", 10);
  Src.SetPosition(3);
  vcl::TMemoryStream Dst;
  EXPECT_EQ(Dst.CopyFrom(&Src, 4), 4);
  EXPECT_EQ(Contents(Dst), "3456");

  // The first copy stopped at 7, leaving three bytes for a request of four.
  EXPECT_THROW(Dst.CopyFrom(&Src, 4), vcl::EReadError);
}

// A stream over memory the test owns, as the library's own fixed-block streams are.
class FixedStream : public vcl::TCustomMemoryStream {
public:
  FixedStream(void *Ptr, int Size) { SetPointer(Ptr, Size); }
};

TEST(CustomMemoryStream, WritesStayInsideTheBlock) {
  // Two guard bytes lie on each side of the eight that the stream may touch; comparing the whole
  // array later shows an overrun in either direction.
  char Block[12];
  std::memset(Block, '#', sizeof Block);
  FixedStream S(Block + 2, 8);

  EXPECT_EQ(S.Write("abcde", 5), 5);
  EXPECT_EQ(S.Write("fghij", 5), 3);
  EXPECT_EQ(S.Write("k", 1), 0);
  EXPECT_THROW(S.WriteBuffer("k", 1), vcl::EWriteError);
  S.SetPosition(20);
  EXPECT_EQ(S.Write("k", 1), 0);

  EXPECT_EQ(S.GetSize(), 8);
  EXPECT_EQ(std::string(Block, sizeof Block), "##abcdefgh##");
  EXPECT_EQ(ReadAt(S, 6, 5), "gh");
}

TEST(CustomMemoryStream, SaveToStreamWritesTheWholeBlock) {
  char Block[] = "fixed";
  FixedStream S(Block, 5);
  S.SetPosition(3);
  vcl::TMemoryStream Dst;
  S.SaveToStream(&Dst);
  EXPECT_EQ(Contents(Dst), "fixed");
  EXPECT_EQ(S.GetPosition(), 3);
}

// --------------------------------------------------------------- file streams

class FileStreamTest : public ::testing::Test {
protected:
  void SetUp() override {
    // mkdtemp writes the final name over the X's, so it needs a writable array, not a literal.
    char Template[] = "/tmp/vcl_streams_XXXXXX";
    ASSERT_NE(::mkdtemp(Template), nullptr);
    Dir = Template;
  }
  void TearDown() override { std::filesystem::remove_all(Dir); }
  std::string PathOf(const char *Name) const { return (Dir / Name).string(); }

  std::filesystem::path Dir;
};

TEST_F(FileStreamTest, CreateWriteReopenRead) {
  // Each block closes its stream before the next one opens the file, so what is read back has gone
  // through the file itself.
  const std::string Name = PathOf("data.bin");
  {
    vcl::TFileStream F(Name, vcl::fmCreate);
    F.WriteBuffer("hello, file", 11);
    EXPECT_EQ(F.GetSize(), 11);
    EXPECT_EQ(ReadAt(F, 7, 10), "file") << "fmCreate opens for reading too";
  }
  {
    vcl::TFileStream F(Name, vcl::fmOpenRead);
    EXPECT_EQ(F.GetSize(), 11);
    EXPECT_EQ(F.GetPosition(), 0);
    EXPECT_EQ(ReadAt(F, 0, 20), "hello, file");
    EXPECT_EQ(F.Seek(-4, vcl::soFromEnd), 7);
    EXPECT_EQ(F.Seek(-100, vcl::soFromCurrent), 7);
    EXPECT_THROW(F.WriteBuffer("x", 1), vcl::EWriteError);
  }
  {
    vcl::TFileStream F(Name, vcl::fmOpenReadWrite);
    // Position 9 lies past the new size of 5 and is drawn back to it, so the "!" lands right after
    // "hello".
    F.SetPosition(9);
    F.SetSize(5);
    EXPECT_EQ(F.GetPosition(), 5);
    F.WriteBuffer("!", 1);
    EXPECT_EQ(ReadAt(F, 0, 20), "hello!");
  }
  {
    vcl::TFileStream F(Name, vcl::fmCreate);
    EXPECT_EQ(F.GetSize(), 0) << "fmCreate truncates";
  }
}

TEST_F(FileStreamTest, OpenAndCreateFailuresNameTheFile) {
  const std::string Missing = PathOf("missing.txt");
  try {
    vcl::TFileStream F(Missing, vcl::fmOpenRead);
    FAIL() << "opened a missing file";
  } catch (const vcl::EFOpenError &E) {
    // rfind with start 0 tests for a prefix. The text after it is left open; the next check only
    // asks that there is some.
    EXPECT_EQ(E.Message().rfind("Cannot open file " + Missing + ": ", 0), 0u) << E.Message();
    EXPECT_GT(E.Message().size(), ("Cannot open file " + Missing + ": ").size());
  }

  const std::string NoDir = PathOf("no/such/dir.txt");
  try {
    vcl::TFileStream F(NoDir, vcl::fmCreate);
    FAIL() << "created a file in a missing directory";
  } catch (const vcl::EFCreateError &E) {
    EXPECT_EQ(E.Message().rfind("Cannot create file " + NoDir + ": ", 0), 0u) << E.Message();
  }
}

TEST_F(FileStreamTest, SaveToFileAndLoadFromFileRoundTrip) {
  std::string Data(70000, '\0');
  for (std::size_t I = 0; I < Data.size(); ++I)
    Data[I] = static_cast<char>(I % 256);
  vcl::TMemoryStream Out;
  Out.Write(Data.data(), static_cast<int>(Data.size()));
  // Saving must ignore this position and write from the start.
  Out.SetPosition(100);
  Out.SaveToFile(PathOf("saved.bin"));

  vcl::TMemoryStream In;
  In.Write("stale content", 13);
  In.LoadFromFile(PathOf("saved.bin"));
  EXPECT_EQ(Contents(In), Data);

  vcl::TMemoryStream Empty;
  Empty.SaveToFile(PathOf("empty.bin"));
  In.LoadFromFile(PathOf("empty.bin"));
  EXPECT_EQ(In.GetSize(), 0);

  EXPECT_THROW(In.LoadFromFile(PathOf("missing.bin")), vcl::EFOpenError);
}

} // namespace
