// The editor's tab bar, however its tabs came (one by one, or many in one
// batch, hidden or shown), ends up laid out as Qt lays out the same tabs.
#include "ide_editortabs.h"

#include <QFont>
#include <QTabWidget>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace {

QString Label(int Number) {
  // Labels of different widths, so that a measure given to the wrong tab
  // shows in the layout.
  return "Unit" + QString::number(Number) + QString(Number % 7, 'w') + ".cpp";
}

// Each tab's place, as the bar draws it.
std::vector<QRect> Places(const QTabWidget &Tabs) {
  std::vector<QRect> Out;
  for (int I = 0; I < Tabs.count(); ++I)
    Out.push_back(Tabs.tabBar()->tabRect(I));
  return Out;
}

std::vector<QString> Labels(const QTabWidget &Tabs) {
  std::vector<QString> Out;
  for (int I = 0; I < Tabs.count(); ++I)
    Out.push_back(Tabs.tabText(I));
  return Out;
}

void Show(QTabWidget &Tabs, bool Shown) {
  Tabs.resize(420, 200);
  if (Shown)
    Tabs.show();
}

// Shown in document mode, with Count tabs put in one by one.
void ShowFilled(QTabWidget &Tabs, int Count) {
  Tabs.setDocumentMode(true);
  Show(Tabs, true);
  for (int I = 0; I < Count; ++I)
    Tabs.insertTab(I, new QWidget, Label(I));
}

// The editor's tabs go through RemoveTabs; a plain tab widget's one by one.
void Remove(QTabWidget &Tabs, std::vector<int> Indexes) {
  if (auto *Editor = dynamic_cast<ide::TEditorTabs *>(&Tabs)) {
    Editor->RemoveTabs(Indexes);
    return;
  }
  std::sort(Indexes.begin(), Indexes.end(), std::greater<>());
  for (const int Index : Indexes)
    delete Tabs.widget(Index);
}

// The places of the tabs from First to the last.
std::vector<int> From(const QTabWidget &Tabs, int First) {
  std::vector<int> Places;
  for (int I = First; I < Tabs.count(); ++I)
    Places.push_back(I);
  return Places;
}

struct TCase {
  const char *Name;
  bool ShownDuringBatch;
  int Before;                               // tabs there before the batch
  std::function<void(QTabWidget &)> Change; // what the batch does
};

} // namespace

