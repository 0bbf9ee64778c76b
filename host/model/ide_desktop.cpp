// Desktops: the IDE's own and the project's, the open files and the front tab.
// A project's desktop names its files relative to the project's folder, so a
// copy of the project opens its own; the IDE's own desktop holds only files
// that belong to no project.
#include "ide_model.h"

#include "ide_desktopfile.h"
#include "ide_files.h"
#include "ide_folders.h"
#include "ide_install.h"
#include "ide_names.h"

#include <filesystem>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace ide {

namespace fs = std::filesystem;

namespace {

bool IsProjectDesktop(ota::TFileNotification Code) {
  return Code == ota::fnProjectDesktopLoad || Code == ota::fnProjectDesktopSave;
}

} // namespace

std::string TIdeModel::DefaultDesktopFile() const {
  const std::string Config = ConfigFolder();
  if (Config.empty())
    return {};
  return (fs::path(Config) / "default.dsk").string();
}

std::string TIdeModel::ProjectDesktopFile() const {
  if (!FProject)
    return {};
  return fs::path(FProject->MainSource).replace_extension(".dsk").string();
}

void TIdeModel::LoadDefaultDesktop() { LoadDesktop(DefaultDesktopFile(), ota::fnDefaultDesktopLoad); }
void TIdeModel::SaveDefaultDesktop() { SaveDesktop(DefaultDesktopFile(), ota::fnDefaultDesktopSave); }

std::string TIdeModel::ProjectFolderOf(const std::string &File) const {
  for (fs::path Dir = fs::path(File).parent_path(); !Dir.empty(); Dir = Dir.parent_path()) {
    if (FProject && Dir == fs::path(FProject->Folder))
      return FProject->Folder;
    if (!TProject::FindMainSource(Dir.string()).empty())
      return Dir.string();
    if (Dir == Dir.root_path())
      break;
  }
  return {};
}

std::string TIdeModel::RealPathOf(const std::string &Path) const {
  return FPassPaths ? FPassPaths->Resolve(Path) : ResolvedPath(Path);
}

TIdeModel::TDesktopScope TIdeModel::DesktopScope(ota::TFileNotification Code) const {
  TDesktopScope Scope;
  Scope.ForProject = IsProjectDesktop(Code);
  if (Scope.ForProject && FProject)
    Scope.RealFolder = RealPathOf(FProject->Folder);
  return Scope;
}

std::string TIdeModel::DesktopEntry(const std::string &File, const TDesktopScope &Scope) const {
  if (Scope.ForProject) {
    const std::string Rel = fs::path(File).lexically_relative(FProject->Folder).generic_string();
    if (Rel.empty() || Rel.rfind("..", 0) == 0 || !ResolvedLiesInside(RealPathOf(File), Scope.RealFolder))
      return {};
    return Rel;
  }
  return ProjectFolderOf(File).empty() ? File : std::string();
}

std::string TIdeModel::DesktopPath(const std::string &Entry, const TDesktopScope &Scope,
                                   std::string &Why) const {
  if (Entry.empty()) {
    Why = "no file name";
    return {};
  }
  std::string Path = Entry;
  const bool ForProject = Scope.ForProject;
  if (ForProject) {
    Path = CleanPath((fs::path(FProject->Folder) / Entry).string());
    if (!ResolvedLiesInside(RealPathOf(Path), Scope.RealFolder)) {
      Why = "it lies outside the project's folder";
      return {};
    }
  } else if (!fs::path(Entry).is_absolute()) {
    Why = "not a full path";
    return {};
  }
  std::error_code EC;
  if (!fs::is_regular_file(Path, EC)) {
    Why = "no such file";
    return {};
  }
  if (!ForProject) {
    const std::string Owner = ProjectFolderOf(Path);
    if (!Owner.empty() && (!FProject || Owner != FProject->Folder)) {
      Why = "a file of the project in " + Owner;
      return {};
    }
  }
  return Path;
}

