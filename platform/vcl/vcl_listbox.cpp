#include "vcl_listbox.h"

#include "vcl_cp1252.h"

#include <QCoreApplication>
#include <QEvent>

namespace vcl {

TListBoxEvents *TListBoxEvents::Of(QListWidget *List) {
  if (auto *Existing = List->findChild<TListBoxEvents *>(QString(), Qt::FindDirectChildrenOnly))
    return Existing;
  return new TListBoxEvents(List);
}

TListBoxEvents::TListBoxEvents(QListWidget *List) : QObject(List), FList(List) {
  // Mouse and script clicks arrive as itemClicked; a row the program sets
  // (setCurrentRow, clear) must not count, so currentRowChanged is only
  // trusted while a key press is being handled.
  connect(List, &QListWidget::itemClicked, this, &TListBoxEvents::Click);
  connect(List, &QListWidget::itemDoubleClicked, this, &TListBoxEvents::DblClick);
  connect(List, &QListWidget::currentRowChanged, this, [this](int Row) {
    if (!FInKey || Row < 0)
      return;
    // One key, one click, even if the handler opens a form of its own.
    FInKey = false;
    emit Click();
  });
  List->installEventFilter(this);
}

bool TListBoxEvents::eventFilter(QObject *Watched, QEvent *Event) {
  if (Watched != FList || Event->type() != QEvent::KeyPress || FInKey)
    return false;
  // Deliver the key to the list now, so that the flag covers exactly its
  // handling; accepting it afterwards keeps the outer delivery from passing
  // it on a second time (the inner one already propagated it if unused).
  // Focus alone makes line 0 current without selecting it; the library's list
  // then still has no line, so the first key must start from none (Up and Home
  // select line 0 rather than finding it already current).
  if (ItemIndex(FList) < 0)
    FList->selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
  FInKey = true;
  QCoreApplication::sendEvent(FList, Event);
  FInKey = false;
  Event->accept();
  return true;
}

int ItemIndex(const QListWidget *List) {
  const QListWidgetItem *Current = List->currentItem();
  return Current && Current->isSelected() ? List->row(Current) : -1;
}

void SetItems(QListWidget *List, const std::vector<std::string> &Lines) {
  QStringList Texts;
  Texts.reserve(static_cast<qsizetype>(Lines.size()));
  for (const std::string &Line : Lines)
    Texts << FromAnsi(Line);
  List->clear();
  List->addItems(Texts);
  List->setCurrentRow(-1);
}

} // namespace vcl
