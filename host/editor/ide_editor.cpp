/*
 * Shows and edits a document as lines of fixed-width cells, with line numbers, colours, search and
 * input methods. Keys, mouse and search move the cursor through SetCursor, and typing, pasting and
 * deleting go through Edit, which replaces a range in FText. The document's Changed signal then
 * reaches DocumentChanged, which brings colouring, longest line and scroll bars up to date;
 * FOwnEdit tells it whether this editor made the change and will place the cursor itself. A
 * position is an offset into the whole text, a column an offset into a line, and a cell a place on
 * screen once tabs are widened. The code indexes the document's bytes and the strings of its lines
 * with the same columns.
 */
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
#include <climits>
#include <cmath>
#include <string_view>

namespace ide {

namespace {

// Room left of the first column and above the first line.
constexpr int Margin = 4;

// Longer lines are drawn without colours: reading them whole to colour them
// would cost every paint.
constexpr int LongestColouredLine = 100000;

const QColor CurrentLineColour(0xFF, 0xF8, 0xD8);

// Word moves, double clicks and whole-word searches share this test, so they agree on where a word
// ends.
bool IsWordChar(QChar Char) { return Char.isLetterOrNumber() || Char == u'_'; }

// What a key does to the cursor, with Shift or without.
struct TMoveKey {
  QKeySequence::StandardKey Move, Select;
  // A TMove as a number; HandleKey casts it back.
  int What;
};

} // namespace

// The strip left of the text that shows the line numbers; the editor paints it.
class TLineGutter : public QWidget {
public:
  explicit TLineGutter(TCodeEditor *Editor) : QWidget(Editor), FEditor(Editor) {
    setObjectName("LineGutter");
  }
  // Only the width means something here: resizeEvent gives the gutter its height.
  QSize sizeHint() const override { return {FEditor->GutterWidth(), 0}; }

protected:
  void paintEvent(QPaintEvent *Event) override { FEditor->PaintGutter(Event); }

private:
  // Not owned: the editor is the parent widget and deletes the gutter.
  TCodeEditor *FEditor;
};

TCodeEditor::TCodeEditor(QWidget *Parent) : QAbstractScrollArea(Parent), FGutter(new TLineGutter(this)) {
  setFont(FixedWidthFont());
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_InputMethodEnabled);
  viewport()->setCursor(Qt::IBeamCursor);
  // paintEvent fills the background of the exposed part itself, so Qt need not fill it first.
  viewport()->setAutoFillBackground(false);
  FColouring.Reset(1);
  // The connection is kept so that SetDocument can cut it when another document is shown.
  FFollowing = connect(&FText.Doc(), &TDocument::Changed, this, &TCodeEditor::DocumentChanged);
  MeasureFont();
  // The flash time is a whole cycle, shown and hidden, so half of it is one phase: 1000 ms gives
  // 500. No phase is shorter than 250 ms.
  FBlink.setInterval(std::max(QApplication::cursorFlashTime() / 2, 250));
  connect(&FBlink, &QTimer::timeout, this, [this] {
    FCaretShown = !FCaretShown;
    viewport()->update(CursorRect().adjusted(-2, 0, 2, 0));
  });
}

TCodeEditor::~TCodeEditor() = default;

// ---- Text and cursor -------------------------------------------------------

void TCodeEditor::SetDocument(TDocument *Doc) {
  // The old document is let go first: its later changes would otherwise be applied to line counts
  // and positions that belong to the new one.
  disconnect(FFollowing);
  FText.View(Doc);
  FFollowing = connect(&FText.Doc(), &TDocument::Changed, this, &TCodeEditor::DocumentChanged);
  ShowAfresh();
}

