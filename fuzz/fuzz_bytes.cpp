// The bounded byte reader and writer against a model of them: the input
// gives a span (in a block of exactly its size, so that the sanitizer sees
// any byte read or written outside it) and a list of operations with any
// 64-bit offsets and counts. Each operation fits exactly when the model says
// it does, gives the model's value, and otherwise raises and moves nothing.
#include "fuzz_check.h"
#include "vcl_bytes.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <span>
#include <vector>

using fuzz::Check;

namespace {

// Whether Count bytes at At lie in Size bytes, in arithmetic that cannot wrap.
bool ModelFits(std::size_t Size, std::uint64_t At, std::uint64_t Count) {
  return static_cast<unsigned __int128>(At) + Count <= Size;
}

std::uint64_t ModelValue(const std::vector<std::uint8_t> &Model, std::size_t At, std::size_t Width) {
  std::uint64_t Value = 0;
  for (std::size_t I = 0; I < Width; ++I)
    Value |= std::uint64_t(Model[At + I]) << (8 * I);
  return Value;
}

// The operations' arguments, taken from the input as it lasts.
struct TInput {
  const std::uint8_t *Bytes;
  std::size_t Left;
  bool Done() const { return Left == 0; }
  std::uint8_t Byte() {
    if (Left == 0)
      return 0;
    --Left;
    return *Bytes++;
  }
  std::uint64_t Word() {
    std::uint64_t Value = 0;
    for (int I = 0; I < 8; ++I)
      Value |= std::uint64_t(Byte()) << (8 * I);
    // Small offsets and counts most of the time, so that reads that fit are met.
    return Value & 0x8000000000000000u ? Value : Value % 64;
  }
};

constexpr std::size_t Widths[] = {1, 2, 4, 8};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *Bytes, std::size_t Size) {
  TInput In{Bytes, Size};
  const std::size_t SpanSize = std::min<std::size_t>(In.Byte() % 64, In.Left);
  std::vector<std::uint8_t> Model(In.Bytes, In.Bytes + SpanSize);
  In.Bytes += SpanSize;
  In.Left -= SpanSize;
  // Exactly the span's bytes, with nothing around them.
  const auto Block = std::make_unique<std::uint8_t[]>(SpanSize);
  if (SpanSize > 0)
    std::memcpy(Block.get(), Model.data(), SpanSize);
  const std::span<std::uint8_t> Span(Block.get(), SpanSize);
  vcl::TByteReader Reader(Span);
  vcl::TByteWriter Writer(Span);
  std::size_t Pos = 0, WritePos = 0;

  while (!In.Done()) {
    const std::uint8_t Op = In.Byte();
    const std::uint64_t Arg = In.Word();
    const std::size_t Width = Widths[Op & 3];
    // What the model says of the operation, set before it is made.
    bool Fits = true;
    try {
      switch ((Op >> 2) % 9) {
      case 0: { // a read where the reader is
        Fits = ModelFits(SpanSize, Pos, Width);
        const std::uint64_t Value = Width == 1   ? Reader.U8()
                                    : Width == 2 ? Reader.U16()
                                    : Width == 4 ? Reader.U32()
                                                 : Reader.U64();
        Check(Fits && Value == ModelValue(Model, Pos, Width));
        Pos += Width;
        break;
      }
      case 1: { // a read at an offset
        Fits = ModelFits(SpanSize, Arg, Width);
        const std::uint64_t Value = Width == 1   ? Reader.U8At(std::size_t(Arg))
                                    : Width == 2 ? Reader.U16At(std::size_t(Arg))
                                    : Width == 4 ? Reader.U32At(std::size_t(Arg))
                                                 : Reader.U64At(std::size_t(Arg));
        Check(Fits && Value == ModelValue(Model, std::size_t(Arg), Width));
        break;
      }
      case 2: { // an integer of any width up to 8
        const std::size_t Any = std::size_t(Arg % 9);
        Fits = ModelFits(SpanSize, Pos, Any);
        const std::uint64_t Value = Reader.LE(Any);
        Check(Fits && Value == ModelValue(Model, Pos, Any));
        Pos += Any;
        break;
      }
      case 3: { // a run of bytes
        Fits = ModelFits(SpanSize, Pos, Arg);
        const std::span<const std::uint8_t> Taken = Reader.Take(Arg);
        Check(Fits && Taken.size() == Arg && Taken.data() == Block.get() + Pos);
        Pos += Taken.size();
        break;
      }
      case 4: { // a run at an offset, and whether it fits
        Fits = ModelFits(SpanSize, Arg, Width * 3);
        Check(Reader.HasAt(std::size_t(Arg), Width * 3) == Fits);
        const std::span<const std::uint8_t> Run = Reader.SpanAt(std::size_t(Arg), Width * 3);
        Check(Fits && Run.size() == Width * 3);
        break;
      }
      case 5: { // a move
        Fits = ModelFits(SpanSize, Arg, 0);
        Reader.Seek(std::size_t(Arg));
        Check(Fits);
        Pos = std::size_t(Arg);
        break;
      }
      case 6: { // a field a short block may lack
        Fits = true;
        const std::optional<std::uint32_t> Value = Reader.TryU32At(std::size_t(Arg));
        Check(Value.has_value() == ModelFits(SpanSize, Arg, 4));
        Check(!Value || *Value == ModelValue(Model, std::size_t(Arg), 4));
        break;
      }
      case 7: { // a write at an offset
        const std::size_t Written = Width <= 2 ? 2 : 4;
        Fits = ModelFits(SpanSize, Arg, Written);
        const std::uint32_t Value = std::uint32_t(Arg * 0x9E3779B1u);
        if (Width <= 2)
          Writer.U16At(std::size_t(Arg), std::uint16_t(Value));
        else
          Writer.U32At(std::size_t(Arg), Value);
        Check(Fits);
        for (std::size_t I = 0; I < Written; ++I)
          Model[std::size_t(Arg) + I] = std::uint8_t(Value >> (8 * I));
        break;
      }
      default: { // a write where the writer is
        Fits = ModelFits(SpanSize, WritePos, Width);
        if (Width == 1)
          Writer.U8(std::uint8_t(Arg));
        else if (Width == 2)
          Writer.U16(std::uint16_t(Arg));
        else if (Width == 4)
          Writer.U32(std::uint32_t(Arg));
        else
          Writer.U64(Arg);
        Check(Fits);
        for (std::size_t I = 0; I < Width; ++I)
          Model[WritePos + I] = std::uint8_t(Arg >> (8 * I));
        WritePos += Width;
        break;
      }
      }
    } catch (const vcl::EBytesPastEnd &E) {
      // Refused: what the model says does not fit, with nothing moved.
      Check(!Fits && E.Size == SpanSize);
      Check(!ModelFits(SpanSize, E.Offset, E.Count));
    }
    Check(Reader.Pos() == Pos && Writer.Pos() == WritePos);
    Check(SpanSize == 0 || std::memcmp(Block.get(), Model.data(), SpanSize) == 0);
  }
  return 0;
}
