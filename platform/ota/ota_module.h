// A module of the project: a unit's source, its form and, for the project's
// own module, the project's resources.
#pragma once

#include "ota_editor.h"
#include "ota_notifiers.h"
#include "ota_resource.h"

#include <string>

namespace ota {

/// A unit of the project (its source, header and form file) or the project's
/// own module (its main source and its resources). Answered by
/// GetModuleInterface and the creation operations of TIToolServices, each time
/// a new reference owned by the caller.
///
/// A module interface may be kept as long as wanted. Once the module is
/// closed (Close, CloseProject, the user) every operation answers false or
/// null and the message pane says "OPERATION: the module NAME was closed";
/// RemoveNotifier still works, so a notifier can always leave.
class TIModuleInterface : public TInterface {
public:
  /// The editor buffer of the module's source, opened without a tab of its
  /// own when it is not open (ShowSource shows it): a new reference owned by
  /// the caller, or null when the module was closed or the source cannot be
  /// read.
  virtual TIEditorInterface *GetEditorInterface() = 0;
  /// The unit's form: a new reference owned by the caller, or null when the
  /// unit has no form.
  virtual TIFormInterface *GetFormInterface() = 0;
  /// The project's resource file, for the project's own module only: a new
  /// reference owned by the caller, or null for a unit's module or when the
  /// project has no resource file.
  virtual TIResourceFile *GetProjectResource() = 0;
  /// Whether this is the project's own module; false once closed.
  virtual bool IsProjectModule() = 0;
  /// Closes the module's open files (the project's own module closes the
  /// project). False when one of them has unsaved changes: nothing closes.
  virtual bool Close() = 0;
  /// Saves the module's modified files; with ForceSave, unmodified open ones
  /// too, or the file on disk written again when none is open. False when a
  /// file could not be written.
  virtual bool Save(bool ForceSave) = 0;
  /// Renames the unit in its folder (source, header and form, and the project's
  /// USEUNIT line); NewName is a unit file name, without a folder. False for the
  /// project's own module, a name that is not a unit name or is taken.
  /// Module notifiers hear NameChanged.
  virtual bool Rename(const std::string &NewName) = 0;
  /// Shows the source in an editor tab in front. False when it cannot be opened.
  virtual bool ShowSource() = 0;
  /// Shows the unit's form. False when the unit has none.
  virtual bool ShowForm() = 0;
  /// Registers a notifier for this module's events (TNotifyCode). The IDE
  /// takes **no reference** and never releases it; it stays registered until
  /// RemoveNotifier, also after the module is closed (it hears ncModuleDeleted
  /// then). Call RemoveNotifier before the notifier is deleted or released.
  /// False when Notifier is null or registered already, or the module was
  /// closed.
  virtual bool AddNotifier(TIModuleNotifier *Notifier) = 0;
  /// Unregisters a notifier; from then on the IDE never calls it, and it may
  /// be deleted (also from inside its own call). Works on a closed module too.
  /// False when it was not registered here.
  virtual bool RemoveNotifier(TIModuleNotifier *Notifier) = 0;
};

} // namespace ota
