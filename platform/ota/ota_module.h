// A module of the project: a unit's source, its form and, for the project's
// own module, the project's resources.
#pragma once

#include "ota_editor.h"
#include "ota_notifiers.h"
#include "ota_resource.h"

#include <string>

namespace ota {

class TIModuleInterface : public TInterface {
public:
  virtual TIEditorInterface *GetEditorInterface() = 0;
  virtual TIFormInterface *GetFormInterface() = 0;
  virtual TIResourceFile *GetProjectResource() = 0;
  virtual bool IsProjectModule() = 0;
  virtual bool Close() = 0;
  virtual bool Save(bool ForceSave) = 0;
  virtual bool Rename(const std::string &NewName) = 0;
  virtual bool ShowSource() = 0;
  virtual bool ShowForm() = 0;
  virtual bool AddNotifier(TIModuleNotifier *Notifier) = 0;
  virtual bool RemoveNotifier(TIModuleNotifier *Notifier) = 0;
};

} // namespace ota
