// Opening and closing the project.
#include "ide_model.h"

#include "ide_files.h"
#include "ide_names.h"
#include "ide_resfile.h"

#include <filesystem>
#include <map>
#include <set>

namespace ide {

namespace fs = std::filesystem;

// The new project is loaded and announced before the current one is closed, so a failed load or a
// notifier's refusal returns with the open project as it was. With OpenFiles false the project
// still becomes current and fnProjectOpened is still sent; only the main source and the desktop
// are left alone.
bool TIdeModel::OpenProject(const std::string &Name, bool OpenFiles) {
  const char *Op = OpenFiles ? "OpenProject" : "OpenProjectInfo";
  std::string Error;
  std::optional<TProject> P = TProject::Load(Resolve(Name), Error);
  if (!P) {
    Message(std::string(Op) + ": " + Error);
    return false;
  }
  if (!FileNotify(ota::fnProjectOpening, P->MainSource)) {
    Message(std::string(Op) + ": opening " + P->MainSource + " was cancelled");
    return false;
  }
  if (FProject && !CloseProject()) {
    Message(std::string(Op) + ": " + FProject->Name + " stays open");
    return false;
  }
  // P holds a moved-from project after this, so the lines below read FProject.
  FProject = std::move(P);
  emit ProjectChanged();
  Message(std::string(Op) + ": opened " + FProject->MainSource);
  RemoveLeftovers(Op);
  if (OpenFiles) {
    OpenFile(FProject->MainSource);
    LoadDesktop(ProjectDesktopFile(), ota::fnProjectDesktopLoad);
  }
  FileNotify(ota::fnProjectOpened, FProject->MainSource);
  return true;
}

void TIdeModel::RemoveLeftovers(const std::string &Op) {
  // In the project's folder every leftover is the IDE's; in a folder a link
  // leads to, only those of the project's own files.
  std::vector<std::string> Removed = RemoveSaveLeftovers(FProject->Folder);
  // ResourceFile may be empty here; the loop below drops it by its F.empty() test.
  std::vector<std::string> Files{FProject->ResourceFile, ProjectDesktopFile()};
  for (const TProjectUnit &U : FProject->Units)
    for (const std::string &F : {U.FileName, TProject::HeaderFileOf(U), TProject::FormFileOf(U)})
      Files.push_back(F);
  // Only links lead elsewhere: the folder is read once for them, so a project
  // of many units costs no look-up per file.
  std::set<std::string> LinksHere;
  const std::vector<TFolderEntry> Entries = ReadFolder(FProject->Folder);
  // An empty listing counts as not knowing, as does one Unknown entry; each file then goes through
  // LinkTarget.
  bool KnowsLinks = !Entries.empty();
  for (const TFolderEntry &E : Entries) {
    if (E.Kind == TFolderEntry::Link)
      LinksHere.insert(E.Name);
    else if (E.Kind == TFolderEntry::Unknown)
      KnowsLinks = false;
  }
  // The closing slash keeps sibling folders apart: with /w/app the prefix is /w/app/, so
  // /w/app2/u.cpp does not match, and /w/app/sub/u.cpp fails the second test below for its further
  // slash.
  const std::string Prefix = FProject->Folder.ends_with('/') ? FProject->Folder : FProject->Folder + "/";
  // Grouped by the folder a link leads to, so each such folder is swept once with all its names.
  std::map<std::string, std::vector<std::string>> Elsewhere;
  for (const std::string &F : Files) {
    const bool Here = F.starts_with(Prefix) && F.find('/', Prefix.size()) == std::string::npos;
    if (KnowsLinks && Here && !LinksHere.count(F.substr(Prefix.size())))
      continue;
    const fs::path Target = LinkTarget(F);
    if (!F.empty() && !Target.empty() && Target.parent_path() != fs::path(FProject->Folder))
      Elsewhere[Target.parent_path().string()].push_back(Target.filename().string());
  }
  for (const auto &[Folder, Names] : Elsewhere)
    for (std::string &R : RemoveSaveLeftovers(Folder, &Names))
      Removed.push_back(std::move(R));
  for (const std::string &R : Removed)
    Message(Op + ": removed " + R + ", left by a save that did not finish");
}

// Units outside the project's folder are matched by exact path text. Without an open project
// nothing belongs, so CloseProject must keep FProject until its last use of this.
bool TIdeModel::BelongsToProject(const std::string &File) const {
  if (!FProject)
    return false;
  if (SameFolder(File, FProject->Folder))
    return true;
  for (const TProjectUnit &U : FProject->Units)
    if (File == U.FileName || File == TProject::HeaderFileOf(U) || File == TProject::FormFileOf(U))
      return true;
  return false;
}

bool TIdeModel::CloseProject() {
  if (!FProject) {
    Message("CloseProject: no project is open");
    return false;
  }
  // Mine asks for the open files anew at each call, since the notifiers called below may open or
  // close some.
  auto Mine = [this] { return OpenFilesOf([this](const std::string &F) { return BelongsToProject(F); }); };
  // A modified file or resource keeps the project open rather than lose the change.
  auto Unsaved = [&] {
    if (AnyUnsaved(Mine(), "CloseProject"))
      return true;
    if (FResources && FResources->Modified()) {
      Message("CloseProject: the project's resources have unsaved changes; save the project first");
      return true;
    }
    return false;
  };
  if (Unsaved())
    return false;
  // A copy, because a notifier may reset FProject while the name is still in use.
  const std::string Main = FProject->MainSource;
  SaveDesktop(ProjectDesktopFile(), ota::fnProjectDesktopSave);
  FileNotify(ota::fnProjectClosing, Main);
  for (const std::string &F : Mine())
    FileNotify(ota::fnFileClosing, F);
  // A notifier may have changed files meanwhile (or closed the project).
  if (!FProject || Unsaved())
    return false;
  // The names are gathered first, so FModules is not being walked while DeleteModule runs.
  std::vector<std::string> Modules;
  for (const auto &[File, M] : FModules)
    if (BelongsToProject(File))
      Modules.push_back(File);
  for (const std::string &F : Modules)
    DeleteModule(F);
  // Each buffer is looked up again by name, and one that is already gone is passed over.
  for (const std::string &F : Mine())
    if (TBuffer *B = FindBuffer(F))
      DropBuffer(B);
  FResources.reset();
  Message("CloseProject: closed " + FProject->Name);
  // Reset only after the modules and buffers are dropped and the message has read the name; the
  // signals follow, so listeners find no project.
  FProject.reset();
  emit BuffersChanged();
  emit ProjectChanged();
  return true;
}

} // namespace ide
