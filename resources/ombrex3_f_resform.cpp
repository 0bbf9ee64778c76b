#include "ombrex3_f_resform.h"

// The design's outer size of 397 x 335 is held in the .ui as its client area:
// less a frame of 8 x 27 pixels (a 4-pixel border each side and a 19-pixel
// caption).

TResourceFileForm::TResourceFileForm(QObject *AOwner) : vcl::TForm(AOwner) {
  ui.setupUi(this);
  InitDesign();
}
