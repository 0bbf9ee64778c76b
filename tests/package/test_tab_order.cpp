// What Tab walks through on the Tool Services dialog, page by page, with real keys.
#include "package_fixture.h"

#include <QApplication>
#include <QTabWidget>
#include <QTest>
#include <QWidget>

namespace {

// A control as the tab order names it: the page control's own stop is its tab
// bar, named for the page control.
QString StopName(QWidget *W) {
  if (!W)
    return "(none)";
  if (auto *Tabs = qobject_cast<QTabWidget *>(W->parentWidget()); Tabs && W->inherits("QTabBar"))
    return Tabs->objectName();
  return W->objectName();
}

// The controls Tab (or Shift+Tab) stops on, pressed as a person presses it,
// from the one that has the focus round to it again.
QStringList TabStops(QWidget *Form, bool Backwards) {
  QStringList Names;
  QWidget *First = Form->focusWidget();
  QWidget *At = First;
  for (int I = 0; I < 100 && At; ++I) {
    Names << StopName(At);
    QTest::keyClick(At, Backwards ? Qt::Key_Backtab : Qt::Key_Tab,
                    Backwards ? Qt::ShiftModifier : Qt::NoModifier);
    At = Form->focusWidget();
    if (At == First)
      break;
  }
  return Names;
}

QWidget *ToolsForm() {
  for (QWidget *W : QApplication::topLevelWidgets())
    if (W->isVisible() && W->objectName() == "ToolsForm")
      return W;
  return nullptr;
}

struct TPageOrder {
  const char *Page;
  QStringList Controls;
};

const TPageOrder PageOrders[] = {
    {"Actions",
     {"CloseProject", "tOpenProject", "OpenProject", "tOpenProjectInfo", "OpenProjectInfo", "SaveProject",
      "tCloseFile", "CloseFile", "tOpenFile", "OpenFile", "tReloadFile", "ReloadFile", "BtnAbout"}},
    {"Informational",
     {"GetProjectName", "GetUnitCount", "tGetUnitName", "GetUnitName", "GetFormCount", "tGetFormName",
      "GetFormName", "GetCurrentFile", "tIsFileOpen", "IsFileOpen", "GetNewModuleName"}},
    {"Palette",
     {"GetModuleCount", "tGetModuleName", "GetModuleName", "tGetComponentCount", "GetComponentCount",
      "tGetComponentName1", "tGetComponentName2", "GetComponentName"}},
    {"Creation",
     {"cAddToProject", "cShowSource",     "cShowForm",      "cUnNamed",    "cNewUnit", "cNewForm",
      "cMainForm",     "cMarkModified",   "cExisting",      "ModuleName",  "FormName", "AncestorClass",
      "FileSystem",    "HeaderSource",    "cHeaderSource",  "Source",      "cSource",  "Form",
      "cForm",         "CreateCppModule", "CreateModuleEx", "CreateModule"}},
    {"IDE", {"GetMainMenu"}},
    {"Notify", {"btnAddNotifier"}},
    {"Quick!", {"btnResources"}},
    {"Inspect",
     {"EnumProjectUnits", "tGetModuleInterface", "GetModuleInterface", "tGetFormModuleInterface",
      "GetFormModuleInterface", "rEnumProjectUnits"}},
};

} // namespace

TEST_F(PackageTest, TabGoesFromThePageTabsDownTheShownPageAndNeverToTheHiddenCancel) {
  for (const TPageOrder &P : PageOrders) {
    SCOPED_TRACE(P.Page);
    QString Opened;
    QStringList Forwards, Backwards;
    testing_support::TRecordingDriver D(QString("page \"%1\"\nexpect-tab-order\nkey Esc\n").arg(P.Page));
    D.AddCommand("expect-tab-order", [&](const script::TScriptDriver::TArgs &) {
      if (QWidget *Form = ToolsForm()) {
        Opened = StopName(Form->focusWidget());
        Forwards = TabStops(Form, false);
        Backwards = TabStops(Form, true);
      }
      return QString();
    });
    Play(nullptr, &D);
    // The form opens with the focus on its tabs, not on the button kept off its face.
    EXPECT_EQ(Opened.toStdString(), "ToolPropSheet");
    const QStringList Expected = QStringList{"ToolPropSheet"} + P.Controls;
    EXPECT_EQ(Forwards.join(' ').toStdString(), Expected.join(' ').toStdString());
    QStringList Reversed{"ToolPropSheet"};
    for (qsizetype I = P.Controls.size(); I-- > 0;)
      Reversed << P.Controls[I];
    EXPECT_EQ(Backwards.join(' ').toStdString(), Reversed.join(' ').toStdString());
  }
}