void TIdeModel::LoadDesktop(const std::string &File, ota::TFileNotification Code) {
  if (File.empty())
    return;
  std::string Text, Error;
  if (!ReadWholeFile(File, Text, Error, nullptr, DesktopSizeLimit)) {
    // No desktop yet: nothing to restore. One that cannot be read is said.
    if (Exists(File))
      Message("Desktop " + FileOnly(File) + " not read: " + Error);
    return;
  }
  FileNotify(Code, File);
  // The desktop's files are looked up in one go: their folders once.
  TPathResolver Paths;
  std::optional<TPathPass> Pass(std::in_place, *this, Paths);
  const TDesktopScope Scope = DesktopScope(Code);
  const TDesktop Desktop = ParseDesktop(Text);
  // The files come back in their tabs; only the front one is brought forward.
  std::string Last;
  const bool Loading = std::exchange(FLoadingDesktop, true);
  // A desktop may name many files that are gone: they are told of a few by
  // name, and the rest by their count, for each reason.
  constexpr std::size_t Named = 3;
  struct TSkipped {
    std::size_t Count = 0;
    std::vector<std::string> First;
  };
  std::map<std::string, TSkipped> Skipped;
  for (const std::string &Entry : Desktop.Files) {
    std::string Why;
    const std::string Path = DesktopPath(Entry, Scope, Why);
    if (Path.empty()) {
      TSkipped &Group = Skipped[Why];
      if (++Group.Count <= Named)
        Group.First.push_back(Entry);
      continue;
    }
    if (TBuffer *Buffer = nullptr; OpenBuffer(Path, false, Buffer) && Buffer) {
      Buffer->Visible = true;
      Last = Path;
    }
  }
  FLoadingDesktop = Loading;
  if (!FLoadingDesktop)
    WatchOpenedSoon();
  for (const auto &[Why, Group] : Skipped) {
    if (Group.Count <= Named) {
      for (const std::string &Entry : Group.First)
        Message("Desktop " + FileOnly(File) + ": " + Entry + " skipped: " + Why);
      continue;
    }
    std::string Some;
    for (const std::string &Entry : Group.First)
      Some += (Some.empty() ? "" : ", ") + Entry;
    Message("Desktop " + FileOnly(File) + ": " + std::to_string(Group.Count) + " entries skipped: " + Why +
            " (" + Some + ", ...)");
  }
  std::string Why;
  TBuffer *Front = FindBuffer(DesktopPath(Desktop.Front, Scope, Why));
  if (!Front)
    Front = FindBuffer(Last);
  Pass.reset();
  if (Front)
    Select(*Front);
  emit BuffersChanged();
}

bool TIdeModel::SaveDesktop(const std::string &File, ota::TFileNotification Code) {
  if (File.empty())
    return false;
  FileNotify(Code, File);
  TPathResolver Paths;
  std::optional<TPathPass> Pass(std::in_place, *this, Paths);
  const TDesktopScope Scope = DesktopScope(Code);
  TDesktop Current;
  for (TBuffer *Buffer : VisibleBuffers())
    if (std::string Entry = DesktopEntry(Buffer->FileName, Scope); !Entry.empty())
      Current.Files.push_back(std::move(Entry));
  if (FFront)
    Current.Front = DesktopEntry(FFront->FileName, Scope);
  Pass.reset();
  const std::string Text = DesktopText(Current);
  // A desktop that says this already stays as it is: leaving then costs no
  // write and no wait for the disk.
  std::string Error, Before;
  if (ReadWholeFile(File, Before, Error, nullptr, DesktopSizeLimit) && Before == Text)
    return true;
  std::error_code EC;
  fs::create_directories(fs::path(File).parent_path(), EC);
  TFileWrite Desktop{File, Text};
  // The IDE's own file: a link or a special file in its place is someone
  // else's, and is never written through.
  Desktop.OwnFileOnly = true;
  if (!WriteFilesWhole({Desktop}, Error)) {
    Message("Desktop not saved: " + Error);
    return false;
  }
  return true;
}

} // namespace ide
