// Saving: one file, one module's files, the whole project. Whatever saves a
// module's file, the module hears ncBeforeSave before and ncAfterSave once
// its files have landed.
#include "ide_model.h"

#include "ide_files.h"
#include "ide_names.h"
#include "ide_resfile.h"

#include <algorithm>
#include <filesystem>

namespace ide {

namespace fs = std::filesystem;

namespace {

bool IsFormFile(const std::string &File) { return fs::path(File).extension() == ".dfm"; }

bool Among(const std::vector<std::string> &Files, const std::string &File) {
  return std::find(Files.begin(), Files.end(), File) != Files.end();
}

} // namespace

// Each write points at its buffer's own Disk stamp, so the buffers must stay open until the writes
// are done. Writes come in the order of Buffers, which lets WriteBuffers match the two by index.
std::vector<TFileWrite> TIdeModel::WritesOf(const std::vector<TBuffer *> &Buffers) {
  std::vector<TFileWrite> Writes;
  for (TBuffer *Buffer : Buffers)
    Writes.push_back({Buffer->FileName, {}, Buffer->Doc.Pieces(), &Buffer->Disk, false, Buffer->RealPath});
  return Writes;
}

// Groups the files by the module that watches them, in order of first appearance; a file without a
// watcher is left out. If one module watches A.cpp and A.h, the two make one entry with two files,
// so it is notified once for both. The shared pointer keeps the module alive while notifiers run.
std::vector<TIdeModel::TSaving> TIdeModel::WatchersOf(const std::vector<std::string> &Files) const {
  std::vector<TSaving> Watchers;
  for (const std::string &File : Files) {
    std::shared_ptr<TModule> Module = WatcherOf(File);
    if (!Module)
      continue;
    auto It = std::find_if(Watchers.begin(), Watchers.end(),
                           [&Module](const TSaving &Saving) { return Saving.Module == Module; });
    if (It == Watchers.end())
      It = Watchers.insert(Watchers.end(), TSaving{Module, {}});
    It->Files.push_back(File);
  }
  return Watchers;
}

void TIdeModel::NotifyBeforeSave(const std::vector<TSaving> &Watchers) {
  for (const TSaving &Saving : Watchers) {
    // Tested on each turn, since a notifier called for an earlier module may have deleted this
    // one.
    if (Saving.Module->Deleted)
      continue;
    NotifyModule(*Saving.Module, ota::ncBeforeSave);
    if (std::any_of(Saving.Files.begin(), Saving.Files.end(), IsFormFile))
      NotifyModule(*Saving.Module, ota::ncFormSaving);
  }
}

// A module hears of the save only if every file it was told about has landed: with A.cpp written
// and A.h not, it hears nothing.
void TIdeModel::NotifyAfterSave(const std::vector<TSaving> &Watchers,
                                const std::vector<std::string> &Landed) {
  for (const TSaving &Saving : Watchers)
    if (!Saving.Module->Deleted &&
        std::all_of(Saving.Files.begin(), Saving.Files.end(),
                    [&Landed](const std::string &File) { return Among(Landed, File); }))
      NotifyModule(*Saving.Module, ota::ncAfterSave);
}

// Writes must begin with those of Saved, in the same order; further writes may follow. With 3
// writes, 2 buffers and a failure after the first, Landed gains one path, only the first buffer
// becomes unmodified and the message says 1 of 3. BuffersChanged is emitted here on failure only;
// after success that is left to the caller.
bool TIdeModel::WriteBuffers(const char *Op, const std::vector<TFileWrite> &Writes,
                             const std::vector<TBuffer *> &Saved, std::vector<std::string> &Landed) {
  std::string Error;
  std::size_t Count = 0;
  std::vector<TDiskStamp> Stamps;
  const bool Ok = WriteFilesWhole(Writes, Error, &Count, &Stamps);
  // Done on failure too, because some of the files may have landed by then.
  NoteWritten(Saved, Stamps);
  for (std::size_t I = 0; I < Count; ++I)
    Landed.push_back(Writes[I].Path);
  // Writes begin with the buffers' files; only a rename failing after others
  // succeeded leaves some of them saved.
  for (std::size_t I = 0; I < Count && I < Saved.size(); ++I)
    Saved[I]->Modified = false;
  if (!Ok) {
    Message(std::string(Op) + ": " +
            (Count ? std::to_string(Count) + " of " + std::to_string(Writes.size()) +
                         " file(s) saved, the rest not: "
                   : std::string("nothing saved: ")) +
            Error);
    emit BuffersChanged();
  }
  return Ok;
}

// The same condition under which the resources' Save writes. It has to be asked before that call,
// since a successful save makes it false.
bool TIdeModel::ResourcesWillBeWritten() const {
  std::error_code EC;
  return FResources && (FResources->Modified() || !fs::exists(FResources->Path(), EC));
}

bool TIdeModel::SaveProject() {
  if (!FProject) {
    Message("SaveProject: no project is open");
    return false;
  }
  return SaveModifiedAs("SaveProject");
}

// SaveProject refuses to run without a project, so buffers of no project are saved directly under
// another name for the messages.
bool TIdeModel::SaveModified() { return FProject ? SaveProject() : SaveModifiedAs("Save All"); }

bool TIdeModel::SaveModifiedAs(const std::string &Op) {
  std::vector<std::string> Files;
  for (const auto &Buffer : FBuffers)
    if (Buffer->Modified)
      Files.push_back(Buffer->FileName);
  if (ResourcesWillBeWritten())
    Files.push_back(FResources->Path());
  // Found once and used for both notifications, so that ncAfterSave goes to modules that were in
  // the ncBeforeSave round.
  const std::vector<TSaving> Watchers = WatchersOf(Files);
  NotifyBeforeSave(Watchers);
  // A notifier may have changed, saved or closed files meanwhile.
  std::vector<TBuffer *> Saved;
  for (const auto &Buffer : FBuffers)
    if (Buffer->Modified)
      Saved.push_back(Buffer.get());
  if (!ConfirmOverwrites(Op, Saved)) {
    emit BuffersChanged();
    return false;
  }
  // Built after ConfirmOverwrites, which may take out of Saved the buffers that were read again
  // instead; built earlier, the writes would no longer match Saved by index.
  const std::vector<TFileWrite> Writes = WritesOf(Saved);
  std::vector<std::string> Landed;
  const bool Ok = WriteBuffers(Op.c_str(), Writes, Saved, Landed);
  std::string Error;
  const bool WritesResources = Ok && ResourcesWillBeWritten();
  // The resources are not touched when the buffers failed. That counts as OK here because
  // WriteBuffers has already reported the failure.
  const bool ResourcesOk = !Ok || !FResources || FResources->Save(Error);
  if (WritesResources && ResourcesOk)
    Landed.push_back(FResources->Path());
  // Comes before the failure returns, so that modules whose files did land hear of it even when
  // others failed.
  NotifyAfterSave(Watchers, Landed);
  if (!Ok)
    return false;
  if (!ResourcesOk) {
    Message(Op + ": " + std::to_string(Landed.size()) +
            " file(s) saved but the resources were not: " + Error);
    emit BuffersChanged();
    return false;
  }
  SaveDesktop(ProjectDesktopFile(), ota::fnProjectDesktopSave);
  Message(Op + ": " + std::to_string(Landed.size()) + " file(s) saved");
  emit BuffersChanged();
  return true;
}

bool TIdeModel::ResourcesModified() const { return FResources && FResources->Modified(); }

bool TIdeModel::SaveFile(TBuffer &Buffer) {
  // Copied because a notifier may close the buffer, after which the reference must not be used;
  // the buffer is looked up again by this name. The file is written whether or not it is modified.
  const std::string File = Buffer.FileName;
  const std::vector<TSaving> Watchers = WatchersOf({File});
  NotifyBeforeSave(Watchers);
  // A notifier may have closed it meanwhile.
  TBuffer *StillOpen = FindBuffer(File);
  if (!StillOpen) {
    Message("Save: " + File + " was closed before it was saved; nothing saved");
    return false;
  }
  std::vector<TBuffer *> Saved{StillOpen};
  if (!ConfirmOverwrites("Save", Saved))
    return false;
  // Read again instead: there is nothing of the user's left to write.
  if (Saved.empty())
    return true;
  std::string Error;
  std::vector<TDiskStamp> Stamps;
  if (!WriteFilesWhole(WritesOf(Saved), Error, nullptr, &Stamps)) {
    Message("Save: nothing saved: " + Error);
    return false;
  }
  NoteWritten(Saved, Stamps);
  StillOpen->Modified = false;
  Message("Save: " + File + " saved");
  emit BuffersChanged();
  NotifyAfterSave(Watchers, {File});
  return true;
}

// Saves the module's source, header and form, and for the project's module the resources as well.
// Without Force only modified buffers are written; with it, unmodified ones and files that are not
// open are too.
bool TIdeModel::SaveModule(TModule &Module, bool Force) {
  std::vector<TFileWrite> Writes;
  std::vector<TBuffer *> Saved;
  std::vector<std::string> Files{Module.FileName};
  if (!IsProjectModule(Module))
    Files.push_back(fs::path(Module.FileName).replace_extension(".h").string());
  const std::string Form = FormFileOf(Module);
  if (!Form.empty())
    Files.push_back(Form);
  NotifyModule(Module, ota::ncBeforeSave);
  if (!Form.empty())
    NotifyModule(Module, ota::ncFormSaving);
  // Looked up after the notifications, so that buffers opened, closed or changed by a notifier are
  // seen as they now are.
  for (const std::string &File : Files)
    if (TBuffer *Buffer = FindBuffer(File); Buffer && (Buffer->Modified || Force))
      Saved.push_back(Buffer);
  if (!ConfirmOverwrites("Save", Saved))
    return false;
  Writes = WritesOf(Saved);
  for (const std::string &File : Files) {
    // Forced, a file that is not open is written again as it stands on disk; one the module does
    // not have (a unit without a header) is no file of it.
    if (!Force || FindBuffer(File) || (File != Module.FileName && !Exists(File)))
      continue;
    std::string Text, Error;
    if (!ReadWholeFile(File, Text, Error)) {
      // Nothing of it can be written: a save that leaves out a file did not happen.
      Message("Save: " + Error);
      return false;
    }
    // Added behind the buffers' writes, as WriteBuffers needs. With the source open and the header
    // only on disk, Writes holds two entries and Saved one.
    Writes.push_back({File, Text});
  }
  std::vector<std::string> Landed;
  if (!WriteBuffers("Save", Writes, Saved, Landed))
    return false;
  std::string Error;
  const bool WritesResources = IsProjectModule(Module) && ResourcesWillBeWritten();
  // The buffers' files have landed by now, so a failure here leaves only the resources unsaved,
  // and ncAfterSave is not sent.
  if (IsProjectModule(Module) && FResources && !FResources->Save(Error)) {
    Message("Save: the resources were not saved: " + Error);
    return false;
  }
  Message("Save: " + FileOnly(Module.FileName) + ": " +
          std::to_string(Writes.size() + (WritesResources ? 1 : 0)) + " file(s) written");
  NotifyModule(Module, ota::ncAfterSave);
  emit BuffersChanged();
  return true;
}

} // namespace ide