// Rebuilds what is derived from the text after all of it was replaced. The order matters: the
// longest line is measured before UpdateScrollBars takes the horizontal range from it. Cursor,
// selection and scrolling go back to the start, and both signals are emitted even when the new
// text equals the old.
void TCodeEditor::ShowAfresh() {
  FColouring.Reset(FText.LineCount());
  FLongest = FLongestLine = 0;
  MeasureLongest(0, FText.LineCount());
  FCursor = FAnchor = 0;
  // -1 means that no horizontal place is remembered; the next vertical move then takes the
  // cursor's own.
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

void TCodeEditor::setPlainText(const QString &Text) {
  // With the flag set, DocumentChanged does not try to keep the cursor with its old surroundings,
  // which ShowAfresh resets anyway. ChangeTextTo leaves the flag alone for the opposite effect.
  FOwnEdit = true;
  FText.SetText(Text);
  FOwnEdit = false;
  ShowAfresh();
}

// The repaint also takes the caret away or brings it back, since paintEvent draws it only while
// the text can be edited.
void TCodeEditor::setReadOnly(bool ReadOnly) {
  FReadOnly = ReadOnly;
  setAttribute(Qt::WA_InputMethodEnabled, !ReadOnly);
  viewport()->update();
}

void TCodeEditor::SetCursorPosition(int Pos, bool KeepAnchor) { SetCursor(Pos, KeepAnchor); }

// The first call puts both ends at Anchor, the second moves the cursor alone. Cursor may therefore
// lie before Anchor, the view ends up showing Cursor, and listeners can hear of two moves.
void TCodeEditor::Select(int Anchor, int Cursor) {
  SetCursor(Anchor, false);
  SetCursor(Cursor, true);
}

QString TCodeEditor::SelectedText() const { return FText.Mid(SelectionStart(), SelectionEnd()); }

// Takes the place of the selection, or goes in at the cursor when there is none. An empty Text
// deletes the selection, which is how the delete keys use it.
void TCodeEditor::InsertText(const QString &Text) {
  if (FReadOnly)
    return;
  Edit(SelectionStart(), SelectionEnd(), Text);
}

// Brings the state kept by line in step with a change, whoever made it. For the editor's own edits
// it stops after the scroll bars; for others it also carries the cursor and the anchor along.
void TCodeEditor::DocumentChanged(const TDocumentChange &Change) {
  const TEditorText::TLineChange Lines = TEditorText::LinesOf(Change);
  FColouring.Changed(Lines);
  // The widest line may be among those that went: then the widest is looked
  // for again, unless a line that came is as wide.
  const int Widest = FLongest;
  const bool WidestGoes = FLongestLine >= Lines.From && FLongestLine < Lines.From + Lines.Removed;
  if (WidestGoes)
    FLongest = FLongestLine = 0;
  else if (FLongestLine >= Lines.From + Lines.Removed)
    FLongestLine += Lines.Added - Lines.Removed;
  // This only ever raises FLongest, so a new line takes over only when it is wider than the one
  // known.
  MeasureLongest(Lines.From, Lines.From + Lines.Added);
  if (WidestGoes && FLongest < Widest)
    MeasureLongest(0, FText.LineCount());
  FWantedX = -1;
  // The gutter's width depends on the digits of the line count, which cannot change while as many
  // lines came as went.
  if (Lines.Added != Lines.Removed)
    setViewportMargins(GutterWidth(), 0, 0, 0);
  // The caller places the cursor once the document is done. The scroll bars cannot wait for that:
  // EnsureCursorVisible needs the new range, or a cursor on a line just added could not be
  // scrolled to.
  if (FOwnEdit) {
    UpdateScrollBars();
    return;
  }
  // Another's change: the cursor and the selection stay with the text
  // around them, and so does the scrolling.
  const int Start = int(Change.Start), End = int(Change.Start + Change.Removed), Added = int(Change.Added);
  // Where a position lands after the change. With Start 10, End 15 and 2 added, 10 stays, 13 lay
  // in the removed text and goes to 12, the end of the new text, and 20 becomes 17.
  const auto Moved = [&](int Pos) {
    if (Pos <= Start)
      return Pos;
    return Pos >= End ? Pos + Added - (End - Start) : Start + Added;
  };
  const int Down = verticalScrollBar()->value(), Across = horizontalScrollBar()->value();
  UpdateScrollBars();
  FCursor = FText.Place(Moved(FCursor));
  FAnchor = FText.Place(Moved(FAnchor));
  verticalScrollBar()->setValue(Down);
  horizontalScrollBar()->setValue(Across);
  Changed();
}

// Replaces the text from Start to End and leaves the cursor behind what was put in, with nothing
// selected. It does not look at FReadOnly: callers have to check that first.
void TCodeEditor::Edit(int Start, int End, const QString &With, TDocument::TKind Kind) {
  FOwnEdit = true;
  Start = std::clamp(Start, 0, FText.Size());
  // Read before the replacement, because the length of what went in is worked out from the two
  // sizes.
  const int Before = FText.Size();
  FText.Replace(Start, End, With, Kind);
  FOwnEdit = false;
  const int Removed = std::clamp(End, Start, Before) - Start;
  // The length put in comes from the document, since With may take another number of positions
  // there than it has characters. When 5 positions are removed and the size falls from 100 to 98,
  // 3 went in and the cursor goes to Start + 3.
  FCursor = FAnchor = Start + (FText.Size() - Before + Removed);
  EnsureCursorVisible();
  Changed();
}

// What follows a change of the text once the cursor is in place. Listeners of either signal may
// ask for the cursor, so this must not run before FCursor and FAnchor are set.
void TCodeEditor::Changed() {
  RestartBlink();
  viewport()->update();
  FGutter->update();
  emit textChanged();
  emit cursorPositionChanged();
}

// Without FOwnEdit the change counts as another's, so DocumentChanged keeps the cursor, selection
// and scrolling where setPlainText would reset them.
void TCodeEditor::ChangeTextTo(const QString &Text) { FText.SetText(Text); }

void TCodeEditor::SetCursor(int Pos, bool KeepAnchor, bool KeepWantedX) {
  Pos = FText.Place(Pos);
  // Nothing changes for listeners when the cursor stays and the anchor is either kept or already
  // with it. Dropping a selection without moving the cursor still counts as a change.
  const bool Same = Pos == FCursor && (KeepAnchor || FAnchor == FCursor);
  // Typing somewhere else is a step of its own.
  if (Pos != FCursor)
    FText.Doc().EndTyping();
  FCursor = Pos;
  if (!KeepAnchor)
    FAnchor = Pos;
  // Only vertical moves keep the remembered place, so going down through a short line and on to a
  // long one returns to the old column.
  if (!KeepWantedX)
    FWantedX = -1;
  EnsureCursorVisible();
  RestartBlink();
  viewport()->update();
  FGutter->update();
  if (!Same)
    emit cursorPositionChanged();
}

// Counts from one, as CursorColumn and GoToLine do, while FText counts lines from zero. The column
// counts positions, so a tab adds one to it and not the cells it covers.
int TCodeEditor::CursorLine() const { return FText.LineOf(FCursor) + 1; }

int TCodeEditor::CursorColumn() const { return FCursor - FText.LineStart(CursorLine() - 1) + 1; }

int TCodeEditor::FirstVisibleLine() const { return verticalScrollBar()->value(); }

bool TCodeEditor::GoToLine(int Line) {
  if (Line < 1 || Line > FText.LineCount())
    return false;
  SetCursor(FText.LineStart(Line - 1), false);
  // SetCursor has scrolled only as far as needed, which may leave the line at the edge of the
  // view.
  CentreCursor();
  return true;
}

// Line and Column count from zero here, unlike in GoToLine. A line outside the text, or a column
// that no coloured run covers, gives no token.
std::optional<TCppToken> TCodeEditor::TokenAt(int Line, int Column) {
  if (Line < 0 || Line >= FText.LineCount())
    return std::nullopt;
  for (const TCppRun &Run : FColouring.RunsOf(FText, Line))
    if (Column >= Run.Start && Column < Run.Start + Run.Length)
      return Run.Kind;
  return std::nullopt;
}

// ---- Clipboard -------------------------------------------------------------

void TCodeEditor::copy() {
  // Without a selection the clipboard keeps what it holds.
  if (HasSelection())
    QApplication::clipboard()->setText(SelectedText());
}

void TCodeEditor::cut() {
  if (FReadOnly || !HasSelection())
    return;
  // Copied first, since Edit leaves no selection to copy from.
  copy();
  Edit(SelectionStart(), SelectionEnd(), {}, TDocument::TKind::Edit);
}

void TCodeEditor::paste() {
  if (FReadOnly)
    return;
  QString Text = QApplication::clipboard()->text();
  // The pairs have to go first: replacing each single \r before them would turn every \r\n into
  // two line breaks.
  Text.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(u'\r', u'\n');
  // A clipboard without text, such as one holding an image, must not delete the selection.
  if (!Text.isEmpty())
    Edit(SelectionStart(), SelectionEnd(), Text, TDocument::TKind::Edit);
}

// The cursor ends up at the end of the text, so the view scrolls there.
void TCodeEditor::selectAll() { Select(0, FText.Size()); }

// ---- Find and replace ------------------------------------------------------

bool TCodeEditor::IsWholeWord(int Start, int Length) const {
  // Both ends of the text count as borders. "cat" is a whole word in "(cat)" but not in "cat_1",
  // because the underscore is a word character.
  return (Start == 0 || !IsWordChar(FText.At(Start - 1))) &&
         (Start + Length >= FText.Size() || !IsWordChar(FText.At(Start + Length)));
}

int TCodeEditor::Search(const TFindOptions &Options, int From) const {
  // Line by line: what is looked for lies within a line.
  const Qt::CaseSensitivity Case = Options.MatchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
  const int Length = int(Options.Text.size());
  const int First = FText.LineOf(From);
  if (!Options.Backwards) {
    for (int Line = First; Line < FText.LineCount(); ++Line) {
      const QString LineText = FText.LineView(Line);
      const int Start = FText.LineStart(Line);
      // From applies to the first line only; later lines are searched from their start. After a
      // match that is not a whole word the search goes on one character further, so an overlapping
      // match is still seen.
      for (int At = Line == First ? From - Start : 0; At <= LineText.size(); ++At) {
        At = int(LineText.indexOf(Options.Text, At, Case));
        if (At < 0)
          break;
        if (!Options.WholeWords || IsWholeWord(Start + At, Length))
          return Start + At;
      }
    }
    return -1;
  }
  // Backwards: the match ends at From or before it.
  for (int Line = First; Line >= 0; --Line) {
    const QString LineText = FText.LineView(Line);
    const int Start = FText.LineStart(Line);
    // A match that ends at From starts Length before it: on the first line, with From 10 and
    // Length 3, at 7 or earlier. A line shorter than the text gives a negative start and is passed
    // over, which matters because lastIndexOf counts negative starts from the end.
    for (int At =
             (Line == First ? std::min(From - Start, int(LineText.size())) : int(LineText.size())) - Length;
         At >= 0; --At) {
      At = int(LineText.lastIndexOf(Options.Text, At, Case));
      if (At < 0)
        break;
      if (!Options.WholeWords || IsWholeWord(Start + At, Length))
        return Start + At;
    }
  }
  return -1;
}

bool TCodeEditor::FindNext(const TFindOptions &Options) {
  if (Options.Text.isEmpty())
    return false;
  // Starting from the selection's far edge in the direction of the search keeps the match just
  // selected from being found again.
  int At = Search(Options, Options.Backwards ? SelectionStart() : SelectionEnd());
  // Round the end once.
  if (At < 0)
    At = Search(Options, Options.Backwards ? FText.Size() : 0);
  // The second search covers the whole text, so a single match that is already selected is found
  // again and counts as success.
  if (At < 0)
    return false;
  Select(At, At + int(Options.Text.size()));
  return true;
}

bool TCodeEditor::SelectionMatches(const TFindOptions &Options) const {
  if (!HasSelection() || SelectionEnd() - SelectionStart() != Options.Text.size())
    return false;
  // The selection matches when a forward search from its start finds something right there, which
  // applies the same rules on case and whole words. A backward search would look for a match
  // ending before the selection.
  TFindOptions Forward = Options;
  Forward.Backwards = false;
  return Search(Forward, SelectionStart()) == SelectionStart();
}

// Replaces the selection only when it is a match, then selects the next one. A first call with
// nothing fitting selected therefore only finds, and the second replaces.
bool TCodeEditor::ReplaceNext(const TFindOptions &Options, const QString &With) {
  if (Options.Text.isEmpty() || FReadOnly)
    return false;
  bool Replaced = false;
  if (SelectionMatches(Options)) {
    const int Start = SelectionStart();
    Edit(Start, SelectionEnd(), With, TDocument::TKind::Edit);
    // Backwards, the next match is searched for before what was put in.
    if (Options.Backwards)
      SetCursor(Start, false);
    Replaced = true;
  }
  // FindNext comes first so that it runs after a replacement too. Replaced still makes the call a
  // success when the last match is gone.
  return FindNext(Options) || Replaced;
}

int TCodeEditor::ReplaceAll(const TFindOptions &Options, const QString &With) {
  // An empty text would be found at every place, and the loop below, which goes on by Length,
  // would never end.
  if (Options.Text.isEmpty() || FReadOnly)
    return 0;
  TFindOptions Forward = Options;
  Forward.Backwards = false;
  const int Length = int(Options.Text.size());
  // The search goes on after each match, so a replacement that contains the
  // text is not found again.
  std::vector<int> Matches;
  // Places are gathered before anything changes, and they do not overlap: "aa" in "aaaa" is found
  // at 0 and 2.
  for (int At = Search(Forward, 0); At >= 0; At = Search(Forward, At + Length))
    Matches.push_back(At);
  if (Matches.empty())
    return 0;
  // A cursor before the first match stays; one after the last moves with
  // the text; one among the matches goes to the end of the last.
  const int First = Matches.front(), Done = Matches.back() + Length;
  // The growth of the whole text, with the replacement measured as the document stores it. Three
  // matches of length 3 replaced by 5 bytes each give 6, so a cursor at 50 behind the last match
  // goes to 56. A shorter replacement gives a negative number.
  const int Grown = int(Matches.size()) * (int(FText.BytesOf(With).size()) - Length);
  const int Cursor = FCursor <= First ? FCursor : FCursor >= Done ? FCursor + Grown : Done + Grown;
  // One step of undo; the last first, so that each match stays where it was found.
  TDocument &Document = FText.Doc();
  // BeginStep needs its EndStep, so nothing between the two may return early.
  Document.BeginStep();
  FOwnEdit = true;
  for (auto It = Matches.rbegin(); It != Matches.rend(); ++It)
    FText.Replace(*It, *It + Length, With);
  FOwnEdit = false;
  Document.EndStep();
  // Set once after all replacements, because FOwnEdit kept DocumentChanged from moving the cursor
  // at each of them.
  FCursor = FAnchor = FText.Place(Cursor);
  EnsureCursorVisible();
  Changed();
  return int(Matches.size());
}

// ---- Keys ------------------------------------------------------------------

int TCodeEditor::Moved(TMove Move, int From) {
  // Works out where a move leads from From and leaves FCursor to the caller. It is not free of
  // effects, though: vertical moves may set FWantedX, and page moves scroll the view.
  const int Line = FText.LineOf(From);
  const int LineStart = FText.LineStart(Line);
  const int LineEnd = FText.LineEnd(Line);
  switch (Move) {
  case TMove::Left:
    // A line's end lies before its break, so stepping from a line's start to the end of the line
    // before crosses exactly the break. At the start of the text the move stays at 0.
    if (From == LineStart)
      return Line > 0 ? FText.LineEnd(Line - 1) : 0;
    return From - 1;
  case TMove::Right:
    if (From == LineEnd)
      return Line + 1 < FText.LineCount() ? FText.LineStart(Line + 1) : From;
    return From + 1;
  case TMove::WordLeft: {
    // A line break is a stop of its own: from a line's start the move goes
    // to the end of the line before, and never further.
    if (From == LineStart)
      return Line > 0 ? FText.LineEnd(Line - 1) : 0;
    const QString LineText = FText.LineView(Line);
    // Spaces are skipped first, then one run of word characters or one run of other signs. From
    // the end of "f();" the move stops at 1, behind the f.
    int At = From - LineStart;
    while (At > 0 && LineText[At - 1].isSpace())
      --At;
    const bool Word = At > 0 && IsWordChar(LineText[At - 1]);
    while (At > 0 && !LineText[At - 1].isSpace() && IsWordChar(LineText[At - 1]) == Word)
      --At;
    return LineStart + At;
  }
  case TMove::WordRight: {
    // As in the other direction, the line break is a stop of its own.
    if (From == LineEnd)
      return Moved(TMove::Right, From);
    const QString LineText = FText.LineView(Line);
    // The run comes first and the spaces after it, so the move lands on the start of what follows:
    // from 0 in "foo  bar" it goes to 5. Reading the character here is within bounds because From
    // is not the line's end.
    int At = From - LineStart;
    const bool Word = IsWordChar(LineText[At]);
    while (At < LineText.size() && !LineText[At].isSpace() && IsWordChar(LineText[At]) == Word)
      ++At;
    while (At < LineText.size() && LineText[At].isSpace())
      ++At;
    return LineStart + At;
  }
  case TMove::Home:
    return LineStart;
  case TMove::End:
    return LineEnd;
  case TMove::Top:
    return 0;
  case TMove::Bottom:
    return FText.Size();
  case TMove::Up:
  case TMove::Down:
  case TMove::PageUp:
  case TMove::PageDown: {
    // A page is one line less than fits, so one line stays in view from page to page: 30 rows move
    // by 29. In a very low window it is still one line.
    const int Rows = Move == TMove::Up || Move == TMove::Down ? 1 : std::max(VisibleRows() - 1, 1);
    const int To = Move == TMove::Up || Move == TMove::PageUp ? Line - Rows : Line + Rows;
    // Up on the first line and down on the last stay where they are; a page
    // past either end goes to it.
    const bool ByLine = Move == TMove::Up || Move == TMove::Down;
    if (To < 0)
      return ByLine ? From : 0;
    if (To >= FText.LineCount())
      return ByLine ? From : FText.Size();
    // Taken only at the first of several vertical moves and used by those that follow. It is a
    // distance in pixels, not a column, so the cursor keeps its place on screen across lines with
    // different tabs.
    if (FWantedX < 0)
      FWantedX = XOf(Line, From - LineStart);
    // The view scrolls by as many lines as the cursor moves, which keeps the cursor at the same
    // height in the window.
    if (Move == TMove::PageUp || Move == TMove::PageDown)
      verticalScrollBar()->setValue(verticalScrollBar()->value() + (To - Line));
    return FText.LineStart(To) + ColumnAt(To, FWantedX);
  }
  }
  return From;
}

bool TCodeEditor::IsEditingKey(QKeyEvent *Event) const {
  // This list has to follow HandleKey: a key handled there but missing here could be taken by a
  // shortcut of the window before the editor sees it.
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
  for (QKeySequence::StandardKey Key : Keys)
    if (Event->matches(Key))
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
  // Enter, Escape and Backspace can carry control characters as their text; those below the space,
  // and 0x7F, are not typed.
  return !Text.isEmpty() && Text[0] >= u' ' && Text[0] != QChar(0x7F) &&
         !(Event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
}

void TCodeEditor::DeleteBackwards(bool Word) {
  // A selection is all that goes, whether a word or a character was asked for. InsertText checks
  // for read-only text itself.
  if (HasSelection()) {
    InsertText({});
    return;
  }
  const int From = Moved(Word ? TMove::WordLeft : TMove::Left, FCursor);
  // At the start of the text the move leads nowhere and nothing is deleted.
  if (!FReadOnly && From < FCursor)
    Edit(From, FCursor, {});
}

void TCodeEditor::DeleteForwards(bool Word) {
  if (HasSelection()) {
    InsertText({});
    return;
  }
  const int To = Moved(Word ? TMove::WordRight : TMove::Right, FCursor);
  // To equals the cursor at the end of the text. At a line's end it is the next line's start, so
  // the break is deleted and the lines join.
  if (!FReadOnly && To > FCursor)
    Edit(FCursor, To, {});
}

// Returns whether the key was the editor's, not whether it changed anything: in read-only text a
// typed character counts as handled and does nothing.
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
  for (const TMoveKey &MoveKey : Moves) {
    // Doubles as KeepAnchor below: the selecting form of a key moves the cursor and leaves the
    // anchor.
    const bool Select = Event->matches(MoveKey.Select);
    if (!Select && !Event->matches(MoveKey.Move))
      continue;
    const TMove Move = TMove(MoveKey.What);
    const bool Vertical =
        Move == TMove::Up || Move == TMove::Down || Move == TMove::PageUp || Move == TMove::PageDown;
    // Without Shift, left and right first drop a selection at its edge.
    if (!Select && HasSelection() && (Move == TMove::Left || Move == TMove::Right)) {
      SetCursor(Move == TMove::Left ? SelectionStart() : SelectionEnd(), false);
      return true;
    }
    // Moved may have just stored FWantedX, and passing Vertical keeps SetCursor from clearing it
    // again. A sideways move does clear it.
    SetCursor(Moved(Move, FCursor), Select, Vertical);
    return true;
  }
  // Typed text is tried last, after the commands. Backspace deletes one character only without
  // modifiers other than Shift or the keypad's, so a combination with Ctrl is not mistaken for it.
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
      // An accepted override makes Qt deliver the key as an ordinary key press instead of
      // triggering the shortcut.
      Event->accept();
      return true;
    }
  }
  // Tab is typed, not a move to the next control.
  if (Event->type() == QEvent::KeyPress) {
    auto *Key = static_cast<QKeyEvent *>(Event);
    // The base class would use Tab to move the focus before keyPressEvent saw it. Shift+Tab
    // arrives as another key, Backtab, and still moves the focus.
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
    // Without a replacement range the commit takes the place of the selection. With one, the range
    // counts from the cursor: at cursor 20, a start of -3 and a length of 3 replace 17 to 20. Both
    // ends are clamped to the text.
    int Start = SelectionStart(), End = SelectionEnd();
    if (Event->replacementLength() > 0 || Event->replacementStart() != 0) {
      Start = std::clamp(FCursor + Event->replacementStart(), 0, FText.Size());
      End = std::clamp(Start + Event->replacementLength(), Start, FText.Size());
    }
    Edit(Start, End, Event->commitString());
  }
  // What is being composed shows at the cursor until it is committed.
  if (FPreedit != Event->preeditString()) {
    // Text being composed stays out of the document, so it is neither saved nor undone;
    // PaintPreedit draws it from here.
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
    // Counted from the start of the cursor's line, because that line alone is given as the
    // surrounding text.
    return FCursor - FText.LineStart(Line);
  case Qt::ImAnchorPosition:
    // The anchor may be on another line and is then brought to the nearer end of this one: for a
    // line of length 30 starting at 100, an anchor at 90 becomes 0.
    return std::clamp(FAnchor - FText.LineStart(Line), 0, FText.LineLength(Line));
  case Qt::ImSurroundingText:
    return FText.LineView(Line);
  case Qt::ImCurrentSelection:
    return SelectedText();
  default:
    return QAbstractScrollArea::inputMethodQuery(Query);
  }
}

