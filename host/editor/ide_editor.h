// The code editor of the editor pane: a fixed-width font, no wrapping, line
// numbers in a gutter, the current line marked and C++ colouring; finding and
// replacing text in it. It is a view of a document: it keeps its cursor,
// selection and scrolling, converts only the lines it draws (only the part of
// a line that is in view) and changes the text only through the document,
// following every change the document makes, whoever made it. A file of a
// million lines opens, scrolls and takes typing as fast as one of ten.
#pragma once

#include "ide_editorfaces.h"
#include "ide_editortext.h"
#include "ide_highlighter.h"

#include <QAbstractScrollArea>
#include <QFont>
#include <QTimer>

#include <optional>

namespace ide {

struct TFindOptions {
  QString Text;
  bool MatchCase = false;
  bool WholeWords = false;
  bool Backwards = false;
};

class TCodeEditor : public QAbstractScrollArea {
  Q_OBJECT
  // What scripts and the recorder read and set, as for any memo.
  Q_PROPERTY(QString plainText READ toPlainText WRITE setPlainText NOTIFY textChanged USER true)
  Q_PROPERTY(bool readOnly READ isReadOnly WRITE setReadOnly)
  // Where the cursor and the selection's anchor are, which the recorder reads
  // to write a click that moved the cursor as the keys that move it there.
  Q_PROPERTY(int cursorPosition READ CursorPosition)
  Q_PROPERTY(int anchorPosition READ AnchorPosition)
  Q_PROPERTY(int cursorLine READ CursorLine)
  Q_PROPERTY(int cursorColumn READ CursorColumn)
public:
  explicit TCodeEditor(QWidget *Parent = nullptr);
  ~TCodeEditor() override;

  // Shows Doc (borrowed) from its start; null for a text of the view's own.
  void SetDocument(TDocument *Doc);
  TDocument &Document() const { return FText.Doc(); }

  // The text with a line feed between lines.
  QString toPlainText() const { return FText.Text(); }
  // Makes the text Text (an edit of the document, of only what differs);
  // the cursor goes to the start.
  void setPlainText(const QString &Text);
  // Makes the text Text by replacing only the part that differs; the
  // cursor, the selection and the scrolling stay with the text around it.
  // Not an edit of the user's: nothing is read-only to it.
  void ChangeTextTo(const QString &Text);
  bool isReadOnly() const { return FReadOnly; }
  void setReadOnly(bool ReadOnly);

  int LineCount() const { return FText.LineCount(); }
  // Line from 0, without its line break.
  QString LineText(int Line) const { return FText.LineView(Line); }

  // Places are offsets into the document, 0 to its size; a line break is
  // one place however many bytes it has. The selection runs
  // from the anchor to the cursor; with no selection they are the same.
  int CursorPosition() const { return FCursor; }
  int AnchorPosition() const { return FAnchor; }
  void SetCursorPosition(int Pos, bool KeepAnchor = false);
  void Select(int Anchor, int Cursor);
  bool HasSelection() const { return FAnchor != FCursor; }
  int SelectionStart() const { return std::min(FAnchor, FCursor); }
  int SelectionEnd() const { return std::max(FAnchor, FCursor); }
  // With a line feed for each line break.
  QString SelectedText() const;
  // Puts Text in place of the selection, or at the cursor, as typing does;
  // nothing when read-only.
  void InsertText(const QString &Text);

  // The gutter's width for the current line count.
  int GutterWidth() const;
  // Line and column of the cursor, from 1.
  int CursorLine() const;
  int CursorColumn() const;
  // The first line in view, from 0.
  int FirstVisibleLine() const;
  // The cursor's line and its place, in the viewport's coordinates.
  QRect CursorRect() const;

  // How the character at Column of Line (both from 0) is coloured; none for
  // plain text.
  std::optional<TCppToken> TokenAt(int Line, int Column);
  const TCppColouring &Colouring() const { return FColouring; }

