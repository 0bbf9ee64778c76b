// The page control's keys on the Tool Services dialog, pressed as a person
// presses them, from its tabs and from controls on its pages.
#include "package_fixture.h"

#include "vcl_forms.h"

#include <QApplication>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

namespace {

struct TPageKey {
  const char *Page;    // shown first
  const char *Control; // has the focus; "" for the page control's tabs
  Qt::Key Key;
  Qt::KeyboardModifiers Modifiers;
  int Step; // pages on from the one shown, round at the ends
};

// Every row opens a dialog of its own, so no row depends on the page the row before it ended on.
const TPageKey PageKeys[] = {
    {"Actions", "", Qt::Key_Tab, Qt::ControlModifier, 1},
    {"Actions", "", Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, -1},
    {"Actions", "tOpenProject", Qt::Key_Tab, Qt::ControlModifier, 1},
    {"Informational", "tGetUnitName", Qt::Key_PageDown, Qt::ControlModifier, 1},
    {"Informational", "GetUnitName", Qt::Key_PageUp, Qt::ControlModifier, -1},
    {"Creation", "HeaderSource", Qt::Key_Tab, Qt::ControlModifier, 1},
    {"Creation", "HeaderSource", Qt::Key_PageUp, Qt::ControlModifier, -1},
    {"Inspect", "rEnumProjectUnits", Qt::Key_PageDown, Qt::ControlModifier, 1},
    {"Quick!", "btnResources", Qt::Key_Tab, Qt::ControlModifier, 1},
    {"Quick!", "", Qt::Key_PageDown, Qt::ControlModifier, 1},
};

// Visibility is tested along with the name, so a form of that name that is hidden does not count.
// Callers must be ready for null.
QWidget *ToolsForm() {
  for (QWidget *W : QApplication::topLevelWidgets())
    if (W->isVisible() && W->objectName() == "ToolsForm")
      return W;
  return nullptr;
}

} // namespace

TEST_F(PackageTest, CtrlTabAndCtrlPageKeysShowTheNextOrTheFormerPage) {
  for (const TPageKey &K : PageKeys) {
    SCOPED_TRACE(std::string(K.Page) + " " + K.Control + " " +
                 QKeySequence(K.Key | K.Modifiers).toString().toStdString());
    // Filled in by the press command while the dialog is open and checked after Play has returned.
    // Count stays 0 when the command gives up early, and the ASSERT_GT below then ends the test
    // before the remainder divides by it.
    int Before = -1, After = -1, Count = 0;
    bool FocusSeen = false, Handled = false;
    testing_support::TRecordingDriver D(QString("page \"%1\"\npress\nkey Esc\n").arg(K.Page));
    D.AddCommand("press", [&](const script::TScriptDriver::TArgs &) {
      QWidget *Form = ToolsForm();
      auto *Pages = Form ? vcl::FindControlIn(Form, "ToolPropSheet") : nullptr;
      auto *Tabs = qobject_cast<QTabWidget *>(Pages);
      if (!Tabs)
        return QString("no Tool Services dialog");
      QWidget *Focus = *K.Control ? vcl::FindControlIn(Form, K.Control) : Tabs->tabBar();
      if (!Focus)
        return QString("no control ") + K.Control;
      Focus->setFocus(Qt::MouseFocusReason);
      Before = Tabs->currentIndex();
      Count = Tabs->count();
      // The event is built by hand so that its accepted flag can be read after delivery; that flag
      // tells whether some widget took the key.
      QKeyEvent Press(QEvent::KeyPress, K.Key, K.Modifiers);
      QApplication::sendEvent(Focus, &Press);
      Handled = Press.isAccepted();
      QTest::keyRelease(Focus, K.Key, K.Modifiers);
      After = Tabs->currentIndex();
      // The form's own focus widget is asked for only after the page has changed, so a control
      // left behind on the hidden page shows up here.
      QWidget *Now = Form->focusWidget();
      FocusSeen = Now && Now->isVisible() && vcl::SeenOnForm(Now, Form);
      return QString();
    });
    Play(nullptr, &D);
    ASSERT_GT(Count, 1);
    EXPECT_TRUE(Handled);
    // In C++ a remainder keeps the sign of its dividend, hence the added Count. With 8 pages,
    // going back from page 0 gives -1 % 8 = -1, then 7, and 7 % 8 = 7, the last page; going on
    // from page 7 gives 0, then 8, and 8 % 8 = 0.
    EXPECT_EQ(After, ((Before + K.Step) % Count + Count) % Count);
    // The focus never stays behind on the page that went.
    EXPECT_TRUE(FocusSeen);
  }
}

TEST_F(PackageTest, TabLeavesAMemoInsteadOfTypingIntoIt) {
  QString Text, FocusAfter;
  testing_support::TRecordingDriver D("page \"Creation\"\npress\nkey Esc\n");
  D.AddCommand("press", [&](const script::TScriptDriver::TArgs &) {
    QWidget *Form = ToolsForm();
    QWidget *Memo = Form ? vcl::FindControlIn(Form, "HeaderSource") : nullptr;
    if (!Memo)
      return QString("no memo HeaderSource");
    // The focus has to be in the memo first: the test is about a key that the memo itself
    // receives.
    Memo->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(Memo, Qt::Key_Tab);
    Text = QString::fromStdString(vcl::TextOf(Memo));
    FocusAfter = Form->focusWidget() ? Form->focusWidget()->objectName() : QString();
    return QString();
  });
  Play(nullptr, &D);
  EXPECT_EQ(Text.indexOf('\t'), -1);
  // This check also guards the one above it. If the memo was not found, Text is empty and holds no
  // tab character, but FocusAfter is empty too and fails here.
  EXPECT_EQ(FocusAfter.toStdString(), "cHeaderSource");
}
