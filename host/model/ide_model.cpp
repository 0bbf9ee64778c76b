// The model's core: names as typed, the message pane, notifications and the
// project's resources.
#include "ide_model.h"

#include "ide_names.h"
#include "ide_recovery.h"
#include "ide_resfile.h"

#include <QFileSystemWatcher>
#include <QTimer>

#include <filesystem>

namespace ide {

namespace fs = std::filesystem;

TIdeModel::TIdeModel() : FRecoveryTimer(std::make_unique<QTimer>()) {
  FRecoveryTimer->setSingleShot(true);
  connect(FRecoveryTimer.get(), &QTimer::timeout, this, [this] { KeepRecoveryCopies(); });
  // Whatever saves a buffer or throws its changes away tells the views so;
  // the copies follow the same news.
  connect(this, &TIdeModel::BuffersChanged, this, [this] { DropStaleRecoveryCopies(); });
  // A file added to the project or taken out of it has its copy moved.
  connect(this, &TIdeModel::ProjectChanged, this, [this] { RecoveryChange(); });
}

TIdeModel::~TIdeModel() = default;

std::string TIdeModel::Resolve(const std::string &Name) const {
  if (Name.empty())
    return {};
  const fs::path Path(Name);
  if (Path.is_absolute())
    return CleanPath(Name);
  if (!FProject)
    return CleanPath(Name);
  // The project's folder wins unless only the current folder has the file.
  const std::string InProject = CleanPath((fs::path(FProject->Folder) / Path).string());
  const std::string InCurrent = CleanPath(Name);
  if (!Exists(InProject) && Exists(InCurrent))
    return InCurrent;
  return InProject;
}

void TIdeModel::Message(const std::string &Text) {
  FMessages.push_back(Text);
  emit MessageAdded(QString::fromStdString(Text));
}

// --- notifications -------------------------------------------------------------

bool TIdeModel::FileNotify(ota::TFileNotification Code, const std::string &FileName) {
  bool Cancel = false;
  AddInNotifiers.ForEach(
      [&](ota::TIAddInNotifier *Notifier) { Notifier->FileNotify(Code, FileName, Cancel); });
  return !Cancel;
}

void TIdeModel::EventNotify(ota::TEventNotification Code, bool Flag) {
  AddInNotifiers.ForEach([&](ota::TIAddInNotifier *Notifier) {
    // Each notifier sees the IDE's own value, whatever an earlier one did.
    bool Value = Flag;
    Notifier->EventNotify(Code, Value);
  });
}

void TIdeModel::NotifyModule(TModule &Module, ota::TNotifyCode Code) {
  Module.Notifiers.ForEach([Code](ota::TIModuleNotifier *Notifier) { Notifier->Notify(Code); });
}

std::shared_ptr<TModule> TIdeModel::WatcherOf(const std::string &FileName) const {
  const fs::path Path(FileName);
  std::string Source = FileName;
  if (Path.extension() == ".dfm" || Path.extension() == ".h")
    Source = fs::path(FileName).replace_extension(".cpp").string();
  if (FProject && FResources && FileName == FResources->Path())
    Source = FProject->MainSource;
  auto It = FModules.find(Source);
  return It == FModules.end() ? nullptr : It->second;
}

void TIdeModel::NotifyFile(const std::string &FileName, ota::TNotifyCode Code) {
  // Kept alive through the calls: a notifier may close it.
  const std::shared_ptr<TModule> Module = WatcherOf(FileName);
  if (!Module)
    return;
  const bool IsForm = fs::path(FileName).extension() == ".dfm";
  NotifyModule(*Module,
               IsForm && Code == ota::ncEditorModified ? ota::TNotifyCode(ota::ncFormModified) : Code);
}

TProjectResources *TIdeModel::Resources() {
  if (!FProject)
    return nullptr;
  if (FResources)
    return FResources.get();
  // A project without a resource file gets one beside its main source.
  const std::string Path = FProject->ResourceFile.empty()
                               ? fs::path(FProject->MainSource).replace_extension(".res").string()
                               : FProject->ResourceFile;
  std::string Error;
  FResources = TProjectResources::Open(Path, Error);
  if (!FResources) {
    // Asked again, the file is read again: the user may have mended it.
    Message("GetProjectResource: " + Error);
    return nullptr;
  }
  FResources->SetChangeListener([this] {
    if (auto It = FModules.find(FProject->MainSource); It != FModules.end()) {
      std::shared_ptr<TModule> Module = It->second;
      NotifyModule(*Module, ota::ncProjResModified);
    }
  });
  return FResources.get();
}

} // namespace ide
