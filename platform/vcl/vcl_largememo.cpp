/*
 * Lays out, paints, scrolls and selects text that stays inside a TMemoText, working out wrapped
 * rows on demand instead of storing them. FTop is the start of the first row in view and is kept
 * from passing FMaxTop, which the layout derives from text, font and viewport. Painting and hit
 * testing both step down from FTop with RowAt and NextRow, and share Advance so that they agree on
 * widths. A change of text, font, wrapping or size has to run the layout again. The vertical
 * scroll bar counts lines, not wrapped rows.
 */
#include "vcl_largememo.h"

#include "vcl_cp1252.h"

#include <QClipboard>
#include <QEvent>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

namespace vcl {

namespace {

// The largest possible column: "no blank seen yet" in RowEnd, and "to the end of the line and
// beyond" in SelectedColumns.
constexpr std::size_t NoColumn = std::size_t(-1);

int ClampToInt(std::size_t Count) { return int(std::min<std::size_t>(Count, INT_MAX)); }

// Eight bytes a step: a copy of everything looks at every byte.
bool IsAscii(const char *Bytes, std::size_t Size) {
  // Collects the bits of all bytes, so one byte of 0x80 or more leaves a top bit set. The tail
  // bytes land in the lowest byte, which the mask covers too.
  std::uint64_t High = 0;
  std::size_t At = 0;
  for (; At + 8 <= Size; At += 8) {
    std::uint64_t Word;
    std::memcpy(&Word, Bytes + At, 8);
    High |= Word;
  }
  for (; At < Size; ++At)
    High |= static_cast<unsigned char>(Bytes[At]);
  return (High & 0x8080808080808080ULL) == 0;
}

} // namespace

// The characters of one stretch of a line, fetched from the model a chunk at a
// time, so that a line of any length is walked in constant memory.
class TLargeMemo::TCharReader {
public:
  // To must not pass the end of the line. The reader keeps a reference, so the text has to outlive
  // it and stay unchanged while it is read.
  TCharReader(const TMemoText &Text, std::size_t Line, std::size_t From, std::size_t To)
      : FText(Text), FLine(Line), FNext(From), FTo(To) {}
  bool Next(unsigned char &Byte) {
    // Both are 0 at first, so the first call fetches a chunk just as an exhausted buffer does.
    if (FAt == FHave) {
      if (FNext >= FTo)
        return false;
      FHave = std::min(FBuffer.size(), FTo - FNext);
      FText.Chars(FLine, FNext, FHave, FBuffer.data());
      FNext += FHave;
      FAt = 0;
    }
    Byte = static_cast<unsigned char>(FBuffer[FAt++]);
    return true;
  }

private:
  const TMemoText &FText;
  std::size_t FLine, FNext, FTo;
  std::array<char, 512> FBuffer;
  std::size_t FAt = 0, FHave = 0;
};

bool TLargeMemo::IsWordChar(unsigned char Byte) {
  // Setting bit 0x20 folds capitals onto small letters: 'A', 0x41, becomes 0x61. From 0xC0 up
  // Windows-1252 holds its accented letters.
  return Byte == '_' || (Byte >= '0' && Byte <= '9') || ((Byte | 0x20) >= 'a' && (Byte | 0x20) <= 'z') ||
         Byte >= 0xC0;
}

TLargeMemo::TLargeMemo(QWidget *Parent)
    : QAbstractScrollArea(Parent), FText(std::make_unique<TPlainMemoText>()) {
  viewport()->setBackgroundRole(QPalette::Base);
  viewport()->setAutoFillBackground(true);
  viewport()->setCursor(Qt::IBeamCursor);
  setFocusPolicy(Qt::StrongFocus);
  MeasureFont();
}

TLargeMemo::~TLargeMemo() = default;

void TLargeMemo::SetText(std::string Bytes) { SetText(std::make_unique<TPlainMemoText>(std::move(Bytes))); }

void TLargeMemo::SetText(std::unique_ptr<TMemoText> Text) {
  // Null stands for an empty text, so FText can be used everywhere without a check.
  FText = Text ? std::move(Text) : std::make_unique<TPlainMemoText>();
  // Has to come before the layout, which looks up FTop's line in the new text; the old position
  // may lie past its end.
  FTop = FAnchor = FCursor = {};
  horizontalScrollBar()->setValue(0);
  UpdateLayout();
  viewport()->update();
}

void TLargeMemo::SetWordWrap(bool On) {
  if (On == FWordWrap)
    return;
  FWordWrap = On;
  // Without wrapping every row starts at column 0, and the layout adjusts the column only when
  // wrapping is on.
  FTop.Column = 0;
  UpdateLayout();
  viewport()->update();
}

void TLargeMemo::MeasureFont() {
  // Without kerning a row is as wide as the sum of its characters, which is
  // what wrapping, hit testing and drawing all reckon with.
  FPaintFont = font();
  FPaintFont.setKerning(false);
  const QFontMetricsF Metrics(FPaintFont);
  FWidest = 1;
  for (int Code = 0; Code < 256; ++Code) {
    const char Byte = char(Code);
    QChar Char;
    FromAnsi(&Byte, 1, &Char);
    FWidths[std::size_t(Code)] = float(Metrics.horizontalAdvance(Char));
    // Control characters keep their measured width but don't count towards the widest, which sizes
    // the horizontal scroll range.
    if (Code >= 0x20)
      FWidest = std::max(FWidest, FWidths[std::size_t(Code)]);
  }
  FTabStop = 80;
  // At least 1, because row counts are found by dividing by it.
  FLineHeight = std::max(1, int(std::ceil(Metrics.height())));
  FAscent = int(std::ceil(Metrics.ascent()));
}

float TLargeMemo::Advance(unsigned char Byte, float PixelX) const {
  if (Byte != '\t')
    return FWidths[Byte];
  // A tab reaches to the next multiple of FTabStop, measured from the row's left edge: with stops
  // of 80, a tab at 100 is 60 wide, and one at exactly 80 is a full 80.
  return FTabStop * (std::floor(PixelX / FTabStop) + 1) - PixelX;
}

// A row cut off at the bottom doesn't count. The result is at least 1 even in a tiny viewport, so
// paging moves and the layout has a row to fill.
int TLargeMemo::VisibleRows() const { return std::max(1, (viewport()->height() - 2 * Margin) / FLineHeight); }

int TLargeMemo::TextWidth() const {
  // An estimate that spares measuring any line: 1000 characters at 7 pixels give 7008 with the
  // margins. Reckoned in double so that a huge product can be capped before it becomes an int.
  const double Width = std::ceil(double(FText->LongestLine()) * FWidest) + 2 * Margin;
  return Width >= INT_MAX ? INT_MAX : int(Width);
}

// Fills the row greedily. With room for four equal characters, "ab cde" breaks when 'd' doesn't
// fit, and the row ends at 3, after the blank; without a blank it would end at the 'd' itself.
std::size_t TLargeMemo::RowEnd(std::size_t Line, std::size_t Start) const {
  const std::size_t Length = FText->LineLength(Line);
  if (!FWordWrap)
    return Length;
  const float Room = float(std::max(1, viewport()->width() - 2 * Margin));
  float PixelX = 0;
  std::size_t AfterBlank = NoColumn;
  TCharReader Reader(*FText, Line, Start, Length);
  unsigned char Byte;
  for (std::size_t Column = Start; Reader.Next(Byte); ++Column) {
    // Blanks may hang past the edge; the row breaks after them.
    if (Byte == ' ' || Byte == '\t') {
      PixelX += Advance(Byte, PixelX);
      AfterBlank = Column + 1;
      continue;
    }
    // Column > Start gives each row at least one character however narrow the view is; the loops
    // that step from row to row would otherwise stand still.
    if (PixelX + FWidths[Byte] > Room && Column > Start)
      return AfterBlank != NoColumn ? AfterBlank : Column;
    PixelX += FWidths[Byte];
  }
  return Length;
}

TLargeMemo::TRow TLargeMemo::RowAt(TTextPos Start) const {
  return {Start.Line, Start.Column, RowEnd(Start.Line, Start.Column)};
}

// Returning the row's own start marks the end of the text; PosAt and paintEvent test for exactly
// that.
TTextPos TLargeMemo::NextRow(const TRow &Row) const {
  if (Row.End < FText->LineLength(Row.Line))
    return {Row.Line, Row.End};
  if (Row.Line + 1 < FText->LineCount())
    return {Row.Line + 1, 0};
  return {Row.Line, Row.Start};
}

// Breaks depend on what comes before them, so the rows are walked from the start of the line. With
// rows [0, 40) and [40, 75), column 40 gives 40, and so does 75, the end of the line.
std::size_t TLargeMemo::RowStartOf(std::size_t Line, std::size_t Column) const {
  const std::size_t Length = FText->LineLength(Line);
  std::size_t Start = 0;
  for (;;) {
    const std::size_t End = RowEnd(Line, Start);
    if (Column < End || End >= Length)
      return Start;
    Start = End;
  }
}

TTextPos TLargeMemo::PreviousRow(TTextPos Start) const {
  // The character just before a row's start belongs to the row above, so its column finds that
  // row. At the very start of the text the position comes back unchanged.
  if (Start.Column > 0)
    return {Start.Line, RowStartOf(Start.Line, Start.Column - 1)};
  if (Start.Line == 0)
    return Start;
  return {Start.Line - 1, RowStartOf(Start.Line - 1, FText->LineLength(Start.Line - 1))};
}

void TLargeMemo::UpdateLayout() {
  ComputeLayout();
  SyncScrollBars();
}

void TLargeMemo::ComputeLayout() {
  const std::size_t Rows = std::size_t(VisibleRows());
  const std::size_t Count = FText->LineCount();
  if (!FWordWrap) {
    FMaxTop = {Count > Rows ? Count - Rows : 0, 0};
  } else {
    // From the end up, until the rows fill the view: the wrapped height of
    // the rest of the text is never needed.
    FMaxTop = {};
    // Rows still to be filled. If 10 are needed and the last line has 4, 6 remain; a line of 9
    // rows above it then gives Starts[3], its last 6 rows. If the lines run out first, FMaxTop
    // stays at the start.
    std::size_t Need = Rows;
    for (std::size_t Line = Count; Line-- > 0;) {
      std::vector<std::size_t> Starts;
      const std::size_t Length = FText->LineLength(Line);
      std::size_t Start = 0;
      do {
        Starts.push_back(Start);
        Start = RowEnd(Line, Start);
      } while (Start < Length);
      if (Starts.size() >= Need) {
        FMaxTop = {Line, Starts[Starts.size() - Need]};
        break;
      }
      Need -= Starts.size();
    }
    // A new width moves the breaks, so the old top may now lie inside a row; it goes back to the
    // start of the row that holds it.
    FTop.Column = RowStartOf(FTop.Line, FTop.Column);
  }
  FTop = std::min(FTop, FMaxTop);
}

void TLargeMemo::SyncScrollBars() {
  // Clears a pending request as well, so a queued call from TextAppended that comes later finds
  // nothing to do.
  FBarsPending = false;
  // A new range can force the bar to another value, which reaches scrollContentsBy; the flag keeps
  // that from overwriting FTop.
  FSyncing = true;
  verticalScrollBar()->setRange(0, ClampToInt(FMaxTop.Line));
  verticalScrollBar()->setPageStep(VisibleRows());
  verticalScrollBar()->setSingleStep(1);
  const int Room = viewport()->width();
  horizontalScrollBar()->setRange(0, FWordWrap ? 0 : std::max(0, TextWidth() - Room));
  horizontalScrollBar()->setPageStep(std::max(1, Room));
  horizontalScrollBar()->setSingleStep(std::max(1, int(std::ceil(FWidest))));
  FSyncing = false;
  SyncScrollBar();
}

void TLargeMemo::SetTop(TTextPos Top) {
  FTop = std::min(Top, FMaxTop);
  SyncScrollBar();
  viewport()->update();
}

void TLargeMemo::SyncScrollBar() {
  FSyncing = true;
  // Rows of one wrapped line share a bar value, so scrolling among them leaves the bar where it
  // is.
  verticalScrollBar()->setValue(ClampToInt(FTop.Line));
  FSyncing = false;
}

void TLargeMemo::TextAppended() {
  // Asked before the layout, while FMaxTop still describes the text without its new lines;
  // afterwards a view that was at the end would no longer count as being there.
  const bool Following = AtEnd();
  ComputeLayout();
  if (Following)
    FTop = FMaxTop;
  // A scroll area answers each change of a bar's range with an event of its
  // own, queued: lines added a million at a time would queue a million. The
  // bars follow once the adding is over.
  if (!FBarsPending) {
    FBarsPending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
          if (FBarsPending)
            SyncScrollBars();
        },
        Qt::QueuedConnection);
  }
  viewport()->update();
}

