/*
 * Implements the editor widget, its line gutter and its text search. The gutter is a child widget
 * over the left viewport margin, and it hands its painting back to the editor, which knows the
 * block positions. Signals for line count, scrolling and cursor movement keep margin, numbers and
 * line mark current. Finding and replacing go through Search, which works on the document;
 * FindNext and ReplaceNext move the visible cursor, while ReplaceAll edits through cursors of its
 * own.
 */
#include "ide_editor.h"

#include "ide_highlighter.h"

#include <QFontDatabase>
#include <QKeyEvent>
#include <QPainter>
#include <QTextBlock>
#include <QTextDocument>

namespace ide {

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

// The gutter is owned by the editor as its Qt parent, the highlighter by the unique_ptr. The
// highlighter starts without a document and is attached below.
TCodeEditor::TCodeEditor(QWidget *Parent)
    : QPlainTextEdit(Parent), FGutter(new TLineGutter(this)),
      FHighlighter(std::make_unique<TCppHighlighter>(nullptr)) {
  QFont Font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  Font.setStyleHint(QFont::TypeWriter);
  setFont(Font);
  setLineWrapMode(QPlainTextEdit::NoWrap);
  // Measured after setFont, since the width of a space depends on the font. A tab is four spaces
  // wide.
  setTabStopDistance(fontMetrics().horizontalAdvance(QLatin1Char(' ')) * 4);
  FHighlighter->setDocument(document());
  connect(this, &QPlainTextEdit::blockCountChanged, this,
          [this] { setViewportMargins(GutterWidth(), 0, 0, 0); });
  connect(this, &QPlainTextEdit::updateRequest, this, &TCodeEditor::UpdateGutter);
  connect(this, &QPlainTextEdit::cursorPositionChanged, this, &TCodeEditor::MarkCurrentLine);
  // The signals report changes only, so margin and line mark are set once by hand for the empty
  // document.
  setViewportMargins(GutterWidth(), 0, 0, 0);
  MarkCurrentLine();
}

TCodeEditor::~TCodeEditor() {
  // The highlighter lets go of the document while the document still exists;
  // that counts as an edit, which no one watching this editor is to hear of.
  blockSignals(true);
  FHighlighter.reset();
}

int TCodeEditor::GutterWidth() const {
  int Digits = 1;
  // One digit more for each division: 12345 passes through 1234, 123 and 12 to 1, giving 5.
  for (int Max = std::max(1, blockCount()); Max >= 10; Max /= 10)
    ++Digits;
  // Room for four digits at least, so the text does not shift while typing.
  return 10 + fontMetrics().horizontalAdvance(QLatin1Char('9')) * std::max(Digits, 4);
}

int TCodeEditor::CursorLine() const { return textCursor().blockNumber() + 1; }

// Counts characters from the line's start, so a tab is one column whatever its width on screen.
int TCodeEditor::CursorColumn() const { return textCursor().positionInBlock() + 1; }

bool TCodeEditor::event(QEvent *Event) {
  if (Event->type() == QEvent::ShortcutOverride && !isUndoRedoEnabled()) {
    const auto *Key = static_cast<QKeyEvent *>(Event);
    if (Key->matches(QKeySequence::Undo) || Key->matches(QKeySequence::Redo)) {
      // Accepting the override would claim the key for the editor. Ignoring it lets a window
      // shortcut fire, and returning here keeps the base class from accepting it after all.
      Event->ignore();
      return true;
    }
  }
  return QPlainTextEdit::event(Event);
}

void TCodeEditor::resizeEvent(QResizeEvent *Event) {
  QPlainTextEdit::resizeEvent(Event);
  const QRect R = contentsRect();
  FGutter->setGeometry(QRect(R.left(), R.top(), GutterWidth(), R.height()));
}

void TCodeEditor::UpdateGutter(const QRect &Rect, int Dy) {
  // A scroll moves the pixels already painted, so only the uncovered strip needs new numbers;
  // without one just the changed rows are repainted.
  if (Dy)
    FGutter->scroll(0, Dy);
  else
    FGutter->update(0, Rect.y(), FGutter->width(), Rect.height());
}

void TCodeEditor::PaintGutter(QPaintEvent *Event) {
  QPainter P(FGutter);
  P.fillRect(Event->rect(), palette().color(QPalette::Window));
  P.setFont(font());
  const int Current = textCursor().blockNumber();
  // Starts at the first visible block and stops below the area to be painted, so the cost does not
  // grow with the length of the text.
  QTextBlock Block = firstVisibleBlock();
  int Top = qRound(blockBoundingGeometry(Block).translated(contentOffset()).top());
  while (Block.isValid() && Top <= Event->rect().bottom()) {
    const int Height = qRound(blockBoundingRect(Block).height());
    if (Block.isVisible() && Top + Height >= Event->rect().top()) {
      P.setPen(Block.blockNumber() == Current ? palette().color(QPalette::WindowText)
                                              : palette().color(QPalette::PlaceholderText));
      P.drawText(0, Top, FGutter->width() - 5, Height, Qt::AlignRight | Qt::AlignVCenter,
                 QString::number(Block.blockNumber() + 1));
    }
    Block = Block.next();
    Top += Height;
  }
}

void TCodeEditor::MarkCurrentLine() {
  QTextEdit::ExtraSelection Line;
  Line.format.setBackground(QColor(0xFF, 0xF8, 0xD8));
  Line.format.setProperty(QTextFormat::FullWidthSelection, true);
  Line.cursor = textCursor();
  // The full-width background is meant for the cursor's line alone; with a selection kept it would
  // cover the selected lines too.
  Line.cursor.clearSelection();
  setExtraSelections({Line});
  // The current line's number is drawn stronger.
  FGutter->update();
}

// Answers a null cursor when nothing matches. From a cursor with a selection, the search begins
// behind the selection, or before it when going backwards.
QTextCursor TCodeEditor::Search(const TFindOptions &Options, const QTextCursor &From) const {
  QTextDocument::FindFlags Flags;
  if (Options.MatchCase)
    Flags |= QTextDocument::FindCaseSensitively;
  if (Options.WholeWords)
    Flags |= QTextDocument::FindWholeWords;
  if (Options.Backwards)
    Flags |= QTextDocument::FindBackward;
  return document()->find(Options.Text, From, Flags);
}

bool TCodeEditor::SelectionMatches(const TFindOptions &Options) const {
  const QTextCursor C = textCursor();
  if (!C.hasSelection())
    return false;
  // The selection is a match when a search from its start finds exactly it.
  TFindOptions Forward = Options;
  // A backward search from the selection's start would look at the text before it and miss the
  // selection itself.
  Forward.Backwards = false;
  QTextCursor Start(document());
  Start.setPosition(C.selectionStart());
  const QTextCursor Found = Search(Forward, Start);
  // Both ends must agree: with "ab" selected and "a" sought, the start fits but the end does not.
  return !Found.isNull() && Found.selectionStart() == C.selectionStart() &&
         Found.selectionEnd() == C.selectionEnd();
}

bool TCodeEditor::FindNext(const TFindOptions &Options) {
  if (Options.Text.isEmpty())
    return false;
  QTextCursor Found = Search(Options, textCursor());
  if (Found.isNull()) {
    // Round the end once.
    QTextCursor Edge(document());
    Edge.movePosition(Options.Backwards ? QTextCursor::End : QTextCursor::Start);
    // This search covers the whole text, so a sole match that is already selected is found again
    // and counts as success.
    Found = Search(Options, Edge);
  }
  if (Found.isNull())
    return false;
  setTextCursor(Found);
  return true;
}

bool TCodeEditor::ReplaceNext(const TFindOptions &Options, const QString &With) {
  if (Options.Text.isEmpty() || isReadOnly())
    return false;
  bool Replaced = false;
  // Without a matching selection nothing is replaced: the call only selects the next match, and
  // the following call replaces it.
  if (SelectionMatches(Options)) {
    QTextCursor C = textCursor();
    const int Start = C.selectionStart();
    // Leaves the cursor behind the inserted text, which is where a forward search has to go on.
    C.insertText(With);
    // Backwards, the next match is searched for before what was put in.
    if (Options.Backwards)
      C.setPosition(Start);
    setTextCursor(C);
    Replaced = true;
  }
  // FindNext stands first so that it runs even after a replacement; the other order would skip it
  // and leave the cursor where it is.
  return FindNext(Options) || Replaced;
}

int TCodeEditor::ReplaceAll(const TFindOptions &Options, const QString &With) {
  if (Options.Text.isEmpty() || isReadOnly())
    return 0;
  TFindOptions Forward = Options;
  Forward.Backwards = false;
  QTextCursor Edit(document());
  // The block belongs to the document, so the edits made through Found below join into a single
  // undo step. It must be closed on the way out, hence the break rather than a return.
  Edit.beginEditBlock();
  int Count = 0;
  QTextCursor At(document());
  for (;;) {
    // Runs from the start of the text and does not wrap, whatever the cursor position or the
    // Backwards option.
    QTextCursor Found = Search(Forward, At);
    if (Found.isNull())
      break;
    // The search goes on after the inserted text, so a replacement that
    // contains the text is not found again.
    Found.insertText(With);
    // Replacing "a" with "aa" in "aba" gives "aabaa" and a count of 2.
    At = Found;
    ++Count;
  }
  Edit.endEditBlock();
  return Count;
}

bool TCodeEditor::GoToLine(int Line) {
  // Block numbers start at 0. A number past the last line gives an invalid block, which is refused
  // before the cursor moves.
  const QTextBlock Block = document()->findBlockByNumber(Line - 1);
  if (Line < 1 || !Block.isValid())
    return false;
  QTextCursor C(Block);
  setTextCursor(C);
  centerCursor();
  return true;
}

} // namespace ide
