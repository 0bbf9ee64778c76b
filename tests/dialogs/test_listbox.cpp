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

class TListHost : public vcl::TForm {
public:
  TListHost() : vcl::TForm(nullptr) {
    List->setObjectName("List");
    Cancel->setProperty("cancel", true);
    QObject::connect(Cancel, &QPushButton::clicked, [this] { Events.push_back("cancel"); });
    vcl::OnClick(List, this, &TListHost::ListClick);
    vcl::OnDblClick(List, this, &TListHost::ListDblClick);
  }
  void ListClick(QObject *) { Events.push_back("click " + std::to_string(vcl::ItemIndex(List))); }
  void ListDblClick(QObject *) { Events.push_back("double " + std::to_string(vcl::ItemIndex(List))); }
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
