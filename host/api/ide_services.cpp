#include "ide_services.h"

#include "ide_menuintf.h"
#include "ide_modules.h"
#include "ide_palette.h"

#include <algorithm>
#include <set>

namespace ide {

bool THostServices::CloseProject() { return FModel.CloseProject(); }
bool THostServices::OpenProject(const std::string &ProjName) { return FModel.OpenProject(ProjName, true); }
bool THostServices::OpenProjectInfo(const std::string &ProjName) {
  return FModel.OpenProject(ProjName, false);
}
bool THostServices::SaveProject() { return FModel.SaveProject(); }
bool THostServices::CloseFile(const std::string &FileName) { return FModel.CloseFile(FileName); }
bool THostServices::OpenFile(const std::string &FileName) { return FModel.OpenFile(FileName); }
bool THostServices::ReloadFile(const std::string &FileName) { return FModel.ReloadFile(FileName); }

namespace {

// Everything a stream holds from where it stands.
std::string ReadAll(ota::TIStream *S) {
  std::string Bytes;
  char Chunk[65536];
  // The stream is the add-in's: a count beyond what was asked is not believed.
  for (int N; (N = S->Read(Chunk, int(sizeof Chunk))) > 0;)
    Bytes.append(Chunk, std::min(std::size_t(N), sizeof Chunk));
  return Bytes;
}

struct TStreamTexts {
  std::string Header, Source, Form;
  TIdeModel::TCreateRequest Request;
  TStreamTexts(TIdeModel::TCreateRequest R, ota::TIStream *H, ota::TIStream *S, ota::TIStream *F)
      : Request(std::move(R)) {
    if (H) {
      Header = ReadAll(H);
      Request.Header = &Header;
    }
    if (S) {
      Source = ReadAll(S);
      Request.Source = &Source;
    }
    if (F) {
      Form = ReadAll(F);
      Request.FormResource = &Form;
    }
  }
};

} // namespace

bool THostServices::CreateModule(const std::string &ModuleName, ota::TIStream *Source, ota::TIStream *Form,
                                 ota::TCreateModuleFlags CreateFlags) {
  TStreamTexts T({.Operation = "CreateModule", .ModuleName = ModuleName, .Flags = CreateFlags}, nullptr,
                 Source, Form);
  return FModel.CreateUnit(T.Request) != nullptr;
}

ota::TIModuleInterface *THostServices::CreateModuleEx(const std::string &ModuleName,
                                                      const std::string &FormName,
                                                      const std::string &AncestorClass,
                                                      const std::string &FileSystem, ota::TIStream *Source,
                                                      ota::TIStream *Form,
                                                      ota::TCreateModuleFlags CreateFlags) {
  TStreamTexts T({.Operation = "CreateModuleEx",
                  .ModuleName = ModuleName,
                  .FormName = FormName,
                  .AncestorClass = AncestorClass,
                  .FileSystem = FileSystem,
                  .Flags = CreateFlags},
                 nullptr, Source, Form);
  return NewModuleInterface(FModel, FModel.CreateUnit(T.Request));
}

std::string THostServices::GetProjectName() {
  const TProject *P = FModel.Project();
  return P ? P->MainSource : std::string();
}

int THostServices::GetUnitCount() {
  const TProject *P = FModel.Project();
  return P ? int(P->Units.size()) : 0;
}

std::string THostServices::GetUnitName(int Index) {
  const TProject *P = FModel.Project();
  if (!P || Index < 0 || Index >= int(P->Units.size()))
    return {};
  return P->Units[std::size_t(Index)].FileName;
}

bool THostServices::EnumProjectUnits(ota::TProjectEnumProc EnumProc, void *Param) {
  const TProject *P = FModel.Project();
  if (!P || !EnumProc)
    return false;
  // The callback may open or close projects; walk a copy.
  const std::vector<TProjectUnit> Units = P->Units;
  for (const TProjectUnit &U : Units)
    if (!EnumProc(Param, U.FileName, U.UnitName, U.FormName))
      break;
  return true;
}

int THostServices::GetFormCount() {
  const TProject *P = FModel.Project();
  return P ? int(P->Forms().size()) : 0;
}

std::string THostServices::GetFormName(int Index) {
  const TProject *P = FModel.Project();
  if (!P)
    return {};
  const auto Forms = P->Forms();
  if (Index < 0 || Index >= int(Forms.size()))
    return {};
  return Forms[std::size_t(Index)]->FormName;
}

std::string THostServices::GetCurrentFile() {
  const TBuffer *B = FModel.FrontBuffer();
  return B ? B->FileName : std::string();
}

bool THostServices::IsFileOpen(const std::string &FileName) { return FModel.FindBuffer(FileName) != nullptr; }

bool THostServices::GetNewModuleName(std::string &UnitIdent, std::string &FormIdent) {
  const TProject *P = FModel.Project();
  if (!P)
    return false;
  std::set<std::string> Used;
  for (const TProjectUnit &U : P->Units) {
    Used.insert(U.UnitName);
    Used.insert(U.FormName);
  }
  auto FirstFree = [&Used](const std::string &Stem) {
    for (int N = 1;; ++N)
      if (!Used.count(Stem + std::to_string(N)))
        return Stem + std::to_string(N);
  };
  UnitIdent = FirstFree("Unit");
  FormIdent = FirstFree("Form");
  return true;
}

int THostServices::GetModuleCount() { return int(PaletteModules().size()); }

std::string THostServices::GetModuleName(int Index) {
  const auto &M = PaletteModules();
  return Index >= 0 && Index < int(M.size()) ? M[std::size_t(Index)].Name : std::string();
}

int THostServices::GetComponentCount(int ModIndex) {
  const auto &M = PaletteModules();
  return ModIndex >= 0 && ModIndex < int(M.size()) ? int(M[std::size_t(ModIndex)].Components.size()) : 0;
}

std::string THostServices::GetComponentName(int ModIndex, int CompIndex) {
  const auto &M = PaletteModules();
  if (ModIndex < 0 || ModIndex >= int(M.size()))
    return {};
  const auto &C = M[std::size_t(ModIndex)].Components;
  return CompIndex >= 0 && CompIndex < int(C.size()) ? C[std::size_t(CompIndex)] : std::string();
}

ota::TIModuleInterface *THostServices::GetModuleInterface(const std::string &FileName) {
  return NewModuleInterface(FModel, FModel.ModuleFor(FileName, "GetModuleInterface"));
}

ota::TIModuleInterface *THostServices::GetFormModuleInterface(const std::string &FormName) {
  return NewModuleInterface(FModel, FModel.ModuleForForm(FormName));
}

ota::TIMainMenuIntf *THostServices::GetMainMenu() {
  if (!FMenuBar) {
    FModel.Message("GetMainMenu: the IDE has no main window");
    return nullptr;
  }
  return new THostMainMenu(FMenuBar);
}

bool THostServices::AddNotifier(ota::TIAddInNotifier *AddInNotifier) {
  return FModel.AddInNotifiers.Add(AddInNotifier);
}

bool THostServices::RemoveNotifier(ota::TIAddInNotifier *AddInNotifier) {
  return FModel.AddInNotifiers.Remove(AddInNotifier);
}

ota::TIModuleInterface *
THostServices::CreateCppModule(const std::string &ModuleName, const std::string &FormName,
                               const std::string &AncestorClass, const std::string &FileSystem,
                               ota::TIStream *HdrSource, ota::TIStream *Source, ota::TIStream *Form,
                               ota::TCreateModuleFlags CreateFlags) {
  TStreamTexts T({.Operation = "CreateCppModule",
                  .ModuleName = ModuleName,
                  .FormName = FormName,
                  .AncestorClass = AncestorClass,
                  .FileSystem = FileSystem,
                  .Flags = CreateFlags},
                 HdrSource, Source, Form);
  return NewModuleInterface(FModel, FModel.CreateUnit(T.Request));
}

} // namespace ide