void TLargeMemo::ScrollToLine(std::size_t Line) { SetTop({std::min(Line, FText->LineCount() - 1), 0}); }

void TLargeMemo::ScrollRows(long long Rows) {
  TTextPos Top = FTop;
  // Stops at the last top or at the start of the text, so a huge count costs no more than the rows
  // there are.
  for (; Rows > 0 && Top < FMaxTop; --Rows)
    Top = NextRow(RowAt(Top));
  for (; Rows < 0 && Top != TTextPos{}; ++Rows)
    Top = PreviousRow(Top);
  SetTop(Top);
}

void TLargeMemo::Select(TTextPos Anchor, TTextPos Cursor) {
  const TTextPos End = FText->End();
  const auto Clamp = [this, End](TTextPos Pos) {
    // Positions past the end are caught first, so that the line length is asked only for a line
    // that exists. Anchor and cursor keep their order, even when the cursor comes first.
    if (Pos >= End)
      return End;
    Pos.Column = std::min(Pos.Column, FText->LineLength(Pos.Line));
    return Pos;
  };
  FAnchor = Clamp(Anchor);
  FCursor = Clamp(Cursor);
  viewport()->update();
}

void TLargeMemo::SelectAll() { Select({}, FText->End()); }

QString TLargeMemo::SelectedText() const { return FText->Span(SelectionStart(), SelectionEnd()); }

