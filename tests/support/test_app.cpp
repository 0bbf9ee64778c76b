#include "test_app.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <sstream>

namespace testing_support {

namespace fs = std::filesystem;

namespace {

// One QApplication and one application object for the whole test program.
class TQtEnvironment : public ::testing::Environment {
public:
  void SetUp() override {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int Argc = 1;
    static char Name[] = "tests";
    static char *Argv[] = {Name, nullptr};
    App = new QApplication(Argc, Argv);
    Vcl = new vcl::TApplication;
  }
  void TearDown() override {
    delete Vcl;
    delete App;
  }
  QApplication *App = nullptr;
  vcl::TApplication *Vcl = nullptr;
};

[[maybe_unused]] ::testing::Environment *const Env = ::testing::AddGlobalTestEnvironment(new TQtEnvironment);

} // namespace

TTempProject::TTempProject(const fs::path &From) {
  std::random_device R;
  FDir = fs::temp_directory_path() / ("ombrex-test-" + std::to_string(R()) + std::to_string(R()));
  fs::create_directories(FDir);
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

void TTempProject::Write(const std::string &Name, const std::string &Bytes) const {
  std::ofstream Out(FDir / Name, std::ios::binary | std::ios::trunc);
  Out << Bytes;
}

} // namespace testing_support
