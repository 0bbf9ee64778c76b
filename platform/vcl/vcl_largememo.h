// A read-only memo for texts of any size: it keeps the text as a compact
// model (TMemoText) and draws only the rows that are in view, so that showing,
// scrolling to any line, selecting and copying cost the same for a kilobyte
// as for a quarter of a gigabyte. The whole text is made only when it is read.
#pragma once

#include "vcl_memotext.h"

#include <QAbstractScrollArea>
#include <QFont>
#include <QString>

#include <array>
#include <cstddef>
#include <memory>
#include <string>
#include <utility>

namespace vcl {

class TLargeMemo : public QAbstractScrollArea {
  Q_OBJECT
  // Long lines wrap at the memo's width, at a blank where there is one; off,
  // they run on under the horizontal scroll bar. On by default, as a memo's.
  Q_PROPERTY(bool wordWrap READ WordWrap WRITE SetWordWrap)
public:
  explicit TLargeMemo(QWidget *Parent = nullptr);
  ~TLargeMemo() override;

  // Replaces the whole text; the view goes back to the top, nothing selected.
  void SetText(std::string Bytes);
  void SetText(std::unique_ptr<TMemoText> Text);
  const TMemoText &Lines() const { return *FText; }
  // The whole text as it was given.
  std::string Text() const { return FText->Text(); }
  // The whole text with one line feed for each line break.
  QString PlainText() const { return FText->PlainText(); }

  bool WordWrap() const { return FWordWrap; }
  void SetWordWrap(bool On);

  // Where the first row in view starts.
  TTextPos Top() const { return FTop; }
  // Brings Line to the top, or as near as the end of the text allows.
  void ScrollToLine(std::size_t Line);
  // Shows the last rows, as Ctrl+End does.
  void ScrollToEnd() { SetTop(FMaxTop); }
  // Whether the last row is in view.
  bool AtEnd() const { return FTop >= FMaxTop; }
  // The text grew at its end, in place: the view takes in the new rows
  // without walking the old ones, and keeps showing the end if it did.
  void TextAppended();
  // Rows down (positive) or up, as the wheel and the arrow keys do.
  void ScrollRows(long long Rows);
  // How many whole rows the view shows.
  int VisibleRows() const;

  void Select(TTextPos Anchor, TTextPos Cursor);
  void SelectAll();
  bool HasSelection() const { return FAnchor != FCursor; }
  TTextPos SelectionStart() const { return std::min(FAnchor, FCursor); }
  TTextPos SelectionEnd() const { return std::max(FAnchor, FCursor); }
  QString SelectedText() const;
  // Puts the selection on the clipboard; nothing when nothing is selected.
  void CopySelection() const;

  // The place of the character boundary nearest to Point, in the viewport's
  // coordinates.
  TTextPos PosAt(QPoint Point) const;

protected:
  // One row on screen: columns [Start, End) of Line.
  struct TRow {
    std::size_t Line, Start, End;
  };
  TMemoText &MutableLines() { return *FText; }
  TTextPos Anchor() const { return FAnchor; }
  TTextPos Cursor() const { return FCursor; }
  TRow RowAt(TTextPos Start) const;
  // The start of the row after Row's, or Row's own start at the end of the text.
  TTextPos NextRow(const TRow &Row) const;
  TTextPos PreviousRow(TTextPos Start) const;
  // The start of the row of Line that holds Column.
  std::size_t RowStartOf(std::size_t Line, std::size_t Column) const;
  // The furthest top that still fills the view, and the scroll bars' ranges.
  void UpdateLayout();
  // The first without the second.
  void ComputeLayout();
  void SyncScrollBars();
  void SetTop(TTextPos Top);
  // From the row's left edge to Column's left edge.
  float ColumnX(const TRow &Row, std::size_t Column) const;
  // The column of Row whose character boundary is nearest PixelX.
  std::size_t ColumnAtX(const TRow &Row, float PixelX) const;
  // Where in the viewport Row's left edge is drawn.
  float RowLeft() const;
  int LineHeight() const { return FLineHeight; }
  static constexpr int Margin = 4;
  // Letters, digits and the underscore: what a double click selects.
  static bool IsWordChar(unsigned char Byte);

  void paintEvent(QPaintEvent *Event) override;
  bool viewportEvent(QEvent *Event) override;
  void changeEvent(QEvent *Event) override;
  void scrollContentsBy(int Dx, int Dy) override;
  void wheelEvent(QWheelEvent *Event) override;
  void keyPressEvent(QKeyEvent *Event) override;
  void mousePressEvent(QMouseEvent *Event) override;
  void mouseMoveEvent(QMouseEvent *Event) override;
  void mouseDoubleClickEvent(QMouseEvent *Event) override;

private:
  class TCharReader;

  void MeasureFont();
  // The end of the row of Line that starts at Start.
  std::size_t RowEnd(std::size_t Line, std::size_t Start) const;
  void SyncScrollBar();
  float Advance(unsigned char Byte, float PixelX) const;
  int TextWidth() const;
  void DrawRow(class QPainter &Painter, const TRow &Row, int RowTop) const;
  // Columns [Start, End) of Line that the selection covers, clipped to it.
  std::pair<std::size_t, std::size_t> SelectedColumns(std::size_t Line) const;

  std::unique_ptr<TMemoText> FText;
  bool FWordWrap = true;
  TTextPos FTop, FMaxTop;
  TTextPos FAnchor, FCursor;
  QFont FPaintFont;
  std::array<float, 256> FWidths{};
  float FWidest = 1;
  float FTabStop = 80;
  int FLineHeight = 1, FAscent = 1;
  bool FSyncing = false;
  bool FBarsPending = false; // the bars are to follow the text when events are next handled
};

} // namespace vcl
