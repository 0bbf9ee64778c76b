#include "ide_projectpane.h"

#include "ide_model.h"

#include <QFileInfo>
#include <QHeaderView>

namespace ide {

TProjectPane::TProjectPane(const TIdeModel &Model, QWidget *Parent) : QTreeWidget(Parent), FModel(Model) {
  setObjectName("ProjectPane");
  setHeaderHidden(true);
  setColumnCount(1);
  setUniformRowHeights(true);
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
  Rebuild();
}

QString TProjectPane::Key(const QTreeWidgetItem *Item) {
  return Item->data(0, KindRole).toString() + ':' + Item->data(0, FileRole).toString();
}

QTreeWidgetItem *TProjectPane::AddItem(QTreeWidgetItem *Parent, const QString &Caption,
                                       const std::string &File, TItemKind Kind) {
  auto *Item = Parent ? new QTreeWidgetItem(Parent) : new QTreeWidgetItem(this);
  Item->setText(0, Caption);
  Item->setData(0, FileRole, QString::fromStdString(File));
  Item->setData(0, KindRole, int(Kind));
  Item->setToolTip(0, QString::fromStdString(File));
  return Item;
}

void TProjectPane::Rebuild() {
  clear();
  const TProject *P = FModel.Project();
  if (!P) {
    MarkModified();
    return;
  }
  auto Name = [](const std::string &File) { return QFileInfo(QString::fromStdString(File)).fileName(); };
  QTreeWidgetItem *Root = AddItem(nullptr, QString::fromStdString(P->Name), P->MainSource, Project);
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
  for (QTreeWidgetItemIterator It(this); *It; ++It)
    (*It)->setExpanded(!FCollapsed.contains(Key(*It)));
  MarkModified();
}

void TProjectPane::MarkModified() {
  // Open files are bold; a modified one carries the mark its tab does.
  for (QTreeWidgetItemIterator It(this); *It; ++It) {
    QTreeWidgetItem *Item = *It;
    const auto Kind = TItemKind(Item->data(0, KindRole).toInt());
    if (Kind == Project || Kind == Unit || Kind == Resources)
      continue;
    const TBuffer *B = FModel.FindBuffer(Item->data(0, FileRole).toString().toStdString());
    QString Text = Item->text(0);
    if (Text.endsWith(" *"))
      Text.chop(2);
    Item->setText(0, B && B->Modified ? Text + " *" : Text);
    QFont F = Item->font(0);
    F.setBold(B && !B->Closed);
    Item->setFont(0, F);
  }
}

QTreeWidgetItem *TProjectPane::FindItem(const std::string &File, TItemKind Kind) const {
  for (QTreeWidgetItemIterator It(const_cast<TProjectPane *>(this)); *It; ++It)
    if ((*It)->data(0, FileRole).toString().toStdString() == File && (*It)->data(0, KindRole).toInt() == Kind)
      return *It;
  return nullptr;
}

} // namespace ide
