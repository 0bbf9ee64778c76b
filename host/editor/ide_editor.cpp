#include "ide_editor.h"

#include "ide_fixedfont.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFontMetricsF>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

namespace ide {

namespace {

// Room left of the first column and above the first line.
constexpr int Margin = 4;

const QColor CurrentLineColour(0xFF, 0xF8, 0xD8);

bool IsWordChar(QChar C) { return C.isLetterOrNumber() || C == u'_'; }

// What a key does to the cursor, with Shift or without.
struct TMoveKey {
  QKeySequence::StandardKey Move, Select;
  int What;
};

} // namespace

// The strip left of the text that shows the line numbers; the editor paints it.
class TLineGutter : public QWidget {
public:
  explicit TLineGutter(TCodeEditor *Editor) : QWidget(Editor), FEditor(Editor) {
    setObjectName("LineGutter");
  }
  QSize sizeHint() const override { return {FEditor->GutterWidth(), 0}; }

protected:
  void paintEvent(QPaintEvent *Event) override { FEditor->PaintGutter(Event); }

private:
  TCodeEditor *FEditor;
};

TCodeEditor::TCodeEditor(QWidget *Parent) : QAbstractScrollArea(Parent), FGutter(new TLineGutter(this)) {
  setFont(FixedWidthFont());
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_InputMethodEnabled);
  viewport()->setCursor(Qt::IBeamCursor);
  viewport()->setAutoFillBackground(false);
  FColouring.Reset(1);
  MeasureFont();
  FBlink.setInterval(std::max(QApplication::cursorFlashTime() / 2, 250));
  connect(&FBlink, &QTimer::timeout, this, [this] {
    FCaretShown = !FCaretShown;
    viewport()->update(CursorRect().adjusted(-2, 0, 2, 0));
  });
}

TCodeEditor::~TCodeEditor() = default;

// ---- Text and cursor -------------------------------------------------------

void TCodeEditor::setPlainText(const QString &Text) {
  FText.SetText(Text);
  FColouring.Reset(FText.LineCount());
  FLongest = 0;
  MeasureLongest(0, FText.LineCount());
  FCursor = FAnchor = 0;
  FWantedX = -1;
  setViewportMargins(GutterWidth(), 0, 0, 0);
  UpdateScrollBars();
  verticalScrollBar()->setValue(0);
  horizontalScrollBar()->setValue(0);
  viewport()->update();
  FGutter->update();
  emit textChanged();
  emit cursorPositionChanged();
}

void TCodeEditor::setReadOnly(bool ReadOnly) {
  FReadOnly = ReadOnly;
  setAttribute(Qt::WA_InputMethodEnabled, !ReadOnly);
  viewport()->update();
}

void TCodeEditor::SetCursorPosition(int Pos, bool KeepAnchor) { SetCursor(Pos, KeepAnchor); }

void TCodeEditor::Select(int Anchor, int Cursor) {
  SetCursor(Anchor, false);
  SetCursor(Cursor, true);
}

QString TCodeEditor::SelectedText() const {
  return FText.Text().mid(SelectionStart(), SelectionEnd() - SelectionStart());
}

void TCodeEditor::InsertText(const QString &Text) {
  if (FReadOnly)
    return;
  Edit(SelectionStart(), SelectionEnd(), Text, SelectionStart() + int(Text.size()));
}

void TCodeEditor::ApplyChange(int Start, int End, const QString &With) {
  const int OldLines = FText.LineCount();
  // The widest line may be among those that go: then the widest is looked
  // for again, unless a new line is as wide.
  const int Widest = FLongest;
  bool WidestGoes = false;
  for (int Line = FText.LineOf(Start), Last = FText.LineOf(End); Line <= Last && !WidestGoes; ++Line)
    WidestGoes = LineWidth(Line) >= Widest;
  const TEditorText::TLineChange Change = FText.Replace(Start, End, With);
  FColouring.Changed(Change);
  if (WidestGoes)
    FLongest = 0;
  MeasureLongest(Change.From, Change.From + Change.Added);
  if (WidestGoes && FLongest < Widest)
    MeasureLongest(0, FText.LineCount());
  FWantedX = -1;
  if (FText.LineCount() != OldLines)
    setViewportMargins(GutterWidth(), 0, 0, 0);
  UpdateScrollBars();
}

void TCodeEditor::Edit(int Start, int End, const QString &With, int Cursor) {
  ApplyChange(Start, End, With);
  FCursor = FAnchor = std::clamp(Cursor, 0, FText.Size());
  EnsureCursorVisible();
  Changed();
}

void TCodeEditor::Changed() {
  RestartBlink();
  viewport()->update();
  FGutter->update();
  emit textChanged();
  emit cursorPositionChanged();
}

