/*
 * Pins the bounds rules of a little-endian byte reader and writer: an access that ends exactly at
 * the end of the span works, and one that runs past it raises EBytesPastEnd and leaves the
 * position where it was. The reader tests work on the shared constant bytes in Eight; those for
 * the fixed widths loop over one table of calls and compare with a value computed apart from the
 * reader. The writer tests look at the target buffer as well, since a refused write must not leave
 * part of itself there. The last test appends to growing buffers, which have no end to run past.
 */
#include "vcl_bytes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace {

using vcl::EBytesPastEnd;
using vcl::TByteReader;
using vcl::TByteWriter;

// With this as offset or count, a check of the form At + Count <= Size would wrap and accept the
// access: 1 + MaxSize is 0.
constexpr std::size_t MaxSize = std::numeric_limits<std::size_t>::max();

// Eight bytes whose value says where each lies.
const std::vector<std::uint8_t> Eight = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08};

// The reads of one width, at an offset, by position and by offset.
struct TWidth {
  const char *Name;
  std::size_t Bytes;
  // Reads at the reader's own position and moves it, hence the non-const reference.
  std::uint64_t (*Next)(TByteReader &);
  // Reads at a given offset through a const reader, so the position plays no part.
  std::uint64_t (*At)(const TByteReader &, std::size_t);
};

// The lambdas capture nothing, so they convert to plain function pointers, and they widen each
// result to 64 bits so that one loop can compare every width.
const TWidth Widths[] = {
    {"U8", 1, [](TByteReader &R) -> std::uint64_t { return R.U8(); },
     [](const TByteReader &R, std::size_t At) -> std::uint64_t { return R.U8At(At); }},
    {"U16", 2, [](TByteReader &R) -> std::uint64_t { return R.U16(); },
     [](const TByteReader &R, std::size_t At) -> std::uint64_t { return R.U16At(At); }},
    {"U32", 4, [](TByteReader &R) -> std::uint64_t { return R.U32(); },
     [](const TByteReader &R, std::size_t At) -> std::uint64_t { return R.U32At(At); }},
    {"U64", 8, [](TByteReader &R) -> std::uint64_t { return R.U64(); },
     [](const TByteReader &R, std::size_t At) -> std::uint64_t { return R.U64At(At); }},
};

// The value of Count bytes of Eight from At, least significant first.
std::uint64_t Expected(std::size_t At, std::size_t Count) {
  // At 6 with Count 2 gives 0x07 | 0x08 << 8 = 0x0807. Each byte is widened before the shift
  // because the eighth moves by 56 bits, more than an int holds. At + Count must stay within
  // Eight, as the index is unchecked.
  std::uint64_t Value = 0;
  for (std::size_t I = 0; I < Count; ++I)
    Value |= std::uint64_t(Eight[At + I]) << (8 * I);
  return Value;
}

TEST(ByteReader, EveryWidthFitsAtTheEndAndFailsOnePast) {
  for (const TWidth &W : Widths) {
    SCOPED_TRACE(W.Name);
    // The last offset where the width still fits: 4 for U32, 7 for U8.
    const std::size_t Last = Eight.size() - W.Bytes;
    TByteReader Reader(Eight, Last);
    EXPECT_EQ(W.Next(Reader), Expected(Last, W.Bytes));
    EXPECT_EQ(Reader.Pos(), Eight.size());
    EXPECT_EQ(Reader.Left(), 0u);
    EXPECT_EQ(W.At(Reader, Last), Expected(Last, W.Bytes));

    // One byte further the read no longer fits: it raises, and the reader
    // stays where the read began.
    TByteReader Past(Eight, Last + 1);
    try {
      W.Next(Past);
      ADD_FAILURE() << "read past the end";
    } catch (const EBytesPastEnd &E) {
      // For U32 the error carries offset 5, count 4 and size 8: the refused read, not the bytes
      // that were left.
      EXPECT_EQ(E.Offset, Last + 1);
      EXPECT_EQ(E.Count, W.Bytes);
      EXPECT_EQ(E.Size, Eight.size());
    }
    EXPECT_EQ(Past.Pos(), Last + 1);
    EXPECT_THROW(W.At(Reader, Last + 1), EBytesPastEnd);
    EXPECT_THROW(W.At(Reader, Eight.size()), EBytesPastEnd);
    // Offsets near the top of size_t, where At + width would wrap to a small number.
    EXPECT_THROW(W.At(Reader, MaxSize), EBytesPastEnd);
    // Here offset plus width is exactly 2^64, which wraps to 0, the sum a careless check would
    // most easily accept.
    EXPECT_THROW(W.At(Reader, MaxSize - W.Bytes + 1), EBytesPastEnd);
  }
}

