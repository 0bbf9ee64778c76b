/*
 * Stands between the editor and the document, converting between QString and the document's
 * single-byte text. Calls go through Doc(), so they follow whichever document is viewed at that
 * moment. Text going in gets the document's own line breaks from BytesOf, and text read out as a
 * range has them as line feeds.
 */
#include "ide_editortext.h"

#include "vcl_cp1252.h"

#include <algorithm>

namespace ide {

// A view's own text is the widgets' kind: its lines end in a line feed.
TEditorText::TEditorText() : FOwn(std::make_unique<TDocument>(std::string(), "\n")) {}

TEditorText::~TEditorText() = default;

void TEditorText::View(TDocument *Doc) { FDoc = Doc; }

void TEditorText::SetText(const QString &Text) { Doc().ReplaceAll(BytesOf(Text)); }

QString TEditorText::Text() const { return vcl::FromAnsiLines(Doc().Text()); }

QString TEditorText::Mid(int Start, int End) const {
  Start = std::clamp(Start, 0, Size());
  End = std::clamp(End, Start, Size());
  return vcl::FromAnsiLines(Doc().Bytes(std::size_t(Start), std::size_t(End - Start)));
}

// The slice stays within one line, so there is no break to convert and the string can be sized at
// one character a byte before it is filled.
QString TEditorText::LineSlice(int Line, int Column, int Count) const {
  const int Length = LineLength(Line);
  Column = std::clamp(Column, 0, Length);
  Count = std::clamp(Count, 0, Length - Column);
  const std::string Bytes = Doc().Bytes(std::size_t(LineStart(Line) + Column), std::size_t(Count));
  QString Out(qsizetype(Bytes.size()), Qt::Uninitialized);
  vcl::FromAnsi(Bytes.data(), Bytes.size(), Out.data());
  return Out;
}

int TEditorText::Place(int Pos) const {
  Pos = std::clamp(Pos, 0, Size());
  const int End = LineEnd(LineOf(Pos));
  return Pos > End ? End : Pos;
}

QChar TEditorText::At(int Pos) const {
  if (Pos < 0 || Pos >= Size())
    return {};
  const char Byte = Doc().At(std::size_t(Pos));
  // A carriage return with no line feed after it is an ordinary character, not a break.
  if (Byte == '\n' || (Byte == '\r' && Doc().At(std::size_t(Pos) + 1) == '\n'))
    return u'\n';
  QChar Char;
  vcl::FromAnsi(&Byte, 1, &Char);
  return Char;
}

std::string TEditorText::BytesOf(const QString &Text) const {
  std::string Bytes = vcl::ToAnsi(Text);
  const std::string_view Break = Doc().LineBreak();
  if (Break == "\n" || Bytes.find('\n') == std::string::npos)
    return Bytes;
  std::string Out;
  Out.reserve(Bytes.size() + Bytes.size() / 16);
  for (const char Byte : Bytes)
    if (Byte == '\n')
      Out += Break;
    else
      Out += Byte;
  return Out;
}

TEditorText::TLineChange TEditorText::LinesOf(const TDocumentChange &Change) {
  // A change that removes no break and adds two turns one line into three: Removed 1, Added 3.
  return {int(Change.Line), int(Change.RemovedBreaks) + 1, int(Change.AddedBreaks) + 1};
}

TEditorText::TLineChange TEditorText::Replace(int Start, int End, const QString &With,
                                              TDocument::TKind Kind) {
  Start = std::clamp(Start, 0, Size());
  // An End before Start becomes Start, which makes the change a plain insertion.
  End = std::clamp(End, Start, Size());
  return LinesOf(Doc().Replace(std::size_t(Start), std::size_t(End - Start), BytesOf(With), Kind));
}

} // namespace ide
