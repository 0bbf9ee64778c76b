/*
 * Lets the user call an IDE's tool services by hand, with buttons for the operations, edits for
 * the arguments and labels for the answers. The constructor wires the buttons; the handlers call
 * through ToolServicesIntf, so that pointer has to be set before a click. The three creation
 * handlers first run PrepareCreation, which fills, rewinds and wraps the streams that
 * TCreationArgs owns for the length of the call. A module obtained by a creation or an interface
 * button goes to InspectModule, while btnResourcesClick runs its own pair of dialogs on the global
 * services object.
 */
#include "ombrex3_f_tools.h"

#include "ombrex3_dialogs.h"
#include "ombrex3_f_mainm.h"
#include "ombrex3_f_module.h"
#include "ombrex3_f_pnot.h"
#include "ombrex3_f_resform.h"
#include "vcl_compstream.h"
#include "vcl_cp1252.h"
#include "vcl_listbox.h"
#include "vcl_sysutils.h"

#include <memory>
#include <optional>
#include <vector>

using vcl::IntToStr;
using vcl::OnEvent;
using vcl::SetCaption;
using vcl::StrToInt;
using vcl::TextOf;

namespace {

// The text after Key up to the first comma, or empty when Key is absent.
std::string PartAfter(const std::string &Line, const std::string &Key) {
  // With Line "file=a.cpp,    unit=A" and Key "file=", Rest is "a.cpp,    unit=A" and the result
  // "a.cpp". A last part has no comma; find then gives npos and substr takes the whole rest.
  const std::size_t At = Line.find(Key);
  if (At == std::string::npos)
    return {};
  const std::string Rest = Line.substr(At + Key.size());
  return Rest.substr(0, Rest.find(','));
}
} // namespace

bool EnumProjectUnitsCallback(void *Param, const std::string &FileName, const std::string &UnitName,
                              const std::string &FormName) {
  auto &Lines = *static_cast<std::vector<std::string> *>(Param);
  std::string Line;
  for (const auto &[Key, Value] : {std::pair<const char *, const std::string &>{"file=", FileName},
                                   {"unit=", UnitName},
                                   {"form=", FormName}}) {
    if (Value.empty())
      continue;
    if (!Line.empty())
      Line += ",    ";
    Line += Key + Value;
  }
  Lines.push_back(Line);
  return true;
}

// setupUi has to come first, since it creates the widgets that the connections below refer to.
// FormCreate is not connected to an event here; it is called directly once the wiring is done.
TToolsForm::TToolsForm(QObject *AOwner) : vcl::TForm(AOwner) {
  ui.setupUi(this);
  InitDesign();
  OnEvent(ui.CloseProject, &QPushButton::clicked, this, &TToolsForm::CloseProjectClick);
  OnEvent(ui.OpenProject, &QPushButton::clicked, this, &TToolsForm::OpenProjectClick);
  OnEvent(ui.OpenProjectInfo, &QPushButton::clicked, this, &TToolsForm::OpenProjectInfoClick);
  OnEvent(ui.SaveProject, &QPushButton::clicked, this, &TToolsForm::SaveProjectClick);
  OnEvent(ui.CloseFile, &QPushButton::clicked, this, &TToolsForm::CloseFileClick);
  OnEvent(ui.OpenFile, &QPushButton::clicked, this, &TToolsForm::OpenFileClick);
  OnEvent(ui.ReloadFile, &QPushButton::clicked, this, &TToolsForm::ReloadFileClick);
  OnEvent(ui.BtnAbout, &QPushButton::clicked, this, &TToolsForm::BtnAboutClick);
  OnEvent(ui.GetProjectName, &QPushButton::clicked, this, &TToolsForm::GetProjectNameClick);
  OnEvent(ui.GetUnitCount, &QPushButton::clicked, this, &TToolsForm::GetUnitCountClick);
  OnEvent(ui.GetUnitName, &QPushButton::clicked, this, &TToolsForm::GetUnitNameClick);
  OnEvent(ui.GetFormCount, &QPushButton::clicked, this, &TToolsForm::GetFormCountClick);
  OnEvent(ui.GetFormName, &QPushButton::clicked, this, &TToolsForm::GetFormNameClick);
  OnEvent(ui.GetCurrentFile, &QPushButton::clicked, this, &TToolsForm::GetCurrentFileClick);
  OnEvent(ui.IsFileOpen, &QPushButton::clicked, this, &TToolsForm::IsFileOpenClick);
  OnEvent(ui.GetNewModuleName, &QPushButton::clicked, this, &TToolsForm::GetNewModuleNameClick);
  OnEvent(ui.GetModuleCount, &QPushButton::clicked, this, &TToolsForm::GetModuleCountClick);
  OnEvent(ui.GetModuleName, &QPushButton::clicked, this, &TToolsForm::GetModuleNameClick);
  OnEvent(ui.GetComponentCount, &QPushButton::clicked, this, &TToolsForm::GetComponentCountClick);
  OnEvent(ui.GetComponentName, &QPushButton::clicked, this, &TToolsForm::GetComponentNameClick);
  OnEvent(ui.CreateModule, &QPushButton::clicked, this, &TToolsForm::CreateModuleClick);
  OnEvent(ui.CreateModuleEx, &QPushButton::clicked, this, &TToolsForm::CreateModuleExClick);
  OnEvent(ui.CreateCppModule, &QPushButton::clicked, this, &TToolsForm::CreateCppModuleClick);
  OnEvent(ui.EnumProjectUnits, &QPushButton::clicked, this, &TToolsForm::EnumProjectUnitsClick);
  vcl::OnClick(ui.rEnumProjectUnits, this, &TToolsForm::rEnumProjectUnitsClick);
  vcl::OnDblClick(ui.rEnumProjectUnits, this, &TToolsForm::rEnumProjectUnitsDblClick);
  OnEvent(ui.GetModuleInterface, &QPushButton::clicked, this, &TToolsForm::GetModuleInterfaceClick);
  OnEvent(ui.GetFormModuleInterface, &QPushButton::clicked, this, &TToolsForm::GetFormModuleInterfaceClick);
  OnEvent(ui.GetMainMenu, &QPushButton::clicked, this, &TToolsForm::GetMainMenuClick);
  OnEvent(ui.btnAddNotifier, &QPushButton::clicked, this, &TToolsForm::btnAddNotifierClick);
  OnEvent(ui.btnResources, &QPushButton::clicked, this, &TToolsForm::btnResourcesClick);
  FormCreate(this);
}

