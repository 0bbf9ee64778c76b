#include "ombrex3_f_itemm.h"

#include "ota_ref.h"
#include "vcl_cp1252.h"
#include "vcl_listbox.h"
#include "vcl_sysutils.h"

#include <string>
#include <vector>

using vcl::IntToStr;
using vcl::SetCaption;

// The design's outer size of 528 x 285 is held in the .ui as its client area:
// less a frame of 8 x 27 pixels (a 4-pixel border each side and a 19-pixel
// caption).

namespace {
// The caption is asked before the name: the operands of + are unsequenced, so
// each call gets a statement of its own.
std::string Describe(ota::TIMenuItemIntf *Item) {
  std::string Text = Item->GetCaption();
  Text += " [";
  Text += Item->GetName();
  return Text + "]";
}
} // namespace

TMenuItemForm::TMenuItemForm(QObject *AOwner) : vcl::TForm(AOwner) {
  ui.setupUi(this);
  InitDesign();
  vcl::OnClick(ui.ListBox, this, &TMenuItemForm::ListBoxClick);
  vcl::OnEvent(ui.ClickIt, &QPushButton::clicked, this, &TMenuItemForm::ClickItClick);
}

TMenuItemForm::~TMenuItemForm() {
  if (ota::TIMenuItemIntf *Item = MenuItemIntf) {
    MenuItemIntf = nullptr;
    Item->Release();
  }
}

void TMenuItemForm::AddItemLine(int Index, ota::TIMenuItemIntf *Item) {
  const std::string Line = (Index == -1 ? std::string("^") : IntToStr(Index)) + ". " + Describe(Item);
  ui.ListBox->addItem(vcl::FromAnsi(Line));
}

void TMenuItemForm::ShowItem(ota::TIMenuItemIntf *Item) {
  if (MenuItemIntf)
    MenuItemIntf->Release();
  MenuItemIntf = Item;
  Rebuild();
}

void TMenuItemForm::Rebuild() {
  ui.ListBox->clear();
  if (const ota::TRef<ota::TIMenuItemIntf> Parent(MenuItemIntf->GetParent()); Parent)
    AddItemLine(-1, Parent.Get());
  const int Count = MenuItemIntf->GetItemCount();
  for (int I = 0; I < Count; ++I) {
    // A sub-item the menu does not hand out leaves a gap in the numbers.
    if (const ota::TRef<ota::TIMenuItemIntf> Sub(MenuItemIntf->GetItem(I)); Sub)
      AddItemLine(I, Sub.Get());
  }
  ui.ListBox->setCurrentRow(-1);

  // Asked afresh for each control: the item may answer differently each time.
  std::string Title = IntToStr(MenuItemIntf->GetIndex()) + ". ";
  SetCaption(this, Title + Describe(MenuItemIntf));
  SetCaption(ui.tCaption, MenuItemIntf->GetCaption());
  SetCaption(ui.tShortcut, IntToStr(MenuItemIntf->GetShortCut()));
  const ota::TIMenuFlags Flags = MenuItemIntf->GetFlags();
  ui.cbInvalid->setChecked(Flags & ota::mfInvalid);
  ui.cbBreak->setChecked(Flags & ota::mfBreak);
  ui.cbBarBreak->setChecked(Flags & ota::mfBarBreak);
  ui.cbEnabled->setChecked(Flags & ota::mfEnabled);
  ui.cbVisible->setChecked(Flags & ota::mfVisible);
  ui.cbRadioItem->setChecked(Flags & ota::mfRadioItem);
  ui.cbChecked->setChecked(Flags & ota::mfChecked);
  SetCaption(ui.tGroupIndex, IntToStr(MenuItemIntf->GetGroupIndex()));
  SetCaption(ui.tHint, MenuItemIntf->GetHint());
  SetCaption(ui.tContext, IntToStr(MenuItemIntf->GetContext()));
}

void TMenuItemForm::ListBoxClick(QObject *) {
  const int Line = vcl::ItemIndex(ui.ListBox);
  if (Line < 0)
    return;
  // The number before the first "." is the sub-item's position, whatever
  // the caption after it holds; a gap in the numbers makes it differ from
  // the line's place in the list.
  const std::string Text = vcl::ToAnsi(ui.ListBox->item(Line)->text());
  const std::string Key = Text.substr(0, Text.find('.'));
  ota::TIMenuItemIntf *Target =
      Key == "^" ? MenuItemIntf->GetParent() : MenuItemIntf->GetItem(vcl::StrToInt(Key));
  if (!Target) {
    // The menu changed since the list was built: show it as it is now.
    Rebuild();
    vcl::Application->MessageBox("Menu item no longer exists", "Error", 0);
    return;
  }
  ShowItem(Target);
}

void TMenuItemForm::ClickItClick(QObject *) {
  const ota::TIMenuClickEvent Event = MenuItemIntf->GetMenuClick();
  if (!Event) {
    vcl::Application->MessageBox("Menu item has no click event", "Error", 0);
    return;
  }
  Event(MenuItemIntf);
}
