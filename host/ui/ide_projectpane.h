// The project pane: the project's units as a tree, each with its source,
// header and form, and the project's resource file. It follows the model:
// units added, removed, renamed or created show at once.
#pragma once

#include "ide_projecttree.h"

#include <QPersistentModelIndex>
#include <QTreeView>

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>

namespace ide {

class TIdeModel;

// Every item is open but those the user folded, as far as a person can tell:
// an item is opened when it comes into view, so that a project of thousands
// of units costs what is on show, not a row per file.
class TProjectPane : public QTreeView {
  Q_OBJECT
public:
  using TItemKind = TProjectTreeModel::TItemKind;
  static constexpr TItemKind Project = TProjectTreeModel::Project, Unit = TProjectTreeModel::Unit,
                             Source = TProjectTreeModel::Source, Header = TProjectTreeModel::Header,
                             Form = TProjectTreeModel::Form, Resources = TProjectTreeModel::Resources;
  static constexpr int FileRole = TProjectTreeModel::FileRole;
  static constexpr int KindRole = TProjectTreeModel::KindRole;

  // The model is borrowed and outlives the pane.
  explicit TProjectPane(const TIdeModel &Model, QWidget *Parent = nullptr);
  ~TProjectPane() override;

  // The item for a file of a kind, or an invalid index.
  QModelIndex FindIndex(const std::string &File, TItemKind Kind) const;
  // Whether the user folded the item (an item out of view may be open
  // without being expanded in the view yet).
  bool IsFolded(const QModelIndex &Index) const;

  void doItemsLayout() override;

signals:
  // The user double-clicked an item (or pressed Enter on it): open that file,
  // or, for a form, show it.
  void Activated(const std::string &File, TProjectPane::TItemKind Kind);

protected:
  void scrollContentsBy(int Dx, int Dy) override;
  void resizeEvent(QResizeEvent *Event) override;
  QModelIndex moveCursor(CursorAction Action, Qt::KeyboardModifiers Modifiers) override;

private:
  // After the project changed: the project's item open unless folded, and
  // the units a first view will show.
  void ExpandAsBefore();
  // Opens what is in view and not folded, keeping the item a person looks
  // at where it was.
  void ExpandInView();
  bool ExpandRowsInView(const QModelIndex &Anchor);
  QModelIndex AnchorItem() const;
  void OpenLastItem();
  std::pair<int, std::string> Key(const QModelIndex &Index) const;

  std::unique_ptr<TProjectTreeModel> FTree;
  // Items the user folded, kept across rebuilds.
  std::set<std::pair<int, std::string>> FCollapsed;
  // The item at the top of the view when it was last looked at.
  QPersistentModelIndex FTop;
  std::optional<std::pair<int, std::string>> FTopSeen;
  // The item at the top when the project changed, to show there again.
  std::optional<std::pair<int, std::string>> FTopKey;
  bool FExpanding = false;
};

} // namespace ide
