#include "ombrex3_f_tools.h"

#include "ombrex3_dialogs.h"
#include "ombrex3_f_module.h"
#include "vcl_cp1252.h"
#include "vcl_listbox.h"
#include "vcl_sysutils.h"

#include <vector>

using vcl::IntToStr;
using vcl::OnEvent;
using vcl::SetCaption;
using vcl::StrToInt;
using vcl::TextOf;

namespace {

// The text after Key up to the first comma, or empty when Key is absent.
std::string PartAfter(const std::string &Line, const std::string &Key) {
  const std::size_t At = Line.find(Key);
  if (At == std::string::npos)
    return {};
  const std::string Rest = Line.substr(At + Key.size());
  return Rest.substr(0, Rest.find(','));
}
} // namespace

bool EnumProjectUnitsCallback(void *Param, const std::string &FileName, const std::string &UnitName,
                              const std::string &FormName) {
  auto &Lines = *static_cast<std::vector<std::string> *>(Param);
  std::string Line;
  for (const auto &[Key, Value] : {std::pair<const char *, const std::string &>{"file=", FileName},
                                   {"unit=", UnitName},
                                   {"form=", FormName}}) {
    if (Value.empty())
      continue;
    if (!Line.empty())
      Line += ",    ";
    Line += Key + Value;
  }
  Lines.push_back(Line);
  return true;
}

TToolsForm::TToolsForm(QObject *AOwner) : vcl::TForm(AOwner) {
  ui.setupUi(this);
  InitDesign();
  OnEvent(ui.CloseProject, &QPushButton::clicked, this, &TToolsForm::CloseProjectClick);
  OnEvent(ui.OpenProject, &QPushButton::clicked, this, &TToolsForm::OpenProjectClick);
  OnEvent(ui.OpenProjectInfo, &QPushButton::clicked, this, &TToolsForm::OpenProjectInfoClick);
  OnEvent(ui.SaveProject, &QPushButton::clicked, this, &TToolsForm::SaveProjectClick);
  OnEvent(ui.CloseFile, &QPushButton::clicked, this, &TToolsForm::CloseFileClick);
  OnEvent(ui.OpenFile, &QPushButton::clicked, this, &TToolsForm::OpenFileClick);
  OnEvent(ui.ReloadFile, &QPushButton::clicked, this, &TToolsForm::ReloadFileClick);
  OnEvent(ui.BtnAbout, &QPushButton::clicked, this, &TToolsForm::BtnAboutClick);
  OnEvent(ui.GetProjectName, &QPushButton::clicked, this, &TToolsForm::GetProjectNameClick);
  OnEvent(ui.GetUnitCount, &QPushButton::clicked, this, &TToolsForm::GetUnitCountClick);
  OnEvent(ui.GetUnitName, &QPushButton::clicked, this, &TToolsForm::GetUnitNameClick);
  OnEvent(ui.GetFormCount, &QPushButton::clicked, this, &TToolsForm::GetFormCountClick);
  OnEvent(ui.GetFormName, &QPushButton::clicked, this, &TToolsForm::GetFormNameClick);
  OnEvent(ui.GetCurrentFile, &QPushButton::clicked, this, &TToolsForm::GetCurrentFileClick);
  OnEvent(ui.IsFileOpen, &QPushButton::clicked, this, &TToolsForm::IsFileOpenClick);
  OnEvent(ui.GetNewModuleName, &QPushButton::clicked, this, &TToolsForm::GetNewModuleNameClick);
  OnEvent(ui.GetModuleCount, &QPushButton::clicked, this, &TToolsForm::GetModuleCountClick);
  OnEvent(ui.GetModuleName, &QPushButton::clicked, this, &TToolsForm::GetModuleNameClick);
  OnEvent(ui.GetComponentCount, &QPushButton::clicked, this, &TToolsForm::GetComponentCountClick);
  OnEvent(ui.GetComponentName, &QPushButton::clicked, this, &TToolsForm::GetComponentNameClick);
  OnEvent(ui.EnumProjectUnits, &QPushButton::clicked, this, &TToolsForm::EnumProjectUnitsClick);
  vcl::OnClick(ui.rEnumProjectUnits, this, &TToolsForm::rEnumProjectUnitsClick);
  vcl::OnDblClick(ui.rEnumProjectUnits, this, &TToolsForm::rEnumProjectUnitsDblClick);
  OnEvent(ui.GetModuleInterface, &QPushButton::clicked, this, &TToolsForm::GetModuleInterfaceClick);
  OnEvent(ui.GetFormModuleInterface, &QPushButton::clicked, this, &TToolsForm::GetFormModuleInterfaceClick);
  FormCreate(this);
}

void TToolsForm::FormCreate(QObject *) { ui.ToolPropSheet->setCurrentWidget(ui.tsQuick); }

// The Actions page passes each text exactly as typed: what the IDE makes of a
// bad name is the IDE's business.
void TToolsForm::CloseProjectClick(QObject *) { ToolServicesIntf->CloseProject(); }
void TToolsForm::OpenProjectClick(QObject *) { ToolServicesIntf->OpenProject(TextOf(ui.tOpenProject)); }
void TToolsForm::OpenProjectInfoClick(QObject *) {
  ToolServicesIntf->OpenProjectInfo(TextOf(ui.tOpenProjectInfo));
}
void TToolsForm::SaveProjectClick(QObject *) { ToolServicesIntf->SaveProject(); }
void TToolsForm::CloseFileClick(QObject *) { ToolServicesIntf->CloseFile(TextOf(ui.tCloseFile)); }
void TToolsForm::OpenFileClick(QObject *) { ToolServicesIntf->OpenFile(TextOf(ui.tOpenFile)); }
void TToolsForm::ReloadFileClick(QObject *) { ToolServicesIntf->ReloadFile(TextOf(ui.tReloadFile)); }

