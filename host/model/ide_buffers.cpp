// The editor buffers: opening, closing and reloading files, the front tab,
// changes and their undo.
#include "ide_model.h"

#include "ide_files.h"
#include "ide_names.h"
#include "ide_resfile.h"

#include <filesystem>
#include <string_view>
#include <unordered_set>

namespace ide {

namespace fs = std::filesystem;

// --- buffers ---------------------------------------------------------------------

std::vector<TBuffer *> TIdeModel::VisibleBuffers() const {
  std::vector<TBuffer *> Visible;
  for (const auto &Buffer : FBuffers)
    if (Buffer->Visible)
      Visible.push_back(Buffer.get());
  return Visible;
}

TBuffer *TIdeModel::FindBuffer(const std::string &Name) const {
  if (Name.empty())
    return nullptr;
  const std::string Path = Resolve(Name);
  if (TBuffer *Buffer = BufferNamed(Path))
    return Buffer;
  return BufferOfFile(ResolvedPath(Path));
}

TBuffer *TIdeModel::BufferNamed(const std::string &Path) const {
  for (const auto &Buffer : FBuffers)
    if (Buffer->FileName == Path)
      return Buffer.get();
  return nullptr;
}

TBuffer *TIdeModel::BufferOfFile(const std::string &Real) const {
  // Another name of an open file (a link to it, or it through a link): one
  // file has one buffer, whatever it was called.
  for (const auto &Buffer : FBuffers)
    if (Buffer->RealPath == Real)
      return Buffer.get();
  return nullptr;
}

std::shared_ptr<TBuffer> TIdeModel::SharedBuffer(const TBuffer *Buffer) const {
  for (const auto &Owned : FBuffers)
    if (Owned.get() == Buffer)
      return Owned;
  return nullptr;
}

void TIdeModel::SetFront(TBuffer *Buffer) {
  if (FFront == Buffer)
    return;
  if (!Buffer) {
    FFront = nullptr;
    emit BuffersChanged();
    return;
  }
  Select(*Buffer);
}

void TIdeModel::Select(TBuffer &Buffer) {
  const bool Changed = FFront != &Buffer || !Buffer.Visible;
  FFront = &Buffer;
  Buffer.Visible = true;
  const std::string File = Buffer.FileName;
  if (Changed)
    emit BuffersChanged();
  // Only a source stands for its module in the editor; kept alive through the
  // calls, since a notifier may close it.
  if (auto It = FModules.find(File); It != FModules.end()) {
    const std::shared_ptr<TModule> Module = It->second;
    NotifyModule(*Module, ota::ncEditorSelected);
  }
}

void TIdeModel::DropBuffer(TBuffer *Buffer) {
  DropBuffers([Buffer](const TBuffer &Open) { return &Open == Buffer; });
}

void TIdeModel::DropBuffers(const std::function<bool(const TBuffer &)> &Which) {
  // One pass over the buffers however many go: a project closes all of its
  // files at once.
  bool FrontGone = false, FormGone = false;
  std::erase_if(FBuffers, [&](const std::shared_ptr<TBuffer> &Held) {
    if (!Which(*Held))
      return false;
    Held->Closed = true;
    FrontGone |= Held.get() == FFront;
    FormGone |= Held->FileName == FShownForm;
    return true;
  });
  UnwatchClosed();
  if (FrontGone) {
    const auto Visible = VisibleBuffers();
    FFront = Visible.empty() ? nullptr : Visible.back();
  }
  if (FormGone) {
    FShownForm.clear();
    emit FormShown();
  }
}

void TIdeModel::BufferEdited(TBuffer &Buffer) {
  Buffer.Modified = true;
  RecoveryChange();
  NotifyFile(Buffer.FileName, ota::ncEditorModified);
  emit BuffersChanged();
}

void TIdeModel::DocumentEdited(TBuffer &Buffer) {
  if (FOwnEdits > 0 || Buffer.Closed)
    return;
  const bool Was = Buffer.Modified;
  Buffer.Modified = true;
  RecoveryChange();
  NotifyFile(Buffer.FileName, ota::ncEditorModified);
  // The tab's and the project pane's mark; the text itself the views follow
  // on their own.
  if (!Was)
    emit BuffersChanged();
}

void TIdeModel::ChangeBuffer(TBuffer &Buffer, std::string Text) {
  TOwnEdit Own(*this);
  if (Buffer.Doc.ReplaceAll(Text))
    BufferEdited(Buffer);
}

bool TIdeModel::Undo(TBuffer &Buffer) {
  TOwnEdit Own(*this);
  if (!Buffer.Doc.Undo())
    return false;
  BufferEdited(Buffer);
  return true;
}

bool TIdeModel::Redo(TBuffer &Buffer) {
  TOwnEdit Own(*this);
  if (!Buffer.Doc.Redo())
    return false;
  BufferEdited(Buffer);
  return true;
}

std::vector<std::string> TIdeModel::OpenFilesOf(const std::function<bool(const std::string &)> &Which) const {
  std::vector<std::string> Files;
  for (const auto &Buffer : FBuffers)
    if (Which(Buffer->FileName))
      Files.push_back(Buffer->FileName);
  return Files;
}

bool TIdeModel::AnyUnsaved(const std::vector<std::string> &Files, const std::string &Op) {
  // The files are open ones, named as their buffers are and in their order:
  // one pass over the buffers answers for all of them.
  const std::unordered_set<std::string_view> Asked(Files.begin(), Files.end());
  std::string Names;
  for (const auto &Buffer : FBuffers)
    if (Buffer->Modified && Asked.count(Buffer->FileName))
      Names += (Names.empty() ? "" : ", ") + FileOnly(Buffer->FileName);
  if (Names.empty())
    return false;
  Message(Op + ": " + Names + " has unsaved changes; save or close it first");
  return true;
}

bool TIdeModel::OpenFile(const std::string &Name, bool Show) {
  TBuffer *Opened = nullptr;
  return OpenBuffer(Name, Show, Opened);
}

bool TIdeModel::OpenBuffer(const std::string &Name, bool Show, TBuffer *&Opened) {
  Opened = nullptr;
  if (Name.empty()) {
    Message("OpenFile: no file name given");
    return false;
  }
  // Where the name leads is found once: it tells an open file under another
  // name, and it is the file read.
  const std::string Path = Resolve(Name);
  TBuffer *Open = BufferNamed(Path);
  const std::string Real = Open ? std::string() : RealPathOf(Path);
  if (!Open)
    Open = BufferOfFile(Real);
  if (Open) {
    if (Show)
      Select(*Open);
    // A notifier of the selection may have closed it.
    Opened = FindBuffer(Path);
    return true;
  }
  std::error_code EC;
  if (!fs::is_regular_file(Path, EC)) {
    Message("OpenFile: " + Path + ": no such file");
    return false;
  }
  if (!FileNotify(ota::fnFileOpening, Path)) {
    Message("OpenFile: opening " + Path + " was cancelled");
    return false;
  }
  std::string Bytes, Error;
  TDiskStamp Stamp;
  if (Real.empty() || !ReadWholeFile(Real, Bytes, Error, &Stamp)) {
    Message("OpenFile: " + (Real.empty() ? Path + ": its symbolic links go round in a circle" : Error));
    return false;
  }
  const auto Buffer = std::make_shared<TBuffer>(Path, std::move(Bytes));
  Buffer->RealPath = Real;
  Buffer->Disk = Stamp;
  // A desktop's files are watched together once all of them are open.
  if (!FLoadingDesktop)
    Watch({Buffer.get()});
  Buffer->Visible = Show;
  TBuffer *Raw = Buffer.get();
  connect(&Raw->Doc, &TDocument::Changed, this, [this, Raw] { DocumentEdited(*Raw); });
  // Held here as well through the notifications, so that whether it is
  // still open is told without looking it up again.
  FBuffers.push_back(Buffer);
  if (Show)
    FFront = Raw;
  // A desktop's files are shown together once all of them are open.
  if (!FLoadingDesktop)
    emit BuffersChanged();
  FileNotify(ota::fnFileOpened, Path);
  // A notifier may have closed it (and opened it again), or brought another
  // file forward.
  Opened = Buffer->Closed ? FindBuffer(Path) : Raw;
  if (Show && Opened && Opened == FFront)
    Select(*Opened);
  return true;
}

bool TIdeModel::CloseFile(const std::string &Name) {
  TBuffer *Buffer = FindBuffer(Name);
  if (!Buffer) {
    Message("CloseFile: " + (Name.empty() ? std::string("no file name given") : Name + " is not open"));
    return false;
  }
  if (Buffer->Modified) {
    Message("CloseFile: " + Buffer->FileName + " has unsaved changes; save it first");
    return false;
  }
  const std::string File = Buffer->FileName;
  FileNotify(ota::fnFileClosing, File);
  if (AnyUnsaved({File}, "CloseFile"))
    return false;
  DeleteModule(File);
  if (TBuffer *Still = FindBuffer(File))
    DropBuffer(Still);
  emit BuffersChanged();
  return true;
}

bool TIdeModel::ReloadFile(const std::string &Name) {
  TBuffer *Buffer = FindBuffer(Name);
  if (!Buffer) {
    Message("ReloadFile: " + (Name.empty() ? std::string("no file name given") : Name + " is not open"));
    return false;
  }
  std::string Text, Error;
  TDiskStamp Stamp;
  if (!ReadWholeFile(Buffer->RealPath, Text, Error, &Stamp)) {
    Message("ReloadFile: " + Error + "; the buffer is kept");
    return false;
  }
  if (Buffer->Modified)
    Message("ReloadFile: " + Buffer->FileName + ": unsaved changes replaced by the file on disk");
  TakeFromDisk(*Buffer, std::move(Text), Stamp);
  return true;
}

void TIdeModel::DiscardChanges() {
  for (const auto &Buffer : FBuffers)
    Buffer->Modified = false;
  FResources.reset();
  Message("Changes were discarded");
  emit BuffersChanged();
}

} // namespace ide
