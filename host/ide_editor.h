// The code editor of the editor pane: a fixed-width font, no wrapping, line
// numbers in a gutter, the current line marked and C++ colouring; finding and
// replacing text in it.
#pragma once

#include <QPlainTextEdit>

#include <memory>

class QTextCursor;

namespace ide {

class TCppHighlighter;

struct TFindOptions {
  QString Text;
  bool MatchCase = false;
  bool WholeWords = false;
  bool Backwards = false;
};

class TCodeEditor : public QPlainTextEdit {
  Q_OBJECT
public:
  explicit TCodeEditor(QWidget *Parent = nullptr);
  ~TCodeEditor() override;

  // The gutter's width for the current line count.
  int GutterWidth() const;
  // Line and column of the cursor, from 1.
  int CursorLine() const;
  int CursorColumn() const;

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

  TCppHighlighter *Highlighter() const { return FHighlighter.get(); }

protected:
  // With its own undo off, the undo and redo keys are left to the window's
  // shortcuts (whose Undo takes back whole changes of the buffer).
  bool event(QEvent *Event) override;
  void resizeEvent(QResizeEvent *Event) override;

private:
  friend class TLineGutter;
  void PaintGutter(QPaintEvent *Event);
  void UpdateGutter(const QRect &Rect, int Dy);
  void MarkCurrentLine();
  bool SelectionMatches(const TFindOptions &Options) const;
  QTextCursor Search(const TFindOptions &Options, const QTextCursor &From) const;

  QWidget *FGutter;
  std::unique_ptr<TCppHighlighter> FHighlighter;
};

} // namespace ide
