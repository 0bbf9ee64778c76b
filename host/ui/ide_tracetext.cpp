#include "ide_tracetext.h"

#include "vcl_cp1252.h"

#include <algorithm>
#include <cstring>

namespace ide {

namespace {

// A few screens of lines.
constexpr std::size_t Formatted = 512;
// Lines taken into the store at one look at least, and as many again as the
// trace grew since the last: enough to stay ahead of any steady stream of
// calls, few enough that no look is long.
constexpr std::uint64_t KeptAtOneLook = 4096;

} // namespace

TTraceText::TTraceText(const TTracer &Tracer)
    : FTracer(Tracer), FBase(Tracer.First()), FEnd(FBase),
      FGeneration(Tracer.Generation() - (Tracer.End() - FBase)), FFormatted(Formatted) {
  Update();
}

TTraceText::TChange TTraceText::Update() {
  const std::uint64_t End = FTracer.End(), Generation = FTracer.Generation();
  if (End < FEnd || Generation - FGeneration != End - FEnd || FBase + FKeptCount < FTracer.First())
    return TChange::Lost;
  const std::uint64_t Grown = End - FEnd;
  FEnd = End;
  FGeneration = Generation;
  // The lines that half a trace more of calls would take away.
  const std::uint64_t Leaving = FTracer.FirstAfter(TTracer::Kept / 2, TTracer::ArenaBytes / 2);
  const std::uint64_t Until = std::min(Leaving, FBase + FKeptCount + std::max(KeptAtOneLook, 2 * Grown));
  for (std::uint64_t Number = FBase + FKeptCount; Number < Until; ++Number, ++FKeptCount) {
    const std::string Line = FTracer.Line(Number);
    if (FKeptCount == 0)
      FKept.Add(Line);
    else
      FKept.AddAfter(Line);
  }
  return Grown ? TChange::Grew : TChange::Same;
}

std::size_t TTraceText::LineCount() const { return std::max<std::size_t>(1, std::size_t(FEnd - FBase)); }

std::size_t TTraceText::LongestLine() const { return std::max(FLongest, FKept.LongestLine()); }

std::string_view TTraceText::LineText(std::size_t Line) const {
  if (Line < FKeptCount)
    return FKept.LineText(Line);
  const std::uint64_t Number = FBase + Line;
  if (Number >= FEnd || Number < FTracer.First())
    return {};
  TSlot &Slot = FFormatted[Number % FFormatted.size()];
  if (Slot.Number != Number) {
    Slot.Number = Number;
    Slot.Text = FTracer.Line(Number);
    FLongest = std::max(FLongest, Slot.Text.size());
  }
  return Slot.Text;
}

void TTraceText::Chars(std::size_t Line, std::size_t From, std::size_t Count, char *Out) const {
  std::memcpy(Out, LineText(Line).data() + From, Count);
}

template <typename Take>
void TTraceText::Walk(vcl::TTextPos From, vcl::TTextPos To, std::string_view Break, Take &&Piece) const {
  for (std::size_t Line = From.Line; Line <= To.Line; ++Line) {
    const std::string_view Text = LineText(Line);
    const std::size_t Begin = Line == From.Line ? From.Column : 0;
    const std::size_t Stop = Line == To.Line ? To.Column : Text.size();
    Piece(Text.substr(Begin, Stop - Begin));
    if (Line != To.Line)
      Piece(Break);
  }
}

std::string TTraceText::Text() const {
  std::string Out;
  WholeText([&Out](const char *Piece, std::size_t Size) { Out.append(Piece, Size); });
  return Out;
}

void TTraceText::WholeText(const std::function<void(const char *Piece, std::size_t Size)> &Take) const {
  Walk({}, End(), "\r\n", [&Take](std::string_view Piece) { Take(Piece.data(), Piece.size()); });
}

QString TTraceText::Span(vcl::TTextPos From, vcl::TTextPos To) const {
  QString Out;
  Walk(From, To, "\n", [&Out](std::string_view Piece) { Out += vcl::FromAnsi(std::string(Piece)); });
  return Out;
}

QByteArray TTraceText::AnsiSpan(vcl::TTextPos From, vcl::TTextPos To) const {
  QByteArray Out;
  Walk(From, To, "\n", [&Out](std::string_view Piece) { Out.append(Piece.data(), qsizetype(Piece.size())); });
  return Out;
}

} // namespace ide
