/*
 * Turns keys, pasted text and input-method text into edits of a TLineStore, and draws the caret
 * over what TLargeMemo paints. A key either moves the caret, by way of Moved and MoveCaret, or
 * changes the text through Insert or DeleteOr, which both finish in Edited. Those two do nothing
 * when the memo shows another kind of text, while Add first copies such a text into a store.
 * Positions are line and column in the text; the moves and the painting turn them into rows, of
 * which a wrapped line has several.
 */
#include "vcl_logmemo.h"

#include "vcl_cp1252.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

namespace vcl {

namespace {

// How far a word move looks along a line, so that a line of any length costs
// the same.
constexpr std::size_t WordReach = 4096;

// Keeps out the control characters that keys such as Esc carry as their text. The empty text is
// asked about apart, since all_of is true of it.
bool IsTypedText(const QString &Text) {
  return !Text.isEmpty() &&
         std::all_of(Text.begin(), Text.end(), [](QChar Char) { return Char.isPrint() || Char == '\t'; });
}

} // namespace

TLogMemo::TLogMemo(QWidget *Parent) : TLargeMemo(Parent) {
  SetText(std::make_unique<TLineStore>());
  setAttribute(Qt::WA_InputMethodEnabled, true);
}

TLineStore *TLogMemo::Store() { return dynamic_cast<TLineStore *>(&MutableLines()); }

void TLogMemo::Add(std::string_view Line) {
  // Given another kind of text, it becomes a log of its own first.
  if (!Store())
    SetAnsiText(Text());
  // Store is asked again because SetAnsiText may just have put a new one in place.
  Store()->Add(Line);
  TextAppended();
  emit textChanged();
}

void TLogMemo::Clear() { SetAnsiText({}); }

void TLogMemo::SetAnsiText(std::string_view Text) {
  SetText(std::make_unique<TLineStore>(Text));
  emit textChanged();
}

void TLogMemo::setPlainText(const QString &Text) { SetAnsiText(ToAnsi(Text)); }

// The caret is drawn only in a memo that can be written to, so a change of mode has to repaint.
void TLogMemo::setReadOnly(bool On) {
  FReadOnly = On;
  setAttribute(Qt::WA_InputMethodEnabled, !On);
  viewport()->update();
}

// Without a selection both ends are the caret and Text goes in there; an empty Text deletes the
// selection. FReadOnly is not looked at here: the key and input-method handlers ask Editable
// before they call.
void TLogMemo::Insert(const QString &Text) {
  TLineStore *Log = Store();
  if (!Log)
    return;
  Edited(Log->Replace(SelectionStart(), SelectionEnd(), ToAnsi(Text)));
}

// The layout comes first, so that the caret is placed and shown by the rows of the new text. The
// signal comes last, so that its handlers find the caret already moved.
void TLogMemo::Edited(TTextPos Caret) {
  UpdateLayout();
  Select(Caret, Caret);
  ShowPos(Caret);
  emit textChanged();
}

// Only works out the target and moves nothing, which lets DeleteOr use the same moves to find what
// to delete. At the edge of the text the answer is From itself.
TTextPos TLogMemo::Moved(TTextPos From, TMove How) const {
  const TMemoText &Text = Lines();
  const TRow Row = RowAt({From.Line, RowStartOf(From.Line, From.Column)});
  // Up and down keep to the caret's distance from the left edge.
  const auto Across = [this, &Row, From](TTextPos To) {
    if (To == TTextPos{Row.Line, Row.Start})
      return From;
    const TRow There = RowAt(To);
    // Take a line of 100 bytes wrapped at 80. When the distance gives column 80 in its first row,
    // the caret steps back to 79 to stay in that row; in the second row, column 100 stands,
    // because the line ends there.
    std::size_t Column = ColumnAtX(There, ColumnX(Row, From.Column));
    // The end of a row that wraps is the start of the next one.
    if (Column == There.End && There.End < Lines().LineLength(There.Line) && Column > There.Start)
      --Column;
    return TTextPos{There.Line, Column};
  };
  // Forward passes the rest of the word and then the gap, backward the gap and then the word: in
  // "one two" column 0 goes to 4, and column 7 back to 4. Only the bytes within WordReach are
  // copied, so from column 10000 the window begins at 5904, and a longer run stops the move at the
  // window's edge.
  const auto Word = [&Text, From](bool Forward) {
    const std::size_t Length = Text.LineLength(From.Line);
    const std::size_t Begin = From.Column > WordReach ? From.Column - WordReach : 0;
    const std::size_t End = std::min(Length, From.Column + WordReach);
    std::string Window(End - Begin, '\0');
    Text.Chars(From.Line, Begin, End - Begin, Window.data());
    const auto At = [&](std::size_t Column) { return static_cast<unsigned char>(Window[Column - Begin]); };
    std::size_t Column = From.Column;
    if (Forward) {
      while (Column < End && IsWordChar(At(Column)))
        ++Column;
      while (Column < End && !IsWordChar(At(Column)))
        ++Column;
    } else {
      while (Column > Begin && !IsWordChar(At(Column - 1)))
        --Column;
      while (Column > Begin && IsWordChar(At(Column - 1)))
        --Column;
    }
    return TTextPos{From.Line, Column};
  };
  switch (How) {
  case TMove::Left:
    if (From.Column > 0)
      return {From.Line, From.Column - 1};
    return From.Line > 0 ? TTextPos{From.Line - 1, Text.LineLength(From.Line - 1)} : From;
  case TMove::Right:
    if (From.Column < Text.LineLength(From.Line))
      return {From.Line, From.Column + 1};
    return From.Line + 1 < Text.LineCount() ? TTextPos{From.Line + 1, 0} : From;
  case TMove::WordLeft:
    return From.Column == 0 ? Moved(From, TMove::Left) : Word(false);
  case TMove::WordRight:
    return From.Column == Text.LineLength(From.Line) ? Moved(From, TMove::Right) : Word(true);
  case TMove::Up:
    return Across(PreviousRow({Row.Line, Row.Start}));
  case TMove::Down:
    return Across(NextRow(Row));
  case TMove::PageUp:
  // Goes row by row, so wrapped rows count as the view shows them; steps left over at the edge of
  // the text change nothing.
  case TMove::PageDown: {
    TTextPos At = From;
    for (int I = 0; I < VisibleRows(); ++I)
      At = Moved(At, How == TMove::PageUp ? TMove::Up : TMove::Down);
    return At;
  }
  case TMove::Home:
    return {Row.Line, Row.Start};
  case TMove::End:
    return {Row.Line, Row.End};
  case TMove::Top:
    return {};
  case TMove::Bottom:
    return Text.End();
  }
  return From;
}

void TLogMemo::MoveCaret(TTextPos To, bool Extend) {
  Select(Extend ? Anchor() : To, To);
  ShowPos(Cursor());
}

// With ten visible rows and row 100 on top, row 105 is met on the walk down and nothing scrolls.
// Row 200 is not, so nine steps up from it make row 191 the top. Neither walk is longer than a
// screen, however far away At is.
void TLogMemo::ShowPos(TTextPos At) {
  const TRow Row = RowAt({At.Line, RowStartOf(At.Line, At.Column)});
  const TTextPos Start{Row.Line, Row.Start};
  if (Start < Top()) {
    SetTop(Start);
  } else {
    // In view when it is within a screen's rows of the top; otherwise the
    // view ends with it, found from it upwards.
    TTextPos Walk = Top();
    int Rows = 0;
    for (; Rows < VisibleRows() && Walk != Start; ++Rows) {
      const TTextPos Next = NextRow(RowAt(Walk));
      if (Next == Walk)
        break;
      Walk = Next;
    }
    if (Walk != Start) {
      TTextPos NewTop = Start;
      for (int Up = 1; Up < VisibleRows(); ++Up)
        NewTop = PreviousRow(NewTop);
      SetTop(NewTop);
    }
  }
  if (WordWrap())
    return;
  QScrollBar *Bar = horizontalScrollBar();
  const int ColumnLeft = int(std::ceil(ColumnX(Row, At.Column)));
  const int Room = std::max(1, viewport()->width() - 2 * Margin);
  if (ColumnLeft < Bar->value())
    Bar->setValue(ColumnLeft);
  else if (ColumnLeft > Bar->value() + Room)
    Bar->setValue(ColumnLeft - Room);
}

void TLogMemo::DeleteOr(TMove How) {
  TLineStore *Log = Store();
  if (!Log)
    return;
  if (!HasSelection()) {
    const TTextPos Other = Moved(Cursor(), How);
    if (Other == Cursor())
      return;
    Select(Other, Cursor());
  }
  Edited(Log->Replace(SelectionStart(), SelectionEnd(), {}));
}

void TLogMemo::keyPressEvent(QKeyEvent *Event) {
  if (!Editable() || Event == QKeySequence::SelectAll || Event == QKeySequence::Copy)
    return TLargeMemo::keyPressEvent(Event);
  if (Event == QKeySequence::Cut) {
    CopySelection();
    // With nothing selected, Insert would leave the text alone but still emit textChanged.
    if (HasSelection())
      Insert({});
    return;
  }
  if (Event == QKeySequence::Paste) {
    Insert(QGuiApplication::clipboard()->text());
    return;
  }
  const Qt::KeyboardModifiers Mods = Event->modifiers();
  const bool Control = Mods & Qt::ControlModifier, Shift = Mods & Qt::ShiftModifier;
  const auto Move = [this, Shift](TMove How) { MoveCaret(Moved(Cursor(), How), Shift); };
  switch (Event->key()) {
  case Qt::Key_Left:
    return Move(Control ? TMove::WordLeft : TMove::Left);
  case Qt::Key_Right:
    return Move(Control ? TMove::WordRight : TMove::Right);
  case Qt::Key_Up:
    return Move(TMove::Up);
  case Qt::Key_Down:
    return Move(TMove::Down);
  case Qt::Key_PageUp:
    return Move(TMove::PageUp);
  case Qt::Key_PageDown:
    return Move(TMove::PageDown);
  case Qt::Key_Home:
    return Move(Control ? TMove::Top : TMove::Home);
  case Qt::Key_End:
    return Move(Control ? TMove::Bottom : TMove::End);
  case Qt::Key_Backspace:
    return DeleteOr(Control ? TMove::WordLeft : TMove::Left);
  case Qt::Key_Delete:
    return DeleteOr(Control ? TMove::WordRight : TMove::Right);
  case Qt::Key_Return:
  case Qt::Key_Enter:
    return Insert("\n");
  default:
    break;
  }
  if (!(Mods & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) && IsTypedText(Event->text())) {
    Insert(Event->text());
    return;
  }
  // Esc and the rest go on to the form.
  TLargeMemo::keyPressEvent(Event);
}

void TLogMemo::inputMethodEvent(QInputMethodEvent *Event) {
  if (Editable() && !Event->commitString().isEmpty())
    Insert(Event->commitString());
  Event->accept();
}

void TLogMemo::focusInEvent(QFocusEvent *Event) {
  TLargeMemo::focusInEvent(Event);
  viewport()->update();
}

void TLogMemo::focusOutEvent(QFocusEvent *Event) {
  TLargeMemo::focusOutEvent(Event);
  viewport()->update();
}

void TLogMemo::paintEvent(QPaintEvent *Event) {
  TLargeMemo::paintEvent(Event);
  if (FReadOnly || !hasFocus())
    return;
  // The caret, where its row is in view.
  const TTextPos Caret = Cursor();
  TTextPos Start = Top();
  for (int RowTop = Margin; RowTop < viewport()->height(); RowTop += LineHeight()) {
    const TRow Row = RowAt(Start);
    const bool Last = NextRow(Row) == Start;
    // A caret at the end of a row that wraps belongs to the start of the next row, so Row.End
    // counts here only where the line or the text ends.
    if (Caret.Line == Row.Line && Caret.Column >= Row.Start &&
        (Caret.Column < Row.End || Row.End == Lines().LineLength(Row.Line) || Last)) {
      QPainter Painter(viewport());
      const float CaretX = RowLeft() + ColumnX(Row, Caret.Column);
      Painter.fillRect(QRectF(CaretX, RowTop, 1, LineHeight()), palette().color(QPalette::Text));
      return;
    }
    if (Last || Row.Line > Caret.Line)
      return;
    Start = NextRow(Row);
  }
}

} // namespace vcl
