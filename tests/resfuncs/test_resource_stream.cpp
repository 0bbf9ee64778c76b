// The stream over a resource entry's data block.
#include "ombrex3_f_resourcefile.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// An entry that only hands out a block and counts how it is used.
class TFakeEntry : public ota::TIResourceEntry {
public:
  // Without a block, GetData gives null while GetDataSize still reports Size.
  explicit TFakeEntry(std::size_t Size, bool WithBlock = true) : Data(Size, '.'), HasBlock(WithBlock) {}
  ~TFakeEntry() override = default;
  int AddRef() override { return ++Refs; }
  // Reaching zero deletes nothing, so an entry can live on the stack and its count can be read
  // afterwards.
  int Release() override { return --Refs; }
  ota::ResourceId GetResourceType() override { return 10; }
  ota::ResourceId GetResourceName() override { return 1; }
  bool Change(ota::ResourceId, ota::ResourceId) override { return false; }
  bool GetHeaderValue(ota::TResHeaderValue, std::int32_t &) override { return false; }
  bool SetHeaderValue(ota::TResHeaderValue, std::int32_t) override { return false; }
  // The pointer is into Data and may dangle once Data is resized, reserved or assigned.
  void *GetData() override { return HasBlock ? Data.data() : nullptr; }
  std::int32_t GetDataSize() override { return std::int32_t(Data.size()); }
  bool SetDataSize(std::int32_t N) override {
    Data.resize(std::size_t(N), '.');
    return true;
  }
  ota::TResHandle GetEntryHandle() override { return 1; }

  std::string Data;
  bool HasBlock;
  // Starts at one for the test's own hold, so an unchanged count reads 1.
  int Refs = 1;
};

// A write stores the smaller of the count and the room left, and never changes the size. With size
// 8, position 4 and count 10, four bytes go in and the position becomes 8. A position of 20 is
// accepted and kept, but nothing is written there.
TEST(ResourceDataStream, WritesInPlaceAndStopsAtTheEnd) {
  struct TCase {
    const char *What;
    std::size_t Size;
    int Position;
    int Count;
    int Written;
    const char *After;
  };
  const TCase Cases[] = {
      {"all of it fits", 8, 2, 3, 3, "..abc..."},
      {"10 bytes with 4 left", 8, 4, 10, 4, "....abcd"},
      {"at the end", 8, 8, 3, 0, "........"},
      {"past the end", 8, 20, 3, 0, "........"},
      {"an empty entry", 0, 0, 3, 0, ""},
      {"nothing", 8, 0, 0, 0, "........"},
      {"a negative count", 8, 0, -5, 0, "........"},
  };
  for (const TCase &C : Cases) {
    SCOPED_TRACE(C.What);
    TFakeEntry Entry(C.Size);
    {
      // The stream is destroyed before the entry is checked, so a reference released by its
      // destructor would show in Refs.
      TResourceDataStream S(&Entry);
      EXPECT_EQ(S.GetSize(), int(C.Size));
      EXPECT_EQ(S.GetPosition(), 0);
      S.SetPosition(C.Position);
      EXPECT_EQ(S.Write("abcdefghij", C.Count), C.Written);
      EXPECT_EQ(S.GetPosition(), C.Position + C.Written);
      EXPECT_EQ(S.GetSize(), int(C.Size));
    }
    EXPECT_EQ(Entry.Data, C.After);
    // The stream neither took nor gave back a reference.
    EXPECT_EQ(Entry.Refs, 1);
  }
}

TEST(ResourceDataStream, ReadsTheEntrysBytesAndRaisesOnShortBufferOperations) {
  TFakeEntry Entry(0);
  // The contents are set before the stream is made, because the stream keeps the block and size it
  // finds at construction.
  Entry.Data = "resource";
  TResourceDataStream S(&Entry);
  char Buf[16] = {};
  // A plain Read returns the shorter count, whereas ReadBuffer below raises when it cannot get
  // every byte.
  EXPECT_EQ(S.Read(Buf, 16), 8);
  EXPECT_EQ(std::string(Buf, 8), "resource");
  EXPECT_EQ(S.Read(Buf, 1), 0);
  S.SetPosition(4);
  EXPECT_THROW(S.ReadBuffer(Buf, 5), vcl::EReadError);
  // The failed read may have moved the position, so it is set again.
  S.SetPosition(4);
  EXPECT_THROW(S.WriteBuffer("12345", 5), vcl::EWriteError);
  // The short write left what fitted.
  EXPECT_EQ(Entry.Data, "reso1234");

  TFakeEntry Source(0);
  Source.Data = "0123456789";
  TResourceDataStream From(&Source);
  S.SetPosition(0);
  // Ten source bytes do not fit into the eight of the target.
  EXPECT_THROW(S.CopyFrom(&From, 10), vcl::EWriteError);
}

TEST(ResourceDataStream, KeepsTheBlockItWasMadeOver) {
  TFakeEntry Entry(4);
  TResourceDataStream S(&Entry);
  // Reserving may move the characters and leave S with a stale pointer, so from here on S is only
  // asked for its size.
  Entry.Data.reserve(64); // the old block may go away; the stream must not grow
  EXPECT_TRUE(Entry.SetDataSize(6));
  EXPECT_EQ(S.GetSize(), 4);
  TResourceDataStream Fresh(&Entry);
  EXPECT_EQ(Fresh.GetSize(), 6);
  // The new stream sees all six bytes, so six of the eight offered are stored.
  EXPECT_EQ(Fresh.Write("abcdefgh", 8), 6);
  EXPECT_EQ(Entry.Data, "abcdef");
}

// The entry still reports 8 bytes here; the null block alone makes the stream empty, so reads and
// writes transfer nothing instead of touching null.
TEST(ResourceDataStream, AnEntryWithoutABlockGivesAnEmptyStream) {
  TFakeEntry Entry(8, false);
  TResourceDataStream S(&Entry);
  EXPECT_EQ(S.GetSize(), 0);
  char Buf[4];
  EXPECT_EQ(S.Read(Buf, 4), 0);
  EXPECT_EQ(S.Write("abcd", 4), 0);
}

} // namespace