void TLargeMemo::CopySelection() const {
  if (!HasSelection())
    return;
  // As UTF-8, which for the plain ASCII of most large texts is the 8-bit
  // text itself: half the size of the widgets' text, and made as fast.
  QByteArray Bytes = FText->AnsiSpan(SelectionStart(), SelectionEnd());
  auto Data = std::make_unique<QMimeData>();
  // ASCII bytes are valid UTF-8 as they stand; other bytes have to be converted. A text that knows
  // it is ASCII spares the scan.
  if (FText->IsAscii() || IsAscii(Bytes.constData(), std::size_t(Bytes.size())))
    Data->setData("text/plain", Bytes);
  else
    Data->setText(FromAnsi(Bytes.toStdString()));
  // The clipboard takes ownership of the data.
  QGuiApplication::clipboard()->setMimeData(Data.release());
}

std::pair<std::size_t, std::size_t> TLargeMemo::SelectedColumns(std::size_t Line) const {
  const TTextPos Start = SelectionStart(), End = SelectionEnd();
  if (!HasSelection() || Line < Start.Line || Line > End.Line)
    return {0, 0};
  return {Line == Start.Line ? Start.Column : 0, Line == End.Line ? End.Column : NoColumn};
}

TTextPos TLargeMemo::PosAt(QPoint Point) const {
  TRow Row = RowAt(FTop);
  // Counts rows from the top one: with rows 16 high, y = 50 gives (50 - 4) / 16 = 2, the third
  // row. A point below the last row yields the end of the text.
  for (int Down = std::max(0, Point.y() - Margin) / FLineHeight; Down > 0; --Down) {
    const TTextPos Next = NextRow(Row);
    if (Next == TTextPos{Row.Line, Row.Start})
      return {Row.Line, Row.End};
    Row = RowAt(Next);
  }
  return {Row.Line, ColumnAtX(Row, float(Point.x()) - RowLeft())};
}

