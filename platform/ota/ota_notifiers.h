// Notifiers that an add-in implements and the IDE calls.
#pragma once

#include "ota_interface.h"

#include <cstdint>
#include <string>

namespace ota {

/// What TIAddInNotifier::FileNotify is told. FileName is the file's, or the
/// project's main source for the project codes, the desktop file for the
/// desktop codes and the package's file for the package codes.
///
/// | code | when |
/// |---|---|
/// | fnFileOpening | a file is about to open into a buffer; Cancel stops it |
/// | fnFileOpened | it is open |
/// | fnFileClosing | a file's buffer is about to close |
/// | fnProjectOpening | a project is about to open; Cancel stops it |
/// | fnProjectOpened | it is open |
/// | fnProjectClosing | the project is about to close (after its desktop was saved) |
/// | fnAddedToProject, fnRemovedFromProject | a unit was added to or removed from the project |
/// | fnDefaultDesktopLoad, fnDefaultDesktopSave | the IDE's own desktop was read or written |
/// | fnProjectDesktopLoad, fnProjectDesktopSave | the project's desktop was read or written |
/// | fnPackageInstalled, fnPackageUninstalled | Component > Install Package or Remove Package did it |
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

/// What TIAddInNotifier::EventNotify is told: before and after a compile.
using TEventNotification = std::uint8_t;
enum : TEventNotification { enBeforeCompile, enAfterCompile };

/// Implemented by an add-in and registered with TIToolServices::AddNotifier to
/// hear of the IDE's files, projects, desktops, packages and compiles.
///
/// **Ownership.** The notifier is the add-in's: AddNotifier takes no
/// reference, and the IDE never calls AddRef, Release or delete on it. The
/// add-in calls RemoveNotifier before it deletes or releases the notifier,
/// and before its package is removed. The IDE reports a notifier deleted
/// while registered, or still registered when its package is removed or the
/// IDE is left, as a fault (a script run fails on it) and unregisters it.
///
/// The IDE calls it on its one thread, inside the operation that caused the
/// event (an add-in's own call included). A notifier may unregister itself,
/// or any other, from inside the call; one that is unregistered during a round
/// of calls is not called in the rest of that round. The strings are borrowed
/// for the call.
class TIAddInNotifier : public TInterface {
public:
  /// A file, project, desktop or package event (see TFileNotification).
  /// Cancel starts false; setting it for fnFileOpening or fnProjectOpening
  /// stops the opening (the operation answers false), for any other code it
  /// changes nothing.
  virtual void FileNotify(TFileNotification NotifyCode, const std::string &FileName, bool &Cancel) = 0;
  /// enBeforeCompile, with Cancel false, before the project is made;
  /// enAfterCompile after it, with Cancel true when the compile succeeded. Each notifier gets
  /// the IDE's own value, whatever an earlier one set.
  virtual void EventNotify(TEventNotification NotifyCode, bool &Cancel) = 0;
};

/// What TIModuleNotifier::Notify is told about its module.
///
/// | code | when |
/// |---|---|
/// | ncModuleDeleted | the module was closed; its interfaces answer failure values from now on |
/// | ncModuleRenamed | the unit was renamed (NameChanged follows with the names) |
/// | ncEditorModified | the source's text changed (typing, a writer, MarkModified) |
/// | ncFormModified | the form file's text changed |
/// | ncEditorSelected | the source came to the front in the editor |
/// | ncFormSelected | the form was shown |
/// | ncBeforeSave, ncAfterSave | around saving the module's files |
/// | ncFormSaving | the form file is being saved |
/// | ncProjResModified | the project's resources changed (the project's own module) |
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

/// Implemented by an add-in and registered with TIModuleInterface::AddNotifier
/// to hear of one module's events. Ownership and calls as for TIAddInNotifier:
/// the IDE takes no reference; the add-in calls RemoveNotifier, on an
/// interface of the same module (keep one until then), before it deletes or
/// releases the notifier. A notifier stays registered after its
/// module is closed and hears ncModuleDeleted then.
class TIModuleNotifier : public TInterface {
public:
  /// A module event (see TNotifyCode).
  virtual void Notify(TNotifyCode NotifyCode) = 0;
  /// The unit was renamed from OldName to NewName (full paths of its source);
  /// Handle is 0. The strings are borrowed for the call.
  virtual void NameChanged(std::uint32_t Handle, const std::string &OldName, const std::string &NewName) = 0;
};

} // namespace ota
