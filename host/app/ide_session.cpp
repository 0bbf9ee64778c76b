#include "ide_session.h"

#include "ide_install.h"
#include "ide_ledger.h"

#include "vcl_application.h"
#include "vcl_win32.h"

#include <algorithm>
#include <filesystem>

namespace ide {

namespace {

// A question the model asks the user, answered by a box's Yes, No or Cancel
// (or by closing it, which is Cancel).
template <typename TAnswer> struct TAnswers { TAnswer Yes, No, Cancel; };
template <typename TAnswer>
TAnswer AskYesNoCancel(const std::string &Text, const std::string &Caption,
                       const TAnswers<TAnswer> &Answers) {
  switch (vcl::Application->MessageBox(Text, Caption, MB_YESNOCANCEL | MB_ICONEXCLAMATION)) {
  case IDYES:
    return Answers.Yes;
  case IDNO:
    return Answers.No;
  default:
    return Answers.Cancel;
  }
}

} // namespace

TIdeSession::TIdeSession()
    : Window(std::make_unique<TMainWindow>(Model)),
      Packages(std::make_unique<TPackageLoader>(&ServicesProxy, &Api)) {
  Api.PackageOf = [this](const void *Address) {
    const TLoadedPackage *Found = Packages ? Packages->PackageAt(Address) : nullptr;
    return Found ? Found->Owner : nullptr;
  };
  Api.Notifiers.Message = [this](const std::string &Line) { Model.Message(Line); };
  Services.SetMenuBar(Window->menuBar());
  Window->SetApiLayer(&Api);
  Window->InstallPackage = [this](const std::string &Path) {
    std::string Message;
    return LoadPackage(Path, Message) == TLoadOutcome::Loaded;
  };
  Window->RemovePackage = [this](const std::string &Path) { return UnloadPackage(Path); };
  Window->LoadedPackages = [this] {
    std::vector<std::string> Files;
    for (const TLoadedPackage &Package : Packages->Packages())
      Files.push_back(Package.Resolved);
    return Files;
  };
  Model.AskAboutDiskChange = [](const TBuffer &Buffer) {
    const std::string Name = std::filesystem::path(Buffer.FileName).filename().string();
    return AskYesNoCancel(
        Name + " was changed on disk by someone else, and has unsaved changes here.\n\nYes: "
               "read it again (your changes go)\nNo: keep yours and write over it\nCancel: "
               "neither for now",
        "File changed on disk",
        TAnswers<TIdeModel::TDiskAnswer>{TIdeModel::TDiskAnswer::Reload, TIdeModel::TDiskAnswer::Overwrite,
                                         TIdeModel::TDiskAnswer::Cancel});
  };
  Model.AskAboutRecovery = [](const std::vector<std::string> &Files, TIdeModel::TRecoveryOf Whose) {
    std::string Names;
    for (const std::string &File : Files)
      Names += (Names.empty() ? "" : ", ") + File;
    const std::string Kept =
        Whose == TIdeModel::TRecoveryOf::Project
            ? "The IDE did not close the last time this project was open. Unsaved changes of " + Names +
                  " were kept."
            : "The IDE did not close the last time it ran. Unsaved changes of " + Names +
                  ", outside any project, were kept.";
    return AskYesNoCancel(Kept + "\n\nYes: restore them (they show as unsaved changes)\nNo: discard "
                                 "them\nCancel: neither for now (they are offered again the next time)",
                          "Recover unsaved changes",
                          TAnswers<TIdeModel::TRecoveryAnswer>{TIdeModel::TRecoveryAnswer::Restore,
                                                               TIdeModel::TRecoveryAnswer::Discard,
                                                               TIdeModel::TRecoveryAnswer::Keep});
  };
  // Files of no project have theirs in the user's data folder.
  if (const std::string Loose = LooseRecoveryFolder(); !Loose.empty())
    Model.KeepLooseRecoveryIn(Loose);
  Model.LoadDefaultDesktop();
}

TIdeSession::~TIdeSession() {
  // Leaving takes the window off the screen first, as closing it does: its
  // tabs then go without a layout of the bar at each one.
  if (Window)
    Window->hide();
  // Leaving closes the project as the user would, so that its desktop is
  // saved and the notifiers hear of it; unsaved changes keep it from closing
  // (the main window asked about them already).
  if (Model.Project() && !Model.ResourcesModified() &&
      std::none_of(Model.Buffers().begin(), Model.Buffers().end(),
                   [](const auto &Buffer) { return Buffer->Modified; }))
    Model.CloseProject();
  Model.SaveDefaultDesktop();
  // Forms the add-ins left with the application go before the experts and
  // the services they point at.
  if (vcl::Application)
    vcl::Application->DestroyOwnedForms();
  Packages.reset();
  // What a package left registered would be called after its code is done with.
  Api.Notifiers.Message = nullptr;
  Api.PackageOf = nullptr;
  Api.Notifiers.ReportStillRegistered("", "when the IDE was left");
  Model.AskAboutDiskChange = nullptr;
  Model.AskAboutRecovery = nullptr;
  if (ota::ToolServices == &ServicesProxy)
    ota::ToolServices = nullptr;
  Window.reset();
}

TLoadOutcome TIdeSession::LoadPackage(const std::string &Path, std::string &Message,
                                      const std::string &LoadFrom) {
  const std::size_t Before = Packages->Packages().size();
  const TLoadOutcome Outcome = Packages->Load(Path, Message, LoadFrom);
  if (Outcome != TLoadOutcome::Loaded) {
    Model.Message(Message);
    // One whose Register failed is not kept: what it was handed until then
    // goes as a removed package's does. One that never ran holds nothing.
    if (Outcome == TLoadOutcome::Failed)
      for (const std::string &Line :
           TLedger::Instance().TakeBackHeldBy(ResolvedPackagePath(Path), "when its Register failed"))
        Model.Message(Line);
    return Outcome;
  }
  for (std::size_t I = Before; I < Packages->Packages().size(); ++I)
    for (ota::TIExpert *Expert : Packages->Packages()[I].Experts)
      Window->AddExpertItem(Expert);
  Model.Message("Loaded package " + Path);
  return Outcome;
}

bool TIdeSession::UnloadPackage(const std::string &Path) {
  const TLoadedPackage *Found = Packages->Find(Path);
  const std::string Resolved = Found ? Found->Resolved : std::string();
  std::vector<ota::TIExpert *> Gone;
  if (!Packages->Unload(Path, Gone)) {
    Model.Message("Remove Package: " + Path + " is not installed");
    return false;
  }
  Window->RemoveExpertItems(Gone);
  for (ota::TIExpert *Expert : Gone)
    Expert->Release();
  Api.Notifiers.ReportStillRegistered(Resolved, "when its package was removed");
  // What it still holds would otherwise keep the IDE's objects alive for
  // code that is done with; a late call on one is a fault, never a crash.
  for (const std::string &Line : TLedger::Instance().TakeBackHeldBy(Resolved, "when it was removed"))
    Model.Message(Line);
  Model.Message("Removed package " + Path);
  return true;
}

TLoadOutcome TIdeSession::ReloadPackage(const std::string &Path, const std::string &LoadFrom,
                                        std::string &Message) {
  // One that did not load before (a build that failed) has nothing to remove.
  if (Packages->Find(Path) && UnloadPackage(Path))
    Model.FileNotify(ota::fnPackageUninstalled, Path);
  const TLoadOutcome Outcome = LoadPackage(Path, Message, LoadFrom);
  if (Outcome != TLoadOutcome::Loaded)
    return Outcome;
  Model.FileNotify(ota::fnPackageInstalled, Path);
  Model.Message("Reloaded package " + Path + ", rebuilt");
  return Outcome;
}

} // namespace ide
