// The editor's tabs: a tab widget whose bar, while many tabs come or go
// together, measures each label once and lays itself out with Qt's own
// measures once at the end.
#pragma once

#include <QHash>
#include <QTabBar>
#include <QTabWidget>

namespace ide {

// Qt lays a tab bar out again at every tab inserted or removed, measuring
// every tab through the style each time: a desktop of hundreds of files
// measured hundreds of tabs hundreds of times. Within a batch the bar keeps
// each label's measures, so that each is taken once; when the last batch
// ends they are forgotten and the bar is laid out anew as Qt measures it.
// The measures go by label, which is all an editor tab has (no icon, no
// buttons on it).
class TEditorTabBar : public QTabBar {
  Q_OBJECT
public:
  using QTabBar::QTabBar;
  void BeginBatch() { ++FBatchDepth; }
  void EndBatch();
  bool InBatch() const { return FBatchDepth > 0; }

protected:
  QSize tabSizeHint(int Index) const override;
  QSize minimumTabSizeHint(int Index) const override;

private:
  int FBatchDepth = 0;
  // Qt measures the minimum through tabSizeHint with the label elided: that
  // measure is taken as Qt takes it, not from the full labels' store.
  mutable bool FMeasuringMinimum = false;
  mutable QHash<QString, QSize> FSizes, FMinimumSizes;
};

class TEditorTabs : public QTabWidget {
  Q_OBJECT
public:
  explicit TEditorTabs(QWidget *Parent = nullptr);
  TEditorTabBar *Bar() const { return FBar; }

  // Tabs inserted, removed and moved while one stands are laid out once, when
  // the last one goes.
  class TBatch {
  public:
    explicit TBatch(TEditorTabs &Tabs) : FBar(*Tabs.Bar()) { FBar.BeginBatch(); }
    ~TBatch() { FBar.EndBatch(); }
    TBatch(const TBatch &) = delete;
    TBatch &operator=(const TBatch &) = delete;

  private:
    TEditorTabBar &FBar;
  };

private:
  TEditorTabBar *FBar;
};

} // namespace ide