void TToolsForm::FormCreate(QObject *) { ui.ToolPropSheet->setCurrentWidget(ui.tsQuick); }

// The Actions page passes each text exactly as typed: what the IDE makes of a
// bad name is the IDE's business.
void TToolsForm::CloseProjectClick(QObject *) { ToolServicesIntf->CloseProject(); }
void TToolsForm::OpenProjectClick(QObject *) { ToolServicesIntf->OpenProject(TextOf(ui.tOpenProject)); }
void TToolsForm::OpenProjectInfoClick(QObject *) {
  ToolServicesIntf->OpenProjectInfo(TextOf(ui.tOpenProjectInfo));
}
void TToolsForm::SaveProjectClick(QObject *) { ToolServicesIntf->SaveProject(); }
void TToolsForm::CloseFileClick(QObject *) { ToolServicesIntf->CloseFile(TextOf(ui.tCloseFile)); }
void TToolsForm::OpenFileClick(QObject *) { ToolServicesIntf->OpenFile(TextOf(ui.tOpenFile)); }
void TToolsForm::ReloadFileClick(QObject *) { ToolServicesIntf->ReloadFile(TextOf(ui.tReloadFile)); }

void TToolsForm::BtnAboutClick(QObject *) {
  vcl::Application->MessageBox("Ombrex 3, a browser for the C++Builder 3 Open Tools API.\n"
                               "\n"
                               "See Readme.txt, which comes with the package, for how to use it. "
                               "Contact: kelmar@example.org, https://example.org/ombrex",
                               "Ombrex", 0);
}

void TToolsForm::GetProjectNameClick(QObject *) {
  SetCaption(ui.rGetProjectName, ToolServicesIntf->GetProjectName());
}
void TToolsForm::GetUnitCountClick(QObject *) {
  SetCaption(ui.rGetUnitCount, IntToStr(ToolServicesIntf->GetUnitCount()));
}
void TToolsForm::GetUnitNameClick(QObject *) {
  // StrToInt raises on a text that is not a whole number, and it does so before the services are
  // asked, so the label keeps its last answer. The range of the index is left to the services. The
  // other index handlers follow the same pattern.
  const int Index = StrToInt(TextOf(ui.tGetUnitName));
  SetCaption(ui.rGetUnitName, ToolServicesIntf->GetUnitName(Index));
}
void TToolsForm::GetFormCountClick(QObject *) {
  SetCaption(ui.rGetFormCount, IntToStr(ToolServicesIntf->GetFormCount()));
}
void TToolsForm::GetFormNameClick(QObject *) {
  const int Index = StrToInt(TextOf(ui.tGetFormName));
  SetCaption(ui.rGetFormName, ToolServicesIntf->GetFormName(Index));
}
void TToolsForm::GetCurrentFileClick(QObject *) {
  SetCaption(ui.rGetCurrentFile, ToolServicesIntf->GetCurrentFile());
}
void TToolsForm::IsFileOpenClick(QObject *) {
  SetCaption(ui.rIsFileOpen, BoolText(ToolServicesIntf->IsFileOpen(TextOf(ui.tIsFileOpen))));
}

