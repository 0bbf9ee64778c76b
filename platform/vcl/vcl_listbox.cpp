#include "vcl_listbox.h"

#include "vcl_cp1252.h"

#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>

#include <algorithm>

namespace vcl {

TListBoxEvents *TListBoxEvents::Of(QListWidget *List) {
  if (auto *Existing = List->findChild<TListBoxEvents *>(QString(), Qt::FindDirectChildrenOnly))
    return Existing;
  return new TListBoxEvents(List);
}

TListBoxEvents::TListBoxEvents(QListWidget *List) : QObject(List), FList(List), FViewport(List->viewport()) {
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
  FViewport->installEventFilter(this);
}

namespace {

// Lines wholly in view from the top one, at least one: the platform's page.
int LinesPerPage(const QListWidget *List) {
  const int RowHeight = List->sizeHintForRow(0);
  if (RowHeight <= 0)
    return 1;
  return std::max(1, List->viewport()->height() / RowHeight);
}

} // namespace

int LineAfterKey(const QListWidget *List, int From, int Key) {
  const int Last = List->count() - 1;
  if (Last < 0)
    return -1;
  // With no line chosen the platform's caret is on line 0, unchosen: Up, Down and Home choose
  // that line, End the last one, Page Down the last of the first page.
  const int Start = From < 0 ? 0 : From;
  const int Page = LinesPerPage(List);
  switch (Key) {
  case Qt::Key_Up:
    return From < 0 ? 0 : std::max(Start - 1, 0);
  case Qt::Key_Down:
    return From < 0 ? 0 : std::min(Start + 1, Last);
  case Qt::Key_Home:
    return 0;
  case Qt::Key_End:
    return Last;
  case Qt::Key_PageUp:
    return std::max(Start - (Page - 1), 0);
  case Qt::Key_PageDown:
    return std::min(Start + (Page - 1), Last);
  default:
    return -1;
  }
}

bool TListBoxEvents::eventFilter(QObject *Watched, QEvent *Event) {
  // Compared by the pointer kept at the start: while the list is being
  // destroyed it is no longer a scroll area, and asking it for its viewport
  // then is undefined.
  if (Watched == FViewport) {
    // The platform's list box of one chosen line never gives it up to a
    // click: Ctrl, which takes it back in the toolkit's, chooses as a plain
    // click does.
    const QEvent::Type Type = Event->type();
    if (Type == QEvent::MouseButtonPress || Type == QEvent::MouseButtonDblClick ||
        Type == QEvent::MouseButtonRelease || Type == QEvent::MouseMove) {
      auto *Mouse = static_cast<QMouseEvent *>(Event);
      Mouse->setModifiers(Mouse->modifiers() & ~Qt::ControlModifier);
    }
    return false;
  }
  if (Watched != FList || Event->type() != QEvent::KeyPress || FInKey)
    return false;
  const auto *Press = static_cast<QKeyEvent *>(Event);
  if (Press->modifiers() == Qt::NoModifier || Press->modifiers() == Qt::KeypadModifier) {
    // The platform's own moves: Qt's would start every key from line 0 when none is chosen, and
    // pages by a measure of its own.
    if (const int Target = LineAfterKey(FList, ItemIndex(FList), Press->key()); Target >= 0) {
      Event->accept();
      if (Target == ItemIndex(FList))
        return true;
      FInKey = true;
      FList->setCurrentRow(Target, QItemSelectionModel::ClearAndSelect);
      const bool Clicked = !FInKey;
      FInKey = false;
      // A line that was current without being chosen changes no row; choosing it is still a click.
      if (!Clicked)
        emit Click();
      return true;
    }
  }
  // Deliver any other key to the list now, so that the flag covers exactly its
  // handling; accepting it afterwards keeps the outer delivery from passing
  // it on a second time (the inner one already propagated it if unused).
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
