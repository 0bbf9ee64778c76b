// The text a large read-only memo shows, as lines of 8-bit characters. The
// memo asks only for the characters of the lines it draws; the whole text is
// made only when someone reads it.
#pragma once

#include <QByteArray>
#include <QString>

#include <compare>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vcl {

// A place in a text: a line and a column (characters from the line's start).
struct TTextPos {
  std::size_t Line = 0;
  std::size_t Column = 0;
  auto operator<=>(const TTextPos &) const = default;
};

// The first CR or LF in [From, End), or End.
const char *FindBreak(const char *From, const char *End);

class TMemoText {
public:
  virtual ~TMemoText() = default;
  // At least 1: an empty text is one empty line, and a text that ends in a
  // line break ends in an empty line.
  virtual std::size_t LineCount() const = 0;
  virtual std::size_t LineLength(std::size_t Line) const = 0;
  // Count characters of Line from column From; the range lies inside the line.
  virtual void Chars(std::size_t Line, std::size_t From, std::size_t Count, char *Out) const = 0;
  virtual std::size_t LongestLine() const = 0;
  // The whole text as it was given, its line breaks as they stand.
  virtual std::string Text() const = 0;
  // The same text handed to Take in pieces, in order, so that a reader that
  // only looks at it never has it made whole.
  virtual void WholeText(const std::function<void(const char *Piece, std::size_t Size)> &Take) const {
    const std::string Whole = Text();
    Take(Whole.data(), Whole.size());
  }
  // From From to To (From <= To, both inside the text), one line feed for
  // each line break, as the widgets' plain text has it.
  virtual QString Span(TTextPos From, TTextPos To) const = 0;
  // The same in 8-bit characters, half the size.
  virtual QByteArray AnsiSpan(TTextPos From, TTextPos To) const = 0;
  // Every character is below 0x80, so that the 8-bit text is its own UTF-8;
  // false when not known.
  virtual bool IsAscii() const { return false; }

  // The end of the last line.
  TTextPos End() const;
  // The whole text with line feeds.
  QString PlainText() const { return Span({}, End()); }
};

// A text kept as its bytes. CR LF, a lone LF and a lone CR each end a line.
// Only every 64th line's start is kept; the others are found from the
// nearest one before, so the index costs an eighth of a byte a line.
class TPlainMemoText final : public TMemoText {
public:
  explicit TPlainMemoText(const std::string &Bytes = {});
  // Takes over Size bytes at Bytes, which may be a larger block.
  TPlainMemoText(std::unique_ptr<char[]> Bytes, std::size_t Size);

  std::size_t LineCount() const override { return FLineCount; }
  std::size_t LineLength(std::size_t Line) const override;
  void Chars(std::size_t Line, std::size_t From, std::size_t Count, char *Out) const override;
  std::size_t LongestLine() const override { return FLongest; }
  std::string Text() const override;
  void WholeText(const std::function<void(const char *Piece, std::size_t Size)> &Take) const override {
    Take(FBytes.get(), FSize);
  }
  QString Span(TTextPos From, TTextPos To) const override;
  QByteArray AnsiSpan(TTextPos From, TTextPos To) const override;

  // The offset of the line's first byte.
  std::size_t LineStart(std::size_t Line) const;

private:
  static constexpr std::size_t Stride = 64;
  // The end of the line that starts at Start: the offset of its break, or of
  // the end of the text.
  std::size_t LineEndFrom(std::size_t Start) const;
  // The offset just past the break at Offset.
  std::size_t PastBreak(std::size_t Offset) const;
  // From Begin to End with a line feed for each break, at Out; the end.
  template <typename Char> Char *WriteSpan(std::size_t Begin, std::size_t End, Char *Out) const;
  // The same span as a QString or as a QByteArray of the bytes.
  template <typename Text> Text SpanAs(TTextPos From, TTextPos To) const;
  void Index();
  std::unique_ptr<char[]> FBytes;
  std::size_t FSize;
  std::vector<std::size_t> FCheckpoints;
  std::size_t FLineCount = 1;
  std::size_t FLongest = 0;
  // The last line looked up, so that walking down the lines a screen at a
  // time does not start again from a checkpoint for each.
  mutable std::size_t FCachedLine = 0;
  mutable std::size_t FCachedStart = 0;
};

} // namespace vcl