void TToolsForm::GetNewModuleNameClick(QObject *) {
  std::string UnitIdent, FormIdent;
  const bool Ok = ToolServicesIntf->GetNewModuleName(UnitIdent, FormIdent);
  // Written whatever the answer: the texts show what the IDE left in them.
  SetCaption(ui.rGetNewModuleName3, BoolText(Ok));
  SetCaption(ui.rGetNewModuleName1, "unit:" + UnitIdent);
  SetCaption(ui.rGetNewModuleName2, "form:" + FormIdent);
}

void TToolsForm::GetModuleCountClick(QObject *) {
  SetCaption(ui.rGetModuleCount, IntToStr(ToolServicesIntf->GetModuleCount()));
}
void TToolsForm::GetModuleNameClick(QObject *) {
  const int Index = StrToInt(TextOf(ui.tGetModuleName));
  SetCaption(ui.rGetModuleName, ToolServicesIntf->GetModuleName(Index));
}
void TToolsForm::GetComponentCountClick(QObject *) {
  const int ModIndex = StrToInt(TextOf(ui.tGetComponentCount));
  SetCaption(ui.rGetComponentCount, IntToStr(ToolServicesIntf->GetComponentCount(ModIndex)));
}

void TToolsForm::GetComponentNameClick(QObject *) {
  // The "Component" edit is converted first, so its error is the one reported
  // when both edits are bad.
  const int CompIndex = StrToInt(TextOf(ui.tGetComponentName2));
  const int ModIndex = StrToInt(TextOf(ui.tGetComponentName1));
  // Converting inside the call would leave the order of the two conversions to the compiler. The
  // module index is the first argument although it is read second.
  SetCaption(ui.rGetComponentName, ToolServicesIntf->GetComponentName(ModIndex, CompIndex));
}

namespace {

// A stream argument of the creation operations: a memory stream that the
// handler fills, then wraps for the API.
class TCreationStream {
public:
  TCreationStream() = default;
  // A copy would delete the same adapter twice.
  TCreationStream(const TCreationStream &) = delete;
  TCreationStream &operator=(const TCreationStream &) = delete;
  ~TCreationStream() {
    if (!FAdapter)
      return;
    // Destroyed directly, with its stream, whatever the IDE did with the
    // references it was given: nothing of the handler's outlives it.
    FAdapter->OwnStream = true;
    // Ownership passes from the unique_ptr to the adapter, which frees the stream as part of its
    // own deletion; without the release it would be freed twice. If Wrap never ran, the early
    // return leaves the stream to the unique_ptr.
    FMemory.release();
    delete FAdapter;
  }

  vcl::TMemoryStream &Memory() { return *FMemory; }

