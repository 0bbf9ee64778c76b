// A text that grows at its end, as a log does: the bytes of every line one
// after another in one buffer, and where each line starts. Adding a line
// costs the same whatever the text holds; any line is found at once; an edit
// elsewhere moves only what lies after it.
#pragma once

#include "vcl_memotext.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace vcl {

class TLineStore final : public TMemoText {
public:
  // CR LF, a lone LF and a lone CR each end a line.
  explicit TLineStore(std::string_view Text = {});

  // As the library's Lines.Add: Line goes into the last line when that is
  // empty (an empty text, or one that ends in a line break), else after it.
  void Add(std::string_view Line);
  // Line (without breaks) after the last line, whatever that holds.
  void AddAfter(std::string_view Line);
  // Puts Text (which may hold line breaks) in place of [From, To), both
  // inside the text and From <= To; answers where the new text ends.
  TTextPos Replace(TTextPos From, TTextPos To, std::string_view Text);
  void Clear();

  std::size_t LineCount() const override { return FStarts.size(); }
  std::size_t LineLength(std::size_t Line) const override { return LineEnd(Line) - FStarts[Line]; }
  void Chars(std::size_t Line, std::size_t From, std::size_t Count, char *Out) const override;
  std::string_view LineText(std::size_t Line) const {
    return std::string_view(FBytes).substr(FStarts[Line], LineLength(Line));
  }
  // The longest a line has been since the text was last set or cleared: an
  // edit that shortens it leaves a little more room to scroll, and finding
  // the new longest would look at every line.
  std::size_t LongestLine() const override { return FLongest; }
  // The lines with the platform's line break, CR LF, between two.
  std::string Text() const override;
  void WholeText(const std::function<void(const char *Piece, std::size_t Size)> &Take) const override;
  QString Span(TTextPos From, TTextPos To) const override;
  QByteArray AnsiSpan(TTextPos From, TTextPos To) const override;
  bool IsAscii() const override { return !FHighBytes; }

private:
  std::size_t LineEnd(std::size_t Line) const {
    return Line + 1 < FStarts.size() ? FStarts[Line + 1] : FBytes.size();
  }
  std::size_t Offset(TTextPos At) const { return FStarts[At.Line] + At.Column; }
  void Noted(std::string_view Bytes);
  void AppendToLast(std::string_view Bytes);
  template <typename Out> Out SpanOf(TTextPos From, TTextPos To) const;

  std::string FBytes;                  // the lines, without their breaks
  std::vector<std::size_t> FStarts{0}; // never empty: an empty text is one empty line
  std::size_t FLongest = 0;
  bool FHighBytes = false;
};

} // namespace vcl
