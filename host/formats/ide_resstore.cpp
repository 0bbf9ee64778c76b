#include "ide_resstore.h"

#include "ide_files.h"
#include "vcl_bytes.h"
#include "vcl_cp1252.h"

#include <QStringView>

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

namespace ide {

using ota::ResourceId;
using ota::TResHandle;

namespace {

constexpr std::size_t Padded(std::size_t Size) { return (Size + 3) & ~std::size_t(3); }

std::uint64_t Load64(const std::uint8_t *Bytes) {
  std::uint64_t Value;
  std::memcpy(&Value, Bytes, 8);
  return Value;
}

std::uint64_t Rotl(std::uint64_t Value, int Bits) { return (Value << Bits) | (Value >> (64 - Bits)); }

// A fast 64-bit hash of a block, in four independent lanes so that a large
// block is hashed near the speed of memory.
std::uint64_t BlockHash(const std::uint8_t *Bytes, std::size_t Left) {
  constexpr std::uint64_t K1 = 0x9E3779B185EBCA87ull, K2 = 0xC2B2AE3D27D4EB4Full, K3 = 0x165667B19E3779F9ull;
  auto Round = [](std::uint64_t Acc, std::uint64_t In) { return Rotl(Acc + In * K2, 31) * K1; };
  std::uint64_t Lane1 = K1 + K2, Lane2 = K2, Lane3 = 0, Lane4 = 0 - K1;
  const std::size_t Length = Left;
  for (; Left >= 32; Bytes += 32, Left -= 32) {
    Lane1 = Round(Lane1, Load64(Bytes));
    Lane2 = Round(Lane2, Load64(Bytes + 8));
    Lane3 = Round(Lane3, Load64(Bytes + 16));
    Lane4 = Round(Lane4, Load64(Bytes + 24));
  }
  std::uint64_t Hash = Rotl(Lane1, 1) + Rotl(Lane2, 7) + Rotl(Lane3, 12) + Rotl(Lane4, 18) + Length;
  for (; Left >= 8; Bytes += 8, Left -= 8)
    Hash = Rotl(Hash ^ Round(0, Load64(Bytes)), 27) * K1 + K3;
  for (; Left > 0; ++Bytes, --Left)
    Hash = Rotl(Hash ^ (*Bytes * K3), 11) * K1;
  Hash ^= Hash >> 33;
  Hash *= K2;
  Hash ^= Hash >> 29;
  Hash *= K3;
  return Hash ^ (Hash >> 32);
}

// Read in pieces of this size, each checked as it arrives, so that a file is
// refused from its headers before the data behind them is read.
constexpr std::size_t ReadChunk = std::size_t(1) << 20;

} // namespace

void TResEntry::ResizeData(std::size_t Size) {
  if (!OwnData) {
    // The image's block stays where it is, so a stream made before still
    // points into memory that is ours.
    std::vector<std::uint8_t> Own(Size);
    std::copy_n(ImageData, std::min<std::size_t>(Size, ImageDataSize), Own.begin());
    Rec.Data = std::move(Own);
    OwnData = true;
    return;
  }
  if (Size <= Rec.Data.capacity()) {
    // In place: a stream made before still points into allocated memory.
    Rec.Data.resize(Size);
    return;
  }
  std::vector<std::uint8_t> Grown(Size);
  std::copy(Rec.Data.begin(), Rec.Data.end(), Grown.begin());
  // The old block may still be spanned by a stream made before the change.
  OldBlocks.push_back(std::move(Rec.Data));
  Rec.Data = std::move(Grown);
}

bool TResEntry::WrittenSinceExposed() { return BlockHash(Data(), DataSize()) != ExposedHash; }

TIdentQuery::TIdentQuery(ResourceId Ident) : Id(Ident) {
  if (Id > 0xFFFF)
    Text = vcl::FromAnsi(reinterpret_cast<const char *>(Id));
}

bool TIdentQuery::operator()(const vcl::TResIdent &Stored) const {
  if (Id <= 0xFFFF)
    return Stored.IsOrdinal && Stored.Ordinal == Id;
  return !Stored.IsOrdinal &&
         QStringView(Stored.Name.data(), qsizetype(Stored.Name.size())).compare(Text, Qt::CaseInsensitive) ==
             0;
}

bool TIdentQuery::operator()(const vcl::TResIdentView &Stored) const {
  if (Id <= 0xFFFF)
    return Stored.IsOrdinal && Stored.Ordinal == Id;
  return !Stored.IsOrdinal && (*this)(Stored.ToIdent());
}

TResult<void> TResStore::Load() {
  std::size_t Size = 0;
  std::string Error;
  const int Fd = OpenRegularFile(Path, Size, Error);
  if (Fd < 0 && errno == ENOENT)
    return {};
  if (Fd < 0)
    return TResult<void>::Failure(Error);
  TResult<void> Read;
  // Records are found by their place in 4-byte units held in 32 bits.
  if (std::uint64_t(Size) / 4 >= NoOffset)
    Read = TResult<void>::Failure(Path + ": too large to open (" + std::to_string(Size) + " bytes)");
  else
    Read = ReadImage(Fd, Size);
  ::close(Fd);
  if (!Read) {
    FOrder = {};
    FImage.reset();
    return Read;
  }
  Exists = true;
  assert(std::is_sorted(FOrder.begin(), FOrder.end(),
                        [](const TSlot &A, const TSlot &B) { return A.Handle < B.Handle; }));
  assert(FOrder.empty() || FOrder.back().Handle < FNextHandle);
  return {};
}

TResult<void> TResStore::ReadImage(int Fd, std::size_t Size) {
  try {
    FImage = std::make_shared<TResImage>();
    // Not zero-filled: every byte is read over.
    FImage->Bytes.reset(new std::uint8_t[Size]);
    FImage->Size = Size;
    std::uint8_t *Bytes = FImage->Bytes.get();
    // Room for as many records as the file could hold (32 bytes each at
    // least), so that the index is never copied while it grows; what no
    // record reaches is never touched, so it costs address space alone.
    FOrder.reserve(Size / 32);
    // The API counts data in signed 32 bits.
    vcl::TResScanner Scanner(Size, std::uint32_t(std::numeric_limits<std::int32_t>::max()));
    std::size_t Done = 0;
    while (Done < Size) {
      const ssize_t Got = ::read(Fd, Bytes + Done, std::min(ReadChunk, Size - Done));
      if (Got < 0 && errno == EINTR)
        continue;
      if (Got < 0)
        return TResult<void>::Failure(Path + ": " + std::strerror(errno));
      if (Got == 0)
        return TResult<void>::Failure(Path + ": the file became shorter while it was read");
      Done += std::size_t(Got);
      // Found a batch at a time, so that nothing of a record but its place
      // is made, and the scanner is called once for many records.
      std::size_t Found[256], Count;
      do {
        Count = Scanner.Offsets(Bytes, Done, Found, std::size(Found));
        for (std::size_t I = 0; I < Count; ++I) {
          // Records begin on 4-byte boundaries inside the file, which is why
          // their places fit 32 bits; one that did not would be saved from
          // the wrong bytes.
          assert(Found[I] % 4 == 0 && Found[I] < Size && Found[I] / 4 < NoOffset);
          FOrder.push_back({FNextHandle++, std::uint32_t(Found[I] / 4), 0});
        }
      } while (Count == std::size(Found));
    }
    Scanner.Finish();
    FLeadingEnd = Scanner.LeadingEnd();
    return {};
  } catch (const vcl::EResFormatError &Error) {
    return TResult<void>::Failure(Path + ": " + Error.what());
  } catch (const std::bad_alloc &) {
    return TResult<void>::Failure(Path + ": not enough memory to read it (" + std::to_string(Size) +
                                  " bytes)");
  }
}

void TResStore::Notify() {
  Changed = true;
  // The listener may replace itself while it runs.
  const std::function<void()> Listen = Listener;
  if (Listen)
    Listen();
}

vcl::TResRecordView TResStore::View(const TSlot &Slot) const {
  return vcl::ReadResRecord(FImage->Bytes.get(), FImage->Size, std::size_t(Slot.Offset4) * 4);
}

std::shared_ptr<TResEntry> TResStore::Materialize(TSlot &Slot) {
  if (Slot.Object) {
    assert(Slot.Object <= FObjects.size() && FObjects[Slot.Object - 1] &&
           FObjects[Slot.Object - 1]->Handle == Slot.Handle);
    return FObjects[Slot.Object - 1];
  }
  // A record without an object of its own is one the image holds: a new one
  // has its object from the start.
  assert(Slot.Offset4 != NoOffset && FImage && std::size_t(Slot.Offset4) * 4 < FImage->Size);
  const vcl::TResRecordView Record = View(Slot);
  assert(std::size_t(Record.DataOffset) + Record.DataSize <= FImage->Size);
  auto Entry = std::make_shared<TResEntry>();
  vcl::TResRecord &Rec = Entry->Rec;
  Rec.Type = Record.Type.ToIdent();
  Rec.Name = Record.Name.ToIdent();
  Rec.DataVersion = Record.DataVersion;
  Rec.MemoryFlags = Record.MemoryFlags;
  Rec.LanguageId = Record.LanguageId;
  Rec.Version = Record.Version;
  Rec.Characteristics = Record.Characteristics;
  Rec.Offset = Record.Offset;
  Entry->Handle = Slot.Handle;
  Entry->Owner = this;
  Entry->Image = FImage;
  Entry->ImageData = FImage->Bytes.get() + Record.DataOffset;
  Entry->ImageDataSize = Record.DataSize;
  if (FFreeObjects.empty()) {
    FObjects.push_back(Entry);
    Slot.Object = std::uint32_t(FObjects.size());
  } else {
    Slot.Object = FFreeObjects.back() + 1;
    FFreeObjects.pop_back();
    FObjects[Slot.Object - 1] = Entry;
  }
  return Entry;
}

std::size_t TResStore::SlotIndex(TResHandle Handle) const {
  // Handles grow in file order: records keep their order and new ones go at the end.
  const auto It = std::lower_bound(FOrder.begin(), FOrder.end(), Handle,
                                   [](const TSlot &Slot, TResHandle Wanted) { return Slot.Handle < Wanted; });
  if (It == FOrder.end() || It->Handle != Handle)
    return FOrder.size();
  return std::size_t(It - FOrder.begin());
}

std::shared_ptr<TResEntry> TResStore::At(std::size_t Index) {
  return Index < FOrder.size() ? Materialize(FOrder[Index]) : nullptr;
}

std::shared_ptr<TResEntry> TResStore::WithHandle(TResHandle Handle) { return At(SlotIndex(Handle)); }

std::shared_ptr<TResEntry> TResStore::Find(const TIdentQuery &Type, const TIdentQuery &Name) {
  for (TSlot &Slot : FOrder) {
    if (Slot.Object) {
      const vcl::TResRecord &Rec = FObjects[Slot.Object - 1]->Rec;
      if (Type(Rec.Type) && Name(Rec.Name))
        return Materialize(Slot);
      continue;
    }
    const vcl::TResRecordView Record = View(Slot);
    if (Type(Record.Type) && Name(Record.Name))
      return Materialize(Slot);
  }
  return nullptr;
}

void TResStore::DropExposure(TResEntry &Entry) {
  if (!Entry.Exposed)
    return;
  Entry.Exposed = false;
  const auto It = std::find(FExposed.begin(), FExposed.end(), &Entry);
  assert(It != FExposed.end());
  FExposed.erase(It);
}

void TResStore::Detach(TResEntry &Entry) {
  DropExposure(Entry);
  Entry.Owner = nullptr;
}

bool TResStore::Delete(TResHandle Handle) {
  const std::size_t Index = SlotIndex(Handle);
  if (Index == FOrder.size())
    return false;
  if (const std::uint32_t Object = FOrder[Index].Object) {
    assert(FObjects[Object - 1] && FObjects[Object - 1]->Handle == Handle);
    Detach(*FObjects[Object - 1]);
    FObjects[Object - 1].reset();
    FFreeObjects.push_back(Object - 1);
  }
  FOrder.erase(FOrder.begin() + std::ptrdiff_t(Index));
  Notify();
  return true;
}

std::shared_ptr<TResEntry> TResStore::Create(vcl::TResRecord Rec) {
  // Handles are never given twice; after the last one there are no more.
  if (Closed || FNextHandle == 0)
    return nullptr;
  auto Entry = std::make_shared<TResEntry>();
  Entry->Rec = std::move(Rec);
  Entry->Handle = FNextHandle++;
  Entry->Owner = this;
  Entry->OwnData = true;
  Entry->HeaderChanged = true;
  // The handles' binary search needs them growing in file order.
  assert(FOrder.empty() || FOrder.back().Handle < Entry->Handle);
  FObjects.push_back(Entry);
  FOrder.push_back({Entry->Handle, NoOffset, std::uint32_t(FObjects.size())});
  Notify();
  return Entry;
}

void TResStore::Expose(TResEntry &Entry) {
  if (Entry.Exposed)
    return;
  Entry.Exposed = true;
  Entry.ExposedHash = BlockHash(Entry.Data(), Entry.DataSize());
  FExposed.push_back(&Entry);
}

void TResStore::LetGo(TResEntry &Entry) {
  Entry.OldBlocks.clear();
  // Whatever was written into the block is now part of the file.
  if (Entry.Exposed && Entry.WrittenSinceExposed())
    Changed = true;
  DropExposure(Entry);
  // An entry that nothing points into any more, and that is as the image
  // has it, goes back to being a place in the image: a walk over every entry
  // leaves no object behind.
  if (Entry.HeaderChanged || Entry.OwnData || Entry.TypeText || Entry.NameText || !Entry.OldTexts.empty())
    return;
  const std::size_t Index = SlotIndex(Entry.Handle);
  if (Index == FOrder.size() || FOrder[Index].Object == 0 ||
      FObjects[FOrder[Index].Object - 1].get() != &Entry)
    return;
  const std::uint32_t Object = FOrder[Index].Object;
  FOrder[Index].Object = 0;
  FFreeObjects.push_back(Object - 1);
  Entry.Owner = nullptr;
  // Last: this may free Entry.
  FObjects[Object - 1].reset();
}

bool TResStore::Modified() const {
  return Changed || std::any_of(FExposed.begin(), FExposed.end(),
                                [](TResEntry *Entry) { return Entry->WrittenSinceExposed(); });
}

void TResStore::Pieces(std::string &Headers, std::vector<std::string_view> &Out) const {
  static const char Zeros[4] = {};
  const char *Image = FImage ? reinterpret_cast<const char *>(FImage->Bytes.get()) : nullptr;
  // Headers grows while the pieces are laid out, so its pieces are kept as
  // places and made into views at the end.
  struct TPiece {
    const char *Base; // null: in Headers
    std::size_t At, Length;
  };
  std::vector<TPiece> Laid;
  std::size_t Total = 0;
  auto Put = [&](const char *Base, std::size_t At, std::size_t Length) {
    if (Length == 0)
      return;
    if (!Laid.empty() && Laid.back().Base == Base && Base && Laid.back().At + Laid.back().Length == At)
      Laid.back().Length += Length;
    else
      Laid.push_back({Base, At, Length});
    Total += Length;
  };
  auto PutHeader = [&](const vcl::TResRecord &Rec, std::size_t DataSize) {
    const std::size_t At = Headers.size();
    vcl::AppendResHeader(Headers, Rec, DataSize);
    Put(nullptr, At, Headers.size() - At);
  };
  Headers.clear();
  if (Image)
    Put(Image, 0, FLeadingEnd);
  else
    PutHeader(vcl::TResRecord{}, 0);
  for (const TSlot &Slot : FOrder) {
    // Every record begins on a 4-byte boundary; only the file's last one
    // may have come without its padding.
    if (Total % 4)
      Put(Zeros, 0, 4 - Total % 4);
    const TResEntry *Entry = Slot.Object ? FObjects[Slot.Object - 1].get() : nullptr;
    if (!Entry || (!Entry->HeaderChanged && !Entry->OwnData)) {
      // Untouched: written as it was read, padding and all.
      const std::size_t At = std::size_t(Slot.Offset4) * 4;
      vcl::TByteReader Sizes({FImage->Bytes.get(), FImage->Size}, At);
      const std::uint32_t DataSize = Sizes.U32();
      const std::uint32_t HeaderSize = Sizes.U32();
      // The scanner checked the record whole when the file was read.
      assert(std::uint64_t(HeaderSize) + DataSize <= FImage->Size - At);
      Put(Image, At, std::min(Padded(At + std::size_t(HeaderSize) + DataSize), FImage->Size) - At);
      continue;
    }
    const std::size_t Size = Entry->DataSize();
    PutHeader(Entry->Rec, Size);
    Put(reinterpret_cast<const char *>(const_cast<TResEntry *>(Entry)->Data()), 0, Size);
    Put(Zeros, 0, Padded(Size) - Size);
  }
  Out.clear();
  Out.reserve(Laid.size());
  for (const TPiece &Piece : Laid)
    Out.emplace_back((Piece.Base ? Piece.Base : Headers.data()) + Piece.At, Piece.Length);
}

void TResStore::Saved() {
  Changed = false;
  Exists = true;
  for (TResEntry *Entry : FExposed)
    Entry->ExposedHash = BlockHash(Entry->Data(), Entry->DataSize());
}

void TResStore::Close() {
  for (const std::shared_ptr<TResEntry> &Entry : FObjects)
    if (Entry)
      Detach(*Entry);
  FObjects.clear();
  FFreeObjects.clear();
  FOrder.clear();
  FImage.reset();
  Closed = true;
  Listener = nullptr;
}

} // namespace ide