TEST(ByteReader, AnEmptySpanHoldsNothingToRead) {
  const std::span<const std::uint8_t> Empty;
  TByteReader Reader(Empty);
  EXPECT_EQ(Reader.Size(), 0u);
  // Zero bytes fit even in an empty span, so Has(0), Take(0) and LE(0) succeed where a read of one
  // byte raises.
  EXPECT_TRUE(Reader.Has(0));
  EXPECT_FALSE(Reader.Has(1));
  EXPECT_TRUE(Reader.Rest().empty());
  EXPECT_TRUE(Reader.Take(0).empty());
  EXPECT_EQ(Reader.LE(0), 0u);
  for (const TWidth &W : Widths) {
    SCOPED_TRACE(W.Name);
    EXPECT_THROW(W.Next(Reader), EBytesPastEnd);
    EXPECT_THROW(W.At(Reader, 0), EBytesPastEnd);
  }
  // The Try form answers with an empty result instead of raising.
  EXPECT_FALSE(Reader.TryU16At(0));
  EXPECT_THROW(Reader.Skip(1), EBytesPastEnd);
  EXPECT_THROW(TByteReader(Empty, 1), EBytesPastEnd);
  EXPECT_EQ(Reader.Pos(), 0u);
}

TEST(ByteReader, CountsTooLargeForTheSpanOrForSizeTAreRefused) {
  struct TCase {
    const char *Name;
    std::size_t At;
    std::uint64_t Count;
    bool Fits;
  };
  // A count of zero is accepted at offset 8, the end itself, but refused at 9: the offset must lie
  // within the span even when nothing is read.
  const TCase Cases[] = {
      {"all of it", 0, 8, true},
      {"nothing at the end", 8, 0, true},
      {"one more than there is", 0, 9, false},
      {"nothing past the end", 9, 0, false},
      {"the largest size_t", 0, MaxSize, false},
      {"a count that wraps the offset to zero", 1, MaxSize, false},
      {"the largest 64-bit count", 0, std::numeric_limits<std::uint64_t>::max(), false},
      {"from the largest offset", MaxSize, 1, false},
  };
  for (const TCase &C : Cases) {
    SCOPED_TRACE(C.Name);
    const TByteReader Reader(Eight);
    EXPECT_EQ(Reader.HasAt(C.At, C.Count), C.Fits);
    EXPECT_EQ(vcl::FitsIn(Eight.size(), C.At, C.Count), C.Fits);
    if (C.Fits) {
      EXPECT_EQ(Reader.SpanAt(C.At, C.Count).size(), C.Count);
      continue;
    }
    EXPECT_THROW(Reader.SpanAt(C.At, C.Count), EBytesPastEnd);
    // A reader cannot be constructed beyond the end, so the moving reads are tried only from
    // offsets up to 8; the cases at 9 and MaxSize stop at SpanAt.
    if (C.At <= Eight.size()) {
      TByteReader Moving(Eight, C.At);
      EXPECT_THROW(Moving.Take(C.Count), EBytesPastEnd);
      EXPECT_THROW(Moving.Skip(C.Count), EBytesPastEnd);
      EXPECT_EQ(Moving.Pos(), C.At);
    }
  }
}

TEST(ByteReader, ReadsInOrderOfEveryWidthAndTakes) {
  TByteReader Reader(Eight);
  EXPECT_EQ(Reader.U8(), 0x01u);
  EXPECT_EQ(Reader.U16(), 0x0302u);
  // LE takes widths that have no method of their own; three bytes from position 3 give 0x060504.
  EXPECT_EQ(Reader.LE(3), 0x060504u);
  const std::span<const std::uint8_t> Taken = Reader.Take(2);
  EXPECT_EQ(std::vector<std::uint8_t>(Taken.begin(), Taken.end()), (std::vector<std::uint8_t>{0x07, 0x08}));
  EXPECT_EQ(Reader.Left(), 0u);
  Reader.Seek(0);
  EXPECT_EQ(Reader.LE(8), 0x0807060504030201u);
  EXPECT_EQ(*Reader.TryU32At(4), 0x08070605u);
  // From offset 5 only three bytes remain, one too few for 32 bits.
  EXPECT_FALSE(Reader.TryU32At(5));
}

// Receives the offset and the count of the read that failed, and leaves by its own exception.
[[noreturn]] void OwnFault(std::size_t At, std::uint64_t Count) {
  throw std::runtime_error("own fault: " + std::to_string(Count) + " at " + std::to_string(At));
}

