#include "ombrex3_f_eread.h"

#include "vcl_cp1252.h"
#include "vcl_sysutils.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

using vcl::StrToInt;
using vcl::TextOf;

TEReaderForm::TEReaderForm(QObject *AOwner) : vcl::TForm(AOwner) {
  ui.setupUi(this);
  InitDesign();
  vcl::OnEvent(ui.GetText, &QPushButton::clicked, this, &TEReaderForm::GetTextClick);
}

void TEReaderForm::GetTextClick(QObject *) {
  const int Position = StrToInt(TextOf(ui.Position));
  const int Count = StrToInt(TextOf(ui.Count));
  // The buffer is sized from the count; a negative one would size it wrongly
  // and tell the reader to fill it anyway.
  if (Count < 0) {
    vcl::Application->MessageBox("The count must not be negative", "Error", 0);
    return;
  }
  // Twenty spare bytes, as the original gives; an allocation that fails ends
  // the handler here with the default error report.
  std::unique_ptr<char[]> Buffer(new char[static_cast<std::size_t>(Count) + 20]);
  const int Read = ReaderIntf->GetText(Position, Buffer.get(), Count);
  vcl::SetCaption(ui.rGetText, vcl::IntToStr(Read));
  // The label shows what the reader said; the terminator stays inside what
  // the reader may have written, whatever it said.
  const std::size_t End = static_cast<std::size_t>(std::clamp(Read, 0, Count));
  Buffer[End] = '\0';
  ShowBytesInMemo(ui.mBuffer, Buffer.get(), std::strlen(Buffer.get()));
}

void ShowBytesInMemo(QPlainTextEdit *Memo, const char *Bytes, std::size_t Size) {
  // The document makes one block per paragraph, and building a million
  // blocks takes seconds. Inside runs of LinesPerBlock lines the breaks are
  // line separators, which show and wrap as line breaks, lay out quickly
  // (only the visible runs are laid out) and read back as line feeds. CR LF
  // and a lone CR break a line as the memo does, once.
  constexpr int LinesPerBlock = 256;
  static const QString Chars = [] {
    std::string All(256, '\0');
    for (int B = 0; B < 256; ++B)
      All[std::size_t(B)] = char(B);
    return vcl::FromAnsi(All);
  }();
  QString Text(static_cast<qsizetype>(Size), Qt::Uninitialized);
  QChar *Out = Text.data();
  int Line = 0;
  for (std::size_t I = 0; I < Size; ++I) {
    const auto B = static_cast<unsigned char>(Bytes[I]);
    if (B == '\r' && I + 1 < Size && Bytes[I + 1] == '\n')
      continue;
    if (B == '\n' || B == '\r')
      *Out++ = ++Line % LinesPerBlock ? QChar(QChar::LineSeparator) : QChar(u'\n');
    else
      *Out++ = Chars[B];
  }
  Text.truncate(Out - Text.constData());
  Memo->setPlainText(Text);
}
