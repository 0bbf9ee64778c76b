// The Module Interface dialog: one button per operation of a module interface,
// and the inspectors for the interfaces the module hands out.
#pragma once

#include "ota.h"
#include "ui_ombrex3_f_module.h"
#include "vcl_forms.h"

class TModuleForm : public vcl::TForm {
  Q_OBJECT
public:
  explicit TModuleForm(QObject *AOwner);

  // Borrowed from the opener, which releases it after destroying this dialog.
  ota::TIModuleInterface *ModuleIntf = nullptr;

  Ui::TModuleForm ui;

  void FormCreate(QObject *Sender);
  void IsProjectModuleClick(QObject *Sender);
  void CloseClick(QObject *Sender);
  void SaveClick(QObject *Sender);
  void RenameClick(QObject *Sender);
  void ShowSourceClick(QObject *Sender);
  void ShowFormClick(QObject *Sender);
  void GetEditorInterfaceClick(QObject *Sender);
  void GetFormInterfaceClick(QObject *Sender);
  void GetAncestorModuleClick(QObject *Sender);
  void GetProjectResourceClick(QObject *Sender);
  void btnAddNotifierClick(QObject *Sender);
};