// ---- Mouse -----------------------------------------------------------------

void TCodeEditor::mousePressEvent(QMouseEvent *Event) {
  // Other buttons do not move the cursor, so a right click leaves the selection for the context
  // menu's Cut and Copy.
  if (Event->button() != Qt::LeftButton) {
    QAbstractScrollArea::mousePressEvent(Event);
    return;
  }
  FSelecting = true;
  // With Shift the anchor stays, and the click extends the selection.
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
  // A point outside the text still gives a position, since PosAt clamps the line and ColumnAt the
  // column.
  SetCursor(PosAt(At), true);
}

void TCodeEditor::mouseReleaseEvent(QMouseEvent *Event) {
  FSelecting = false;
  QAbstractScrollArea::mouseReleaseEvent(Event);
}

void TCodeEditor::mouseDoubleClickEvent(QMouseEvent *Event) {
  if (Event->button() != Qt::LeftButton)
    return;
  // Qt sends this event in place of the second press, so FSelecting stays false and moving the
  // mouse afterwards does not change the selected word.
  const int Pos = PosAt(Event->position().toPoint());
  const int Line = FText.LineOf(Pos), LineStart = FText.LineStart(Line);
  const QString LineText = FText.LineView(Line);
  int Start = Pos - LineStart, End = Start;
  while (Start > 0 && IsWordChar(LineText[Start - 1]))
    --Start;
  while (End < LineText.size() && IsWordChar(LineText[End]))
    ++End;
  // Not at a word: one character is taken instead, and at a line's end nothing. In "x = foo_1;" a
  // position inside foo_1 selects 4 to 9, while position 2 selects the "=" alone.
  if (Start == End && End < LineText.size())
    ++End;
  Start += LineStart;
  End += LineStart;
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
  // Without focus paintEvent draws no caret, so there is nothing to blink, and the repaint removes
  // the one on screen.
  FBlink.stop();
  viewport()->update();
  QAbstractScrollArea::focusOutEvent(Event);
}

