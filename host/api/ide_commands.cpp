/*
 * Turns a menu's description into Qt actions, each holding its own copy of its command, running it
 * when triggered and giving it back on request.
 */
#include "ide_commands.h"

#include <QActionGroup>
#include <QMenu>
#include <QMenuBar>

#include <cassert>
#include <map>

namespace ide {

// The base is initialised before FCommand, so the caption is read before the move.
TCommandAction::TCommandAction(TCommand Command, QObject *Parent)
    : QAction(Command.Caption, Parent), FCommand(std::move(Command)) {
  assert(!FCommand.Id.isEmpty());
  setObjectName(FCommand.Id);
  setStatusTip(FCommand.Hint);
  setToolTip(FCommand.Hint);
  if (!FCommand.Shortcut.isEmpty())
    setShortcut(FCommand.Shortcut);
  // Comes before setChecked, which Qt ignores on an action that is not checkable.
  setCheckable(FCommand.Checkable || FCommand.RadioItem);
  setChecked(FCommand.Checked);
  setEnabled(bool(FCommand.Run));
  if (FCommand.Run)
    connect(this, &QAction::triggered, this, [this] { FCommand.Run(); });
}

const TCommand *TCommandAction::Of(const QAction *Action) {
  // Gives null for a null action or one made elsewhere, such as a separator.
  const auto *Made = dynamic_cast<const TCommandAction *>(Action);
  return Made ? &Made->FCommand : nullptr;
}

QMenu *AddMenu(QMenuBar *Bar, const TMenuSpec &Spec) {
  QMenu *Menu = Bar->addMenu(Spec.Caption);
  Menu->setObjectName(Spec.Id);
  Menu->menuAction()->setObjectName(Spec.Id);
  std::map<int, QActionGroup *> RadioGroups;
  for (const TCommand &Command : Spec.Items) {
    if (Command.Caption.isEmpty()) {
      Menu->addSeparator()->setObjectName(Command.Id);
      continue;
    }
    auto *Item = new TCommandAction(Command, Menu);
    Menu->addAction(Item);
    if (!Command.RadioItem)
      continue;
    // A reference to the map's slot, null at an index's first use: radio items with indexes 1, 1,
    // 2 make two exclusive groups, within this menu only.
    QActionGroup *&Group = RadioGroups[Command.GroupIndex];
    if (!Group)
      Group = new QActionGroup(Menu);
    Group->addAction(Item);
  }
  return Menu;
}

} // namespace ide
