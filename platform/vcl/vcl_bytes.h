// Little-endian integers in a span of bytes: a reader and a writer that never
// step outside the span, and the appends that lay such integers after a
// buffer's end. Every binary format the platform, the host and the add-in
// read or write goes through these.
#pragma once

#include "vcl_sysutils.h"

#include <algorithm>
#include <cassert>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace vcl {

// A read or write of Count bytes at Offset that does not fit in a span of
// Size bytes. Count is in 64 bits: a size read from a file may not fit a
// size_t of a smaller machine, and is refused, not truncated.
class EBytesPastEnd : public Exception {
public:
  EBytesPastEnd(std::size_t At, std::uint64_t Wanted, std::size_t Available)
      : Exception(std::to_string(Wanted) + " byte" + (Wanted == 1 ? "" : "s") + " at offset " +
                  std::to_string(At) + " run past the end of " + std::to_string(Available) + " bytes"),
        Offset(At), Count(Wanted), Size(Available) {}
  std::size_t Offset;
  std::uint64_t Count;
  std::size_t Size;
};

// Whether Count bytes at At lie in Size bytes, without a sum that could wrap.
constexpr bool FitsIn(std::size_t Size, std::size_t At, std::uint64_t Count) {
  return At <= Size && Count <= std::uint64_t(Size - At);
}

// The value of the sizeof(T) bytes at Bytes, least significant first; the
// caller has checked that they are there.
template <std::unsigned_integral T> constexpr T LoadLE(const std::uint8_t *Bytes) {
  T Value = 0;
  for (std::size_t I = 0; I < sizeof(T); ++I)
    Value = T(Value | T(T(Bytes[I]) << (8 * I)));
  return Value;
}

template <std::unsigned_integral T> constexpr void StoreLE(std::uint8_t *Bytes, T Value) {
  for (std::size_t I = 0; I < sizeof(T); ++I)
    Bytes[I] = std::uint8_t(Value >> (8 * I));
}

// Appends the low Width bytes (0 to 8) of Value, least significant first, to
// a buffer of bytes or chars (std::string, std::vector<std::uint8_t>, QByteArray).
template <class TBuffer> void AppendLE(TBuffer &Out, std::uint64_t Value, std::size_t Width) {
  using TByte = typename TBuffer::value_type;
  assert(Width <= 8);
  for (std::size_t I = 0; I < Width; ++I)
    Out.push_back(TByte(std::uint8_t(Value >> (8 * I))));
}
template <class TBuffer> void AppendU16(TBuffer &Out, std::uint16_t Value) { AppendLE(Out, Value, 2); }
template <class TBuffer> void AppendU32(TBuffer &Out, std::uint32_t Value) { AppendLE(Out, Value, 4); }

// Raises the caller's own error for Count bytes wanted at At; a reader or
// writer given one calls it instead of raising EBytesPastEnd. Should it
// return, EBytesPastEnd is raised all the same: nothing is ever read or
// written past the end.
using TPastEndFault = void (*)(std::size_t At, std::uint64_t Count);

namespace bytes_detail {
[[noreturn, gnu::cold]] inline void PastEnd(TPastEndFault Fault, std::size_t At, std::uint64_t Count,
                                            std::size_t Size) {
  if (Fault)
    Fault(At, Count);
  throw EBytesPastEnd(At, Count, Size);
}
} // namespace bytes_detail

// Reads from a span it does not own, at a position that moves with each read
// (U8 ... LE, Take) or at offsets given (U16At ...) without moving. Every
// read is checked against the span's end; one that does not fit raises, and
// the position stays where the read began.
class TByteReader {
public:
  explicit TByteReader(std::span<const std::uint8_t> Bytes, std::size_t Pos = 0,
                       TPastEndFault Fault = nullptr)
      : FBytes(Bytes), FFault(Fault) {
    Seek(Pos);
  }

  std::size_t Pos() const { return FPos; }
  std::size_t Size() const { return FBytes.size(); }
  std::size_t Left() const { return FBytes.size() - FPos; }
  std::span<const std::uint8_t> Rest() const { return FBytes.subspan(FPos); }
  bool Has(std::uint64_t Count) const { return FitsIn(Size(), FPos, Count); }
  bool HasAt(std::size_t At, std::uint64_t Count) const { return FitsIn(Size(), At, Count); }

  // To At, which may be the end but not past it.
  void Seek(std::size_t At) {
    Check(At, 0);
    FPos = At;
  }
  void Skip(std::uint64_t Count) {
    Check(FPos, Count);
    FPos += std::size_t(Count);
  }

