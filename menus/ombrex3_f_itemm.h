// The Menu Item dialog: walks the IDE's menu tree one item at a time and shows
// what the current item answers.
#pragma once

#include "ota.h"
#include "ui_ombrex3_f_itemm.h"
#include "vcl_forms.h"

class TMenuItemForm : public vcl::TForm {
  Q_OBJECT
public:
  explicit TMenuItemForm(QObject *AOwner);
  ~TMenuItemForm() override;

  // Owned: the one reference this dialog holds, released when another item
  // replaces it and when the dialog goes.
  ota::TIMenuItemIntf *MenuItemIntf = nullptr;

  Ui::TMenuItemForm ui;

  // Makes Item, which must not be null, the current item, taking over the
  // caller's reference.
  void ShowItem(ota::TIMenuItemIntf *Item);
  // Index -1 is the current item's parent. Item stays the caller's.
  void AddItemLine(int Index, ota::TIMenuItemIntf *Item);

  void ListBoxClick(QObject *Sender);
  void ClickItClick(QObject *Sender);

private:
  void Rebuild();
};
