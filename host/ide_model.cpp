/*
 * Holds the working state of the IDE (project, buffers, modules, resources, desktop files) and
 * carries out the operations that change it. Names are turned into absolute, normalized paths by
 * Resolve, and buffers and modules are then matched by plain string comparison. Notifiers are
 * called in the middle of operations and may close what is being worked on, so the code holds
 * shared pointers or copied names across those calls and looks buffers up again afterwards. Edits
 * to the main source go through WriteMainSource, which loads the project anew, so pointers into
 * the old unit list end there.
 */
#include "ide_model.h"

#include "ide_dfm.h"
#include "ide_files.h"
#include "ide_resfile.h"
#include "ota_services.h"
#include "vcl_compstream.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <set>

namespace ide {

namespace fs = std::filesystem;

namespace {

// The casts matter: the character functions are undefined for negative values, which plain char
// can hold for bytes above 127. "_a1" passes; "1a" and the empty string do not.
bool IsIdentifier(const std::string &S) {
  if (S.empty() || !(std::isalpha(static_cast<unsigned char>(S[0])) || S[0] == '_'))
    return false;
  return std::all_of(S.begin(), S.end(),
                     [](char C) { return std::isalnum(static_cast<unsigned char>(C)) || C == '_'; });
}

std::string FileOnly(const std::string &Path) { return fs::path(Path).filename().string(); }

// True for files directly in Folder, not for those in its subfolders: /p/a.cpp is in /p,
// /p/sub/a.cpp is not. The paths are compared as text, so both must be normalized.
bool SameFolder(const std::string &File, const std::string &Folder) {
  return fs::path(File).parent_path() == fs::path(Folder);
}

// A path that cannot be examined counts as absent instead of throwing.
bool Exists(const std::string &Path) {
  std::error_code EC;
  return fs::exists(Path, EC);
}

} // namespace

TIdeModel::TIdeModel() = default;

TIdeModel::~TIdeModel() = default;

// --- buffers ---------------------------------------------------------------------

std::vector<TBuffer *> TIdeModel::VisibleBuffers() const {
  // The pointers are borrowed from FBuffers, in the order the files were opened, and stand until
  // the buffer is dropped.
  std::vector<TBuffer *> V;
  for (const auto &B : FBuffers)
    if (B->Visible)
      V.push_back(B.get());
  return V;
}

TBuffer *TIdeModel::FindBuffer(const std::string &Name) const {
  if (Name.empty())
    return nullptr;
  // Resolved first, so a relative name finds the buffer that was stored under its full path.
  const std::string Path = Resolve(Name);
  for (const auto &B : FBuffers)
    if (B->FileName == Path)
      return B.get();
  return nullptr;
}

// Turns a borrowed pointer into a shared owner, which keeps the buffer object alive after
// DropBuffer has taken it off the list. B is compared but not followed; one that is not on the
// list gives null.
std::shared_ptr<TBuffer> TIdeModel::SharedBuffer(const TBuffer *B) const {
  for (const auto &P : FBuffers)
    if (P.get() == B)
      return P;
  return nullptr;
}

void TIdeModel::SetFront(TBuffer *Buffer) {
  // A buffer already in front causes no notification and no signal.
  if (FFront == Buffer)
    return;
  FFront = Buffer;
  if (Buffer) {
    Buffer->Visible = true;
    if (auto It = FModules.find(Buffer->FileName); It != FModules.end()) {
      // Copied, so the module outlives a notifier that deletes it from FModules.
      auto M = It->second;
      NotifyModule(*M, ota::ncEditorSelected);
    }
  }
  emit BuffersChanged();
}

std::string TIdeModel::Resolve(const std::string &Name) const {
  if (Name.empty())
    return {};
  const fs::path P(Name);
  if (P.is_absolute())
    return P.lexically_normal().string();
  if (!FProject)
    return CleanPath(Name);
  // The project's folder wins unless only the current folder has the file.
  const std::string InProject = (fs::path(FProject->Folder) / P).lexically_normal().string();
  const std::string InCurrent = CleanPath(Name);
  // When neither folder has the file, the project's path is the answer, so files about to be
  // created land in the project.
  if (!Exists(InProject) && Exists(InCurrent))
    return InCurrent;
  return InProject;
}

void TIdeModel::Message(const std::string &Text) {
  FMessages.push_back(Text);
  emit MessageAdded(QString::fromStdString(Text));
}

void TIdeModel::DropBuffer(TBuffer *B) {
  // Set before the buffer leaves the list, so that whoever shares ownership of it can tell it is
  // closed.
  B->Closed = true;
  // Copied because the erase below may destroy the buffer. After that B serves only for comparing
  // addresses.
  const std::string File = B->FileName;
  std::erase_if(FBuffers, [B](const std::shared_ptr<TBuffer> &P) { return P.get() == B; });
  if (FFront == B) {
    const auto V = VisibleBuffers();
    // The visible buffer opened last takes the front. BuffersChanged is left to the caller, which
    // may be dropping several.
    FFront = V.empty() ? nullptr : V.back();
  }
  if (FShownForm == File) {
    FShownForm.clear();
    emit FormShown();
  }
}

// Replaces the whole text and keeps the previous one as an undo step. Each step is a full copy of
// the text, not a difference.
void TIdeModel::ChangeBuffer(TBuffer &Buffer, std::string Text) {
  Settle();
  // Compared after Settle, which may itself have changed this buffer. An equal text adds no undo
  // step and leaves Modified alone.
  if (Text == Buffer.Text)
    return;
  Buffer.UndoTexts.push_back(std::move(Buffer.Text));
  Buffer.Text = std::move(Text);
  Buffer.Modified = true;
  NotifyFile(Buffer.FileName, ota::ncEditorModified);
  emit BuffersChanged();
}

bool TIdeModel::Undo(TBuffer &Buffer) {
  Settle();
  if (Buffer.UndoTexts.empty())
    return false;
  Buffer.Text = std::move(Buffer.UndoTexts.back());
  Buffer.UndoTexts.pop_back();
  // Set even when the text is back to what was last saved, since no saved copy is kept to compare
  // with.
  Buffer.Modified = true;
  NotifyFile(Buffer.FileName, ota::ncEditorModified);
  emit BuffersChanged();
  return true;
}

// --- notifications -------------------------------------------------------------

bool TIdeModel::FileNotify(ota::TFileNotification Code, const std::string &FileName) {
  // One flag goes through all the notifiers, so a later one sees and may reverse what an earlier
  // one set. Only OpenProject and OpenFile act on the result; the other calls merely inform.
  bool Cancel = false;
  AddInNotifiers.ForEach([&](ota::TIAddInNotifier *N) { N->FileNotify(Code, FileName, Cancel); });
  return !Cancel;
}

void TIdeModel::EventNotify(ota::TEventNotification Code, bool Flag) {
  AddInNotifiers.ForEach([&](ota::TIAddInNotifier *N) {
    // Each notifier sees the IDE's own value, whatever an earlier one did.
    bool Value = Flag;
    N->EventNotify(Code, Value);
  });
}

void TIdeModel::NotifyModule(TModule &M, ota::TNotifyCode Code) {
  M.Notifiers.ForEach([Code](ota::TIModuleNotifier *N) { N->Notify(Code); });
}

void TIdeModel::NotifyFile(const std::string &FileName, ota::TNotifyCode Code) {
  const fs::path P(FileName);
  // A header or form file is reported to the module of the .cpp beside it. An ncEditorModified for
  // /p/Main.dfm thus reaches the module of /p/Main.cpp as ncFormModified. A file whose module was
  // not asked for yet is passed over.
  const bool IsForm = P.extension() == ".dfm";
  std::string Source = FileName;
  if (IsForm || P.extension() == ".h")
    Source = fs::path(FileName).replace_extension(".cpp").string();
  auto It = FModules.find(Source);
  if (It == FModules.end())
    return;
  // Keep the module alive through the calls: a notifier may close it.
  std::shared_ptr<TModule> M = It->second;
  NotifyModule(*M, IsForm && Code == ota::ncEditorModified ? ota::TNotifyCode(ota::ncFormModified) : Code);
}

// --- project ---------------------------------------------------------------------

bool TIdeModel::OpenProject(const std::string &Name, bool OpenFiles) {
  Settle();
  const char *Op = OpenFiles ? "OpenProject" : "OpenProjectInfo";
  std::string Error;
  std::optional<TProject> P = TProject::Load(Resolve(Name), Error);
  // The new project is loaded before the open one is closed, so a file that does not load leaves
  // the current project in place.
  if (!P) {
    Message(std::string(Op) + ": " + Error);
    return false;
  }
  if (!FileNotify(ota::fnProjectOpening, P->MainSource)) {
    Message(std::string(Op) + ": opening " + P->MainSource + " was cancelled");
    return false;
  }
  // Closing can be refused, by unsaved changes for example; the loaded project is then thrown
  // away.
  if (FProject && !CloseProject()) {
    Message(std::string(Op) + ": " + FProject->Name + " stays open");
    return false;
  }
  FProject = std::move(P);
  emit ProjectChanged();
  Message(std::string(Op) + ": opened " + FProject->MainSource);
  // The main source is opened before the desktop, so the desktop's front file has the last word.
  // fnProjectOpened goes out after both.
  if (OpenFiles) {
    OpenFile(FProject->MainSource);
    LoadDesktop(ProjectDesktopFile(), ota::fnProjectDesktopLoad);
  }
  FileNotify(ota::fnProjectOpened, FProject->MainSource);
  return true;
}

// A file belongs to the project by lying directly in its folder, listed or not, or by being the
// source, header or form of a listed unit, which covers units in subfolders.
bool TIdeModel::BelongsToProject(const std::string &File) const {
  if (!FProject)
    return false;
  if (SameFolder(File, FProject->Folder))
    return true;
  for (const TProjectUnit &U : FProject->Units)
    if (File == U.FileName || File == TProject::HeaderFileOf(U) || File == TProject::FormFileOf(U))
      return true;
  return false;
}

// Gives names rather than pointers: callers notify while they walk the result, and a notifier may
// close buffers meanwhile.
std::vector<std::string> TIdeModel::OpenFilesOf(const std::function<bool(const std::string &)> &Which) const {
  std::vector<std::string> Files;
  for (const auto &B : FBuffers)
    if (Which(B->FileName))
      Files.push_back(B->FileName);
  return Files;
}

// Names of files that are not open are passed over. True means the caller has to stop; the message
// naming the files has been given by then.
bool TIdeModel::AnyUnsaved(const std::vector<std::string> &Files, const std::string &Op) {
  std::string Names;
  for (const std::string &F : Files)
    if (const TBuffer *B = FindBuffer(F); B && B->Modified)
      Names += (Names.empty() ? "" : ", ") + FileOnly(F);
  if (Names.empty())
    return false;
  Message(Op + ": " + Names + " has unsaved changes; save or close it first");
  return true;
}

void TIdeModel::Settle() {
  // BeforeChange may change a buffer, and ChangeBuffer calls Settle again; FSettling makes that
  // inner call return at once instead of recursing.
  if (!BeforeChange || FSettling)
    return;
  FSettling = true;
  BeforeChange();
  FSettling = false;
}

// Closes in a fixed order: check for unsaved work, save the desktop, announce, check again, then
// delete modules, drop buffers, and release the resources and the project. FProject has to stay
// until near the end because BelongsToProject decides by it which files are meant.
bool TIdeModel::CloseProject() {
  Settle();
  if (!FProject) {
    Message("CloseProject: no project is open");
    return false;
  }
  // Works the list out afresh at each use, as notifiers may open or close files between the steps.
  auto Mine = [this] { return OpenFilesOf([this](const std::string &F) { return BelongsToProject(F); }); };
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
  // Copied, because a notifier may close the project while the name is still being passed around.
  const std::string Main = FProject->MainSource;
  // Saved while the buffers are still open; later there would be nothing to list. A desktop that
  // cannot be saved does not stop the closing.
  SaveDesktop(ProjectDesktopFile(), ota::fnProjectDesktopSave);
  FileNotify(ota::fnProjectClosing, Main);
  for (const std::string &F : Mine())
    FileNotify(ota::fnFileClosing, F);
  // A notifier may have changed files meanwhile (or closed the project).
  if (!FProject || Unsaved())
    return false;
  // The names are collected first, since DeleteModule erases from FModules and would invalidate
  // the iterator of a loop over it.
  std::vector<std::string> Modules;
  for (const auto &[File, M] : FModules)
    if (BelongsToProject(File))
      Modules.push_back(File);
  for (const std::string &F : Modules)
    DeleteModule(F);
  for (const std::string &F : Mine())
    if (TBuffer *B = FindBuffer(F))
      DropBuffer(B);
  // Released before FProject, which the change listener set in Resources follows without a test.
  FResources.reset();
  Message("CloseProject: closed " + FProject->Name);
  FProject.reset();
  emit BuffersChanged();
  emit ProjectChanged();
  return true;
}

// Saved[I] must be the buffer whose text is in Writes[I]; Writes may hold further entries. If
// three files are written and the third rename fails, Landed is 2, the first two buffers become
// unmodified and the message says 2 of 3. BuffersChanged is emitted here on failure only; after
// success the caller does it.
bool TIdeModel::WriteBuffers(const char *Op, const std::vector<TFileWrite> &Writes,
                             const std::vector<TBuffer *> &Saved) {
  std::string Error;
  std::size_t Landed = 0;
  const bool Ok = WriteFilesWhole(Writes, Error, &Landed);
  // Writes begin with the buffers' files; only a rename failing after others
  // succeeded leaves some of them saved.
  for (std::size_t I = 0; I < Landed && I < Saved.size(); ++I)
    Saved[I]->Modified = false;
  if (!Ok) {
    Message(std::string(Op) + ": " +
            (Landed ? std::to_string(Landed) + " of " + std::to_string(Writes.size()) +
                          " file(s) saved, the rest not: "
                    : std::string("nothing saved: ")) +
            Error);
    emit BuffersChanged();
  }
  return Ok;
}

// Saves each modified buffer, including files outside the project, then the resources, then the
// desktop. With nothing modified the resources and the desktop are still saved.
bool TIdeModel::SaveProject() {
  Settle();
  if (!FProject) {
    Message("SaveProject: no project is open");
    return false;
  }
  std::vector<TFileWrite> Writes;
  std::vector<TBuffer *> Saved;
  for (const auto &B : FBuffers)
    if (B->Modified) {
      Writes.push_back({B->FileName, B->Text});
      Saved.push_back(B.get());
    }
  std::string Error;
  if (!WriteBuffers("SaveProject", Writes, Saved))
    return false;
  // The files have landed by now and their buffers are marked saved, so a failure here leaves just
  // the resources to be saved again.
  if (FResources && !FResources->Save(Error)) {
    Message("SaveProject: the files were saved but the resources were not: " + Error);
    emit BuffersChanged();
    return false;
  }
  SaveDesktop(ProjectDesktopFile(), ota::fnProjectDesktopSave);
  Message("SaveProject: " + std::to_string(Saved.size()) + " file(s) saved");
  emit BuffersChanged();
  return true;
}

// Opening a file that is open already succeeds without notifying and at most brings it to the
// front. Otherwise fnFileOpening goes out before the read and may cancel it, and fnFileOpened once
// the buffer is listed.
bool TIdeModel::OpenFile(const std::string &Name, bool Show) {
  if (Name.empty()) {
    Message("OpenFile: no file name given");
    return false;
  }
  if (TBuffer *Open = FindBuffer(Name)) {
    if (Show)
      SetFront(Open);
    return true;
  }
  const std::string Path = Resolve(Name);
  std::error_code EC;
  if (!fs::is_regular_file(Path, EC)) {
    Message("OpenFile: " + Path + ": no such file");
    return false;
  }
  if (!FileNotify(ota::fnFileOpening, Path)) {
    Message("OpenFile: opening " + Path + " was cancelled");
    return false;
  }
  auto B = std::make_shared<TBuffer>();
  std::string Error;
  if (!ReadWholeFile(Path, B->Text, Error)) {
    Message("OpenFile: " + Error);
    return false;
  }
  B->FileName = Path;
  B->Visible = Show;
  // Kept because B is moved into the list on the next line.
  TBuffer *Raw = B.get();
  FBuffers.push_back(std::move(B));
  // Set directly rather than through SetFront, so no ncEditorSelected is sent from here;
  // ShowSource sends it for a file it had to open.
  if (Show)
    FFront = Raw;
  emit BuffersChanged();
  // A notifier may close the file during this call and the result is still true, so callers that
  // need the buffer look it up again.
  FileNotify(ota::fnFileOpened, Path);
  return true;
}

bool TIdeModel::CloseFile(const std::string &Name) {
  Settle();
  TBuffer *B = FindBuffer(Name);
  if (!B) {
    Message("CloseFile: " + (Name.empty() ? std::string("no file name given") : Name + " is not open"));
    return false;
  }
  if (B->Modified) {
    Message("CloseFile: " + B->FileName + " has unsaved changes; save it first");
    return false;
  }
  // Copied because the buffer may be gone after the notification. The unsaved check is made again
  // for the same reason: a notifier may have edited the text.
  const std::string File = B->FileName;
  FileNotify(ota::fnFileClosing, File);
  if (AnyUnsaved({File}, "CloseFile"))
    return false;
  // Modules are keyed by file name, so closing a unit's header or form leaves the module of its
  // source alone.
  DeleteModule(File);
  // Looked up again, as a notifier may have closed the file already.
  if (TBuffer *Still = FindBuffer(File))
    DropBuffer(Still);
  emit BuffersChanged();
  return true;
}

bool TIdeModel::ReloadFile(const std::string &Name) {
  Settle();
  TBuffer *B = FindBuffer(Name);
  if (!B) {
    Message("ReloadFile: " + (Name.empty() ? std::string("no file name given") : Name + " is not open"));
    return false;
  }
  std::string Text, Error;
  // Read into a local, so a failure leaves the buffer's text and its undo steps untouched.
  if (!ReadWholeFile(B->FileName, Text, Error)) {
    Message("ReloadFile: " + Error + "; the buffer is kept");
    return false;
  }
  if (B->Modified)
    Message("ReloadFile: " + B->FileName + ": unsaved changes replaced by the file on disk");
  // Compared before the move below takes the new text away.
  const bool Changed = Text != B->Text;
  B->Text = std::move(Text);
  B->Modified = false;
  // The old steps belong to the text that was replaced; undoing into them would bring it back.
  B->UndoTexts.clear();
  // Changed on disk and read again: for its module, the source (or, for a
  // form file, the form) was modified.
  if (Changed)
    NotifyFile(B->FileName, ota::ncEditorModified);
  emit BuffersChanged();
  return true;
}

// Clears the marks without restoring the texts, so that a following close is no longer refused.
// The resources are dropped, and Resources reads them from disk when next asked.
void TIdeModel::DiscardChanges() {
  for (const auto &B : FBuffers)
    B->Modified = false;
  FResources.reset();
  Message("Changes were discarded");
  emit BuffersChanged();
}

// Resources that were not opened, or were dropped, count as unmodified.
bool TIdeModel::ResourcesModified() const { return FResources && FResources->Modified(); }

// Writes the text whether or not it is marked modified. On failure the mark stays as it was.
bool TIdeModel::SaveFile(TBuffer &Buffer) {
  Settle();
  std::string Error;
  if (!WriteFilesWhole({{Buffer.FileName, Buffer.Text}}, Error)) {
    Message("Save: nothing saved: " + Error);
    return false;
  }
  Buffer.Modified = false;
  Message("Save: " + Buffer.FileName + " saved");
  emit BuffersChanged();
  return true;
}

// Puts Text in place of the main source on disk, in its buffer if open, and in the loaded project.
// A project must be open. The buffer must have no unsaved changes, since they would be
// overwritten.
bool TIdeModel::WriteMainSource(const std::string &Text, std::string &Error) {
  TBuffer *Main = FindBuffer(FProject->MainSource);
  if (Main && Main->Modified) {
    Error = FileOnly(FProject->MainSource) + " has unsaved changes; save it first";
    return false;
  }
  if (!WriteFilesWhole({{FProject->MainSource, Text}}, Error))
    return false;
  if (Main) {
    Main->Text = Text;
    Main->Modified = false;
  }
  // Read back so that the unit list matches the new text. If that fails the old project object
  // stays; if it succeeds, references into the old one are no longer valid.
  std::string LoadError;
  if (auto Reloaded = TProject::Load(FProject->MainSource, LoadError))
    FProject = std::move(Reloaded);
  emit ProjectChanged();
  emit BuffersChanged();
  return true;
}

// Adds a USE line to the main source: USEUNIT without a form name, USEFORM with one. The project's
// unit list is not edited directly but comes from reading the changed source back.
bool TIdeModel::AddToProject(const std::string &FileName, const std::string &FormName) {
  if (!FProject) {
    Message("Add to Project: no project is open");
    return false;
  }
  const std::string Path = Resolve(FileName);
  for (const TProjectUnit &U : FProject->Units)
    if (U.FileName == Path) {
      Message("Add to Project: " + FileOnly(Path) + " is in the project already");
      return false;
    }
  std::string Text, Error;
  if (!ReadWholeFile(FProject->MainSource, Text, Error)) {
    Message("Add to Project: " + Error);
    return false;
  }
  // Written relative to the project's folder: /p/sub/A.cpp in a project at /p becomes sub/A.cpp.
  std::string Rel = fs::path(Path).lexically_relative(FProject->Folder).string();
  const std::string Line =
      FormName.empty() ? "USEUNIT(\"" + Rel + "\");" : "USEFORM(\"" + Rel + "\", " + FormName + ");";
  // One CRLF anywhere in the file makes the new line end in CRLF as well.
  const std::string Eol = Text.find("\r\n") != std::string::npos ? "\r\n" : "\n";
  // After the last USE line, so the units stay in the order they were added.
  std::size_t At = std::string::npos;
  // Only a USE at the very start of a line counts, so the word inside a comment or an indented
  // line is not taken for one. The last match wins.
  for (std::size_t Pos = 0; (Pos = Text.find("USE", Pos)) != std::string::npos; ++Pos)
    if (Pos == 0 || Text[Pos - 1] == '\n')
      At = Pos;
  // Stays 0 when there is no USE line, which puts the new one at the top of the file.
  std::size_t Insert = 0;
  if (At != std::string::npos) {
    Insert = Text.find('\n', At);
    Insert = Insert == std::string::npos ? Text.size() : Insert + 1;
  }
  Text.insert(Insert, Line + Eol);
  if (!WriteMainSource(Text, Error)) {
    Message("Add to Project: " + Error);
    return false;
  }
  // FProject has been loaded anew by now; this confirms that the unit is really found in it before
  // anyone is told so.
  if (std::none_of(FProject->Units.begin(), FProject->Units.end(),
                   [&Path](const TProjectUnit &U) { return U.FileName == Path; })) {
    Message("Add to Project: the main source does not read back with " + Rel + " in it");
    return false;
  }
  FileNotify(ota::fnAddedToProject, Path);
  return true;
}

bool TIdeModel::RemoveFromProject(const std::string &FileName) {
  if (!FProject) {
    Message("Remove from Project: no project is open");
    return false;
  }
  const std::string Path = Resolve(FileName);
  if (Path == FProject->MainSource) {
    Message("Remove from Project: the main source cannot be removed");
    return false;
  }
  std::string Text, Error;
  if (!ReadWholeFile(FProject->MainSource, Text, Error)) {
    Message("Remove from Project: " + Error);
    return false;
  }
  const std::string Rel = fs::path(Path).lexically_relative(FProject->Folder).string();
  // The text is rebuilt line by line with the line ends included, so the lines that stay keep
  // their exact bytes.
  std::string Out;
  bool Found = false;
  std::size_t Start = 0;
  while (Start < Text.size()) {
    std::size_t End = Text.find('\n', Start);
    End = End == std::string::npos ? Text.size() : End + 1;
    const std::string Line = Text.substr(Start, End - Start);
    const auto Uses = ParseUseLines(Line);
    // The line's path is taken from the project's folder and normalized before comparing, so
    // sub/../A.cpp matches A.cpp. Resource lines stay even if they name the same file.
    const bool Drop = !Uses.empty() && Uses[0].Kind != TUseLine::Res &&
                      (fs::path(FProject->Folder) / Uses[0].File).lexically_normal() == fs::path(Path);
    Found |= Drop;
    if (!Drop)
      Out += Line;
    Start = End;
  }
  if (!Found) {
    Message("Remove from Project: " + Rel + " is not in the project");
    return false;
  }
  if (!WriteMainSource(Out, Error)) {
    Message("Remove from Project: " + Error);
    return false;
  }
  FileNotify(ota::fnRemovedFromProject, Path);
  return true;
}

// Settles the names, checks them, then opens an existing unit or writes a new one, and goes on to
// the project entry, the editor and the module. Every refusal through Refuse comes before files
// are in place; later trouble is reported without removing them.
std::shared_ptr<TModule> TIdeModel::CreateUnit(const TCreateRequest &R) {
  const std::string Op = R.Operation;
  auto Refuse = [&](const std::string &Why) -> std::shared_ptr<TModule> {
    Message(Op + ": " + Why + "; nothing created");
    return nullptr;
  };
  if (!R.FileSystem.empty())
    return Refuse("file system " + R.FileSystem + " is not offered; only the disk is");
  // Both flags read or change the project, and the search for a fresh name below follows FProject
  // without testing it.
  if (!FProject && (R.Flags & (ota::cmAddToProject | ota::cmUnNamed)))
    return Refuse("no project is open");
  std::string Name = R.ModuleName;
  std::string FormName = R.FormName;
  if (R.Flags & ota::cmUnNamed) {
    // A fresh name that no unit or form of the project uses.
    std::set<std::string> Used;
    for (const TProjectUnit &U : FProject->Units) {
      Used.insert(U.UnitName);
      Used.insert(U.FormName);
    }
    // With Unit1 in the project and a Unit2.cpp on disk, the result is Unit3. The disk counts too,
    // because a file left there would make the creation fail further down.
    int N = 1;
    while (Used.count("Unit" + std::to_string(N)) || Exists(Resolve("Unit" + std::to_string(N) + ".cpp")))
      ++N;
    Name = "Unit" + std::to_string(N);
    // A form name given with the request is kept if the project does not use it.
    if (FormName.empty() || Used.count(FormName)) {
      int F = 1;
      while (Used.count("Form" + std::to_string(F)))
        ++F;
      FormName = "Form" + std::to_string(F);
    }
  }
  if (Name.empty())
    return Refuse("no module name given");
  fs::path Source = fs::path(Resolve(Name));
  // "Main" becomes Main.cpp. Another extension is left as given and refused below.
  if (!Source.has_extension())
    Source += ".cpp";
  const std::string Stem = Source.stem().string();
  // New units go inside the project's folder (subfolders included), never
  // beside or above it.
  if (FProject) {
    const std::string Rel = Source.lexically_normal().lexically_relative(FProject->Folder).string();
    if (Rel.empty() || Rel.rfind("..", 0) == 0)
      return Refuse(Source.string() + " is outside the project's folder, not a unit name");
  }
  // The unit's name is an identifier in the code made from it and in the
  // project's main source; anything else would write a unit that does not build.
  if (!IsIdentifier(Stem) || Source.extension() != ".cpp")
    return Refuse(Source.filename().string() + " is not a unit name (an identifier, then .cpp)");
  if (!FormName.empty() && !IsIdentifier(FormName))
    return Refuse(FormName + " is not a form name (an identifier)");
  const std::string HeaderPath = fs::path(Source).replace_extension(".h").string();
  const std::string FormPath = fs::path(Source).replace_extension(".dfm").string();

  if (R.Flags & ota::cmExisting) {
    if (!Exists(Source.string()))
      return Refuse(Source.string() + " does not exist");
    if (!OpenFile(Source.string(), R.Flags & ota::cmShowSource))
      return nullptr;
  } else {
    // Any one of the three is enough to refuse, even a form file for a unit without a form, so
    // nothing on disk is replaced.
    for (const std::string &F : {Source.string(), HeaderPath, FormPath})
      if (Exists(F))
        return Refuse(fs::path(F).filename().string() +
                      " exists already (cmExisting opens an existing unit)");

    // The form: the stream's component, saved as a text form file.
    std::string FormText;
    if (R.FormResource) {
      // Reading the stream throws on malformed data, which becomes a refusal; no file has been
      // written at this point.
      try {
        const auto *Bytes = reinterpret_cast<const std::uint8_t *>(R.FormResource->data());
        vcl::TComponentImage Image = vcl::ReadComponentRes(Bytes, R.FormResource->size());
        // An unnamed unit renames the streamed form to the fresh name, so Form2 gets the class
        // TForm2. Without a requested name, the form's own name is taken over, and the project
        // entry then uses it.
        if (FormName.empty() || (R.Flags & ota::cmUnNamed)) {
          if (R.Flags & ota::cmUnNamed) {
            Image.Name = FormName;
            Image.ClassName = "T" + FormName;
          }
          FormName = Image.Name;
        }
        // A form file needs a form with a name and a class to read back.
        if (!IsIdentifier(Image.Name) || !IsIdentifier(Image.ClassName))
          return Refuse("the form in the form stream has no name or class that is an identifier");
        FormText = vcl::ComponentToText(Image);
      } catch (const vcl::Exception &E) {
        return Refuse("the form stream is not a component resource: " + std::string(E.what()));
      }
    } else if (R.Flags & ota::cmNewForm) {
      if (FormName.empty())
        FormName = "Form" + Stem;
      FormText = "object " + FormName + ": T" + FormName +
                 "\r\n  Left = 200\r\n  Top = 120\r\n  Width = 400\r\n" + "  Height = 300\r\n  Caption = '" +
                 FormName + "'\r\n  PixelsPerInch = 96\r\n  TextHeight = 13\r\nend\r\n";
    }
    // Decides from here on whether a form file is written and whether the generated source and
    // header declare a form class.
    const bool HasForm = !FormText.empty();
    const std::string Ancestor = R.AncestorClass.empty() ? "TForm" : R.AncestorClass;
    std::string SourceText, HeaderText;
    bool HasHeader = R.Header != nullptr;
    // Source text that was handed in is used as it is. Otherwise cmNewUnit must ask for a
    // generated one.
    if (R.Source)
      SourceText = *R.Source;
    else if (R.Flags & ota::cmNewUnit) {
      SourceText = "//---------------------------------------------------------------------------\r\n"
                   "#include <vcl.h>\r\n#pragma hdrstop\r\n\r\n#include \"" +
                   Stem + ".h\"\r\n";
      if (HasForm)
        SourceText += "#pragma resource \"*.dfm\"\r\nT" + FormName + " *" + FormName +
                      ";\r\n"
                      "//---------------------------------------------------------------------------\r\n"
                      "__fastcall T" +
                      FormName + "::T" + FormName + "(TComponent* Owner)\r\n  : " + Ancestor +
                      "(Owner)\r\n{\r\n}\r\n";
      // The generated source includes this header, so one has to be written with it.
      HasHeader = true;
    } else {
      return Refuse("no source stream and no cmNewUnit");
    }
    if (R.Header)
      HeaderText = *R.Header;
    else if (HasHeader) {
      // Unit1 gives the guard Unit1H. RenameModule looks for this same form, so the two must
      // change together.
      const std::string Guard = Stem + "H";
      HeaderText =
          "//---------------------------------------------------------------------------\r\n#ifndef " +
          Guard + "\r\n#define " + Guard + "\r\n";
      if (HasForm)
        HeaderText += "#include <Forms.hpp>\r\nclass T" + FormName + " : public " + Ancestor +
                      "\r\n{\r\n__published:\r\nprivate:\r\npublic:\r\n  __fastcall T" + FormName +
                      "(TComponent* Owner);\r\n};\r\nextern T" + FormName + " *" + FormName + ";\r\n";
      HeaderText += "#endif\r\n";
    }
    // Written as one set, so a content that cannot be written keeps the whole unit from appearing.
    std::vector<TFileWrite> Writes{{Source.string(), SourceText}};
    if (HasHeader)
      Writes.push_back({HeaderPath, HeaderText});
    if (HasForm)
      Writes.push_back({FormPath, FormText});
    std::string Error;
    if (!WriteFilesWhole(Writes, Error))
      return Refuse(Error);
    Message(Op + ": created " + Source.filename().string() +
            (HasForm ? " with form " + FormName : std::string()));
    // A name without a form would produce a USEFORM line and requests to show or promote a form
    // that does not exist.
    if (!HasForm)
      FormName.clear();
  }
  if (R.Flags & ota::cmAddToProject) {
    // Failing to join the project does not undo the creation; the unit is still opened and its
    // module returned.
    if (!AddToProject(Source.string(), FormName))
      Message(Op + ": " + Source.filename().string() + " was created but not added to the project");
    else if ((R.Flags & ota::cmMainForm) && !FormName.empty())
      MakeMainForm(FormName);
  }
  // For an existing unit this is the second call; it finds the open buffer and at most brings it
  // forward.
  if (!OpenFile(Source.string(), R.Flags & ota::cmShowSource))
    return nullptr;
  // A notifier may have closed it again while it opened.
  TBuffer *B = FindBuffer(Source.string());
  if (B && (R.Flags & ota::cmMarkModified))
    B->Modified = true;
  // Null when the file was closed again and is not in the project, as ModuleFor needs one of the
  // two.
  auto M = ModuleFor(Source.string(), Op.c_str());
  if (M && (R.Flags & ota::cmShowForm) && !FormName.empty())
    ShowForm(*M);
  emit BuffersChanged();
  return M;
}

// Puts a CreateForm line ahead of the first one in the main source. A project must be open.
// Without a CreateForm line, the new one goes right after the line with the Initialize call, and
// without that either, the source is left unchanged.
bool TIdeModel::MakeMainForm(const std::string &FormName) {
  // The main form is the one the application creates first.
  std::string Text, Error;
  if (!ReadWholeFile(FProject->MainSource, Text, Error)) {
    Message("cmMainForm: " + Error);
    return false;
  }
  const std::string Create = "Application->CreateForm(__classid(T" + FormName + "), &" + FormName + ");";
  std::size_t At = Text.find("Application->CreateForm(");
  if (At == std::string::npos) {
    const std::size_t Init = Text.find("Application->Initialize();");
    if (Init == std::string::npos) {
      Message("cmMainForm: the main source creates no forms; " + FormName + " was not made the main form");
      return false;
    }
    At = Text.find('\n', Init);
    At = At == std::string::npos ? Text.size() : At + 1;
  } else {
    // Goes back from the match to the start of its line; no newline before it means the first
    // line, at offset 0.
    At = Text.rfind('\n', At);
    At = At == std::string::npos ? 0 : At + 1;
  }
  // Indent as the line it goes before.
  std::size_t Indent = At;
  while (Indent < Text.size() && (Text[Indent] == ' ' || Text[Indent] == '\t'))
    ++Indent;
  const std::string Eol = Text.find("\r\n") != std::string::npos ? "\r\n" : "\n";
  // The blanks from At to Indent are copied in front of the new line. They are not removed from
  // the old one, which follows with its own.
  Text.insert(At, Text.substr(At, Indent - At) + Create + Eol);
  if (!WriteMainSource(Text, Error)) {
    Message("cmMainForm: " + Error);
    return false;
  }
  return true;
}

// Compiles nothing: it checks that the files of each unit exist and that each form file parses and
// holds the form the project names. It goes on after a problem, so one run reports them all.
bool TIdeModel::Make() {
  bool Ok = true;
  EventNotify(ota::enBeforeCompile, false);
  if (!FProject) {
    Message("Make: no project is open");
    Ok = false;
  } else {
    for (const TProjectUnit &U : FProject->Units) {
      // The main source needs no header; other units do, and a form file as well if they name a
      // form.
      std::vector<std::string> Needed{U.FileName};
      if (U.FileName != FProject->MainSource)
        Needed.push_back(TProject::HeaderFileOf(U));
      if (!U.FormName.empty())
        Needed.push_back(TProject::FormFileOf(U));
      for (const std::string &F : Needed)
        if (!Exists(F)) {
          Message("Make: " + FileOnly(F) + ": missing");
          Ok = false;
        }
      // A missing form file has been reported just above, so it is not read and reported a second
      // time.
      if (U.FormName.empty() || !Exists(TProject::FormFileOf(U)))
        continue;
      std::string Text, Error;
      // An open form is checked as it stands in the editor, unsaved changes included, rather than
      // as it is on disk.
      const TBuffer *Open = FindBuffer(TProject::FormFileOf(U));
      if (Open)
        Text = Open->Text;
      else if (!ReadWholeFile(TProject::FormFileOf(U), Text, Error)) {
        Message("Make: " + Error);
        Ok = false;
        continue;
      }
      TDfmObject Root;
      if (!ParseDfmText(Text, Root, Error)) {
        Message("Make: " + FileOnly(TProject::FormFileOf(U)) + ": " + Error);
        Ok = false;
      } else if (Root.Name != U.FormName) {
        Message("Make: " + FileOnly(TProject::FormFileOf(U)) + ": the form is " + Root.Name +
                ", the project says " + U.FormName);
        Ok = false;
      }
    }
    Message(std::string("Make: ") + FProject->Name + (Ok ? ": no errors" : ": failed"));
  }
  // Sent without a project too, so each enBeforeCompile is followed by its enAfterCompile.
  EventNotify(ota::enAfterCompile, Ok);
  return Ok;
}

// --- modules ---------------------------------------------------------------------

std::shared_ptr<TModule> TIdeModel::ModuleFor(const std::string &FileName, const char *Operation) {
  // The unit's source, header and form all lead to one module, kept under the source's name.
  // Asking for /p/Main.h or /p/Main.dfm gives the module of /p/Main.cpp.
  const std::string Path = Resolve(FileName);
  std::string Source;
  if (FProject)
    for (const TProjectUnit &U : FProject->Units)
      if (U.FileName == Path || TProject::HeaderFileOf(U) == Path ||
          (!U.FormName.empty() && TProject::FormFileOf(U) == Path))
        Source = U.FileName;
  // A file outside the project's list gets a module of its own, but only if it is open.
  if (Source.empty() && FindBuffer(Path))
    Source = Path;
  if (Source.empty()) {
    Message(std::string(Operation) + ": " +
            (FileName.empty() ? std::string("no file name given")
                              : FileName + " is neither a unit of the project nor open"));
    return nullptr;
  }
  // The lookup adds an empty entry when there is none, filled at once below. Later calls return
  // the same object, so notifiers registered on it stay in effect.
  auto &Slot = FModules[Source];
  if (!Slot) {
    Slot = std::make_shared<TModule>();
    Slot->FileName = Source;
  }
  return Slot;
}

// Finds the unit by the form's name, matched exactly. An empty name is refused up front, because
// units without a form have an empty form name and would match it.
std::shared_ptr<TModule> TIdeModel::ModuleForForm(const std::string &FormName) {
  if (FProject && !FormName.empty())
    for (const TProjectUnit &U : FProject->Units)
      if (U.FormName == FormName)
        return ModuleFor(U.FileName, "GetFormModuleInterface");
  Message("GetFormModuleInterface: " +
          (FormName.empty() ? std::string("no form name given") : "no form " + FormName + " in the project"));
  return nullptr;
}

// The result points into FProject and ends when the project is closed or loaded anew by
// WriteMainSource. Null means the module's file is not in the project's list.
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

void TIdeModel::DeleteModule(const std::string &FileName) {
  auto It = FModules.find(FileName);
  if (It == FModules.end())
    return;
  // Held here so the module outlives its removal from the map. It is removed and marked before the
  // notification, so a notifier that asks to delete it again finds nothing and holders can see
  // that it is gone.
  std::shared_ptr<TModule> M = It->second;
  FModules.erase(It);
  M->Deleted = true;
  NotifyModule(*M, ota::ncModuleDeleted);
}

bool TIdeModel::CloseModule(TModule &M) {
  Settle();
  // The main source stands for the project, so closing its module closes the whole project.
  if (IsProjectModule(M))
    return CloseProject();
  const std::string File = M.FileName;
  // Derived from the file name, not from the project's units, so it also works for a module
  // outside the project.
  const std::vector<std::string> Own{File, fs::path(File).replace_extension(".h").string(),
                                     fs::path(File).replace_extension(".dfm").string()};
  // Evaluated afresh at each use, since notifiers may open or close these files between the steps.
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

// Writes the open files of the module that are modified, or all of its open ones when forced. For
// the main source the project's resources are saved too. Nothing to write still counts as success.
bool TIdeModel::SaveModule(TModule &M, bool Force) {
  Settle();
  const TProjectUnit *U = UnitOf(M);
  std::vector<TFileWrite> Writes;
  std::vector<TBuffer *> Saved;
  std::vector<std::string> Files{M.FileName};
  // The main source is a unit without a header, so none is looked for.
  if (U && !IsProjectModule(M))
    Files.push_back(TProject::HeaderFileOf(*U));
  const bool HasForm = U && !U->FormName.empty();
  if (HasForm)
    Files.push_back(TProject::FormFileOf(*U));
  // Sent before the buffers are gathered, so text that a notifier changes at this point is part of
  // the save.
  NotifyModule(M, ota::ncBeforeSave);
  if (HasForm)
    NotifyModule(M, ota::ncFormSaving);
  for (const std::string &F : Files)
    if (TBuffer *B = FindBuffer(F); B && (B->Modified || Force)) {
      Writes.push_back({B->FileName, B->Text});
      Saved.push_back(B);
    }
  // Forced with nothing open: the file as it stands on disk is written again.
  if (Force && Saved.empty()) {
    std::string Text, Error;
    if (ReadWholeFile(M.FileName, Text, Error))
      Writes.push_back({M.FileName, Text});
  }
  std::string Error;
  if (!WriteBuffers("Save", Writes, Saved))
    return false;
  // Comes after the files, so a failure here returns false with the buffers already saved, and
  // ncAfterSave is not sent.
  if (IsProjectModule(M) && FResources && !FResources->Save(Error)) {
    Message("Save: the resources were not saved: " + Error);
    return false;
  }
  Message("Save: " + FileOnly(M.FileName) + ": " + std::to_string(Writes.size()) + " file(s) written");
  NotifyModule(M, ota::ncAfterSave);
  emit BuffersChanged();
  return true;
}

// Writes the files under the new name first, then changes the main source, and only then removes
// the old files. Up to that last step the old unit is whole on disk, and a failure can be undone
// by deleting the new files.
bool TIdeModel::RenameModule(TModule &M, const std::string &NewName) {
  Settle();
  if (NewName.empty()) {
    Message("Rename: no new name given");
    return false;
  }
  if (IsProjectModule(M)) {
    Message("Rename: the project's own module keeps its name");
    return false;
  }
  const fs::path Old(M.FileName);
  // A unit is renamed where it stands; it does not move to another folder.
  if (fs::path(NewName).has_parent_path()) {
    Message("Rename: " + NewName + " names a folder; give the unit's new name only");
    return false;
  }
  fs::path New = Old.parent_path() / NewName;
  if (!New.has_extension())
    New += ".cpp";
  New = New.lexically_normal();
  const std::string NewStem = New.stem().string(), OldStem = Old.stem().string();
  // An extension in NewName has to be the old one; a name without an extension was given .cpp
  // above.
  if (!IsIdentifier(NewStem) || New.extension() != Old.extension()) {
    Message("Rename: " + NewName + " is not a unit name (letters, digits and _, and the same extension)");
    return false;
  }
  if (New == Old) {
    Message("Rename: " + Old.filename().string() + " has that name already");
    return false;
  }
  // The unit's files move together: source, header and form.
  struct TMove {
    std::string From, To, Text;
  };
  std::vector<TMove> Moves;
  for (const char *Ext : {".cpp", ".h", ".dfm"}) {
    const std::string From = fs::path(Old).replace_extension(Ext).string();
    const std::string To = fs::path(New).replace_extension(Ext).string();
    // A unit may lack a header or a form; an extension found neither on disk nor among the buffers
    // is left out.
    if (!Exists(From) && !FindBuffer(From))
      continue;
    if (Exists(To)) {
      Message("Rename: " + fs::path(To).filename().string() + " exists already");
      return false;
    }
    // An open buffer's text goes ahead of the file on disk, so unsaved edits move into the new
    // file. Renaming Unit1 to Main turns "Unit1.h" into "Main.h" and Unit1H into MainH. Each
    // search resumes after the inserted text, so a new name that contains the old one is not
    // replaced again.
    std::string Text, Error;
    if (const TBuffer *B = FindBuffer(From))
      Text = B->Text;
    else if (!ReadWholeFile(From, Text, Error)) {
      Message("Rename: " + Error);
      return false;
    }
    // The unit's own references to its name follow it.
    for (const auto &[A, B] : std::vector<std::pair<std::string, std::string>>{
             {"\"" + OldStem + ".h\"", "\"" + NewStem + ".h\""}, {OldStem + "H", NewStem + "H"}})
      for (std::size_t At = 0; (At = Text.find(A, At)) != std::string::npos; At += B.size())
        Text.replace(At, A.size(), B);
    Moves.push_back({From, To, std::move(Text)});
  }
  std::vector<TFileWrite> Writes;
  for (const TMove &Mv : Moves)
    Writes.push_back({Mv.To, Mv.Text});
  std::string Error;
  if (!WriteFilesWhole(Writes, Error)) {
    Message("Rename: nothing renamed: " + Error);
    return false;
  }
  // Found out now, because WriteMainSource replaces the project and after that the old name is no
  // longer in it.
  const bool InProject = UnitOf(M) != nullptr;
  if (InProject) {
    std::string Main;
    bool Ok = ReadWholeFile(FProject->MainSource, Main, Error);
    const std::string OldRel = Old.lexically_relative(FProject->Folder).string();
    const std::string NewRel = New.lexically_relative(FProject->Folder).string();
    // The quotes are part of the search, so Unit1.cpp is not found inside "MyUnit1.cpp". They
    // account for the 2 added to the length in the replacement.
    const std::size_t At = Ok ? Main.find("\"" + OldRel + "\"") : std::string::npos;
    if (Ok && At != std::string::npos)
      Main.replace(At, OldRel.size() + 2, "\"" + NewRel + "\"");
    if (!Ok || At == std::string::npos || !WriteMainSource(Main, Error)) {
      // The old files are still there; take the new ones back.
      for (const TMove &Mv : Moves)
        fs::remove(Mv.To);
      // An empty Error means that the main source was read but the old name was not found in it.
      Message("Rename: nothing renamed: " +
              (Error.empty() ? "the main source does not name " + OldRel : Error));
      return false;
    }
  }
  for (const TMove &Mv : Moves) {
    // Taken so that an old file that cannot be removed does not throw; the rename stands all the
    // same.
    std::error_code EC;
    fs::remove(Mv.From, EC);
    // The buffer object is kept and given the new name, so pointers to it and its place in the
    // list remain good. Its text now equals the file just written, hence unmodified.
    if (TBuffer *B = FindBuffer(Mv.From)) {
      B->FileName = Mv.To;
      B->Text = Mv.Text;
      B->Modified = false;
    }
    if (FShownForm == Mv.From)
      FShownForm = Mv.To;
  }
  // Copied before M.FileName changes, as it is needed both to find the map entry and to tell the
  // notifiers.
  const std::string OldName = M.FileName;
  // Taking the node out and putting it back changes the key without touching the module, so M and
  // other holders keep the same object and its notifiers.
  auto Node = FModules.extract(OldName);
  M.FileName = New.string();
  if (!Node.empty()) {
    Node.key() = M.FileName;
    FModules.insert(std::move(Node));
  }
  Message("Rename: " + Old.filename().string() + " is now " + New.filename().string());
  M.Notifiers.ForEach([&](ota::TIModuleNotifier *N) { N->NameChanged(0, OldName, M.FileName); });
  NotifyModule(M, ota::ncModuleRenamed);
  emit BuffersChanged();
  return true;
}

bool TIdeModel::ShowSource(TModule &M) {
  // Both are noted before OpenFile, which may open the file and change the front buffer.
  const bool WasFront = FFront && FFront->FileName == M.FileName;
  const bool WasOpen = FindBuffer(M.FileName) != nullptr;
  if (!OpenFile(M.FileName, true))
    return false;
  // Looked up after opening, since a notifier told of the opening may have closed the file again.
  TBuffer *B = FindBuffer(M.FileName);
  if (!B)
    return false;
  // Brought to the front now, or already there: either way it is selected.
  if (WasFront || !WasOpen || FFront == B)
    NotifyModule(M, ota::ncEditorSelected);
  else
    SetFront(B);
  return true;
}

bool TIdeModel::ShowForm(TModule &M) {
  const TProjectUnit *U = UnitOf(M);
  if (!U || U->FormName.empty()) {
    Message("ShowForm: " + FileOnly(M.FileName) + " has no form");
    return false;
  }
  // Copied as a string: opening the file calls notifiers, which may change the project and with it
  // what U points to.
  const std::string Form = TProject::FormFileOf(*U);
  // Opened without being shown, so the form's text gets a buffer but is not among the visible ones
  // and does not take the front.
  if (!FindBuffer(Form) && !OpenFile(Form, false))
    return false;
  // Names the one form on display; DropBuffer clears it when that buffer goes, and RenameModule
  // lets it follow the new name.
  FShownForm = Form;
  emit FormShown();
  NotifyModule(M, ota::ncFormSelected);
  return true;
}

// Opens the resources at the first request and returns the same object afterwards. The pointer is
// borrowed and ends when the project is closed or DiscardChanges drops the resources.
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
  // The main module is looked up at each change rather than captured, as it may be created later
  // or deleted in between; without one the change goes unannounced.
  FResources->SetChangeListener([this] {
    if (auto It = FModules.find(FProject->MainSource); It != FModules.end()) {
      std::shared_ptr<TModule> M = It->second;
      NotifyModule(*M, ota::ncProjResModified);
    }
  });
  return FResources.get();
}

// --- desktops --------------------------------------------------------------------

std::string TIdeModel::DefaultDesktopFile() const {
  // The first of the three variables that is set and not empty decides the place. With none of
  // them the result is empty, which LoadDesktop and SaveDesktop take as having no file to work on.
  if (const char *Dir = std::getenv("OMBREX_IDE_CONFIG"); Dir && *Dir)
    return (fs::path(Dir) / "default.dsk").string();
  if (const char *Xdg = std::getenv("XDG_CONFIG_HOME"); Xdg && *Xdg)
    return (fs::path(Xdg) / "ombrex-ide" / "default.dsk").string();
  if (const char *Home = std::getenv("HOME"); Home && *Home)
    return (fs::path(Home) / ".config" / "ombrex-ide" / "default.dsk").string();
  return {};
}

std::string TIdeModel::ProjectDesktopFile() const {
  if (!FProject)
    return {};
  // Lies beside the main source: /p/App.cpp has its desktop in /p/App.dsk.
  return fs::path(FProject->MainSource).replace_extension(".dsk").string();
}

void TIdeModel::LoadDefaultDesktop() { LoadDesktop(DefaultDesktopFile(), ota::fnDefaultDesktopLoad); }
void TIdeModel::SaveDefaultDesktop() { SaveDesktop(DefaultDesktopFile(), ota::fnDefaultDesktopSave); }

void TIdeModel::LoadDesktop(const std::string &File, ota::TFileNotification Code) {
  if (File.empty())
    return;
  std::string Text, Error;
  if (!ReadWholeFile(File, Text, Error))
    return; // No desktop yet: nothing to restore.
  FileNotify(Code, File);
  // Applied after the loop, because opening each listed file with Show moves it to the front in
  // turn.
  std::string Front;
  std::size_t Start = 0;
  while (Start < Text.size()) {
    std::size_t End = Text.find('\n', Start);
    End = End == std::string::npos ? Text.size() : End;
    const std::string Line = Text.substr(Start, End - Start);
    Start = End + 1;
    // Files that have disappeared since are passed over without the message OpenFile would give.
    // The 5 and 6 are the lengths of "File=" and "Front=".
    if (Line.rfind("File=", 0) == 0 && Exists(Line.substr(5)))
      OpenFile(Line.substr(5), true);
    else if (Line.rfind("Front=", 0) == 0)
      Front = Line.substr(6);
  }
  // Without a Front line the name is empty, FindBuffer gives null, and the file opened last stays
  // in front.
  if (TBuffer *B = FindBuffer(Front))
    SetFront(B);
}

bool TIdeModel::SaveDesktop(const std::string &File, ota::TFileNotification Code) {
  if (File.empty())
    return false;
  FileNotify(Code, File);
  std::string Text = "[Desktop]\n";
  // The default desktop lists all the visible files; a project's desktop lists only those directly
  // in its folder.
  for (TBuffer *B : VisibleBuffers())
    if (Code == ota::fnDefaultDesktopSave || !FProject || SameFolder(B->FileName, FProject->Folder))
      Text += "File=" + B->FileName + "\n";
  if (FFront)
    Text += "Front=" + FFront->FileName + "\n";
  std::error_code EC;
  // The configuration folder may not exist on a first run. An error here is ignored, as the write
  // below then fails and reports it.
  fs::create_directories(fs::path(File).parent_path(), EC);
  std::string Error;
  if (!WriteFilesWhole({{File, Text}}, Error)) {
    Message("Desktop not saved: " + Error);
    return false;
  }
  return true;
}

} // namespace ide