TEST(EditorTabs, ABatchEndsLaidOutAsQtLaysOutTheSameTabs) {
  const auto Fill = [](int From, int To) {
    return [From, To](QTabWidget &Tabs) {
      for (int I = From; I < To; ++I)
        Tabs.insertTab(Tabs.count(), new QWidget, Label(I));
    };
  };
  const std::vector<TCase> Cases = {
      {"many tabs into a hidden bar", false, 0, Fill(0, 60)},
      {"many tabs into a shown bar", true, 0, Fill(0, 60)},
      {"a few tabs, no scrolling", true, 0, Fill(0, 3)},
      {"tabs among tabs already there", true, 10,
       [](QTabWidget &Tabs) {
         for (int I = 0; I < 20; ++I)
           Tabs.insertTab(2 * I % (Tabs.count() + 1), new QWidget, Label(100 + I));
       }},
      {"most tabs closed", true, 60, [](QTabWidget &Tabs) { Remove(Tabs, From(Tabs, 5)); }},
      {"the current tab closed with others", true, 20,
       [](QTabWidget &Tabs) {
         Tabs.setCurrentIndex(4);
         Remove(Tabs, {2, 4, 5, 6, 15});
         Tabs.setCurrentIndex(7);
       }},
      {"the current tab closed with its neighbours, another comes forward", true, 20,
       [](QTabWidget &Tabs) {
         Tabs.setCurrentIndex(9);
         Remove(Tabs, {0, 8, 9, 10, 11, 19});
       }},
      {"the last tab closed while current", true, 12,
       [](QTabWidget &Tabs) {
         Tabs.setCurrentIndex(11);
         Remove(Tabs, {3, 11});
       }},
      {"every tab closed but the current", false, 40, [](QTabWidget &Tabs) { Remove(Tabs, From(Tabs, 1)); }},
      {"every tab closed, new ones come", true, 40,
       [](QTabWidget &Tabs) {
         Remove(Tabs, From(Tabs, 0));
         for (int I = 0; I < 30; ++I)
           Tabs.insertTab(I, new QWidget, Label(200 + I));
       }},
      {"labels changed and tabs moved", true, 30,
       [](QTabWidget &Tabs) {
         for (int I = 0; I < Tabs.count(); I += 3)
           Tabs.setTabText(I, Label(I) + " *");
         Tabs.tabBar()->moveTab(0, 20);
         Tabs.tabBar()->moveTab(25, 1);
       }},
  };
  for (const TCase &C : Cases) {
    SCOPED_TRACE(C.Name);
    ide::TEditorTabs Batched;
    QTabWidget Plain;
    Batched.setDocumentMode(true);
    Plain.setDocumentMode(true);
    for (QTabWidget *Tabs : {static_cast<QTabWidget *>(&Batched), &Plain}) {
      Show(*Tabs, C.ShownDuringBatch);
      Fill(0, C.Before)(*Tabs);
    }
    {
      const ide::TEditorTabs::TBatch Batch(Batched);
      C.Change(Batched);
    }
    C.Change(Plain);
    Batched.show();
    Plain.show();
    ASSERT_EQ(Labels(Batched), Labels(Plain));
    EXPECT_EQ(Batched.currentIndex(), Plain.currentIndex());
    // The page shown is the current tab's.
    EXPECT_EQ(Batched.currentWidget(), Batched.widget(Batched.currentIndex()));
    EXPECT_TRUE(!Batched.currentWidget() || Batched.currentWidget()->isVisible());
    // Each tab in view again, where Qt puts it, the bar placed at once.
    for (int I = 0; I < Batched.count(); ++I)
      EXPECT_TRUE(Batched.tabBar()->isTabVisible(I)) << I;
    EXPECT_EQ(Batched.tabBar()->geometry(), Plain.tabBar()->geometry());
    Batched.setCurrentIndex(0);
    Plain.setCurrentIndex(0);
    EXPECT_EQ(Places(Batched), Places(Plain));
    EXPECT_EQ(Batched.tabBar()->sizeHint(), Plain.tabBar()->sizeHint());
  }
}