  // The extra reference keeps the adapter alive through an IDE that releases
  // a stream it was passed.
  void Wrap() {
    // To be called once, after the stream is filled: a second call would lose the first adapter.
    // FMemory keeps the stream until the destructor hands it over.
    FAdapter = new ota::TIMemoryStream(FMemory.get());
    FAdapter->AddRef();
  }
  // An unticked box passes null in place of the stream, although the stream has been prepared all
  // the same. Before Wrap the answer is null either way.
  ota::TIStream *Arg(const QCheckBox *Enable) const { return Enable->isChecked() ? FAdapter : nullptr; }

private:
  std::unique_ptr<vcl::TMemoryStream> FMemory = std::make_unique<vcl::TMemoryStream>();
  ota::TIMemoryStream *FAdapter = nullptr;
};

// What the three creation handlers pass besides the names. Declared in
// reverse, so that the streams go source, form, then header.
struct TCreationArgs {
  // Optional because only CreateCppModuleClick passes a header. Members are destroyed last to
  // first, which gives the order source, form, header.
  std::optional<TCreationStream> Header;
  TCreationStream Form, Source;
  ota::TCreateModuleFlags Flags = 0;
};

// A memo's lines as the library saves them, each followed by CR LF.
void SaveLines(const QWidget *Memo, vcl::TMemoryStream &Stream) {
  // "int x;" is saved with CR LF added, a text that already ends in CR LF goes out unchanged, and
  // an empty memo writes zero bytes.
  std::string Text = TextOf(Memo);
  if (!Text.empty() && !Text.ends_with("\r\n"))
    Text += "\r\n";
  Stream.WriteBuffer(Text.data(), int(Text.size()));
}

// Everything up to the call: flags, texts and the generated form, rewound
// and wrapped. The Form memo is not read: the form stream always holds the
// generated form. Raises before any stream is handed out.
void PrepareCreation(const Ui::TToolsForm &ui, TCreationArgs &Args, bool WithHeader) {
  // The first pair spells out its type and the bare braces take theirs from it. Ticked boxes are
  // ORed into Flags, which starts at 0.
  for (auto [Box, Flag] : {std::pair{ui.cAddToProject, ota::cmAddToProject},
                           {ui.cShowSource, ota::cmShowSource},
                           {ui.cShowForm, ota::cmShowForm},
                           {ui.cUnNamed, ota::cmUnNamed},
                           {ui.cNewUnit, ota::cmNewUnit},
                           {ui.cNewForm, ota::cmNewForm},
                           {ui.cMainForm, ota::cmMainForm},
                           {ui.cMarkModified, ota::cmMarkModified},
                           {ui.cExisting, ota::cmExisting}})
    if (Box->isChecked())
      Args.Flags |= Flag;
  if (WithHeader)
    Args.Header.emplace();
  SaveLines(ui.Source, Args.Source.Memory());
  if (WithHeader)
    SaveLines(ui.HeaderSource, Args.Header->Memory());

  const std::string FormName = TextOf(ui.FormName);
  // A FormName of "Form2" describes a component Form2 of class TForm2, with the name as its
  // caption too.
  vcl::TComponentImage Form = vcl::CreateSubClass("T" + FormName);
  vcl::SetComponentName(Form, FormName);
  // In the order the library streams a form's properties.
  Form.Properties = {{"Width", vcl::TComponentImage::IntValue(200)},
                     {"Height", vcl::TComponentImage::IntValue(150)},
                     {"Caption", vcl::TComponentImage::StringValue(FormName)},
                     {"Position", vcl::TComponentImage::IdentValue("poDefaultPosOnly")}};
  vcl::WriteComponentRes(&Args.Form.Memory(), FormName, Form);

  // Writing leaves a stream at its end, where a read gives nothing, so each goes back to 0 before
  // it is handed out.
  for (TCreationStream *Stream : {&Args.Source, &Args.Form})
    Stream->Memory().SetPosition(0);
  if (WithHeader)
    Args.Header->Memory().SetPosition(0);
  // Wrapping comes last: if a step above raises, no adapter exists yet and the streams are simply
  // freed with Args.
  Args.Source.Wrap();
  Args.Form.Wrap();
  if (WithHeader)
    Args.Header->Wrap();
}

} // namespace

void TToolsForm::CreateModuleClick(QObject *) {
  TCreationArgs Args;
  // Without a header, Args.Header stays empty and must not be used. The answer is a plain yes or
  // no, so there is no module to inspect afterwards.
  PrepareCreation(ui, Args, false);
  SetCaption(ui.rCreateModule,
             BoolText(ToolServicesIntf->CreateModule(TextOf(ui.ModuleName), Args.Source.Arg(ui.cSource),
                                                     Args.Form.Arg(ui.cForm), Args.Flags)));
}

void TToolsForm::CreateModuleExClick(QObject *) {
  const std::string ModuleName = TextOf(ui.ModuleName);
  // Declared outside the block so that it survives Args. The inner block destroys the streams and
  // their adapters before InspectModule is called, rather than keeping them while the user looks
  // at the module.
  ota::TIModuleInterface *Module;
  {
    TCreationArgs Args;
    PrepareCreation(ui, Args, false);
    Module = ToolServicesIntf->CreateModuleEx(ModuleName, TextOf(ui.FormName), TextOf(ui.AncestorClass),
                                              TextOf(ui.FileSystem), Args.Source.Arg(ui.cSource),
                                              Args.Form.Arg(ui.cForm), Args.Flags);
  }
  InspectModule(Module, ModuleName);
}

void TToolsForm::CreateCppModuleClick(QObject *) {
  const std::string ModuleName = TextOf(ui.ModuleName);
  ota::TIModuleInterface *Module;
  {
    TCreationArgs Args;
    PrepareCreation(ui, Args, true);
    Module = ToolServicesIntf->CreateCppModule(
        ModuleName, TextOf(ui.FormName), TextOf(ui.AncestorClass), TextOf(ui.FileSystem),
        Args.Header->Arg(ui.cHeaderSource), Args.Source.Arg(ui.cSource), Args.Form.Arg(ui.cForm), Args.Flags);
  }
  InspectModule(Module, ModuleName);
}

