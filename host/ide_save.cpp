// Saving: one file, one module's files, the whole project.
#include "ide_model.h"

#include "ide_files.h"
#include "ide_names.h"
#include "ide_resfile.h"

#include <filesystem>

namespace ide {

namespace fs = std::filesystem;

// Saved[I] must be the buffer whose text is Writes[I], since the count of landed files indexes
// both. Writes may be the longer of the two, hence the double bound. With three buffers and the
// second rename failing, Landed is 1: only Saved[0] loses its Modified flag, and the message says
// 1 of 3 saved.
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
    // A partial save has already cleared some flags; on success the signal is left to the caller.
    emit BuffersChanged();
  }
  return Ok;
}

bool TIdeModel::SaveProject() {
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
  // Resources come after the buffers, so a failure here finds those already on disk and marked
  // unmodified, and the signal still goes out for them. Save writes nothing when the resource file
  // exists and is unchanged.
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

bool TIdeModel::ResourcesModified() const { return FResources && FResources->Modified(); }

// Writes the buffer even when it is not modified.
bool TIdeModel::SaveFile(TBuffer &Buffer) {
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

bool TIdeModel::SaveModule(TModule &M, bool Force) {
  const TProjectUnit *U = UnitOf(M);
  std::vector<TFileWrite> Writes;
  std::vector<TBuffer *> Saved;
  std::vector<std::string> Files{M.FileName};
  if (U && !IsProjectModule(M))
    Files.push_back(TProject::HeaderFileOf(*U));
  const bool HasForm = U && !U->FormName.empty();
  if (HasForm)
    Files.push_back(TProject::FormFileOf(*U));
  // Sent before the loop below copies any text, so an edit made during the notification is still
  // part of this save.
  NotifyModule(M, ota::ncBeforeSave);
  if (HasForm)
    NotifyModule(M, ota::ncFormSaving);
  // Files without an open buffer are skipped; an unmodified buffer is written only when forced.
  for (const std::string &F : Files)
    if (TBuffer *B = FindBuffer(F); B && (B->Modified || Force)) {
      Writes.push_back({B->FileName, B->Text});
      Saved.push_back(B);
    }
  // Forced with nothing open: the file as it stands on disk is written again.
  if (Force && Saved.empty()) {
    // This write has no buffer behind it, so Saved stays empty and no flag is cleared.
    std::string Text, Error;
    if (ReadWholeFile(M.FileName, Text, Error))
      Writes.push_back({M.FileName, Text});
  }
  std::string Error;
  if (!WriteBuffers("Save", Writes, Saved))
    return false;
  // Resources are saved only along with the project's own module; a failure here also skips
  // ncAfterSave.
  if (IsProjectModule(M) && FResources && !FResources->Save(Error)) {
    Message("Save: the resources were not saved: " + Error);
    return false;
  }
  Message("Save: " + FileOnly(M.FileName) + ": " + std::to_string(Writes.size()) + " file(s) written");
  NotifyModule(M, ota::ncAfterSave);
  emit BuffersChanged();
  return true;
}

} // namespace ide
