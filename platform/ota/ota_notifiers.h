// Notifiers that an add-in implements and the IDE calls.
#pragma once

#include "ota_interface.h"

#include <cstdint>
#include <string>

namespace ota {

using TFileNotification = std::uint8_t;
enum : TFileNotification {
  fnFileOpening,
  fnFileOpened,
  fnFileClosing,
  fnProjectOpening,
  fnProjectOpened,
  fnProjectClosing,
  fnAddedToProject,
  fnRemovedFromProject,
  fnDefaultDesktopLoad,
  fnDefaultDesktopSave,
  fnProjectDesktopLoad,
  fnProjectDesktopSave,
  fnPackageInstalled,
  fnPackageUninstalled,
};

using TEventNotification = std::uint8_t;
enum : TEventNotification { enBeforeCompile, enAfterCompile };

class TIAddInNotifier : public TInterface {
public:
  // Cancel starts false for the "opening" codes; setting it stops the opening.
  // For enAfterCompile it carries the outcome: true when the compile succeeded.
  virtual void FileNotify(TFileNotification NotifyCode, const std::string &FileName, bool &Cancel) = 0;
  virtual void EventNotify(TEventNotification NotifyCode, bool &Cancel) = 0;
};

using TNotifyCode = std::uint8_t;
enum : TNotifyCode {
  ncModuleDeleted,
  ncModuleRenamed,
  ncEditorModified,
  ncFormModified,
  ncEditorSelected,
  ncFormSelected,
  ncBeforeSave,
  ncAfterSave,
  ncFormSaving,
  ncProjResModified,
};

class TIModuleNotifier : public TInterface {
public:
  virtual void Notify(TNotifyCode NotifyCode) = 0;
  virtual void NameChanged(std::uint32_t Handle, const std::string &OldName, const std::string &NewName) = 0;
};

} // namespace ota
