// Changing a resource file through its interfaces, saving it, and what stale
// interfaces answer.
#include "res_test_util.h"
#include "test_app.h"

#include "vcl_resformat.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

using namespace restest;

namespace {

// A project folder holding a copy of a fixture as Project1.res.
struct TOpened {
  // Works on a copy, so a test may save without altering the fixture. The interface is made last
  // because it is built from the opened resources.
  explicit TOpened(const std::string &FixtureName) {
    Dir.Write("Project1.res", ReadBytes(Fixture(FixtureName)));
    Path = Dir.Path("Project1.res");
    std::string Error;
    Res = ide::TProjectResources::Open(Path, Error);
    EXPECT_TRUE(Res) << Error;
    File.Reset(NewResourceFileInterface(*Res));
  }
  // Declared first and so destroyed last: the interface is released, then the resources, and only
  // then does the folder go.
  testing_support::TTempProject Dir;
  std::string Path;
  // Owned apart from File, so a test can reset it and ask what interfaces answer once the file is
  // closed.
  std::unique_ptr<ide::TProjectResources> Res;
  TFileRef File;
};

// Prefix may hold zero bytes, since its length comes from the string and not from a terminator. If
// fewer bytes than that remain after At the answer is false, but At itself must not lie beyond the
// end of B, or compare throws.
bool StartsWith(const std::string &B, std::size_t At, const std::string &Prefix) {
  return B.compare(At, Prefix.size(), Prefix) == 0;
}

// The parameter is the fixture's file name; both fixtures must hold the same entries for the one
// test body to fit.
class RoundTrip : public ::testing::TestWithParam<const char *> {};

TEST_P(RoundTrip, KeepsEveryByteThatWasNotChanged) {
  TOpened F(GetParam());
  // Taken before the first edit, as the expected file is built from these bytes.
  const std::string Before = ReadBytes(F.Path);
  {
    TEntryRef Blob(F.File->FindEntry(300, Str("blob")));
    ASSERT_TRUE(Blob);
    EXPECT_TRUE(Blob->SetHeaderValue(ota::hvCharacteristics, std::int32_t(0xCAFEBABE)));
    TEntryRef Mine(F.File->FindEntry(Str("mytype"), Str("MyData")));
    ASSERT_TRUE(Mine);
    EXPECT_TRUE(F.File->DeleteHandle(Mine->GetEntryHandle()));
    TEntryRef New(F.File->CreateEntry(10, Str("NEW"), 0x1030, 0x0409, 1, 2, 3));
    ASSERT_TRUE(New);
    // A new entry has no data and GetData answers null for it, so the size must be set before
    // anything is copied in.
    ASSERT_TRUE(New->SetDataSize(3));
    std::memcpy(New->GetData(), "abc", 3);
  }
  std::string Error;
  ASSERT_TRUE(F.Res->Save(Error)) << Error;

  // The same file with the MYTYPE record cut out, the BLOB record's
  // characteristics replaced, and the new record at the end.
  std::string Want;
  // The expected bytes are put together from the raw records and not with the code under test.
  // Offset + 8 skips the two size fields and lands on the type, which for a string is UTF-16 with
  // the low byte first, hence a zero after each letter.
  for (const TSpan &R : Records(Before)) {
    if (StartsWith(Before, R.Offset + 8, std::string("M\0Y\0T\0", 6)))
      continue;
    // The span runs to End and so takes the padding after the data along.
    std::string Rec = Before.substr(R.Offset, R.End - R.Offset);
    // A numeric identifier is 0xFFFF followed by the number: 2c 01 is 0x012C, or 300.
    // Characteristics is the last field of the header, so it starts 4 bytes before the header's
    // end, and 0xCAFEBABE is stored as be ba fe ca.
    if (StartsWith(Rec, 8, "\xff\xff\x2c\x01"))
      Rec.replace(R.HeaderSize - 4, 4, "\xbe\xba\xfe\xca");
    Want += Rec;
  }
  // The header is 8 bytes of sizes, 4 of type, 8 for "NEW" with its terminator and 16 of fixed
  // fields, 36 or 0x24 in all. Three bytes of data and one of padding bring the record to 40. The
  // explicit length is needed because the literal is full of zeros.
  Want += std::string("\3\0\0\0\x24\0\0\0\xff\xff\x0a\0N\0E\0W\0\0\0"
                      "\1\0\0\0\x30\x10\x09\x04\2\0\0\0\3\0\0\0abc\0",
                      40);
  EXPECT_EQ(ReadBytes(F.Path), Want);

  auto Again = ide::TProjectResources::Open(F.Path, Error);
  ASSERT_TRUE(Again) << Error;
  TFileRef File(NewResourceFileInterface(*Again));
  // One entry deleted and one created leave the count at 5.
  EXPECT_EQ(File->GetEntryCount(), 5);
  TEntryRef New(File->FindEntry(10, Str("new")));
  ASSERT_TRUE(New);
  EXPECT_EQ(std::string(static_cast<const char *>(New->GetData()), 3), "abc");
}

INSTANTIATE_TEST_SUITE_P(BothTools, RoundTrip, ::testing::Values("sample-llvm-rc.res", "sample-windres.res"));

TEST(ResourceFileEdit, EveryChangeIsReportedAndMarksTheFileModified) {
  TOpened F("sample-llvm-rc.res");
  int Calls = 0;
  // The listener holds Calls by reference, so Calls has to outlive every change made through F.
  F.Res->SetChangeListener([&Calls] { ++Calls; });
  TEntryRef E(F.File->GetEntry(0));
  ASSERT_TRUE(E);
  // Do answers whether the call returned what was expected of it; Changes says whether it should
  // count as a change. A call can succeed and change nothing, as setting a value already there
  // does.
  struct TCase {
    const char *What;
    std::function<bool()> Do;
    bool Changes;
  };
  // The order matters, since the cases share one entry. The second language case relies on the
  // first having stored 0x0407, and the last relies on the deletion before it, after which E
  // answers handle 0 and DeleteHandle refuses.
  const TCase Cases[] = {
      {"reading", [&] { return E->GetDataSize() == 7 && E->GetResourceType() == 10; }, false},
      {"a header value", [&] { return E->SetHeaderValue(ota::hvLanguage, 0x0407); }, true},
      {"the same header value again", [&] { return E->SetHeaderValue(ota::hvLanguage, 0x0407); }, false},
      {"the type and name", [&] { return E->Change(Str("X"), 9); }, true},
      {"the data size", [&] { return E->SetDataSize(100); }, true},
      {"a new entry", [&] { return TEntryRef(F.File->CreateEntry(5, 5, 0, 0, 0, 0, 0)) != nullptr; }, true},
      {"a deletion", [&] { return F.File->DeleteHandle(E->GetEntryHandle()); }, true},
      {"a deletion of what is gone", [&] { return !F.File->DeleteHandle(E->GetEntryHandle()); }, false},
  };
  for (const TCase &C : Cases) {
    SCOPED_TRACE(C.What);
    std::string Error;
    // Saving first clears the modified state left by the previous case, so Modified below speaks
    // for this case alone. Calls is read after the save, so nothing that saving might report is
    // counted.
    ASSERT_TRUE(F.Res->Save(Error)) << Error;
    const int Before = Calls;
    EXPECT_TRUE(C.Do());
    EXPECT_EQ(Calls - Before, C.Changes ? 1 : 0);
    EXPECT_EQ(F.Res->Modified(), C.Changes);
  }
}

TEST(ResourceFileEdit, AnUnchangedFileIsNotRewritten) {
  TOpened F("sample-windres.res");
  const auto Stamp = std::filesystem::last_write_time(F.Path);
  // Moved back an hour so that a rewrite would show even where file times are coarse; a save
  // within the same tick could otherwise leave an equal time.
  std::filesystem::last_write_time(F.Path, Stamp - std::chrono::hours(1));
  std::string Error;
  ASSERT_TRUE(F.Res->Save(Error)) << Error;
  EXPECT_EQ(std::filesystem::last_write_time(F.Path), Stamp - std::chrono::hours(1));
}

TEST(ResourceFileEdit, LookingAtADataBlockLeavesTheFileUnmodified) {
  TOpened F("sample-llvm-rc.res");
  const auto Stamp = std::filesystem::last_write_time(F.Path) - std::chrono::hours(1);
  std::filesystem::last_write_time(F.Path, Stamp);
  std::vector<std::string> Seen;
  for (int I = 0; I < F.File->GetEntryCount(); ++I) {
    TEntryRef E(F.File->GetEntry(I));
    const char *Data = static_cast<const char *>(E->GetData());
    ASSERT_TRUE(Data);
    // Copied with its size, as the data is binary and has no terminator to rely on.
    Seen.emplace_back(Data, std::size_t(E->GetDataSize()));
    // Asked while E still holds the block, since handing out a writable pointer must not count as
    // a change by itself.
    EXPECT_FALSE(F.Res->Modified()) << "while held";
  }
  EXPECT_EQ(Seen.at(0), "hello\n\x0b");
  EXPECT_FALSE(F.Res->Modified());
  std::string Error;
  ASSERT_TRUE(F.Res->Save(Error)) << Error;
  EXPECT_EQ(std::filesystem::last_write_time(F.Path), Stamp);
}

TEST(ResourceFileEdit, AWriteIntoAHandedOutBlockIsSeenWhileHeldAndAfterRelease) {
  TOpened F("sample-llvm-rc.res");
  std::string Error;
  TEntryRef E(F.File->GetEntry(0));
  char *Data = static_cast<char *>(E->GetData());
  // Written straight through the pointer, with no call to report it. Modified has to notice the
  // difference in the data by itself.
  Data[0] = 'J';
  EXPECT_TRUE(F.Res->Modified());
  ASSERT_TRUE(F.Res->Save(Error));
  // 0x40 is where the first entry's data begins: 0x20 bytes of leading empty record, then a
  // 0x20-byte header whose type and name are both numbers.
  EXPECT_EQ(ReadBytes(F.Path).substr(0x40, 5), "Jello");
  // Saved as it is now; a later write is a change again.
  EXPECT_FALSE(F.Res->Modified());
  // The pointer from before the save is used again, so saving must neither move nor release a
  // block that is still held.
  Data[1] = 'E';
  EXPECT_TRUE(F.Res->Modified());
  // Letting the entry go must not lose a write that has not been saved yet.
  E.Reset();
  EXPECT_TRUE(F.Res->Modified());
  ASSERT_TRUE(F.Res->Save(Error));
  EXPECT_FALSE(F.Res->Modified());
  EXPECT_EQ(ReadBytes(F.Path).substr(0x40, 5), "JEllo");
}

// Padding that another tool left non-zero, inside a header and after data,
// and a last record that came without its padding.
struct TOddFile {
  // An empty record of 32 bytes that opens the file. It is not an entry: the test below counts two
  // entries in a file of three records.
  std::string Leading = std::string("\0\0\0\0\x20\0\0\0\xff\xff\0\0\xff\xff\0\0", 16) + std::string(16, '\0');
  // RCDATA "AB": the name ends 2 bytes short of a 4-byte boundary; 5 bytes of data.
  std::string A = std::string("\5\0\0\0\x24\0\0\0\xff\xff\x0a\0A\0B\0\0\0", 18) + "\xee\xee" +
                  std::string("\0\0\0\0\x30\x10\x09\x04\0\0\0\0\0\0\0\0", 16) + "abcde\xdd\xdd\xdd";
  // RCDATA 7, one byte of data and no padding after it.
  std::string B = std::string("\1\0\0\0\x20\0\0\0\xff\xff\x0a\0\xff\xff\7\0", 16) +
                  std::string("\0\0\0\0\x30\x10\x09\x04\0\0\0\0\0\0\0\0", 16) + "z";
  // B with version 9. Once changed, the record also gets the three zero bytes of padding that B
  // came without.
  std::string BChanged = std::string("\1\0\0\0\x20\0\0\0\xff\xff\x0a\0\xff\xff\7\0", 16) +
                         std::string("\0\0\0\0\x30\x10\x09\x04\x09\0\0\0\0\0\0\0", 16) +
                         std::string("z\0\0\0", 4);
  // What CreateEntry(10, 8) writes, with no data.
  std::string New = std::string("\0\0\0\0\x20\0\0\0\xff\xff\x0a\0\xff\xff\x08\0", 16) +
                    std::string("\0\0\0\0\x30\x10\x09\x04\0\0\0\0\0\0\0\0", 16);
};

TEST(ResourceFileEdit, UntouchedRecordsAreWrittenBackAsReadPaddingIncluded) {
  const TOddFile O;
  struct TCase {
    const char *What;
    bool ChangeB;
    std::string Want;
  };
  // An unchanged B is 33 bytes long, so three zeros must follow it before the next record can
  // start on a 4-byte boundary. The odd bytes 0xEE and 0xDD inside A have to come back in both
  // cases, as A is only read.
  const TCase Cases[] = {
      {"a new entry after them", false, O.Leading + O.A + O.B + std::string(3, '\0') + O.New},
      {"the last one changed too", true, O.Leading + O.A + O.BChanged + O.New},
  };
  for (const TCase &C : Cases) {
    SCOPED_TRACE(C.What);
    testing_support::TTempProject Dir;
    const std::string Path = Dir.Path("Odd.res");
    WriteBytes(Path, O.Leading + O.A + O.B);
    std::string Error;
    auto Res = ide::TProjectResources::Open(Path, Error);
    ASSERT_TRUE(Res) << Error;
    TFileRef File(NewResourceFileInterface(*Res));
    ASSERT_EQ(File->GetEntryCount(), 2);
    {
      TEntryRef A(File->GetEntry(0));
      EXPECT_EQ(std::string(static_cast<const char *>(A->GetData()), 5), "abcde");
      TEntryRef B(File->GetEntry(1));
      if (C.ChangeB) {
        // Makes B differ in a single header field, which is enough for its record to be written
        // anew.
        EXPECT_TRUE(B->SetHeaderValue(ota::hvVersion, 9));
      }
      TEntryRef New(File->CreateEntry(10, 8, 0x1030, 0x0409, 0, 0, 0));
      ASSERT_TRUE(New);
    }
    ASSERT_TRUE(Res->Save(Error)) << Error;
    EXPECT_EQ(ReadBytes(Path), C.Want);
  }
}

TEST(ResourceFileEdit, HeaderValuesMapToTheirFieldsAndRefuseWhatDoesNotFit) {
  TOpened F("sample-llvm-rc.res");
  TEntryRef E(F.File->GetEntry(0));
  struct TCase {
    ota::TResHeaderValue Kind;
    std::int32_t Value;
    bool Accepted;
  };
  // Flags and language are 16 bits wide, so 0x10000, 0x12345 and -1 are refused and not cut down.
  // The other three fields take all 32 bits, so -1 and 0x80000000 pass. Kind 5 lies past
  // hvCharacteristics and belongs to no field.
  const TCase Cases[] = {
      {ota::hvFlags, 0xFFFF, true},        {ota::hvFlags, 0x10000, false},
      {ota::hvFlags, -1, false},           {ota::hvLanguage, 0x0409, true},
      {ota::hvLanguage, 0x12345, false},   {ota::hvDataVersion, -1, true},
      {ota::hvVersion, 0x7FFFFFFF, true},  {ota::hvCharacteristics, std::int32_t(0x80000000), true},
      {ota::TResHeaderValue(5), 1, false},
  };
  for (const TCase &C : Cases) {
    SCOPED_TRACE(testing::Message() << int(C.Kind) << " = " << C.Value);
    std::int32_t Old = 0x5A5A;
    // False only for the kind that does not exist, and it must be the same after the attempt to
    // set it. For a known kind, Old is what a refused value has to leave in place.
    const bool Known = E->GetHeaderValue(C.Kind, Old);
    EXPECT_EQ(E->SetHeaderValue(C.Kind, C.Value), C.Accepted);
    std::int32_t Now = 0;
    EXPECT_EQ(E->GetHeaderValue(C.Kind, Now), Known);
    if (Known) {
      EXPECT_EQ(Now, C.Accepted ? C.Value : Old);
    }
  }
  std::string Error;
  ASSERT_TRUE(F.Res->Save(Error));
  // flags, language, data version, version, characteristics as stored.
  const std::string B = ReadBytes(F.Path);
  // 0x30 skips the leading record and 16 bytes of sizes and identifiers. With the low byte first,
  // the bytes read data version -1, flags 0xFFFF, language 0x0409, version 0x7FFFFFFF and
  // characteristics 0x80000000.
  EXPECT_EQ(B.substr(0x30, 16),
            std::string("\xff\xff\xff\xff\xff\xff\x09\x04\xff\xff\xff\x7f\0\0\0\x80", 16));
}

// The data starts as seven bytes, "hello", a line feed and 0x0b. Cut to 3 and grown to 6 it must
// read "hel" and three zeros: the bytes cut off do not come back.
TEST(ResourceFileEdit, SetDataSizeKeepsWhatFitsAndZeroFillsTheRest) {
  TOpened F("sample-llvm-rc.res");
  TEntryRef E(F.File->GetEntry(0));
  EXPECT_FALSE(E->SetDataSize(-1));
  ASSERT_TRUE(E->SetDataSize(3));
  EXPECT_EQ(std::string(static_cast<const char *>(E->GetData()), 3), "hel");
  ASSERT_TRUE(E->SetDataSize(6));
  EXPECT_EQ(std::string(static_cast<const char *>(E->GetData()), 6), std::string("hel\0\0\0", 6));
  ASSERT_TRUE(E->SetDataSize(5000));
  // Fetched again after each resize, because the data may have moved to another block.
  const char *D = static_cast<const char *>(E->GetData());
  EXPECT_EQ(std::string(D, 3), "hel");
  EXPECT_EQ(std::string(D + 3, 4997), std::string(4997, '\0'));
  ASSERT_TRUE(E->SetDataSize(0));
  EXPECT_EQ(E->GetDataSize(), 0);
  // With a size of zero there is no block, so callers get null and not a pointer to nothing.
  EXPECT_EQ(E->GetData(), nullptr);
}

TEST(ResourceFileEdit, ASizeThereIsNoMemoryForIsRefusedAndTheDataStays) {
#ifdef OMBREX_SANITIZED
  GTEST_SKIP() << "a sanitizer's shadow memory leaves no address space to limit";
#else
  TOpened F("sample-llvm-rc.res");
  // The child works on its own copy of F, so nothing it does reaches this process. If it dies for
  // want of memory the text is "crashed" and the comparison fails.
  const std::string Got = InLimitedChild([&] {
    TEntryRef E(F.File->GetEntry(0));
    // Just under 2 GB, far more than the 256 MB the child has left.
    const bool Resized = E->SetDataSize(0x7FFFFFFF);
    return std::string(Resized ? "resized " : "refused ") + std::to_string(E->GetDataSize()) + " " +
           std::string(static_cast<const char *>(E->GetData()), std::size_t(E->GetDataSize())) + " " +
           (F.Res->Modified() ? "modified" : "unmodified");
  });
  EXPECT_EQ(Got, "refused 7 hello\n\x0b unmodified");
#endif
}

TEST(ResourceFileEdit, FindEntryComparesStringsWithoutCaseAndNumbersExactly) {
  TOpened F("sample-llvm-rc.res");
  struct TCase {
    ota::ResourceId Type, Name;
    bool Found;
  };
  // The text "10" is not the number 10, a shorter name such as "MYDAT" does not match by its
  // beginning, and 0 matches nothing as type or name.
  const TCase Cases[] = {
      {Str("MyType"), Str("mydata"), true},
      {Str("MYTYPE"), Str("MYDATA"), true},
      {Str("MYTYPE"), Str("MYDAT"), false},
      {10, 1, true},
      {10, 3, false},
      {Str("10"), 1, false},
      {300, Str("Blob"), true},
      {0, 1, false},
      {10, 0, false},
  };
  for (const TCase &C : Cases) {
    TEntryRef E(F.File->FindEntry(C.Type, C.Name));
    EXPECT_EQ(E != nullptr, C.Found) << Text(C.Type) << "/" << Text(C.Name) << " " << C.Type << "/" << C.Name;
  }
  // Case folding covers the upper half of Windows-1252 too.
  TEntryRef Created(F.File->CreateEntry(Str("\xc4NDERUNG"), 1, 0, 0, 0, 0, 0));
  // 0xC4 and 0xE4 are the capital and small A with umlaut in Windows-1252, so folding only the
  // ASCII letters would miss this entry.
  EXPECT_TRUE(TEntryRef(F.File->FindEntry(Str("\xe4nderung"), 1)));
}

TEST(ResourceFileEdit, EntriesAreReachedByIndexAndByStableUniqueHandles) {
  TOpened F("sample-windres.res");
  std::vector<ota::TResHandle> Handles;
  for (std::int32_t I = 0; I < F.File->GetEntryCount(); ++I) {
    TEntryRef E(F.File->GetEntry(I));
    Handles.push_back(E->GetEntryHandle());
    // Zero is kept free because an entry that no longer exists answers it as its handle.
    EXPECT_NE(Handles.back(), 0u);
  }
  EXPECT_FALSE(F.File->GetEntry(-1));
  // Valid indexes end at the count minus one; either side of the range gives null.
  EXPECT_FALSE(F.File->GetEntry(F.File->GetEntryCount()));
  std::vector<ota::TResHandle> Sorted = Handles;
  std::sort(Sorted.begin(), Sorted.end());
  // After sorting, equal handles would stand next to each other, so finding no such pair proves
  // them unique.
  EXPECT_EQ(std::adjacent_find(Sorted.begin(), Sorted.end()), Sorted.end());

  // Taking out the second entry shifts the ones after it, so the lookups below fail if handles are
  // tied to positions.
  ASSERT_TRUE(F.File->DeleteHandle(Handles[1]));
  TEntryRef Created(F.File->CreateEntry(1, 1, 0, 0, 0, 0, 0));
  // A deleted entry's handle is not given out again.
  EXPECT_NE(Created->GetEntryHandle(), Handles[1]);
  EXPECT_FALSE(F.File->GetEntryFromHandle(Handles[1]));
  for (std::size_t I = 0; I < Handles.size(); ++I) {
    if (I == 1)
      continue;
    TEntryRef E(F.File->GetEntryFromHandle(Handles[I]));
    ASSERT_TRUE(E);
    EXPECT_EQ(E->GetEntryHandle(), Handles[I]);
  }
  TEntryRef Last(F.File->GetEntry(F.File->GetEntryCount() - 1));
  // A created entry goes to the end of the file.
  EXPECT_EQ(Last->GetEntryHandle(), Created->GetEntryHandle());
}

// What an entry answers, as text, for comparing one reach of it with another.
std::string Answers(ota::TIResourceEntry &E) {
  std::string Out = Text(E.GetResourceType()) + "/" + Text(E.GetResourceName()) + "/" +
                    std::to_string(E.GetEntryHandle()) + "/";
  // Runs over the five header values from first to last. V is cleared for each, so a value that
  // was not delivered shows as 0 and not as the one before it.
  for (ota::TResHeaderValue K = ota::hvFlags; K <= ota::hvCharacteristics; ++K) {
    std::int32_t V = 0;
    E.GetHeaderValue(K, V);
    Out += std::to_string(V) + ",";
  }
  return Out + std::string(static_cast<const char *>(E.GetData()), std::size_t(E.GetDataSize()));
}

TEST(ResourceFileEdit, AnEntryLetGoAndReachedAgainAnswersTheSameAndKeepsItsTexts) {
  TOpened F("sample-llvm-rc.res");
  std::vector<std::string> First;
  std::vector<const char *> Names;
  for (std::int32_t I = 0; I < F.File->GetEntryCount(); ++I) {
    TEntryRef E(F.File->GetEntry(I));
    First.push_back(Answers(*E));
    const ota::ResourceId Name = E->GetResourceName();
    // An identifier above 0xFFFF is the address of a text; anything lower is a number and has no
    // address to compare. E is released at the end of each pass, so these pointers outlive the
    // references they came from.
    Names.push_back(Name > 0xFFFF ? reinterpret_cast<const char *>(Name) : nullptr);
  }
  for (std::int32_t I = 0; I < F.File->GetEntryCount(); ++I) {
    SCOPED_TRACE(I);
    TEntryRef ByIndex(F.File->GetEntry(I));
    EXPECT_EQ(Answers(*ByIndex), First[std::size_t(I)]);
    TEntryRef ByHandle(F.File->GetEntryFromHandle(ByIndex->GetEntryHandle()));
    EXPECT_EQ(Answers(*ByHandle), First[std::size_t(I)]);
    // A name handed out before still reads, at the same address.
    if (Names[std::size_t(I)]) {
      // Compares addresses, not texts: a fresh copy with the same letters would leave earlier
      // holders with another pointer.
      EXPECT_EQ(reinterpret_cast<const char *>(ByIndex->GetResourceName()), Names[std::size_t(I)]);
    }
  }
  EXPECT_FALSE(F.Res->Modified());
}

TEST(ResourceFileEdit, CreateEntryRefusesAMissingIdentifierAndStartsEmpty) {
  TOpened F("sample-llvm-rc.res");
  // Zero stands for no identifier, for type and name alike, and the count afterwards shows that
  // neither refusal left an entry behind.
  EXPECT_FALSE(TEntryRef(F.File->CreateEntry(0, 1, 0, 0, 0, 0, 0)));
  EXPECT_FALSE(TEntryRef(F.File->CreateEntry(1, 0, 0, 0, 0, 0, 0)));
  EXPECT_EQ(F.File->GetEntryCount(), 5);
  // An empty text is still a name, as its pointer is not zero.
  TEntryRef E(F.File->CreateEntry(Str("T"), Str(""), 0x30, 0x0409, -1, 7, 8));
  ASSERT_TRUE(E);
  EXPECT_EQ(E->GetDataSize(), 0);
  EXPECT_EQ(Text(E->GetResourceType()), "T");
  EXPECT_EQ(Text(E->GetResourceName()), "");
  std::int32_t V = 0;
  EXPECT_TRUE(E->GetHeaderValue(ota::hvDataVersion, V));
  EXPECT_EQ(V, -1);
}

// Names outside Windows-1252 as windres would store them from a UTF-16 source.
std::string FileWithName(const std::u16string &Name) {
  vcl::TResRecord R;
  R.Type = vcl::TResIdent::FromOrdinal(10);
  R.Name = vcl::TResIdent::FromName(Name);
  R.Data = {1, 2, 3};
  // The writer puts the empty leading record first, so the entry is record 1 of the result.
  const auto B = vcl::WriteResFile({R});
  return std::string(B.begin(), B.end());
}

TEST(ResourceFileWrite, ANameHoldingAZeroIsRefusedRatherThanWrittenUnreadable) {
  vcl::TResRecord R;
  R.Type = vcl::TResIdent::FromOrdinal(10);
  // The length of 3 keeps the zero inside the name. Names are stored up to a terminating zero, so
  // a reader would stop after "A" and take the rest for header fields.
  R.Name = vcl::TResIdent::FromName(std::u16string(u"A\0B", 3));
  EXPECT_THROW(vcl::WriteResFile({R}), vcl::Exception);
}

TEST(ResourceFileEdit, NamesComeAsWindows1252AndKeepTheirStoredFormUntilChanged) {
  testing_support::TTempProject Dir;
  const std::string Path = Dir.Path("Names.res");
  const std::string Original = FileWithName(u"\u03A9MEGA-\u00E9t\u00E9-\u20AC");
  WriteBytes(Path, Original);
  std::string Error;
  auto Res = ide::TProjectResources::Open(Path, Error);
  ASSERT_TRUE(Res) << Error;
  TFileRef File(NewResourceFileInterface(*Res));
  TEntryRef E(File->GetEntry(0));
  const ota::ResourceId Name = E->GetResourceName();
  // Omega has no place in Windows-1252 and becomes "?", while e acute is 0xE9 and the euro sign
  // 0x80.
  EXPECT_EQ(Text(Name), "?MEGA-\xe9t\xe9-\x80");

  // Handing the name back unchanged keeps what was stored.
  EXPECT_TRUE(E->Change(E->GetResourceType(), Name));
  EXPECT_TRUE(E->SetHeaderValue(ota::hvVersion, 1));
  ASSERT_TRUE(Res->Save(Error)) << Error;
  std::string Want = Original;
  // The version field is the second to last in the header, 8 bytes before its end. Only those four
  // bytes may differ from the original file.
  Want.replace(Records(Want)[1].Offset + Records(Want)[1].HeaderSize - 8, 4, std::string("\1\0\0\0", 4));
  EXPECT_EQ(ReadBytes(Path), Want);

  // A new name is stored from its Windows-1252 characters; the old text stays
  // readable while the entry lives.
  EXPECT_TRUE(E->Change(10, Str("\x80uro")));
  EXPECT_EQ(Text(Name), "?MEGA-\xe9t\xe9-\x80");
  EXPECT_EQ(Text(E->GetResourceName()), "\x80uro");
  ASSERT_TRUE(Res->Save(Error)) << Error;
  // 0x80 is stored as U+20AC, bytes ac 20, followed by "uro" and a two-byte terminator, 10 bytes
  // in all.
  EXPECT_NE(ReadBytes(Path).find(std::string("\xac\x20u\0r\0o\0\0\0", 10)), std::string::npos);
}

TEST(ResourceFileEdit, StaleEntryInterfacesAnswerEmptyValues) {
  TOpened F("sample-llvm-rc.res");
  TEntryRef Deleted(F.File->GetEntry(1));
  TEntryRef Kept(F.File->GetEntry(2));
  const ota::ResourceId OldName = Deleted->GetResourceName();
  const char *OldData = static_cast<const char *>(Deleted->GetData());
  ASSERT_TRUE(F.File->DeleteHandle(Deleted->GetEntryHandle()));
  // What it handed out stays readable while it is held.
  EXPECT_EQ(Text(OldName), "MYDATA");
  EXPECT_EQ(OldData[0], 1);

  // V starts at 42 to show that a failed read leaves the caller's variable alone. The same answers
  // are expected whether the entry was deleted or its whole file closed.
  auto ExpectEmpty = [](ota::TIResourceEntry &E) {
    std::int32_t V = 42;
    EXPECT_EQ(E.GetResourceType(), 0u);
    EXPECT_EQ(E.GetResourceName(), 0u);
    EXPECT_FALSE(E.Change(1, 1));
    EXPECT_FALSE(E.GetHeaderValue(ota::hvFlags, V));
    EXPECT_EQ(V, 42);
    EXPECT_FALSE(E.SetHeaderValue(ota::hvFlags, 0));
    EXPECT_EQ(E.GetData(), nullptr);
    EXPECT_EQ(E.GetDataSize(), 0);
    EXPECT_FALSE(E.SetDataSize(10));
    EXPECT_EQ(E.GetEntryHandle(), 0u);
  };
  {
    SCOPED_TRACE("deleted");
    ExpectEmpty(*Deleted);
  }
  // Closes the file while F.File and Kept are still held, so both must notice that what they refer
  // to is gone.
  F.Res.reset();
  {
    SCOPED_TRACE("file closed");
    ExpectEmpty(*Kept);
  }
  EXPECT_EQ(F.File->FileName(), "");
  EXPECT_EQ(F.File->GetEntryCount(), 0);
  EXPECT_FALSE(F.File->GetEntry(0));
  EXPECT_FALSE(F.File->FindEntry(10, 1));
  EXPECT_FALSE(F.File->CreateEntry(1, 1, 0, 0, 0, 0, 0));
  EXPECT_FALSE(F.File->DeleteHandle(1));
}

TEST(ResourceFileEdit, AStreamMadeBeforeTheDataGrewStillPointsAtLiveMemory) {
  TOpened F("sample-llvm-rc.res");
  TEntryRef E(F.File->GetEntry(0));
  char *Old = static_cast<char *>(E->GetData());
  // One megabyte is far beyond the original 7 bytes, so the data needs a new block while Old still
  // points at the first one.
  ASSERT_TRUE(E->SetDataSize(1 << 20));
  // The old block is kept while the entry is referenced, so late writes
  // through it land in memory that is still ours (and not in the file).
  std::memset(Old, 'x', 7);
  // The new block got its copy before the writes through Old, so it shows the original text and
  // none of the x's.
  EXPECT_EQ(std::string(static_cast<const char *>(E->GetData()), 7), "hello\n\x0b");
}

// The shell's "command -v" exits with 0 only if the program is found; its output is discarded.
bool HaveWindres() { return std::system("command -v x86_64-w64-mingw32-windres >/dev/null 2>&1") == 0; }

TEST(ResourceFileInterop, WhatWeWriteReadsBackInWindres) {
  if (!HaveWindres())
    GTEST_SKIP() << "x86_64-w64-mingw32-windres is not installed";
  TOpened F("sample-llvm-rc.res");
  {
    TEntryRef New(F.File->CreateEntry(Str("OURS"), Str("ENTRY"), 0x1030, 0x0409, 0, 0, 0));
    ASSERT_TRUE(New->SetDataSize(5));
    std::memcpy(New->GetData(), "abcde", 5);
    TEntryRef First(F.File->GetEntry(0));
    // In 0x040C the low ten bits are the language, 12, and the bits above them the sublanguage, 1,
    // which windres prints as "LANGUAGE 12, 1".
    EXPECT_TRUE(First->SetHeaderValue(ota::hvLanguage, 0x040C));
  }
  std::string Error;
  ASSERT_TRUE(F.Res->Save(Error)) << Error;
  const std::string Rc = F.Dir.Path("out.rc");
  const std::string Cmd = "x86_64-w64-mingw32-windres -i '" + F.Path + "' -o '" + Rc + "'";
  ASSERT_EQ(std::system(Cmd.c_str()), 0) << Cmd;
  const std::string Text = ReadBytes(Rc);
  // windres writes the name before the type, the reverse of the order CreateEntry takes them in.
  EXPECT_NE(Text.find("\"ENTRY\" \"OURS\""), std::string::npos) << Text;
  EXPECT_NE(Text.find("LANGUAGE 12, 1"), std::string::npos) << Text;
  EXPECT_NE(Text.find("\"MYDATA\" \"MYTYPE\""), std::string::npos) << Text;
}

} // namespace
