// Loading, refusing and removing packages in a real session.
#include "ide_ledger.h"
#include "ide_packagewatch.h"
#include "ide_session.h"
#include "ota_ref.h"
#include "session_fixture.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>

#include <dlfcn.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct PackageLoading : IdeSessionTest {
  std::vector<std::string> Messages;
  void SetUp() override {
    IdeSessionTest::SetUp();
    QObject::connect(&S->Model, &ide::TIdeModel::MessageAdded,
                     [this](const QString &Line) { Messages.push_back(Line.toStdString()); });
  }
  void TearDown() override {
    S.reset();
    EXPECT_EQ(ide::TLedger::Instance().Report(), "") << "interfaces left alive or released twice";
  }
  int ItemsNamed(const char *Name) const {
    return int(S->Window->menuBar()->findChildren<QAction *>(Name).size());
  }
  // The fixture's own count of its experts still alive.
  static int ExpertsAliveIn(const std::string &Package) {
    void *Handle = dlopen(Package.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD);
    if (!Handle)
      return -1;
    const int Alive = *static_cast<int *>(dlsym(Handle, "FixtureExpertsAlive"));
    dlclose(Handle);
    return Alive;
  }
};

TEST_F(PackageLoading, APackageIsLoadedOnceByAnyOfItsNamesAndRemovedByAnyOfThem) {
  const std::string Path = OMBREX_FIXTURE_PACKAGE_MINIMAL;
  const std::string Linked = P.Path("linked.so");
  fs::create_symlink(Path, Linked);
  const std::string Relative = fs::relative(Path).string();
  std::string Message;
  ASSERT_EQ(S->LoadPackage(Path, Message), ide::TLoadOutcome::Loaded) << Message;
  for (const std::string &Name :
       {Path, Relative, Linked,
        fs::path(Path).parent_path().string() + "/./" + fs::path(Path).filename().string()}) {
    SCOPED_TRACE(Name);
    EXPECT_EQ(S->LoadPackage(Name, Message), ide::TLoadOutcome::AlreadyLoaded);
    EXPECT_EQ(Message, Name + " is already loaded");
    EXPECT_EQ(Messages.back(), Message);
  }
  EXPECT_EQ(S->Packages->Packages().size(), 1u);
  EXPECT_EQ(ItemsNamed("TESTS_MINIMALItem"), 1);

  EXPECT_TRUE(S->UnloadPackage(Relative));
  EXPECT_EQ(ItemsNamed("TESTS_MINIMALItem"), 0);
  EXPECT_EQ(ExpertsAliveIn(Path), 0);
  EXPECT_FALSE(S->UnloadPackage(Linked));
  EXPECT_EQ(Messages.back(), "Remove Package: " + Linked + " is not installed");

  // Removed, it may be loaded again.
  EXPECT_EQ(S->LoadPackage(Linked, Message), ide::TLoadOutcome::Loaded) << Message;
  EXPECT_EQ(ItemsNamed("TESTS_MINIMALItem"), 1);
}

TEST_F(PackageLoading, APackageOfAnotherApiVersionIsRefusedWithBothVersionsNamed) {
  const std::string Ours = std::to_string(OTA_API_VERSION);
  struct {
    std::string Path, Says;
    const char *Item;
  } Cases[] = {
      {OMBREX_FIXTURE_PACKAGE_OTHER_API_VERSION,
       "not loaded: it was built for API version " + std::to_string(OTA_API_VERSION + 1) +
           "; this IDE loads API version " + Ours,
       "TESTS_NEXTVERSIONItem"},
      {OMBREX_FIXTURE_PACKAGE_NO_API_VERSION,
       "not loaded: it names no API version (a package defines Register with OTA_EXPORT_REGISTER); this IDE "
       "loads packages of API version " +
           Ours,
       "TESTS_UNVERSIONEDItem"},
  };
  for (const auto &C : Cases) {
    SCOPED_TRACE(C.Path);
    std::string Message;
    EXPECT_EQ(S->LoadPackage(C.Path, Message), ide::TLoadOutcome::Failed);
    EXPECT_EQ(Message, C.Path + ": " + C.Says);
    EXPECT_EQ(ItemsNamed(C.Item), 0);
    // Refused before Register: it never made an expert, and it is not mapped.
    EXPECT_EQ(ExpertsAliveIn(C.Path), -1);
  }
  EXPECT_TRUE(S->Packages->Packages().empty());
}

