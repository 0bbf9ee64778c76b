#include "vcl_memotext.h"

#include "vcl_cp1252.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

namespace vcl {

namespace {

constexpr std::uint64_t Ones = 0x0101010101010101ULL;
constexpr std::uint64_t Highs = 0x8080808080808080ULL;

// A mark on the lowest zero byte of V (the marks above it may be false).
std::uint64_t ZeroBytes(std::uint64_t V) { return (V - Ones) & ~V & Highs; }

// The first CR or LF in [P, End), or End. Eight bytes a step: source lines
// are short, and a byte at a time would cost more than the rest of the index.
const char *FindBreak(const char *P, const char *End) {
  if constexpr (std::endian::native == std::endian::little) {
    for (; End - P >= 8; P += 8) {
      std::uint64_t W;
      std::memcpy(&W, P, 8);
      if (const std::uint64_t M = ZeroBytes(W ^ (Ones * '\n')) | ZeroBytes(W ^ (Ones * '\r')))
        return P + std::countr_zero(M) / 8;
    }
  }
  for (; P != End; ++P)
    if (*P == '\n' || *P == '\r')
      return P;
  return End;
}

} // namespace

TTextPos TMemoText::End() const {
  const std::size_t Last = LineCount() - 1;
  return {Last, LineLength(Last)};
}

TPlainMemoText::TPlainMemoText(std::string Bytes) : FBytes(std::move(Bytes)) {
  const char *Begin = FBytes.data(), *End = Begin + FBytes.size();
  std::size_t Start = 0;
  for (;;) {
    const std::size_t Break = std::size_t(FindBreak(Begin + Start, End) - Begin);
    FLongest = std::max(FLongest, Break - Start);
    if (Break == FBytes.size())
      break;
    Start = PastBreak(Break);
    if (FLineCount++ % Stride == 0)
      FCheckpoints.push_back(Start);
  }
}

std::size_t TPlainMemoText::PastBreak(std::size_t Offset) const {
  return Offset +
         (FBytes[Offset] == '\r' && Offset + 1 < FBytes.size() && FBytes[Offset + 1] == '\n' ? 2 : 1);
}

std::size_t TPlainMemoText::LineEndFrom(std::size_t Start) const {
  return std::size_t(FindBreak(FBytes.data() + Start, FBytes.data() + FBytes.size()) - FBytes.data());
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
  std::memcpy(Out, FBytes.data() + LineStart(Line) + From, Count);
}

QString TPlainMemoText::Span(TTextPos From, TTextPos To) const {
  const std::size_t Begin = LineStart(From.Line) + From.Column;
  const std::size_t End = LineStart(To.Line) + To.Column;
  QString Text(qsizetype(End - Begin), Qt::Uninitialized);
  QChar *Out = Text.data();
  for (std::size_t At = Begin; At < End;) {
    const std::size_t Break = std::min(End, LineEndFrom(At));
    FromAnsi(FBytes.data() + At, Break - At, Out);
    Out += Break - At;
    if (Break == End)
      break;
    *Out++ = u'\n';
    At = PastBreak(Break);
  }
  Text.truncate(Out - Text.constData());
  return Text;
}

} // namespace vcl
