// The project pane: the project's units as a tree, each with its source,
// header and form, and the project's resource file. It follows the model:
// units added, removed, renamed or created show at once.
#pragma once

#include <QTreeWidget>

#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace ide {

class TIdeModel;

class TProjectPane : public QTreeWidget {
  Q_OBJECT
public:
  enum TItemKind { Project, Unit, Source, Header, Form, Resources };
  static constexpr int FileRole = Qt::UserRole;
  static constexpr int KindRole = Qt::UserRole + 1;

  // The model is borrowed and outlives the pane.
  explicit TProjectPane(const TIdeModel &Model, QWidget *Parent = nullptr);

  // The item for a file of a kind, or null.
  QTreeWidgetItem *FindItem(const std::string &File, TItemKind Kind) const;

signals:
  // The user double-clicked an item (or pressed Enter on it): open that file,
  // or, for a form, show it.
  void Activated(const std::string &File, TProjectPane::TItemKind Kind);

private:
  void Rebuild();
  void MarkModified();
  QTreeWidgetItem *AddItem(QTreeWidgetItem *Parent, const QString &Caption, const std::string &File,
                           TItemKind Kind);
  static QString Key(const QTreeWidgetItem *Item);

  const TIdeModel &FModel;
  // Items the user folded, kept across rebuilds.
  std::set<QString> FCollapsed;
  // The file items by file, and those marked open or modified now: marking
  // follows the open buffers, a few, not the project's units, maybe thousands.
  std::unordered_map<std::string, std::vector<QTreeWidgetItem *>> FItemsOf;
  std::vector<QTreeWidgetItem *> FMarked;
};

} // namespace ide
