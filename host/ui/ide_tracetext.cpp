#include "ide_tracetext.h"

#include "vcl_cp1252.h"

#include <algorithm>
#include <cstring>

namespace ide {

namespace {

// A few screens of lines.
constexpr std::size_t Formatted = 512;
// Records are copied ahead of the tracer by four times what it grew since
// the last look, and by at least this many lines and bytes: a burst of calls
// larger than that between two looks (a quarter of a second apart) costs the
// lines it pushed out, and the text starts again from what the tracer kept.
constexpr std::uint64_t AheadLines = 16384;
constexpr std::uint64_t AheadBytes = TTracer::ArenaBytes / 16;
constexpr std::size_t BlockBytes = std::size_t(1) << 20;

} // namespace

TTraceText::TTraceText(const TTracer &Tracer)
    : FTracer(Tracer), FBase(Tracer.First()), FEnd(Tracer.End()), FGeneration(Tracer.Generation()),
      FBytes(Tracer.BytesRecorded()), FFormatted(Formatted) {
  // What the tracer holds now is no growth: only the records nearest to
  // going are copied.
  Update();
}

TTraceText::TChange TTraceText::Update() {
  const std::uint64_t End = FTracer.End(), Generation = FTracer.Generation();
  std::uint64_t Copied = FBase + FKept.size();
  if (End < FEnd || Generation - FGeneration != End - FEnd || Copied < FTracer.First())
    return TChange::Lost;
  const std::uint64_t Grown = End - FEnd, GrownBytes = FTracer.BytesRecorded() - FBytes;
  FEnd = End;
  FGeneration = Generation;
  FBytes = FTracer.BytesRecorded();
  const std::uint64_t Leaving =
      FTracer.FirstAfter(std::max(AheadLines, 4 * Grown), std::max(AheadBytes, 4 * GrownBytes));
  for (; Copied < Leaving; ++Copied)
    Keep(FTracer.Record(Copied));
  return Grown ? TChange::Grew : TChange::Same;
}

void TTraceText::Keep(std::string_view Record) {
  if (FBlockRoom < Record.size()) {
    FBlockRoom = std::max(BlockBytes, Record.size());
    FBlocks.push_back(std::make_unique_for_overwrite<char[]>(FBlockRoom));
    FBlockNext = FBlocks.back().get();
  }
  std::memcpy(FBlockNext, Record.data(), Record.size());
  FKept.emplace_back(FBlockNext, Record.size());
  FBlockNext += Record.size();
  FBlockRoom -= Record.size();
}

std::size_t TTraceText::LineCount() const { return std::max<std::size_t>(1, std::size_t(FEnd - FBase)); }

std::string_view TTraceText::LineText(std::size_t Line) const {
  const std::uint64_t Number = FBase + Line;
  const bool Copied = Line < FKept.size();
  if (Number >= FEnd || (!Copied && Number < FTracer.First()))
    return {};
  TSlot &Slot = FFormatted[Number % FFormatted.size()];
  if (Slot.Number != Number) {
    Slot.Number = Number;
    Slot.Text.clear();
    if (Copied) {
      TTracer::FormatRecord(FKept[Line], Slot.Text);
    } else {
      Slot.Text = FTracer.Line(Number);
    }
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