void TToolsForm::EnumProjectUnitsClick(QObject *) {
  // The callback receives &Lines as its Param and appends to it during the call; the list box is
  // then filled in one go.
  std::vector<std::string> Lines;
  ToolServicesIntf->EnumProjectUnits(EnumProjectUnitsCallback, &Lines);
  vcl::SetItems(ui.rEnumProjectUnits, Lines);
}

void TToolsForm::rEnumProjectUnitsClick(QObject *) {
  const int Index = vcl::ItemIndex(ui.rEnumProjectUnits);
  if (Index < 0)
    return;
  const std::string Line = vcl::ToAnsi(ui.rEnumProjectUnits->item(Index)->text());
  // Both edits are set even when a part is absent. For "file=a.cpp,    unit=A" the form edit
  // becomes empty, which removes the name from an earlier click and steers a double click to the
  // file lookup.
  SetCaption(ui.tGetModuleInterface, PartAfter(Line, "file="));
  SetCaption(ui.tGetFormModuleInterface, PartAfter(Line, "form="));
}

// Takes its choice from the form edit that the click handler fills: a unit with a form opens
// through the form lookup, one without through the file lookup.
void TToolsForm::rEnumProjectUnitsDblClick(QObject *Sender) {
  if (TextOf(ui.tGetFormModuleInterface).empty())
    GetModuleInterfaceClick(Sender);
  else
    GetFormModuleInterfaceClick(Sender);
}

void TToolsForm::GetModuleInterfaceClick(QObject *) {
  const std::string FileName = TextOf(ui.tGetModuleInterface);
  InspectModule(ToolServicesIntf->GetModuleInterface(FileName), FileName);
}

void TToolsForm::GetFormModuleInterfaceClick(QObject *) {
  const std::string FormName = TextOf(ui.tGetFormModuleInterface);
  InspectModule(ToolServicesIntf->GetFormModuleInterface(FormName), FormName);
}

// Shared by the two creation handlers that get a module back and by the two lookups.
// InspectModally gets the field to fill in, the text for a missing module and a step that sets the
// caption. That step holds Caption by reference, so it may run only while this call lasts.
void TToolsForm::InspectModule(ota::TIModuleInterface *Module, const std::string &Caption) {
  InspectModally(this, Module, &TModuleForm::ModuleIntf, "Module interface doesn't exist",
                 [&Caption](TModuleForm &Form) { SetCaption(&Form, Caption); });
}

void TToolsForm::GetMainMenuClick(QObject *) {
  InspectModally(this, ToolServicesIntf->GetMainMenu(), &TMainMenuForm::MainMenuIntf,
                 "Main menu doesn't exist");
}

void TToolsForm::btnAddNotifierClick(QObject *) {
  // Owned by the application, not by this dialog: the log outlives it.
  (new TProjectNotifierForm(vcl::Application))->Show();
}

void TToolsForm::btnResourcesClick(QObject *) {
  // The global services object, which may differ from the one this dialog
  // was given.
  ota::TRef<ota::TIModuleInterface> Module(
      ota::ToolServices->GetModuleInterface(ota::ToolServices->GetProjectName()));
  // The lookups depend on each other: project name, then module, then resource file. Each failure
  // has its own message and returns before a dialog exists.
  if (!Module) {
    vcl::Application->MessageBox("Main project module not found", "Error", 0);
    return;
  }
  ota::TRef<ota::TIResourceFile> Resources(Module->GetProjectResource());
  if (!Resources) {
    vcl::Application->MessageBox("Project Resource not found", "Error", 0);
    return;
  }
  // Both dialogs are this dialog's to destroy; they stay hidden until then,
  // and their fields are cleared once the reference they borrow goes, so that
  // a hidden dialog never uses it again.
  auto *ModuleForm = new TModuleForm(this);
  ModuleForm->ModuleIntf = Module.Get();
  ModuleForm->Show();
  auto *ResourceForm = new TResourceFileForm(this);
  ResourceForm->ResourceFileIntf = Resources.Get();
  ResourceForm->ShowModal();
  // The field is cleared first and the reference dropped after it, so the form never holds a
  // pointer to a resource file that has been given up.
  ResourceForm->ResourceFileIntf = nullptr;
  Resources.Reset();
  // A shown form cannot be made modal.
  ModuleForm->Hide();
  // ShowModal returns when the dialog is closed, which keeps this handler running and Module
  // referenced for as long as the form is in use. A plain Show would return at once and drop the
  // reference under a visible form.
  ModuleForm->ShowModal();
  ModuleForm->ModuleIntf = nullptr;
}
