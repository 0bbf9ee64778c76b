// C++ colouring for the editor: keywords, preprocessor lines, strings and
// character literals, numbers and comments, block comments across lines.
#pragma once

#include <QSyntaxHighlighter>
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

class TCppHighlighter : public QSyntaxHighlighter {
  Q_OBJECT
public:
  explicit TCppHighlighter(QTextDocument *Document);
  const QTextCharFormat &FormatOf(TCppToken Kind) const;

protected:
  void highlightBlock(const QString &Text) override;

private:
  QTextCharFormat FFormats[6];
};

} // namespace ide
