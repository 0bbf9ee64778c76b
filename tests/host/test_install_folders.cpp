// Where the host keeps what it writes: never in its install.
#include "ide_install.h"
#include "test_app.h"

#include <QSettings>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// Paths are kept relative to Folder so that two trees in different places compare equal. The set
// removes any dependence on the order in which the iterator visits entries. Subfolders are listed
// as well as files, but Folder itself is not.
std::set<std::string> Listing(const fs::path &Folder) {
  std::set<std::string> Names;
  for (const fs::directory_entry &Entry : fs::recursive_directory_iterator(Folder))
    Names.insert(fs::relative(Entry.path(), Folder).string());
  return Names;
}

// Binary mode keeps line ends as they are on disk, so comparisons are byte for byte. A file that
// cannot be opened reads as an empty string.
std::string Read(const fs::path &File) {
  std::ifstream In(File, std::ios::binary);
  std::stringstream S;
  S << In.rdbuf();
  return S.str();
}

} // namespace

TEST(UsersCopy, TheInstalledProjectIsCopiedOnceAndTheCopyIsTheUsersFromThenOn) {
  const testing_support::TTempProject Installed, Scratch;
  const fs::path Data = Scratch.Dir() / "data";
  // The write bits come off the top-level entries to imitate an installed project. A copy that
  // kept these permissions would fail the owner_write check below.
  for (const fs::directory_entry &Entry : fs::directory_iterator(Installed.Dir()))
    fs::permissions(Entry.path(), fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
  const std::set<std::string> Before = Listing(Installed.Dir());

  const fs::path Copy = ide::UsersCopyOf(Installed.Dir().string(), Data.string());
  EXPECT_EQ(Copy, Data / Installed.Dir().filename());
  EXPECT_EQ(Listing(Copy), Before);
  // The listing is recursive, so the copy's own folder accounts for the extra entry. A temporary
  // left in Data would raise the count further.
  EXPECT_EQ(Listing(Data).size(), Before.size() + 1) << "the copy, and nothing half made beside it";
  EXPECT_EQ(Read(Copy / "Unit1.cpp"), Installed.Read("Unit1.cpp"));
  EXPECT_NE(fs::status(Copy / "Unit1.cpp").permissions() & fs::perms::owner_write, fs::perms::none)
      << "the user's copy is theirs to change";

  // The copy is made once: what the user changed in it stays.
  std::ofstream(Copy / "Unit1.cpp", std::ios::trunc) << "// mine\n";
  EXPECT_EQ(ide::UsersCopyOf(Installed.Dir().string(), Data.string()), Copy.string());
  EXPECT_EQ(Read(Copy / "Unit1.cpp"), "// mine\n");
  EXPECT_EQ(Listing(Installed.Dir()), Before) << "the install is read-only to the host";
}

TEST(UsersCopy, WhenNoCopyCanBeMadeTheInstalledProjectOpensWhereItIs) {
  const testing_support::TTempProject Installed;
  // A data folder below a file can never be made, not even by root.
  const std::string Data = Installed.Path("Project1.cpp") + "/data";
  // The fallback is the installed path itself, not an empty string, so the caller still has a
  // project to open.
  EXPECT_EQ(ide::UsersCopyOf(Installed.Dir().string(), Data), Installed.Dir().string());
  EXPECT_FALSE(fs::exists(Data));
}

TEST(QtSettings, AFileDialogsStateGoesIntoTheHostsConfigFolder) {
  const testing_support::TTempProject Scratch;
  ::setenv("OMBREX_IDE_CONFIG", Scratch.Path("config").c_str(), 1);
  // The variable must be set before this call, and the QSettings object made after it, because the
  // object settles on its file when it is constructed.
  ide::KeepQtSettingsInConfigFolder();
  // The settings Qt's file dialog keeps its history and state in.
  const QSettings QtProject(QSettings::UserScope, "QtProject");
  EXPECT_EQ(QtProject.fileName().toStdString(), Scratch.Path("config") + "/QtProject.conf");
  ::unsetenv("OMBREX_IDE_CONFIG");
}
