/*
 * Presents a Qt menu bar as the API's menu interfaces and answers from the live actions at each
 * call. A root item stands for the bar itself, and other items wrap one action. Going down the
 * tree takes sub-actions from an action's menu; going up has to search, because an item keeps no
 * link to its parent. Bar and action are held by guarded pointers, so a query checks Valid()
 * before touching them. Click events reach their action through a separate target object that
 * stays in place when the action is destroyed.
 */
#include "ide_menuintf.h"

#include "ide_commands.h"
#include "vcl_cp1252.h"

#include <QActionGroup>
#include <QMenu>

#include <map>
#include <memory>
#include <vector>

namespace ide {

namespace {

// Depth first in menu order: an action's own name is tested before those in its submenu, so with
// duplicate names the first one met wins. The names compared are the actions', not those of the
// QMenu objects.
QAction *FindByName(const QList<QAction *> &Actions, const QString &Name) {
  for (QAction *Action : Actions) {
    if (Action->objectName() == Name)
      return Action;
    if (Action->menu())
      if (QAction *Found = FindByName(Action->menu()->actions(), Name))
        return Found;
  }
  return nullptr;
}

// Choosing an item later, through its click event: the target outlives any one
// interface, and forgets its action when the action goes.
struct TClickTarget {
  QPointer<QAction> Action;
};

// Checked at the moment of the click, not when the event was handed out: an action destroyed or
// disabled since then makes this do nothing.
void InvokeClick(void *Data, ota::TIMenuItemIntf *) {
  auto *Target = static_cast<TClickTarget *>(Data);
  if (Target && Target->Action && Target->Action->isEnabled())
    Target->Action->trigger();
}

TClickTarget *ClickTargetFor(QAction *Action) {
  // One per action, kept for the life of the program (a few bytes each), so
  // that an event copied by an add-in never dangles. The action carries its
  // target: a new action at a freed one's address gets one of its own, and the
  // old event stays dead.
  static std::vector<std::unique_ptr<TClickTarget>> Targets;
  static const char *const Key = "ombrexClickTarget";
  // An action without the property yields 0, hence a null pointer, and falls through to get its
  // target.
  if (auto *Known = reinterpret_cast<TClickTarget *>(Action->property(Key).value<quintptr>()))
    return Known;
  TClickTarget *Target = Targets.emplace_back(std::make_unique<TClickTarget>()).get();
  Target->Action = Action;
  Action->setProperty(Key, QVariant::fromValue(reinterpret_cast<quintptr>(Target)));
  return Target;
}

} // namespace

ota::TIMenuItemIntf *THostMainMenu::GetMenuItems() {
  if (!FBar)
    return nullptr;
  return new THostMenuItem(FBar, nullptr);
}

ota::TIMenuItemIntf *THostMainMenu::FindMenuItem(const std::string &Name) {
  if (!FBar || Name.empty())
    return nullptr;
  QAction *Action = FindByName(FBar->actions(), vcl::FromAnsi(Name));
  return Action ? new THostMenuItem(FBar, Action) : nullptr;
}

THostMenuItem::THostMenuItem(QMenuBar *Bar, QAction *Action)
    : TCounted("menu item"), FBar(Bar), FAction(Action), FRoot(Action == nullptr) {}

QList<QAction *> THostMenuItem::SubActions() const {
  if (!Valid())
    return {};
  if (FRoot)
    return FBar->actions();
  return FAction->menu() ? FAction->menu()->actions() : QList<QAction *>();
}

// The caller must have checked Valid() and that this is not the root. A null result has two
// meanings, told apart by IsTop: the item is directly on the bar, or no menu holds it.
QAction *THostMenuItem::ParentAction(bool &IsTop) const {
  IsTop = FBar->actions().contains(FAction.data());
  if (IsTop)
    return nullptr;
  // The menu that holds the action belongs to its parent item.
  const QList<QAction *> Top = FBar->actions();
  // An explicit stack of actions still to look into; those without a menu are dropped, the others
  // add their sub-actions.
  std::vector<QAction *> Todo(Top.begin(), Top.end());
  while (!Todo.empty()) {
    QAction *Action = Todo.back();
    Todo.pop_back();
    if (!Action->menu())
      continue;
    const QList<QAction *> Subs = Action->menu()->actions();
    if (Subs.contains(FAction.data()))
      return Action;
    Todo.insert(Todo.end(), Subs.begin(), Subs.end());
  }
  return nullptr;
}

// An action that no menu holds any more gets the empty list, where indexOf gives -1, the same
// answer as for the root.
int THostMenuItem::GetIndex() {
  if (!Valid() || FRoot)
    return -1;
  bool IsTop = false;
  QAction *Parent = ParentAction(IsTop);
  const QList<QAction *> Siblings = IsTop    ? FBar->actions()
                                    : Parent ? Parent->menu()->actions()
                                             : QList<QAction *>();
  return int(Siblings.indexOf(FAction.data()));
}

int THostMenuItem::GetItemCount() { return int(SubActions().size()); }

ota::TIMenuItemIntf *THostMenuItem::GetItem(int Index) {
  const QList<QAction *> Subs = SubActions();
  if (Index < 0 || Index >= Subs.size())
    return nullptr;
  return new THostMenuItem(FBar, Subs[Index]);
}

std::string THostMenuItem::GetName() {
  if (!Valid())
    return {};
  return vcl::ToAnsi(FRoot ? FBar->objectName() : FAction->objectName());
}

// Going up ends at the root item, made with a null action, whose own parent is null.
ota::TIMenuItemIntf *THostMenuItem::GetParent() {
  if (!Valid() || FRoot)
    return nullptr;
  bool IsTop = false;
  QAction *Parent = ParentAction(IsTop);
  if (IsTop)
    return new THostMenuItem(FBar, nullptr);
  return Parent ? new THostMenuItem(FBar, Parent) : nullptr;
}

std::string THostMenuItem::GetCaption() {
  if (!Valid() || FRoot)
    return {};
  // A separator's caption is a dash, as the platform's menus store it.
  return FAction->isSeparator() ? std::string("-") : vcl::ToAnsi(FAction->text());
}

int THostMenuItem::GetShortCut() { return Valid() && !FRoot ? ShortCutOf(FAction->shortcut()) : 0; }

ota::TIMenuFlags THostMenuItem::GetFlags() {
  if (!Valid())
    return ota::mfInvalid;
  if (FRoot)
    return ota::mfEnabled | ota::mfVisible;
  ota::TIMenuFlags Flags = 0;
  if (FAction->isEnabled())
    Flags |= ota::mfEnabled;
  if (FAction->isVisible())
    Flags |= ota::mfVisible;
  if (FAction->isChecked())
    Flags |= ota::mfChecked;
  // The two break marks are dynamic properties of the action; one that was never set reads as
  // false.
  if (FAction->property("break").toBool())
    Flags |= ota::mfBreak;
  if (FAction->property("barBreak").toBool())
    Flags |= ota::mfBarBreak;
  if (FAction->actionGroup() && FAction->actionGroup()->isExclusive())
    Flags |= ota::mfRadioItem;
  return Flags;
}

const TCommand *THostMenuItem::Command() const {
  return Valid() && !FRoot ? TCommandAction::Of(FAction) : nullptr;
}

int THostMenuItem::GetGroupIndex() {
  const TCommand *Made = Command();
  return Made ? Made->GroupIndex : 0;
}

std::string THostMenuItem::GetHint() {
  return Valid() && !FRoot ? vcl::ToAnsi(FAction->statusTip()) : std::string();
}

int THostMenuItem::GetContext() {
  const TCommand *Made = Command();
  return Made ? Made->HelpContext : 0;
}

// A non-null command already proves that the item is valid and not the root, so FAction can be
// used here.
ota::TIMenuClickEvent THostMenuItem::GetMenuClick() {
  const TCommand *Made = Command();
  if (!Made || !Made->Run)
    return {};
  return {&InvokeClick, ClickTargetFor(FAction)};
}

// Takes the first combination of a sequence only. Ctrl+Shift+S gives 0x53 + 0x2000 + 0x4000 =
// 0x6053, and Alt+F4 gives 0x73 + 0x8000 = 0x8073. A key outside the ranges and the table gives 0,
// whatever its modifiers.
int ShortCutOf(const QKeySequence &Keys) {
  if (Keys.isEmpty())
    return 0;
  const QKeyCombination First = Keys[0];
  const int Key = First.key();
  int Vk = 0;
  if ((Key >= Qt::Key_A && Key <= Qt::Key_Z) || (Key >= Qt::Key_0 && Key <= Qt::Key_9))
    Vk = Key; // the same codes
  else if (Key >= Qt::Key_F1 && Key <= Qt::Key_F24)
    Vk = 0x70 + (Key - Qt::Key_F1);
  else {
    static const std::map<int, int> Named = {
        {Qt::Key_Backspace, 0x08}, {Qt::Key_Tab, 0x09},   {Qt::Key_Return, 0x0D}, {Qt::Key_Enter, 0x0D},
        {Qt::Key_Escape, 0x1B},    {Qt::Key_Space, 0x20}, {Qt::Key_PageUp, 0x21}, {Qt::Key_PageDown, 0x22},
        {Qt::Key_End, 0x23},       {Qt::Key_Home, 0x24},  {Qt::Key_Left, 0x25},   {Qt::Key_Up, 0x26},
        {Qt::Key_Right, 0x27},     {Qt::Key_Down, 0x28},  {Qt::Key_Insert, 0x2D}, {Qt::Key_Delete, 0x2E},
    };
    auto It = Named.find(Key);
    if (It == Named.end())
      return 0;
    Vk = It->second;
  }
  const Qt::KeyboardModifiers Modifiers = First.keyboardModifiers();
  if (Modifiers & Qt::ShiftModifier)
    Vk |= 0x2000;
  if (Modifiers & Qt::ControlModifier)
    Vk |= 0x4000;
  if (Modifiers & Qt::AltModifier)
    Vk |= 0x8000;
  return Vk;
}

} // namespace ide
