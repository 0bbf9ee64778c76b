#include "ide_projectpane.h"

#include <QScopedValueRollback>
#include <QScrollBar>
#include <QSignalBlocker>

#include <utility>

namespace ide {

TProjectPane::TProjectPane(const TIdeModel &Model, QWidget *Parent)
    : QTreeView(Parent), FTree(std::make_unique<TProjectTreeModel>(Model)) {
  setObjectName("ProjectPane");
  setAccessibleName("Project");
  setHeaderHidden(true);
  setUniformRowHeights(true);
  setExpandsOnDoubleClick(false);
  setModel(FTree.get());
  // The view forgets its rows before this is told, and the project has
  // changed already: what was at the top is known by name.
  connect(FTree.get(), &QAbstractItemModel::modelAboutToBeReset, this, [this] { FTopKey = FTopSeen; });
  // After the view's own reset, which forgets what was expanded.
  connect(FTree.get(), &QAbstractItemModel::modelReset, this, &TProjectPane::ExpandAsBefore);
  connect(this, &QAbstractItemView::activated, this, [this](const QModelIndex &Index) {
    const std::string File = FTree->FileOf(Index);
    if (!File.empty())
      emit Activated(File, FTree->KindOf(Index));
  });
  // What a fold uncovers, or an unfolded project shows, is opened in turn.
  connect(this, &QTreeView::collapsed, this, [this](const QModelIndex &Index) {
    FCollapsed.insert(Key(Index));
    ExpandInView();
  });
  connect(this, &QTreeView::expanded, this, [this](const QModelIndex &Index) {
    FCollapsed.erase(Key(Index));
    ExpandInView();
  });
  ExpandAsBefore();
}

// The model goes first, while the whole view stands: the view hears of it,
// as of any model that goes before its view, and lets go of its items.
// Setting no model instead would hand the view Qt's empty model to connect
// to and reset onto, with new selection models, only to be destroyed.
TProjectPane::~TProjectPane() { FTree.reset(); }

std::pair<int, std::string> TProjectPane::Key(const QModelIndex &Index) const {
  return {FTree->KindOf(Index), FTree->FileOf(Index)};
}

bool TProjectPane::IsFolded(const QModelIndex &Index) const {
  return !FCollapsed.empty() && FCollapsed.contains(Key(Index));
}

QModelIndex TProjectPane::FindIndex(const std::string &File, TItemKind Kind) const {
  return FTree->Find(File, Kind);
}

void TProjectPane::ExpandAsBefore() {
  FTop = QPersistentModelIndex();
  const QModelIndex Root = FTree->ProjectIndex();
  if (!Root.isValid())
    return;
  // The view lays out once, later: opening items now only records them. The
  // fold signals would only record again what FCollapsed already holds.
  const QSignalBlocker Quiet(this);
  if (!IsFolded(Root))
    expand(Root);
  const int Shown =
      std::min(FTree->UnitCount(), viewport()->height() / std::max(1, fontMetrics().height()) + 1);
  for (int I = 0; I < Shown; ++I)
    if (const QModelIndex Unit = FTree->UnitIndex(I); !IsFolded(Unit))
      expand(Unit);
}

void TProjectPane::doItemsLayout() {
  QTreeView::doItemsLayout();
  if (FTopKey) {
    // What was at the top before the project changed stays there, if it is
    // still in the project.
    const auto [Kind, File] = *std::exchange(FTopKey, std::nullopt);
    const QModelIndex Top = Kind == Project ? FTree->ProjectIndex() : FTree->Find(File, TItemKind(Kind));
    verticalScrollBar()->setValue(0);
    if (Top.isValid())
      scrollTo(Top, PositionAtTop);
  }
  ExpandInView();
}

QModelIndex TProjectPane::moveCursor(CursorAction Action, Qt::KeyboardModifiers Modifiers) {
  if (Action == MoveEnd)
    OpenLastItem();
  return QTreeView::moveCursor(Action, Modifiers);
}

void TProjectPane::OpenLastItem() {
  // End goes to the last row of the open tree, which lies in the last item
  // with rows: those down to it are opened first, unless folded.
  for (QModelIndex I = FTree->ProjectIndex(); I.isValid() && FTree->hasChildren(I) && !IsFolded(I);
       I = FTree->index(FTree->rowCount(I) - 1, 0, I))
    if (!isExpanded(I))
      expand(I);
}

void TProjectPane::scrollContentsBy(int Dx, int Dy) {
  QTreeView::scrollContentsBy(Dx, Dy);
  if (Dy)
    ExpandInView();
}

void TProjectPane::resizeEvent(QResizeEvent *Event) {
  QTreeView::resizeEvent(Event);
  ExpandInView();
}

QModelIndex TProjectPane::AnchorItem() const {
  const QRect View = viewport()->rect();
  const auto InView = [&](const QModelIndex &Index) {
    return Index.isValid() && View.intersects(visualRect(Index));
  };
  // The current item, else what was at the top (scrolled down a little),
  // else the end of the list when that is what is shown.
  if (InView(currentIndex()))
    return currentIndex();
  if (InView(FTop))
    return FTop;
  const QScrollBar *Bar = verticalScrollBar();
  if (Bar->maximum() > 0 && Bar->value() == Bar->maximum())
    if (const QModelIndex Bottom = indexAt(QPoint(0, View.height() - 1)); Bottom.isValid())
      return Bottom;
  return indexAt(QPoint(0, 0));
}

bool TProjectPane::ExpandRowsInView(const QModelIndex &Anchor) {
  // Down to the anchor, wherever opening pushes it, and on to the bottom of
  // the view: no more items than the view holds rows.
  bool Any = false;
  bool Passed = false;
  const int Height = viewport()->height();
  for (QModelIndex I = indexAt(QPoint(0, 0)); I.isValid(); I = indexBelow(I)) {
    Passed = Passed || I == Anchor;
    if (Passed && visualRect(I).top() >= Height)
      break;
    if (FTree->hasChildren(I) && !isExpanded(I) && !IsFolded(I)) {
      expand(I);
      Any = true;
    }
  }
  return Any;
}

void TProjectPane::ExpandInView() {
  if (FExpanding || !model() || !FTree->ProjectIndex().isValid())
    return;
  const QScopedValueRollback Busy(FExpanding, true);
  const QSignalBlocker Quiet(this);
  const QPersistentModelIndex Anchor = AnchorItem();
  // Items opened above the anchor push it down: the view follows it, as it
  // would have in a tree that was open all along. What that brings into view
  // below is opened on the next pass, and moves it no more.
  for (int Pass = 0; Pass < 4 && Anchor.isValid(); ++Pass) {
    const QRect Before = visualRect(Anchor);
    if (!ExpandRowsInView(Anchor))
      break;
    const int Shift = visualRect(Anchor).top() - Before.top();
    if (Shift <= 0 || Before.height() <= 0)
      break;
    QScrollBar *Bar = verticalScrollBar();
    Bar->setValue(Bar->value() + (verticalScrollMode() == ScrollPerPixel ? Shift : Shift / Before.height()));
  }
  FTop = indexAt(QPoint(0, 0));
  FTopSeen = FTop.isValid() ? std::optional(Key(FTop)) : std::nullopt;
}

} // namespace ide