void TToolsForm::BtnAboutClick(QObject *) {
  vcl::Application->MessageBox("Ombrex 3, a browser for the C++Builder 3 Open Tools API.\n"
                               "\n"
                               "See Readme.txt, which comes with the package, for how to use it. "
                               "Contact: kelmar@example.org, https://example.org/ombrex",
                               "Ombrex", 0);
}

void TToolsForm::GetProjectNameClick(QObject *) {
  SetCaption(ui.rGetProjectName, ToolServicesIntf->GetProjectName());
}
void TToolsForm::GetUnitCountClick(QObject *) {
  SetCaption(ui.rGetUnitCount, IntToStr(ToolServicesIntf->GetUnitCount()));
}
void TToolsForm::GetUnitNameClick(QObject *) {
  const int Index = StrToInt(TextOf(ui.tGetUnitName));
  SetCaption(ui.rGetUnitName, ToolServicesIntf->GetUnitName(Index));
}
void TToolsForm::GetFormCountClick(QObject *) {
  SetCaption(ui.rGetFormCount, IntToStr(ToolServicesIntf->GetFormCount()));
}
void TToolsForm::GetFormNameClick(QObject *) {
  const int Index = StrToInt(TextOf(ui.tGetFormName));
  SetCaption(ui.rGetFormName, ToolServicesIntf->GetFormName(Index));
}
void TToolsForm::GetCurrentFileClick(QObject *) {
  SetCaption(ui.rGetCurrentFile, ToolServicesIntf->GetCurrentFile());
}
void TToolsForm::IsFileOpenClick(QObject *) {
  SetCaption(ui.rIsFileOpen, BoolText(ToolServicesIntf->IsFileOpen(TextOf(ui.tIsFileOpen))));
}

void TToolsForm::GetNewModuleNameClick(QObject *) {
  std::string UnitIdent, FormIdent;
  const bool Ok = ToolServicesIntf->GetNewModuleName(UnitIdent, FormIdent);
  // Written whatever the answer: the texts show what the IDE left in them.
  SetCaption(ui.rGetNewModuleName3, BoolText(Ok));
  SetCaption(ui.rGetNewModuleName1, "unit:" + UnitIdent);
  SetCaption(ui.rGetNewModuleName2, "form:" + FormIdent);
}

void TToolsForm::GetModuleCountClick(QObject *) {
  SetCaption(ui.rGetModuleCount, IntToStr(ToolServicesIntf->GetModuleCount()));
}
void TToolsForm::GetModuleNameClick(QObject *) {
  const int Index = StrToInt(TextOf(ui.tGetModuleName));
  SetCaption(ui.rGetModuleName, ToolServicesIntf->GetModuleName(Index));
}
void TToolsForm::GetComponentCountClick(QObject *) {
  const int ModIndex = StrToInt(TextOf(ui.tGetComponentCount));
  SetCaption(ui.rGetComponentCount, IntToStr(ToolServicesIntf->GetComponentCount(ModIndex)));
}

void TToolsForm::GetComponentNameClick(QObject *) {
  // The "Component" edit is converted first, so its error is the one reported
  // when both edits are bad.
  const int CompIndex = StrToInt(TextOf(ui.tGetComponentName2));
  const int ModIndex = StrToInt(TextOf(ui.tGetComponentName1));
  SetCaption(ui.rGetComponentName, ToolServicesIntf->GetComponentName(ModIndex, CompIndex));
}

void TToolsForm::EnumProjectUnitsClick(QObject *) {
  std::vector<std::string> Lines;
  ToolServicesIntf->EnumProjectUnits(EnumProjectUnitsCallback, &Lines);
  vcl::SetItems(ui.rEnumProjectUnits, Lines);
}

void TToolsForm::rEnumProjectUnitsClick(QObject *) {
  const int Index = vcl::ItemIndex(ui.rEnumProjectUnits);
  if (Index < 0)
    return;
  const std::string Line = vcl::ToAnsi(ui.rEnumProjectUnits->item(Index)->text());
  SetCaption(ui.tGetModuleInterface, PartAfter(Line, "file="));
  SetCaption(ui.tGetFormModuleInterface, PartAfter(Line, "form="));
}

void TToolsForm::rEnumProjectUnitsDblClick(QObject *Sender) {
  if (TextOf(ui.tGetFormModuleInterface).empty())
    GetModuleInterfaceClick(Sender);
  else
    GetFormModuleInterfaceClick(Sender);
}

void TToolsForm::GetModuleInterfaceClick(QObject *) {
  const std::string FileName = TextOf(ui.tGetModuleInterface);
  InspectModule(ToolServicesIntf->GetModuleInterface(FileName), FileName);
}

void TToolsForm::GetFormModuleInterfaceClick(QObject *) {
  const std::string FormName = TextOf(ui.tGetFormModuleInterface);
  InspectModule(ToolServicesIntf->GetFormModuleInterface(FormName), FormName);
}

void TToolsForm::InspectModule(ota::TIModuleInterface *Module, const std::string &Caption) {
  InspectModally(this, Module, &TModuleForm::ModuleIntf, "Module interface doesn't exist",
                 [&Caption](TModuleForm &Form) { SetCaption(&Form, Caption); });
}
