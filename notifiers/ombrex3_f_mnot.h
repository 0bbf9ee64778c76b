// The module notifier window: a log of what one module tells its notifier,
// kept registered while the window is open.
#pragma once

#include "ota.h"
#include "ui_ombrex3_f_mnot.h"
#include "vcl_forms.h"

#include <cstdint>
#include <functional>
#include <string>

class QPushButton;
namespace vcl {
class TLogMemo;
}

// What both notifier log windows share: a log that only grows until Clear
// log, and closing (by RemoveNotifier, Esc or the close box) that unregisters
// the notifier and frees the window.
class TNotifierLogForm : public vcl::TForm {
  Q_OBJECT
public:
  void btnRemoveNotifierClick(QObject *Sender);
  void btnClearLogClick(QObject *Sender);

protected:
  explicit TNotifierLogForm(QObject *AOwner) : vcl::TForm(AOwner) {}
  // Once the design is loaded.
  void InitLog(vcl::TLogMemo *Log, QPushButton *RemoveNotifier, QPushButton *ClearLog);
  void AddLine(const std::string &Line);
  void FormClose(vcl::TCloseAction &Action) override;
  // Unregisters and deletes the notifier, once; later calls do nothing. Each
  // window's own destructor calls it too: by the time this base's destructor
  // runs, the window's notifier state is gone.
  virtual void DetachNotifier() = 0;

private:
  vcl::TLogMemo *FLog = nullptr;
};

class TMyNot;

using TModuleNotifyEvent = std::function<void(TMyNot *Sender, ota::TNotifyCode Code)>;
using TNameChangedEvent = std::function<void(TMyNot *Sender, std::uint32_t Handle, const std::string &OldName,
                                             const std::string &NewName)>;

// Passes the module's calls on to its two callbacks, each only when set. A
// callback may delete the notifier.
class TMyNot : public ota::TIModuleNotifier {
public:
  void Notify(ota::TNotifyCode NotifyCode) override;
  void NameChanged(std::uint32_t Handle, const std::string &OldName, const std::string &NewName) override;

  TNameChangedEvent OnNameChanged;
  TModuleNotifyEvent OnNotify;

  // Created and deleted by its window, never released.
  ~TMyNot() override = default;
};

// The text logged for a notification code.
const char *ModuleNotifyCodeText(ota::TNotifyCode Code);

class TModuleNotifierForm : public TNotifierLogForm {
  Q_OBJECT
public:
  explicit TModuleNotifierForm(QObject *AOwner);
  ~TModuleNotifierForm() override;

  // Takes a reference of its own on Module, registers a new notifier with it
  // and takes Caption as the window's title.
  void AttachToModule(const std::string &Caption, ota::TIModuleInterface *Module);

  // The watched module, referenced from attach to detach.
  ota::TIModuleInterface *ModuleIntf = nullptr;
  // Owned; null once detached.
  TMyNot *Notifier = nullptr;

  Ui::TModuleNotifierForm ui;

  void LogNotify(TMyNot *Sender, ota::TNotifyCode Code);
  void LogRename(TMyNot *Sender, std::uint32_t Handle, const std::string &OldName,
                 const std::string &NewName);

protected:
  void DetachNotifier() override;
};
