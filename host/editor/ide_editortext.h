// The text of a code editor: the characters with a line feed between lines,
// and where each line starts, so that drawing a line, finding the line of a
// place and the place of a line cost the same for a short file as for one of
// a hundred thousand lines. Every change goes through Replace.
#pragma once

#include <QString>
#include <QStringView>

#include <vector>

namespace ide {

class TEditorText {
public:
  TEditorText() { FStarts.push_back(0); }

  void SetText(const QString &Text);
  const QString &Text() const { return FText; }
  int Size() const { return int(FText.size()); }

  // At least 1: an empty text is one empty line, and a text that ends in a
  // line feed ends in an empty line.
  int LineCount() const { return int(FStarts.size()); }
  int LineStart(int Line) const { return FStarts[std::size_t(Line)]; }
  // Without its line feed.
  int LineLength(int Line) const {
    const int End = Line + 1 < LineCount() ? FStarts[std::size_t(Line) + 1] - 1 : Size();
    return End - FStarts[std::size_t(Line)];
  }
  QStringView LineView(int Line) const;
  // The line that holds Pos (a place between characters, 0 to Size()).
  int LineOf(int Pos) const;

  // What a change did to the lines: lines From .. From + Removed - 1 became
  // From .. From + Added - 1; the lines after them moved.
  struct TLineChange {
    int From = 0;
    int Removed = 0;
    int Added = 0;
  };
  // Puts With in place of the characters [Start, End).
  TLineChange Replace(int Start, int End, const QString &With);

private:
  QString FText;
  std::vector<int> FStarts;
};

} // namespace ide
