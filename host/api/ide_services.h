// The IDE's services object over the model. It lives as long as the IDE; an
// add-in's AddRef and Release are counted but never destroy it.
#pragma once

#include "ide_model.h"
#include "ota.h"

#include <QMenuBar>
#include <QPointer>

#include <vector>

namespace ide {

class THostServices : public ota::TIToolServices {
public:
  explicit THostServices(TIdeModel &Model) : FModel(Model) {}
  ~THostServices() override = default;

  // The menu bar that GetMainMenu answers for.
  void SetMenuBar(QMenuBar *Bar) { FMenuBar = Bar; }

  int AddRef() override { return ++FCount; }
  int Release() override { return FCount > 1 ? --FCount : FCount; }

  bool CloseProject() override;
  bool OpenProject(const std::string &ProjName) override;
  bool OpenProjectInfo(const std::string &ProjName) override;
  bool SaveProject() override;
  bool CloseFile(const std::string &FileName) override;
  bool OpenFile(const std::string &FileName) override;
  bool ReloadFile(const std::string &FileName) override;
  bool CreateModule(const std::string &ModuleName, ota::TIStream *Source, ota::TIStream *Form,
                    ota::TCreateModuleFlags CreateFlags) override;
  ota::TIModuleInterface *CreateModuleEx(const std::string &ModuleName, const std::string &FormName,
                                         const std::string &AncestorClass, const std::string &FileSystem,
                                         ota::TIStream *Source, ota::TIStream *Form,
                                         ota::TCreateModuleFlags CreateFlags) override;
  std::string GetProjectName() override;
  int GetUnitCount() override;
  std::string GetUnitName(int Index) override;
  bool EnumProjectUnits(ota::TProjectEnumProc EnumProc, void *Param) override;
  int GetFormCount() override;
  std::string GetFormName(int Index) override;
  std::string GetCurrentFile() override;
  bool IsFileOpen(const std::string &FileName) override;
  bool GetNewModuleName(std::string &UnitIdent, std::string &FormIdent) override;
  int GetModuleCount() override;
  std::string GetModuleName(int Index) override;
  int GetComponentCount(int ModIndex) override;
  std::string GetComponentName(int ModIndex, int CompIndex) override;
  ota::TIModuleInterface *GetModuleInterface(const std::string &FileName) override;
  ota::TIModuleInterface *GetFormModuleInterface(const std::string &FormName) override;
  ota::TIMainMenuIntf *GetMainMenu() override;
  bool AddNotifier(ota::TIAddInNotifier *AddInNotifier) override;
  bool RemoveNotifier(ota::TIAddInNotifier *AddInNotifier) override;
  ota::TIModuleInterface *CreateCppModule(const std::string &ModuleName, const std::string &FormName,
                                          const std::string &AncestorClass, const std::string &FileSystem,
                                          ota::TIStream *HdrSource, ota::TIStream *Source,
                                          ota::TIStream *Form, ota::TCreateModuleFlags CreateFlags) override;

private:
  TIdeModel &FModel;
  QPointer<QMenuBar> FMenuBar;
  int FCount = 1;
};

} // namespace ide
