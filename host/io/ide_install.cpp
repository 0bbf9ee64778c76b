#include "ide_install.h"

#include <QCoreApplication>
#include <QSettings>
#include <QStandardPaths>

#include <cstdlib>
#include <filesystem>
#include <random>

namespace ide {

namespace fs = std::filesystem;

namespace {

std::string BesideProgram(const char *Relative) {
  const fs::path Dir = QCoreApplication::applicationDirPath().toStdString();
  return (Dir / Relative).lexically_normal().string();
}

std::string &ProgramNameHeld() {
  static std::string Name = "ombrex-ide";
  return Name;
}

} // namespace

std::string Version() { return OMBREX_VERSION; }

std::string ProgramName() { return ProgramNameHeld(); }

void SetProgramName(const char *Argv0) {
  if (!Argv0)
    return;
  const std::string Name = fs::path(Argv0).filename().string();
  if (!Name.empty())
    ProgramNameHeld() = Name;
}

std::string DefaultPackagePath() { return BesideProgram(OMBREX_BIN_TO_PACKAGEDIR "/libombrex3.so"); }

std::string DefaultProjectPath() {
  const std::string Bundled = BesideProgram(OMBREX_BIN_TO_EXAMPLESDIR);
  std::error_code EC;
  // The build tree links to the sources' examples/; the project shows where it really is.
  if (fs::is_symlink(Bundled, EC))
    return fs::weakly_canonical(Bundled, EC).string();
  const QString Data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
  if (Data.isEmpty())
    return Bundled;
  return UsersCopyOf(Bundled, Data.toStdString());
}

std::string UsersCopyOf(const std::string &Installed, const std::string &DataFolder) {
  std::error_code EC;
  const fs::path Copy = fs::path(DataFolder) / fs::path(Installed).lexically_normal().filename();
  if (fs::exists(Copy, EC))
    return Copy.string();
  if (!fs::is_directory(Installed, EC))
    return Installed;
  // Copied into a folder of its own beside the copy and renamed into place
  // once whole, so that an interrupted first run leaves no half project.
  fs::create_directories(DataFolder, EC);
  std::random_device Random;
  const fs::path Making = Copy.string() + ".~ide-copy-" + std::to_string(Random());
  fs::create_directory(Making, EC);
  if (EC)
    return Installed;
  bool Whole = true;
  for (const fs::directory_entry &Entry : fs::directory_iterator(Installed, EC)) {
    std::error_code FileEC;
    if (!Entry.is_regular_file(FileEC))
      continue;
    const fs::path To = Making / Entry.path().filename();
    // An install's files are read-only to all; the user's copy is theirs to change.
    if (fs::copy_file(Entry.path(), To, FileEC))
      fs::permissions(To, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::add, FileEC);
    if (FileEC) {
      Whole = false;
      break;
    }
  }
  if (Whole && !EC) {
    fs::rename(Making, Copy, EC);
    if (!EC)
      return Copy.string();
  }
  fs::remove_all(Making, EC);
  // Another run may have made the copy meanwhile.
  return fs::exists(Copy, EC) ? Copy.string() : Installed;
}

std::string LooseRecoveryFolder() {
  const QString Data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
  if (Data.isEmpty())
    return {};
  return (fs::path(Data.toStdString()) / "recovery").string();
}

std::string ConfigFolder() {
  if (const char *Dir = std::getenv("OMBREX_IDE_CONFIG"); Dir && *Dir)
    return Dir;
  // $XDG_CONFIG_HOME, else ~/.config.
  const QString Config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
  if (Config.isEmpty())
    return {};
  return (fs::path(Config.toStdString()) / "ombrex-ide").string();
}

void KeepQtSettingsInConfigFolder() {
  const QString Folder = QString::fromStdString(ConfigFolder());
  if (Folder.isEmpty())
    return;
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, Folder);
  QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, Folder);
}

} // namespace ide
