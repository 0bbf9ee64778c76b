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
  std::optional<TProject> &P = Read.Project;
  if (!P) {
    Message(std::string(Op) + ": " + Read.Error);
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
  FProject = std::move(P);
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
  const auto Follow = [&](const std::string &F) {
    const fs::path Target = ResolvedPath(F);
    if (!F.empty() && !Target.empty() && Target.parent_path() != fs::path(Folder))
      Elsewhere[Target.parent_path().string()].push_back(Target.filename().string());
  };
  const std::string Prefix = Folder.ends_with('/') ? Folder : Folder + "/";
  const auto Here = [&Prefix](const std::string &F) {
    return F.starts_with(Prefix) && F.find('/', Prefix.size()) == std::string::npos;
  };
  const std::string Desktop = ProjectDesktopFile();
  // Only links lead elsewhere. Where the listing says which entries are
  // links, the files in the folder are found through those few, and a
  // project of many units costs no name and no look-up per file.
  const bool KnowsLinks = Listing.KnowsKinds();
  TUnitFiles Units(*FProject);
  if (KnowsLinks)
    for (const TFolderEntry &E : Listing.Entries()) {
      if (E.Kind != TFolderEntry::Link)
        continue;
      const std::string F = Prefix + std::string(E.Name);
      if (F == FProject->ResourceFile || F == Desktop || Units.Has(F))
        Follow(F);
    }
  const auto Outside = [&](const std::string &F) {
    if (!KnowsLinks || !Here(F))
      Follow(F);
  };
  Outside(FProject->ResourceFile);
  Outside(Desktop);
  for (const TProjectUnit &U : FProject->Units)
    if (!KnowsLinks || !Here(U.FileName))
      for (const std::string &F : {U.FileName, TProject::HeaderFileOf(U), TProject::FormFileOf(U)})
        Follow(F);
  for (const auto &[Where, Names] : Elsewhere)
    for (std::string &R : RemoveSaveLeftovers(Where, TFolderListing::Read(Where), &Names))
      Removed.push_back(std::move(R));
  for (const std::string &R : Removed)
    Message(Op + ": removed " + R + ", left by a save that did not finish");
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
    return OpenFilesOf([&](const std::string &F) { return BelongsToProject(F, Units); });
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
  for (const std::string &F : Mine())
    FileNotify(ota::fnFileClosing, F);
  // A notifier may have changed files meanwhile (or closed the project).
  if (!FProject || Unsaved())
    return false;
  std::vector<std::string> Modules;
  TUnitFiles Units(*FProject);
  for (const auto &[File, M] : FModules)
    if (BelongsToProject(File, Units))
      Modules.push_back(File);
  for (const std::string &F : Modules)
    DeleteModule(F);
  TUnitFiles Left(*FProject);
  DropBuffers([&](const TBuffer &B) { return BelongsToProject(B.FileName, Left); });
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
