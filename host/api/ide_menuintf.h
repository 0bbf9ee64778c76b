// The main menu and its items as the API shows them, over the main window's
// real menu bar. An item interface outlives nothing: once its menu item is gone
// it answers with the invalid flag and empty values.
#pragma once

#include "ide_counted.h"
#include "ota.h"

#include <QAction>
#include <QMenuBar>
#include <QPointer>

namespace ide {

struct TCommand;

class THostMainMenu : public TCounted<ota::TIMainMenuIntf> {
public:
  explicit THostMainMenu(QMenuBar *Bar) : TCounted("main menu"), FBar(Bar) {}
  ota::TIMenuItemIntf *GetMenuItems() override;
  ota::TIMenuItemIntf *FindMenuItem(const std::string &Name) override;

private:
  QPointer<QMenuBar> FBar;
};

class THostMenuItem : public TCounted<ota::TIMenuItemIntf> {
public:
  // Action null: the item whose sub-items are the menu bar's menus.
  THostMenuItem(QMenuBar *Bar, QAction *Action);

  int GetIndex() override;
  int GetItemCount() override;
  ota::TIMenuItemIntf *GetItem(int Index) override;
  std::string GetName() override;
  ota::TIMenuItemIntf *GetParent() override;
  std::string GetCaption() override;
  int GetShortCut() override;
  ota::TIMenuFlags GetFlags() override;
  int GetGroupIndex() override;
  std::string GetHint() override;
  int GetContext() override;
  ota::TIMenuClickEvent GetMenuClick() override;

private:
  bool Valid() const { return FBar && (FRoot || FAction); }
  // The command the item was made from; null for the root, a menu, a separator.
  const TCommand *Command() const;
  QList<QAction *> SubActions() const;
  QAction *ParentAction(bool &IsTop) const;
  QPointer<QMenuBar> FBar;
  QPointer<QAction> FAction;
  bool FRoot;
};

// The platform's shortcut encoding: a virtual key code, plus 0x2000 for Shift,
// 0x4000 for Ctrl and 0x8000 for Alt; 0 for none.
int ShortCutOf(const QKeySequence &Keys);

} // namespace ide
