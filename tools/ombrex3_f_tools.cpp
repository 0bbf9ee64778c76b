#include "ombrex3_f_tools.h"

using vcl::OnEvent;
using vcl::TextOf;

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
