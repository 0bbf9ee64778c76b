// Reading resource files that other tools made, and refusing malformed ones.
#include "res_test_util.h"
#include "test_app.h"
#include "vcl_resformat.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>

using namespace restest;

namespace {

struct TId {
  std::uint16_t Ordinal; // 0 for a string
  const char *Name;
  ota::ResourceId Id() const { return Ordinal ? Ordinal : Str(Name); }
};

struct TExpected {
  TId Type, Name;
  std::uint16_t Flags, Language;
  std::uint32_t DataVersion, Version, Characteristics;
  std::string Data;
};

// What sample.rc says, with each tool's own defaults for the memory flags (and
// windres's copy of a string table's version into the data version).
std::vector<TExpected> Expected(bool Windres) {
  const std::uint16_t Discardable = Windres ? 0x1000 : 0;
  std::string Table("\0\0\4\0e\0i\0n\0s\0", 12);
  Table.resize(40, '\0');
  return {
      {{10, nullptr}, {1, nullptr}, std::uint16_t(0x0030 | Discardable), 0x0409, 0, 0, 0, "hello\n\x0b"},
      {{0, "MYTYPE"},
       {0, "MYDATA"},
       std::uint16_t(0x0070 | Discardable),
       0x0409,
       0,
       0,
       0,
       std::string("\1\0\2\0\3\0", 6)},
      {{300, nullptr},
       {0, "BLOB"},
       std::uint16_t(0x0030 | Discardable),
       0x0409,
       0,
       0,
       0,
       std::string("BLOB\0\1\2\xff\xfe", 9)},
      {{10, nullptr},
       {2, nullptr},
       0x1030,
       0x0407,
       0,
       0,
       0,
       std::string("G\0r\0\xf6\0\xdf\0e\0\0\0\xe4", 13)},
      {{6, nullptr}, {1, nullptr}, 0x1030, 0x0407, Windres ? 5u : 0u, 5, 0x12345678, Table},
  };
}

class FixtureLoad : public ::testing::TestWithParam<const char *> {};

TEST_P(FixtureLoad, GivesTheTypesNamesHeaderValuesAndDataTheToolWrote) {
  const std::string Path = Fixture(GetParam());
  std::string Error;
  auto Res = ide::TProjectResources::Open(Path, Error);
  ASSERT_TRUE(Res) << Error;
  TFileRef File(NewResourceFileInterface(*Res));
  EXPECT_EQ(File->FileName(), Path);
  const auto Want = Expected(std::string(GetParam()).find("windres") != std::string::npos);
  ASSERT_EQ(File->GetEntryCount(), std::int32_t(Want.size()));
  for (const TExpected &W : Want) {
    SCOPED_TRACE(W.Name.Ordinal ? std::to_string(W.Name.Ordinal) : W.Name.Name);
    TEntryRef E(File->FindEntry(W.Type.Id(), W.Name.Id()));
    ASSERT_TRUE(E);
    if (W.Type.Ordinal)
      EXPECT_EQ(E->GetResourceType(), W.Type.Ordinal);
    else
      EXPECT_EQ(Text(E->GetResourceType()), W.Type.Name);
    if (W.Name.Ordinal)
      EXPECT_EQ(E->GetResourceName(), W.Name.Ordinal);
    else
      EXPECT_EQ(Text(E->GetResourceName()), W.Name.Name);
    std::int32_t V = -1;
    EXPECT_TRUE(E->GetHeaderValue(ota::hvFlags, V) && V == W.Flags) << V;
    EXPECT_TRUE(E->GetHeaderValue(ota::hvLanguage, V) && V == W.Language) << V;
    EXPECT_TRUE(E->GetHeaderValue(ota::hvDataVersion, V) && std::uint32_t(V) == W.DataVersion) << V;
    EXPECT_TRUE(E->GetHeaderValue(ota::hvVersion, V) && std::uint32_t(V) == W.Version) << V;
    EXPECT_TRUE(E->GetHeaderValue(ota::hvCharacteristics, V) && std::uint32_t(V) == W.Characteristics) << V;
    ASSERT_EQ(E->GetDataSize(), std::int32_t(W.Data.size()));
    EXPECT_EQ(std::string(static_cast<const char *>(E->GetData()), W.Data.size()), W.Data);
  }
}

INSTANTIATE_TEST_SUITE_P(BothTools, FixtureLoad,
                         ::testing::Values("sample-llvm-rc.res", "sample-windres.res"));

TEST(ResourceFileOpen, AMissingFileIsEmptyAndCreatedBySaving) {
  testing_support::TTempProject Dir;
  const std::string Path = Dir.Path("New.res");
  std::string Error;
  auto Res = ide::TProjectResources::Open(Path, Error);
  ASSERT_TRUE(Res) << Error;
  EXPECT_FALSE(Res->Modified());
  TFileRef File(NewResourceFileInterface(*Res));
  EXPECT_EQ(File->GetEntryCount(), 0);
  EXPECT_FALSE(std::filesystem::exists(Path));

  ASSERT_TRUE(Res->Save(Error)) << Error;
  // Only the leading empty entry.
  EXPECT_EQ(ReadBytes(Path),
            std::string("\0\0\0\0\x20\0\0\0\xff\xff\0\0\xff\xff\0\0", 16) + std::string(16, '\0'));
  EXPECT_TRUE(ide::TProjectResources::Open(Path, Error)) << Error;
}

TEST(ResourceFileOpen, AFileThatCannotBeReadOrWrittenIsReportedByName) {
  std::string Error;
  testing_support::TTempProject Dir;
  EXPECT_FALSE(ide::TProjectResources::Open(Dir.Dir().string(), Error));
  EXPECT_NE(Error.find(Dir.Dir().string()), std::string::npos) << Error;

  const std::string Unwritable = Dir.Path("no-such-folder/x.res");
  auto Res = ide::TProjectResources::Open(Unwritable, Error);
  ASSERT_TRUE(Res);
  Error.clear();
  EXPECT_FALSE(Res->Save(Error));
  EXPECT_EQ(Error.rfind(Unwritable, 0), 0u) << Error;
}

// Each case damages a copy of the llvm-rc fixture, whose first record (RCDATA
// 1, 7 bytes of data) starts at 0x20 and whose second (MYTYPE/MYDATA, header
// size 0x34) starts at 0x48.
constexpr std::size_t Keep = ~std::size_t(0);
struct TDamage {
  const char *What;
  std::size_t Size = Keep;  // cut the file to this size
  std::size_t PutAt = Keep; // store Value here as 32 bits
  std::uint32_t Value = 0;
  std::size_t FillFrom = 0, FillTo = 0; // overwrite with 'A'
  std::size_t Offset = 0;               // where the fault must be reported
  const char *Says = "";
};

const TDamage Damages[] = {
    {"cut inside a record's sizes", 0x22, Keep, 0, 0, 0, 0x20, "truncated record header"},
    {"cut inside a header", 0x30, Keep, 0, 0, 0, 0x24, "header size 32 runs past the end of the file"},
    {"cut inside the data", 0x44, Keep, 0, 0, 0, 0x20, "data size 7 runs past the end of the file"},
    {"cut one byte short of the data's end", 0x46, Keep, 0, 0, 0, 0x20,
     "data size 7 runs past the end of the file"},
    {"header size larger than its contents", Keep, 0x24, 0x24, 0, 0, 0x24,
     "header size 36 does not match its contents"},
    {"header size smaller than any header", Keep, 0x24, 0x10, 0, 0, 0x24, "bad header size 16"},
    {"header size that overflows", Keep, 0x24, 0xFFFFFFFC, 0, 0, 0x24,
     "header size 4294967292 runs past the end"},
    {"data size that overflows", Keep, 0x20, 0xFFFFFFFF, 0, 0, 0x20,
     "data size 4294967295 runs past the end"},
    // The name's terminator and everything after it up to the header's end.
    {"name running past the header", Keep, Keep, 0, 0x6A, 0x48 + 0x34, 0x5E,
     "resource name runs past the header"},
    {"type running past the header", Keep, Keep, 0, 0x50, 0x48 + 0x34, 0x50,
     "resource type runs past the header"},
    {"leading entry with data", Keep, 0x00, 4, 0, 0, 0x00, "leading empty entry is missing"},
    {"empty", 0, Keep, 0, 0, 0, 0, "empty"},
};

TEST(ResourceFileOpen, MalformedFilesAreRefusedWithTheFileAndOffset) {
  const std::string Good = ReadBytes(Fixture("sample-llvm-rc.res"));
  ASSERT_EQ(Records(Good)[1].Offset, 0x20u);
  ASSERT_EQ(Records(Good)[2].Offset, 0x48u);
  testing_support::TTempProject Dir;
  for (const TDamage &D : Damages) {
    SCOPED_TRACE(D.What);
    std::string Bad = Good;
    if (D.Size != Keep)
      Bad.resize(D.Size);
    if (D.PutAt != Keep)
      for (int I = 0; I < 4; ++I)
        Bad[D.PutAt + std::size_t(I)] = char(D.Value >> (8 * I));
    for (std::size_t At = D.FillFrom; At < D.FillTo; ++At)
      Bad[At] = 'A';
    const std::string Path = Dir.Path("Bad.res");
    WriteBytes(Path, Bad);
    std::string Error;
    EXPECT_FALSE(ide::TProjectResources::Open(Path, Error));
    EXPECT_EQ(Error.rfind(Path + ": ", 0), 0u) << Error;
    EXPECT_NE(Error.find(D.Says), std::string::npos) << Error;
    EXPECT_NE(Error.find("at offset " + std::to_string(D.Offset)), std::string::npos) << Error;
    // Nothing to save over it exists, and the file is as it was.
    EXPECT_EQ(ReadBytes(Path), Bad);
  }
}

} // namespace

