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
  if (FProject)
    for (const TProjectUnit &U : FProject->Units)
      if (U.FileName == Path || TProject::IsHeaderFileOf(U, Path) ||
          (!U.FormName.empty() && TProject::IsFormFileOf(U, Path)))
        Source = U.FileName;
  if (Source.empty() && FindBuffer(Path))
    Source = Path;
  if (Source.empty()) {
    Message(std::string(Operation) + ": " +
            (FileName.empty() ? std::string("no file name given")
                              : FileName + " is neither a unit of the project nor open"));
    return nullptr;
  }
  auto &Slot = FModules[Source];
  if (!Slot) {
    Slot = std::make_shared<TModule>();
    Slot->FileName = Source;
  }
  return Slot;
}

std::shared_ptr<TModule> TIdeModel::ModuleForForm(const std::string &FormName) {
  if (FProject && !FormName.empty())
    for (const TProjectUnit &U : FProject->Units)
      if (U.FormName == FormName)
        return ModuleFor(U.FileName, "GetFormModuleInterface");
  Message("GetFormModuleInterface: " +
          (FormName.empty() ? std::string("no form name given") : "no form " + FormName + " in the project"));
  return nullptr;
}

const TProjectUnit *TIdeModel::UnitOf(const TModule &M) const {
  if (FProject)
    for (const TProjectUnit &U : FProject->Units)
      if (U.FileName == M.FileName)
        return &U;
  return nullptr;
}

bool TIdeModel::IsProjectModule(const TModule &M) const {
  return FProject && M.FileName == FProject->MainSource;
}

std::string TIdeModel::FormFileOf(const TModule &M) const {
  if (const TProjectUnit *U = UnitOf(M))
    return U->FormName.empty() ? std::string() : TProject::FormFileOf(*U);
  if (IsProjectModule(M))
    return {};
  const std::string Beside = fs::path(M.FileName).replace_extension(".dfm").string();
  return FindBuffer(Beside) || Exists(Beside) ? Beside : std::string();
}

void TIdeModel::DeleteModule(const std::string &FileName) {
  auto It = FModules.find(FileName);
  if (It == FModules.end())
    return;
  std::shared_ptr<TModule> M = It->second;
  FModules.erase(It);
  M->Deleted = true;
  NotifyModule(*M, ota::ncModuleDeleted);
}

bool TIdeModel::CloseModule(TModule &M) {
  if (IsProjectModule(M))
    return CloseProject();
  const std::string File = M.FileName;
  const std::vector<std::string> Own{File, fs::path(File).replace_extension(".h").string(),
                                     fs::path(File).replace_extension(".dfm").string()};
  auto Open = [&] {
    return OpenFilesOf(
        [&Own](const std::string &F) { return std::find(Own.begin(), Own.end(), F) != Own.end(); });
  };
  if (AnyUnsaved(Open(), "Close"))
    return false;
  for (const std::string &F : Open())
    FileNotify(ota::fnFileClosing, F);
  // A notifier may have changed one of them meanwhile.
  if (AnyUnsaved(Open(), "Close"))
    return false;
  DeleteModule(File);
  for (const std::string &F : Open())
    if (TBuffer *B = FindBuffer(F))
      DropBuffer(B);
  emit BuffersChanged();
  return true;
}

bool TIdeModel::ShowSource(TModule &M) {
  // Opening it in front tells the module it is selected.
  return OpenFile(M.FileName, true) && FindBuffer(M.FileName);
}

bool TIdeModel::ShowForm(TModule &M) {
  const std::string Form = FormFileOf(M);
  if (Form.empty()) {
    Message("ShowForm: " + FileOnly(M.FileName) + " has no form");
    return false;
  }
  if (!FindBuffer(Form) && !OpenFile(Form, false))
    return false;
  FShownForm = Form;
  emit FormShown();
  NotifyModule(M, ota::ncFormSelected);
  return true;
}

} // namespace ide
