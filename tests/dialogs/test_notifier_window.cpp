// The module notifier window: opened from the Module Interface dialog's Notify
// page, it logs what the module sends until it is closed or the module goes.
#include "dialog_fixture.h"
#include "vcl_logmemo.h"

#include <QApplication>
#include <QPointer>

using namespace dialogs_test;

namespace {
// Goes after OpenUnit1, while the module dialog is in front. Each click on the button opens one
// more window.
const std::string AddNotifier = "page \"Notify\"\nclick btnAddNotifier\n";

// Every notifier window, shown or not, that still exists.
std::vector<QWidget *> NotifierWindows() {
  // allWidgets also gives hidden widgets and closed ones still waiting to be deleted. Its order is
  // not fixed, so at(0) on the result is only for scripts that have opened a single window.
  std::vector<QWidget *> Out;
  for (QWidget *W : QApplication::allWidgets())
    if (W->objectName() == "ModuleNotifierForm")
      Out.push_back(W);
  return Out;
}

// The window must be a notifier window: the memo found by name is used with no check for null.
QString LogOf(QWidget *Window) { return Window->findChild<vcl::TLogMemo *>("Log")->toPlainText(); }
} // namespace

// Codes past 9 still get a line, with "unknown code" for the name. Code 0 is left out, because it
// makes the window go, as the test with two windows shows.
TEST_F(DialogTest, EveryCodeIsLoggedByItsName) {
  const std::pair<int, const char *> Codes[] = {
      {1, "ncModuleRenamed"},   {2, "ncEditorModified"}, {3, "ncFormModifed"},  {4, "ncEditorSelected"},
      {5, "ncFormSelected"},    {6, "ncBeforeSave"},     {7, "ncAfterSave"},    {8, "ncFormSaving"},
      {9, "ncProjResModified"}, {10, "unknown code"},    {255, "unknown code"},
  };
  std::string Script = OpenUnit1() + AddNotifier;
  std::string Lines;
  // Script and expected lines grow side by side, and the log is read only after the last code. One
  // comparison then covers the texts, their order and that no code gave a second line.
  for (const auto &[Code, Text] : Codes) {
    Script += "notify C:\\P\\Unit1.cpp " + std::to_string(Code) + "\n";
    Lines += std::string(" \"notify: ") + Text + "\"";
  }
  // The window command with a caption sends what follows to that window; without one it goes back
  // to the dialog. That has to come before the Esc keys, or the first would close the notifier
  // window.
  Play(Script + "window \"C:\\P\\Unit1.cpp\"\nexpect-lines Log" + Lines + "\nwindow\nkey Esc\nkey Esc\n");
}

// Setting "typed" and an empty line leaves the log ending in a line break. The next notification
// goes onto that empty last line. It leaves no break behind it, so the one after must start a new
// line itself.
TEST_F(DialogTest, ALogEndingInALineBreakTakesTheNextLineWithoutABlankOne) {
  Play(OpenUnit1() + AddNotifier +
       "window \"C:\\P\\Unit1.cpp\"\n"
       "set Log \"typed\" \"\"\n"
       "notify C:\\P\\Unit1.cpp 7\n"
       "notify C:\\P\\Unit1.cpp 6\n"
       "expect-lines Log \"typed\" \"notify: ncAfterSave\" \"notify: ncBeforeSave\"\n"
       "window\nkey Esc\nkey Esc\n");
}

// The module sends code 7 only after its dialog has closed, and the window still logs it. The
// count of 1 is the window's own reference.
TEST_F(DialogTest, WindowTakesTheModuleDialogsCaptionAndOutlivesIt) {
  Play(OpenUnit1() + AddNotifier +
       "window \"C:\\P\\Unit1.cpp\"\n"
       "expect Log \"\"\n"
       "window\n"
       "key Esc\n"
       "form \"Tool Services\"\n"
       "notify C:\\P\\Unit1.cpp 7\n"
       "window \"C:\\P\\Unit1.cpp\"\n"
       "expect-lines Log \"notify: ncAfterSave\"\n"
       // The module dialog released its reference; the window holds its own.
       "expect-refs C:\\P\\Unit1.cpp 1\n"
       "window\n"
       "key Esc\n");
  // The application's forms went with the driver, the window's reference too.
  const std::vector<std::string> Events = {"AddRef", "AddNotifier", "Release", "RemoveNotifier", "Release"};
  // The window takes its reference before it registers. The first Release is the dialog's; the
  // window's comes last, after it has unregistered, so the module is still held while
  // RemoveNotifier runs.
  EXPECT_EQ(Unit1->Events, Events);
}