void TCodeEditor::ChangeTextTo(const QString &Text) {
  const QString &Old = FText.Text();
  if (Old == Text)
    return;
  // Only what differs is replaced: the text before and after it, and the
  // cursor, selection and scrolling with it, stay where they were.
  const qsizetype Shorter = std::min(Old.size(), Text.size());
  qsizetype Same = 0;
  while (Same < Shorter && Old[Same] == Text[Same])
    ++Same;
  qsizetype SameEnd = 0;
  while (SameEnd < Shorter - Same && Old[Old.size() - 1 - SameEnd] == Text[Text.size() - 1 - SameEnd])
    ++SameEnd;
  const int Start = int(Same), End = int(Old.size() - SameEnd);
  const QString With = Text.mid(Same, Text.size() - SameEnd - Same);
  const auto Moved = [&](int Pos) {
    if (Pos <= Start)
      return Pos;
    return Pos >= End ? Pos + int(With.size()) - (End - Start) : Start + int(With.size());
  };
  const int Cursor = Moved(FCursor), Anchor = Moved(FAnchor);
  const int Down = verticalScrollBar()->value(), Across = horizontalScrollBar()->value();
  ApplyChange(Start, End, With);
  FCursor = std::clamp(Cursor, 0, FText.Size());
  FAnchor = std::clamp(Anchor, 0, FText.Size());
  verticalScrollBar()->setValue(Down);
  horizontalScrollBar()->setValue(Across);
  Changed();
}

void TCodeEditor::SetCursor(int Pos, bool KeepAnchor, bool KeepWantedX) {
  Pos = std::clamp(Pos, 0, FText.Size());
  // The second half of a character outside the basic plane is no place.
  if (Pos > 0 && Pos < FText.Size() && FText.Text()[Pos].isLowSurrogate() &&
      FText.Text()[Pos - 1].isHighSurrogate())
    Pos += Pos > FCursor ? 1 : -1;
  const bool Same = Pos == FCursor && (KeepAnchor || FAnchor == FCursor);
  FCursor = Pos;
  if (!KeepAnchor)
    FAnchor = Pos;
  if (!KeepWantedX)
    FWantedX = -1;
  EnsureCursorVisible();
  RestartBlink();
  viewport()->update();
  FGutter->update();
  if (!Same)
    emit cursorPositionChanged();
}

int TCodeEditor::CursorLine() const { return FText.LineOf(FCursor) + 1; }

int TCodeEditor::CursorColumn() const { return FCursor - FText.LineStart(CursorLine() - 1) + 1; }

int TCodeEditor::FirstVisibleLine() const { return verticalScrollBar()->value(); }

bool TCodeEditor::GoToLine(int Line) {
  if (Line < 1 || Line > FText.LineCount())
    return false;
  SetCursor(FText.LineStart(Line - 1), false);
  CentreCursor();
  return true;
}

std::optional<TCppToken> TCodeEditor::TokenAt(int Line, int Column) {
  if (Line < 0 || Line >= FText.LineCount())
    return std::nullopt;
  for (const TCppRun &R : FColouring.RunsOf(FText, Line))
    if (Column >= R.Start && Column < R.Start + R.Length)
      return R.Kind;
  return std::nullopt;
}

// ---- Clipboard -------------------------------------------------------------

void TCodeEditor::copy() {
  if (HasSelection())
    QApplication::clipboard()->setText(SelectedText());
}

void TCodeEditor::cut() {
  if (FReadOnly || !HasSelection())
    return;
  copy();
  InsertText({});
}

void TCodeEditor::paste() {
  if (FReadOnly)
    return;
  QString Text = QApplication::clipboard()->text();
  Text.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(u'\r', u'\n');
  if (!Text.isEmpty())
    InsertText(Text);
}

void TCodeEditor::selectAll() { Select(0, FText.Size()); }

// ---- Find and replace ------------------------------------------------------

bool TCodeEditor::IsWholeWord(int Start, int Length) const {
  const QString &T = FText.Text();
  return (Start == 0 || !IsWordChar(T[Start - 1])) &&
         (Start + Length >= T.size() || !IsWordChar(T[Start + Length]));
}

int TCodeEditor::Search(const TFindOptions &Options, int From) const {
  const QString &T = FText.Text();
  const Qt::CaseSensitivity Case = Options.MatchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
  const int Length = int(Options.Text.size());
  if (!Options.Backwards) {
    for (int At = From; At <= T.size(); ++At) {
      At = int(T.indexOf(Options.Text, At, Case));
      if (At < 0)
        return -1;
      if (!Options.WholeWords || IsWholeWord(At, Length))
        return At;
    }
    return -1;
  }
  // Backwards: the match ends at From or before it.
  for (int At = From - Length; At >= 0; --At) {
    At = int(T.lastIndexOf(Options.Text, At, Case));
    if (At < 0)
      return -1;
    if (!Options.WholeWords || IsWholeWord(At, Length))
      return At;
  }
  return -1;
}

