// What Tab walks through on the Tool Services dialog, page by page.
#include "package_fixture.h"

#include <QApplication>
#include <QTabWidget>
#include <QWidget>

namespace {

// The dialog's controls that Tab stops on (the up-down controls take no focus), in the order it visits them,
// from the form's first stop round to the last. The page control's own stop is its tab bar, named for the
// page control.
QStringList TabChain(QWidget *Form) {
  QStringList Names;
  QWidget *W = Form;
  while ((W = W->nextInFocusChain()) != Form) {
    if (!(W->focusPolicy() & Qt::TabFocus) || W->focusProxy() || !W->isVisibleTo(Form) || !W->isEnabled())
      continue;
    QString Name = W->objectName();
    if (auto *Tabs = qobject_cast<QTabWidget *>(W->parentWidget()); Tabs && W->inherits("QTabBar"))
      Name = Tabs->objectName();
    Names << Name;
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

TEST_F(PackageTest, TabGoesFromCancelToThePageTabsThenDownTheShownPage) {
  for (const TPageOrder &P : PageOrders) {
    SCOPED_TRACE(P.Page);
    QStringList Chain;
    testing_support::TRecordingDriver D(QString("page \"%1\"\nexpect-tab-order\nkey Esc\n").arg(P.Page));
    D.AddCommand("expect-tab-order", [&](const script::TScriptDriver::TArgs &) {
      if (QWidget *Form = ToolsForm())
        Chain = TabChain(Form);
      return QString();
    });
    Play(nullptr, &D);
    const QStringList Expected = QStringList{"Cancel", "ToolPropSheet"} + P.Controls;
    EXPECT_EQ(Chain.join(' ').toStdString(), Expected.join(' ').toStdString());
  }
}