float TLargeMemo::RowLeft() const { return float(Margin - (FWordWrap ? 0 : horizontalScrollBar()->value())); }

float TLargeMemo::ColumnX(const TRow &Row, std::size_t Column) const {
  float PixelX = 0;
  TCharReader Reader(*FText, Row.Line, Row.Start, std::min(Column, Row.End));
  for (unsigned char Byte; Reader.Next(Byte);)
    PixelX += Advance(Byte, PixelX);
  return PixelX;
}

std::size_t TLargeMemo::ColumnAtX(const TRow &Row, float Target) const {
  float PixelX = 0;
  TCharReader Reader(*FText, Row.Line, Row.Start, Row.End);
  unsigned char Byte;
  for (std::size_t Column = Row.Start; Reader.Next(Byte); ++Column) {
    const float Width = Advance(Byte, PixelX);
    // The middle of a character decides. With characters 8 wide, a target of 11 gives column 1,
    // because the second one's middle is at 12; a target of 12 gives column 2.
    if (PixelX + Width / 2 > Target)
      return Column;
    PixelX += Width;
  }
  return Row.End;
}

// Gathers neighbouring characters with the same selection state into one run, painted with a
// single fill and text call. A tab is a run of its own without text, as only its background may
// need painting.
void TLargeMemo::DrawRow(QPainter &Painter, const TRow &Row, int RowTop) const {
  const float Left = RowLeft();
  const float Right = float(viewport()->width());
  const auto [SelFrom, SelTo] = SelectedColumns(Row.Line);
  const QPalette &Colours = palette();
  QString Run;
  float RunX = 0, RunEnd = 0;
  bool RunSelected = false;
  const auto Flush = [&] {
    if (RunSelected)
      Painter.fillRect(QRectF(RunX, RowTop, RunEnd - RunX, FLineHeight), Colours.color(QPalette::Highlight));
    if (!Run.isEmpty()) {
      Painter.setPen(Colours.color(RunSelected ? QPalette::HighlightedText : QPalette::Text));
      Painter.drawText(QPointF(RunX, RowTop + FAscent), Run);
    }
    Run.clear();
    // The next run starts where this one ended, which places the characters that follow a tab.
    RunX = RunEnd;
  };
  float PixelX = 0;
  TCharReader Reader(*FText, Row.Line, Row.Start, Row.End);
  unsigned char Code;
  bool Started = false;
  for (std::size_t Column = Row.Start; Reader.Next(Code); ++Column) {
    const float Width = Advance(Code, PixelX);
    const float At = Left + PixelX;
    // Added before the checks below, since characters left of the view still push the later ones
    // along.
    PixelX += Width;
    if (At + Width < 0)
      continue;
    if (At > Right)
      break;
    const bool Selected = Column >= SelFrom && Column < SelTo;
    if (!Started || Selected != RunSelected || Code == '\t') {
      if (Started)
        Flush();
      RunX = At;
      RunSelected = Selected;
      Started = true;
    }
    if (Code != '\t') {
      const char Byte = char(Code);
      QChar Shown;
      FromAnsi(&Byte, 1, &Shown);
      Run += Shown;
    }
    RunEnd = At + Width;
    if (Code == '\t')
      Flush();
  }
  if (Started)
    Flush();
}

