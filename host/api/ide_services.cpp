/*
 * Answers the packages' tool services calls from the IDE's model. Project and file operations pass
 * straight through, while module creation first reads the package's streams into strings and sends
 * them on in one request. Questions about units and forms look at the current project anew on each
 * call and give an empty string, 0 or false when there is none; those about the palette need no
 * project. No list is kept between calls, so an index is good only until the project changes.
 */
#include "ide_services.h"

#include "ide_menuintf.h"
#include "ide_modules.h"
#include "ide_palette.h"

#include <algorithm>
#include <set>

namespace ide {

bool THostServices::CloseProject() { return FModel.CloseProject(); }
bool THostServices::OpenProject(const std::string &ProjName) { return FModel.OpenProject(ProjName, true); }
// The same model call as OpenProject, told apart only by the second argument.
bool THostServices::OpenProjectInfo(const std::string &ProjName) {
  return FModel.OpenProject(ProjName, false);
}
bool THostServices::SaveProject() { return FModel.SaveProject(); }
bool THostServices::CloseFile(const std::string &FileName) { return FModel.CloseFile(FileName); }
bool THostServices::OpenFile(const std::string &FileName) { return FModel.OpenFile(FileName); }
bool THostServices::ReloadFile(const std::string &FileName) { return FModel.ReloadFile(FileName); }

namespace {

// Everything a stream holds from where it stands.
std::string ReadAll(ota::TIStream *Stream) {
  // A count of zero or less ends the reading, so a stream that fails halfway with a negative count
  // yields what came before it. With full chunks, 150000 bytes arrive as 65536, 65536 and 18928.
  std::string Bytes;
  char Chunk[65536];
  // The stream is the add-in's: a count beyond what was asked is not believed.
  for (int N; (N = Stream->Read(Chunk, int(sizeof Chunk))) > 0;)
    Bytes.append(Chunk, std::min(std::size_t(N), sizeof Chunk));
  return Bytes;
}

// Keeps the streams' contents alive for the request that points at them. Request holds addresses
// of this object's own strings, so the object must outlive the CreateUnit call, and a copy's
// request would still point into the original.
struct TStreamTexts {
  std::string Header, Source, Form;
  TIdeModel::TCreateRequest Request;
  TStreamTexts(TIdeModel::TCreateRequest Asked, ota::TIStream *HeaderStream, ota::TIStream *SourceStream,
               ota::TIStream *FormStream)
      : Request(std::move(Asked)) {
    // A null stream leaves the request's pointer as it was asked, whereas an empty stream sets it
    // to an empty string, so the two cases stay distinct.
    if (HeaderStream) {
      Header = ReadAll(HeaderStream);
      Request.Header = &Header;
    }
    if (SourceStream) {
      Source = ReadAll(SourceStream);
      Request.Source = &Source;
    }
    if (FormStream) {
      Form = ReadAll(FormStream);
      Request.FormResource = &Form;
    }
  }
};

// CreateModuleEx and CreateCppModule ask alike, by the names of the unit, its
// form and the form's ancestor; only CreateCppModule brings a header's stream.
ota::TIModuleInterface *CreateNamedModule(TIdeModel &Model, const char *Operation,
                                          const std::string &ModuleName, const std::string &FormName,
                                          const std::string &AncestorClass, const std::string &FileSystem,
                                          ota::TIStream *HdrSource, ota::TIStream *Source,
                                          ota::TIStream *Form, ota::TCreateModuleFlags CreateFlags) {
  // The streams are read to their end here, before the model is asked for anything; a package's
  // Read therefore never runs in the middle of CreateUnit on account of this request.
  TStreamTexts Texts({.Operation = Operation,
                      .ModuleName = ModuleName,
                      .FormName = FormName,
                      .AncestorClass = AncestorClass,
                      .FileSystem = FileSystem,
                      .Flags = CreateFlags},
                     HdrSource, Source, Form);
  return NewModuleInterface(Model, Model.CreateUnit(Texts.Request));
}

} // namespace

// The simplest of the three ways to create a module: it names no form, ancestor or file system and
// brings no header. The caller learns only whether a unit came about and gets no interface to
// release.
bool THostServices::CreateModule(const std::string &ModuleName, ota::TIStream *Source, ota::TIStream *Form,
                                 ota::TCreateModuleFlags CreateFlags) {
  TStreamTexts Texts({.Operation = "CreateModule", .ModuleName = ModuleName, .Flags = CreateFlags}, nullptr,
                     Source, Form);
  return FModel.CreateUnit(Texts.Request) != nullptr;
}

ota::TIModuleInterface *THostServices::CreateModuleEx(const std::string &ModuleName,
                                                      const std::string &FormName,
                                                      const std::string &AncestorClass,
                                                      const std::string &FileSystem, ota::TIStream *Source,
                                                      ota::TIStream *Form,
                                                      ota::TCreateModuleFlags CreateFlags) {
  return CreateNamedModule(FModel, "CreateModuleEx", ModuleName, FormName, AncestorClass, FileSystem, nullptr,
                           Source, Form, CreateFlags);
}

std::string THostServices::GetProjectName() {
  const TProject *Project = FModel.Project();
  return Project ? Project->MainSource : std::string();
}

int THostServices::GetUnitCount() {
  const TProject *Project = FModel.Project();
  return Project ? int(Project->Units.size()) : 0;
}

std::string THostServices::GetUnitName(int Index) {
  const TProject *Project = FModel.Project();
  // The bounds are checked while the index is still signed. With three units, 0 to 2 are valid,
  // and -1 or 3 gives an empty string.
  if (!Project || Index < 0 || Index >= int(Project->Units.size()))
    return {};
  return Project->Units[std::size_t(Index)].FileName;
}

// The callback ends the walk by returning false, and the answer is still true. False means that
// there was no project or no callback.
bool THostServices::EnumProjectUnits(ota::TProjectEnumProc EnumProc, void *Param) {
  const TProject *Project = FModel.Project();
  if (!Project || !EnumProc)
    return false;
  // The callback may open or close projects; walk a copy.
  const std::vector<TProjectUnit> Units = Project->Units;
  // The walk shows the units as they stood at its start: one the callback adds is not visited, one
  // it removes still is.
  for (const TProjectUnit &Unit : Units)
    if (!EnumProc(Param, Unit.FileName, Unit.UnitName, Unit.FormName))
      break;
  return true;
}

// Counts the list that GetFormName indexes. It is a different list from the project's units, so a
// form's index must not be used with GetUnitName.
int THostServices::GetFormCount() {
  const TProject *Project = FModel.Project();
  return Project ? int(Project->Forms().size()) : 0;
}

std::string THostServices::GetFormName(int Index) {
  const TProject *Project = FModel.Project();
  if (!Project)
    return {};
  const auto Forms = Project->Forms();
  if (Index < 0 || Index >= int(Forms.size()))
    return {};
  return Forms[std::size_t(Index)]->FormName;
}

std::string THostServices::GetCurrentFile() {
  const TBuffer *Front = FModel.FrontBuffer();
  return Front ? Front->FileName : std::string();
}

bool THostServices::IsFileOpen(const std::string &FileName) { return FModel.FindBuffer(FileName) != nullptr; }

// Proposes names without reserving them: a second call gives the same pair until a unit using them
// is in the project. Without a project both arguments are left untouched.
bool THostServices::GetNewModuleName(std::string &UnitIdent, std::string &FormIdent) {
  const TProject *Project = FModel.Project();
  if (!Project)
    return false;
  // Unit and form names go into one set, so a form called Unit1 also rules out Unit1 as a unit
  // name.
  std::set<std::string> Used;
  for (const TProjectUnit &Unit : Project->Units) {
    Used.insert(Unit.UnitName);
    Used.insert(Unit.FormName);
  }
  // Takes the lowest free number, filling gaps, and the two stems are numbered independently. With
  // Unit1, Unit3 and Form1 in use, the results are Unit2 and Form2. The search ends because the
  // set is finite.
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
  const auto &Palette = PaletteModules();
  return Index >= 0 && Index < int(Palette.size()) ? Palette[std::size_t(Index)].Name : std::string();
}

// An index outside the palette counts as a module without components, so a loop up to this count
// simply does nothing.
int THostServices::GetComponentCount(int ModIndex) {
  const auto &Palette = PaletteModules();
  return ModIndex >= 0 && ModIndex < int(Palette.size())
             ? int(Palette[std::size_t(ModIndex)].Components.size())
             : 0;
}

std::string THostServices::GetComponentName(int ModIndex, int CompIndex) {
  const auto &Palette = PaletteModules();
  // The module index has to be settled first, because the component list is reached through it;
  // the component index is then checked against that module's own list.
  if (ModIndex < 0 || ModIndex >= int(Palette.size()))
    return {};
  const auto &Components = Palette[std::size_t(ModIndex)].Components;
  return CompIndex >= 0 && CompIndex < int(Components.size()) ? Components[std::size_t(CompIndex)]
                                                              : std::string();
}

ota::TIModuleInterface *THostServices::GetModuleInterface(const std::string &FileName) {
  return NewModuleInterface(FModel, FModel.ModuleFor(FileName, "GetModuleInterface"));
}

ota::TIModuleInterface *THostServices::GetFormModuleInterface(const std::string &FormName) {
  return NewModuleInterface(FModel, FModel.ModuleForForm(FormName));
}

ota::TIMainMenuIntf *THostServices::GetMainMenu() {
  // Without a menu bar there is nothing to wrap, so the user gets a message and the package null,
  // which it must be ready for.
  if (!FMenuBar) {
    FModel.Message("GetMainMenu: the IDE has no main window");
    return nullptr;
  }
  // Each call makes a new object over the same menu bar, so pointers from two calls differ and
  // cannot be compared to recognise the menu.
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
  // HdrSource may be null; the request then differs from that of CreateModuleEx only in the
  // operation's name.
  return CreateNamedModule(FModel, "CreateCppModule", ModuleName, FormName, AncestorClass, FileSystem,
                           HdrSource, Source, Form, CreateFlags);
}

} // namespace ide
