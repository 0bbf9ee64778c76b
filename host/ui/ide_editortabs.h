// The editor's tabs: a tab widget whose bar, while many tabs come or go
// together, leaves them out of its layouts and lays itself out with Qt's own
// measures once at the end, and keeps each tab's measure for its next layouts.
#pragma once

#include <QHash>
#include <QTabBar>
#include <QTabWidget>

#include <optional>
#include <vector>

namespace ide {

// Qt lays a tab bar out again at every tab inserted or removed, measuring
// every tab through the style each time: a desktop of hundreds of files
// measured hundreds of tabs hundreds of times. Within a batch, a tab that
// comes is kept out of view (every layout passes over it) unless it is the
// current one, and each label is measured once; when the last batch ends,
// every tab is in view again, the measures are forgotten and the bar is laid
// out anew as Qt measures it. Editor tabs are never out of view otherwise,
// and have nothing but a label (no icon, no buttons), which is what the
// measures go by.
//
// A bar on the screen does more at each tab inserted: it lays itself out at
// once and looks for the tab under the mouse, which measures every tab again,
// and its tab widget asks for its size. So a bar on the screen is taken off it
// for the batch (nothing paints within one) and put back at its end, where
// it is laid out once; one that holds the focus stays, so as not to move it.
//
// Outside a batch Qt still asks every tab for its measure at each layout (a
// resize, a tab brought forward), preparing its style each time: a measure
// Qt gave is kept for the tab's label and for what of its place a style may
// size a tab by (current or beside the current one, first or last, enabled),
// and forgotten when the font, the style, the shape, the document mode, the
// icon size or the elide mode changes. A style sheet sizes a tab by more of
// its state (hovered, pressed): under one, Qt measures every time.
class TEditorTabBar : public QTabBar {
  Q_OBJECT
public:
  using QTabBar::QTabBar;
  void BeginBatch();
  void EndBatch();
  bool InBatch() const { return FBatchDepth > 0; }
  // Within a batch, keeps the tab at Index out of view until the batch ends
  // (the current tab stays in view).
  void Conceal(int Index);

protected:
  // Qt prepares a tab's style, eliding its label (which shapes the whole
  // text), for every tab it paints over, and at each layout for the scroll
  // buttons' place. A label that is not drawn is not elided: within a batch
  // nothing is drawn, and in a paint a tab wholly out of view is not.
  void initStyleOption(QStyleOptionTab *Option, int Index) const override;
  void paintEvent(QPaintEvent *Event) override;
  QSize tabSizeHint(int Index) const override;
  QSize minimumTabSizeHint(int Index) const override;
  void tabInserted(int Index) override;
  void changeEvent(QEvent *Event) override;

private:
  // What, besides its label, Qt's measure of a tab goes by for the whole bar.
  struct TMeasureContext {
    QTabBar::Shape Shape;
    bool DocumentMode;
    QSize IconSize;
    Qt::TextElideMode ElideMode;
    bool operator==(const TMeasureContext &) const = default;
  };
  struct TMeasureKey {
    QString Label;
    int Place;
    bool operator==(const TMeasureKey &) const = default;
    friend size_t qHash(const TMeasureKey &Key, size_t Seed = 0) {
      return qHashMulti(Seed, Key.Label, Key.Place);
    }
  };
  // Qt's measure of the tab at Index as laid out now, kept from an earlier
  // layout where it can be.
  QSize KeptMeasure(int Index) const;
  // What of the tab's place at Index its style is told: every editor tab in
  // view, as outside a batch they all are.
  int PlaceOf(int Index) const;
  // Whether kept measures stand for the bar as it is now (they are forgotten
  // when not).
  bool MeasuresHold() const;

  int FBatchDepth = 0;
  bool FHiddenForBatch = false;
  bool FPainting = false;
  // Qt measures the minimum through tabSizeHint with the label elided: that
  // measure is taken as Qt takes it, not from the full labels' store.
  mutable bool FMeasuringMinimum = false;
  mutable QHash<QString, QSize> FSizes, FMinimumSizes;
  mutable QHash<TMeasureKey, QSize> FMeasures;
  // What the kept measures were taken in; none until the first is kept, and
  // again after the font or the style changed.
  mutable std::optional<TMeasureContext> FMeasuredIn;
  mutable bool FStyleSheeted = false;
};

class TEditorTabs : public QTabWidget {
  Q_OBJECT
public:
  explicit TEditorTabs(QWidget *Parent = nullptr);
  TEditorTabBar *Bar() const { return FBar; }

  // Removes the tabs at these places and deletes their pages; within a batch
  // each removal costs what the tabs that stay cost.
  void RemoveTabs(std::vector<int> Indexes);

  // Tabs inserted, removed and moved while one stands are laid out once, when
  // the last one goes.
  class TBatch {
  public:
    explicit TBatch(TEditorTabs &Tabs) : FTabs(Tabs) { FTabs.Bar()->BeginBatch(); }
    ~TBatch() { FTabs.EndBatch(); }
    TBatch(const TBatch &) = delete;
    TBatch &operator=(const TBatch &) = delete;

  private:
    TEditorTabs &FTabs;
  };

private:
  void EndBatch();

  TEditorTabBar *FBar;
};

} // namespace ide
