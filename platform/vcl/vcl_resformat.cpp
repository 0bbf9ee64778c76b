#include "vcl_resformat.h"

#include <cstring>
#include <limits>

namespace vcl {

EResFormatError::EResFormatError(const std::string &What, std::size_t At)
    : Exception(What + " at offset " + std::to_string(At)), Offset(At) {}

namespace {

// Little-endian reads with a bounds check on every access.
class TReader {
public:
  TReader(const std::uint8_t *B, std::size_t S) : Bytes(B), Size(S) {}
  std::size_t Pos = 0;

  bool AtEnd() const { return Pos >= Size; }
  std::size_t Left() const { return Size - Pos; }
  void Need(std::size_t N, const char *What) const {
    if (N > Left())
      throw EResFormatError(std::string("truncated ") + What, Pos);
  }
  std::uint16_t U16(const char *What) {
    Need(2, What);
    std::uint16_t V = std::uint16_t(Bytes[Pos] | (Bytes[Pos + 1] << 8));
    Pos += 2;
    return V;
  }
  std::uint32_t U32(const char *What) {
    Need(4, What);
    std::uint32_t V = std::uint32_t(Bytes[Pos]) | std::uint32_t(Bytes[Pos + 1]) << 8 |
                      std::uint32_t(Bytes[Pos + 2]) << 16 | std::uint32_t(Bytes[Pos + 3]) << 24;
    Pos += 4;
    return V;
  }
  // A type or name, which must end before Limit (the end of the header).
  TResIdent Ident(std::size_t Limit, const char *What) {
    const std::size_t Start = Pos;
    if (Limit - Pos < 2)
      throw EResFormatError(std::string(What) + " runs past the header", Start);
    std::uint16_t First = U16(What);
    if (First == 0xFFFF) {
      if (Limit - Pos < 2)
        throw EResFormatError(std::string(What) + " runs past the header", Start);
      return TResIdent::FromOrdinal(U16(What));
    }
    std::u16string S;
    for (std::uint16_t C = First; C != 0;) {
      S.push_back(char16_t(C));
      if (Limit - Pos < 2)
        throw EResFormatError(std::string(What) + " runs past the header", Start);
      C = U16(What);
    }
    return TResIdent::FromName(std::move(S));
  }
  void AlignTo4() { Pos = (Pos + 3) & ~std::size_t(3); }

  const std::uint8_t *Bytes;
  std::size_t Size;
};

// Fills a buffer that was sized for the whole image beforehand, so that a
// large file is written with one allocation and one copy of each data block.
class TWriter {
public:
  explicit TWriter(std::string &O) : Out(O) {}
  void U16(std::uint16_t V) {
    Out[Pos++] = char(V & 0xFF);
    Out[Pos++] = char(V >> 8);
  }
  void U32(std::uint32_t V) {
    for (int I = 0; I < 4; ++I)
      Out[Pos++] = char((V >> (8 * I)) & 0xFF);
  }
  void Ident(const TResIdent &Id) {
    if (Id.IsOrdinal) {
      U16(0xFFFF);
      U16(Id.Ordinal);
      return;
    }
    for (char16_t C : Id.Name)
      U16(std::uint16_t(C));
    U16(0);
  }
  void Bytes(const std::vector<std::uint8_t> &B) {
    if (!B.empty())
      std::memcpy(Out.data() + Pos, B.data(), B.size());
    Pos += B.size();
  }
  // The buffer starts zeroed, so padding only moves the position.
  void AlignTo4() { Pos = (Pos + 3) & ~std::size_t(3); }