void TCodeEditor::RestartBlink() {
  // Starting a running timer begins its interval anew, so the caret stays visible for a full phase
  // after each move or edit. Without focus or in read-only text the timer is not started.
  FCaretShown = true;
  if (hasFocus() && !FReadOnly)
    FBlink.start();
}

// ---- Geometry --------------------------------------------------------------

void TCodeEditor::MeasureFont() {
  // Positions on screen are computed from these measures, so they have to be taken again when the
  // font changes, as changeEvent does.
  const QFontMetricsF Metrics(font());
  // A fixed-width face: every character takes a cell.
  FCharWidth = std::max(float(Metrics.horizontalAdvance(QLatin1Char(' '))), 1.0f);
  // Height and width are at least 1 because other methods divide by them.
  FLineHeight = std::max(int(std::ceil(Metrics.height())), 1);
  FAscent = int(std::ceil(Metrics.ascent()));
  FFaces.SetFont(font());
}

namespace {

constexpr int TabCells = 4;

// The cell after Cells cells and Bytes, tabs to their stops.
int CellsAfter(int Cells, std::string_view Bytes) {
  // A tab goes to the next stop and is at least one cell wide: at cell 5 it leads to 8, and at
  // cell 4, itself a stop, also to 8. Any other byte takes one cell.
  for (const char Byte : Bytes)
    Cells = Byte == '\t' ? (Cells / TabCells + 1) * TabCells : Cells + 1;
  return Cells;
}

} // namespace