TEST_F(PackageLoading, AnExceptionOutOfRegisterIsReportedWithThePackageAndThePackageIsNotKept) {
  const std::string Path = OMBREX_FIXTURE_PACKAGE_REGISTERS_AND_THROWS;
  std::string Message;
  EXPECT_EQ(S->LoadPackage(Path, Message), ide::TLoadOutcome::Failed);
  EXPECT_EQ(Message, Path + ": Register failed: no licence for this machine; the package is not kept");
  // The failure, then what it kept, taken back.
  const std::vector<std::string> Said = Messages;
  ASSERT_GE(Said.size(), 2u);
  EXPECT_EQ(Said[Said.size() - 2], Message);
  EXPECT_TRUE(S->Packages->Packages().empty());
  EXPECT_EQ(ItemsNamed("TESTS_BEFORETHROWItem"), 0);
  EXPECT_EQ(ExpertsAliveIn(Path), 0) << "the expert it registered before it threw is released";
  EXPECT_FALSE(S->UnloadPackage(Path));
  // What it kept goes with it, as it would from a package removed.
  const std::vector<std::string> &Faults = ide::TLedger::Instance().Faults();
  ASSERT_EQ(Faults.size(), 1u);
  EXPECT_TRUE(Faults[0].starts_with("leak: #")) << Faults[0];
  EXPECT_NE(Faults[0].find(" module with 1 reference(s), from ToolServices.GetModuleInterface("),
            std::string::npos)
      << Faults[0];
  EXPECT_TRUE(Faults[0].ends_with(", held by " + ide::ResolvedPackagePath(Path) +
                                  " when its Register failed; the IDE released it"))
      << Faults[0];
  EXPECT_EQ(Said.back(), Faults[0]);
  ide::TLedger::Instance().ClearFaults();
}

} // namespace

TEST_F(PackageLoading, ANotifierDeletedOrLeftRegisteredIsAFaultAndIsNeverCalledAgain) {
  const std::string Path = OMBREX_FIXTURE_PACKAGE_DANGLING_NOTIFIER;
  const std::string Resolved = ide::ResolvedPackagePath(Path);
  std::string Message;
  ASSERT_EQ(S->LoadPackage(Path, Message), ide::TLoadOutcome::Loaded) << Message;
  // The add-in notifier was deleted inside Register, still registered.
  const std::vector<std::string> Faults = ide::TLedger::Instance().Faults();
  ASSERT_EQ(Faults.size(), 1u);
  EXPECT_EQ(Faults[0].rfind("notifier deleted while still registered: #", 0), 0u) << Faults[0];
  EXPECT_NE(Faults[0].find(" add-in notifier from ToolServices.AddNotifier in " + Resolved),
            std::string::npos)
      << Faults[0];
  EXPECT_NE(std::find(Messages.begin(), Messages.end(), Faults[0]), Messages.end());
  const std::vector<std::string> Lines = S->Api.Tracer.Lines();
  EXPECT_NE(std::find_if(Lines.begin(), Lines.end(),
                         [](const std::string &L) {
                           return L.starts_with("ToolServices.AddNotifier(#") &&
                                  L.ends_with(" add-in notifier) -> true");
                         }),
            Lines.end());
  EXPECT_EQ(S->Api.Notifiers.Count(), 1u) << "the module notifier is still registered";

  // What is gone is not called: the project closes and its files with it.
  const std::uint64_t Before = S->Api.Tracer.End();
  ASSERT_TRUE(S->Model.CloseProject());
  bool ModuleHeard = false;
  for (std::uint64_t N = Before; N < S->Api.Tracer.End(); ++N) {
    const std::string L = S->Api.Tracer.Line(N);
    EXPECT_EQ(L.find("add-in notifier.FileNotify"), std::string::npos) << L;
    ModuleHeard = ModuleHeard || L.ends_with(" module notifier.Notify(ncModuleDeleted)");
  }
  EXPECT_TRUE(ModuleHeard) << "a module notifier hears its module close";

  // Removing the package unregisters what it left and says so.
  ASSERT_TRUE(S->UnloadPackage(Path));
  ASSERT_EQ(ide::TLedger::Instance().Faults().size(), 2u);
  const std::string Left = ide::TLedger::Instance().Faults()[1];
  EXPECT_EQ(Left.rfind("notifier still registered when its package was removed: #", 0), 0u) << Left;
  EXPECT_NE(Left.find(" module notifier from #"), std::string::npos) << Left;
  EXPECT_NE(Left.find(" module.AddNotifier in " + Resolved), std::string::npos) << Left;
  EXPECT_EQ(S->Api.Notifiers.Count(), 0u);
  ide::TLedger::Instance().ClearFaults();
}

