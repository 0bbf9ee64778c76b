// The main menu through the API against the menu bar itself.
#include "ide_commands.h"
#include "ide_ledger.h"
#include "ide_menuintf.h"
#include "ide_session.h"
#include "script_recorder.h"
#include "session_fixture.h"
#include "test_app.h"

#include <QActionGroup>
#include <QMenu>
#include <QMenuBar>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <set>

namespace {

// Tests the menu interfaces with the Ombrex package loaded, so that an expert's item is in the
// menus too. Each interface a test obtains must be released exactly once before the test ends,
// because TearDown fails on the ledger's report otherwise.
struct MenuTest : IdeSessionTest {
  void SetUp() override {
    IdeSessionTest::SetUp();
    if (HasFatalFailure())
      return;
    std::string Error;
    ASSERT_EQ(S->LoadPackage(OMBREX_PACKAGE_PATH, Error), ide::TLoadOutcome::Loaded) << Error;
  }
  void TearDown() override {
    // The session goes first, so that whatever it still holds is given back before the ledger is
    // asked.
    S.reset();
    EXPECT_EQ(ide::TLedger::Instance().Report(), "") << "interfaces left alive or released twice";
  }
};

// Compares one item and, recursively, its sub-items with the actions behind them.
void Compare(ota::TIMenuItemIntf *Item, const QList<QAction *> &Actions, const std::string &Path, int &Seen) {
  // The counts must agree before the loop indexes both sides. A failed ASSERT leaves only this
  // level of the recursion, and the levels above go on.
  ASSERT_EQ(Item->GetItemCount(), Actions.size()) << Path;
  for (int I = 0; I < int(Actions.size()); ++I) {
    QAction *A = Actions[I];
    ota::TIMenuItemIntf *Sub = Item->GetItem(I);
    ASSERT_NE(Sub, nullptr) << Path << " " << I;
    const std::string Here = Path + "|" + A->text().toStdString();
    // Shared by all levels of the recursion, so the caller can tell that a real tree was walked
    // and not an empty one.
    ++Seen;
    EXPECT_EQ(Sub->GetIndex(), I) << Here;
    EXPECT_EQ(Sub->GetName(), A->objectName().toStdString()) << Here;
    EXPECT_FALSE(Sub->GetName().empty()) << Here << ": every item has a component name";
    // A separator has no text to compare with and reports "-" as its caption.
    EXPECT_EQ(Sub->GetCaption(), A->isSeparator() ? std::string("-") : A->text().toStdString()) << Here;
    EXPECT_EQ(Sub->GetShortCut(), ide::ShortCutOf(A->shortcut())) << Here;
    EXPECT_EQ(Sub->GetHint(), A->statusTip().toStdString()) << Here;
    const ota::TIMenuFlags F = Sub->GetFlags();
    EXPECT_EQ(bool(F & ota::mfInvalid), false) << Here;
    EXPECT_EQ(bool(F & ota::mfEnabled), A->isEnabled()) << Here;
    EXPECT_EQ(bool(F & ota::mfVisible), A->isVisible()) << Here;
    EXPECT_EQ(bool(F & ota::mfChecked), A->isChecked()) << Here;
    // An action counts as a radio item when it belongs to an action group, whether or not it is
    // checked.
    EXPECT_EQ(bool(F & ota::mfRadioItem), A->actionGroup() != nullptr) << Here;
    ota::TIMenuItemIntf *Parent = Sub->GetParent();
    ASSERT_NE(Parent, nullptr) << Here;
    // GetParent hands out an interface of its own, which the release to 0 below shows, so the two
    // are compared by name and not by address.
    EXPECT_EQ(Parent->GetName(), Item->GetName()) << Here;
    EXPECT_EQ(Parent->Release(), 0);
    // The recursion needs `Sub` alive, so its release waits until the whole branch below it has
    // been compared.
    if (A->menu())
      Compare(Sub, A->menu()->actions(), Here, Seen);
    else
      EXPECT_EQ(Sub->GetItemCount(), 0) << Here;
    EXPECT_EQ(Sub->Release(), 0);
  }
}

} // namespace