  std::uint8_t U8() { return Next<std::uint8_t>(); }
  std::uint16_t U16() { return Next<std::uint16_t>(); }
  std::uint32_t U32() { return Next<std::uint32_t>(); }
  std::uint64_t U64() { return Next<std::uint64_t>(); }
  // An unsigned integer of Width bytes, 0 to 8 (0 reads nothing and gives 0).
  std::uint64_t LE(std::size_t Width) {
    assert(Width <= 8);
    Check(FPos, Width);
    std::uint64_t Value = 0;
    for (std::size_t I = 0; I < Width; ++I)
      Value |= std::uint64_t(FBytes[FPos + I]) << (8 * I);
    FPos += Width;
    return Value;
  }
  // The next Count bytes, as a span into the reader's own.
  std::span<const std::uint8_t> Take(std::uint64_t Count) {
    const std::span<const std::uint8_t> Taken = SpanAt(FPos, Count);
    FPos += Taken.size();
    return Taken;
  }

  std::uint8_t U8At(std::size_t At) const { return ValueAt<std::uint8_t>(At); }
  std::uint16_t U16At(std::size_t At) const { return ValueAt<std::uint16_t>(At); }
  std::uint32_t U32At(std::size_t At) const { return ValueAt<std::uint32_t>(At); }
  std::uint64_t U64At(std::size_t At) const { return ValueAt<std::uint64_t>(At); }
  std::span<const std::uint8_t> SpanAt(std::size_t At, std::uint64_t Count) const {
    Check(At, Count);
    return FBytes.subspan(At, std::size_t(Count));
  }
  // For fields that a short block may lack: nothing where they do not fit.
  std::optional<std::uint16_t> TryU16At(std::size_t At) const { return TryAt<std::uint16_t>(At); }
  std::optional<std::uint32_t> TryU32At(std::size_t At) const { return TryAt<std::uint32_t>(At); }

private:
  void Check(std::size_t At, std::uint64_t Count) const {
    if (!FitsIn(Size(), At, Count)) [[unlikely]]
      bytes_detail::PastEnd(FFault, At, Count, Size());
  }
  template <class T> T ValueAt(std::size_t At) const {
    Check(At, sizeof(T));
    return LoadLE<T>(FBytes.data() + At);
  }
  template <class T> std::optional<T> TryAt(std::size_t At) const {
    if (!HasAt(At, sizeof(T)))
      return std::nullopt;
    return LoadLE<T>(FBytes.data() + At);
  }
  template <class T> T Next() {
    const T Value = ValueAt<T>(FPos);
    FPos += sizeof(T);
    return Value;
  }

  std::span<const std::uint8_t> FBytes;
  std::size_t FPos = 0;
  TPastEndFault FFault;
};

// Writes into a span it does not own, at a position that moves with each
// write or at offsets given; a write that does not fit raises and changes
// nothing.
class TByteWriter {
public:
  explicit TByteWriter(std::span<std::uint8_t> Bytes, TPastEndFault Fault = nullptr)
      : FBytes(Bytes), FFault(Fault) {}

  std::size_t Pos() const { return FPos; }
  std::size_t Size() const { return FBytes.size(); }
  std::size_t Left() const { return FBytes.size() - FPos; }

  void U8(std::uint8_t Value) { Next(Value); }
  void U16(std::uint16_t Value) { Next(Value); }
  void U32(std::uint32_t Value) { Next(Value); }
  void U64(std::uint64_t Value) { Next(Value); }
  void Bytes(std::span<const std::uint8_t> From) {
    Check(FPos, From.size());
    std::copy(From.begin(), From.end(), FBytes.begin() + std::ptrdiff_t(FPos));
    FPos += From.size();
  }

  void U16At(std::size_t At, std::uint16_t Value) { PutAt(At, Value); }
  void U32At(std::size_t At, std::uint32_t Value) { PutAt(At, Value); }

private:
  void Check(std::size_t At, std::uint64_t Count) const {
    if (!FitsIn(Size(), At, Count)) [[unlikely]]
      bytes_detail::PastEnd(FFault, At, Count, Size());
  }
  template <class T> void PutAt(std::size_t At, T Value) {
    Check(At, sizeof(T));
    StoreLE<T>(FBytes.data() + At, Value);
  }
  template <class T> void Next(T Value) {
    PutAt(FPos, Value);
    FPos += sizeof(T);
  }

  std::span<std::uint8_t> FBytes;
  std::size_t FPos = 0;
  TPastEndFault FFault;
};

} // namespace vcl
