// The Resource File dialog's frame: its designed caption and size, and the
// interface it is handed. Its pages come with the resource dialogs.
#pragma once

#include "ota.h"
#include "ui_ombrex3_f_resform.h"
#include "vcl_forms.h"

class TResourceFileForm : public vcl::TForm {
  Q_OBJECT
public:
  explicit TResourceFileForm(QObject *AOwner);

  // Borrowed from the opener, which releases it after destroying this dialog.
  ota::TIResourceFile *ResourceFileIntf = nullptr;

  Ui::TResourceFileForm ui;
};
