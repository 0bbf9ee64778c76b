#include "ide_editortext.h"

#include <algorithm>

namespace ide {

void TEditorText::SetText(const QString &Text) {
  FText = Text;
  FStarts.assign(1, 0);
  // The library's search looks at many characters at a time.
  for (qsizetype At = FText.indexOf(u'\n'); At >= 0; At = FText.indexOf(u'\n', At + 1))
    FStarts.push_back(int(At + 1));
}

QStringView TEditorText::LineView(int Line) const {
  return QStringView(FText).mid(LineStart(Line), LineLength(Line));
}

int TEditorText::LineOf(int Pos) const {
  // The last line whose start is at or before Pos.
  const auto It = std::upper_bound(FStarts.begin(), FStarts.end(), Pos);
  return int(It - FStarts.begin()) - 1;
}

TEditorText::TLineChange TEditorText::Replace(int Start, int End, const QString &With) {
  Start = std::clamp(Start, 0, Size());
  End = std::clamp(End, Start, Size());
  TLineChange Change;
  Change.From = LineOf(Start);
  const int Last = LineOf(End);
  Change.Removed = Last - Change.From + 1;
  FText.replace(Start, End - Start, With);

  // The starts of the lines after the first one the change touched: those
  // inside the replaced range go, those the new text brings come, and the
  // rest move by the difference in length.
  std::vector<int> New;
  for (qsizetype I = 0; I < With.size(); ++I)
    if (With[I] == u'\n')
      New.push_back(Start + int(I) + 1);
  const auto First = FStarts.begin() + Change.From + 1;
  const auto Past = FStarts.begin() + Last + 1;
  const auto At = FStarts.erase(First, Past);
  const auto Moved = FStarts.insert(At, New.begin(), New.end()) + qsizetype(New.size());
  const int Delta = int(With.size()) - (End - Start);
  for (auto It = Moved; It != FStarts.end(); ++It)
    *It += Delta;
  Change.Added = int(New.size()) + 1;
  return Change;
}

} // namespace ide
