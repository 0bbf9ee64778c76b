#include "test_app.h"

#include <QApplication>
#include <QDeadlineTimer>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>

namespace testing_support {

namespace fs = std::filesystem;

namespace {

// A home of the test program's own, so that nothing a test runs (Qt's
// settings, the host's configuration and data, a file dialog's state, a host
// started as a process) reads or writes the real one.
class THomeOfItsOwn {
public:
  THomeOfItsOwn() {
    char Pattern[] = "/tmp/ombrex-test-home-XXXXXX";
    const char *Made = ::mkdtemp(Pattern);
    if (!Made)
      std::abort();
    FDir = Made;
    const std::pair<const char *, const char *> Places[] = {{"HOME", ""},
                                                            {"XDG_CONFIG_HOME", ".config"},
                                                            {"XDG_DATA_HOME", ".local/share"},
                                                            {"XDG_STATE_HOME", ".local/state"},
                                                            {"XDG_CACHE_HOME", ".cache"},
                                                            {"XDG_RUNTIME_DIR", "runtime"}};
    for (const auto &[Variable, Below] : Places) {
      const fs::path Dir = *Below ? FDir / Below : FDir;
      fs::create_directories(Dir);
      ::setenv(Variable, Dir.c_str(), 1);
    }
    fs::permissions(FDir / "runtime", fs::perms::owner_all, fs::perm_options::replace);
  }
  ~THomeOfItsOwn() {
    std::error_code EC;
    fs::remove_all(FDir, EC);
  }

private:
  fs::path FDir;
};

// One QApplication and one application object for the whole test program.
class TQtEnvironment : public ::testing::Environment {
public:
  void SetUp() override {
    // A run may give the offscreen platform its screens ("offscreen:configfile=...").
    if (!qEnvironmentVariable("QT_QPA_PLATFORM").startsWith("offscreen"))
      qputenv("QT_QPA_PLATFORM", "offscreen");
    Home = std::make_unique<THomeOfItsOwn>();
    static int Argc = 1;
    static char Name[] = "tests";
    static char *Argv[] = {Name, nullptr};
    App = new QApplication(Argc, Argv);
    Vcl = new vcl::TApplication;
  }
  void TearDown() override {
    delete Vcl;
    delete App;
    Home.reset();
  }
  std::unique_ptr<THomeOfItsOwn> Home;
  QApplication *App = nullptr;
  vcl::TApplication *Vcl = nullptr;
};

[[maybe_unused]] ::testing::Environment *const Env = ::testing::AddGlobalTestEnvironment(new TQtEnvironment);

} // namespace

TTempProject::TTempProject(const fs::path &From) {
  std::random_device R;
  FDir = fs::temp_directory_path() / ("ombrex-test-" + std::to_string(R()) + std::to_string(R()));
  fs::create_directories(FDir);
  if (From.empty())
    return;
  // A desktop that a run of the host left in examples/ is that run's state,
  // not the example project's; a copy of another project keeps its desktop.
  std::error_code EC;
  const bool Examples = fs::equivalent(From, OMBREX_EXAMPLES_DIR, EC);
  for (const auto &E : fs::directory_iterator(From))
    if (E.is_regular_file() && !(Examples && E.path().extension() == ".dsk"))
      fs::copy_file(E.path(), FDir / E.path().filename());
}

TTempProject::~TTempProject() {
  std::error_code EC;
  fs::permissions(FDir, fs::perms::owner_all, fs::perm_options::add, EC);
  fs::remove_all(FDir, EC);
}

std::string TTempProject::Read(const std::string &Name) const {
  std::ifstream In(FDir / Name, std::ios::binary);
  std::stringstream S;
  S << In.rdbuf();
  return S.str();
}

bool EventsUntil(const std::function<bool()> &Done) {
  const QDeadlineTimer Hang(std::chrono::minutes(2));
  while (!Done()) {
    if (Hang.hasExpired())
      return false;
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
  }
  return true;
}

std::vector<fs::path> RecoveryCopiesUnder(const fs::path &Root) {
  std::vector<fs::path> Found;
  std::error_code EC;
  for (const auto &Host : fs::directory_iterator(Root, EC))
    for (const auto &File : fs::directory_iterator(Host.path(), EC))
      if (File.path().extension() == ".copy")
        Found.push_back(File.path());
  return Found;
}

bool OneRecoveryCopyUnderHolds(const fs::path &Root, const std::string &Text) {
  const std::vector<fs::path> Copies = RecoveryCopiesUnder(Root);
  if (Copies.size() != 1)
    return false;
  std::ifstream In(Copies[0], std::ios::binary);
  std::stringstream S;
  S << In.rdbuf();
  return S.str().ends_with(Text);
}

std::vector<fs::path> RecoveryCopiesIn(const fs::path &Project) {
  return RecoveryCopiesUnder(Project / ".ide-recovery");
}

bool OneRecoveryCopyHolds(const fs::path &Project, const std::string &Text) {
  return OneRecoveryCopyUnderHolds(Project / ".ide-recovery", Text);
}

void TTempProject::Write(const std::string &Name, const std::string &Bytes) const {
  std::ofstream Out(FDir / Name, std::ios::binary | std::ios::trunc);
  Out << Bytes;
}

} // namespace testing_support