TEST_F(PackageLoading, AWatchedPackageIsLoadedAgainWhenItsFileIsRebuiltAndTheProjectStays) {
  const std::string Watched = P.Path("addin.so");
  // As a build does: the new file written beside the old, then renamed over it.
  const auto Build = [&](const std::string &From, double Part) {
    std::ifstream In(From, std::ios::binary);
    std::string Bytes((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
    Bytes.resize(std::size_t(double(Bytes.size()) * Part));
    {
      std::ofstream Out(Watched + ".tmp", std::ios::binary);
      Out << Bytes;
    }
    fs::rename(Watched + ".tmp", Watched);
  };
  const auto Said = [this](const std::string &Start) {
    return std::any_of(Messages.begin(), Messages.end(),
                       [&](const std::string &M) { return M.starts_with(Start); });
  };
  Build(OMBREX_FIXTURE_PACKAGE_DANGLING_NOTIFIER, 1);
  ide::TPackageWatch Watch(*S);
  std::string Message;
  ASSERT_EQ(Watch.Load(Watched, Message), ide::TLoadOutcome::Loaded) << Message;
  ASSERT_EQ(ItemsNamed("TESTS_DANGLINGItem"), 1);
  ASSERT_TRUE(S->Model.OpenFile("Unit2.cpp"));
  const std::string Project = S->Model.Project()->MainSource;
  ide::TLedger::Instance().ClearFaults(); // the notifier it deletes as it registers

  // Cut short, a build is not taken, and the package loaded stays.
  Build(OMBREX_FIXTURE_PACKAGE_MINIMAL, 0.5);
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return Said("Watch: " + Watched + " was rebuilt but is not loaded"); }, 60000));
  EXPECT_EQ(ItemsNamed("TESTS_DANGLINGItem"), 1);

  Build(OMBREX_FIXTURE_PACKAGE_MINIMAL, 1);
  ASSERT_TRUE(QTest::qWaitFor([&] { return ItemsNamed("TESTS_MINIMALItem") == 1; }, 60000));
  EXPECT_EQ(ItemsNamed("TESTS_DANGLINGItem"), 0);
  EXPECT_TRUE(Said("Reloaded package " + Watched + ", rebuilt"));
  // The old one went as Remove Package takes one: what it left registered is
  // reported and unregistered.
  ASSERT_EQ(ide::TLedger::Instance().Faults().size(), 1u);
  EXPECT_NE(ide::TLedger::Instance().Faults()[0].find("still registered when its package was removed"),
            std::string::npos);
  EXPECT_EQ(S->Api.Notifiers.Count(), 0u);
  // The project and its open files are as they were.
  EXPECT_EQ(S->Model.Project()->MainSource, Project);
  EXPECT_NE(S->Model.FindBuffer("Unit2.cpp"), nullptr);
  // It is still the package of that name.
  ASSERT_EQ(S->Packages->Packages().size(), 1u);
  EXPECT_TRUE(S->UnloadPackage(Watched));
  ide::TLedger::Instance().ClearFaults();
}

