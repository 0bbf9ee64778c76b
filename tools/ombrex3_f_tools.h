// The Tool Services dialog: one button per operation of the IDE's services
// object, spread over eight pages.
#pragma once

#include "ota.h"
#include "ui_ombrex3_f_tools.h"
#include "vcl_forms.h"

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
};
