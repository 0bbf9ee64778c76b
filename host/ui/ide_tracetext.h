// The call trace as the trace window shows it, made into text only where it
// is looked at: a line is formatted when it is drawn, copied or read, so that
// opening the window on a long trace costs what opening it on a short one
// does. The records of lines the tracer may let go of before the next look
// are copied beforehand (a few dozen bytes each, far less than their text),
// so that the window keeps every line it was shown.
#pragma once

#include "ide_trace.h"
#include "vcl_memotext.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ide {

class TTraceText final : public vcl::TMemoText {
public:
  // From the tracer's first kept line to its last.
  explicit TTraceText(const TTracer &Tracer);

  enum class TChange { Same, Grew, Lost };
  // Takes in the lines recorded since the last look. Lost: the trace was
  // cleared, or lines went before they were taken in; the text no longer
  // follows the trace and a new one is to be made.
  TChange Update();

  std::size_t LineCount() const override;
  std::size_t LineLength(std::size_t Line) const override { return LineText(Line).size(); }
  void Chars(std::size_t Line, std::size_t From, std::size_t Count, char *Out) const override;
  // The longest line formatted so far: the view's width grows as longer
  // lines come into view.
  std::size_t LongestLine() const override { return FLongest; }
  std::string Text() const override;
  void WholeText(const std::function<void(const char *Piece, std::size_t Size)> &Take) const override;
  QString Span(vcl::TTextPos From, vcl::TTextPos To) const override;
  QByteArray AnsiSpan(vcl::TTextPos From, vcl::TTextPos To) const override;

private:
  std::string_view LineText(std::size_t Line) const;
  void Keep(std::string_view Record);
  // Every line from From to To, a line feed (or Break) between two.
  template <typename Take>
  void Walk(vcl::TTextPos From, vcl::TTextPos To, std::string_view Break, Take &&Piece) const;

  const TTracer &FTracer;
  std::uint64_t FBase;       // the trace's number of the first line
  std::uint64_t FEnd;        // one past the trace's number of the last line
  std::uint64_t FGeneration; // the tracer's when the text last took its lines in
  std::uint64_t FBytes;      // the tracer's bytes of records then
  // The records of the first lines, copied into blocks that never move, so
  // that keeping more never copies what was kept.
  std::vector<std::unique_ptr<char[]>> FBlocks;
  char *FBlockNext = nullptr;
  std::size_t FBlockRoom = 0;
  std::deque<std::string_view> FKept;
  // The lines formatted last, by the trace's number: what a screen shows,
  // drawn and hit-tested many times over.
  struct TSlot {
    std::uint64_t Number = ~std::uint64_t(0);
    std::string Text;
  };
  mutable std::vector<TSlot> FFormatted;
  mutable std::size_t FLongest = 0;
};

} // namespace ide