int TCodeEditor::Cells(int Line, int Column) const {
  const TDocument &Document = FText.Doc();
  const std::size_t Start = std::size_t(FText.LineStart(Line));
  // A column beyond the line counts as its end.
  Column = std::clamp(Column, 0, FText.LineLength(Line));
  // Most lines hold no tab: a column is its cell.
  if (Document.Find('\t', Start, Start + std::size_t(Column)) == Start + std::size_t(Column))
    return Column;
  return CellsAfter(0, Document.Bytes(Start, std::size_t(Column)));
}

float TCodeEditor::XOf(int Line, int Column) const { return float(Cells(Line, Column)) * FCharWidth; }

// The opposite of XOf: the column whose edge is nearest to PixelX, counted from the text's left
// edge. Points left of the line give 0 and points beyond it its length.
int TCodeEditor::ColumnAt(int Line, float PixelX) const {
  const TDocument &Document = FText.Doc();
  const int Length = FText.LineLength(Line);
  const std::size_t Start = std::size_t(FText.LineStart(Line));
  // Adding a half rounds to the nearer edge: with cells 8 pixels wide, 19 gives column 2 and 21
  // gives column 3.
  if (Document.Find('\t', Start, Start + std::size_t(Length)) == Start + std::size_t(Length))
    return std::clamp(int(std::floor(PixelX / FCharWidth + 0.5f)), 0, Length);
  const std::string Bytes = Document.Bytes(Start, std::size_t(Length));
  int Cell = 0;
  for (int I = 0; I < Length; ++I) {
    const int Next = CellsAfter(Cell, std::string_view(&Bytes[std::size_t(I)], 1));
    // The middle of the character decides, also for a wide tab: one reaching from cell 1 to 4 has
    // its middle at 2.5 cells, so at 8 pixels a cell anything under 20 falls before it.
    if (PixelX < (float(Cell) + float(Next - Cell) / 2) * FCharWidth)
      return I;
    Cell = Next;
  }
  return Length;
}

