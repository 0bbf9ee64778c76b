// The project pane follows the project: units added, removed, renamed and
// created show at once, and activating an item asks for its file.
#include "host_fixture.h"
#include "ide_projectpane.h"

#include <QApplication>
#include <QKeyEvent>

namespace {

// The tree as text: "caption[children]", children separated by ", ".
std::string Tree(const QTreeWidgetItem *Item) {
  std::string Out = Item->text(0).toStdString();
  if (Item->childCount() == 0)
    return Out;
  Out += "[";
  for (int I = 0; I < Item->childCount(); ++I)
    Out += (I ? ", " : "") + Tree(Item->child(I));
  return Out + "]";
}

std::string Tree(const ide::TProjectPane &Pane) {
  std::string Out;
  for (int I = 0; I < Pane.topLevelItemCount(); ++I)
    Out += (I ? "; " : "") + Tree(Pane.topLevelItem(I));
  return Out;
}

} // namespace

TEST_F(HostTest, TheProjectPaneFollowsUnitsAddedRemovedRenamedAndCreated) {
  ide::TProjectPane Pane(Model);
  EXPECT_EQ(Tree(Pane), "Project1[Project1.cpp, Unit1[Unit1.cpp, Unit1.h, Form1 (Unit1.dfm)], "
                        "Unit2[Unit2.cpp, Unit2.h], Project1.res]");

  ota::TIModuleInterface *New =
      Services.CreateModuleEx("", "", "TForm", "", nullptr, nullptr,
                              ota::cmNewUnit | ota::cmNewForm | ota::cmUnNamed | ota::cmAddToProject);
  ASSERT_NE(New, nullptr) << Model.MessageLines().back();
  ReleaseLast(New);
  EXPECT_EQ(Tree(Pane),
            "Project1[Project1.cpp, Unit1[Unit1.cpp, Unit1.h, Form1 (Unit1.dfm)], "
            "Unit2[Unit2.cpp, Unit2.h], Unit3[Unit3.cpp, Unit3.h, Form2 (Unit3.dfm)], Project1.res]");

  ota::TIModuleInterface *M = Services.GetModuleInterface("Unit1.cpp");
  ASSERT_TRUE(M->Rename("Main"));
  ReleaseLast(M);
  EXPECT_EQ(Tree(Pane),
            "Project1[Project1.cpp, Main[Main.cpp, Main.h, Form1 (Main.dfm)], "
            "Unit2[Unit2.cpp, Unit2.h], Unit3[Unit3.cpp, Unit3.h, Form2 (Unit3.dfm)], Project1.res]");

  ASSERT_TRUE(Model.RemoveFromProject("Unit2.cpp"));
  EXPECT_EQ(Tree(Pane), "Project1[Project1.cpp, Main[Main.cpp, Main.h, Form1 (Main.dfm)], "
                        "Unit3[Unit3.cpp, Unit3.h, Form2 (Unit3.dfm)], Project1.res]");
  ASSERT_TRUE(Model.AddToProject("Unit2.cpp", ""));
  EXPECT_EQ(Tree(Pane),
            "Project1[Project1.cpp, Main[Main.cpp, Main.h, Form1 (Main.dfm)], "
            "Unit3[Unit3.cpp, Unit3.h, Form2 (Unit3.dfm)], Unit2[Unit2.cpp, Unit2.h], Project1.res]");

  ASSERT_TRUE(Services.CloseProject());
  EXPECT_EQ(Tree(Pane), "");
  ASSERT_TRUE(Services.OpenProject(P.Dir().string()));
  EXPECT_EQ(Pane.topLevelItemCount(), 1);
}

TEST_F(HostTest, TheProjectPaneMarksOpenAndModifiedFilesAndKeepsWhatWasFolded) {
  ide::TProjectPane Pane(Model);
  ASSERT_TRUE(Model.OpenFile("Unit2.cpp"));
  QTreeWidgetItem *Source = Pane.FindItem(P.Path("Unit2.cpp"), ide::TProjectPane::Source);
  ASSERT_NE(Source, nullptr);
  EXPECT_TRUE(Source->font(0).bold()) << "open";
  EXPECT_FALSE(Pane.FindItem(P.Path("Unit2.h"), ide::TProjectPane::Header)->font(0).bold());
  Model.ChangeBuffer(*Model.FindBuffer("Unit2.cpp"), "// changed\r\n");
  EXPECT_EQ(Source->text(0), "Unit2.cpp *");
  ASSERT_TRUE(Model.SaveFile(*Model.FindBuffer("Unit2.cpp")));
  EXPECT_EQ(Source->text(0), "Unit2.cpp");

  Pane.FindItem(P.Path("Unit1.cpp"), ide::TProjectPane::Unit)->setExpanded(false);
  ASSERT_TRUE(Model.RemoveFromProject("Unit2.cpp"));
  ASSERT_TRUE(Model.AddToProject("Unit2.cpp", ""));
  EXPECT_FALSE(Pane.FindItem(P.Path("Unit1.cpp"), ide::TProjectPane::Unit)->isExpanded());
  EXPECT_TRUE(Pane.topLevelItem(0)->isExpanded());
}

TEST_F(HostTest, ActivatingAnItemOfTheProjectPaneAsksForItsFile) {
  ide::TProjectPane Pane(Model);
  std::vector<std::pair<std::string, int>> Asked;
  QObject::connect(&Pane, &ide::TProjectPane::Activated,
                   [&Asked](const std::string &File, int Kind) { Asked.emplace_back(File, Kind); });
  Pane.show();
  for (auto [File, Kind] :
       {std::pair{"Unit1.dfm", ide::TProjectPane::Form}, std::pair{"Unit2.h", ide::TProjectPane::Header},
        std::pair{"Unit1.cpp", ide::TProjectPane::Unit}}) {
    Pane.setCurrentItem(Pane.FindItem(P.Path(File), Kind));
    QKeyEvent Enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(&Pane, &Enter);
  }
  using ide::TProjectPane;
  EXPECT_EQ(Asked, (std::vector<std::pair<std::string, int>>{{P.Path("Unit1.dfm"), TProjectPane::Form},
                                                             {P.Path("Unit2.h"), TProjectPane::Header},
                                                             {P.Path("Unit1.cpp"), TProjectPane::Unit}}));
}
