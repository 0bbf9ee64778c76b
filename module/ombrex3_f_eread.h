// The Edit Reader dialog: reads a stretch of an editor buffer through an edit
// reader and shows it.
#pragma once

#include "ota.h"
#include "ui_ombrex3_f_eread.h"
#include "vcl_forms.h"

#include <cstddef>

class TEReaderForm : public vcl::TForm {
  Q_OBJECT
public:
  explicit TEReaderForm(QObject *AOwner);

  // Borrowed from the Editor Interface dialog, which releases it after
  // destroying this dialog.
  ota::TIEditReader *ReaderIntf = nullptr;

  Ui::TEReaderForm ui;

  void GetTextClick(QObject *Sender);
};

// Shows Size 8-bit bytes in Memo, replacing its text; fast for buffers of
// many megabytes.
void ShowBytesInMemo(QPlainTextEdit *Memo, const char *Bytes, std::size_t Size);
