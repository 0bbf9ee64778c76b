#include "vcl_streams.h"

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <system_error>
#include <unistd.h>

namespace vcl {

namespace {

constexpr int CopyChunk = 64 * 1024;
constexpr std::int64_t MemoryDelta = 8 * 1024;

[[noreturn]] void RaiseOutOfMemory() { throw EStreamError("Out of memory while expanding memory stream"); }

std::string ErrnoText(int Err) { return std::system_category().message(Err); }

// An I/O error ends the transfer early; the short count is how the stream
// reports it, and ReadBuffer/WriteBuffer turn that into an exception.
template <typename Transfer> int TransferAll(int Count, Transfer &&Step) {
  int Done = 0;
  while (Done < Count) {
    const ssize_t Moved = Step(Done, static_cast<std::size_t>(Count - Done));
    if (Moved < 0 && errno == EINTR)
      continue;
    if (Moved <= 0)
      break;
    Done += static_cast<int>(Moved);
  }
  return Done;
}

} // namespace

// ---------------------------------------------------------------- TStream

int TStream::GetSize() {
  const int Pos = Seek(0, soFromCurrent);
  const int Size = Seek(0, soFromEnd);
  Seek(Pos, soFromBeginning);
  return Size;
}

void TStream::SetSize(int) {}

void TStream::ReadBuffer(void *Buffer, int Count) {
  if (Count != 0 && Read(Buffer, Count) != Count)
    throw EReadError("Stream read error");
}

void TStream::WriteBuffer(const void *Buffer, int Count) {
  if (Count != 0 && Write(Buffer, Count) != Count)
    throw EWriteError("Stream write error");
}

int TStream::CopyFrom(TStream *Source, int Count) {
  if (Count == 0) {
    Source->SetPosition(0);
    Count = Source->GetSize();
  }
  if (Count <= 0)
    return 0;
  const int BufSize = std::min(Count, CopyChunk);
  const auto Buffer = std::make_unique<char[]>(static_cast<std::size_t>(BufSize));
  for (int Left = Count; Left > 0;) {
    const int Chunk = std::min(Left, BufSize);
    Source->ReadBuffer(Buffer.get(), Chunk);
    WriteBuffer(Buffer.get(), Chunk);
    Left -= Chunk;
  }
  return Count;
}

// ---------------------------------------------------- TCustomMemoryStream

void TCustomMemoryStream::SetPointer(void *Ptr, int Size) {
  assert(Size >= 0 && (Ptr || Size == 0));
  FMemory = Ptr;
  FSize = Size;
}

int TCustomMemoryStream::Read(void *Buffer, int Count) {
  assert(FPosition >= 0 && FSize >= 0);
  if (Count <= 0 || FPosition >= FSize)
    return 0;
  const int Moved = std::min(Count, FSize - FPosition);
  assert(Moved > 0 && FMemory && Moved <= FSize - FPosition);
  std::memcpy(Buffer, static_cast<const char *>(FMemory) + FPosition, static_cast<std::size_t>(Moved));
  FPosition += Moved;
  return Moved;
}

int TCustomMemoryStream::Seek(int Offset, unsigned short Origin) {
  std::int64_t Base;
  switch (Origin) {
  case soFromBeginning:
    Base = 0;
    break;
  case soFromCurrent:
    Base = FPosition;
    break;
  case soFromEnd:
    Base = FSize;
    break;
  default:
    return FPosition;
  }
  // A position before the start (or beyond what an int can address) would make
  // every later read and write wrong, so such a seek is refused and the caller
  // sees the unchanged position. Positions past the end are fine.
  const std::int64_t Target = Base + Offset;
  if (Target >= 0 && Target <= INT_MAX)
    FPosition = static_cast<int>(Target);
  assert(FPosition >= 0);
  return FPosition;
}

int TCustomMemoryStream::Write(const void *Buffer, int Count) {
  assert(FPosition >= 0 && FSize >= 0);
  if (Count <= 0 || FPosition >= FSize)
    return 0;
  const int Moved = std::min(Count, FSize - FPosition);
  assert(Moved > 0 && FMemory && Moved <= FSize - FPosition);
  std::memcpy(static_cast<char *>(FMemory) + FPosition, Buffer, static_cast<std::size_t>(Moved));
  FPosition += Moved;
  return Moved;
}

void TCustomMemoryStream::SaveToStream(TStream *Stream) {
  if (FSize != 0)
    Stream->WriteBuffer(FMemory, FSize);
}

void TCustomMemoryStream::SaveToFile(const std::string &FileName) {
  TFileStream File(FileName, fmCreate);
  SaveToStream(&File);
}

// ---------------------------------------------------------- TMemoryStream

TMemoryStream::~TMemoryStream() { std::free(FMemory); }

void TMemoryStream::Reserve(int NewCapacity) {
  if (NewCapacity <= FCapacity)
    return;
  // Grow by half again so that a run of small writes costs amortised O(1),
  // in whole 8 KiB steps as the class library allocates.
  const auto RoundUp = [](std::int64_t Size) { return (Size + MemoryDelta - 1) / MemoryDelta * MemoryDelta; };
  const std::int64_t Wanted = RoundUp(NewCapacity);
  std::int64_t Grown = RoundUp(std::max<std::int64_t>(Wanted, std::int64_t{FCapacity} + FCapacity / 2));
  Grown = std::min<std::int64_t>(Grown, INT_MAX);
  void *Resized = std::realloc(FMemory, static_cast<std::size_t>(Grown));
  if (Resized == nullptr && Grown > NewCapacity) {
    // The generous size may be what failed; the exact one may still fit.
    Grown = NewCapacity;
    Resized = std::realloc(FMemory, static_cast<std::size_t>(Grown));
  }
  if (Resized == nullptr)
    RaiseOutOfMemory();
  FMemory = Resized;
  FCapacity = static_cast<int>(Grown);
}

int TMemoryStream::Write(const void *Buffer, int Count) {
  if (Count <= 0)
    return 0;
  const std::int64_t End = std::int64_t{FPosition} + Count;
  if (End > INT_MAX)
    RaiseOutOfMemory();
  if (End > FSize) {
    Reserve(static_cast<int>(End));
    // Memory between the old end and a position beyond it reads as zeros,
    // not as whatever an earlier shrink left behind.
    if (FPosition > FSize)
      std::memset(static_cast<char *>(FMemory) + FSize, 0, static_cast<std::size_t>(FPosition - FSize));
    FSize = static_cast<int>(End);
  }
  assert(FSize <= FCapacity && End <= FSize);
  std::memcpy(static_cast<char *>(FMemory) + FPosition, Buffer, static_cast<std::size_t>(Count));
  FPosition = static_cast<int>(End);
  return Count;
}

void TMemoryStream::SetSize(int NewSize) {
  // There is no sensible stream of negative size; leave the stream as it is.
  if (NewSize < 0)
    return;
  if (NewSize > FSize) {
    Reserve(NewSize);
    assert(NewSize <= FCapacity);
    std::memset(static_cast<char *>(FMemory) + FSize, 0, static_cast<std::size_t>(NewSize - FSize));
  }
  FSize = NewSize;
  assert(FSize <= FCapacity || FSize == 0);
  if (FPosition > FSize)
    FPosition = FSize;
}

void TMemoryStream::Clear() {
  std::free(FMemory);
  FMemory = nullptr;
  FSize = 0;
  FPosition = 0;
  FCapacity = 0;
}

void TMemoryStream::LoadFromStream(TStream *Stream) {
  Stream->SetPosition(0);
  const int Count = Stream->GetSize();
  SetSize(Count);
  if (Count != 0)
    Stream->ReadBuffer(FMemory, Count);
}

void TMemoryStream::LoadFromFile(const std::string &FileName) {
  TFileStream File(FileName, fmOpenRead);
  LoadFromStream(&File);
}

// ------------------------------------------------------------ TFileStream

TFileStream::TFileStream(const std::string &FileName, unsigned short Mode) {
  int Flags;
  if (Mode == fmCreate) {
    Flags = O_RDWR | O_CREAT | O_TRUNC;
  } else {
    // The higher bits carry Windows sharing modes, which POSIX has no use for.
    switch (Mode & 3) {
    case fmOpenRead:
      Flags = O_RDONLY;
      break;
    case fmOpenWrite:
      Flags = O_WRONLY;
      break;
    case fmOpenReadWrite:
      Flags = O_RDWR;
      break;
    default:
      throw EFOpenError("Cannot open file " + FileName + ": " + ErrnoText(EINVAL));
    }
  }
  do
    FHandle = ::open(FileName.c_str(), Flags | O_CLOEXEC, 0666);
  while (FHandle < 0 && errno == EINTR);
  if (FHandle < 0) {
    const std::string Why = ErrnoText(errno);
    if (Mode == fmCreate)
      throw EFCreateError("Cannot create file " + FileName + ": " + Why);
    throw EFOpenError("Cannot open file " + FileName + ": " + Why);
  }
}

TFileStream::~TFileStream() {
  if (FHandle >= 0)
    ::close(FHandle);
}

int TFileStream::Read(void *Buffer, int Count) {
  return TransferAll(Count, [&](int Done, std::size_t Left) {
    return ::read(FHandle, static_cast<char *>(Buffer) + Done, Left);
  });
}

int TFileStream::Write(const void *Buffer, int Count) {
  return TransferAll(Count, [&](int Done, std::size_t Left) {
    return ::write(FHandle, static_cast<const char *>(Buffer) + Done, Left);
  });
}

int TFileStream::Seek(int Offset, unsigned short Origin) {
  const off_t Current = ::lseek(FHandle, 0, SEEK_CUR);
  int Whence;
  switch (Origin) {
  case soFromBeginning:
    Whence = SEEK_SET;
    break;
  case soFromCurrent:
    Whence = SEEK_CUR;
    break;
  case soFromEnd:
    Whence = SEEK_END;
    break;
  default:
    return static_cast<int>(Current);
  }
  // As with memory streams, a seek that cannot be expressed as an int position
  // (before the start, or past 2 GiB) is refused and the position stays.
  const off_t Target = ::lseek(FHandle, Offset, Whence);
  if (Target < 0)
    return static_cast<int>(Current);
  if (Target > INT_MAX) {
    ::lseek(FHandle, Current, SEEK_SET);
    return static_cast<int>(Current);
  }
  return static_cast<int>(Target);
}

void TFileStream::SetSize(int NewSize) {
  const int Err = NewSize < 0 ? EINVAL : ::ftruncate(FHandle, NewSize) != 0 ? errno : 0;
  if (Err != 0)
    throw EStreamError("Cannot set the size of the stream: " + ErrnoText(Err));
  if (Seek(0, soFromCurrent) > NewSize)
    Seek(0, soFromEnd);
}

} // namespace vcl
