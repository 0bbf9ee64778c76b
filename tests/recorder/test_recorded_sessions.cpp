// Sessions at the real IDE, each recorded, checked line by line, and replayed
// on a fresh copy of the project it started from to the same files on disk.
#include "recorder_fixture.h"

using namespace recorder_test;

TEST_F(RecorderTest, ActionsAndCreationPagesMakeAModule) {
  WaitFor("IDE - Project1");
  Menu("&Help", "&Ombrex...");
  WaitFor("Tool Services");
  Page("Actions");
  Click("BtnAbout");
  AnswerBox(QMessageBox::Ok);
  Page("Creation");
  Type("ModuleName", {"Made"});
  Type("Source", {"// made \"here\"", "int x;"});
  Click("cAddToProject");
  Click("CreateModule");
  Click("rCreateModule", Qt::ControlModifier | Qt::AltModifier);
  Key(Qt::Key_Escape);
  const QStringList Lines = Record("creation");
  ASSERT_FALSE(Lines.isEmpty());
  EXPECT_TRUE(Lines[0].startsWith("# Recorded ")) << Lines[0].toStdString();
  EXPECT_TRUE(Lines[0].endsWith(QString::fromStdString(Project.Path("Project1.cpp"))))
      << Lines[0].toStdString();
  ExpectLines(Body(Lines),
              {"form \"IDE - Project1\"", "menu \"&Help|&Ombrex...\"", "form \"Tool Services\"",
               "page \"Actions\"", "click BtnAbout",
               // The box's line breaks are stars: a script line holds none.
               "expect-message \"Ombrex\" \"Ombrex 3, a browser for the C++Builder 3 Open Tools API.*See "
               "Readme.txt*\"",
               "page \"Creation\"", "set ModuleName \"Made\"",
               "set Source \"// made \\\"here\\\"\" \"int x;\"", "check cAddToProject on",
               "click CreateModule", "expect rCreateModule \"true\"", "key Esc"});
  EXPECT_NE(Project.Read("Made.cpp").find("int x;"), std::string::npos);
  ExpectReplaysToTheSameFiles();
}
