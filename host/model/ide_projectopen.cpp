// Opening and closing the project.
#include "ide_model.h"

#include "ide_files.h"
#include "ide_names.h"
#include "ide_recovery.h"
#include "ide_resfile.h"

#include <filesystem>
#include <map>

namespace ide {

namespace fs = std::filesystem;

bool TIdeModel::OpenProject(const std::string &Name, bool OpenFiles, TProjectRead *ReadAhead) {
  const char *Op = OpenFiles ? "OpenProject" : "OpenProjectInfo";
  const std::string Path = Resolve(Name);
  TProjectRead Read = ReadAhead && ReadAhead->Path == Path ? std::move(*ReadAhead) : ReadProject(Path);
  std::optional<TProject> &Project = Read.Project;
  if (!Project) {
    Message(std::string(Op) + ": " + Read.Error);
    return false;
  }
  if (!FileNotify(ota::fnProjectOpening, Project->MainSource)) {
    Message(std::string(Op) + ": opening " + Project->MainSource + " was cancelled");
    return false;
  }
  if (FProject && !CloseProject()) {
    Message(std::string(Op) + ": " + FProject->Name + " stays open");
    return false;
  }
  FProject = std::move(Project);
  emit ProjectChanged();
  Message(std::string(Op) + ": opened " + FProject->MainSource);
  RemoveLeftovers(Op, Read.Listing);
  FRecovery = {TRecoveryCopies::OfProject(FProject->Folder), false};
  if (OpenFiles) {
    OpenFile(FProject->MainSource);
    LoadDesktop(ProjectDesktopFile(), ota::fnProjectDesktopLoad);
    OfferRecovery(Op, FRecovery, TRecoveryOf::Project);
  }
  // An open file with unsaved changes that is one of this project's has its
  // copy kept with the project's from now on.
  RecoveryChange();
  FileNotify(ota::fnProjectOpened, FProject->MainSource);
  return true;
}

void TIdeModel::RemoveLeftovers(const std::string &Op, const TFolderListing &Listing) {
  // In the project's folder every leftover is the IDE's; in a folder a link
  // leads to, only those of the project's own files.
  const std::string &Folder = FProject->Folder;
  std::vector<std::string> Removed = RemoveSaveLeftovers(Folder, Listing);
  std::map<std::string, std::vector<std::string>> Elsewhere;
  const auto Follow = [&](const std::string &File) {
    const fs::path Target = ResolvedPath(File);
    if (!File.empty() && !Target.empty() && Target.parent_path() != fs::path(Folder))
      Elsewhere[Target.parent_path().string()].push_back(Target.filename().string());
  };
  const std::string Prefix = Folder.ends_with('/') ? Folder : Folder + "/";
  const auto Here = [&Prefix](const std::string &File) {
    return File.starts_with(Prefix) && File.find('/', Prefix.size()) == std::string::npos;
  };
  const std::string Desktop = ProjectDesktopFile();
  // Only links lead elsewhere. Where the listing says which entries are
  // links, the files in the folder are found through those few, and a
  // project of many units costs no name and no look-up per file.
  const bool KnowsLinks = Listing.KnowsKinds();
  TUnitFiles Units(*FProject);
  if (KnowsLinks)
    for (const TFolderEntry &Entry : Listing.Entries()) {
      if (Entry.Kind != TFolderEntry::Link)
        continue;
      const std::string File = Prefix + std::string(Entry.Name);
      if (File == FProject->ResourceFile || File == Desktop || Units.Has(File))
        Follow(File);
    }
  const auto Outside = [&](const std::string &File) {
    if (!KnowsLinks || !Here(File))
      Follow(File);
  };
  Outside(FProject->ResourceFile);
  Outside(Desktop);
  for (const TProjectUnit &Unit : FProject->Units)
    if (!KnowsLinks || !Here(Unit.FileName))
      for (const std::string &File :
           {Unit.FileName, TProject::HeaderFileOf(Unit), TProject::FormFileOf(Unit)})
        Follow(File);
  for (const auto &[Where, Names] : Elsewhere)
    for (std::string &Gone : RemoveSaveLeftovers(Where, TFolderListing::Read(Where), &Names))
      Removed.push_back(std::move(Gone));
  for (const std::string &Gone : Removed)
    Message(Op + ": removed " + Gone + ", left by a save that did not finish");
}

bool TIdeModel::BelongsToProject(const std::string &File, TUnitFiles &Units) const {
  return FProject && (SameFolder(File, FProject->Folder) || Units.Has(File));
}

bool TIdeModel::CloseProject() {
  if (!FProject) {
    Message("CloseProject: no project is open");
    return false;
  }
  // Asked anew each time: a notifier may change the units in between.
  auto Mine = [this] {
    TUnitFiles Units(*FProject);
    return OpenFilesOf([&](const std::string &File) { return BelongsToProject(File, Units); });
  };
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
  const std::string Main = FProject->MainSource;
  SaveDesktop(ProjectDesktopFile(), ota::fnProjectDesktopSave);
  FileNotify(ota::fnProjectClosing, Main);
  for (const std::string &File : Mine())
    FileNotify(ota::fnFileClosing, File);
  // A notifier may have changed files meanwhile (or closed the project).
  if (!FProject || Unsaved())
    return false;
  std::vector<std::string> Modules;
  TUnitFiles Units(*FProject);
  for (const auto &[File, Module] : FModules)
    if (BelongsToProject(File, Units))
      Modules.push_back(File);
  for (const std::string &File : Modules)
    DeleteModule(File);
  TUnitFiles Left(*FProject);
  DropBuffers([&](const TBuffer &Buffer) { return BelongsToProject(Buffer.FileName, Left); });
  FResources.reset();
  // Closed with nothing unsaved: nothing of the project's is left to
  // recover, once a modified file that stays open (one in a subfolder) has
  // its copy with the loose files'.
  const std::unique_ptr<TRecoveryCopies> Closing = std::move(FRecovery.Copies);
  FRecovery = {};
  const std::string Closed = FProject->Name;
  FProject.reset();
  KeepRecoveryCopies();
  Closing->DropAll();
  Message("CloseProject: closed " + Closed);
  emit BuffersChanged();
  emit ProjectChanged();
  return true;
}

} // namespace ide