  // Selects the next match after the cursor (before it, backwards), going
  // round the end of the text once. False when there is none.
  bool FindNext(const TFindOptions &Options);
  // Replaces the selection when it is a match, then selects the next match.
  // False when there was nothing to replace and no match follows.
  bool ReplaceNext(const TFindOptions &Options, const QString &With);
  // Replaces every match as one edit; answers how many.
  int ReplaceAll(const TFindOptions &Options, const QString &With);
  // Puts the cursor at the start of a line (from 1); false past the last.
  bool GoToLine(int Line);

public slots:
  void cut();
  void copy();
  void paste();
  void selectAll();

signals:
  void textChanged();
  void cursorPositionChanged();

protected:
  bool event(QEvent *Event) override;
  void paintEvent(QPaintEvent *Event) override;
  void resizeEvent(QResizeEvent *Event) override;
  void changeEvent(QEvent *Event) override;
  void scrollContentsBy(int Dx, int Dy) override;
  void keyPressEvent(QKeyEvent *Event) override;
  void mousePressEvent(QMouseEvent *Event) override;
  void mouseMoveEvent(QMouseEvent *Event) override;
  void mouseReleaseEvent(QMouseEvent *Event) override;
  void mouseDoubleClickEvent(QMouseEvent *Event) override;
  void contextMenuEvent(QContextMenuEvent *Event) override;
  void focusInEvent(QFocusEvent *Event) override;
  void focusOutEvent(QFocusEvent *Event) override;
  void inputMethodEvent(QInputMethodEvent *Event) override;
  QVariant inputMethodQuery(Qt::InputMethodQuery Query) const override;

private:
  friend class TLineGutter;
  enum class TMove { Left, Right, WordLeft, WordRight, Up, Down, PageUp, PageDown, Home, End, Top, Bottom };

  void PaintGutter(QPaintEvent *Event);
  void PaintLine(class QPainter &Painter, int Line, int LineTop);
  // Every change of the user's: [Start, End) becomes With and the cursor
  // goes to its end. Typing joins the typing before it as one undo step.
  void Edit(int Start, int End, const QString &With, TDocument::TKind Kind = TDocument::TKind::Typing);
  // Whoever changed the document: lines, colouring, widths, scroll ranges,
  // and for a change not of this view's, its cursor and selection.
  void DocumentChanged(const TDocumentChange &Change);
  // A text seen afresh: from its start, nothing known of it.
  void ShowAfresh();
  // Repaints and tells those watching that the text and the cursor changed.
  void Changed();
  void PaintPreedit(class QPainter &Painter);
  void SetCursor(int Pos, bool KeepAnchor, bool KeepWantedX = false);
  int Moved(TMove Move, int From);
  bool HandleKey(QKeyEvent *Event);
  // Keys the editor acts on, before any shortcut of the window.
  bool IsEditingKey(QKeyEvent *Event) const;
  static bool IsTypedText(QKeyEvent *Event);
  void DeleteBackwards(bool Word);
  void DeleteForwards(bool Word);

  void MeasureFont();
  // The cells Column of Line takes: one a character, tabs to their stops.
  int Cells(int Line, int Column) const;
  // X of Column of Line from the start of the text area, before scrolling.
  float XOf(int Line, int Column) const;
  int ColumnAt(int Line, float PixelX) const;
  int PosAt(QPoint Point) const;
  int TextLeft() const;
  int VisibleRows() const;
  void UpdateScrollBars();
  void EnsureCursorVisible();
  void CentreCursor();
  // The widest line's width in cells, and which it is.
  void MeasureLongest(int From, int To);
  int LineWidth(int Line) const;
  bool SelectionMatches(const TFindOptions &Options) const;
  // The first match at or after From (backwards: ending at or before it).
  int Search(const TFindOptions &Options, int From) const;
  bool IsWholeWord(int Start, int Length) const;
  void RestartBlink();

  TEditorText FText;
  TCppColouring FColouring;
  QWidget *FGutter;
  int FCursor = 0;
  int FAnchor = 0;
  // Where up and down aim, so a short line in between does not pull the
  // cursor left for good; negative for the cursor's own place.
  float FWantedX = -1;
  bool FReadOnly = false;
  bool FSelecting = false;
  bool FCaretShown = true;
  // What an input method is composing, not yet part of the text.
  QString FPreedit;
  QTimer FBlink;
  int FLongest = 0;
  int FLongestLine = 0;
  // The change under way is this view's own: it places the cursor itself.
  bool FOwnEdit = false;
  QMetaObject::Connection FFollowing;
  TEditorFaces FFaces;
  float FCharWidth = 8;
  int FLineHeight = 16;
  int FAscent = 12;
};

} // namespace ide
