#include "ombrex3_f_pnot.h"

#include <iterator>

// The design's outer size of 288 x 288 is held in the .ui as its client area:
// less a frame of 8 x 27 pixels (a 4-pixel border each side and a 19-pixel
// caption).

void TProjectNotifier::FileNotify(ota::TFileNotification NotifyCode, const std::string &FileName,
                                  bool &Cancel) {
  // Called through a copy: the callback may delete this notifier, and with it
  // the member it would be running from.
  if (TFileNotifyEvent Callback = OnFileNotify)
    Callback(this, NotifyCode, FileName, Cancel);
}

void TProjectNotifier::EventNotify(ota::TEventNotification NotifyCode, bool &Cancel) {
  if (TEventNotifyEvent Callback = OnEventNotify)
    Callback(this, NotifyCode, Cancel);
}

const char *FileNotifyCodeText(ota::TFileNotification Code) {
  static const char *const Texts[] = {
      "fnFileOpening",        "fnFileOpened",         "fnFileClosing",        "fnProjectOpening",
      "fnProjectOpened",      "fnProjectClosing",     "fnAddedToProject",     "fnRemovedFromProject",
      "fnDefaultDesktopLoad", "fnDefaultDesktopSave", "fnProjectDesktopLoad", "fnprojectDesktopSave",
      "fnPackageInstalled",   "fnPackageUninstalled",
  };
  return Code < std::size(Texts) ? Texts[Code] : "unknown code";
}

TProjectNotifierForm::TProjectNotifierForm(QObject *AOwner) : TNotifierLogForm(AOwner) {
  ui.setupUi(this);
  InitDesign();
  InitLog(ui.Log, ui.btnRemoveNotifier, ui.btnClearLog);
  auto *Created = new TProjectNotifier;
  Created->OnEventNotify = [this](TProjectNotifier *Sender, ota::TEventNotification Code, bool &Cancel) {
    LogEvent(Sender, Code, Cancel);
  };
  Created->OnFileNotify = [this](TProjectNotifier *Sender, ota::TFileNotification Code,
                                 const std::string &FileName,
                                 bool &Cancel) { LogFileEvent(Sender, Code, FileName, Cancel); };
  ota::ToolServices->AddNotifier(Created);
  Notifier = Created;
}

TProjectNotifierForm::~TProjectNotifierForm() {
  // Destroyed without closing (the application freeing its forms): the IDE
  // must never call into a destroyed window.
  DetachNotifier();
}

void TProjectNotifierForm::DetachNotifier() {
  if (!Notifier)
    return;
  ota::ToolServices->RemoveNotifier(Notifier);
  delete Notifier;
  Notifier = nullptr;
}

void TProjectNotifierForm::LogFileEvent(TProjectNotifier *, ota::TFileNotification Code,
                                        const std::string &FileName, bool &) {
  AddLine(std::string(FileNotifyCodeText(Code)) + " - " + FileName);
}

void TProjectNotifierForm::LogEvent(TProjectNotifier *, ota::TEventNotification Code, bool &Cancel) {
  std::string Text = "unknown event code";
  if (Code == ota::enBeforeCompile)
    Text = "enBeforeCompile";
  else if (Code == ota::enAfterCompile)
    // For this event the IDE passes the outcome where the flag would be.
    Text = std::string("enAfterCompile: ") + (Cancel ? "success" : "failure");
  AddLine(Text);
}
