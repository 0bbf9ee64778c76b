// The modules handed out over units and open files: finding, closing and
// showing them.
#include "ide_model.h"

#include "ide_files.h"
#include "ide_names.h"

#include <algorithm>
#include <filesystem>

namespace ide {

namespace fs = std::filesystem;

// --- modules ---------------------------------------------------------------------

std::shared_ptr<TModule> TIdeModel::ModuleFor(const std::string &FileName, const char *Operation) {
  const std::string Path = Resolve(FileName);
  std::string Source;
  // A unit's header and form file lead to its source, so /p/Unit1.h and /p/Unit1.cpp get one
  // shared module. The loop does not stop at a match, so the last matching unit wins.
  if (FProject)
    for (const TProjectUnit &Unit : FProject->Units)
      if (Unit.FileName == Path || TProject::IsHeaderFileOf(Unit, Path) ||
          (!Unit.FormName.empty() && TProject::IsFormFileOf(Unit, Path)))
        Source = Unit.FileName;
  // Outside the project a file needs an open buffer and is keyed by its own path, so a loose
  // header gets a module apart from its source's.
  if (Source.empty() && FindBuffer(Path))
    Source = Path;
  if (Source.empty()) {
    Message(std::string(Operation) + ": " +
            (FileName.empty() ? std::string("no file name given")
                              : FileName + " is neither a unit of the project nor open"));
    return nullptr;
  }
  // The look-up makes an empty slot on the first request; later requests get the same object until
  // DeleteModule erases the entry.
  auto &Slot = FModules[Source];
  if (!Slot) {
    Slot = std::make_shared<TModule>();
    Slot->FileName = Source;
  }
  return Slot;
}

std::shared_ptr<TModule> TIdeModel::ModuleForForm(const std::string &FormName) {
  // An empty name must not reach the loop: units without a form have an empty FormName and would
  // match it.
  if (FProject && !FormName.empty())
    for (const TProjectUnit &Unit : FProject->Units)
      if (Unit.FormName == FormName)
        return ModuleFor(Unit.FileName, "GetFormModuleInterface");
  Message("GetFormModuleInterface: " +
          (FormName.empty() ? std::string("no form name given") : "no form " + FormName + " in the project"));
  return nullptr;
}

// The result points into the project's Units, so it must not be kept once they change or the
// project closes.
const TProjectUnit *TIdeModel::UnitOf(const TModule &Module) const {
  if (FProject)
    for (const TProjectUnit &Unit : FProject->Units)
      if (Unit.FileName == Module.FileName)
        return &Unit;
  return nullptr;
}

bool TIdeModel::IsProjectModule(const TModule &Module) const {
  return FProject && Module.FileName == FProject->MainSource;
}

std::string TIdeModel::FormFileOf(const TModule &Module) const {
  if (const TProjectUnit *Unit = UnitOf(Module))
    return Unit->FormName.empty() ? std::string() : TProject::FormFileOf(*Unit);
  if (IsProjectModule(Module))
    return {};
  // A loose file has a form only if the .dfm is open or on disk; for a unit the name is given
  // without that check.
  const std::string Beside = fs::path(Module.FileName).replace_extension(".dfm").string();
  return FindBuffer(Beside) || Exists(Beside) ? Beside : std::string();
}

void TIdeModel::DeleteModule(const std::string &FileName) {
  auto It = FModules.find(FileName);
  if (It == FModules.end())
    return;
  // This copy keeps the module alive through the notification, after the map has let go of it.
  std::shared_ptr<TModule> Module = It->second;
  FModules.erase(It);
  Module->Deleted = true;
  NotifyModule(*Module, ota::ncModuleDeleted);
}

bool TIdeModel::CloseModule(TModule &Module) {
  if (IsProjectModule(Module))
    return CloseProject();
  const std::string File = Module.FileName;
  const std::vector<std::string> Own{File, fs::path(File).replace_extension(".h").string(),
                                     fs::path(File).replace_extension(".dfm").string()};
  // Asked anew at each step, since notifiers may open or close files in between.
  auto Open = [&] {
    return OpenFilesOf(
        [&Own](const std::string &Path) { return std::find(Own.begin(), Own.end(), Path) != Own.end(); });
  };
  if (AnyUnsaved(Open(), "Close"))
    return false;
  for (const std::string &Path : Open())
    FileNotify(ota::fnFileClosing, Path);
  // A notifier may have changed one of them meanwhile.
  if (AnyUnsaved(Open(), "Close"))
    return false;
  DeleteModule(File);
  for (const std::string &Path : Open())
    if (TBuffer *Buffer = FindBuffer(Path))
      DropBuffer(Buffer);
  emit BuffersChanged();
  return true;
}

bool TIdeModel::ShowSource(TModule &Module) {
  // Opening it in front tells the module it is selected.
  return OpenFile(Module.FileName, true) && FindBuffer(Module.FileName);
}

bool TIdeModel::ShowForm(TModule &Module) {
  const std::string Form = FormFileOf(Module);
  if (Form.empty()) {
    Message("ShowForm: " + FileOnly(Module.FileName) + " has no form");
    return false;
  }
  if (!FindBuffer(Form) && !OpenFile(Form, false))
    return false;
  // Set only once the form is open, and before the signal, so that whoever handles FormShown finds
  // the new name.
  FShownForm = Form;
  emit FormShown();
  NotifyModule(Module, ota::ncFormSelected);
  return true;
}

} // namespace ide
