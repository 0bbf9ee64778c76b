#include "ombrex3_f_eread.h"

#include "vcl_memotext.h"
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
  std::unique_ptr<char[]> Buffer =
      std::make_unique_for_overwrite<char[]>(static_cast<std::size_t>(Count) + 20);
  const int Read = ReaderIntf->GetText(Position, Buffer.get(), Count);
  vcl::SetCaption(ui.rGetText, vcl::IntToStr(Read));
  // The label shows what the reader said; the terminator stays inside what
  // the reader may have written, whatever it said.
  const std::size_t End = static_cast<std::size_t>(std::clamp(Read, 0, Count));
  Buffer[End] = '\0';
  // The memo keeps the block; what lies past the text was never written and
  // takes no memory.
  const std::size_t Length = std::strlen(Buffer.get());
  ui.mBuffer->SetText(std::make_unique<vcl::TPlainMemoText>(std::move(Buffer), Length));
}