void TLargeMemo::paintEvent(QPaintEvent *) {
  QPainter Painter(viewport());
  Painter.setFont(FPaintFont);
  TRow Row = RowAt(FTop);
  // Runs to the viewport's bottom edge instead of counting VisibleRows, so that a row only partly
  // in view is drawn too.
  for (int RowTop = Margin; RowTop < viewport()->height(); RowTop += FLineHeight) {
    DrawRow(Painter, Row, RowTop);
    const TTextPos Next = NextRow(Row);
    if (Next == TTextPos{Row.Line, Row.Start})
      break;
    Row = RowAt(Next);
  }
}

bool TLargeMemo::viewportEvent(QEvent *Event) {
  // A new width moves the wrapping and a new height the last top, so the layout is redone before
  // the base class handles the event.
  if (Event->type() == QEvent::Resize)
    UpdateLayout();
  return QAbstractScrollArea::viewportEvent(Event);
}

void TLargeMemo::changeEvent(QEvent *Event) {
  if (Event->type() == QEvent::FontChange) {
    MeasureFont();
    UpdateLayout();
  }
  QAbstractScrollArea::changeEvent(Event);
}

void TLargeMemo::scrollContentsBy(int, int Dy) {
  // A move of the bar by the user; the memo's own moves set the top first.
  if (Dy != 0 && !FSyncing)
    FTop = std::min(TTextPos{std::size_t(verticalScrollBar()->value()), 0}, FMaxTop);
  viewport()->update();
}

