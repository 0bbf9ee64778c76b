// Recovery copies of modified buffers: kept while they are modified, offered
// back after a host was killed, when its project opens (the project's files)
// or as a host starts (files of no project).
#include "ide_model.h"

#include "ide_folders.h"
#include "ide_names.h"
#include "ide_recovery.h"

#include <QTimer>

#include <algorithm>
#include <filesystem>
#include <optional>

namespace ide {

namespace fs = std::filesystem;

namespace {

std::string Listed(const std::vector<std::string> &Names) {
  std::string All;
  for (const std::string &Name : Names)
    All += (All.empty() ? "" : ", ") + Name;
  return All;
}

} // namespace

TIdeModel::TRecoveryPlace *TIdeModel::RecoveryPlaceOf(const TBuffer &Buffer, TUnitFiles *Units) {
  if (Buffer.Closed || Buffer.RealPath.empty())
    return nullptr;
  const bool Projects =
      FProject && Units && (Units->Has(Buffer.FileName) || LiesInside(Buffer.RealPath, FProject->Folder));
  TRecoveryPlace &Place = Projects ? FRecovery : FLooseRecovery;
  return Place.Copies ? &Place : nullptr;
}

void TIdeModel::RecoveryChange() {
  if (FRecovery.Copies || FLooseRecovery.Copies)
    FRecoveryTimer->start(RecoveryDelayMs);
}

void TIdeModel::KeepLooseRecoveryIn(const std::string &Folder) {
  FLooseRecovery = {TRecoveryCopies::OfLooseFiles(Folder), false};
  RecoveryChange();
}

void TIdeModel::DropStaleRecoveryCopies() {
  for (TRecoveryPlace *Place : {&FRecovery, &FLooseRecovery}) {
    if (!Place->Copies)
      continue;
    for (const std::string &RealPath : Place->Copies->Kept()) {
      const bool StillModified = std::any_of(FBuffers.begin(), FBuffers.end(), [&](const auto &Buffer) {
        return Buffer->Modified && !Buffer->Closed && Buffer->RealPath == RealPath;
      });
      if (!StillModified)
        Place->Copies->Drop(RealPath);
    }
  }
}

void TIdeModel::KeepRecoveryCopies() {
  std::optional<TUnitFiles> Units;
  if (FProject)
    Units.emplace(*FProject);
  for (const auto &Buffer : FBuffers) {
    if (!Buffer->Modified)
      continue;
    TRecoveryPlace *Place = RecoveryPlaceOf(*Buffer, Units ? &*Units : nullptr);
    if (!Place)
      continue;
    if (!Place->Copies->Current(Buffer->RealPath, Buffer->Doc.Version())) {
      // Named relative to the project's folder where it lies in it, so that
      // a project moved with its copies restores into its own files.
      std::string Entry = Buffer->FileName;
      if (Place == &FRecovery) {
        const std::string Relative = fs::path(Buffer->FileName).lexically_relative(FProject->Folder).string();
        if (!Relative.empty() && !Relative.starts_with(".."))
          Entry = Relative;
      }
      const TRecoveryCopy Copy{Entry, Buffer->RealPath, Buffer->Disk, {}};
      const TResult<void> Kept = Place->Copies->Keep(Copy, Buffer->Doc.Pieces(), Buffer->Doc.Version());
      if (!Kept && !Place->Failing)
        Message("Recovery copies cannot be kept, so a crash would lose unsaved changes: " + Kept.Error());
      Place->Failing = !Kept;
      if (!Kept)
        continue;
    }
    // A file that came into the project, or left it, has its copy in one
    // place: the old one goes once the new one is written.
    for (TRecoveryPlace *Other : {&FRecovery, &FLooseRecovery})
      if (Other != Place && Other->Copies)
        Other->Copies->Drop(Buffer->RealPath);
  }
  DropStaleRecoveryCopies();
}

void TIdeModel::OfferLooseRecovery() {
  if (!FLooseRecovery.Copies || FLooseOffered)
    return;
  FLooseOffered = true;
  OfferRecovery("Start", FLooseRecovery, TRecoveryOf::LooseFiles);
}

void TIdeModel::OfferRecovery(const std::string &Op, TRecoveryPlace &Place, TRecoveryOf Whose) {
  TRecoveryCopies *Copies = Place.Copies.get();
  if (!Copies)
    return;
  TRecoveryCopies::TLeft Left = Copies->FindLeft();
  for (const std::string &Why : Left.Unreadable)
    Message(Op + ": " + Why + "; it is kept as it is");
  if (Left.Copies.empty()) {
    // A host that was killed before it kept any copy left only its folder.
    if (Left.Unreadable.empty())
      Copies->RemoveLeft();
    else
      Copies->LeaveLeft();
    return;
  }
  std::vector<std::string> Names;
  for (const TRecoveryCopies::TLeftCopy &Copy : Left.Copies)
    Names.push_back(Copy.Copy.Entry);
  const TRecoveryAnswer Answer = AskAboutRecovery ? AskAboutRecovery(Names, Whose) : TRecoveryAnswer::Keep;
  if (Answer == TRecoveryAnswer::Keep) {
    Message(Op + ": unsaved changes of " + Listed(Names) +
            " from a host that did not close are kept in their recovery copies for the next " +
            (Whose == TRecoveryOf::Project ? "open" : "start"));
    Copies->LeaveLeft();
    return;
  }
  if (Answer == TRecoveryAnswer::Discard) {
    Message(Op + ": the recovery copies of " + Listed(Names) + " were discarded");
    Copies->RemoveLeft();
    return;
  }
  bool All = Left.Unreadable.empty();
  for (const TRecoveryCopies::TLeftCopy &Copy : Left.Copies) {
    if (!RestoreCopy(Op, Copy.Copy, Whose)) {
      All = false;
      continue;
    }
    TRecoveryCopies::Forget(Copy);
  }
  // The restored text has a copy of this host's before the other host's go.
  KeepRecoveryCopies();
  if (All)
    Copies->RemoveLeft();
  else
    Copies->LeaveLeft();
}

bool TIdeModel::RestoreCopy(const std::string &Op, const TRecoveryCopy &Copy, TRecoveryOf Whose) {
  const auto NotRestored = [&](const std::string &Why) {
    Message(Op + ": " + Copy.Entry + " not restored: " + Why + "; its recovery copy is kept");
    return false;
  };
  std::string File;
  if (Whose == TRecoveryOf::Project) {
    File = fs::path(Copy.Entry).is_absolute() ? CleanPath(Copy.Entry)
                                              : CleanPath(FProject->Folder + "/" + Copy.Entry);
    TUnitFiles Units(*FProject);
    if (!Units.Has(File) && !LiesInside(File, FProject->Folder))
      return NotRestored("it is no file of this project");
  } else {
    // The file as it was opened, while that name still leads to the file the
    // text is of; else that file itself, by the name the kernel found.
    File = fs::path(Copy.Entry).is_absolute() ? CleanPath(Copy.Entry) : std::string();
    if (File.empty() || ResolvedPath(File) != Copy.RealPath)
      File = Copy.RealPath;
  }
  if (!OpenFile(File))
    return NotRestored("it cannot be opened");
  TBuffer *Buffer = FindBuffer(File);
  if (!Buffer)
    return NotRestored("it was closed as it opened");
  {
    TOwnEdit Own(*this);
    // One change, which Undo takes back to the file as it stands.
    if (!Buffer->Doc.ReplaceAll(Copy.Text)) {
      Message(Op + ": " + Copy.Entry + ": its recovery copy holds what the file holds");
      return true;
    }
    // The file as the killed host knew it: a change made since is asked
    // about before a save writes over it.
    if (Copy.Disk.Exists)
      Buffer->Disk = Copy.Disk;
    BufferEdited(*Buffer);
  }
  Message(Op + ": " + Copy.Entry + ": unsaved changes restored from its recovery copy (not saved)");
  return true;
}

} // namespace ide
