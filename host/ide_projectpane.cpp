/*
 * Shows the open project as a one-column tree and reports the file an activated item stands for.
 * Each item carries its path and kind in two data roles, which activation, FindItem and the memory
 * of folded branches read back. ProjectChanged throws the tree away and builds it again, while
 * BuffersChanged only updates the marks on the items of open files. FItemsOf and FMarked hold
 * plain pointers into the tree, so they must be emptied whenever the tree is.
 */
#include "ide_projectpane.h"

#include "ide_model.h"

#include <algorithm>

#include <QHeaderView>
#include <QSignalBlocker>

namespace ide {

TProjectPane::TProjectPane(const TIdeModel &Model, QWidget *Parent) : QTreeWidget(Parent), FModel(Model) {
  setObjectName("ProjectPane");
  setHeaderHidden(true);
  setColumnCount(1);
  setUniformRowHeights(true);
  // A double click already activates the item; without this it would fold or unfold the branch as
  // well.
  setExpandsOnDoubleClick(false);
  connect(&FModel, &TIdeModel::ProjectChanged, this, &TProjectPane::Rebuild);
  connect(&FModel, &TIdeModel::BuffersChanged, this, &TProjectPane::MarkModified);
  connect(this, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem *Item) {
    const std::string File = Item->data(0, FileRole).toString().toStdString();
    const auto Kind = TItemKind(Item->data(0, KindRole).toInt());
    if (!File.empty())
      emit Activated(File, Kind);
  });
  connect(this, &QTreeWidget::itemCollapsed, this,
          [this](QTreeWidgetItem *Item) { FCollapsed.insert(Key(Item)); });
  connect(this, &QTreeWidget::itemExpanded, this,
          [this](QTreeWidgetItem *Item) { FCollapsed.erase(Key(Item)); });
  // A project opened before the pane existed has sent its ProjectChanged already, so the first
  // build is made here.
  Rebuild();
}

// Items are deleted at each rebuild, so folds are remembered by kind and path. The kind is needed
// because a unit and its source share a path: 1:/p/Unit1.cpp is the unit, 2:/p/Unit1.cpp the
// source below it.
QString TProjectPane::Key(const QTreeWidgetItem *Item) {
  return Item->data(0, KindRole).toString() + ':' + Item->data(0, FileRole).toString();
}

QTreeWidgetItem *TProjectPane::AddItem(QTreeWidgetItem *Parent, const QString &Caption,
                                       const std::string &File, TItemKind Kind) {
  auto *Item = Parent ? new QTreeWidgetItem(Parent) : new QTreeWidgetItem;
  Item->setText(0, Caption);
  Item->setData(0, FileRole, QString::fromStdString(File));
  Item->setData(0, KindRole, int(Kind));
  Item->setToolTip(0, QString::fromStdString(File));
  // Project and unit items share a path with a source item below them; leaving them out puts the
  // mark on the source alone.
  if (Kind != Project && Kind != Unit && Kind != Resources)
    FItemsOf[File].push_back(Item);
  return Item;
}

void TProjectPane::Rebuild() {
  // clear() deletes the items, so both containers must be emptied with it: MarkModified would
  // otherwise follow dangling pointers in FMarked.
  FItemsOf.clear();
  FMarked.clear();
  clear();
  const TProject *P = FModel.Project();
  if (!P) {
    MarkModified();
    return;
  }
  auto Name = [](const std::string &File) {
    const std::size_t Slash = File.rfind('/');
    return QString::fromStdString(Slash == std::string::npos ? File : File.substr(Slash + 1));
  };
  // The tree is built apart from the view and handed over whole: a project of
  // thousands of units would otherwise tell the view of every item.
  QTreeWidgetItem *Root = AddItem(nullptr, QString::fromStdString(P->Name), P->MainSource, Project);
  // The main source's path appears twice, on the root and on this child, and only the child is
  // marked.
  AddItem(Root, Name(P->MainSource), P->MainSource, Source);
  // The project's own module comes first among the units and is the root.
  for (std::size_t I = 1; I < P->Units.size(); ++I) {
    const TProjectUnit &U = P->Units[I];
    QTreeWidgetItem *Unit = AddItem(Root, QString::fromStdString(U.UnitName), U.FileName, TProjectPane::Unit);
    AddItem(Unit, Name(U.FileName), U.FileName, Source);
    AddItem(Unit, Name(TProject::HeaderFileOf(U)), TProject::HeaderFileOf(U), Header);
    if (!U.FormName.empty())
      AddItem(Unit, QString::fromStdString(U.FormName) + " (" + Name(TProject::FormFileOf(U)) + ")",
              TProject::FormFileOf(U), Form);
  }
  if (!P->ResourceFile.empty()) {
    QTreeWidgetItem *Res = AddItem(Root, Name(P->ResourceFile), P->ResourceFile, Resources);
    Res->setToolTip(0, Res->toolTip(0) + "\nThe project's resources, edited through the API's resource file");
  }
  // Expansion is kept by the view, so the items can be unfolded only once the root is in it.
  addTopLevelItem(Root);
  {
    // Everything open but what the user folded; the fold signals would only
    // record again what FCollapsed already holds.
    const QSignalBlocker Quiet(this);
    expandAll();
    if (!FCollapsed.empty())
      for (QTreeWidgetItemIterator It(this); *It; ++It)
        if (FCollapsed.contains(Key(*It)))
          (*It)->setExpanded(false);
  }
  MarkModified();
}

namespace {
// The caption itself records the modified state: "Unit1.cpp" becomes "Unit1.cpp *", and chop(2)
// takes the space and star off again. Text and font are set only on a change, so an unchanged item
// causes no update.
void Mark(QTreeWidgetItem *Item, bool Open, bool Modified) {
  QString Text = Item->text(0);
  const bool WasModified = Text.endsWith(" *");
  if (WasModified != Modified) {
    if (WasModified)
      Text.chop(2);
    Item->setText(0, Modified ? Text + " *" : Text);
  }
  if (Item->font(0).bold() != Open) {
    QFont F = Item->font(0);
    F.setBold(Open);
    Item->setFont(0, F);
  }
}
} // namespace

void TProjectPane::MarkModified() {
  // Open files are bold; a modified one carries the mark its tab does.
  std::vector<QTreeWidgetItem *> Now;
  for (const auto &B : FModel.Buffers()) {
    if (B->Closed)
      continue;
    const auto It = FItemsOf.find(B->FileName);
    if (It == FItemsOf.end())
      continue;
    for (QTreeWidgetItem *Item : It->second) {
      Mark(Item, true, B->Modified);
      Now.push_back(Item);
    }
  }
  // Items marked last time whose buffer has closed since lose both bold and star.
  for (QTreeWidgetItem *Item : FMarked)
    if (std::find(Now.begin(), Now.end(), Item) == Now.end())
      Mark(Item, false, false);
  FMarked = std::move(Now);
}

// The path alone is not enough, as a unit and its source share one. The iterator takes only a
// non-const tree, hence the cast; nothing is changed through it.
QTreeWidgetItem *TProjectPane::FindItem(const std::string &File, TItemKind Kind) const {
  for (QTreeWidgetItemIterator It(const_cast<TProjectPane *>(this)); *It; ++It)
    if ((*It)->data(0, FileRole).toString().toStdString() == File && (*It)->data(0, KindRole).toInt() == Kind)
      return *It;
  return nullptr;
}

} // namespace ide
