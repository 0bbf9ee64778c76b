#include "ide_editortabs.h"

#include <cassert>
#include <utility>

namespace ide {

void TEditorTabBar::EndBatch() {
  assert(FBatchDepth > 0 && "a batch ends that began");
  if (--FBatchDepth > 0)
    return;
  FSizes.clear();
  FMinimumSizes.clear();
  // Setting a label lays the bar out again (now, or when it is next shown),
  // with Qt measuring every tab as it would have.
  if (count() > 0)
    setTabText(0, tabText(0));
}

QSize TEditorTabBar::tabSizeHint(int Index) const {
  if (!InBatch() || FMeasuringMinimum)
    return QTabBar::tabSizeHint(Index);
  const QString Label = tabText(Index);
  if (const auto Known = FSizes.constFind(Label); Known != FSizes.cend())
    return *Known;
  const QSize Size = QTabBar::tabSizeHint(Index);
  FSizes.insert(Label, Size);
  return Size;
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

} // namespace ide
