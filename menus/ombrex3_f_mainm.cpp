#include "ombrex3_f_mainm.h"

#include "ombrex3_f_itemm.h"

#include <memory>

// The design's outer size of 215 x 185 is held in the .ui as its client area:
// less a frame of 8 x 27 pixels (a 4-pixel border each side and a 19-pixel
// caption).

TMainMenuForm::TMainMenuForm(QObject *AOwner) : vcl::TForm(AOwner) {
  ui.setupUi(this);
  InitDesign();
  vcl::OnEvent(ui.GetMenuItems, &QPushButton::clicked, this, &TMainMenuForm::GetMenuItemsClick);
  vcl::OnEvent(ui.FindMenuItem, &QPushButton::clicked, this, &TMainMenuForm::FindMenuItemClick);
}

void TMainMenuForm::GetMenuItemsClick(QObject *) {
  InspectItem(MainMenuIntf->GetMenuItems(), "Main items don't exist");
}

void TMainMenuForm::FindMenuItemClick(QObject *) {
  InspectItem(MainMenuIntf->FindMenuItem(vcl::TextOf(ui.tFindMenuItem)), "Menu item doesn't exist");
}

void TMainMenuForm::InspectItem(ota::TIMenuItemIntf *Item, const char *NotFound) {
  if (!Item) {
    vcl::Application->MessageBox(NotFound, "Error", 0);
    return;
  }
  // The Menu Item dialog takes the reference over and releases whatever item
  // it holds last; nothing is released here.
  std::unique_ptr<TMenuItemForm> Child(new TMenuItemForm(this));
  Child->ShowItem(Item);
  Child->ShowModal();
}
