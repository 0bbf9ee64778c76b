#include "ide_editortabs.h"

#include <QCoreApplication>
#include <QEvent>
#include <QStyle>
#include <QStyleOptionTab>

#include <algorithm>
#include <cassert>
#include <utility>

namespace ide {

void TEditorTabBar::BeginBatch() {
  if (FBatchDepth++ > 0)
    return;
  // A bar that hides itself when it has few tabs shows and hides by itself
  // on the way: left as it is.
  FHiddenForBatch = isVisible() && !hasFocus() && !autoHide();
  if (FHiddenForBatch)
    hide();
}

void TEditorTabBar::EndBatch() {
  assert(FBatchDepth > 0 && "a batch ends that began");
  if (--FBatchDepth > 0)
    return;
  FSizes.clear();
  FMinimumSizes.clear();
  for (int I = 0; I < count(); ++I)
    if (!isTabVisible(I))
      setTabVisible(I, true);
  // The current tab taken out while every other was out of view leaves none
  // current; outside a batch, Qt would have made one current.
  if (currentIndex() < 0 && count() > 0)
    setCurrentIndex(0);
  // Setting a label lays the bar out again (now, or when it is next shown),
  // with Qt measuring every tab as it would have.
  if (count() > 0)
    setTabText(0, tabText(0));
  if (std::exchange(FHiddenForBatch, false))
    show();
}

void TEditorTabBar::Conceal(int Index) {
  // Qt takes a tab's visibility set to what it already is as a layout done.
  if (InBatch() && Index != currentIndex() && isTabVisible(Index))
    setTabVisible(Index, false);
}

void TEditorTabBar::initStyleOption(QStyleOptionTab *Option, int Index) const {
  const QRect Place = tabRect(Index);
  if (const bool MayBeDrawn = !InBatch() && (!FPainting || Place.intersects(rect())); MayBeDrawn) {
    QTabBar::initStyleOption(Option, Index);
    return;
  }
  // What the tear beside the scroll buttons and their place are drawn from.
  Option->initFrom(this);
  Option->state &= ~(QStyle::State_HasFocus | QStyle::State_MouseOver);
  if (!isTabEnabled(Index))
    Option->state &= ~QStyle::State_Enabled;
  if (Index == currentIndex())
    Option->state |= QStyle::State_Selected;
  Option->rect = Place;
  Option->shape = shape();
  Option->text = tabText(Index);
  Option->documentMode = documentMode();
  Option->tabIndex = Index;
}

void TEditorTabBar::paintEvent(QPaintEvent *Event) {
  const bool Painting = std::exchange(FPainting, true);
  QTabBar::paintEvent(Event);
  FPainting = Painting;
}

void TEditorTabBar::tabInserted(int Index) {
  QTabBar::tabInserted(Index);
  Conceal(Index);
}

QSize TEditorTabBar::tabSizeHint(int Index) const {
  if (!InBatch())
    return KeptMeasure(Index);
  if (FMeasuringMinimum)
    return QTabBar::tabSizeHint(Index);
  const QString Label = tabText(Index);
  if (const auto Known = FSizes.constFind(Label); Known != FSizes.cend())
    return *Known;
  // A layout within the batch is never drawn: a measure kept from before,
  // for the place the tab had or will have, serves it.
  QSize Size;
  if (const auto Kept = MeasuresHold() ? FMeasures.constFind({Label, PlaceOf(Index)}) : FMeasures.cend();
      Kept != FMeasures.cend())
    Size = *Kept;
  else
    Size = QTabBar::tabSizeHint(Index);
  FSizes.insert(Label, Size);
  return Size;
}

QSize TEditorTabBar::KeptMeasure(int Index) const {
  if (!MeasuresHold())
    return QTabBar::tabSizeHint(Index);
  // Qt's own minimum measure comes here with the label it elided: kept under
  // that label.
  TMeasureKey Key{tabText(Index), PlaceOf(Index)};
  if (const auto Known = FMeasures.constFind(Key); Known != FMeasures.cend())
    return *Known;
  const QSize Size = QTabBar::tabSizeHint(Index);
  FMeasures.insert(std::move(Key), Size);
  return Size;
}

int TEditorTabBar::PlaceOf(int Index) const {
  enum : int { Current = 1, BeforeCurrent = 2, AfterCurrent = 4, First = 8, Last = 16, Enabled = 32 };
  const int Front = currentIndex();
  int Place = 0;
  if (Index == Front)
    Place |= Current;
  if (Front >= 0 && Index + 1 == Front)
    Place |= BeforeCurrent;
  if (Front >= 0 && Index == Front + 1)
    Place |= AfterCurrent;
  if (Index == 0)
    Place |= First;
  if (Index == count() - 1)
    Place |= Last;
  if (isTabEnabled(Index))
    Place |= Enabled;
  return Place;
}

bool TEditorTabBar::MeasuresHold() const {
  const TMeasureContext Now{shape(), documentMode(), iconSize(), elideMode()};
  if (FMeasuredIn != Now) {
    FMeasures.clear();
    FMeasuredIn = Now;
    FStyleSheeted = style()->inherits("QStyleSheetStyle");
  }
  return !FStyleSheeted;
}

void TEditorTabBar::changeEvent(QEvent *Event) {
  if (Event->type() == QEvent::FontChange || Event->type() == QEvent::StyleChange) {
    FMeasures.clear();
    FMeasuredIn.reset();
  }
  QTabBar::changeEvent(Event);
}

QSize TEditorTabBar::minimumTabSizeHint(int Index) const {
  if (!InBatch())
    return QTabBar::minimumTabSizeHint(Index);
  const QString Label = tabText(Index);
  if (const auto Known = FMinimumSizes.constFind(Label); Known != FMinimumSizes.cend())
    return *Known;
  const bool Measuring = std::exchange(FMeasuringMinimum, true);
  const QSize Size = QTabBar::minimumTabSizeHint(Index);
  FMeasuringMinimum = Measuring;
  FMinimumSizes.insert(Label, Size);
  return Size;
}

TEditorTabs::TEditorTabs(QWidget *Parent) : QTabWidget(Parent), FBar(new TEditorTabBar) {
  // The bar a tab widget makes for itself has this name; scripts and the
  // recorder find the editor's by it as before.
  FBar->setObjectName("qt_tabwidget_tabbar");
  setTabBar(FBar);
}

void TEditorTabs::RemoveTabs(std::vector<int> Indexes) {
  std::sort(Indexes.begin(), Indexes.end());
  Indexes.erase(std::unique(Indexes.begin(), Indexes.end()), Indexes.end());
  // All out of view first, so that no layout on the way measures one that
  // goes.
  for (const int Index : Indexes)
    FBar->Conceal(Index);
  // A page deleted takes its tab with it, once the stack has found it in a
  // pass over the pages before it: from the first, each is found at once.
  // The current page goes last, so that the stack never brings forward, one
  // after the other, pages that go too.
  QWidget *Current = nullptr;
  int Gone = 0;
  for (const int Index : Indexes) {
    QWidget *Page = widget(Index - Gone);
    if (Page == currentWidget()) {
      Current = Page;
      continue;
    }
    delete Page;
    ++Gone;
  }
  delete Current;
}

void TEditorTabs::EndBatch() {
  FBar->EndBatch();
  if (FBar->InBatch())
    return;
  // The bar's size may have changed with its tabs back in view: the widget
  // places it anew now, not at the next turn of the event loop, so that what
  // asks where a tab is right after the batch finds it there.
  QEvent Request(QEvent::LayoutRequest);
  QCoreApplication::sendEvent(this, &Request);
}

} // namespace ide
