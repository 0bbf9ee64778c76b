// The Notify page's project notifier windows and the Quick! page's road to the
// project's resources, in a real IDE session.
#include "menudlg_fixture.h"

#include <QApplication>

using namespace menudlg_test;

namespace {
// Plays scripts that open project notifier windows from the Notify page, send them file and
// compile events, both injected and real, and compare their logs. Further tests close the windows
// in different ways and check that the notifiers go with them. The last two follow the Quick! page
// to the project's resources and check which interfaces are still alive at each step. A notifier
// must be added before the events it is to log, so the scripts click this button first.
const std::string AddNotifier = "click btnAddNotifier\n";
} // namespace

// Codes 0 to 13 have names; 14, the first past them, and 255, the largest a byte can hold, must
// both give the fallback text. The lower-case p in "fnprojectDesktopSave" is part of the expected
// text.
TEST_F(SessionTest, EveryFileCodeIsLoggedByItsNameWithTheFileName) {
  const std::pair<int, const char *> Codes[] = {
      {0, "fnFileOpening"},        {1, "fnFileOpened"},          {2, "fnFileClosing"},
      {3, "fnProjectOpening"},     {4, "fnProjectOpened"},       {5, "fnProjectClosing"},
      {6, "fnAddedToProject"},     {7, "fnRemovedFromProject"},  {8, "fnDefaultDesktopLoad"},
      {9, "fnDefaultDesktopSave"}, {10, "fnProjectDesktopLoad"}, {11, "fnprojectDesktopSave"},
      {12, "fnPackageInstalled"},  {13, "fnPackageUninstalled"}, {14, "unknown code"},
      {255, "unknown code"},
  };
  std::string Script = OpenPage("Notify") + AddNotifier + "key Esc\n";
  std::string Lines;
  // Each row adds one event to the script and one line to the expected log, so the two stay in
  // step. Code 2 sends "F2.cpp" and expects "fnFileClosing - F2.cpp".
  for (const auto &[Code, Text] : Codes) {
    Script += "notify-file " + std::to_string(Code) + " \"F" + std::to_string(Code) + ".cpp\"\n";
    Lines += std::string(" \"") + Text + " - F" + std::to_string(Code) + ".cpp\"";
  }
  // An empty file name still ends the line with the separator.
  Script += "notify-file 14 \"\"\n";
  Lines += " \"unknown code - \"";
  Play(Script + "expect-lines Log" + Lines + "\n");
}

// Removing Unit2.h between the two makes is what turns the second outcome into a failure. The
// unknown codes are sent once with on and once with off, and the text is the same for both.
TEST_F(SessionTest, CompilesAreLoggedWithTheirOutcome) {
  Play(OpenPage("Notify") + AddNotifier +
       "key Esc\n"
       "menu \"Project|&Make\"\n"
       "remove-file \"Unit2.h\"\n"
       "menu \"Project|&Make\"\n"
       "notify-event 2 on\n"
       "notify-event 255 off\n"
       "expect-lines Log \"enBeforeCompile\" \"enAfterCompile: success\" \"enBeforeCompile\" "
       "\"enAfterCompile: failure\" \"unknown event code\" \"unknown event code\"\n");
}

TEST_F(SessionTest, RealFileAndProjectOperationsAreLogged) {
  // The script types the bare file name, while the log is expected to carry the full path.
  const std::string Unit2 = Project.Path("Unit2.cpp");
  Play(OpenPage("Notify") + AddNotifier +
       "page \"Actions\"\n"
       "set tOpenFile \"Unit2.cpp\"\n"
       "click OpenFile\n"
       "set tCloseFile \"Unit2.cpp\"\n"
       "click CloseFile\n"
       "key Esc\n"
       "expect-lines Log \"fnFileOpening - " +
       Unit2 + "\" \"fnFileOpened - " + Unit2 + "\" \"fnFileClosing - " + Unit2 + "\"\n");
}

// One event must reach all three windows and leave a single line in each. Clearing one log empties
// its text but leaves the count of notifiers at 3.
TEST_F(SessionTest, ClearLogKeepsListeningAndEachWindowLogsOnce) {
  Play(OpenPage("Notify") + AddNotifier + AddNotifier + AddNotifier +
       "key Esc\n"
       "expect-notifiers 3\n"
       "notify-event 0 off\n"
       "expect-logs 3 \"enBeforeCompile\"\n"
       "window \"ProjectNotifier\"\n"
       "click btnClearLog\n"
       "expect Log \"\"\n"
       "window\n"
       "notify-event 1 on\n"
       "expect-notifiers 3\n");
  // The three windows outlived the Tool Services dialog; the session's end
  // freed them and took their notifiers away.
  EXPECT_EQ(ProjectNotifierWindows(), 0);
}

// Each way of closing gets a run of its own with a fresh window. The event sent afterwards finds
// no notifier registered, and the window count shows that the form was freed and not just hidden.
TEST_F(SessionTest, EveryWayOfClosingUnregistersAndFreesTheWindow) {
  for (const char *Closing : {"click btnRemoveNotifier\n", "key Esc\n", "close\n"}) {
    SCOPED_TRACE(Closing);
    Play(OpenPage("Notify") + AddNotifier +
         "key Esc\n"
         "expect-notifiers 1\n"
         "window \"ProjectNotifier\"\n" +
         Closing +
         "window\n"
         "expect-notifiers 0\n"
         "notify-event 0 off\n");
    EXPECT_EQ(ProjectNotifierWindows(), 0);
  }
}

// The live list shrinks step by step: module and resource file while both dialogs are up, the
// module alone once the resource dialog is closed, and nothing after the module dialog closes.
TEST_F(SessionTest, QuickReleasesTheResourceFileBeforeTheModuleDialogsSecondShowing) {
  Play(OpenPage("Quick!") + "click btnResources\n"
                            // The module dialog is shown behind the resource dialog.
                            "window \"Module Interface\"\n"
                            "window\n"
                            "expect-live \"module\" \"resource file\"\n"
                            "close\n"
                            "form \"Module Interface\"\n"
                            "expect-live \"module\"\n"
                            "key Esc\n"
                            "form \"Tool Services\"\n"
                            "expect-live\n"
                            "key Esc\n");
}

// Each lookup is made to fail in turn, with the module lookup restored before the second. Both
// times the Tool Services dialog stays in front, and the bare expect-live at the end requires that
// no interface is left over.
TEST_F(SessionTest, QuickReportsAMissingModuleOrResourceFile) {
  Play(OpenPage("Quick!") + "fail GetModuleInterface\n"
                            "click btnResources\n"
                            "expect-message \"Error\" \"Main project module not found\"\n"
                            "fail GetModuleInterface off\n"
                            "fail GetProjectResource\n"
                            "click btnResources\n"
                            "expect-message \"Error\" \"Project Resource not found\"\n"
                            "form \"Tool Services\"\n"
                            "expect-live\n"
                            "key Esc\n");
}
