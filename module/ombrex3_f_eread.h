// The Edit Reader dialog: reads a stretch of an editor buffer through an edit
// reader and shows it.
#pragma once

#include "ota.h"
#include "ui_ombrex3_f_eread.h"
#include "vcl_forms.h"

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