// Where column 0 lies in the viewport; negative once the view is scrolled sideways beyond the
// margin.
int TCodeEditor::TextLeft() const { return Margin - horizontalScrollBar()->value(); }

// Counts whole rows only, and at least one. Painting goes further to include a row that is cut
// off.
int TCodeEditor::VisibleRows() const { return std::max((viewport()->height() - Margin) / FLineHeight, 1); }

int TCodeEditor::PosAt(QPoint Point) const {
  // Division rounds towards zero, so a point a little above the first row would still give row 0.
  // Taking one off there leads to the row above: with rows 16 high, y = -2 gives -6 / 16 = 0, less
  // 1, which lets a drag upwards reach earlier lines.
  const int Line = std::clamp(FirstVisibleLine() + (Point.y() - Margin) / FLineHeight - (Point.y() < Margin),
                              0, FText.LineCount() - 1);
  return FText.LineStart(Line) + ColumnAt(Line, float(Point.x() - TextLeft()));
}

QRect TCodeEditor::CursorRect() const {
  const int Line = FText.LineOf(FCursor);
  const int CursorX = TextLeft() + int(XOf(Line, FCursor - FText.LineStart(Line)));
  return {CursorX, Margin + (Line - FirstVisibleLine()) * FLineHeight, 2, FLineHeight};
}

int TCodeEditor::GutterWidth() const {
  // One digit more for each division by ten: 9999 lines need 4 digits and 10000 need 5, which is
  // when the gutter first grows.
  int Digits = 1;
  for (int Max = std::max(1, LineCount()); Max >= 10; Max /= 10)
    ++Digits;
  // Room for four digits at least, so the text does not shift while typing.
  return 10 + fontMetrics().horizontalAdvance(QLatin1Char('9')) * std::max(Digits, 4);
}

