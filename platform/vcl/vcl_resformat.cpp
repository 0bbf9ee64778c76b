#include "vcl_resformat.h"

#include "vcl_bytes.h"

#include <algorithm>
#include <cassert>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace vcl {

EResFormatError::EResFormatError(const std::string &What, std::size_t At)
    : Exception(What + " at offset " + std::to_string(At)), Offset(At) {}

namespace {

constexpr std::size_t Padded(std::size_t Size) { return (Size + 3) & ~std::size_t(3); }

// The faults, out of the way of the reads, which run once per record of files
// with millions of them.
[[noreturn, gnu::cold]] void Fault(const std::string &What, std::size_t At) {
  throw EResFormatError(What, At);
}

[[noreturn, gnu::cold]] void HeaderFault(const char *What, std::uint32_t HeaderSize, std::size_t At) {
  Fault("header size " + std::to_string(HeaderSize) + What, At);
}

// Each builds its message itself, so that nothing of it is made in the
// callers' way and their reads stay together.
[[noreturn, gnu::cold]] void BadHeaderSize(std::uint32_t HeaderSize, std::size_t At) {
  Fault("bad header size " + std::to_string(HeaderSize), At);
}

[[noreturn, gnu::cold]] void DataFault(const char *What, std::uint32_t DataSize, std::size_t At) {
  Fault("data size " + std::to_string(DataSize) + What, At);
}

[[noreturn, gnu::cold]] void PastHeader(const char *What, std::size_t At) {
  Fault(std::string(What) + " runs past the header", At);
}

// A type or name at Pos, which must end before Limit (the end of the header);
// Pos moves past it. Limit lies inside the file.
[[gnu::always_inline]] inline TResIdentView Ident(const std::uint8_t *Bytes, std::size_t &Pos,
                                                  std::size_t Limit, const char *What) {
  const std::size_t Start = Pos;
  const TByteReader Header({Bytes, Limit});
  if (Limit - Pos < 2)
    PastHeader(What, Start);
  if (Header.U16At(Pos) == 0xFFFF) {
    if (Limit - Pos < 4)
      PastHeader(What, Start);
    Pos += 4;
    return {true, Header.U16At(Start + 2), nullptr, 0};
  }
  // A string: UTF-16 units up to a zero one, all before Limit.
  std::size_t At = Pos;
#ifdef __SSE2__
  // Eight units at a time while they lie before Limit. A header holds 16
  // bytes after its names, so the zero of a well-formed one is always found
  // here, and found before Limit.
  const __m128i Zero = _mm_setzero_si128();
  for (; Limit - At >= 16; At += 16) {
    const __m128i Units = _mm_loadu_si128(reinterpret_cast<const __m128i *>(Bytes + At));
    // Two mask bits per zero unit; the lower one is where it begins.
    const unsigned Zeros = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi16(Units, Zero)));
    if (Zeros != 0) {
      At += unsigned(__builtin_ctz(Zeros));
      Pos = At + 2;
      return {false, 0, Bytes + Start, (At - Start) / 2};
    }
  }
#endif
  while (Limit - At >= 2 && (Bytes[At] | Bytes[At + 1]) != 0)
    At += 2;
  if (Limit - At < 2)
    PastHeader(What, Start);
  Pos = At + 2;
  return {false, 0, Bytes + Start, (At - Start) / 2};
}

[[noreturn, gnu::cold]] void TruncatedSizes(std::size_t Size, std::size_t Pos) {
  Fault("truncated record header", Size - Pos < 4 ? Pos : Pos + 4);
}

// The record at Pos of a file of Size bytes whose sizes (the first 8 bytes,
// which lie inside the file) were read already, and whose header (as far as
// the file goes) is in Bytes. Every read is checked against the file's end
// or, inside the header, against the header's end, which lies inside the file.
// Gives where the next record would begin: Record.End before it is cut to the
// file's end, so that reading the next record's sizes waits on one step fewer.
[[gnu::always_inline]] inline std::size_t RecordAt(const std::uint8_t *Bytes, std::size_t Size,
                                                   std::size_t Pos, std::uint32_t DataSize,
                                                   std::uint32_t HeaderSize, TResRecordView &Record) {
  Record.Offset = Pos;
  Record.DataSize = DataSize;
  // The fixed part alone is 32 bytes with the shortest type and name.
  if (HeaderSize < 32 || HeaderSize % 4 != 0)
    BadHeaderSize(HeaderSize, Pos + 4);
  if (HeaderSize > Size - Pos)
    HeaderFault(" runs past the end of the file", HeaderSize, Pos + 4);
  const std::size_t HeaderEnd = Pos + HeaderSize;
  std::size_t At = Pos + 8;
  Record.Type = Ident(Bytes, At, HeaderEnd, "resource type");
  Record.Name = Ident(Bytes, At, HeaderEnd, "resource name");
  // Past the header's end as well, which the subtraction wraps to a large number.
  At = Padded(At);
  if (HeaderEnd - At != 16)
    HeaderFault(" does not match its contents", HeaderSize, Pos + 4);
  TByteReader Fixed({Bytes + At, 16});
  Record.DataVersion = Fixed.U32();
  Record.MemoryFlags = Fixed.U16();
  Record.LanguageId = Fixed.U16();
  Record.Version = Fixed.U32();
  Record.Characteristics = Fixed.U32();
  if (DataSize > Size - HeaderEnd)
    DataFault(" runs past the end of the file", DataSize, Pos);
  Record.DataOffset = HeaderEnd;
  const std::size_t Next = Padded(HeaderEnd + DataSize);
  // The padding after the last record may be missing.
  Record.End = std::min(Next, Size);
  return Next;
}