TEST_F(MenuTest, TheWholeTreeMatchesTheMenuBar) {
  ota::TIMainMenuIntf *Main = S->ServicesProxy.GetMainMenu();
  ASSERT_NE(Main, nullptr);
  ota::TIMenuItemIntf *Root = Main->GetMenuItems();
  ASSERT_NE(Root, nullptr);
  // The root stands for the menu bar itself: it has no parent and no place among siblings, which
  // the index -1 says.
  EXPECT_EQ(Root->GetParent(), nullptr);
  EXPECT_EQ(Root->GetIndex(), -1);
  int Seen = 0;
  Compare(Root, S->Window->menuBar()->actions(), "", Seen);
  EXPECT_GT(Seen, 50);
  EXPECT_EQ(Root->Release(), 0);

  // Shortcuts in the platform's encoding; the expert's item is there too.
  struct {
    const char *Name;
    int ShortCut;
  } Keys[] = {{"FileOpenItem", 0x4000 | 'O'},
              {"ProjectMakeItem", 0x4000 | 0x78},
              {"ProjectAddItem", 0x2000 | 0x7A},
              {"SearchGotoItem", 0x8000 | 'G'},
              {"KELMAR_OMBREX3Item", 0}};
  for (const auto &K : Keys) {
    ota::TIMenuItemIntf *Item = Main->FindMenuItem(K.Name);
    ASSERT_NE(Item, nullptr) << K.Name;
    EXPECT_EQ(Item->GetShortCut(), K.ShortCut) << K.Name;
    EXPECT_GT(Item->GetContext(), 0) << K.Name;
    EXPECT_EQ(Item->Release(), 0);
  }
  ota::TIMenuItemIntf *Expert = Main->FindMenuItem("KELMAR_OMBREX3Item");
  EXPECT_EQ(Expert->GetCaption(), "&Ombrex...");
  // Compared as a whole and not bit by bit, so a further flag such as checked would fail too.
  EXPECT_EQ(Expert->GetFlags(), ota::mfEnabled | ota::mfVisible);
  EXPECT_EQ(Expert->Release(), 0);
  // An unknown name gives null, so there is nothing to release.
  EXPECT_EQ(Main->FindMenuItem("NoSuchItem"), nullptr);
  EXPECT_EQ(Main->Release(), 0);
}

TEST_F(MenuTest, AClickEventDoesWhatChoosingTheItemDoes) {
  ota::TIMainMenuIntf *Main = S->ServicesProxy.GetMainMenu();
  ota::TIMenuItemIntf *Bottom = Main->FindMenuItem("ViewTabsBottomItem");
  ota::TIMenuClickEvent Click = Bottom->GetMenuClick();
  ASSERT_TRUE(Click);
  Click(Bottom);
  EXPECT_EQ(S->Window->EditorTabs()->tabPosition(), QTabWidget::South);
  // Read through the interface obtained before the click, so the flags must follow the action as
  // it is now and not as it was when the item was found.
  EXPECT_TRUE(Bottom->GetFlags() & ota::mfChecked);
  ota::TIMenuItemIntf *Make = Main->FindMenuItem("ProjectMakeItem");
  Make->GetMenuClick()(Make);
  EXPECT_NE(S->Model.MessageLines().back().find("Make: Project1: no errors"), std::string::npos);
  // A separator and an item without a command have no click event.
  for (const char *Name : {"FileN1", "RunRunItem", "FileMenu"}) {
    ota::TIMenuItemIntf *I = Main->FindMenuItem(Name);
    ASSERT_NE(I, nullptr) << Name;
    EXPECT_FALSE(I->GetMenuClick()) << Name;
    EXPECT_EQ(I->Release(), 0);
  }
  EXPECT_EQ(Make->Release(), 0);
  EXPECT_EQ(Bottom->Release(), 0);
  EXPECT_EQ(Main->Release(), 0);
}

TEST_F(MenuTest, EveryCommandIsOneItemWithItsOwnKeysAndHelpThatTheApiReports) {
  // Two items on one shortcut would leave the key to neither; two on one
  // name or help context would be found for each other.
  std::set<QString> Ids;
  std::set<int> Contexts;
  std::set<QKeySequence> Shortcuts;
  ota::TIMainMenuIntf *Main = S->ServicesProxy.GetMainMenu();
  // findChildren searches at every depth, so the actions in submenus are included.
  const QList<QAction *> Actions = S->Window->menuBar()->findChildren<QAction *>();
  int Commands = 0;
  for (const QAction *A : Actions) {
    // Null for an action that was not made from a command, and such actions are passed over.
    const ide::TCommand *Command = ide::TCommandAction::Of(A);
    if (!Command)
      continue;
    ++Commands;
    const std::string Id = Command->Id.toStdString();
    // Inserting into a set reports false for a value it already holds, so the second use of a name
    // is the one that fails. The help contexts and shortcuts below work the same way.
    EXPECT_TRUE(Ids.insert(Command->Id).second) << Id;
    EXPECT_GT(Command->HelpContext, 0) << Id;
    EXPECT_TRUE(Contexts.insert(Command->HelpContext).second) << Id;
    // Commands without a shortcut share the empty one, which would count as a duplicate.
    if (!Command->Shortcut.isEmpty()) {
      EXPECT_TRUE(Shortcuts.insert(Command->Shortcut).second) << Id;
    }
    // What the table says is what an add-in reads and what choosing does.
    ota::TIMenuItemIntf *Item = Main->FindMenuItem(Id);
    ASSERT_NE(Item, nullptr) << Id;
    EXPECT_EQ(Item->GetContext(), Command->HelpContext) << Id;
    EXPECT_EQ(Item->GetGroupIndex(), Command->GroupIndex) << Id;
    // Handlers cannot be compared with each other, so only whether both sides have one is checked.
    EXPECT_EQ(bool(Item->GetMenuClick()), bool(Command->Run)) << Id;
    EXPECT_EQ(bool(Item->GetFlags() & ota::mfRadioItem), Command->RadioItem) << Id;
    if (!Command->Run) {
      EXPECT_FALSE(A->isEnabled()) << Id << " has no command and must not pretend to";
    }
    EXPECT_EQ(Item->Release(), 0);
  }
  // Guards against a loop that passed over everything and so checked nothing.
  EXPECT_GT(Commands, 30);
  EXPECT_EQ(Main->Release(), 0);
}

