// The Edit Writer dialog: drives an edit writer one operation at a time.
#pragma once

#include "ota.h"
#include "ui_ombrex3_f_ewrite.h"
#include "vcl_forms.h"

class TEWriterForm : public vcl::TForm {
  Q_OBJECT
public:
  explicit TEWriterForm(QObject *AOwner);

  // Borrowed from the Editor Interface dialog, which releases it after
  // destroying this dialog.
  ota::TIEditWriter *WriterIntf = nullptr;

  Ui::TEWriterForm ui;

  void CopyToClick(QObject *Sender);
  void DeleteToClick(QObject *Sender);
  void PositionClick(QObject *Sender);
  void InsertClick(QObject *Sender);
};
