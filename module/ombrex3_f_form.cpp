#include "ombrex3_f_form.h"

// The design's outer size of 347 x 123 is held in the .ui as its client area:
// less a frame of 8 x 27 pixels (a 4-pixel border each side and a 19-pixel
// caption).

TFormForm::TFormForm(QObject *AOwner) : vcl::TForm(AOwner) {
  ui.setupUi(this);
  InitDesign();
  vcl::OnEvent(ui.GetFileName, &QPushButton::clicked, this, &TFormForm::GetFileNameClick);
}

void TFormForm::GetFileNameClick(QObject *) { vcl::SetCaption(ui.FileName, FormIntf->GetFileName()); }