TEST_F(MenuTest, AnItemThatWentAnswersInvalid) {
  ota::TIMainMenuIntf *Main = S->ServicesProxy.GetMainMenu();
  ota::TIMenuItemIntf *Expert = Main->FindMenuItem("KELMAR_OMBREX3Item");
  // Taken while the item is still there, as the interface gives out an empty event once the
  // package is unloaded.
  ota::TIMenuClickEvent Click = Expert->GetMenuClick();
  ASSERT_TRUE(S->UnloadPackage(OMBREX_PACKAGE_PATH));
  // The invalid flag must stand alone, without enabled or visible left over from before.
  EXPECT_EQ(Expert->GetFlags(), ota::mfInvalid);
  EXPECT_EQ(Expert->GetName(), "");
  EXPECT_EQ(Expert->GetCaption(), "");
  EXPECT_EQ(Expert->GetParent(), nullptr);
  EXPECT_EQ(Expert->GetItemCount(), 0);
  EXPECT_FALSE(Expert->GetMenuClick());
  Click(Expert); // an event kept from before does nothing now
  // The interface outlives the item it stood for and still has to be released.
  EXPECT_EQ(Expert->Release(), 0);
  EXPECT_EQ(Main->Release(), 0);
}

TEST_F(MenuTest, AKeptEventOfARemovedItemNeverFiresItsSuccessor) {
  // An item made right after another went usually lands at the freed address;
  // the old item's event must not fire the new one.
  QMenu *Help = nullptr;
  for (QAction *A : S->Window->menuBar()->actions())
    if (A->objectName() == "HelpMenu")
      Help = A->menu();
  ASSERT_NE(Help, nullptr);
  // The action keeps a reference to the counter it is given, so the counter must outlive the
  // action. Both items get the same name, so only their identity can tell them apart.
  auto MakeItem = [Help](int &Fired) {
    auto *A = new ide::TCommandAction(
        {.Id = "TemporaryItem", .Caption = "Temporary", .Run = [&Fired] { ++Fired; }}, Help);
    Help->addAction(A);
    return A;
  };
  ota::TIMainMenuIntf *Main = S->ServicesProxy.GetMainMenu();
  int OldFired = 0, NewFired = 0;
  QAction *Old = MakeItem(OldFired);
  ota::TIMenuItemIntf *Item = Main->FindMenuItem("TemporaryItem");
  ota::TIMenuClickEvent Kept = Item->GetMenuClick();
  ASSERT_TRUE(Kept);
  // Shows that the event works while its item exists. Without this, its silence later would prove
  // nothing.
  Kept(Item);
  EXPECT_EQ(OldFired, 1);
  EXPECT_EQ(Item->Release(), 0);
  // Deleting an action also takes it out of its menu, so the next search by name can find only the
  // new one.
  delete Old;
  QAction *New = MakeItem(NewFired);
  ota::TIMenuItemIntf *Successor = Main->FindMenuItem("TemporaryItem");
  ota::TIMenuClickEvent Current = Successor->GetMenuClick();
  // Called without a sender, so the event has to know by itself that its own item is gone.
  Kept(nullptr);
  EXPECT_EQ(NewFired, 0) << "the removed item's event fired its successor";
  Current(Successor);
  EXPECT_EQ(NewFired, 1);
  EXPECT_EQ(Successor->Release(), 0);
  EXPECT_EQ(Main->Release(), 0);
  // The menu would delete the action only later, when `NewFired`, which it refers to, no longer
  // exists.
  delete New;
}

