// The IDE's main window: menu bar, editor tabs for open files, message pane.
#pragma once

#include "ide_model.h"
#include "ota.h"

#include <QMainWindow>

#include <vector>

class QAction;
class QMenu;
class QPlainTextEdit;
class QTabWidget;

namespace ide {

class TMainWindow : public QMainWindow {
  Q_OBJECT
public:
  explicit TMainWindow(TIdeModel &Model);

  // Puts the expert's menu text on the Help menu with the state it reports;
  // choosing the item calls its Execute. The expert is borrowed.
  QAction *AddExpertItem(ota::TIExpert *Expert);
  // The top-level menu whose caption is Caption ("&Help").
  QMenu *Menu(const QString &Caption) const;
  QTabWidget *EditorTabs() const { return FTabs; }
  QPlainTextEdit *MessagePane() const { return FMessages; }

private:
  void BuildMenus();
  QAction *AddItem(QMenu *Menu, const QString &Name, const QString &Caption, const QString &Hint,
                   const QKeySequence &Shortcut = {});
  void RebuildTabs();
  void UpdateTitle();
  void FileOpenClick();
  void ProjectOpenClick();
  void AboutClick();

  TIdeModel &FModel;
  QTabWidget *FTabs;
  QPlainTextEdit *FMessages;
  std::vector<QMenu *> FMenus;
  bool FRebuilding = false;
};

} // namespace ide
