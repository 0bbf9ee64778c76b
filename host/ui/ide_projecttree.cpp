/*
 * Presents the project held by the IDE model as a three-level item tree, working rows out from
 * that project on request. An index carries just a row and a parent id; NodeOf decodes the pair
 * into a kind and a unit, and rowCount, data, KindOf and FileOf build on it. ItemsOf goes the
 * other way, from file names to indexes, and serves both Find and Remark. FMarked is the one piece
 * of state kept: a snapshot of the open buffers, retaken by Reset when the project changes and
 * compared by Remark when the buffers do.
 */
#include "ide_projecttree.h"

#include "ide_model.h"

#include <QFont>

namespace ide {

// An index's internal id says where its parent is: the project's item has
// none, its children have the project, and a unit's children have the unit at
// that row of the project's. A unit's row is its place among the project's
// units, the project's own module being the first of them.
namespace {
constexpr quintptr TopId = 0;
constexpr quintptr ProjectChildId = 1;
// Unit rows start at 1, so these ids start at 2 and cannot meet the two constants above: the
// children of the unit at row 3 carry id 4.
quintptr UnitChildId(int UnitRow) { return quintptr(UnitRow) + 1; }

QString NameOf(const std::string &File) {
  const std::size_t Slash = File.rfind('/');
  return QString::fromStdString(Slash == std::string::npos ? File : File.substr(Slash + 1));
}

// The result is a view into File, which has to outlive it. "src/Unit1.cpp" gives "src/Unit1".
std::string_view StemOf(const std::string &File) {
  const std::size_t Slash = File.rfind('/');
  const std::size_t Dot = File.rfind('.');
  // A dot before the last slash belongs to a directory: "a.b/Unit1" has no extension and is
  // returned whole.
  if (Dot == std::string::npos || (Slash != std::string::npos && Dot < Slash))
    return File;
  return std::string_view(File).substr(0, Dot);
}

} // namespace

TProjectTreeModel::TProjectTreeModel(const TIdeModel &Model, QObject *Parent)
    : QAbstractItemModel(Parent), FModel(Model) {
  connect(&FModel, &TIdeModel::ProjectChanged, this, &TProjectTreeModel::Reset);
  connect(&FModel, &TIdeModel::BuffersChanged, this, &TProjectTreeModel::Remark);
  // Files open already are marked from the first paint; Remark reports later differences against
  // this snapshot.
  FMarked = OpenFiles();
}

int TProjectTreeModel::UnitCount() const {
  const TProject *Opened = FModel.Project();
  // The first entry is the project's own module and is not counted: three entries make two units.
  // The size test also keeps an empty list from wrapping below zero.
  return Opened && Opened->Units.size() > 1 ? int(Opened->Units.size() - 1) : 0;
}

QModelIndex TProjectTreeModel::ProjectIndex() const {
  return FModel.Project() ? createIndex(0, 0, TopId) : QModelIndex();
}

QModelIndex TProjectTreeModel::UnitIndex(int UnitNumber) const {
  // Units are numbered from 0 but their rows from 1, as row 0 is the main source: unit 0 is at row
  // 1.
  return UnitNumber >= 0 && UnitNumber < UnitCount() ? createIndex(UnitNumber + 1, 0, ProjectChildId)
                                                     : QModelIndex();
}

const TProjectUnit *TProjectTreeModel::UnitAt(int UnitRow) const {
  // The row serves as the position in Units unchanged. With no project UnitCount is 0, so the
  // range test fails before the project is dereferenced.
  return UnitRow >= 1 && UnitRow <= UnitCount() ? &FModel.Project()->Units[std::size_t(UnitRow)] : nullptr;
}

// Checks the index against the project as it is now, so a row that no longer exists yields nothing
// instead of reading past the units.
std::optional<TProjectTreeModel::TNode> TProjectTreeModel::NodeOf(const QModelIndex &Index) const {
  const TProject *Opened = FModel.Project();
  if (!Opened || !Index.isValid() || Index.model() != this || Index.column() != 0)
    return std::nullopt;
  const int Row = Index.row();
  const quintptr Id = Index.internalId();
  if (Id == TopId)
    return Row == 0 ? std::optional(TNode{Project, nullptr}) : std::nullopt;
  if (Id == ProjectChildId) {
    if (Row == 0)
      return TNode{Source, nullptr};
    if (const TProjectUnit *ThisUnit = UnitAt(Row))
      return TNode{Unit, ThisUnit};
    // The resource file follows the last unit: with two units it is row 3, and that row exists
    // just when the project names such a file.
    if (Row == UnitCount() + 1 && !Opened->ResourceFile.empty())
      return TNode{Resources, nullptr};
    return std::nullopt;
  }
  // Undoes UnitChildId: id 4 means the unit at row 3.
  const TProjectUnit *ThisUnit = UnitAt(int(Id - 1));
  if (!ThisUnit || Row > 2 || (Row == 2 && ThisUnit->FormName.empty()))
    return std::nullopt;
  // This order fixes the rows below a unit; ItemsOf creates its indexes with the same 0, 1 and 2,
  // so the two must change together.
  static constexpr TItemKind KindAt[] = {Source, Header, Form};
  return TNode{KindAt[Row], ThisUnit};
}

QModelIndex TProjectTreeModel::index(int Row, int Column, const QModelIndex &Parent) const {
  // hasIndex asks rowCount and columnCount, so what follows deals with existing rows alone. Leaves
  // have no rows, which leaves units as the parents that reach the last line.
  if (!hasIndex(Row, Column, Parent))
    return QModelIndex();
  if (!Parent.isValid())
    return createIndex(Row, Column, TopId);
  if (Parent.internalId() == TopId)
    return createIndex(Row, Column, ProjectChildId);
  return createIndex(Row, Column, UnitChildId(Parent.row()));
}

QModelIndex TProjectTreeModel::parent(const QModelIndex &Child) const {
  if (!Child.isValid() || Child.internalId() == TopId)
    return QModelIndex();
  if (Child.internalId() == ProjectChildId)
    return createIndex(0, 0, TopId);
  // The id alone names the parent's row, so the project need not be consulted.
  return createIndex(int(Child.internalId() - 1), 0, ProjectChildId);
}

int TProjectTreeModel::rowCount(const QModelIndex &Parent) const {
  const TProject *Opened = FModel.Project();
  if (!Opened)
    return 0;
  if (!Parent.isValid())
    return 1;
  const std::optional<TNode> Node = NodeOf(Parent);
  if (!Node)
    return 0;
  // Main source, units and resource file: two units with a resource file make 1 + 2 + 1 = 4 rows.
  if (Node->Kind == Project)
    return 1 + UnitCount() + (Opened->ResourceFile.empty() ? 0 : 1);
  if (Node->Kind == Unit)
    return Node->Unit->FormName.empty() ? 2 : 3;
  return 0;
}

int TProjectTreeModel::columnCount(const QModelIndex &) const { return 1; }

bool TProjectTreeModel::hasChildren(const QModelIndex &Parent) const { return rowCount(Parent) > 0; }

TProjectTreeModel::TItemKind TProjectTreeModel::KindOf(const QModelIndex &Index) const {
  const std::optional<TNode> Node = NodeOf(Index);
  // An index that stands for nothing also answers Project; an empty FileOf tells the two apart.
  return Node ? Node->Kind : Project;
}

std::string TProjectTreeModel::FileOf(const TNode &Node) const {
  // Needs an open project, which a node from NodeOf implies.
  const TProject &Opened = *FModel.Project();
  switch (Node.Kind) {
  case Project:
    return Opened.MainSource;
  case Resources:
    return Opened.ResourceFile;
  case Header:
    return TProject::HeaderFileOf(*Node.Unit);
  case Form:
    return TProject::FormFileOf(*Node.Unit);
  default:
    // Reached for units and sources. A source without a unit is the project's main source.
    return Node.Unit ? Node.Unit->FileName : Opened.MainSource;
  }
}

std::string TProjectTreeModel::FileOf(const QModelIndex &Index) const {
  const std::optional<TNode> Node = NodeOf(Index);
  return Node ? FileOf(*Node) : std::string();
}

QString TProjectTreeModel::Caption(const TNode &Node, const std::string &File) const {
  switch (Node.Kind) {
  case Project:
    return QString::fromStdString(FModel.Project()->Name);
  case Unit:
    return QString::fromStdString(Node.Unit->UnitName);
  case Form:
    return QString::fromStdString(Node.Unit->FormName) + " (" + NameOf(File) + ")";
  default:
    return NameOf(File);
  }
}

QVariant TProjectTreeModel::data(const QModelIndex &Index, int Role) const {
  const std::optional<TNode> Node = NodeOf(Index);
  if (!Node)
    return QVariant();
  if (Role == KindRole)
    return int(Node->Kind);
  // Turns other roles away before a file name is built, as views ask for many roles per item.
  if (Role != Qt::DisplayRole && Role != Qt::FontRole && Role != Qt::ToolTipRole && Role != FileRole)
    return QVariant();
  const std::string File = FileOf(*Node);
  if (Role == FileRole)
    return QString::fromStdString(File);
  if (Role == Qt::ToolTipRole)
    return Node->Kind == Resources ? QString::fromStdString(File) +
                                         "\nThe project's resources, edited through the API's resource file"
                                   : QString::fromStdString(File);
  // Open files are bold; a modified one carries the mark its tab does.
  const auto Mark = IsMarkable(Node->Kind) ? FMarked.find(File) : FMarked.end();
  // Project and unit items share a file with their source row; IsMarkable leaves the mark to the
  // file's own row.
  const bool Open = Mark != FMarked.end();
  if (Role == Qt::FontRole) {
    if (!Open)
      return QVariant();
    QFont Bold;
    Bold.setBold(true);
    return Bold;
  }
  return Open && Mark->second ? Caption(*Node, File) + " *" : Caption(*Node, File);
}

std::vector<TProjectTreeModel::TItem> TProjectTreeModel::ItemsOf(const std::string &File) const {
  return ItemsOf(std::unordered_set<std::string>{File});
}

std::vector<TProjectTreeModel::TItem>
TProjectTreeModel::ItemsOf(const std::unordered_set<std::string> &Files) const {
  std::vector<TItem> Items;
  const TProject *Opened = FModel.Project();
  if (!Opened || Files.empty())
    return Items;
  const QModelIndex Root = ProjectIndex();
  // The main source stands behind two items, the project's and its first child.
  if (Files.count(Opened->MainSource)) {
    Items.push_back({Project, Root});
    Items.push_back({Source, index(0, 0, Root)});
  }
  // A unit's header and form file are its source's name with another
  // extension: they are looked for only where one of the files has the stem
  // of its source.
  std::unordered_set<std::string_view> Stems;
  // The stems are views into the strings of Files, which stays unchanged for the whole call.
  for (const std::string &File : Files)
    Stems.insert(StemOf(File));
  for (int Row = 1; Row <= UnitCount(); ++Row) {
    const TProjectUnit &ThisUnit = Opened->Units[std::size_t(Row)];
    // Rows from this loop are known to exist, so indexes are created directly, without the range
    // check in index().
    const QModelIndex UnitItem = createIndex(Row, 0, ProjectChildId);
    if (Files.count(ThisUnit.FileName)) {
      Items.push_back({Unit, UnitItem});
      Items.push_back({Source, createIndex(0, 0, UnitChildId(Row))});
    }
    // For "src/Unit1.h" the stem "src/Unit1" lets the unit "src/Unit1.cpp" through, and units with
    // other stems stop here.
    if (!Stems.count(StemOf(ThisUnit.FileName)))
      continue;
    if (Files.count(TProject::HeaderFileOf(ThisUnit)))
      Items.push_back({Header, createIndex(1, 0, UnitChildId(Row))});
    if (!ThisUnit.FormName.empty() && Files.count(TProject::FormFileOf(ThisUnit)))
      Items.push_back({Form, createIndex(2, 0, UnitChildId(Row))});
  }
  if (!Opened->ResourceFile.empty() && Files.count(Opened->ResourceFile))
    Items.push_back({Resources, createIndex(UnitCount() + 1, 0, ProjectChildId)});
  return Items;
}

QModelIndex TProjectTreeModel::Find(const std::string &File, TItemKind Kind) const {
  // The kind decides between items that share a file, such as a unit and its source.
  for (const TItem &Item : ItemsOf(File))
    if (Item.Kind == Kind)
      return Item.Index;
  return QModelIndex();
}

std::unordered_map<std::string, bool> TProjectTreeModel::OpenFiles() const {
  std::unordered_map<std::string, bool> Open;
  // Closed buffers can still be in the list and count as not open.
  for (const auto &Buffer : FModel.Buffers())
    if (!Buffer->Closed)
      Open[Buffer->FileName] = Buffer->Modified;
  return Open;
}

void TProjectTreeModel::Reset() {
  beginResetModel();
  // Retaken before endResetModel, since views read the rows again once that signals.
  FMarked = OpenFiles();
  endResetModel();
}

// Compares the old and new snapshots. If A was unmodified and B open, and now A is modified and B
// gone, both are in Changed: A from the first loop, B from the second.
void TProjectTreeModel::Remark() {
  std::unordered_map<std::string, bool> Now = OpenFiles();
  std::unordered_set<std::string> Changed;
  for (const auto &[File, Modified] : Now)
    if (const auto Was = FMarked.find(File); Was == FMarked.end() || Was->second != Modified)
      Changed.insert(File);
  for (const auto &[File, Modified] : FMarked)
    if (!Now.contains(File))
      Changed.insert(File);
  // Replaced before the signals go out, because a view answering dataChanged reads its marks from
  // FMarked.
  FMarked = std::move(Now);
  // Files outside the project match no item and drop out here.
  for (const TItem &Item : ItemsOf(Changed))
    if (IsMarkable(Item.Kind))
      emit dataChanged(Item.Index, Item.Index, {Qt::DisplayRole, Qt::FontRole});
}

} // namespace ide