TEST(EditorTabs, MeasuresKeptFromEarlierLayoutsFollowWhatChangesTheTabs) {
  // The bar is laid out (and so measured) before each change, then again
  // after it: what it kept must not outlive what the measure went by.
  struct TChange {
    const char *Name;
    std::function<void(QTabWidget &)> Apply;
  };
  const std::vector<TChange> Changes = {
      {"another tab in front", [](QTabWidget &Tabs) { Tabs.setCurrentIndex(7); }},
      {"the last tab in front", [](QTabWidget &Tabs) { Tabs.setCurrentIndex(Tabs.count() - 1); }},
      {"a larger font",
       [](QTabWidget &Tabs) {
         QFont Larger = Tabs.font();
         Larger.setPointSizeF(Larger.pointSizeF() * 1.6);
         Tabs.tabBar()->setFont(Larger);
       }},
      {"a bold font",
       [](QTabWidget &Tabs) {
         QFont Bold = Tabs.font();
         Bold.setBold(true);
         Tabs.setFont(Bold);
       }},
      {"the tabs above", [](QTabWidget &Tabs) { Tabs.setTabPosition(QTabWidget::North); }},
      {"the tabs below", [](QTabWidget &Tabs) { Tabs.setTabPosition(QTabWidget::South); }},
      {"out of document mode", [](QTabWidget &Tabs) { Tabs.setDocumentMode(false); }},
      {"labels elided in the middle", [](QTabWidget &Tabs) { Tabs.setElideMode(Qt::ElideMiddle); }},
      {"a tab disabled", [](QTabWidget &Tabs) { Tabs.setTabEnabled(3, false); }},
      {"a style sheet that sizes the current tab",
       [](QTabWidget &Tabs) {
         Tabs.setStyleSheet(
             "QTabBar::tab { padding: 1px 4px; } QTabBar::tab:selected { padding: 1px 30px; }");
         Tabs.setCurrentIndex(2);
       }},
      {"a tab moved to the end", [](QTabWidget &Tabs) { Tabs.tabBar()->moveTab(0, Tabs.count() - 1); }},
      {"a label made longer", [](QTabWidget &Tabs) { Tabs.setTabText(5, Label(5) + " with more words"); }},
  };
  ide::TEditorTabs Batched;
  QTabWidget Plain;
  for (QTabWidget *Tabs : {static_cast<QTabWidget *>(&Batched), &Plain})
    ShowFilled(*Tabs, 30);
  for (const TChange &Change : Changes) {
    SCOPED_TRACE(Change.Name);
    for (QTabWidget *Tabs : {static_cast<QTabWidget *>(&Batched), &Plain}) {
      Tabs->tabBar()->tabRect(0);
      Change.Apply(*Tabs);
      Tabs->resize(Tabs->width() + 1, Tabs->height());
    }
    ASSERT_EQ(Labels(Batched), Labels(Plain));
    EXPECT_EQ(Batched.tabBar()->geometry(), Plain.tabBar()->geometry());
    EXPECT_EQ(Places(Batched), Places(Plain));
    EXPECT_EQ(Batched.tabBar()->sizeHint(), Plain.tabBar()->sizeHint());
  }
}

TEST(EditorTabs, OutsideABatchALabelChangedIsMeasuredAnew) {
  ide::TEditorTabs Tabs;
  Show(Tabs, true);
  {
    const ide::TEditorTabs::TBatch Batch(Tabs);
    for (int I = 0; I < 5; ++I)
      Tabs.insertTab(I, new QWidget, "Unit.cpp");
  }
  const int Before = Tabs.tabBar()->tabRect(2).width();
  Tabs.setTabText(2, "Unit.cpp with a much longer label");
  EXPECT_GT(Tabs.tabBar()->tabRect(2).width(), Before);
  EXPECT_EQ(Tabs.tabBar()->tabRect(1).width(), Before);
}

TEST(EditorTabs, ABarOfManyTabsPaintsAsQtPaintsIt) {
  // Labels out of view are not elided for the paint: what is drawn, the
  // tabs in view and the tears beside the scroll buttons, is the same.
  for (const int Current : {0, 31, 59}) {
    SCOPED_TRACE(Current);
    ide::TEditorTabs Batched;
    QTabWidget Plain;
    for (QTabWidget *Tabs : {static_cast<QTabWidget *>(&Batched), &Plain}) {
      ShowFilled(*Tabs, 60);
      Tabs->setCurrentIndex(Current);
    }
    ASSERT_EQ(Batched.tabBar()->geometry(), Plain.tabBar()->geometry());
    EXPECT_EQ(Batched.tabBar()->grab().toImage(), Plain.tabBar()->grab().toImage());
  }
}

TEST(EditorTabs, ABarWithTheFocusKeepsItThroughABatch) {
  ide::TEditorTabs Tabs;
  Show(Tabs, true);
  Tabs.insertTab(0, new QWidget, Label(0));
  Tabs.tabBar()->setFocusPolicy(Qt::StrongFocus);
  Tabs.activateWindow();
  Tabs.tabBar()->setFocus();
  const bool HadFocus = Tabs.tabBar()->hasFocus();
  {
    const ide::TEditorTabs::TBatch Batch(Tabs);
    for (int I = 1; I < 20; ++I)
      Tabs.insertTab(I, new QWidget, Label(I));
  }
  EXPECT_EQ(Tabs.tabBar()->hasFocus(), HadFocus);
  EXPECT_TRUE(Tabs.tabBar()->isVisible());
  EXPECT_EQ(Tabs.count(), 20);
}