// Looks at the lines from From up to, but not including, To. It never lowers FLongest, so a caller
// that wants a fresh result sets it to 0 first. Widths are in cells.
void TCodeEditor::MeasureLongest(int From, int To) {
  const TDocument &Document = FText.Doc();
  To = std::min(To, FText.LineCount());
  if (From >= To)
    return;
  // Most sources hold no tab: every line's width is its length, and one
  // search over the lines says so.
  const bool Tabs = Document.Find('\t', std::size_t(FText.LineStart(From)),
                                  std::size_t(FText.LineEnd(To - 1))) != std::size_t(FText.LineEnd(To - 1));
  if (!Tabs) {
    std::size_t Line = 0;
    // Only a wider line takes over; among equals the one found earlier stays.
    if (const int Width = int(Document.LongestLine(std::size_t(From), std::size_t(To), Line));
        Width > FLongest) {
      FLongest = Width;
      FLongestLine = int(Line);
    }
    return;
  }
  for (int Line = From; Line < To; ++Line)
    if (const int Width = LineWidth(Line); Width > FLongest) {
      FLongest = Width;
      FLongestLine = Line;
    }
}

int TCodeEditor::LineWidth(int Line) const { return Cells(Line, FText.LineLength(Line)); }

void TCodeEditor::UpdateScrollBars() {
  // The vertical bar counts lines, the horizontal one pixels. With 100 lines and 30 rows the
  // vertical range ends at 70, where the last line is at the bottom.
  const int Rows = VisibleRows();
  verticalScrollBar()->setRange(0, std::max(FText.LineCount() - Rows, 0));
  verticalScrollBar()->setPageStep(Rows);
  verticalScrollBar()->setSingleStep(1);
  // A line of many millions of characters still has a range to scroll.
  const int Width = int(std::min(double(FLongest) * FCharWidth + 2 * Margin + 2, double(INT_MAX / 2)));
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
  const int CursorX = int(XOf(Line, FCursor - FText.LineStart(Line)));
  const int Left = horizontalScrollBar()->value();
  // Leaves out both margins and one cell, so that the caret and the character at it fit in view.
  const int Room = viewport()->width() - 2 * Margin - int(FCharWidth);
  if (CursorX < Left)
    horizontalScrollBar()->setValue(CursorX);
  else if (CursorX > Left + Room)
    horizontalScrollBar()->setValue(CursorX - Room);
}

// Near either end of the text the scroll bar clamps the value, and the line is then not in the
// middle.
void TCodeEditor::CentreCursor() { verticalScrollBar()->setValue(FText.LineOf(FCursor) - VisibleRows() / 2); }

void TCodeEditor::resizeEvent(QResizeEvent *Event) {
  QAbstractScrollArea::resizeEvent(Event);
  // Beside the text only: the horizontal scroll bar runs under both.
  const QRect Area = contentsRect();
  // The gutter lies in the space that setViewportMargins keeps free, so both use GutterWidth.
  // Changing that margin resizes the viewport, which leads here and gives the gutter its new
  // width.
  FGutter->setGeometry(QRect(Area.left(), viewport()->y(), GutterWidth(), viewport()->height()));
  UpdateScrollBars();
}

void TCodeEditor::changeEvent(QEvent *Event) {
  QAbstractScrollArea::changeEvent(Event);
  if (Event->type() != QEvent::FontChange)
    return;
  // The longest line need not be measured again: it is counted in cells, and UpdateScrollBars
  // multiplies it by the new cell width.
  MeasureFont();
  setViewportMargins(GutterWidth(), 0, 0, 0);
  UpdateScrollBars();
}

// Repaints everything instead of shifting what is on screen, and takes the gutter along, since its
// numbers follow the same scroll bar.
void TCodeEditor::scrollContentsBy(int, int) {
  viewport()->update();
  FGutter->update();
}

// ---- Painting --------------------------------------------------------------

void TCodeEditor::paintEvent(QPaintEvent *Event) {
  QPainter Painter(viewport());
  Painter.fillRect(Event->rect(), palette().color(QPalette::Base));
  const int Top = FirstVisibleLine();
  // One row beyond the whole ones, and one to spare, so that a row cut off at the bottom is
  // painted too.
  const int Last = std::min(FText.LineCount() - 1, Top + VisibleRows() + 1);
  for (int Line = Top; Line <= Last; ++Line) {
    const int LineTop = Margin + (Line - Top) * FLineHeight;
    if (LineTop > Event->rect().bottom())
      break;
    if (LineTop + FLineHeight >= Event->rect().top())
      PaintLine(Painter, Line, LineTop);
  }
  // Text being composed takes the caret's place while there is any.
  if (!FPreedit.isEmpty())
    PaintPreedit(Painter);
  else if (hasFocus() && !FReadOnly && FCaretShown)
    Painter.fillRect(CursorRect(), palette().color(QPalette::Text));
}

void TCodeEditor::PaintPreedit(QPainter &Painter) {
  const QRect At = CursorRect();
  QFont Underlined = font();
  Underlined.setUnderline(true);
  const QFontMetrics Metrics(Underlined);
  // The box covers what stands behind the cursor; the line's own text is not moved aside.
  const QRect Box(At.left(), At.top(), Metrics.horizontalAdvance(FPreedit) + 2, FLineHeight);
  Painter.fillRect(Box, palette().color(QPalette::Base));
  Painter.setFont(Underlined);
  Painter.setPen(palette().color(QPalette::Text));
  Painter.drawText(QPoint(Box.left() + 1, Box.top() + FAscent), FPreedit);
}

