// C++ colouring for the editor: keywords, preprocessor lines, strings and
// character literals, numbers and comments, block comments across lines.
#pragma once

#include "ide_editortext.h"

#include <QTextCharFormat>

#include <map>
#include <vector>

namespace ide {

// What a run of a line is, as the highlighter colours it.
enum class TCppToken { Keyword, Preprocessor, String, Char, Number, Comment };

struct TCppRun {
  int Start;
  int Length;
  TCppToken Kind;
};

// Scans one line. InComment says whether the line starts inside a block
// comment; on return it says whether the line ends inside one. Linear in the
// line's length.
std::vector<TCppRun> ScanCppLine(const QString &Line, bool &InComment);

// The colours of a code editor's lines. Whether a line starts inside a block
// comment depends on the lines above it, but only on those down from the
// last comment mark ("/*" or "*/") above it: after a "*/" no comment is open,
// whatever came before. So a line is coloured from the marks found looking
// up from it, not from the top of the text; what was found is kept for the
// lines above the next change.
class TCppColouring {
public:
  TCppColouring();
  const QTextCharFormat &FormatOf(TCppToken Kind) const;

  // The runs of one line of Text.
  std::vector<TCppRun> RunsOf(const TEditorText &Text, int Line);
  // Whether Line starts inside a block comment.
  bool StartsInComment(const TEditorText &Text, int Line);

  // A new text: nothing is known of it.
  void Reset(int LineCount);
  // Text changed as Change says.
  void Changed(const TEditorText::TLineChange &Change);

private:
  enum class TMark { None, Open, Close };
  // The last comment mark before Pos, and where its star is. A star between
  // two slashes ("/*/") may open or close: it counts as opening, so that the
  // line it is on is read.
  static TMark LastMark(const TEditorText &Text, int Pos, int &Star);

  QTextCharFormat FFormats[6];
  // Lines whose start is known to be inside a comment or not.
  std::map<int, bool> FStarts;
};

} // namespace ide
