/*
 * Supplies a fixed table that ties registration units to palette pages and to the component
 * classes on them; callers read it through a const reference.
 */
#include "ide_palette.h"

namespace ide {

// The first call builds the table and later calls return the same object, so it does not depend on
// the start-up order of other source files' globals.
const std::vector<TPaletteModule> &PaletteModules() {
  // The components the class library itself offers, by the unit that
  // registers them.
  static const std::vector<TPaletteModule> Modules = {
      {"StdReg",
       "Standard",
       {"TMainMenu", "TPopupMenu", "TLabel", "TEdit", "TMemo", "TButton", "TCheckBox", "TRadioButton",
        "TListBox", "TComboBox", "TScrollBar", "TGroupBox", "TRadioGroup", "TPanel"}},
      {"AddReg",
       "Additional",
       {"TBitBtn", "TSpeedButton", "TMaskEdit", "TStringGrid", "TDrawGrid", "TImage", "TShape", "TBevel",
        "TScrollBox", "TCheckListBox", "TSplitter", "TStaticText"}},
      {"ComReg",
       "Win32",
       {"TTabControl", "TPageControl", "TImageList", "TRichEdit", "TTrackBar", "TProgressBar", "TUpDown",
        "THotKey", "TAnimate", "TDateTimePicker", "TTreeView", "TListView", "THeaderControl", "TStatusBar",
        "TToolBar", "TCoolBar"}},
      {"SysReg",
       "System",
       {"TTimer", "TPaintBox", "TMediaPlayer", "TOleContainer", "TDdeClientConv", "TDdeClientItem",
        "TDdeServerConv", "TDdeServerItem"}},
      {"DlgReg",
       "Dialogs",
       {"TOpenDialog", "TSaveDialog", "TFontDialog", "TColorDialog", "TPrintDialog", "TPrinterSetupDialog",
        "TFindDialog", "TReplaceDialog"}},
  };
  // The reference stays valid until static objects are destroyed at exit, so a caller need not
  // copy it.
  return Modules;
}

} // namespace ide