namespace {

// Bytes this process has asked read() for so far.
std::uint64_t BytesRead() {
  std::ifstream In("/proc/self/io");
  std::string Key;
  std::uint64_t Value = 0;
  while (In >> Key >> Value)
    if (Key == "rchar:")
      return Value;
  return 0;
}

// A sparse file of Size bytes: a leading entry, then one RCDATA record whose
// header declares DataSize bytes of data.
std::string SparseRes(testing_support::TTempProject &Dir, std::uint64_t Size, std::uint32_t DataSize) {
  const std::string Path = Dir.Path("Huge.res");
  std::string Head = std::string("\0\0\0\0\x20\0\0\0\xff\xff\0\0\xff\xff\0\0", 16) + std::string(16, '\0');
  for (int I = 0; I < 4; ++I)
    Head.push_back(char(DataSize >> (8 * I)));
  Head += std::string("\x20\0\0\0\xff\xff\x0a\0\xff\xff\1\0", 12) + std::string(16, '\0');
  WriteBytes(Path, Head);
  std::filesystem::resize_file(Path, Size);
  return Path;
}

} // namespace

TEST(ResourceFileOpen, AnEntryOf2GBIsRefusedFromItsHeaderBeforeTheDataIsRead) {
  testing_support::TTempProject Dir;
  const std::uint32_t Declared = 0x80000000u;
  const std::string Path = SparseRes(Dir, 64 + std::uint64_t(Declared), Declared);
  const std::uint64_t Before = BytesRead();
  std::string Error;
  EXPECT_FALSE(ide::TProjectResources::Open(Path, Error));
  EXPECT_EQ(Error, Path + ": data size 2147483648 is too large at offset 32");
  // One piece of the file was read, not the 2 GB behind the header.
  EXPECT_LT(BytesRead() - Before, std::uint64_t(16) << 20);
}

