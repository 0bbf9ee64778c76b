// The project notifier window: a log of the file, project, desktop, package
// and compile notifications the IDE sends, kept registered while it is open.
#pragma once

#include "ombrex3_f_mnot.h"
#include "ota.h"
#include "ui_ombrex3_f_pnot.h"

#include <functional>
#include <string>

class TProjectNotifier;

using TFileNotifyEvent = std::function<void(TProjectNotifier *Sender, ota::TFileNotification Code,
                                            const std::string &FileName, bool &Cancel)>;
using TEventNotifyEvent =
    std::function<void(TProjectNotifier *Sender, ota::TEventNotification Code, bool &Cancel)>;

// Passes the IDE's calls on to its two callbacks, each only when set. A
// callback may delete the notifier.
class TProjectNotifier : public ota::TIAddInNotifier {
public:
  void FileNotify(ota::TFileNotification NotifyCode, const std::string &FileName, bool &Cancel) override;
  void EventNotify(ota::TEventNotification NotifyCode, bool &Cancel) override;

  TEventNotifyEvent OnEventNotify;
  TFileNotifyEvent OnFileNotify;

  // Created and deleted by its window, never released.
  ~TProjectNotifier() override = default;
};

// The text logged for a file notification code.
const char *FileNotifyCodeText(ota::TFileNotification Code);

class TProjectNotifierForm : public TNotifierLogForm {
  Q_OBJECT
public:
  // Registers a notifier of its own before it is first shown.
  explicit TProjectNotifierForm(QObject *AOwner);
  ~TProjectNotifierForm() override;

  // Owned; null once detached.
  TProjectNotifier *Notifier = nullptr;

  Ui::TProjectNotifierForm ui;

  void LogFileEvent(TProjectNotifier *Sender, ota::TFileNotification Code, const std::string &FileName,
                    bool &Cancel);
  void LogEvent(TProjectNotifier *Sender, ota::TEventNotification Code, bool &Cancel);

protected:
  void DetachNotifier() override;
};