// Shift counts at the moment of each rename. The one to Hidden.cpp leaves no line, and the one
// after Shift is let go is logged again.
TEST_F(DialogTest, RenamesAreLoggedUnlessShiftIsHeld) {
  Play(OpenUnit1() + AddNotifier +
       "rename C:\\P\\Unit1.cpp Unit1.cpp Main.cpp\n"
       "shift on\n"
       "rename C:\\P\\Unit1.cpp Main.cpp Hidden.cpp\n"
       "shift off\n"
       "rename C:\\P\\Unit1.cpp Main.cpp Other.cpp\n"
       "window \"C:\\P\\Unit1.cpp\"\n"
       "expect-lines Log \"rename: Unit1.cpp --> Main.cpp\" \"rename: Main.cpp --> Other.cpp\"\n"
       "window\nkey Esc\nkey Esc\n");
}

TEST_F(DialogTest, ClearLogKeepsListeningAndRemoveNotifierCloses) {
  // Declared before the driver, whose command keeps a reference to it. The pointer turns null by
  // itself when the window is destroyed.
  QPointer<QWidget> Window;
  testing_support::TRecordingDriver D(QString::fromStdString(OpenUnit1() + AddNotifier +
                                                             "notify C:\\P\\Unit1.cpp 2\n"
                                                             "window \"C:\\P\\Unit1.cpp\"\n"
                                                             "click btnClearLog\n"
                                                             "expect Log \"\"\n"
                                                             "window\n"
                                                             "notify C:\\P\\Unit1.cpp 4\n"
                                                             "window \"C:\\P\\Unit1.cpp\"\n"
                                                             "expect-lines Log \"notify: ncEditorSelected\"\n"
                                                             "remember\n"
                                                             "click btnRemoveNotifier\n"
                                                             "window\n"
                                                             "notify C:\\P\\Unit1.cpp 4\n"
                                                             "key Esc\nkey Esc\n"));
  // Has to run while the window is open, because the script's next click closes it.
  D.AddCommand("remember", [&Window](const script::TScriptDriver::TArgs &) {
    Window = NotifierWindows().at(0);
    return QString();
  });
  Play("", &D);
  // Here the window goes first: it unregisters and releases, and the last Release is the dialog's.
  const std::vector<std::string> Events = {"AddRef", "AddNotifier", "RemoveNotifier", "Release", "Release"};
  EXPECT_EQ(Unit1->Events, Events);
  // The script's second code 4, sent after the window had closed, therefore had no one to reach.
  EXPECT_TRUE(Unit1->Notifiers.empty());
  // Closing frees the window.
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  // A closed window is deleted through a posted event, so those events are sent by hand first; the
  // pointer might otherwise still be set.
  EXPECT_TRUE(Window.isNull());
}

// After Esc the count is back to 1, the dialog's reference, while the dialog is still open. Esc
// thus closed only the notifier window, and its reference went at once.
TEST_F(DialogTest, EscClosesTheWindowAndItHasNoCloseBox) {
  testing_support::TRecordingDriver D(QString::fromStdString(OpenUnit1() + AddNotifier +
                                                             "window \"C:\\P\\Unit1.cpp\"\n"
                                                             "check-frame\n"
                                                             "key Esc\n"
                                                             "window\n"
                                                             "form \"C:\\P\\Unit1.cpp\"\n"
                                                             "expect-refs C:\\P\\Unit1.cpp 1\n"
                                                             "key Esc\nkey Esc\n"));
  D.AddCommand("check-frame", [](const script::TScriptDriver::TArgs &) {
    QWidget *W = NotifierWindows().at(0);
    const Qt::WindowFlags F = W->windowFlags();
    // The flags are read from the live window, so this check must come before the script's Esc.
    if (F & Qt::WindowCloseButtonHint)
      return QString("the window has a close box");
    if (!(F & Qt::WindowStaysOnTopHint))
      return QString("the window does not stay on top");
    // Either size will do: 282 x 269 with the frame, or 274 x 242 without it. How much a frame
    // adds depends on the window system, and where there is none only the inner size can match.
    if (W->frameGeometry().size() != QSize(282, 269) && W->size() != QSize(274, 242))
      return QString("the window is not 282 x 269");
    return QString();
  });
  Play("", &D);
  // Closing by Esc unregisters the window as well, not just hides it.
  EXPECT_TRUE(Unit1->Notifiers.empty());
}

