/*
 * Plays short scripts against the Tool Services dialog and checks what it shows, what it passes to
 * the services and which message box it raises. Many expectations stand in the scripts as expect
 * lines; the rest are read after the run from Services.Calls or from the recording driver. Each
 * script ends by closing the dialog, and a second Play in the same test opens it anew.
 */
#include "package_fixture.h"

#include <QString>

TEST_F(PackageTest, DialogOpensOnQuickWithItsDesignedFrame) {
  Play("form \"Tool Services\"\n"
       "expect-page \"Quick!\"\n"
       "key Esc\n");
}

TEST_F(PackageTest, EscClosesTheDialogFromEveryPage) {
  for (const char *Page :
       {"Actions", "Informational", "Creation", "Palette", "IDE", "Inspect", "Notify", "Quick!"}) {
    SCOPED_TRACE(Page);
    // One arg call fills both %1 marks, so the page asked for and the page expected are the same.
    const QString Script = QString("page \"%1\"\nexpect-page \"%1\"\nkey Esc\n").arg(Page);
    Play(Script.toUtf8().constData());
  }
}

TEST_F(PackageTest, EveryRunStartsFromTheDesignedTexts) {
  Play("page \"Actions\"\n"
       "set tOpenProject \"typed in the first dialog\"\n"
       "key Esc\n");
  // The second run must show the designed text again, not the one typed into the first dialog.
  Play("page \"Actions\"\n"
       "expect tOpenProject \"tOpenProject\"\n"
       "expect tCloseFile \"tCloseFile\"\n"
       "close\n");
}

TEST_F(PackageTest, ActionsPassTheirTextsExactlyAsTyped) {
  Play("page \"Actions\"\n"
       "click OpenProject\n"
       "click OpenProjectInfo\n"
       "set tCloseFile \"\"\n"
       "click CloseFile\n"
       "set tOpenFile \" Unit2.cpp \"\n"
       "click OpenFile\n"
       "set tOpenFile \"Unit2.cpp\"\n"
       "click OpenFile\n"
       "set tReloadFile \"Unit2.cpp\"\n"
       "click ReloadFile\n"
       "click SaveProject\n"
       "click CloseProject\n"
       // The handlers leave their labels alone.
       "expect rOpenProject \"<result>\"\n"
       "expect rCloseProject \"<result>\"\n"
       "key Esc\n");
  // One entry a click, in the order of the clicks, each with the text that was passed. The blanks
  // around Unit2.cpp and the empty name must arrive untrimmed, so the two OpenFile clicks give two
  // different entries.
  const std::vector<std::pair<std::string, std::string>> Expected = {
      {"OpenProject", "tOpenProject"},
      {"OpenProjectInfo", "tOpenProjectInfo"},
      {"CloseFile", ""},
      {"OpenFile", " Unit2.cpp "},
      {"OpenFile", "Unit2.cpp"},
      {"ReloadFile", "Unit2.cpp"},
      {"SaveProject", ""},
      {"CloseProject", ""},
  };
  EXPECT_EQ(Services.Calls, Expected);
  // And the host did what was asked: the project is closed now.
  EXPECT_EQ(Services.GetProjectName(), "");
}

TEST_F(PackageTest, AboutBoxHasTwoParagraphsAndOnlyOk) {
  testing_support::TRecordingDriver D("page \"Actions\"\n"
                                      "click BtnAbout\n"
                                      "expect-message \"Ombrex\" \"Ombrex*\"\n"
                                      "key Esc\n");
  Play(nullptr, &D);
  // An ASSERT, because Boxes[0] is read right after it.
  ASSERT_EQ(D.Boxes.size(), 1u);
  EXPECT_EQ(D.Boxes[0].Caption, "Ombrex");
  EXPECT_EQ(D.Boxes[0].Flags, 0u);
  const std::string &Text = D.Boxes[0].Text;
  const std::size_t Gap = Text.find("\n\n");
  ASSERT_NE(Gap, std::string::npos);
  EXPECT_GT(Gap, 0u);
  // Looking on from Gap + 2 skips the break already found: in "A\n\nB" Gap is 1 and the search
  // starts at B. A second break would mean a third paragraph.
  EXPECT_EQ(Text.find("\n\n", Gap + 2), std::string::npos);
  EXPECT_NE(Text.find("Readme", Gap), std::string::npos);
}

TEST_F(PackageTest, AnUnexpectedBoxFailsTheScript) {
  // The driver itself must catch a script that misses a message box.
  testing_support::TRecordingDriver D("page \"Actions\"\nclick BtnAbout\nkey Esc\n");
  {
    // The scope has a block of its own, so it has ended before the driver is asked how the script
    // went.
    testing_support::TDriverScope Scope(D);
    Expert->Execute();
  }
  ASSERT_TRUE(D.Failed());
  EXPECT_TRUE(D.Error().contains("unexpected message box")) << D.Error().toStdString();
}
