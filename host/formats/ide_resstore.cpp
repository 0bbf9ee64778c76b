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

constexpr std::size_t Padded(std::size_t N) { return (N + 3) & ~std::size_t(3); }

std::uint64_t Load64(const std::uint8_t *P) {
  std::uint64_t V;
  std::memcpy(&V, P, 8);
  return V;
}

std::uint64_t Rotl(std::uint64_t V, int N) { return (V << N) | (V >> (64 - N)); }

// A fast 64-bit hash of a block, in four independent lanes so that a large
// block is hashed near the speed of memory.
std::uint64_t BlockHash(const std::uint8_t *P, std::size_t N) {
  constexpr std::uint64_t K1 = 0x9E3779B185EBCA87ull, K2 = 0xC2B2AE3D27D4EB4Full, K3 = 0x165667B19E3779F9ull;
  auto Round = [](std::uint64_t Acc, std::uint64_t In) { return Rotl(Acc + In * K2, 31) * K1; };
  std::uint64_t A = K1 + K2, B = K2, C = 0, D = 0 - K1;
  const std::size_t Length = N;
  for (; N >= 32; P += 32, N -= 32) {
    A = Round(A, Load64(P));
    B = Round(B, Load64(P + 8));
    C = Round(C, Load64(P + 16));
    D = Round(D, Load64(P + 24));
  }
  std::uint64_t H = Rotl(A, 1) + Rotl(B, 7) + Rotl(C, 12) + Rotl(D, 18) + Length;
  for (; N >= 8; P += 8, N -= 8)
    H = Rotl(H ^ Round(0, Load64(P)), 27) * K1 + K3;
  for (; N > 0; ++P, --N)
    H = Rotl(H ^ (*P * K3), 11) * K1;
  H ^= H >> 33;
  H *= K2;
  H ^= H >> 29;
  H *= K3;
  return H ^ (H >> 32);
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

TIdentQuery::TIdentQuery(ResourceId I) : Id(I) {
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
      const ssize_t N = ::read(Fd, Bytes + Done, std::min(ReadChunk, Size - Done));
      if (N < 0 && errno == EINTR)
        continue;
      if (N < 0)
        return TResult<void>::Failure(Path + ": " + std::strerror(errno));
      if (N == 0)
        return TResult<void>::Failure(Path + ": the file became shorter while it was read");
      Done += std::size_t(N);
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
  } catch (const vcl::EResFormatError &E) {
    return TResult<void>::Failure(Path + ": " + E.what());
  } catch (const std::bad_alloc &) {
    return TResult<void>::Failure(Path + ": not enough memory to read it (" + std::to_string(Size) +
                                  " bytes)");
  }
}

void TResStore::Notify() {
  Changed = true;
  // The listener may replace itself while it runs.
  const std::function<void()> L = Listener;
  if (L)
    L();
}

vcl::TResRecordView TResStore::View(const TSlot &S) const {
  return vcl::ReadResRecord(FImage->Bytes.get(), FImage->Size, std::size_t(S.Offset4) * 4);
}

std::shared_ptr<TResEntry> TResStore::Materialize(TSlot &S) {
  if (S.Object) {
    assert(S.Object <= FObjects.size() && FObjects[S.Object - 1] &&
           FObjects[S.Object - 1]->Handle == S.Handle);
    return FObjects[S.Object - 1];
  }
  // A record without an object of its own is one the image holds: a new one
  // has its object from the start.
  assert(S.Offset4 != NoOffset && FImage && std::size_t(S.Offset4) * 4 < FImage->Size);
  const vcl::TResRecordView V = View(S);
  assert(std::size_t(V.DataOffset) + V.DataSize <= FImage->Size);
  auto E = std::make_shared<TResEntry>();
  vcl::TResRecord &R = E->Rec;
  R.Type = V.Type.ToIdent();
  R.Name = V.Name.ToIdent();
  R.DataVersion = V.DataVersion;
  R.MemoryFlags = V.MemoryFlags;
  R.LanguageId = V.LanguageId;
  R.Version = V.Version;
  R.Characteristics = V.Characteristics;
  R.Offset = V.Offset;
  E->Handle = S.Handle;
  E->Owner = this;
  E->Image = FImage;
  E->ImageData = FImage->Bytes.get() + V.DataOffset;
  E->ImageDataSize = V.DataSize;
  if (FFreeObjects.empty()) {
    FObjects.push_back(E);
    S.Object = std::uint32_t(FObjects.size());
  } else {
    S.Object = FFreeObjects.back() + 1;
    FFreeObjects.pop_back();
    FObjects[S.Object - 1] = E;
  }
  return E;
}

std::size_t TResStore::SlotIndex(TResHandle Handle) const {
  // Handles grow in file order: records keep their order and new ones go at the end.
  const auto It = std::lower_bound(FOrder.begin(), FOrder.end(), Handle,
                                   [](const TSlot &S, TResHandle H) { return S.Handle < H; });
  if (It == FOrder.end() || It->Handle != Handle)
    return FOrder.size();
  return std::size_t(It - FOrder.begin());
}

std::shared_ptr<TResEntry> TResStore::At(std::size_t Index) {
  return Index < FOrder.size() ? Materialize(FOrder[Index]) : nullptr;
}

std::shared_ptr<TResEntry> TResStore::WithHandle(TResHandle Handle) { return At(SlotIndex(Handle)); }

