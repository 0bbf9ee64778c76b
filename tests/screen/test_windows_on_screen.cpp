// Every window of a real IDE session with the add-in loaded, on whatever
// screens the offscreen platform was given (ctest runs this suite on its
// default screen, on a small one, on two side by side and at scale factor 2):
// inside the available geometry of the screen of the window that opened it,
// no larger than it, the inspectors cascading from their opener, the tool
// windows below the main window's menus where there is room.
#include "menudlg_fixture.h"
#include "vcl_forms.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMenuBar>
#include <QMessageBox>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

QString Describe(const QRect &R) {
  return QString("%1,%2 %3x%4").arg(R.x()).arg(R.y()).arg(R.width()).arg(R.height());
}

// Empty when W lies inside the available geometry of the screen Opener is on
// (its own screen's without one), else what is wrong.
QString OffScreen(const QWidget *W, const QWidget *Opener) {
  const QScreen *Screen = Opener ? Opener->screen() : W->screen();
  if (!Screen)
    return W->objectName() + " has no screen";
  if (W->screen() != Screen)
    return W->objectName() + " is on another screen than the window that opened it";
  const QRect Available = Screen->availableGeometry();
  if (!Available.contains(W->frameGeometry()))
    return W->objectName() + " at " + Describe(W->frameGeometry()) + " is not inside the screen's " +
           Describe(Available);
  return {};
}

class ScreenTest : public menudlg_test::SessionTest {
protected:
  void SetUp() override {
    SessionTest::SetUp();
    if (HasFatalFailure())
      return;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Session->Window.get()));
  }

  // Plays Script from the main window, with "on-screen": the front form is
  // inside the screen of the form the line before opened (the main window
  // for the first), and with "cascades" also below and right of it.
  void PlayOnScreen(const std::string &Script) {
    testing_support::TRecordingDriver D(QString::fromStdString(Script));
    D.SetMainWindow(Session->Window.get());
    std::vector<QWidget *> Opened{Session->Window.get()};
    script::TScriptCommand OnScreen;
    OnScreen.Verb = "on-screen";
    OnScreen.Syntax = "on-screen [cascades]";
    OnScreen.Takes = "nothing, or cascades";
    OnScreen.MaxArgs = 1;
    OnScreen.Run = [&Opened](script::TScriptDriver &, QWidget *Front, const script::TArgs &Args) -> QString {
      QWidget *Opener = Opened.back();
      Opened.push_back(Front);
      if (QString Wrong = OffScreen(Front, Opener); !Wrong.isEmpty())
        return Wrong;
      const QPoint At = Front->frameGeometry().topLeft(), From = Opener->frameGeometry().topLeft();
      if (Args.size() > 1 && !(At.x() > From.x() && At.y() > From.y()))
        return Front->objectName() + " at " + Describe(Front->frameGeometry()) + " does not cascade from " +
               Opener->objectName() + " at " + Describe(Opener->frameGeometry());
      return {};
    };
    D.AddCommand(OnScreen);
    {
      testing_support::TDriverScope Scope(D);
      D.Run();
    }
    EXPECT_FALSE(D.Failed()) << D.Error().toStdString();
    EXPECT_TRUE(D.Finished());
  }
};

TEST_F(ScreenTest, TheMainWindowFitsTheScreen) {
  EXPECT_EQ(OffScreen(Session->Window.get(), nullptr).toStdString(), "");
  // Its menus and panes are still there to use.
  EXPECT_TRUE(Session->Window->menuBar()->isVisible());
  EXPECT_GT(Session->Window->height(), Session->Window->menuBar()->height());
}

TEST_F(ScreenTest, TheInspectorsCascadeFromTheFormThatOpenedThemInsideTheScreen) {
  const std::string Unit = Project.Path("Unit1.cpp");
  PlayOnScreen("menu \"Help|&Ombrex...\"\nform \"Tool Services\"\non-screen\n"
               "page \"Inspect\"\nset tGetModuleInterface \"" +
               Unit + "\"\nclick GetModuleInterface\nform \"" + Unit +
               "\"\non-screen cascades\n"
               "click GetEditorInterface\nform \"Editor Interface\"\non-screen cascades\n"
               "click CreateWriter\nform \"Edit Writer\"\non-screen cascades\n"
               "key Esc\nkey Esc\nkey Esc\nkey Esc\n");
}

TEST_F(ScreenTest, TheResourceDialogsAndTheMenuInspectorsOpenInsideTheScreen) {
  // Straight to project resources: the Module Interface shown modeless, the
  // Resource File dialog modally over it.
  PlayOnScreen(
      "menu \"Help|&Ombrex...\"\nform \"Tool Services\"\non-screen\npage \"Quick!\"\nclick btnResources\n"
      "form \"Resource File*\"\non-screen cascades\nclose\nkey Esc\nkey Esc\n");
  PlayOnScreen(
      "menu \"Help|&Ombrex...\"\nform \"Tool Services\"\non-screen\npage \"IDE\"\nclick GetMainMenu\n"
      "form \"Main Menu Interface\"\non-screen cascades\nclose\nkey Esc\n");
}

