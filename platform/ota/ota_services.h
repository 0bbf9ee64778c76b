// The IDE's services object, reached through the global ToolServices.
#pragma once

#include "ota_menu.h"
#include "ota_module.h"
#include "ota_streams.h"

#include <cstdint>
#include <string>

namespace ota {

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

// Called once per unit; answering false stops the enumeration.
using TProjectEnumProc = bool (*)(void *Param, const std::string &FileName, const std::string &UnitName,
                                  const std::string &FormName);

class TIToolServices : public TInterface {
public:
  virtual bool CloseProject() = 0;
  virtual bool OpenProject(const std::string &ProjName) = 0;
  virtual bool OpenProjectInfo(const std::string &ProjName) = 0;
  virtual bool SaveProject() = 0;
  virtual bool CloseFile(const std::string &FileName) = 0;
  virtual bool OpenFile(const std::string &FileName) = 0;
  virtual bool ReloadFile(const std::string &FileName) = 0;
  virtual bool CreateModule(const std::string &ModuleName, TIStream *Source, TIStream *Form,
                            TCreateModuleFlags CreateFlags) = 0;
  virtual TIModuleInterface *CreateModuleEx(const std::string &ModuleName, const std::string &FormName,
                                            const std::string &AncestorClass, const std::string &FileSystem,
                                            TIStream *Source, TIStream *Form,
                                            TCreateModuleFlags CreateFlags) = 0;
  virtual std::string GetProjectName() = 0;
  virtual int GetUnitCount() = 0;
  virtual std::string GetUnitName(int Index) = 0;
  virtual bool EnumProjectUnits(TProjectEnumProc EnumProc, void *Param) = 0;
  virtual int GetFormCount() = 0;
  virtual std::string GetFormName(int Index) = 0;
  virtual std::string GetCurrentFile() = 0;
  virtual bool IsFileOpen(const std::string &FileName) = 0;
  virtual bool GetNewModuleName(std::string &UnitIdent, std::string &FormIdent) = 0;
  virtual int GetModuleCount() = 0;
  virtual std::string GetModuleName(int Index) = 0;
  virtual int GetComponentCount(int ModIndex) = 0;
  virtual std::string GetComponentName(int ModIndex, int CompIndex) = 0;
  virtual TIModuleInterface *GetModuleInterface(const std::string &FileName) = 0;
  virtual TIModuleInterface *GetFormModuleInterface(const std::string &FormName) = 0;
  virtual TIMainMenuIntf *GetMainMenu() = 0;
  virtual bool AddNotifier(TIAddInNotifier *AddInNotifier) = 0;
  virtual bool RemoveNotifier(TIAddInNotifier *AddInNotifier) = 0;
  virtual TIModuleInterface *CreateCppModule(const std::string &ModuleName, const std::string &FormName,
                                             const std::string &AncestorClass, const std::string &FileSystem,
                                             TIStream *HdrSource, TIStream *Source, TIStream *Form,
                                             TCreateModuleFlags CreateFlags) = 0;
};

} // namespace ota