  std::string &Out;
  std::size_t Pos = 0;
};

std::size_t IdentSize(const TResIdent &Id) { return Id.IsOrdinal ? 4 : 2 * (Id.Name.size() + 1); }

std::size_t StoredHeaderSize(const TResRecord &Rec) {
  return ((8 + IdentSize(Rec.Type) + IdentSize(Rec.Name) + 3) & ~std::size_t(3)) + 16;
}

} // namespace

std::vector<TResRecord> ParseResFile(const std::uint8_t *Bytes, std::size_t Size) {
  std::vector<TResRecord> Records;
  TReader R(Bytes, Size);
  bool First = true;
  while (!R.AtEnd()) {
    const std::size_t Start = R.Pos;
    const std::uint32_t DataSize = R.U32("record header");
    const std::uint32_t HeaderSize = R.U32("record header");
    // The fixed part alone is 32 bytes with the shortest type and name.
    if (HeaderSize < 32 || HeaderSize % 4 != 0)
      throw EResFormatError("bad header size " + std::to_string(HeaderSize), Start + 4);
    if (HeaderSize > R.Size - Start)
      throw EResFormatError("header size " + std::to_string(HeaderSize) + " runs past the end of the file",
                            Start + 4);
    const std::size_t HeaderEnd = Start + HeaderSize;
    TResRecord Rec;
    Rec.Offset = Start;
    Rec.Type = R.Ident(HeaderEnd, "resource type");
    Rec.Name = R.Ident(HeaderEnd, "resource name");
    R.AlignTo4();
    if (HeaderEnd < R.Pos || HeaderEnd - R.Pos != 16)
      throw EResFormatError("header size " + std::to_string(HeaderSize) + " does not match its contents",
                            Start + 4);
    Rec.DataVersion = R.U32("record header");
    Rec.MemoryFlags = R.U16("record header");
    Rec.LanguageId = R.U16("record header");
    Rec.Version = R.U32("record header");
    Rec.Characteristics = R.U32("record header");
    if (DataSize > R.Left())
      throw EResFormatError("data size " + std::to_string(DataSize) + " runs past the end of the file",
                            Start);
    Rec.Data.assign(Bytes + R.Pos, Bytes + R.Pos + DataSize);
    R.Pos += DataSize;
    // The padding after the last record may be missing.
    R.AlignTo4();
    if (R.Pos > Size)
      R.Pos = Size;
    if (First) {
      First = false;
      const bool Empty =
          DataSize == 0 && Rec.Type == TResIdent::FromOrdinal(0) && Rec.Name == TResIdent::FromOrdinal(0);
      if (!Empty)
        throw EResFormatError("not a 32-bit resource file (the leading empty entry is missing)", Start);
      continue;
    }
    Records.push_back(std::move(Rec));
  }
  if (First)
    throw EResFormatError("not a 32-bit resource file (empty)", 0);
  return Records;
}

void WriteResFile(std::span<const TResRecord *const> Records, std::string &Out) {
  static const TResRecord Leading;
  auto Padded = [](std::size_t N) { return (N + 3) & ~std::size_t(3); };
  std::size_t Total = StoredHeaderSize(Leading);
  // A zero inside a name would end it early and leave the header unreadable.
  auto HasZero = [](const TResIdent &Id) {
    return !Id.IsOrdinal && Id.Name.find(u'\0') != std::u16string::npos;
  };
  for (const TResRecord *Rec : Records) {
    if (HasZero(Rec->Type) || HasZero(Rec->Name))
      throw Exception("resource type or name holds a zero character");
    if (Rec->Data.size() > std::numeric_limits<std::uint32_t>::max() ||
        StoredHeaderSize(*Rec) > std::numeric_limits<std::uint32_t>::max())
      throw Exception("resource too large to store");
    Total += StoredHeaderSize(*Rec) + Padded(Rec->Data.size());
  }
  Out.assign(Total, '\0');
  TWriter W(Out);
  auto Put = [&W](const TResRecord &Rec) {
    W.U32(std::uint32_t(Rec.Data.size()));
    W.U32(std::uint32_t(StoredHeaderSize(Rec)));
    W.Ident(Rec.Type);
    W.Ident(Rec.Name);
    W.AlignTo4();
    W.U32(Rec.DataVersion);
    W.U16(Rec.MemoryFlags);
    W.U16(Rec.LanguageId);
    W.U32(Rec.Version);
    W.U32(Rec.Characteristics);
    W.Bytes(Rec.Data);
    W.AlignTo4();
  };
  Put(Leading);
  for (const TResRecord *Rec : Records)
    Put(*Rec);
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
