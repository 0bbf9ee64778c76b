// The IDE's services object, reached through the global ToolServices.
#pragma once

#include "ota_menu.h"
#include "ota_module.h"
#include "ota_streams.h"

#include <cstdint>
#include <string>

namespace ota {

/// How CreateModule, CreateModuleEx and CreateCppModule make a unit.
using TCreateModuleFlags = std::uint16_t;
enum : TCreateModuleFlags {
  cmAddToProject = 1 << 0,
  cmShowSource = 1 << 1,
  cmShowForm = 1 << 2,
  cmUnNamed = 1 << 3,
  cmNewUnit = 1 << 4,
  cmNewForm = 1 << 5,
  cmMainForm = 1 << 6,
  cmMarkModified = 1 << 7,
  cmNewFile = 1 << 8,
  cmExisting = 1 << 9,
};

/// Called once per unit of the project, in the project's order; answering
/// false stops the enumeration. The strings are borrowed for the call.
using TProjectEnumProc = bool (*)(void *Param, const std::string &FileName, const std::string &UnitName,
                                  const std::string &FormName);

/// The IDE's services, reached through the global ToolServices, which the IDE
/// sets before it calls a package's Register. The object is the IDE's: it is
/// never released, and it stays valid until the IDE ends (AddRef and Release
/// are counted but change nothing).
///
/// File names are full paths, or paths relative to the project's folder; the
/// IDE resolves them as the system does. Strings are 8-bit (Windows-1252).
/// An operation that answers false or null says why in the message pane.
/// Every interface answered is a new reference owned by the caller (see
/// TInterface).
class TIToolServices : public TInterface {
public:
  /// Closes the open project as the user would: its desktop saved, the
  /// notifiers told. False when no project is open or one of its files has
  /// unsaved changes (nothing is closed then).
  virtual bool CloseProject() = 0;
  /// Opens a project (a folder or its main source) with its files, closing the
  /// one open first. False when it cannot be read, when closing the open one
  /// failed, or when a notifier cancelled fnProjectOpening.
  virtual bool OpenProject(const std::string &ProjName) = 0;
  /// As OpenProject, reading the project's units without opening any file.
  virtual bool OpenProjectInfo(const std::string &ProjName) = 0;
  /// Saves every modified file of the project and its resources. False when
  /// no project is open or a file could not be written (the rest are saved).
  virtual bool SaveProject() = 0;
  /// Closes an open file. False when it is not open or has unsaved changes.
  virtual bool CloseFile(const std::string &FileName) = 0;
  /// Opens a file into an editor tab in front (or brings it to the front).
  /// False when it cannot be read or a notifier cancelled fnFileOpening.
  virtual bool OpenFile(const std::string &FileName) = 0;
  /// Reads an open file again from the disk, replacing unsaved changes (the
  /// message pane says so). False when it is not open or cannot be read; the
  /// buffer is kept then.
  virtual bool ReloadFile(const std::string &FileName) = 0;
  /// Makes a unit from the streams (either may be null). The IDE reads the
  /// streams from where they stand during the call and keeps neither: they
  /// stay the caller's. False when no unit was made (no project, a bad name,
  /// a file in the way).
  virtual bool CreateModule(const std::string &ModuleName, TIStream *Source, TIStream *Form,
                            TCreateModuleFlags CreateFlags) = 0;
  /// As CreateModule; answers the new unit's module, a new reference owned
  /// by the caller, or null when no unit was made.
  virtual TIModuleInterface *CreateModuleEx(const std::string &ModuleName, const std::string &FormName,
                                            const std::string &AncestorClass, const std::string &FileSystem,
                                            TIStream *Source, TIStream *Form,
                                            TCreateModuleFlags CreateFlags) = 0;
  /// The full path of the project's main source; empty when no project is open.
  virtual std::string GetProjectName() = 0;
  /// The number of units of the project; 0 when no project is open.
  virtual int GetUnitCount() = 0;
  /// The source file of unit Index (from 0); empty when out of range.
  virtual std::string GetUnitName(int Index) = 0;
  /// Calls EnumProc for each unit (over a copy of the list, so the callback
  /// may change the project). False when no project is open or EnumProc is
  /// null; true otherwise, also when the callback stopped early.
  virtual bool EnumProjectUnits(TProjectEnumProc EnumProc, void *Param) = 0;
  /// The number of the project's units that have a form; 0 without a project.
  virtual int GetFormCount() = 0;
  /// The name of form Index (from 0); empty when out of range.
  virtual std::string GetFormName(int Index) = 0;
  /// The file of the editor tab in front; empty when none is open.
  virtual std::string GetCurrentFile() = 0;
  /// Whether the file is open in a buffer (shown or not).
  virtual bool IsFileOpen(const std::string &FileName) = 0;
  /// Fills in the first unit and form names the project does not use
  /// ("Unit3", "Form2"). False, with both left as they were, without a project.
  virtual bool GetNewModuleName(std::string &UnitIdent, std::string &FormIdent) = 0;
  /// The number of component palette modules.
  virtual int GetModuleCount() = 0;
  /// The name of palette module Index; empty when out of range.
  virtual std::string GetModuleName(int Index) = 0;
  /// The number of components in palette module ModIndex; 0 when out of range.
  virtual int GetComponentCount(int ModIndex) = 0;
  /// A component's name; empty when either index is out of range.
  virtual std::string GetComponentName(int ModIndex, int CompIndex) = 0;
  /// The module of a unit's source, header or form file, of the project's
  /// main source (the project's own module) or of an open file: a new
  /// reference owned by the caller, or null when the file is none of these.
  virtual TIModuleInterface *GetModuleInterface(const std::string &FileName) = 0;
  /// The module of the unit whose form is FormName: a new reference owned by
  /// the caller, or null when no unit has that form.
  virtual TIModuleInterface *GetFormModuleInterface(const std::string &FormName) = 0;
  /// The IDE's main menu: a new reference owned by the caller, or null when
  /// the IDE has no main window.
  virtual TIMainMenuIntf *GetMainMenu() = 0;
  /// Registers a notifier for the IDE's file, project, desktop, package and
  /// compile events. The IDE takes **no reference** and never releases it:
  /// the notifier is the add-in's, and stays registered until RemoveNotifier.
  /// Call RemoveNotifier before the notifier is deleted or released, and
  /// before the package is removed. False when AddInNotifier is null or
  /// already registered.
  virtual bool AddNotifier(TIAddInNotifier *AddInNotifier) = 0;
  /// Unregisters a notifier; from then on the IDE never calls it, and the
  /// add-in may delete it (also from inside the notifier's own call). False
  /// when it was not registered.
  virtual bool RemoveNotifier(TIAddInNotifier *AddInNotifier) = 0;
  /// As CreateModuleEx, with the header's text in its own stream.
  virtual TIModuleInterface *CreateCppModule(const std::string &ModuleName, const std::string &FormName,
                                             const std::string &AncestorClass, const std::string &FileSystem,
                                             TIStream *HdrSource, TIStream *Source, TIStream *Form,
                                             TCreateModuleFlags CreateFlags) = 0;
};

} // namespace ota
