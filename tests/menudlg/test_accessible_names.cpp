// What a screen reader finds in a real IDE session with the add-in loaded:
// every control a person can reach, in every form of the add-in, the main
// window and its tool windows, has a name, found by walking the windows'
// accessibility trees as a screen reader does.
#include "menudlg_fixture.h"

#include "ide_findbar.h"
#include "ide_gotoline.h"
#include "vcl_forms.h"

#include <QAccessible>
#include <QApplication>
#include <QTabWidget>

#include <set>

using namespace menudlg_test;

namespace {

bool Reachable(const QWidget *W) {
  return W->isVisible() && W->focusPolicy() != Qt::NoFocus && vcl::SeenOnForm(W, W->window());
}

void Walk(QAccessibleInterface *Node, const QString &Window, int Depth, std::set<QString> &Unnamed,
          std::set<QString> &Named) {
  if (!Node || !Node->isValid() || Depth > 64)
    return;
  if (auto *W = qobject_cast<QWidget *>(Node->object()); W && !W->isWindow() && Reachable(W)) {
    const QString Says = W->metaObject()->className() + QString(" ") + W->objectName();
    if (Node->text(QAccessible::Name).trimmed().isEmpty())
      Unnamed.insert(Window + ": " + Says);
    else
      Named.insert(Window + ": " + Says);
  }
  for (int I = 0; I < Node->childCount(); ++I)
    Walk(Node->child(I), Window, Depth + 1, Unnamed, Named);
}

// Each visible window's tree, once for every page of each of its page controls.
void WalkShownWindows(std::set<QString> &Unnamed, std::set<QString> &Named) {
  for (QWidget *Top : QApplication::topLevelWidgets()) {
    if (!Top->isVisible() || Top->windowType() == Qt::Popup || Top->windowType() == Qt::ToolTip)
      continue;
    const QString Window = Top->objectName();
    Walk(QAccessible::queryAccessibleInterface(Top), Window, 0, Unnamed, Named);
    for (QTabWidget *Pages : Top->findChildren<QTabWidget *>()) {
      const int Shown = Pages->currentIndex();
      for (int I = 0; I < Pages->count(); ++I) {
        Pages->setCurrentIndex(I);
        Walk(QAccessible::queryAccessibleInterface(Top), Window, 0, Unnamed, Named);
      }
      Pages->setCurrentIndex(Shown);
    }
  }
}

} // namespace

TEST_F(SessionTest, EveryControlAPersonCanReachHasAName) {
  ASSERT_TRUE(Session->Model.OpenFile(Project.Path("Unit1.cpp")));
  ide::TMainWindow &Main = *Session->Window;
  for (QWidget *Tool : std::vector<QWidget *>{Main.TraceWindow(), Main.LedgerWindow(), Main.FaultWindow()})
    Tool->show();
  Main.FindBar()->Open(true);
  Main.GoToLineBar()->Open();

  std::set<QString> Unnamed, Named;
  const std::string Unit = Project.Path("Unit1.cpp");
  testing_support::TRecordingDriver D(QString::fromStdString(
      "menu \"Help|&Ombrex...\"\nform \"Tool Services\"\nnames\n"
      "page \"Notify\"\nclick btnAddNotifier\n"
      "page \"Inspect\"\nset tGetModuleInterface \"" +
      Unit + "\"\nclick GetModuleInterface\nform \"" + Unit +
      "\"\nnames\n"
      "page \"Notify\"\nclick btnAddNotifier\npage \"Inspect\"\n"
      "click GetEditorInterface\nform \"Editor Interface\"\nnames\n"
      "click CreateReader\nform \"Edit Reader\"\nnames\nkey Esc\n"
      "click CreateWriter\nform \"Edit Writer\"\nnames\nkey Esc\nkey Esc\n"
      "click GetFormInterface\nform \"Form Interface\"\nnames\nclose\n"
      "key Esc\n"
      "page \"Quick!\"\nclick btnResources\nform \"Resource File*\"\nnames\n"
      "set eGetEntry \"0\"\nclick btnGetEntry\nform \"ResourceEntryForm\"\nnames\nclose\nclose\n"
      "key Esc\n"
      "page \"IDE\"\nclick GetMainMenu\nform \"Main Menu Interface\"\nnames\n"
      "click GetMenuItems\nform \"-1.  [MainMenu1]\"\nnames\nclose\nclose\n"
      "key Esc\nnames\n"));
  D.SetMainWindow(&Main);
  script::TScriptCommand Names;
  Names.Verb = "names";
  Names.Syntax = "names";
  Names.Takes = "nothing";
  Names.Place = script::TCommandPlace::Driver;
  Names.Run = [&](script::TScriptDriver &, QWidget *, const script::TArgs &) {
    WalkShownWindows(Unnamed, Named);
    return QString();
  };
  D.AddCommand(Names);
  {
    testing_support::TDriverScope Scope(D);
    D.Run();
  }
  EXPECT_FALSE(D.Failed()) << D.Error().toStdString();
  EXPECT_TRUE(D.Finished());
  QStringList Missing(Unnamed.begin(), Unnamed.end());
  EXPECT_TRUE(Missing.isEmpty()) << Missing.join('\n').toStdString();
  // The walk reached every kind of window: each form of the add-in, the main
  // window, its tool windows and both notifier windows.
  std::set<QString> Windows;
  for (const QString &N : Named)
    Windows.insert(N.section(':', 0, 0));
  for (const char *Window :
       {"AppBuilder", "TraceWindow", "LedgerWindow", "FaultWindow", "ToolsForm", "ModuleForm", "EditorForm",
        "EReaderForm", "EWriterForm", "FormForm", "ResourceFileForm", "ResourceEntryForm", "MainMenuForm",
        "MenuItemForm", "ProjectNotifierForm", "ModuleNotifierForm"})
    EXPECT_TRUE(Windows.count(Window)) << Window;
  // The controls named in the issue's own words.
  for (const char *Control :
       {"AppBuilder: ide::TCodeEditor EditorView", "AppBuilder: ide::TProjectPane ProjectPane",
        "AppBuilder: QPlainTextEdit MessagePane", "ToolsForm: QLineEdit tGetUnitName"})
    EXPECT_TRUE(Named.count(Control)) << Control;
}
