// The text a code editor shows: a view of a document (a buffer's, or one of
// its own), as characters with a line feed for each line break. Places are
// the document's byte offsets, so drawing a line, finding the line of a place
// and the place of a line cost the same for a short file as for one of a
// million lines, and nothing of the text is kept twice. Every change goes
// through Replace, which is the document's.
#pragma once

#include "ide_document.h"

#include <QPointer>
#include <QString>

#include <memory>
#include <string>

namespace ide {

class TEditorText {
public:
  TEditorText();
  ~TEditorText();

  // Shows Doc (borrowed; when it goes, an empty text of the view's own
  // takes its place); null for a text of the view's own again.
  void View(TDocument *Doc);
  TDocument &Doc() const { return FDoc ? *FDoc : *FOwn; }

  // Makes the text Text (line feeds between lines), changing only the part
  // that differs.
  void SetText(const QString &Text);
  QString Text() const;
  // The characters of [Start, End), a line feed for each line break.
  QString Mid(int Start, int End) const;
  int Size() const { return int(Doc().Size()); }

  // At least 1: an empty text is one empty line, and a text that ends in a
  // line break ends in an empty line.
  int LineCount() const { return int(Doc().LineCount()); }
  int LineStart(int Line) const { return int(Doc().LineStart(std::size_t(Line))); }
  // Without its line break.
  int LineLength(int Line) const { return int(Doc().LineLength(std::size_t(Line))); }
  int LineEnd(int Line) const { return int(Doc().LineEnd(std::size_t(Line))); }
  QString LineView(int Line) const { return LineSlice(Line, 0, LineLength(Line)); }
  // Count characters of Line from Column (as many as it has).
  QString LineSlice(int Line, int Column, int Count) const;
  // The line that holds Pos (a place between characters, 0 to Size()).
  int LineOf(int Pos) const { return int(Doc().LineOf(std::size_t(std::max(Pos, 0)))); }
  // Pos as a place: one inside a line break is the end of its line.
  int Place(int Pos) const;
  // The character at Pos; a line feed for a line break.
  QChar At(int Pos) const;
  // Text as the document's bytes: its line feeds become the document's line
  // break, characters without a Windows-1252 byte a '?'.
  std::string BytesOf(const QString &Text) const;

  // What a change did to the lines: lines From .. From + Removed - 1 became
  // From .. From + Added - 1; the lines after them moved.
  struct TLineChange {
    int From = 0;
    int Removed = 0;
    int Added = 0;
  };
  static TLineChange LinesOf(const TDocumentChange &Change);
  // Puts With in place of the characters [Start, End).
  TLineChange Replace(int Start, int End, const QString &With,
                      TDocument::TKind Kind = TDocument::TKind::Edit);

private:
  std::unique_ptr<TDocument> FOwn;
  QPointer<TDocument> FDoc;
};

} // namespace ide
