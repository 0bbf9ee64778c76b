// C++ colouring for the editor: keywords, preprocessor lines, strings and
// character literals, numbers and comments, block comments across lines.
#pragma once

#include "ide_editortext.h"

#include <QTextCharFormat>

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
// comment depends on every line above it, so that is kept for each line, as
// far down as anyone has asked; a change makes it known again only from the
// changed lines down to the first line that ends as it did before.
class TCppColouring {
public:
  TCppColouring();
  const QTextCharFormat &FormatOf(TCppToken Kind) const;

  // The runs of one line of Text.
  std::vector<TCppRun> RunsOf(const TEditorText &Text, int Line);

  // A new text of LineCount lines: nothing is known of it.
  void Reset(int LineCount);
  // Text changed as Change says.
  void Changed(const TEditorText::TLineChange &Change);

private:
  // Whether Line ends inside a block comment.
  bool EndsInComment(const TEditorText &Text, int Line);

  QTextCharFormat FFormats[6];
  std::vector<unsigned char> FInComment;
  // Lines below FKnown are right. Lines in [FReuseFrom, FReuseTo) are as the
  // text before a change left them: right again once the line before them
  // ends as it did.
  int FKnown = 0;
  int FReuseFrom = 0, FReuseTo = 0;
};

} // namespace ide