TEST(ResourceFileOpen, RunningOutOfMemoryForALegalFileIsReportedWithItsName) {
#ifdef OMBREX_SANITIZED
  GTEST_SKIP() << "a sanitizer's shadow memory leaves no address space to limit";
#else
  testing_support::TTempProject Dir;
  // Legal: 1.5 GB of data in one entry, which the file really holds.
  const std::uint32_t Declared = 0x60000000u;
  const std::string Path = SparseRes(Dir, 64 + std::uint64_t(Declared), Declared);
  const std::string Got = InLimitedChild([&] {
    std::string Error;
    return ide::TProjectResources::Open(Path, Error) ? std::string("opened") : Error;
  });
  EXPECT_EQ(Got, Path + ": not enough memory to read it (1610612800 bytes)");
#endif
}

namespace {

// Records enough that the file takes several reads and its records are found
// in many batches: numbered names and string ones, data of varying length so
// that records straddle where one read ends and the next begins.
std::string ManyRecords(std::size_t Count) {
  std::vector<vcl::TResRecord> Records(Count);
  for (std::size_t I = 0; I < Count; ++I) {
    vcl::TResRecord &R = Records[I];
    R.Type = vcl::TResIdent::FromOrdinal(10);
    const std::string Number = std::to_string(I);
    R.Name = I % 2 ? vcl::TResIdent::FromOrdinal(std::uint16_t(I))
                   : vcl::TResIdent::FromName(u"N" + std::u16string(Number.begin(), Number.end()));
    R.Data.assign(I % 13, std::uint8_t(I));
  }
  const std::vector<std::uint8_t> Image = vcl::WriteResFile(Records);
  return std::string(Image.begin(), Image.end());
}

} // namespace