// Returns, as a fault handler must not: the reader raises its own error all the same.
void ReturningFault(std::size_t, std::uint64_t) {}

TEST(ByteReader, ACallersFaultIsRaisedInsteadOfItsOwn) {
  TByteReader Reader(Eight, 6, OwnFault);
  try {
    Reader.U32();
    ADD_FAILURE() << "read past the end";
  } catch (const std::runtime_error &E) {
    EXPECT_EQ(std::string(E.what()), "own fault: 4 at 6");
  }
  TByteReader Careless(Eight, 6, ReturningFault);
  EXPECT_THROW(Careless.U32(), EBytesPastEnd);
  EXPECT_EQ(Careless.Pos(), 6u);
}

TEST(ByteReader, ThePastEndMessageSaysWhatWhereAndOfHowMany) {
  try {
    TByteReader(Eight).U16At(7);
    ADD_FAILURE() << "read past the end";
  } catch (const EBytesPastEnd &E) {
    EXPECT_EQ(std::string(E.what()), "2 bytes at offset 7 run past the end of 8 bytes");
  }
}

TEST(ByteWriter, EveryWidthFitsAtTheEndAndFailsOnePastWithoutWriting) {
  struct TCase {
    const char *Name;
    std::size_t Bytes;
    void (*Write)(TByteWriter &);
  };
  const TCase Cases[] = {
      {"U8", 1, [](TByteWriter &W) { W.U8(0xA1); }},
      {"U16", 2, [](TByteWriter &W) { W.U16(0xA2A1); }},
      {"U32", 4, [](TByteWriter &W) { W.U32(0xA4A3A2A1); }},
      {"U64", 8, [](TByteWriter &W) { W.U64(0xA8A7A6A5A4A3A2A1); }},
  };
  for (const TCase &C : Cases) {
    SCOPED_TRACE(C.Name);
    std::vector<std::uint8_t> Exact(C.Bytes, 0);
    TByteWriter Writer(Exact);
    C.Write(Writer);
    EXPECT_EQ(Writer.Left(), 0u);
    for (std::size_t I = 0; I < C.Bytes; ++I)
      EXPECT_EQ(Exact[I], 0xA1 + I);

    // One byte too small for the width; for U8 this is an empty buffer.
    std::vector<std::uint8_t> Short(C.Bytes - 1, 0);
    TByteWriter ShortWriter(Short);
    EXPECT_THROW(C.Write(ShortWriter), EBytesPastEnd);
    EXPECT_EQ(ShortWriter.Pos(), 0u);
    EXPECT_EQ(Short, std::vector<std::uint8_t>(C.Bytes - 1, 0));
  }
}

TEST(ByteWriter, WritesAtOffsetsAndCopiesSpans) {
  std::vector<std::uint8_t> Out(6, 0);
  TByteWriter Writer(Out);
  Writer.Bytes(std::span(Eight).first(4));
  Writer.U16At(0, 0xBBAA);
  EXPECT_EQ(Out, (std::vector<std::uint8_t>{0xAA, 0xBB, 0x03, 0x04, 0, 0}));
  // The first copy left the position at 4, and the write at offset 0 did not move it, so two bytes
  // remain for these three.
  EXPECT_THROW(Writer.Bytes(std::span(Eight).first(3)), EBytesPastEnd);
  EXPECT_THROW(Writer.U32At(3, 0), EBytesPastEnd);
  EXPECT_THROW(Writer.U16At(MaxSize, 0), EBytesPastEnd);
  Writer.U32At(2, 0x44332211);
  EXPECT_EQ(Out, (std::vector<std::uint8_t>{0xAA, 0xBB, 0x11, 0x22, 0x33, 0x44}));
  std::vector<std::uint8_t> None;
  TByteWriter Empty(None);
  EXPECT_THROW(Empty.U8(0), EBytesPastEnd);
  Empty.Bytes({});
}

TEST(AppendLE, LaysLowBytesFirstInAnyBuffer) {
  std::string Text;
  vcl::AppendU16(Text, 0x4241);
  vcl::AppendU32(Text, 0x46454443);
  // A width of zero appends nothing, whatever the value.
  vcl::AppendLE(Text, 0x4847, 0);
  EXPECT_EQ(Text, "ABCDEF");
  std::vector<std::uint8_t> Bytes;
  vcl::AppendLE(Bytes, 0x0807060504030201u, 8);
  EXPECT_EQ(Bytes, Eight);
}

} // namespace