bool TCodeEditor::FindNext(const TFindOptions &Options) {
  if (Options.Text.isEmpty())
    return false;
  int At = Search(Options, Options.Backwards ? SelectionStart() : SelectionEnd());
  // Round the end once.
  if (At < 0)
    At = Search(Options, Options.Backwards ? FText.Size() : 0);
  if (At < 0)
    return false;
  Select(At, At + int(Options.Text.size()));
  return true;
}

bool TCodeEditor::SelectionMatches(const TFindOptions &Options) const {
  if (!HasSelection() || SelectionEnd() - SelectionStart() != Options.Text.size())
    return false;
  TFindOptions Forward = Options;
  Forward.Backwards = false;
  return Search(Forward, SelectionStart()) == SelectionStart();
}

bool TCodeEditor::ReplaceNext(const TFindOptions &Options, const QString &With) {
  if (Options.Text.isEmpty() || FReadOnly)
    return false;
  bool Replaced = false;
  if (SelectionMatches(Options)) {
    const int Start = SelectionStart();
    Edit(Start, SelectionEnd(), With, Start + int(With.size()));
    // Backwards, the next match is searched for before what was put in.
    if (Options.Backwards)
      SetCursor(Start, false);
    Replaced = true;
  }
  return FindNext(Options) || Replaced;
}

int TCodeEditor::ReplaceAll(const TFindOptions &Options, const QString &With) {
  if (Options.Text.isEmpty() || FReadOnly)
    return 0;
  TFindOptions Forward = Options;
  Forward.Backwards = false;
  const QString &T = FText.Text();
  const int Length = int(Options.Text.size());
  // The new text of the stretch from the first match to the last, put in as
  // one edit; the search goes on after each match, so a replacement that
  // contains the text is not found again.
  QString Stretch;
  int First = -1, Done = 0, Count = 0;
  for (int At = Search(Forward, 0); At >= 0; At = Search(Forward, At + Length)) {
    if (First < 0)
      First = Done = At;
    Stretch += QStringView(T).mid(Done, At - Done);
    Stretch += With;
    Done = At + Length;
    ++Count;
  }
  if (Count == 0)
    return 0;
  // A cursor before the first match stays; one after the last moves with
  // the text; one among the matches goes to the end of the last.
  const int Grown = int(Stretch.size()) - (Done - First);
  const int Cursor = FCursor <= First  ? FCursor
                     : FCursor >= Done ? FCursor + Grown
                                       : First + int(Stretch.size());
  Edit(First, Done, Stretch, Cursor);
  return Count;
}

// ---- Keys ------------------------------------------------------------------

int TCodeEditor::Moved(TMove Move, int From) {
  const QString &T = FText.Text();
  const int Line = FText.LineOf(From);
  const int LineStart = FText.LineStart(Line);
  switch (Move) {
  case TMove::Left:
    return From > 0 && T[From - 1].isLowSurrogate() && From > 1 ? From - 2 : std::max(From - 1, 0);
  case TMove::Right:
    return From < T.size() && T[From].isHighSurrogate() && From + 1 < T.size()
               ? From + 2
               : std::min(From + 1, FText.Size());
  case TMove::WordLeft: {
    // A line break is a stop of its own: from a line's start the move goes
    // to the end of the line before, and never further.
    if (From > 0 && T[From - 1] == u'\n')
      return From - 1;
    int At = From;
    while (At > LineStart && T[At - 1].isSpace())
      --At;
    const bool Word = At > LineStart && IsWordChar(T[At - 1]);
    while (At > LineStart && !T[At - 1].isSpace() && IsWordChar(T[At - 1]) == Word)
      --At;
    return At;
  }
  case TMove::WordRight: {
    const int LineEnd = LineStart + FText.LineLength(Line);
    if (From == LineEnd)
      return std::min(From + 1, FText.Size());
    int At = From;
    const bool Word = IsWordChar(T[At]);
    while (At < LineEnd && !T[At].isSpace() && IsWordChar(T[At]) == Word)
      ++At;
    while (At < LineEnd && T[At].isSpace())
      ++At;
    return At;
  }
  case TMove::Home:
    return LineStart;
  case TMove::End:
    return LineStart + FText.LineLength(Line);
  case TMove::Top:
    return 0;
  case TMove::Bottom:
    return FText.Size();
  case TMove::Up:
  case TMove::Down:
  case TMove::PageUp:
  case TMove::PageDown: {
    const int Rows = Move == TMove::Up || Move == TMove::Down ? 1 : std::max(VisibleRows() - 1, 1);
    const int To = Move == TMove::Up || Move == TMove::PageUp ? Line - Rows : Line + Rows;
    // Up on the first line and down on the last stay where they are; a page
    // past either end goes to it.
    const bool ByLine = Move == TMove::Up || Move == TMove::Down;
    if (To < 0)
      return ByLine ? From : 0;
    if (To >= FText.LineCount())
      return ByLine ? From : FText.Size();
    if (FWantedX < 0)
      FWantedX = XOf(Line, From - LineStart);
    if (Move == TMove::PageUp || Move == TMove::PageDown)
      verticalScrollBar()->setValue(verticalScrollBar()->value() + (To - Line));
    return FText.LineStart(To) + ColumnAt(To, FWantedX);
  }
  }
  return From;
}

