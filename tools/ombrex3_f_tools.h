// The Tool Services dialog: one button per operation of the IDE's services
// object, spread over eight pages.
#pragma once

#include "ota.h"
#include "ui_ombrex3_f_tools.h"
#include "vcl_forms.h"

#include <string>

// Adds one line describing a unit to the std::vector<std::string> that Param
// points to; the IDE calls it once per unit during EnumProjectUnits.
bool EnumProjectUnitsCallback(void *Param, const std::string &FileName, const std::string &UnitName,
                              const std::string &FormName);

class TToolsForm : public vcl::TForm {
  Q_OBJECT
public:
  explicit TToolsForm(QObject *AOwner);

  // Borrowed from the expert; never released here.
  ota::TIToolServices *ToolServicesIntf = nullptr;

  Ui::TToolsForm ui;

  void FormCreate(QObject *Sender);
  void CloseProjectClick(QObject *Sender);
  void OpenProjectClick(QObject *Sender);
  void OpenProjectInfoClick(QObject *Sender);
  void SaveProjectClick(QObject *Sender);
  void CloseFileClick(QObject *Sender);
  void OpenFileClick(QObject *Sender);
  void ReloadFileClick(QObject *Sender);
  void BtnAboutClick(QObject *Sender);

  void GetProjectNameClick(QObject *Sender);
  void GetUnitCountClick(QObject *Sender);
  void GetUnitNameClick(QObject *Sender);
  void GetFormCountClick(QObject *Sender);
  void GetFormNameClick(QObject *Sender);
  void GetCurrentFileClick(QObject *Sender);
  void IsFileOpenClick(QObject *Sender);
  void GetNewModuleNameClick(QObject *Sender);

  void GetModuleCountClick(QObject *Sender);
  void GetModuleNameClick(QObject *Sender);
  void GetComponentCountClick(QObject *Sender);
  void GetComponentNameClick(QObject *Sender);

  void CreateModuleClick(QObject *Sender);
  void CreateModuleExClick(QObject *Sender);
  void CreateCppModuleClick(QObject *Sender);

  void EnumProjectUnitsClick(QObject *Sender);
  void rEnumProjectUnitsClick(QObject *Sender);
  void rEnumProjectUnitsDblClick(QObject *Sender);
  void GetModuleInterfaceClick(QObject *Sender);
  void GetFormModuleInterfaceClick(QObject *Sender);

  void GetMainMenuClick(QObject *Sender);
  void btnAddNotifierClick(QObject *Sender);
  void btnResourcesClick(QObject *Sender);

private:
  // Inspects Module, named Caption, in a Module Interface dialog, then
  // releases it; a null module is only reported.
  void InspectModule(ota::TIModuleInterface *Module, const std::string &Caption);
};
