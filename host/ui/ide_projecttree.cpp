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
quintptr UnitChildId(int UnitRow) { return quintptr(UnitRow) + 1; }

QString NameOf(const std::string &File) {
  const std::size_t Slash = File.rfind('/');
  return QString::fromStdString(Slash == std::string::npos ? File : File.substr(Slash + 1));
}

std::string_view StemOf(const std::string &File) {
  const std::size_t Slash = File.rfind('/');
  const std::size_t Dot = File.rfind('.');
  if (Dot == std::string::npos || (Slash != std::string::npos && Dot < Slash))
    return File;
  return std::string_view(File).substr(0, Dot);
}

} // namespace

TProjectTreeModel::TProjectTreeModel(const TIdeModel &Model, QObject *Parent)
    : QAbstractItemModel(Parent), FModel(Model) {
  connect(&FModel, &TIdeModel::ProjectChanged, this, &TProjectTreeModel::Reset);
  connect(&FModel, &TIdeModel::BuffersChanged, this, &TProjectTreeModel::Remark);
  FMarked = OpenFiles();
}

int TProjectTreeModel::UnitCount() const {
  const TProject *P = FModel.Project();
  return P && P->Units.size() > 1 ? int(P->Units.size() - 1) : 0;
}

QModelIndex TProjectTreeModel::ProjectIndex() const {
  return FModel.Project() ? createIndex(0, 0, TopId) : QModelIndex();
}

QModelIndex TProjectTreeModel::UnitIndex(int I) const {
  return I >= 0 && I < UnitCount() ? createIndex(I + 1, 0, ProjectChildId) : QModelIndex();
}

const TProjectUnit *TProjectTreeModel::UnitAt(int UnitRow) const {
  return UnitRow >= 1 && UnitRow <= UnitCount() ? &FModel.Project()->Units[std::size_t(UnitRow)] : nullptr;
}

std::optional<TProjectTreeModel::TNode> TProjectTreeModel::NodeOf(const QModelIndex &Index) const {
  const TProject *P = FModel.Project();
  if (!P || !Index.isValid() || Index.model() != this || Index.column() != 0)
    return std::nullopt;
  const int Row = Index.row();
  const quintptr Id = Index.internalId();
  if (Id == TopId)
    return Row == 0 ? std::optional(TNode{Project, nullptr}) : std::nullopt;
  if (Id == ProjectChildId) {
    if (Row == 0)
      return TNode{Source, nullptr};
    if (const TProjectUnit *U = UnitAt(Row))
      return TNode{Unit, U};
    if (Row == UnitCount() + 1 && !P->ResourceFile.empty())
      return TNode{Resources, nullptr};
    return std::nullopt;
  }
  const TProjectUnit *U = UnitAt(int(Id - 1));
  if (!U || Row > 2 || (Row == 2 && U->FormName.empty()))
    return std::nullopt;
  static constexpr TItemKind KindAt[] = {Source, Header, Form};
  return TNode{KindAt[Row], U};
}

QModelIndex TProjectTreeModel::index(int Row, int Column, const QModelIndex &Parent) const {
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
  return createIndex(int(Child.internalId() - 1), 0, ProjectChildId);
}

int TProjectTreeModel::rowCount(const QModelIndex &Parent) const {
  const TProject *P = FModel.Project();
  if (!P)
    return 0;
  if (!Parent.isValid())
    return 1;
  const std::optional<TNode> N = NodeOf(Parent);
  if (!N)
    return 0;
  if (N->Kind == Project)
    return 1 + UnitCount() + (P->ResourceFile.empty() ? 0 : 1);
  if (N->Kind == Unit)
    return N->Unit->FormName.empty() ? 2 : 3;
  return 0;
}

int TProjectTreeModel::columnCount(const QModelIndex &) const { return 1; }

bool TProjectTreeModel::hasChildren(const QModelIndex &Parent) const { return rowCount(Parent) > 0; }

TProjectTreeModel::TItemKind TProjectTreeModel::KindOf(const QModelIndex &Index) const {
  const std::optional<TNode> N = NodeOf(Index);
  return N ? N->Kind : Project;
}

std::string TProjectTreeModel::FileOf(const TNode &N) const {
  const TProject &P = *FModel.Project();
  switch (N.Kind) {
  case Project:
    return P.MainSource;
  case Resources:
    return P.ResourceFile;
  case Header:
    return TProject::HeaderFileOf(*N.Unit);
  case Form:
    return TProject::FormFileOf(*N.Unit);
  default:
    return N.Unit ? N.Unit->FileName : P.MainSource;
  }
}

std::string TProjectTreeModel::FileOf(const QModelIndex &Index) const {
  const std::optional<TNode> N = NodeOf(Index);
  return N ? FileOf(*N) : std::string();
}

