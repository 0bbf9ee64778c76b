/*
 * Implements the interfaces through which a package works on modules and their text. Module calls
 * first pass through Live, which refuses a closed module, and then go to the model. A module hands
 * out an editor, and the editor hands out readers and a writer that share its buffer. A writer
 * only collects edits against the text it started from; they reach the buffer when its last
 * reference goes, provided the buffer is still open and unchanged. The buffer's Writers count,
 * raised by a writer's constructor and lowered at its release, keeps a second writer out.
 */
#include "ide_modules.h"

#include "ide_resintf.h"

#include <algorithm>
#include <filesystem>

namespace ide {

namespace fs = std::filesystem;

ota::TIModuleInterface *NewModuleInterface(TIdeModel &Model, std::shared_ptr<TModule> Module) {
  if (!Module)
    return nullptr;
  return new THostModule(Model, std::move(Module));
}

// --- module --------------------------------------------------------------------

THostModule::THostModule(TIdeModel &Model, std::shared_ptr<TModule> Module)
    : TCounted("module"), FModel(Model), FModule(std::move(Module)) {}

// The shared pointer keeps the module object in memory after it is closed, which is why Deleted
// can still be read here. Operation only names the call in the message.
TModule *THostModule::Live(const char *Operation) {
  if (FModule->Deleted) {
    FModel.Message(std::string(Operation) + ": the module " +
                   fs::path(FModule->FileName).filename().string() + " was closed");
    return nullptr;
  }
  return FModule.get();
}

ota::TIEditorInterface *THostModule::GetEditorInterface() {
  TModule *Module = Live("GetEditorInterface");
  if (!Module)
    return nullptr;
  // The source opens into a buffer without a tab of its own; ShowSource shows it.
  if (!FModel.FindBuffer(Module->FileName) && !FModel.OpenFile(Module->FileName, false))
    return nullptr;
  // Looked up again because OpenFile may have only just created the buffer.
  return new THostEditor(FModel, FModel.SharedBuffer(FModel.FindBuffer(Module->FileName)));
}

ota::TIFormInterface *THostModule::GetFormInterface() {
  TModule *Module = Live("GetFormInterface");
  if (!Module)
    return nullptr;
  const std::string Form = FModel.FormFileOf(*Module);
  if (Form.empty()) {
    FModel.Message("GetFormInterface: " + fs::path(Module->FileName).filename().string() + " has no form");
    return nullptr;
  }
  return new THostForm(Form);
}

ota::TIResourceFile *THostModule::GetProjectResource() {
  TModule *Module = Live("GetProjectResource");
  if (!Module)
    return nullptr;
  if (!FModel.IsProjectModule(*Module)) {
    FModel.Message("GetProjectResource: " + fs::path(Module->FileName).filename().string() +
                   " is not the project's module");
    return nullptr;
  }
  TProjectResources *Resources = FModel.Resources();
  return Resources ? NewResourceFileInterface(*Resources) : nullptr;
}

bool THostModule::IsProjectModule() {
  TModule *Module = Live("IsProjectModule");
  return Module && FModel.IsProjectModule(*Module);
}

bool THostModule::Close() {
  TModule *Module = Live("Close");
  return Module && FModel.CloseModule(*Module);
}

bool THostModule::Save(bool ForceSave) {
  TModule *Module = Live("Save");
  return Module && FModel.SaveModule(*Module, ForceSave);
}

bool THostModule::Rename(const std::string &NewName) {
  TModule *Module = Live("Rename");
  return Module && FModel.RenameModule(*Module, NewName);
}

bool THostModule::ShowSource() {
  TModule *Module = Live("ShowSource");
  return Module && FModel.ShowSource(*Module);
}

bool THostModule::ShowForm() {
  TModule *Module = Live("ShowForm");
  return Module && FModel.ShowForm(*Module);
}

bool THostModule::AddNotifier(ota::TIModuleNotifier *Notifier) {
  TModule *Module = Live("AddNotifier");
  return Module && Module->Notifiers.Add(Notifier);
}

bool THostModule::RemoveNotifier(ota::TIModuleNotifier *Notifier) {
  // A notifier can always leave, even a closed module's.
  return FModule->Notifiers.Remove(Notifier);
}

// --- editor --------------------------------------------------------------------

THostEditor::THostEditor(TIdeModel &Model, std::shared_ptr<TBuffer> Buffer)
    : TCounted("editor"), FModel(Model), FBuffer(std::move(Buffer)) {}

ota::TIEditReader *THostEditor::CreateReader() {
  if (!FBuffer || FBuffer->Closed)
    return nullptr;
  return new THostReader(FBuffer);
}

ota::TIEditWriter *THostEditor::CreateWriter() {
  if (!FBuffer || FBuffer->Closed)
    return nullptr;
  // Two writers over one buffer would each rewrite the same original and the
  // second would silently undo the first; one at a time.
  if (FBuffer->Writers > 0) {
    FModel.Message("CreateWriter: " + fs::path(FBuffer->FileName).filename().string() +
                   " already has a writer; release it first");
    return nullptr;
  }
  return new THostWriter(FModel, FBuffer);
}

std::string THostEditor::FileName() {
  return !FBuffer || FBuffer->Closed ? std::string() : FBuffer->FileName;
}

// For "a\nb\n", a line count of 3 less 1 for the final line feed gives 2; "a\nb" gives 2 with
// nothing taken off. The empty test must come first, as Size() - 1 would wrap around at zero.
int THostEditor::LinesInBuffer() {
  if (!FBuffer || FBuffer->Closed)
    return 0;
  const TDocument &Doc = FBuffer->Doc;
  if (Doc.Empty())
    return 0;
  // A last line feed ends the last line rather than starting one.
  return int(Doc.LineCount() - (Doc.At(Doc.Size() - 1) == '\n' ? 1 : 0));
}

bool THostEditor::MarkModified() {
  if (!FBuffer || FBuffer->Closed)
    return false;
  FBuffer->Modified = true;
  FModel.NotifyFile(FBuffer->FileName, ota::ncEditorModified);
  emit FModel.BuffersChanged();
  return true;
}

int THostEditor::GetViewCount() { return FBuffer && !FBuffer->Closed && FBuffer->Visible ? 1 : 0; }

// --- reader --------------------------------------------------------------------

THostReader::THostReader(std::shared_ptr<TBuffer> Buffer) : TCounted("reader"), FBuffer(std::move(Buffer)) {}

// Returns the number of bytes copied, which is less than Count near the end: with 10 bytes of
// text, Position 8 and Count 5 give 2. At or past the end it is 0, as it is for bad arguments or a
// closed buffer.
int THostReader::GetText(int Position, char *Buffer, int Count) {
  if (!FBuffer || FBuffer->Closed || !Buffer || Position < 0 || Count <= 0)
    return 0;
  const TDocument &Doc = FBuffer->Doc;
  if (std::size_t(Position) >= Doc.Size())
    return 0;
  const std::size_t Copied = std::min(std::size_t(Count), Doc.Size() - std::size_t(Position));
  Doc.Copy(std::size_t(Position), Copied, Buffer);
  return int(Copied);
}

// --- writer --------------------------------------------------------------------

THostWriter::THostWriter(TIdeModel &Model, std::shared_ptr<TBuffer> Buffer)
    : TCounted("writer"), FModel(Model), FBuffer(std::move(Buffer)), FOriginalSize(FBuffer->Doc.Size()),
      FVersion(FBuffer->Doc.Version()) {
  // Balanced by the decrement in LastRelease; CreateWriter refuses while the count is above zero.
  ++FBuffer->Writers;
}

// The count goes down before the early returns, so that a writer whose edits are dropped still
// makes room for the next one.
void THostWriter::LastRelease() {
  std::shared_ptr<TBuffer> Buffer = std::move(FBuffer);
  --Buffer->Writers;
  if (Buffer->Closed)
    return;
  // The writer rewrote the text it started from; if the buffer changed since
  // (typing, a reload, an undo), applying it would throw that change away.
  if (Buffer->Doc.Version() != FVersion) {
    FModel.Message("Edit writer: " + fs::path(Buffer->FileName).filename().string() +
                   " changed while the writer was open; the writer's changes were not applied");
    return;
  }
  // Last first, so that each edit's place in the original is still its place
  // in the buffer; an edit that puts back what was there is none.
  TDocument &Doc = Buffer->Doc;
  bool Changed = false;
  TIdeModel::TOwnEdit Own(FModel);
  Doc.BeginStep();
  // With edits at 2 (three bytes deleted) and at 10, doing the one at 2 first would move the
  // other's text to 7.
  for (auto It = FEdits.rbegin(); It != FEdits.rend(); ++It)
    if (It->Count != It->With.size() || Doc.Bytes(It->Start, It->Count) != It->With) {
      Doc.Replace(It->Start, It->Count, It->With);
      Changed = true;
    }
  Doc.EndStep();
  if (Changed)
    FModel.BufferEdited(*Buffer);
}

// Insertions and deletions that touch are merged. Insert("x") at 5 makes {5, 0, "x"}; DeleteTo(8)
// raises Count to 3 and moves the point to 8; Insert("y") finds 5 + 3 = 8 and extends the same
// edit to "xy". After copying past some text the ends no longer match, and a new edit starts. The
// edits therefore stay sorted and never overlap, which LastRelease relies on.
THostWriter::TEdit &THostWriter::EditHere() {
  if (FEdits.empty() || FEdits.back().Start + FEdits.back().Count != FPos)
    FEdits.push_back({FPos, 0, {}});
  return FEdits.back();
}

// Positions are offsets in the original text and can only go forward; a refused call leaves the
// point where it was. FOriginalSize itself is allowed, as the end of the text.
bool THostWriter::Advance(int Pos, bool Copy) {
  if (!FBuffer || FBuffer->Closed || Pos < 0 || std::size_t(Pos) < FPos || std::size_t(Pos) > FOriginalSize)
    return false;
  // Must come before FPos moves: EditHere finds the edit to extend by comparing its end with the
  // old point.
  if (!Copy && std::size_t(Pos) > FPos)
    EditHere().Count += std::size_t(Pos) - FPos;
  FPos = std::size_t(Pos);
  return true;
}

bool THostWriter::CopyTo(int Pos) { return Advance(Pos, true); }
bool THostWriter::DeleteTo(int Pos) { return Advance(Pos, false); }

// Leaves FPos alone, since that counts original text only. Empty text succeeds without making an
// edit.
bool THostWriter::Insert(const char *Text) {
  if (!FBuffer || FBuffer->Closed || !Text)
    return false;
  if (*Text)
    EditHere().With += Text;
  return true;
}

int THostWriter::Position() { return int(FPos); }

} // namespace ide
