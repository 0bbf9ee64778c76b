#include "ombrex3_f_mnot.h"

#include "vcl_logmemo.h"
#include "vcl_win32.h"

#include <QPushButton>

// The design's outer size of 282 x 269 is held in the .ui as its client area:
// less a frame of 8 x 27 pixels (a 4-pixel border each side and a 19-pixel
// caption).

void TMyNot::Notify(ota::TNotifyCode NotifyCode) {
  // Called through a copy: the callback may delete this notifier, and with it
  // the member it would be running from.
  if (TModuleNotifyEvent Callback = OnNotify)
    Callback(this, NotifyCode);
}

void TMyNot::NameChanged(std::uint32_t Handle, const std::string &OldName, const std::string &NewName) {
  if (TNameChangedEvent Callback = OnNameChanged)
    Callback(this, Handle, OldName, NewName);
}

const char *ModuleNotifyCodeText(ota::TNotifyCode Code) {
  static const char *const Texts[] = {
      "ncModuleDeleted", "ncModuleRenamed", "ncEditorModified", "ncFormModifed", "ncEditorSelected",
      "ncFormSelected",  "ncBeforeSave",    "ncAfterSave",      "ncFormSaving",  "ncProjResModified",
  };
  return Code < std::size(Texts) ? Texts[Code] : "unknown code";
}

void TNotifierLogForm::InitLog(vcl::TLogMemo *Log, QPushButton *RemoveNotifier, QPushButton *ClearLog) {
  FLog = Log;
  vcl::OnEvent(RemoveNotifier, &QPushButton::clicked, this, &TNotifierLogForm::btnRemoveNotifierClick);
  vcl::OnEvent(ClearLog, &QPushButton::clicked, this, &TNotifierLogForm::btnClearLogClick);
}

// A log whose text ends with a line break (the user may type into it) has an
// empty last line waiting: the line goes there, as the library's Lines.Add
// does, rather than after a blank one.
void TNotifierLogForm::AddLine(const std::string &Line) { FLog->Add(Line); }

void TNotifierLogForm::FormClose(vcl::TCloseAction &Action) {
  Action = vcl::caFree;
  DetachNotifier();
}

void TNotifierLogForm::btnRemoveNotifierClick(QObject *) { Close(); }
void TNotifierLogForm::btnClearLogClick(QObject *) { FLog->Clear(); }

TModuleNotifierForm::TModuleNotifierForm(QObject *AOwner) : TNotifierLogForm(AOwner) {
  ui.setupUi(this);
  InitDesign();
  InitLog(ui.Log, ui.btnRemoveNotifier, ui.btnClearLog);
}

TModuleNotifierForm::~TModuleNotifierForm() {
  // Destroyed without closing (the application freeing its forms): the module
  // must never call into a destroyed window.
  if (Notifier)
    DetachNotifier();
}

void TModuleNotifierForm::AttachToModule(const std::string &Caption, ota::TIModuleInterface *Module) {
  ModuleIntf = Module;
  ModuleIntf->AddRef();
  auto *Created = new TMyNot;
  Created->OnNameChanged = [this](TMyNot *Sender, std::uint32_t Handle, const std::string &OldName,
                                  const std::string &NewName) {
    LogRename(Sender, Handle, OldName, NewName);
  };
  Created->OnNotify = [this](TMyNot *Sender, ota::TNotifyCode Code) { LogNotify(Sender, Code); };
  Notifier = Created;
  ModuleIntf->AddNotifier(Notifier);
  vcl::SetCaption(this, Caption);
}

void TModuleNotifierForm::DetachNotifier() {
  if (!Notifier)
    return;
  ModuleIntf->RemoveNotifier(Notifier);
  ModuleIntf->Release();
  ModuleIntf = nullptr;
  delete Notifier;
  Notifier = nullptr;
}

void TModuleNotifierForm::LogNotify(TMyNot *, ota::TNotifyCode Code) {
  const bool Deleted = Code == ota::ncModuleDeleted;
  if (Deleted)
    DetachNotifier();
  AddLine(std::string("notify: ") + ModuleNotifyCodeText(Code));
  if (Deleted)
    Close();
}

void TModuleNotifierForm::LogRename(TMyNot *, std::uint32_t, const std::string &OldName,
                                    const std::string &NewName) {
  // The key's physical state now, not that of a queued keyboard message.
  if (GetAsyncKeyState(VK_SHIFT) & 0x8000)
    return;
  AddLine("rename: " + OldName + " --> " + NewName);
}