std::shared_ptr<TResEntry> TResStore::Find(const TIdentQuery &Type, const TIdentQuery &Name) {
  for (TSlot &S : FOrder) {
    if (S.Object) {
      const vcl::TResRecord &R = FObjects[S.Object - 1]->Rec;
      if (Type(R.Type) && Name(R.Name))
        return Materialize(S);
      continue;
    }
    const vcl::TResRecordView V = View(S);
    if (Type(V.Type) && Name(V.Name))
      return Materialize(S);
  }
  return nullptr;
}

void TResStore::DropExposure(TResEntry &E) {
  if (!E.Exposed)
    return;
  E.Exposed = false;
  const auto It = std::find(FExposed.begin(), FExposed.end(), &E);
  assert(It != FExposed.end());
  FExposed.erase(It);
}

void TResStore::Detach(TResEntry &E) {
  DropExposure(E);
  E.Owner = nullptr;
}

bool TResStore::Delete(TResHandle Handle) {
  const std::size_t I = SlotIndex(Handle);
  if (I == FOrder.size())
    return false;
  if (const std::uint32_t O = FOrder[I].Object) {
    assert(FObjects[O - 1] && FObjects[O - 1]->Handle == Handle);
    Detach(*FObjects[O - 1]);
    FObjects[O - 1].reset();
    FFreeObjects.push_back(O - 1);
  }
  FOrder.erase(FOrder.begin() + std::ptrdiff_t(I));
  Notify();
  return true;
}

std::shared_ptr<TResEntry> TResStore::Create(vcl::TResRecord Rec) {
  // Handles are never given twice; after the last one there are no more.
  if (Closed || FNextHandle == 0)
    return nullptr;
  auto E = std::make_shared<TResEntry>();
  E->Rec = std::move(Rec);
  E->Handle = FNextHandle++;
  E->Owner = this;
  E->OwnData = true;
  E->HeaderChanged = true;
  // The handles' binary search needs them growing in file order.
  assert(FOrder.empty() || FOrder.back().Handle < E->Handle);
  FObjects.push_back(E);
  FOrder.push_back({E->Handle, NoOffset, std::uint32_t(FObjects.size())});
  Notify();
  return E;
}

void TResStore::Expose(TResEntry &E) {
  if (E.Exposed)
    return;
  E.Exposed = true;
  E.ExposedHash = BlockHash(E.Data(), E.DataSize());
  FExposed.push_back(&E);
}

void TResStore::LetGo(TResEntry &E) {
  E.OldBlocks.clear();
  // Whatever was written into the block is now part of the file.
  if (E.Exposed && E.WrittenSinceExposed())
    Changed = true;
  DropExposure(E);
  // An entry that nothing points into any more, and that is as the image
  // has it, goes back to being a place in the image: a walk over every entry
  // leaves no object behind.
  if (E.HeaderChanged || E.OwnData || E.TypeText || E.NameText || !E.OldTexts.empty())
    return;
  const std::size_t I = SlotIndex(E.Handle);
  if (I == FOrder.size() || FOrder[I].Object == 0 || FObjects[FOrder[I].Object - 1].get() != &E)
    return;
  const std::uint32_t O = FOrder[I].Object;
  FOrder[I].Object = 0;
  FFreeObjects.push_back(O - 1);
  E.Owner = nullptr;
  // Last: this may free E.
  FObjects[O - 1].reset();
}

bool TResStore::Modified() const {
  return Changed ||
         std::any_of(FExposed.begin(), FExposed.end(), [](TResEntry *E) { return E->WrittenSinceExposed(); });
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
  for (const TSlot &S : FOrder) {
    // Every record begins on a 4-byte boundary; only the file's last one
    // may have come without its padding.
    if (Total % 4)
      Put(Zeros, 0, 4 - Total % 4);
    const TResEntry *E = S.Object ? FObjects[S.Object - 1].get() : nullptr;
    if (!E || (!E->HeaderChanged && !E->OwnData)) {
      // Untouched: written as it was read, padding and all.
      const std::size_t At = std::size_t(S.Offset4) * 4;
      vcl::TByteReader Sizes({FImage->Bytes.get(), FImage->Size}, At);
      const std::uint32_t DataSize = Sizes.U32();
      const std::uint32_t HeaderSize = Sizes.U32();
      // The scanner checked the record whole when the file was read.
      assert(std::uint64_t(HeaderSize) + DataSize <= FImage->Size - At);
      Put(Image, At, std::min(Padded(At + std::size_t(HeaderSize) + DataSize), FImage->Size) - At);
      continue;
    }
    const std::size_t Size = E->DataSize();
    PutHeader(E->Rec, Size);
    Put(reinterpret_cast<const char *>(const_cast<TResEntry *>(E)->Data()), 0, Size);
    Put(Zeros, 0, Padded(Size) - Size);
  }
  Out.clear();
  Out.reserve(Laid.size());
  for (const TPiece &P : Laid)
    Out.emplace_back((P.Base ? P.Base : Headers.data()) + P.At, P.Length);
}

void TResStore::Saved() {
  Changed = false;
  Exists = true;
  for (TResEntry *E : FExposed)
    E->ExposedHash = BlockHash(E->Data(), E->DataSize());
}

void TResStore::Close() {
  for (const std::shared_ptr<TResEntry> &E : FObjects)
    if (E)
      Detach(*E);
  FObjects.clear();
  FFreeObjects.clear();
  FOrder.clear();
  FImage.reset();
  Closed = true;
  Listener = nullptr;
}

} // namespace ide
