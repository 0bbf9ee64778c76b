// The Main Menu dialog: the IDE's main menu interface, from which its items
// are opened in the Menu Item dialog.
#pragma once

#include "ota.h"
#include "ui_ombrex3_f_mainm.h"
#include "vcl_forms.h"

class TMainMenuForm : public vcl::TForm {
  Q_OBJECT
public:
  explicit TMainMenuForm(QObject *AOwner);

  // Borrowed from the Tool Services dialog, which releases it after
  // destroying this dialog.
  ota::TIMainMenuIntf *MainMenuIntf = nullptr;

  Ui::TMainMenuForm ui;

  void GetMenuItemsClick(QObject *Sender);
  void FindMenuItemClick(QObject *Sender);

private:
  void InspectItem(ota::TIMenuItemIntf *Item, const char *NotFound);
};