TEST(ResourceFileOpen, AFileOfManyRecordsGivesEachInOrderOrItsFaultWhereverItLies) {
  const std::size_t Count = 40000;
  const std::string Good = ManyRecords(Count);
  const std::vector<TSpan> Spans = Records(Good);
  testing_support::TTempProject Dir;
  const std::string Path = Dir.Path("Many.res");
  WriteBytes(Path, Good);
  std::string Error;
  auto Res = ide::TProjectResources::Open(Path, Error);
  ASSERT_TRUE(Res) << Error;
  TFileRef File(NewResourceFileInterface(*Res));
  ASSERT_EQ(File->GetEntryCount(), std::int32_t(Count));
  // Around where a batch of found records ends, where a read ends, and last.
  std::vector<std::size_t> Looked = {0, 255, 256, 257, Count - 1};
  for (std::size_t I = 1; I < Spans.size(); ++I)
    if (Spans[I].Offset <= (std::size_t(1) << 20) && Spans[I].End > (std::size_t(1) << 20))
      Looked.push_back(I - 1);
  ASSERT_EQ(Looked.size(), 6u);
  for (std::size_t I : Looked) {
    SCOPED_TRACE(I);
    TEntryRef E(File->GetEntry(std::int32_t(I)));
    ASSERT_TRUE(E);
    if (I % 2)
      EXPECT_EQ(E->GetResourceName(), I);
    else
      EXPECT_EQ(Text(E->GetResourceName()), "N" + std::to_string(I));
    ASSERT_EQ(E->GetDataSize(), std::int32_t(I % 13));
    EXPECT_EQ(std::string(static_cast<const char *>(E->GetData()), I % 13), std::string(I % 13, char(I)));
  }
  File.Reset();
  Res.reset();

  // A header far into the file, past the first read and many batches.
  const std::size_t Bad = Spans[Count * 3 / 4].Offset;
  ASSERT_GT(Bad, std::size_t(1) << 20);
  std::string Damaged = Good;
  Damaged.replace(Bad + 4, 4, std::string("\x11\0\0\0", 4));
  WriteBytes(Path, Damaged);
  EXPECT_FALSE(ide::TProjectResources::Open(Path, Error));
  EXPECT_EQ(Error, Path + ": bad header size 17 at offset " + std::to_string(Bad + 4));
}
