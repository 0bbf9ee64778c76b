// The commands of the IDE's menus: what an item shows and what choosing it
// does, in one record. The main window makes its menus from a table of them;
// each item keeps its command, which the API's menu items read back.
#pragma once

#include <QAction>
#include <QKeySequence>
#include <QString>

#include <functional>
#include <vector>

class QMenu;
class QMenuBar;

namespace ide {

struct TCommand {
  // The item's component name, by which add-ins and scripts find it.
  QString Id{};
  // Empty for a separator line (named Id all the same).
  QString Caption{};
  // The status bar's text while the item is pointed at.
  QString Hint{};
  QKeySequence Shortcut{};
  // Radio items of one menu with the same group index are checked one at a
  // time; 0 for none.
  int GroupIndex = 0;
  bool RadioItem = false;
  bool Checkable = false;
  bool Checked = false;
  int HelpContext = 0;
  // What choosing the item does. None for a command this IDE does not have:
  // its item stays disabled, so that nothing pretends to work.
  std::function<void()> Run{};
};

// A menu item made from its command, which it keeps.
class TCommandAction : public QAction {
public:
  TCommandAction(TCommand Command, QObject *Parent);
  const TCommand &Command() const { return FCommand; }
  // The command behind Action; null for a separator, a menu or an action made otherwise.
  static const TCommand *Of(const QAction *Action);

private:
  TCommand FCommand;
};

// A top-level menu: its component name, caption and items in order.
struct TMenuSpec {
  QString Id{};
  QString Caption{};
  std::vector<TCommand> Items{};
};

// Adds the menu to Bar, one item a command (radio items grouped).
QMenu *AddMenu(QMenuBar *Bar, const TMenuSpec &Spec);

} // namespace ide