QString TProjectTreeModel::Caption(const TNode &N, const std::string &File) const {
  switch (N.Kind) {
  case Project:
    return QString::fromStdString(FModel.Project()->Name);
  case Unit:
    return QString::fromStdString(N.Unit->UnitName);
  case Form:
    return QString::fromStdString(N.Unit->FormName) + " (" + NameOf(File) + ")";
  default:
    return NameOf(File);
  }
}

QVariant TProjectTreeModel::data(const QModelIndex &Index, int Role) const {
  const std::optional<TNode> N = NodeOf(Index);
  if (!N)
    return QVariant();
  if (Role == KindRole)
    return int(N->Kind);
  if (Role != Qt::DisplayRole && Role != Qt::FontRole && Role != Qt::ToolTipRole && Role != FileRole)
    return QVariant();
  const std::string File = FileOf(*N);
  if (Role == FileRole)
    return QString::fromStdString(File);
  if (Role == Qt::ToolTipRole)
    return N->Kind == Resources ? QString::fromStdString(File) +
                                      "\nThe project's resources, edited through the API's resource file"
                                : QString::fromStdString(File);
  // Open files are bold; a modified one carries the mark its tab does.
  const auto Mark = IsMarkable(N->Kind) ? FMarked.find(File) : FMarked.end();
  const bool Open = Mark != FMarked.end();
  if (Role == Qt::FontRole) {
    if (!Open)
      return QVariant();
    QFont Bold;
    Bold.setBold(true);
    return Bold;
  }
  return Open && Mark->second ? Caption(*N, File) + " *" : Caption(*N, File);
}

std::vector<TProjectTreeModel::TItem> TProjectTreeModel::ItemsOf(const std::string &File) const {
  return ItemsOf(std::unordered_set<std::string>{File});
}

std::vector<TProjectTreeModel::TItem>
TProjectTreeModel::ItemsOf(const std::unordered_set<std::string> &Files) const {
  std::vector<TItem> Items;
  const TProject *P = FModel.Project();
  if (!P || Files.empty())
    return Items;
  const QModelIndex Root = ProjectIndex();
  if (Files.count(P->MainSource)) {
    Items.push_back({Project, Root});
    Items.push_back({Source, index(0, 0, Root)});
  }
  // A unit's header and form file are its source's name with another
  // extension: they are looked for only where one of the files has the stem
  // of its source.
  std::unordered_set<std::string_view> Stems;
  for (const std::string &File : Files)
    Stems.insert(StemOf(File));
  for (int Row = 1; Row <= UnitCount(); ++Row) {
    const TProjectUnit &U = P->Units[std::size_t(Row)];
    const QModelIndex UnitItem = createIndex(Row, 0, ProjectChildId);
    if (Files.count(U.FileName)) {
      Items.push_back({Unit, UnitItem});
      Items.push_back({Source, createIndex(0, 0, UnitChildId(Row))});
    }
    if (!Stems.count(StemOf(U.FileName)))
      continue;
    if (Files.count(TProject::HeaderFileOf(U)))
      Items.push_back({Header, createIndex(1, 0, UnitChildId(Row))});
    if (!U.FormName.empty() && Files.count(TProject::FormFileOf(U)))
      Items.push_back({Form, createIndex(2, 0, UnitChildId(Row))});
  }
  if (!P->ResourceFile.empty() && Files.count(P->ResourceFile))
    Items.push_back({Resources, createIndex(UnitCount() + 1, 0, ProjectChildId)});
  return Items;
}

QModelIndex TProjectTreeModel::Find(const std::string &File, TItemKind Kind) const {
  for (const TItem &Item : ItemsOf(File))
    if (Item.Kind == Kind)
      return Item.Index;
  return QModelIndex();
}

std::unordered_map<std::string, bool> TProjectTreeModel::OpenFiles() const {
  std::unordered_map<std::string, bool> Open;
  for (const auto &B : FModel.Buffers())
    if (!B->Closed)
      Open[B->FileName] = B->Modified;
  return Open;
}

void TProjectTreeModel::Reset() {
  beginResetModel();
  FMarked = OpenFiles();
  endResetModel();
}

void TProjectTreeModel::Remark() {
  std::unordered_map<std::string, bool> Now = OpenFiles();
  std::unordered_set<std::string> Changed;
  for (const auto &[File, Modified] : Now)
    if (const auto Was = FMarked.find(File); Was == FMarked.end() || Was->second != Modified)
      Changed.insert(File);
  for (const auto &[File, Modified] : FMarked)
    if (!Now.contains(File))
      Changed.insert(File);
  FMarked = std::move(Now);
  for (const TItem &Item : ItemsOf(Changed))
    if (IsMarkable(Item.Kind))
      emit dataChanged(Item.Index, Item.Index, {Qt::DisplayRole, Qt::FontRole});
}

} // namespace ide
