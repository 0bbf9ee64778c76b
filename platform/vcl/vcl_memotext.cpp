/*
 * Gives access by line to a text whose bytes stay as they came, breaks included. Index runs once,
 * at construction, and keeps the start of only one line in every Stride; LineStart finds the
 * others by scanning on from there with FindBreak. Spans are copied out with each break turned
 * into a single LF.
 */
#include "vcl_memotext.h"

#include "vcl_cp1252.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

namespace vcl {

namespace {
using TBlock = std::uint8_t __attribute__((vector_size(16)));
} // namespace

// Sixteen bytes a step: a byte at a time would cost more than the rest of
// making the index.
const char *FindBreak(const char *From, const char *End) {
  // Counting zero bits from the low end finds the first byte in memory only where the low byte
  // comes first; elsewhere the plain loop below does all the work.
  if constexpr (std::endian::native == std::endian::little) {
    for (; End - From >= 16; From += 16) {
      TBlock Bytes;
      std::memcpy(&Bytes, From, sizeof Bytes);
      // A matching byte becomes all ones and any other zero. A break in byte 3 leaves 24 zero bits
      // below it, and 24 / 8 gives 3 again.
      const TBlock Hits = (TBlock)((Bytes == '\n') | (Bytes == '\r'));
      std::uint64_t Halves[2];
      std::memcpy(Halves, &Hits, sizeof Halves);
      if (Halves[0])
        return From + std::countr_zero(Halves[0]) / 8;
      if (Halves[1])
        return From + 8 + std::countr_zero(Halves[1]) / 8;
    }
  }
  for (; From != End; ++From)
    if (*From == '\n' || *From == '\r')
      return From;
  return End;
}

TTextPos TMemoText::End() const {
  const std::size_t Last = LineCount() - 1;
  return {Last, LineLength(Last)};
}

TPlainMemoText::TPlainMemoText(const std::string &Bytes)
    : FBytes(std::make_unique_for_overwrite<char[]>(Bytes.size())), FSize(Bytes.size()) {
  std::memcpy(FBytes.get(), Bytes.data(), FSize);
  Index();
}

TPlainMemoText::TPlainMemoText(std::unique_ptr<char[]> Bytes, std::size_t Size)
    : FBytes(std::move(Bytes)), FSize(Size) {
  Index();
}

std::string TPlainMemoText::Text() const { return std::string(FBytes.get(), FSize); }

// A break at the very end opens a last, empty line: a, CR LF, b, LF has starts 0, 3 and 5, and the
// scan from 5 stops at once.
void TPlainMemoText::Index() {
  const char *Begin = FBytes.get(), *End = Begin + FSize;
  std::size_t Start = 0;
  for (;;) {
    const std::size_t Break = std::size_t(FindBreak(Begin + Start, End) - Begin);
    FLongest = std::max(FLongest, Break - Start);
    if (Break == FSize)
      break;
    Start = PastBreak(Break);
    if (FLineCount++ % Stride == 0)
      FCheckpoints.push_back(Start);
  }
}

std::size_t TPlainMemoText::PastBreak(std::size_t Offset) const {
  return Offset + (FBytes[Offset] == '\r' && Offset + 1 < FSize && FBytes[Offset + 1] == '\n' ? 2 : 1);
}

std::size_t TPlainMemoText::LineEndFrom(std::size_t Start) const {
  return std::size_t(FindBreak(FBytes.get() + Start, FBytes.get() + FSize) - FBytes.get());
}

std::size_t TPlainMemoText::LineStart(std::size_t Line) const {
  Line = std::min(Line, FLineCount - 1);
  std::size_t At = Line / Stride * Stride;
  std::size_t Start = At == 0 ? 0 : FCheckpoints[At / Stride - 1];
  if (FCachedLine <= Line && FCachedLine >= At) {
    At = FCachedLine;
    Start = FCachedStart;
  }
  for (; At < Line; ++At)
    Start = PastBreak(LineEndFrom(Start));
  FCachedLine = Line;
  FCachedStart = Start;
  return Start;
}

std::size_t TPlainMemoText::LineLength(std::size_t Line) const {
  const std::size_t Start = LineStart(Line);
  return LineEndFrom(Start) - Start;
}

void TPlainMemoText::Chars(std::size_t Line, std::size_t From, std::size_t Count, char *Out) const {
  std::memcpy(Out, FBytes.get() + LineStart(Line) + From, Count);
}

void Put(const char *Bytes, std::size_t Count, QChar *Out) { FromAnsi(Bytes, Count, Out); }
void Put(const char *Bytes, std::size_t Count, char *Out) { std::memcpy(Out, Bytes, Count); }

template <typename Char>
Char *TPlainMemoText::WriteSpan(std::size_t Begin, std::size_t End, Char *Out) const {
  for (std::size_t At = Begin; At < End;) {
    const std::size_t Break = std::min(End, LineEndFrom(At));
    Put(FBytes.get() + At, Break - At, Out);
    Out += Break - At;
    if (Break == End)
      break;
    *Out++ = '\n';
    At = PastBreak(Break);
  }
  return Out;
}

template <typename Text> Text TPlainMemoText::SpanAs(TTextPos From, TTextPos To) const {
  const std::size_t Begin = LineStart(From.Line) + From.Column;
  const std::size_t End = LineStart(To.Line) + To.Column;
  // The size is an upper bound, since CR LF takes two bytes but is written as one LF: a, CR LF, b
  // reserves 4 and fills 3. The truncation drops the unwritten rest.
  Text Span(qsizetype(End - Begin), Qt::Uninitialized);
  Span.truncate(WriteSpan(Begin, End, Span.data()) - Span.constData());
  return Span;
}

QString TPlainMemoText::Span(TTextPos From, TTextPos To) const { return SpanAs<QString>(From, To); }

QByteArray TPlainMemoText::AnsiSpan(TTextPos From, TTextPos To) const { return SpanAs<QByteArray>(From, To); }

} // namespace vcl
