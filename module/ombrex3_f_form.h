// The Form Interface dialog: a form interface's one operation, its file name.
#pragma once

#include "ota.h"
#include "ui_ombrex3_f_form.h"
#include "vcl_forms.h"

class TFormForm : public vcl::TForm {
  Q_OBJECT
public:
  explicit TFormForm(QObject *AOwner);

  // Borrowed from the Module Interface dialog, which releases it after
  // destroying this dialog.
  ota::TIFormInterface *FormIntf = nullptr;

  Ui::TFormForm ui;

  void GetFileNameClick(QObject *Sender);
};