TEST_F(PackageLoading, RemovingAPackageTakesBackWhatItsCodeWasHandedAndNothingElse) {
  const std::string Path = OMBREX_FIXTURE_PACKAGE_KEEPS_INTERFACES;
  const std::string Resolved = ide::ResolvedPackagePath(Path);
  ide::TLedger &Ledger = ide::TLedger::Instance();
  std::string Message;
  ASSERT_EQ(S->LoadPackage(Path, Message), ide::TLoadOutcome::Loaded) << Message;
  // What the test's own code is handed is no package's.
  ota::TRef<ota::TIModuleInterface> Ours(
      S->ServicesProxy.GetModuleInterface(S->ServicesProxy.GetProjectName()));
  ASSERT_TRUE(Ours);
  EXPECT_EQ(dynamic_cast<ide::TLedgerEntry *>(Ours.Get())->Owner(), nullptr);

  // The expert keeps a module while the IDE calls it; its modeless form's
  // Keep button, an event of the class library's, a menu and an editor.
  const QList<QAction *> Items = S->Window->menuBar()->findChildren<QAction *>("TESTS_KEEPERItem");
  ASSERT_EQ(Items.size(), 1);
  Items.front()->trigger();
  QWidget *Form = nullptr;
  for (QWidget *Window : QApplication::topLevelWidgets())
    if (Window->isVisible() && Window->windowTitle() == "Keeper")
      Form = Window;
  ASSERT_NE(Form, nullptr);
  QTest::mouseClick(Form->findChild<QPushButton *>("KeepButton"), Qt::LeftButton);
  const auto *Answers = Form->findChild<QLabel *>("Answers");
  ASSERT_EQ(Answers->text(), "kept: menu yes, editor yes");
  std::vector<std::string> Held;
  for (const ide::TLedger::TLive &Entry : Ledger.HeldBy(Resolved))
    Held.push_back(Entry.Kind);
  EXPECT_EQ(Held, (std::vector<std::string>{"module", "main menu", "editor"}));

  // Removed, it holds nothing: each interface and the host's object behind
  // it are gone, each a fault said in the message pane.
  const std::size_t Live = Ledger.LiveCount();
  ASSERT_TRUE(S->UnloadPackage(Path));
  EXPECT_TRUE(Ledger.HeldBy(Resolved).empty());
  EXPECT_EQ(Ledger.LiveCount(), Live - 2 * Held.size());
  ASSERT_EQ(Ledger.Faults().size(), Held.size());
  for (const std::string &Fault : Ledger.Faults()) {
    EXPECT_TRUE(Fault.starts_with("leak: #")) << Fault;
    EXPECT_TRUE(Fault.ends_with(", held by " + Resolved + " when it was removed; the IDE released it"))
        << Fault;
    EXPECT_NE(std::find(Messages.begin(), Messages.end(), Fault), Messages.end()) << Fault;
  }
  EXPECT_TRUE(Ours->IsProjectModule()) << "what the test holds stays its own";

  // The form outlives the package; what it calls now answers nothing, and
  // says so.
  QTest::mouseClick(Form->findChild<QPushButton *>("UseButton"), Qt::LeftButton);
  EXPECT_EQ(Answers->text(), "project no, items no, lines 0");
  ASSERT_EQ(Ledger.Faults().size(), 2 * Held.size());
  EXPECT_EQ(Ledger.Faults()[Held.size()].rfind(
                "IsProjectModule on an interface the IDE released when its package was removed: #", 0),
            0u)
      << Ledger.Faults()[Held.size()];
  Ledger.ClearFaults();
}
