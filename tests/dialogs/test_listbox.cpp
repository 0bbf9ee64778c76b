// The list box's events: a click for a line the user selects, by mouse or
// keyboard, and none when the program changes the lines.
#include "test_app.h"
#include "vcl_forms.h"
#include "vcl_listbox.h"

#include <QApplication>
#include <QKeyEvent>
#include <QListWidget>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

// A form that writes down, in order, each event it gets from its list and its cancel button. An
// entry holds the line chosen at the time of the event, so a test checks the count, the order and
// the line in one comparison. The form is the parent of both widgets and deletes them.
class TListHost : public vcl::TForm {
public:
  // The widgets are made by the member initialisers below, which run before this body, so they can
  // be used here. The cancel property makes Escape press the button once the key reaches the form.
  TListHost() : vcl::TForm(nullptr) {
    List->setObjectName("List");
    Cancel->setProperty("cancel", true);
    QObject::connect(Cancel, &QPushButton::clicked, [this] { Events.push_back("cancel"); });
    vcl::OnClick(List, this, &TListHost::ListClick);
    vcl::OnDblClick(List, this, &TListHost::ListDblClick);
  }
  void ListClick(QObject *) { Events.push_back("click " + std::to_string(vcl::ItemIndex(List))); }
  void ListDblClick(QObject *) { Events.push_back("double " + std::to_string(vcl::ItemIndex(List))); }
  // Sends the press straight to the list, so neither focus nor a shown window is needed. A key the
  // list does not accept goes on to its parent, the form.
  void Key(int K) {
    QKeyEvent Press(QEvent::KeyPress, K, Qt::NoModifier);
    QApplication::sendEvent(List, &Press);
  }
  QListWidget *List = new QListWidget(this);
  QPushButton *Cancel = new QPushButton(this);
  std::vector<std::string> Events;
};

using Events = std::vector<std::string>;

TEST(ListBox, ReplacingOrSettingLinesIsNoClick) {
  TListHost H;
  vcl::SetItems(H.List, {"a", "b", "c"});
  EXPECT_EQ(vcl::ItemIndex(H.List), -1);
  H.List->setCurrentRow(1);
  vcl::SetItems(H.List, {"d"});
  EXPECT_EQ(vcl::ItemIndex(H.List), -1);
  EXPECT_EQ(H.Events, Events{});
}

TEST(ListBox, KeyboardSelectionClicksOncePerMove) {
  TListHost H;
  vcl::SetItems(H.List, {"a", "b", "c"});
  H.List->setCurrentRow(0);
  H.Key(Qt::Key_Down);
  H.Key(Qt::Key_Down);
  // At the last line a further Down moves nothing and clicks nothing.
  H.Key(Qt::Key_Down);
  EXPECT_EQ(H.Events, (Events{"click 1", "click 2"}));
}

// Lines wholly in view with the list scrolled to its top: the platform's page.
int WholeLinesInView(const QListWidget *List) {
  // bottom() is the last pixel row of a line, so it must be less than the height. With a view 100
  // high and lines of 20, the fifth line ends at 99 and counts, while the sixth ends at 119 and
  // does not.
  int Lines = 0;
  while (Lines < List->count() &&
         List->visualItemRect(List->item(Lines)).bottom() < List->viewport()->height())
    ++Lines;
  return Lines;
}

TEST(ListBox, NavigationKeysMoveAsThePlatformsListFromNoneAndFromALine) {
  TListHost H;
  H.resize(200, 200);
  H.List->setGeometry(0, 0, 150, 120);
  std::vector<std::string> Lines;
  for (int I = 0; I < 40; ++I)
    Lines.push_back("line " + std::to_string(I));
  H.show();
  vcl::SetItems(H.List, Lines);
  const int Page = WholeLinesInView(H.List);
  ASSERT_GT(Page, 2);
  ASSERT_LT(Page, 20);
  struct TCase {
    const char *Name;
    int Key, From, To;
  };
  // With a page of 6 lines, PageDown from none gives 5, PageUp from 9 gives 4 and PageDown from 5
  // gives 10. PageDown from 38 stops at the last line, 39.
  const TCase Cases[] = {
      // No line chosen: the caret is on line 0, unchosen.
      {"Up", Qt::Key_Up, -1, 0},
      {"Down", Qt::Key_Down, -1, 0},
      {"Home", Qt::Key_Home, -1, 0},
      {"End", Qt::Key_End, -1, 39},
      {"PageUp", Qt::Key_PageUp, -1, 0},
      {"PageDown", Qt::Key_PageDown, -1, Page - 1},
      // From a chosen line.
      {"Up", Qt::Key_Up, 5, 4},
      {"Down", Qt::Key_Down, 5, 6},
      {"Home", Qt::Key_Home, 5, 0},
      {"End", Qt::Key_End, 5, 39},
      {"PageUp", Qt::Key_PageUp, Page + 3, 4},
      {"PageUp", Qt::Key_PageUp, 2, 0},
      {"PageDown", Qt::Key_PageDown, 5, 5 + Page - 1},
      {"PageDown", Qt::Key_PageDown, 38, 39},
  };
  for (const TCase &C : Cases) {
    SCOPED_TRACE(std::string(C.Name) + " from " + std::to_string(C.From));
    // Drops the line chosen by the case before, which a From of -1 depends on.
    vcl::SetItems(H.List, Lines);
    if (C.From >= 0)
      H.List->setCurrentRow(C.From);
    H.Events.clear();
    H.Key(C.Key);
    EXPECT_EQ(vcl::ItemIndex(H.List), C.To);
    // Exactly one click, however many lines the key moved by.
    EXPECT_EQ(H.Events, Events{"click " + std::to_string(C.To)});
  }
  // A key that moves nowhere clicks nothing.
  for (const auto &[Key, From] :
       {std::pair{Qt::Key_Up, 0}, {Qt::Key_Home, 0}, {Qt::Key_End, 39}, {Qt::Key_PageDown, 39}}) {
    H.List->setCurrentRow(From);
    H.Events.clear();
    H.Key(Key);
    EXPECT_EQ(vcl::ItemIndex(H.List), From);
    EXPECT_EQ(H.Events, Events{});
  }
  // A list of one line: every key from none chooses it.
  for (int Key : {Qt::Key_Up, Qt::Key_Down, Qt::Key_Home, Qt::Key_End, Qt::Key_PageUp, Qt::Key_PageDown}) {
    vcl::SetItems(H.List, {"only"});
    H.Events.clear();
    H.Key(Key);
    EXPECT_EQ(H.Events, Events{"click 0"}) << Key;
  }
}

// Escape ends as the cancel button's click, and the list itself reports nothing.
TEST(ListBox, KeysTheListDoesNotUseStillReachTheForm) {
  TListHost H;
  vcl::SetItems(H.List, {"a"});
  H.Key(Qt::Key_Escape);
  EXPECT_EQ(H.Events, Events{"cancel"});
}

TEST(ListBox, ScriptPickAndDoubleDriveItAsTheUserDoes) {
  TListHost H;
  H.setWindowTitle("Lists");
  vcl::SetItems(H.List, {"a", "b", "c"});
  H.show();
  testing_support::TRecordingDriver D("window \"Lists\"\npick List 2\ndouble List 0\n");
  testing_support::TDriverScope Scope(D);
  EXPECT_TRUE(D.Run()) << D.Error().toStdString();
  EXPECT_EQ(H.Events, (Events{"click 2", "click 0", "double 0"}));
}

} // namespace