void TLargeMemo::wheelEvent(QWheelEvent *Event) {
  // One notch of a usual wheel is 120 and scrolls three rows, up for positive values: 240 gives
  // ScrollRows(-6). Less than a notch goes to the base class.
  const int Steps = Event->angleDelta().y() / 120;
  if (Steps == 0) {
    QAbstractScrollArea::wheelEvent(Event);
    return;
  }
  ScrollRows(-3LL * Steps);
  Event->accept();
}

void TLargeMemo::keyPressEvent(QKeyEvent *Event) {
  if (Event == QKeySequence::SelectAll) {
    SelectAll();
    return;
  }
  if (Event == QKeySequence::Copy) {
    CopySelection();
    return;
  }
  const bool Control = Event->modifiers() & Qt::ControlModifier;
  QScrollBar *Across = horizontalScrollBar();
  // These keys move the view and leave the selection alone. Home and End go sideways, or with Ctrl
  // to the ends of the text.
  switch (Event->key()) {
  case Qt::Key_Up:
    return ScrollRows(-1);
  case Qt::Key_Down:
    return ScrollRows(1);
  case Qt::Key_PageUp:
    return ScrollRows(-VisibleRows());
  case Qt::Key_PageDown:
    return ScrollRows(VisibleRows());
  case Qt::Key_Home:
    return Control ? SetTop({}) : Across->setValue(0);
  case Qt::Key_End:
    return Control ? SetTop(FMaxTop) : Across->setValue(Across->maximum());
  case Qt::Key_Left:
    return Across->triggerAction(QAbstractSlider::SliderSingleStepSub);
  case Qt::Key_Right:
    return Across->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  default:
    QAbstractScrollArea::keyPressEvent(Event);
  }
}

void TLargeMemo::mousePressEvent(QMouseEvent *Event) {
  if (Event->button() != Qt::LeftButton)
    return QAbstractScrollArea::mousePressEvent(Event);
  setFocus(Qt::MouseFocusReason);
  const TTextPos At = PosAt(Event->position().toPoint());
  // With Shift the old anchor stays, so the click extends the selection.
  Select(Event->modifiers() & Qt::ShiftModifier ? FAnchor : At, At);
}

void TLargeMemo::mouseMoveEvent(QMouseEvent *Event) {
  if (!(Event->buttons() & Qt::LeftButton))
    return QAbstractScrollArea::mouseMoveEvent(Event);
  QPoint Point = Event->position().toPoint();
  // Dragging past an edge scrolls a row a move.
  if (Point.y() < 0)
    ScrollRows(-1);
  else if (Point.y() >= viewport()->height())
    ScrollRows(1);
  Point.setY(std::clamp(Point.y(), 0, viewport()->height() - 1));
  // Comes after the scrolling, so the position is looked up in the rows now in view. The clamped
  // point keeps it on the edge row while the pointer is outside.
  Select(FAnchor, PosAt(Point));
}

void TLargeMemo::mouseDoubleClickEvent(QMouseEvent *Event) {
  if (Event->button() != Qt::LeftButton)
    return QAbstractScrollArea::mouseDoubleClickEvent(Event);
  // The word under the pointer, looked for within a window around it.
  constexpr std::size_t Reach = 256;
  const TTextPos At = PosAt(Event->position().toPoint());
  const std::size_t Length = FText->LineLength(At.Line);
  // The window is [From, To), so a word is followed at most 256 characters each way, however long
  // the line is. Indices into Window are columns less From.
  const std::size_t From = At.Column > Reach ? At.Column - Reach : 0;
  const std::size_t To = std::min(Length, At.Column + Reach);
  std::string Window(To - From, '\0');
  FText->Chars(At.Line, From, To - From, Window.data());
  std::size_t Start = At.Column, End = At.Column;
  while (Start > From && IsWordChar(static_cast<unsigned char>(Window[Start - 1 - From])))
    --Start;
  while (End < To && IsWordChar(static_cast<unsigned char>(Window[End - From])))
    ++End;
  // With no word character on either side both ends stay at the pointer, and the selection is
  // empty.
  Select({At.Line, Start}, {At.Line, End});
}

} // namespace vcl