// The order under test is unregister, release, log, close. The events list shows the first two.
// The hook on release shows that the log was still empty and the window still open at that point,
// and delete-module sees the line and the closed window afterwards.
TEST_F(DialogTest, ModuleDeletedUnregistersReleasesThenLogsAndCloses) {
  std::vector<QString> LogAtRelease;
  bool VisibleAtRelease = false;
  QPointer<QWidget> Window;
  testing_support::TRecordingDriver D(QString::fromStdString(OpenUnit1() + AddNotifier +
                                                             "watch\n"
                                                             "delete-module\n"
                                                             "expect-refs C:\\P\\Unit1.cpp 1\n"
                                                             "key Esc\nkey Esc\n"));
  D.AddCommand("watch", [&](const script::TScriptDriver::TArgs &) {
    Window = NotifierWindows().at(0);
    // The hook is set only once the window exists. It also runs for the dialog's later release,
    // and the check of the pointer keeps it from touching a window that has been freed by then.
    Unit1->OnRelease = [&] {
      if (Window) {
        LogAtRelease.push_back(LogOf(Window));
        VisibleAtRelease = Window->isVisible();
      }
    };
    return QString();
  });
  // Looks at the window right after the call: it is freed once events run.
  D.AddCommand("delete-module", [&](const script::TScriptDriver::TArgs &) {
    // Calls the module directly, so no events run between the call and the checks below and the
    // closed window can still be read.
    Unit1->Notify(ota::ncModuleDeleted);
    if (!Window)
      return QString("the window went before its last line could be seen");
    if (Window->isVisible())
      return QString("the window is still open");
    if (LogOf(Window) != "notify: ncModuleDeleted")
      return "the log reads " + LogOf(Window);
    return QString();
  });
  Play("", &D);
  // The hook refers to this test's local variables, while the module belongs to the fixture and
  // outlives them. It must be taken off before they go.
  Unit1->OnRelease = nullptr;
  const std::vector<std::string> Events = {"AddRef", "AddNotifier", "RemoveNotifier", "Release", "Release"};
  EXPECT_EQ(Unit1->Events, Events);
  // The window's release came before anything was logged.
  ASSERT_FALSE(LogAtRelease.empty());
  // Entry 0 is the first release after the hook was set, which is the window's.
  EXPECT_EQ(LogAtRelease[0], "");
  EXPECT_TRUE(VisibleAtRelease);
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(Window.isNull());
}

// The count of 3 is the dialog and one for each window. Code 0 then closes both, which brings it
// down to 1.
TEST_F(DialogTest, TwoWindowsOnOneModuleEachLogEveryNotification) {
  testing_support::TRecordingDriver D(QString::fromStdString(OpenUnit1() + AddNotifier +
                                                             "click btnAddNotifier\n" +
                                                             "expect-refs C:\\P\\Unit1.cpp 3\n"
                                                             "notify C:\\P\\Unit1.cpp 6\n"
                                                             "notify C:\\P\\Unit1.cpp 7\n"
                                                             "two-logs\n"
                                                             "notify C:\\P\\Unit1.cpp 0\n"
                                                             "expect-refs C:\\P\\Unit1.cpp 1\n"
                                                             "key Esc\nkey Esc\n"));
  D.AddCommand("two-logs", [](const script::TScriptDriver::TArgs &) {
    const auto Windows = NotifierWindows();
    if (Windows.size() != 2)
      return "expected two windows but found " + QString::number(Windows.size());
    // The windows may come in either order, which does no harm since both logs must read the same.
    for (QWidget *W : Windows)
      if (LogOf(W) != "notify: ncBeforeSave\nnotify: ncAfterSave")
        return "a log reads " + LogOf(W);
    return QString();
  });
  Play("", &D);
  EXPECT_TRUE(Unit1->Notifiers.empty());
  // Each window unregisters and releases before the next one starts, so the module's list of
  // notifiers shrinks while it is telling them. The last Release is the dialog's.
  const std::vector<std::string> Events = {"AddRef",         "AddNotifier",    "AddRef",
                                           "AddNotifier",    "RemoveNotifier", "Release",
                                           "RemoveNotifier", "Release",        "Release"};
  EXPECT_EQ(Unit1->Events, Events);
}

// Neither Esc nor the button closes the window here. Being freed must do the same work in the same
// order: RemoveNotifier, then Release. A notifier left registered would have the module call a
// window that is gone.
TEST_F(DialogTest, WindowsStillOpenAreDetachedWhenTheApplicationFreesThem) {
  Play(OpenUnit1() + AddNotifier + "key Esc\nkey Esc\n");
  // The driver's scope freed the application's forms on its way out.
  const std::vector<std::string> Events = {"AddRef", "AddNotifier", "Release", "RemoveNotifier", "Release"};
  EXPECT_EQ(Unit1->Events, Events);
  EXPECT_TRUE(Unit1->Notifiers.empty());
  EXPECT_TRUE(NotifierWindows().empty());
}