bool TCodeEditor::IsEditingKey(QKeyEvent *Event) const {
  static const QKeySequence::StandardKey Keys[] = {QKeySequence::MoveToNextChar,
                                                   QKeySequence::MoveToPreviousChar,
                                                   QKeySequence::MoveToNextWord,
                                                   QKeySequence::MoveToPreviousWord,
                                                   QKeySequence::MoveToNextLine,
                                                   QKeySequence::MoveToPreviousLine,
                                                   QKeySequence::MoveToNextPage,
                                                   QKeySequence::MoveToPreviousPage,
                                                   QKeySequence::MoveToStartOfLine,
                                                   QKeySequence::MoveToEndOfLine,
                                                   QKeySequence::MoveToStartOfDocument,
                                                   QKeySequence::MoveToEndOfDocument,
                                                   QKeySequence::SelectNextChar,
                                                   QKeySequence::SelectPreviousChar,
                                                   QKeySequence::SelectNextWord,
                                                   QKeySequence::SelectPreviousWord,
                                                   QKeySequence::SelectNextLine,
                                                   QKeySequence::SelectPreviousLine,
                                                   QKeySequence::SelectNextPage,
                                                   QKeySequence::SelectPreviousPage,
                                                   QKeySequence::SelectStartOfLine,
                                                   QKeySequence::SelectEndOfLine,
                                                   QKeySequence::SelectStartOfDocument,
                                                   QKeySequence::SelectEndOfDocument,
                                                   QKeySequence::Delete,
                                                   QKeySequence::DeleteStartOfWord,
                                                   QKeySequence::DeleteEndOfWord,
                                                   QKeySequence::InsertParagraphSeparator,
                                                   QKeySequence::InsertLineSeparator,
                                                   QKeySequence::Copy,
                                                   QKeySequence::Cut,
                                                   QKeySequence::Paste,
                                                   QKeySequence::SelectAll};
  for (QKeySequence::StandardKey K : Keys)
    if (Event->matches(K))
      return true;
  if (Event->key() == Qt::Key_Backspace)
    return true;
  if (Event->key() == Qt::Key_Tab)
    return !(Event->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
  return IsTypedText(Event);
}

bool TCodeEditor::IsTypedText(QKeyEvent *Event) {
  // With Ctrl, Alt or Meta a key is a command (a menu's letter, a shortcut),
  // not a character; AltGr's characters come without them.
  const QString Text = Event->text();
  return !Text.isEmpty() && Text[0] >= u' ' && Text[0] != QChar(0x7F) &&
         !(Event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
}

void TCodeEditor::DeleteBackwards(bool Word) {
  if (HasSelection()) {
    InsertText({});
    return;
  }
  const int From = Moved(Word ? TMove::WordLeft : TMove::Left, FCursor);
  if (!FReadOnly && From < FCursor)
    Edit(From, FCursor, {}, From);
}

void TCodeEditor::DeleteForwards(bool Word) {
  if (HasSelection()) {
    InsertText({});
    return;
  }
  const int To = Moved(Word ? TMove::WordRight : TMove::Right, FCursor);
  if (!FReadOnly && To > FCursor)
    Edit(FCursor, To, {}, FCursor);
}

bool TCodeEditor::HandleKey(QKeyEvent *Event) {
  static const TMoveKey Moves[] = {
      {QKeySequence::MoveToPreviousChar, QKeySequence::SelectPreviousChar, int(TMove::Left)},
      {QKeySequence::MoveToNextChar, QKeySequence::SelectNextChar, int(TMove::Right)},
      {QKeySequence::MoveToPreviousWord, QKeySequence::SelectPreviousWord, int(TMove::WordLeft)},
      {QKeySequence::MoveToNextWord, QKeySequence::SelectNextWord, int(TMove::WordRight)},
      {QKeySequence::MoveToPreviousLine, QKeySequence::SelectPreviousLine, int(TMove::Up)},
      {QKeySequence::MoveToNextLine, QKeySequence::SelectNextLine, int(TMove::Down)},
      {QKeySequence::MoveToPreviousPage, QKeySequence::SelectPreviousPage, int(TMove::PageUp)},
      {QKeySequence::MoveToNextPage, QKeySequence::SelectNextPage, int(TMove::PageDown)},
      {QKeySequence::MoveToStartOfLine, QKeySequence::SelectStartOfLine, int(TMove::Home)},
      {QKeySequence::MoveToEndOfLine, QKeySequence::SelectEndOfLine, int(TMove::End)},
      {QKeySequence::MoveToStartOfDocument, QKeySequence::SelectStartOfDocument, int(TMove::Top)},
      {QKeySequence::MoveToEndOfDocument, QKeySequence::SelectEndOfDocument, int(TMove::Bottom)},
  };
  for (const TMoveKey &K : Moves) {
    const bool Select = Event->matches(K.Select);
    if (!Select && !Event->matches(K.Move))
      continue;
    const TMove Move = TMove(K.What);
    const bool Vertical =
        Move == TMove::Up || Move == TMove::Down || Move == TMove::PageUp || Move == TMove::PageDown;
    // Without Shift, left and right first drop a selection at its edge.
    if (!Select && HasSelection() && (Move == TMove::Left || Move == TMove::Right)) {
      SetCursor(Move == TMove::Left ? SelectionStart() : SelectionEnd(), false);
      return true;
    }
    SetCursor(Moved(Move, FCursor), Select, Vertical);
    return true;
  }
  if (Event->matches(QKeySequence::Copy))
    copy();
  else if (Event->matches(QKeySequence::Cut))
    cut();
  else if (Event->matches(QKeySequence::Paste))
    paste();
  else if (Event->matches(QKeySequence::SelectAll))
    selectAll();
  else if (Event->matches(QKeySequence::DeleteStartOfWord))
    DeleteBackwards(true);
  else if (Event->matches(QKeySequence::DeleteEndOfWord))
    DeleteForwards(true);
  else if (Event->matches(QKeySequence::Delete))
    DeleteForwards(false);
  else if (Event->key() == Qt::Key_Backspace &&
           !(Event->modifiers() & ~Qt::ShiftModifier & ~Qt::KeypadModifier))
    DeleteBackwards(false);
  else if (Event->matches(QKeySequence::InsertParagraphSeparator) ||
           Event->matches(QKeySequence::InsertLineSeparator))
    InsertText(QStringLiteral("\n"));
  else if (Event->key() == Qt::Key_Tab && !(Event->modifiers() & Qt::ControlModifier))
    InsertText(QStringLiteral("\t"));
  else if (IsTypedText(Event))
    InsertText(Event->text());
  else
    return false;
  return true;
}

bool TCodeEditor::event(QEvent *Event) {
  // Keys the editor acts on are its own, before any shortcut of the window;
  // undo and redo are not, and go to the window's Undo of the buffer.
  if (Event->type() == QEvent::ShortcutOverride) {
    auto *Key = static_cast<QKeyEvent *>(Event);
    if (IsEditingKey(Key)) {
      Event->accept();
      return true;
    }
  }
  // Tab is typed, not a move to the next control.
  if (Event->type() == QEvent::KeyPress) {
    auto *Key = static_cast<QKeyEvent *>(Event);
    if (Key->key() == Qt::Key_Tab && !(Key->modifiers() & Qt::ControlModifier)) {
      keyPressEvent(Key);
      return true;
    }
  }
  return QAbstractScrollArea::event(Event);
}

void TCodeEditor::keyPressEvent(QKeyEvent *Event) {
  if (HandleKey(Event)) {
    Event->accept();
    return;
  }
  QAbstractScrollArea::keyPressEvent(Event);
}

void TCodeEditor::inputMethodEvent(QInputMethodEvent *Event) {
  if (FReadOnly) {
    Event->ignore();
    return;
  }
  // A commit may take the place of characters around the cursor (a
  // correction of what was typed before it).
  if (!Event->commitString().isEmpty() || Event->replacementLength() > 0) {
    int Start = SelectionStart(), End = SelectionEnd();
    if (Event->replacementLength() > 0 || Event->replacementStart() != 0) {
      Start = std::clamp(FCursor + Event->replacementStart(), 0, FText.Size());
      End = std::clamp(Start + Event->replacementLength(), Start, FText.Size());
    }
    Edit(Start, End, Event->commitString(), Start + int(Event->commitString().size()));
  }
  // What is being composed shows at the cursor until it is committed.
  if (FPreedit != Event->preeditString()) {
    FPreedit = Event->preeditString();
    viewport()->update();
  }
  Event->accept();
}

QVariant TCodeEditor::inputMethodQuery(Qt::InputMethodQuery Query) const {
  const int Line = FText.LineOf(FCursor);
  switch (Query) {
  case Qt::ImEnabled:
    return !FReadOnly;
  case Qt::ImCursorRectangle:
    return CursorRect();
  case Qt::ImFont:
    return font();
  case Qt::ImCursorPosition:
    return FCursor - FText.LineStart(Line);
  case Qt::ImAnchorPosition:
    return std::clamp(FAnchor - FText.LineStart(Line), 0, FText.LineLength(Line));
  case Qt::ImSurroundingText:
    return FText.LineView(Line).toString();
  case Qt::ImCurrentSelection:
    return SelectedText();
  default:
    return QAbstractScrollArea::inputMethodQuery(Query);
  }
}

// ---- Mouse -----------------------------------------------------------------

void TCodeEditor::mousePressEvent(QMouseEvent *Event) {
  if (Event->button() != Qt::LeftButton) {
    QAbstractScrollArea::mousePressEvent(Event);
    return;
  }
  FSelecting = true;
  SetCursor(PosAt(Event->position().toPoint()), Event->modifiers() & Qt::ShiftModifier);
}

void TCodeEditor::mouseMoveEvent(QMouseEvent *Event) {
  if (!FSelecting || !(Event->buttons() & Qt::LeftButton))
    return;
  const QPoint At = Event->position().toPoint();
  // Dragging past an edge scrolls that way.
  if (At.y() < 0)
    verticalScrollBar()->setValue(verticalScrollBar()->value() - 1);
  else if (At.y() > viewport()->height())
    verticalScrollBar()->setValue(verticalScrollBar()->value() + 1);
  SetCursor(PosAt(At), true);
}

void TCodeEditor::mouseReleaseEvent(QMouseEvent *Event) {
  FSelecting = false;
  QAbstractScrollArea::mouseReleaseEvent(Event);
}

void TCodeEditor::mouseDoubleClickEvent(QMouseEvent *Event) {
  if (Event->button() != Qt::LeftButton)
    return;
  const QString &T = FText.Text();
  const int Pos = PosAt(Event->position().toPoint());
  int Start = Pos, End = Pos;
  while (Start > 0 && IsWordChar(T[Start - 1]))
    --Start;
  while (End < T.size() && IsWordChar(T[End]))
    ++End;
  if (Start == End && End < T.size() && T[End] != u'\n')
    ++End;
  Select(Start, End);
}

void TCodeEditor::contextMenuEvent(QContextMenuEvent *Event) {
  QMenu Menu(this);
  QAction *Cut = Menu.addAction(tr("Cu&t"), this, &TCodeEditor::cut);
  Cut->setEnabled(!FReadOnly && HasSelection());
  Menu.addAction(tr("&Copy"), this, &TCodeEditor::copy)->setEnabled(HasSelection());
  QAction *Paste = Menu.addAction(tr("&Paste"), this, &TCodeEditor::paste);
  Paste->setEnabled(!FReadOnly && !QApplication::clipboard()->text().isEmpty());
  Menu.addSeparator();
  Menu.addAction(tr("Select &All"), this, &TCodeEditor::selectAll);
  Menu.exec(Event->globalPos());
}

void TCodeEditor::focusInEvent(QFocusEvent *Event) {
  RestartBlink();
  QAbstractScrollArea::focusInEvent(Event);
}

void TCodeEditor::focusOutEvent(QFocusEvent *Event) {
  FBlink.stop();
  viewport()->update();
  QAbstractScrollArea::focusOutEvent(Event);
}

void TCodeEditor::RestartBlink() {
  FCaretShown = true;
  if (hasFocus() && !FReadOnly)
    FBlink.start();
}

// ---- Geometry --------------------------------------------------------------

void TCodeEditor::MeasureFont() {
  const QFontMetricsF M(font());
  for (int C = 0; C < 128; ++C)
    FAsciiAdvance[std::size_t(C)] = float(M.horizontalAdvance(QChar(C)));
  FOtherAdvance.clear();
  FCharWidth = float(M.horizontalAdvance(QLatin1Char(' ')));
  FTabStop = std::max(FCharWidth * 4, 1.0f);
  FLineHeight = std::max(int(std::ceil(M.height())), 1);
  FAscent = int(std::ceil(M.ascent()));
  FBold = FItalic = FBoldItalic = font();
  FBold.setBold(true);
  FItalic.setItalic(true);
  FBoldItalic.setBold(true);
  FBoldItalic.setItalic(true);
}

float TCodeEditor::Advance(QChar C, float X) const {
  if (C == u'\t')
    return (std::floor(X / FTabStop + 1e-3f) + 1) * FTabStop - X;
  if (C.unicode() < 128)
    return FAsciiAdvance[C.unicode()];
  if (C.isLowSurrogate())
    return 0;
  auto It = FOtherAdvance.find(C.unicode());
  if (It == FOtherAdvance.end()) {
    // A character outside the basic plane is measured whole on its first half.
    const float W = C.isHighSurrogate() ? FCharWidth * 2 : float(QFontMetricsF(font()).horizontalAdvance(C));
    It = FOtherAdvance.emplace(C.unicode(), W).first;
  }
  return It->second;
}

float TCodeEditor::XOf(int Line, int Column) const {
  const QStringView L = FText.LineView(Line);
  float X = 0;
  for (int I = 0; I < Column && I < L.size(); ++I)
    X += Advance(L[I], X);
  return X;
}

int TCodeEditor::ColumnAt(int Line, float X) const {
  const QStringView L = FText.LineView(Line);
  float At = 0;
  for (int I = 0; I < L.size(); ++I) {
    const float W = Advance(L[I], At);
    if (X < At + W / 2)
      return L[I].isLowSurrogate() ? I - 1 : I;
    At += W;
  }
  return int(L.size());
}

int TCodeEditor::TextLeft() const { return Margin - horizontalScrollBar()->value(); }

int TCodeEditor::VisibleRows() const { return std::max((viewport()->height() - Margin) / FLineHeight, 1); }

int TCodeEditor::PosAt(QPoint Point) const {
  const int Line = std::clamp(FirstVisibleLine() + (Point.y() - Margin) / FLineHeight - (Point.y() < Margin),
                              0, FText.LineCount() - 1);
  return FText.LineStart(Line) + ColumnAt(Line, float(Point.x() - TextLeft()));
}

QRect TCodeEditor::CursorRect() const {
  const int Line = FText.LineOf(FCursor);
  const int X = TextLeft() + int(XOf(Line, FCursor - FText.LineStart(Line)));
  return {X, Margin + (Line - FirstVisibleLine()) * FLineHeight, 2, FLineHeight};
}

int TCodeEditor::GutterWidth() const {
  int Digits = 1;
  for (int Max = std::max(1, LineCount()); Max >= 10; Max /= 10)
    ++Digits;
  // Room for four digits at least, so the text does not shift while typing.
  return 10 + fontMetrics().horizontalAdvance(QLatin1Char('9')) * std::max(Digits, 4);
}

void TCodeEditor::MeasureLongest(int From, int To) {
  const QString &T = FText.Text();
  To = std::min(To, FText.LineCount());
  if (From >= To)
    return;
  // Most sources hold no tab: every line's width is its length, and one
  // search over the lines says so.
  const int First = FText.LineStart(From), Last = FText.LineStart(To - 1) + FText.LineLength(To - 1);
  if (QStringView(T).mid(First, Last - First).indexOf(u'\t') < 0) {
    for (int Line = From; Line < To; ++Line)
      FLongest = std::max(FLongest, FText.LineLength(Line));
    return;
  }
  for (int Line = From; Line < To; ++Line)
    FLongest = std::max(FLongest, LineWidth(Line));
}

int TCodeEditor::LineWidth(int Line) const {
  const QStringView L = FText.LineView(Line);
  // Most lines hold no tab: their width is their length.
  if (L.indexOf(u'\t') < 0)
    return int(L.size());
  int Columns = 0;
  for (const QChar C : L)
    Columns = C == u'\t' ? (Columns / 4 + 1) * 4 : Columns + 1;
  return Columns;
}

void TCodeEditor::UpdateScrollBars() {
  const int Rows = VisibleRows();
  verticalScrollBar()->setRange(0, std::max(FText.LineCount() - Rows, 0));
  verticalScrollBar()->setPageStep(Rows);
  verticalScrollBar()->setSingleStep(1);
  const int Width = int(std::ceil(FLongest * FCharWidth)) + 2 * Margin + 2;
  horizontalScrollBar()->setRange(0, std::max(Width - viewport()->width(), 0));
  horizontalScrollBar()->setPageStep(viewport()->width());
  horizontalScrollBar()->setSingleStep(std::max(int(FCharWidth), 1));
}

void TCodeEditor::EnsureCursorVisible() {
  const int Line = FText.LineOf(FCursor);
  const int Top = FirstVisibleLine(), Rows = VisibleRows();
  if (Line < Top)
    verticalScrollBar()->setValue(Line);
  else if (Line >= Top + Rows)
    verticalScrollBar()->setValue(Line - Rows + 1);
  const int X = int(XOf(Line, FCursor - FText.LineStart(Line)));
  const int Left = horizontalScrollBar()->value();
  const int Room = viewport()->width() - 2 * Margin - int(FCharWidth);
  if (X < Left)
    horizontalScrollBar()->setValue(X);
  else if (X > Left + Room)
    horizontalScrollBar()->setValue(X - Room);
}

void TCodeEditor::CentreCursor() { verticalScrollBar()->setValue(FText.LineOf(FCursor) - VisibleRows() / 2); }

void TCodeEditor::resizeEvent(QResizeEvent *Event) {
  QAbstractScrollArea::resizeEvent(Event);
  // Beside the text only: the horizontal scroll bar runs under both.
  const QRect R = contentsRect();
  FGutter->setGeometry(QRect(R.left(), viewport()->y(), GutterWidth(), viewport()->height()));
  UpdateScrollBars();
}

void TCodeEditor::changeEvent(QEvent *Event) {
  QAbstractScrollArea::changeEvent(Event);
  if (Event->type() != QEvent::FontChange)
    return;
  MeasureFont();
  setViewportMargins(GutterWidth(), 0, 0, 0);
  UpdateScrollBars();
}

void TCodeEditor::scrollContentsBy(int, int) {
  viewport()->update();
  FGutter->update();
}

// ---- Painting --------------------------------------------------------------

void TCodeEditor::paintEvent(QPaintEvent *Event) {
  QPainter P(viewport());
  P.fillRect(Event->rect(), palette().color(QPalette::Base));
  const int Top = FirstVisibleLine();
  const int Last = std::min(FText.LineCount() - 1, Top + VisibleRows() + 1);
  for (int Line = Top; Line <= Last; ++Line) {
    const int Y = Margin + (Line - Top) * FLineHeight;
    if (Y > Event->rect().bottom())
      break;
    if (Y + FLineHeight >= Event->rect().top())
      PaintLine(P, Line, Y);
  }
  if (!FPreedit.isEmpty())
    PaintPreedit(P);
  else if (hasFocus() && !FReadOnly && FCaretShown)
    P.fillRect(CursorRect(), palette().color(QPalette::Text));
}

void TCodeEditor::PaintPreedit(QPainter &P) {
  const QRect At = CursorRect();
  QFont Underlined = font();
  Underlined.setUnderline(true);
  const QFontMetrics Metrics(Underlined);
  const QRect Box(At.left(), At.top(), Metrics.horizontalAdvance(FPreedit) + 2, FLineHeight);
  P.fillRect(Box, palette().color(QPalette::Base));
  P.setFont(Underlined);
  P.setPen(palette().color(QPalette::Text));
  P.drawText(QPoint(Box.left() + 1, Box.top() + FAscent), FPreedit);
}

void TCodeEditor::PaintLine(QPainter &P, int Line, int Y) {
  const int Width = viewport()->width();
  const int Start = FText.LineStart(Line);
  const QStringView L = FText.LineView(Line);
  const int Selected0 = std::clamp(SelectionStart() - Start, 0, int(L.size()) + 1);
  const int Selected1 = std::clamp(SelectionEnd() - Start, 0, int(L.size()) + 1);
  if (Line == FText.LineOf(FCursor))
    P.fillRect(0, Y, Width, FLineHeight, CurrentLineColour);

  // Each character's kind: 0 plain, else the run's token plus one.
  std::vector<unsigned char> Kind(L.size(), 0);
  for (const TCppRun &R : FColouring.RunsOf(FText, Line))
    std::fill(Kind.begin() + R.Start, Kind.begin() + R.Start + R.Length, (unsigned char)(int(R.Kind) + 1));

  const int Left = TextLeft();
  float X = 0;
  int I = 0;
  // A selection that goes on past the line's end shows its line feed.
  if (Selected1 > int(L.size()) && Selected0 <= int(L.size())) {
    const float EndX = XOf(Line, int(L.size()));
    const float FromX = XOf(Line, Selected0);
    P.fillRect(QRectF(Left + FromX, Y, EndX - FromX + FCharWidth, FLineHeight),
               palette().color(QPalette::Highlight));
  }
  while (I < L.size()) {
    // A piece of one kind, all selected or none, with no tab in it.
    const bool InSelection = I >= Selected0 && I < Selected1;
    int End = I + 1;
    if (L[I] != u'\t')
      while (End < L.size() && L[End] != u'\t' && Kind[End] == Kind[I] &&
             (End >= Selected0 && End < Selected1) == InSelection)
        ++End;
    float PieceWidth = 0;
    for (int J = I; J < End; ++J)
      PieceWidth += Advance(L[J], X + PieceWidth);
    if (Left + X > Width)
      break;
    if (Left + X + PieceWidth >= 0) {
      if (InSelection)
        P.fillRect(QRectF(Left + X, Y, PieceWidth, FLineHeight), palette().color(QPalette::Highlight));
      if (L[I] != u'\t') {
        const QTextCharFormat *F = Kind[I] ? &FColouring.FormatOf(TCppToken(Kind[I] - 1)) : nullptr;
        const bool Bold = F && F->fontWeight() >= QFont::Bold, Italic = F && F->fontItalic();
        P.setFont(Bold && Italic ? FBoldItalic : Bold ? FBold : Italic ? FItalic : font());
        P.setPen(InSelection ? palette().color(QPalette::HighlightedText)
                 : F         ? F->foreground().color()
                             : palette().color(QPalette::Text));
        P.drawText(QPointF(Left + X, Y + FAscent), L.mid(I, End - I).toString());
      }
    }
    X += PieceWidth;
    I = End;
  }
}

void TCodeEditor::PaintGutter(QPaintEvent *Event) {
  QPainter P(FGutter);
  P.fillRect(Event->rect(), palette().color(QPalette::Window));
  P.setFont(font());
  const int Current = FText.LineOf(FCursor);
  const int Top = FirstVisibleLine();
  const int Last = std::min(FText.LineCount() - 1, Top + VisibleRows() + 1);
  for (int Line = Top; Line <= Last; ++Line) {
    const int Y = Margin + (Line - Top) * FLineHeight;
    P.setPen(Line == Current ? palette().color(QPalette::WindowText)
                             : palette().color(QPalette::PlaceholderText));
    P.drawText(0, Y, FGutter->width() - 5, FLineHeight, Qt::AlignRight | Qt::AlignVCenter,
               QString::number(Line + 1));
  }
}

} // namespace ide