// Whether the header of the record at Pos has come whole in Bytes[0, Have)
// of a file of Size bytes, or enough of it to refuse it; at the file's end,
// whatever is there is walked. If so its sizes are read.
[[gnu::always_inline]] inline bool HeaderArrived(const std::uint8_t *Bytes, std::size_t Have,
                                                 std::size_t Size, std::size_t Pos, std::uint32_t &DataSize,
                                                 std::uint32_t &HeaderSize) {
  if (Pos >= Have)
    return false;
  if (Have - Pos < 8) {
    if (Have < Size)
      return false;
    TruncatedSizes(Size, Pos);
  }
  TByteReader Sizes({Bytes, Have}, Pos);
  DataSize = Sizes.U32();
  HeaderSize = Sizes.U32();
  // A header that cannot fit the file is refused from what is here.
  return Have - Pos >= HeaderSize || Have == Size || HeaderSize > Size - Pos;
}

bool IsLeading(const TResRecordView &Record) {
  return Record.DataSize == 0 && Record.Type.IsOrdinal && Record.Type.Ordinal == 0 && Record.Name.IsOrdinal &&
         Record.Name.Ordinal == 0;
}

void PutIdent(std::string &Out, const TResIdent &Id) {
  if (Id.IsOrdinal) {
    AppendU16(Out, 0xFFFF);
    AppendU16(Out, Id.Ordinal);
    return;
  }
  for (char16_t Char : Id.Name)
    AppendU16(Out, std::uint16_t(Char));
  AppendU16(Out, 0);
}

std::size_t IdentSize(const TResIdent &Id) { return Id.IsOrdinal ? 4 : 2 * (Id.Name.size() + 1); }

} // namespace

TResIdent TResIdentView::ToIdent() const {
  if (IsOrdinal)
    return TResIdent::FromOrdinal(Ordinal);
  std::u16string Name(Length, u'\0');
  const TByteReader Units({Chars, 2 * Length});
  for (std::size_t I = 0; I < Length; ++I)
    Name[I] = char16_t(Units.U16At(2 * I));
  return TResIdent::FromName(std::move(Name));
}

TResRecord TResRecordView::ToRecord(const std::uint8_t *Bytes) const {
  TResRecord Rec;
  Rec.Type = Type.ToIdent();
  Rec.Name = Name.ToIdent();
  Rec.DataVersion = DataVersion;
  Rec.MemoryFlags = MemoryFlags;
  Rec.LanguageId = LanguageId;
  Rec.Version = Version;
  Rec.Characteristics = Characteristics;
  Rec.Data.assign(Bytes + DataOffset, Bytes + DataOffset + DataSize);
  Rec.Offset = Offset;
  return Rec;
}

TResScanner::TResScanner(std::size_t FileSize, std::uint32_t MaxDataSize)
    : FSize(FileSize), FMaxData(MaxDataSize) {}

template <class TFound>
bool TResScanner::Walk(const std::uint8_t *Bytes, std::size_t Available, TResRecordView &Record,
                       TFound &&Found) {
  // In locals, which no store that Found makes can alias.
  const std::size_t Size = FSize, Have = std::min(Available, Size);
  const std::uint32_t MaxData = FMaxData;
  std::uint32_t DataSize, HeaderSize;
  if (FFirst) {
    if (!HeaderArrived(Bytes, Have, Size, FPos, DataSize, HeaderSize))
      return false;
    RecordAt(Bytes, Size, FPos, DataSize, HeaderSize, Record);
    if (!IsLeading(Record))
      Fault("not a 32-bit resource file (the leading empty entry is missing)", Record.Offset);
    FFirst = false;
    FLeadingEnd = FPos = Record.End;
  }
  // It may pass the file's end by the last record's missing padding.
  std::size_t Pos = FPos;
  for (;;) {
    // The scanner stays at a record that it refuses, and refuses it again
    // when asked for more.
    FPos = Pos;
    if (!HeaderArrived(Bytes, Have, Size, Pos, DataSize, HeaderSize))
      break;
    const std::size_t Next = RecordAt(Bytes, Size, Pos, DataSize, HeaderSize, Record);
    if (DataSize > MaxData)
      DataFault(" is too large", DataSize, Pos);
    Pos = Next;
    if (Found()) {
      FPos = Record.End;
      return true;
    }
  }
  FPos = std::min(Pos, Size);
  assert(FPos <= Size && FLeadingEnd <= FPos);
  return false;
}