void TCodeEditor::PaintLine(QPainter &Painter, int Line, int LineTop) {
  const int Width = viewport()->width();
  const int Start = FText.LineStart(Line);
  const int Length = FText.LineLength(Line);
  if (Line == FText.LineOf(FCursor))
    Painter.fillRect(0, LineTop, Width, FLineHeight, CurrentLineColour);
  const int Left = TextLeft();
  // The limit is Length + 1 so that the line break counts as a place of its own: on a line of
  // length 10, a selection from column 4 into the next line gives 4 and 11, and one that stops at
  // the line's end gives 4 and 10.
  const int Selected0 = std::clamp(SelectionStart() - Start, 0, Length + 1);
  const int Selected1 = std::clamp(SelectionEnd() - Start, 0, Length + 1);
  // A selection that goes on past the line's end shows its line break.
  if (Selected1 > Length && Selected0 <= Length) {
    const float EndX = XOf(Line, Length), FromX = XOf(Line, Selected0);
    Painter.fillRect(QRectF(Left + FromX, LineTop, EndX - FromX + FCharWidth, FLineHeight),
                     palette().color(QPalette::Highlight));
  }
  // Only the part of the line in view is taken from the document: a line of
  // fifty megabytes costs what a short one does.
  const int First = std::max(ColumnAt(Line, float(-Left)) - 1, 0);
  // ColumnAt rounds to the nearer edge and could leave out a character that is half in view, so
  // one more is taken on each side.
  const int Past = std::min(ColumnAt(Line, float(Width - Left)) + 1, Length);
  // An empty line, or one scrolled out to the left, has no text to draw; its background and
  // selected line break are painted already.
  if (First >= Past)
    return;
  const QString LineText = FText.LineSlice(Line, First, Past - First);
  // Each character's kind: 0 plain, else the run's token plus one. A line
  // too long to read whole is drawn plain.
  std::vector<unsigned char> Kind(std::size_t(LineText.size()), 0);
  if (Length <= LongestColouredLine)
    for (const TCppRun &Run : FColouring.RunsOf(FText, Line)) {
      // Runs count from the line's start and are shifted to the slice: a run at 5 of length 10,
      // with First 8, covers 0 to 7 of the slice.
      const int From = std::max(Run.Start - First, 0),
                To = std::min(Run.Start + Run.Length - First, int(LineText.size()));
      if (From < To)
        std::fill(Kind.begin() + From, Kind.begin() + To, (unsigned char)(int(Run.Kind) + 1));
    }
  // Counted from the line's start, since tabs before the slice decide where it begins on screen.
  int Cell = Cells(Line, First);
  for (int I = 0; I < LineText.size();) {
    // A piece of one kind, all selected or none, with no tab in it.
    const int Column = First + I;
    const bool InSelection = Column >= Selected0 && Column < Selected1;
    // A piece is at least one character long, which keeps the loop moving; a tab is always a piece
    // by itself.
    int End = I + 1;
    if (LineText[I] != u'\t')
      while (End < LineText.size() && LineText[End] != u'\t' &&
             Kind[std::size_t(End)] == Kind[std::size_t(I)] &&
             (First + End >= Selected0 && First + End < Selected1) == InSelection)
        ++End;
    // A tab's width depends on where it starts: at cell 5 it is 3 cells wide, at cell 4 all 4.
    const int PieceCells = LineText[I] == u'\t' ? (Cell / TabCells + 1) * TabCells - Cell : End - I;
    const float PieceLeft = float(Cell) * FCharWidth, PieceWidth = float(PieceCells) * FCharWidth;
    if (Left + PieceLeft > Width)
      break;
    if (InSelection)
      Painter.fillRect(QRectF(Left + PieceLeft, LineTop, PieceWidth, FLineHeight),
                       palette().color(QPalette::Highlight));
    if (LineText[I] != u'\t') {
      // Takes off the one that was added when the runs were entered; 0 has no format and gets the
      // plain text colour.
      const unsigned char Token = Kind[std::size_t(I)];
      const QTextCharFormat *Format = Token ? &FColouring.FormatOf(TCppToken(Token - 1)) : nullptr;
      const bool Bold = Format && Format->fontWeight() >= QFont::Bold,
                 Italic = Format && Format->fontItalic();
      const TEditorFace Face = Bold && Italic ? TEditorFace::BoldItalic
                               : Bold         ? TEditorFace::Bold
                               : Italic       ? TEditorFace::Italic
                                              : TEditorFace::Regular;
      Painter.setPen(InSelection ? palette().color(QPalette::HighlightedText)
                     : Format    ? Format->foreground().color()
                                 : palette().color(QPalette::Text));
      // Each piece is placed by its cell and not by the end of the piece before, so a face that
      // draws wider does not push the rest out of line with the cursor.
      FFaces.Draw(Painter, Face, QPointF(Left + PieceLeft, LineTop + FAscent),
                  QStringView(LineText).mid(I, End - I));
    }
    Cell += PieceCells;
    I = End;
  }
}

void TCodeEditor::PaintGutter(QPaintEvent *Event) {
  QPainter Painter(FGutter);
  Painter.fillRect(Event->rect(), palette().color(QPalette::Window));
  const int Current = FText.LineOf(FCursor);
  // The same rows and tops as in paintEvent, so each number stands beside its line.
  const int Top = FirstVisibleLine();
  const int Last = std::min(FText.LineCount() - 1, Top + VisibleRows() + 1);
  for (int Line = Top; Line <= Last; ++Line) {
    const int LineTop = Margin + (Line - Top) * FLineHeight;
    Painter.setPen(Line == Current ? palette().color(QPalette::WindowText)
                                   : palette().color(QPalette::PlaceholderText));
    FFaces.DrawRightAligned(Painter, TEditorFace::Regular,
                            QRect(0, LineTop, FGutter->width() - 5, FLineHeight), QString::number(Line + 1));
  }
}

} // namespace ide