TEST_F(MenuTest, PaletteModulesAndComponents) {
  ota::TIToolServices &T = S->ServicesProxy;
  ASSERT_EQ(T.GetModuleCount(), 5);
  EXPECT_EQ(T.GetModuleName(0), "StdReg");
  EXPECT_EQ(T.GetComponentCount(0), 14);
  EXPECT_EQ(T.GetComponentName(0, 5), "TButton");
  EXPECT_EQ(T.GetComponentName(4, 0), "TOpenDialog");
  // One below the first module, the count itself and a very large index: each gives an empty name
  // or 0.
  for (int Bad : {-1, 5, 1 << 30}) {
    EXPECT_EQ(T.GetModuleName(Bad), "");
    EXPECT_EQ(T.GetComponentCount(Bad), 0);
    EXPECT_EQ(T.GetComponentName(Bad, 0), "");
  }
  // Module 0 has 14 components, so 13 is the last valid index and 14 the first past the end.
  EXPECT_EQ(T.GetComponentName(0, 14), "");
  EXPECT_EQ(T.GetComponentName(0, -1), "");
}

namespace {
// Keeps the file notifications in the order they arrive and leaves the bool argument as it is. The
// test has it as a local variable, so it must be taken off the notifier list before the test
// returns.
class TPackageWatcher : public ota::TIAddInNotifier {
public:
  ~TPackageWatcher() override = default;
  std::vector<std::pair<int, std::string>> Files;
  void FileNotify(ota::TFileNotification Code, const std::string &File, bool &) override {
    Files.emplace_back(Code, File);
  }
  void EventNotify(ota::TEventNotification, bool &) override {}
};
} // namespace

TEST_F(MenuTest, ComponentMenuInstallsAndRemovesPackages) {
  TPackageWatcher W;
  S->ServicesProxy.AddNotifier(&W);
  const QString Pkg = OMBREX_PACKAGE_PATH;
  // The script line that answers the file dialog opened by the menu line before it.
  const QString Choose = "answer-file \"" + Pkg + "\"\n";
  // The package loaded in SetUp is not loaded twice; removed, it installs again.
  testing_support::TRecordingDriver D("menu \"Component|Install Package...\"\n" + Choose +
                                      "menu \"Component|Remove Package...\"\n" + Choose +
                                      "menu \"Component|Install Package...\"\n" + Choose +
                                      "menu \"Component|Remove Package...\"\n"
                                      "answer-file cancel\n");
  D.SetMainWindow(S->Window.get());
  {
    testing_support::TDriverScope Scope(D);
    ASSERT_TRUE(D.Run()) << D.Error().toStdString();
  }
  // Four menu choices but two notifications: the first install finds the package already loaded,
  // and the last removal is cancelled in its dialog. Only the removal and the install between them
  // change anything.
  const std::vector<std::pair<int, std::string>> Expected = {{ota::fnPackageUninstalled, Pkg.toStdString()},
                                                             {ota::fnPackageInstalled, Pkg.toStdString()}};
  EXPECT_EQ(W.Files, Expected);
  // One package and one menu item at the end, so the repeated install left no second copy of
  // either.
  EXPECT_EQ(S->Packages->Packages().size(), 1u);
  EXPECT_EQ(S->Window->menuBar()->findChildren<QAction *>("KELMAR_OMBREX3Item").size(), 1);
  S->ServicesProxy.RemoveNotifier(&W);
}

TEST_F(MenuTest, APackageInstalledWhileRecordingJoinsTheRecordingsPackages) {
  const std::string Recording = P.Path("session.ombx");
  QString Error;
  ASSERT_TRUE(S->Window->StartRecording(QString::fromStdString(Recording), Error)) << Error.toStdString();
  const std::string Added = OMBREX_FIXTURE_PACKAGE_MINIMAL;
  testing_support::TRecordingDriver D("menu \"Component|Install Package...\"\nanswer-file \"" +
                                      QString::fromStdString(Added) + "\"\n");
  D.SetMainWindow(S->Window.get());
  {
    testing_support::TDriverScope Scope(D);
    ASSERT_TRUE(D.Run()) << D.Error().toStdString();
  }
  // On disk at once, in the heading after the package the session began with.
  const QStringList Named =
      script::TScriptRecorder::RecordedPackages(QString::fromStdString(P.Read("session.ombx")));
  // The recording holds resolved paths, so the expected ones go through the same function before
  // they are compared.
  const QStringList Expected = {QString::fromStdString(ide::ResolvedPackagePath(OMBREX_PACKAGE_PATH)),
                                QString::fromStdString(ide::ResolvedPackagePath(Added))};
  EXPECT_EQ(Named, Expected);
  ASSERT_TRUE(S->Window->StopRecording(Error)) << Error.toStdString();
  // Read once more after the stop, which must neither drop a package nor name one twice.
  EXPECT_EQ(script::TScriptRecorder::RecordedPackages(QString::fromStdString(P.Read("session.ombx"))),
            Expected);
  ASSERT_TRUE(S->UnloadPackage(Added));
}