TEST_F(ScreenTest, TheToolWindowsOpenInsideTheScreenBelowTheMenus) {
  ide::TMainWindow &Main = *Session->Window;
  const int MenusEnd = Main.menuBar()->mapToGlobal(QPoint(0, Main.menuBar()->height())).y();
  const QRect Available = Main.screen()->availableGeometry();
  std::vector<QWidget *> Shown;
  for (QWidget *W : std::vector<QWidget *>{Main.TraceWindow(), Main.LedgerWindow(), Main.FaultWindow()}) {
    ASSERT_TRUE(W);
    W->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(W));
    EXPECT_EQ(OffScreen(W, &Main).toStdString(), "");
    // Over the menus only where the screen leaves no room below them; on a
    // window shown before only where it leaves no room to cascade.
    const int RoomBelow = Available.bottom() - MenusEnd;
    if (W->frameGeometry().height() <= RoomBelow) {
      EXPECT_GE(W->frameGeometry().top(), MenusEnd) << W->objectName().toStdString();
    }
    for (const QWidget *Before : Shown) {
      if (W->frameGeometry().height() <= RoomBelow - 2 * int(Shown.size() + 1) * 24) {
        EXPECT_NE(W->frameGeometry().topLeft(), Before->frameGeometry().topLeft())
            << W->objectName().toStdString() << " hides " << Before->objectName().toStdString();
      }
    }
    Shown.push_back(W);
  }
  // Shown again where the user left it.
  QWidget *Trace = Main.TraceWindow();
  const QPoint Left = Trace->pos();
  Trace->hide();
  Trace->show();
  EXPECT_EQ(Trace->pos(), Left);
}

TEST_F(ScreenTest, AMessageBoxOpensInsideTheScreenOverItsWindow) {
  QMessageBox Box(QMessageBox::Warning, "IDE", QString("A long message. ").repeated(60), QMessageBox::Ok,
                  Session->Window.get());
  Box.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&Box));
  EXPECT_EQ(OffScreen(&Box, Session->Window.get()).toStdString(), "");
}

// A form designed larger than any screen this suite runs on, fixed or not.
class THugeForm : public vcl::TForm {
public:
  explicit THugeForm(bool Fixed) : vcl::TForm(nullptr) {
    setObjectName("HugeForm");
    setWindowTitle("Huge");
    resize(2600, 1900);
    setProperty("position", "poDesigned");
    setProperty("left", 300);
    setProperty("top", 200);
    setProperty("borderStyle", Fixed ? "bsDialog" : "bsSizeable");
    InitDesign();
  }
};

TEST_F(ScreenTest, AFormLargerThanTheScreenIsCappedToIt) {
  for (const bool Fixed : {true, false}) {
    SCOPED_TRACE(Fixed ? "fixed border" : "sizeable");
    THugeForm Form(Fixed);
    Form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Form));
    EXPECT_EQ(OffScreen(&Form, Session->Window.get()).toStdString(), "");
  }
}

TEST_F(ScreenTest, WindowsOpenOnTheScreenOfTheWindowThatOpensThem) {
  if (QGuiApplication::screens().size() < 2)
    GTEST_SKIP() << "one screen";
  // The main window on the second screen, as a user drags it there.
  QScreen *Second = QGuiApplication::screens()[1];
  ide::TMainWindow &Main = *Session->Window;
  Main.move(Second->availableGeometry().topLeft() + QPoint(40, 40));
  ASSERT_TRUE(QTest::qWaitFor([&Main, Second] { return Main.screen() == Second; }));
  ASSERT_EQ(OffScreen(&Main, nullptr).toStdString(), "");
  const std::string Unit = Project.Path("Unit1.cpp");
  PlayOnScreen("menu \"Help|&Ombrex...\"\nform \"Tool Services\"\non-screen\n"
               "page \"Inspect\"\nset tGetModuleInterface \"" +
               Unit + "\"\nclick GetModuleInterface\nform \"" + Unit +
               "\"\non-screen cascades\nkey Esc\nkey Esc\n");
  for (QWidget *W : std::vector<QWidget *>{Main.TraceWindow(), Main.LedgerWindow(), Main.FaultWindow()}) {
    W->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(W));
    EXPECT_EQ(OffScreen(W, &Main).toStdString(), "");
  }
  QMessageBox Box(QMessageBox::Warning, "IDE", "On the second screen", QMessageBox::Ok, &Main);
  Box.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&Box));
  EXPECT_EQ(OffScreen(&Box, &Main).toStdString(), "");
}

} // namespace