bool TResScanner::Next(const std::uint8_t *Bytes, std::size_t Available, TResRecordView &Record) {
  return Walk(Bytes, Available, Record, [] { return true; });
}

std::size_t TResScanner::Offsets(const std::uint8_t *Bytes, std::size_t Available, std::size_t *Out,
                                 std::size_t Room) {
  std::size_t Count = 0;
  // Of a view that goes nowhere, only what the checks need is kept.
  TResRecordView Record;
  if (Room > 0)
    Walk(Bytes, Available, Record, [&] {
      Out[Count++] = Record.Offset;
      return Count == Room;
    });
  return Count;
}

void TResScanner::Finish() const {
  if (FFirst)
    throw EResFormatError("not a 32-bit resource file (empty)", 0);
}

TResRecordView ReadResRecord(const std::uint8_t *Bytes, std::size_t Size, std::size_t Offset) {
  if (Offset > Size)
    throw EResFormatError("no record", Offset);
  if (Size - Offset < 8)
    TruncatedSizes(Size, Offset);
  TResRecordView Record;
  TByteReader Sizes({Bytes, Size}, Offset);
  const std::uint32_t DataSize = Sizes.U32();
  RecordAt(Bytes, Size, Offset, DataSize, Sizes.U32(), Record);
  return Record;
}

std::vector<TResRecord> ParseResFile(const std::uint8_t *Bytes, std::size_t Size) {
  std::vector<TResRecord> Records;
  TResScanner Scanner(Size);
  for (TResRecordView Record; Scanner.Next(Bytes, Size, Record);)
    Records.push_back(Record.ToRecord(Bytes));
  Scanner.Finish();
  return Records;
}

std::size_t ResHeaderSize(const TResRecord &Rec) {
  return Padded(8 + IdentSize(Rec.Type) + IdentSize(Rec.Name)) + 16;
}

void AppendResHeader(std::string &Out, const TResRecord &Rec, std::size_t DataSize) {
  // A zero inside a name would end it early and leave the header unreadable.
  auto HasZero = [](const TResIdent &Id) {
    return !Id.IsOrdinal && Id.Name.find(u'\0') != std::u16string::npos;
  };
  if (HasZero(Rec.Type) || HasZero(Rec.Name))
    throw Exception("resource type or name holds a zero character");
  const std::size_t HeaderSize = ResHeaderSize(Rec);
  if (DataSize > std::numeric_limits<std::uint32_t>::max() ||
      HeaderSize > std::numeric_limits<std::uint32_t>::max())
    throw Exception("resource too large to store");
  const std::size_t Start = Out.size();
  AppendU32(Out, std::uint32_t(DataSize));
  AppendU32(Out, std::uint32_t(HeaderSize));
  PutIdent(Out, Rec.Type);
  PutIdent(Out, Rec.Name);
  Out.resize(Start + HeaderSize - 16, '\0');
  AppendU32(Out, Rec.DataVersion);
  AppendU16(Out, Rec.MemoryFlags);
  AppendU16(Out, Rec.LanguageId);
  AppendU32(Out, Rec.Version);
  AppendU32(Out, Rec.Characteristics);
  // The header size written in front must be the bytes the header took, or
  // every record after it is read from the wrong place.
  assert(Out.size() - Start == HeaderSize);
}

void WriteResFile(std::span<const TResRecord *const> Records, std::string &Out) {
  static const TResRecord Leading;
  std::size_t Total = ResHeaderSize(Leading);
  for (const TResRecord *Rec : Records)
    Total += ResHeaderSize(*Rec) + Padded(Rec->Data.size());
  Out.clear();
  Out.reserve(Total);
  AppendResHeader(Out, Leading, 0);
  for (const TResRecord *Rec : Records) {
    AppendResHeader(Out, *Rec, Rec->Data.size());
    Out.append(reinterpret_cast<const char *>(Rec->Data.data()), Rec->Data.size());
    Out.resize(Padded(Out.size()), '\0');
  }
  assert(Out.size() == Total);
}

std::vector<std::uint8_t> WriteResFile(const std::vector<TResRecord> &Records) {
  std::vector<const TResRecord *> Pointers;
  Pointers.reserve(Records.size());
  for (const TResRecord &Rec : Records)
    Pointers.push_back(&Rec);
  std::string Image;
  WriteResFile(Pointers, Image);
  return std::vector<std::uint8_t>(Image.begin(), Image.end());
}

} // namespace vcl
