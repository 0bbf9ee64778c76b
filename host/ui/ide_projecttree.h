// The project's tree as an item model: the project, its main source, its units
// each with its source, header and form, and its resource file. Rows are made
// from the IDE model's project when a view asks for them; nothing is kept per
// unit, so a project of thousands of units costs what is on show.
#pragma once

#include <QAbstractItemModel>

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace ide {

class TIdeModel;
class TProject;
struct TProjectUnit;

class TProjectTreeModel : public QAbstractItemModel {
  Q_OBJECT
public:
  enum TItemKind { Project, Unit, Source, Header, Form, Resources };
  static constexpr int FileRole = Qt::UserRole;
  static constexpr int KindRole = Qt::UserRole + 1;

  // The IDE model is borrowed and outlives this one.
  explicit TProjectTreeModel(const TIdeModel &Model, QObject *Parent = nullptr);

  QModelIndex index(int Row, int Column, const QModelIndex &Parent = QModelIndex()) const override;
  QModelIndex parent(const QModelIndex &Child) const override;
  int rowCount(const QModelIndex &Parent = QModelIndex()) const override;
  int columnCount(const QModelIndex &Parent = QModelIndex()) const override;
  bool hasChildren(const QModelIndex &Parent = QModelIndex()) const override;
  QVariant data(const QModelIndex &Index, int Role = Qt::DisplayRole) const override;

  TItemKind KindOf(const QModelIndex &Index) const;
  // The file an item stands for: a unit's is its source, the project's its
  // main source.
  std::string FileOf(const QModelIndex &Index) const;
  // The item for a file of a kind, or an invalid index.
  QModelIndex Find(const std::string &File, TItemKind Kind) const;

  // The items that hold others: the project's, and its units' (I from 0).
  QModelIndex ProjectIndex() const;
  int UnitCount() const;
  QModelIndex UnitIndex(int UnitNumber) const;

private:
  // What an index stands for: its kind, and the unit it is or belongs to.
  struct TNode {
    TItemKind Kind;
    const TProjectUnit *Unit; // null for the project's own items
  };
  struct TItem {
    TItemKind Kind;
    QModelIndex Index;
  };
  // Null for a row that is not a unit's (a view may ask about rows of a
  // project that has just changed).
  const TProjectUnit *UnitAt(int UnitRow) const;
  std::optional<TNode> NodeOf(const QModelIndex &Index) const;
  std::string FileOf(const TNode &Node) const;
  QString Caption(const TNode &Node, const std::string &File) const;
  static bool IsMarkable(TItemKind Kind) { return Kind == Source || Kind == Header || Kind == Form; }
  // Every item whose file is File, in the tree's order.
  std::vector<TItem> ItemsOf(const std::string &File) const;
  // The items of all of these files, in one pass over the units however
  // many there are (a desktop opens hundreds together).
  std::vector<TItem> ItemsOf(const std::unordered_set<std::string> &Files) const;
  std::unordered_map<std::string, bool> OpenFiles() const;
  void Reset();
  // Tells the views of the items whose marking changed, and only of those.
  void Remark();

  const TIdeModel &FModel;
  // The open buffers' files, each with its modified mark: a few, not the
  // project's units.
  std::unordered_map<std::string, bool> FMarked;
};

} // namespace ide
