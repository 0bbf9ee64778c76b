// New units: CreateModule and its kin.
#include "ide_model.h"

#include "ide_files.h"
#include "ide_folders.h"
#include "ide_names.h"
#include "ide_unittemplates.h"
#include "ota_services.h"
#include "vcl_compstream.h"

#include <filesystem>
#include <optional>
#include <set>

namespace ide {

namespace fs = std::filesystem;

namespace {

using TRequest = TIdeModel::TCreateRequest;

// The text of the new unit's form file: the stream's form, or a new empty
// form for cmNewForm; empty for a unit without a form. FormName becomes the
// form's name. Nullopt with Why when the form cannot be made.
// FreshForm is the name the IDE gives a form when its caller gave none.
std::optional<std::string> FormTextFor(const TRequest &Request, const std::string &Stem,
                                       std::string &FormName, const std::string &FreshForm,
                                       std::string &Why) {
  if (!Request.FormResource) {
    if (!(Request.Flags & ota::cmNewForm))
      return std::string();
    if (FormName.empty())
      FormName = FreshForm;
    return UnitText(TUnitTemplate::Form, {Stem, FormName, {}});
  }
  try {
    const auto *Bytes = reinterpret_cast<const std::uint8_t *>(Request.FormResource->data());
    vcl::TComponentImage Image = vcl::ReadComponentRes(Bytes, Request.FormResource->size());
    // The form is named as the caller asked (and cmUnNamed's fresh name is asked for), else by
    // the stream's own name: its class, its component name and a caption that was that name follow.
    if (!FormName.empty() && FormName != Image.Name) {
      for (auto &[Property, Value] : Image.Properties)
        if (Property == "Caption" && Value.Text == Image.Name &&
            (Value.Kind == vcl::TPropValue::String || Value.Kind == vcl::TPropValue::WString))
          Value.Text = FormName;
      Image.Name = FormName;
      Image.ClassName = "T" + FormName;
    }
    FormName = Image.Name;
    // A form file needs a form with a name and a class to read back.
    if (!IsIdentifier(Image.Name) || !IsIdentifier(Image.ClassName)) {
      Why = "the form in the form stream has no name or class that is an identifier";
      return std::nullopt;
    }
    return vcl::ComponentToText(Image);
  } catch (const vcl::EComponentError &Error) {
    Why = "the form in the form stream cannot be saved as a form file: " + std::string(Error.what());
  } catch (const vcl::Exception &Error) {
    Why = "the form stream is not a component resource: " + std::string(Error.what());
  }
  return std::nullopt;
}

} // namespace

namespace {

// Names that no unit or form of the project uses.
std::set<std::string> UsedNames(const TProject *Project) {
  std::set<std::string> Used;
  if (Project)
    for (const TProjectUnit &Unit : Project->Units) {
      Used.insert(Unit.UnitName);
      Used.insert(Unit.FormName);
    }
  return Used;
}

std::string FreshFormName(const std::set<std::string> &Used) {
  int Number = 1;
  while (Used.count("Form" + std::to_string(Number)))
    ++Number;
  return "Form" + std::to_string(Number);
}

} // namespace

void TIdeModel::FreshUnitNames(std::string &Name, std::string &FormName) const {
  const std::set<std::string> Used = UsedNames(FProject ? &*FProject : nullptr);
  int Number = 1;
  while (Used.count("Unit" + std::to_string(Number)) ||
         Exists(Resolve("Unit" + std::to_string(Number) + ".cpp")))
    ++Number;
  Name = "Unit" + std::to_string(Number);
  if (FormName.empty() || Used.count(FormName))
    FormName = FreshFormName(Used);
}

bool TIdeModel::WriteNewUnit(const TCreateRequest &Request, const std::string &Source, std::string &FormName,
                             std::string &Why) {
  const std::string Stem = fs::path(Source).stem().string();
  const std::string HeaderPath = fs::path(Source).replace_extension(".h").string();
  const std::string FormPath = fs::path(Source).replace_extension(".dfm").string();
  for (const std::string &File : {Source, HeaderPath, FormPath})
    if (Exists(File)) {
      Why = FileOnly(File) + " exists already (cmExisting opens an existing unit)";
      return false;
    }
  const std::optional<std::string> FormText =
      FormTextFor(Request, Stem, FormName, FreshFormName(UsedNames(FProject ? &*FProject : nullptr)), Why);
  if (!FormText)
    return false;
  const bool HasForm = !FormText->empty();
  const TUnitNames Names{Stem, FormName, Request.AncestorClass.empty() ? "TForm" : Request.AncestorClass};
  std::string SourceText, HeaderText;
  bool HasHeader = Request.Header != nullptr;
  if (Request.Source)
    SourceText = *Request.Source;
  else if (Request.Flags & ota::cmNewUnit) {
    SourceText = UnitText(HasForm ? TUnitTemplate::SourceWithForm : TUnitTemplate::Source, Names);
    HasHeader = true;
  } else {
    Why = "no source stream and no cmNewUnit";
    return false;
  }
  if (Request.Header)
    HeaderText = *Request.Header;
  else if (HasHeader)
    HeaderText = UnitText(HasForm ? TUnitTemplate::HeaderWithForm : TUnitTemplate::Header, Names);
  std::vector<TFileWrite> Writes{{Source, SourceText}};
  if (HasHeader)
    Writes.push_back({HeaderPath, HeaderText});
  if (HasForm)
    Writes.push_back({FormPath, *FormText});
  if (!WriteFilesWhole(Writes, Why))
    return false;
  Message(std::string(Request.Operation) + ": created " + FileOnly(Source) +
          (HasForm ? " with form " + FormName : std::string()));
  if (!HasForm)
    FormName.clear();
  return true;
}

std::shared_ptr<TModule> TIdeModel::CreateUnit(const TCreateRequest &Request) {
  const std::string Op = Request.Operation;
  auto Refuse = [&](const std::string &Why) -> std::shared_ptr<TModule> {
    Message(Op + ": " + Why + "; nothing created");
    return nullptr;
  };
  if (!Request.FileSystem.empty())
    return Refuse("file system " + Request.FileSystem + " is not offered; only the disk is");
  if (!FProject && (Request.Flags & (ota::cmAddToProject | ota::cmUnNamed)))
    return Refuse("no project is open");
  // With no project there is no folder that belongs to the user's work: a new unit goes only where
  // its name says in full, never into whatever folder the IDE was started in.
  if (!FProject && !(Request.Flags & ota::cmExisting) && !fs::path(Request.ModuleName).is_absolute())
    return Refuse("no project is open to hold " + Request.ModuleName +
                  "; a unit outside a project is named by its full path");
  std::string Name = Request.ModuleName;
  std::string FormName = Request.FormName;
  if (Request.Flags & ota::cmUnNamed)
    FreshUnitNames(Name, FormName);
  if (Name.empty())
    return Refuse("no module name given");
  fs::path Source = fs::path(Resolve(Name));
  if (!Source.has_extension())
    Source += ".cpp";
  const std::string Stem = Source.stem().string();
  // New units go inside the project's folder (subfolders included), never
  // beside or above it, by name or through a symbolic link.
  if (FProject) {
    const std::string Rel = Source.lexically_normal().lexically_relative(FProject->Folder).string();
    if (Rel.empty() || Rel.rfind("..", 0) == 0 || !LiesInside(Source.string(), FProject->Folder))
      return Refuse(Source.string() + " is outside the project's folder, not a unit name");
  }
  // The unit's name is an identifier in the code made from it and in the
  // project's main source; anything else would write a unit that does not build.
  if (!IsIdentifier(Stem) || Source.extension() != ".cpp")
    return Refuse(Source.filename().string() + " is not a unit name (an identifier, then .cpp)");
  if (!FormName.empty() && !IsIdentifier(FormName))
    return Refuse(FormName + " is not a form name (an identifier)");

  if (Request.Flags & ota::cmExisting) {
    if (!Exists(Source.string()))
      return Refuse(Source.string() + " does not exist");
    if (!OpenFile(Source.string(), Request.Flags & ota::cmShowSource))
      return nullptr;
  } else if (std::string Why; !WriteNewUnit(Request, Source.string(), FormName, Why)) {
    return Refuse(Why);
  }
  if (Request.Flags & ota::cmAddToProject) {
    if (!AddToProject(Source.string(), FormName))
      Message(Op + ": " + Source.filename().string() + " was created but not added to the project");
    else if ((Request.Flags & ota::cmMainForm) && !FormName.empty())
      MakeMainForm(FormName);
  }
  if (!OpenFile(Source.string(), Request.Flags & ota::cmShowSource))
    return nullptr;
  // A notifier may have closed it again while it opened.
  TBuffer *Buffer = FindBuffer(Source.string());
  if (Buffer && (Request.Flags & ota::cmMarkModified))
    Buffer->Modified = true;
  auto Module = ModuleFor(Source.string(), Op.c_str());
  if (Module && (Request.Flags & ota::cmShowForm) && !FormName.empty())
    ShowForm(*Module);
  emit BuffersChanged();
  return Module;
}

} // namespace ide
