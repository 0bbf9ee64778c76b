// Recovery copies of the project's modified buffers: kept while they are
// modified, offered back when the project opens after a host was killed.
#include "ide_model.h"

#include "ide_folders.h"
#include "ide_names.h"
#include "ide_recovery.h"

#include <QTimer>

#include <filesystem>

namespace ide {

namespace fs = std::filesystem;

namespace {

std::string Listed(const std::vector<std::string> &Names) {
  std::string All;
  for (const std::string &N : Names)
    All += (All.empty() ? "" : ", ") + N;
  return All;
}

} // namespace

bool TIdeModel::Recoverable(const TBuffer &B, TUnitFiles &Units) const {
  return FProject && !B.Closed && !B.RealPath.empty() &&
         (Units.Has(B.FileName) || LiesInside(B.RealPath, FProject->Folder));
}

void TIdeModel::RecoveryChange() {
  if (FRecovery)
    FRecoveryTimer->start(RecoveryDelayMs);
}

void TIdeModel::DropStaleRecoveryCopies() {
  if (!FRecovery)
    return;
  for (const std::string &RealPath : FRecovery->Kept()) {
    const bool StillModified = std::any_of(FBuffers.begin(), FBuffers.end(), [&](const auto &B) {
      return B->Modified && !B->Closed && B->RealPath == RealPath;
    });
    if (!StillModified)
      FRecovery->Drop(RealPath);
  }
}

void TIdeModel::KeepRecoveryCopies() {
  if (!FRecovery)
    return;
  DropStaleRecoveryCopies();
  TUnitFiles Units(*FProject);
  for (const auto &B : FBuffers) {
    if (!B->Modified || FRecovery->Current(B->RealPath, B->Doc.Version()) || !Recoverable(*B, Units))
      continue;
    // Named relative to the project's folder where it lies in it, so that a
    // project moved with its copies restores into its own files.
    const std::string Relative = fs::path(B->FileName).lexically_relative(FProject->Folder).string();
    const bool Inside = !Relative.empty() && !Relative.starts_with("..");
    TRecoveryCopy Copy{Inside ? Relative : B->FileName, B->RealPath, B->Disk, {}};
    const TResult<void> Kept = FRecovery->Keep(Copy, B->Doc.Pieces(), B->Doc.Version());
    if (!Kept && !FRecoveryFailing)
      Message("Recovery copies cannot be kept, so a crash would lose unsaved changes: " + Kept.Error());
    FRecoveryFailing = !Kept;
  }
}

void TIdeModel::OfferRecovery(const std::string &Op) {
  if (!FRecovery)
    return;
  TRecoveryCopies::TLeft Left = FRecovery->FindLeft();
  for (const std::string &Why : Left.Unreadable)
    Message(Op + ": " + Why + "; it is kept as it is");
  if (Left.Copies.empty()) {
    // A host that was killed before it kept any copy left only its folder.
    if (Left.Unreadable.empty())
      FRecovery->RemoveLeft();
    else
      FRecovery->LeaveLeft();
    return;
  }
  std::vector<std::string> Names;
  for (const TRecoveryCopies::TLeftCopy &L : Left.Copies)
    Names.push_back(L.Copy.Entry);
  const TRecoveryAnswer Answer = AskAboutRecovery ? AskAboutRecovery(Names) : TRecoveryAnswer::Keep;
  if (Answer == TRecoveryAnswer::Keep) {
    Message(Op + ": unsaved changes of " + Listed(Names) +
            " from a host that did not close are kept in their recovery copies for the next open");
    FRecovery->LeaveLeft();
    return;
  }
  if (Answer == TRecoveryAnswer::Discard) {
    Message(Op + ": the recovery copies of " + Listed(Names) + " were discarded");
    FRecovery->RemoveLeft();
    return;
  }
  bool All = Left.Unreadable.empty();
  for (const TRecoveryCopies::TLeftCopy &L : Left.Copies) {
    if (!RestoreCopy(Op, L.Copy)) {
      All = false;
      continue;
    }
    TRecoveryCopies::Forget(L);
  }
  // The restored text has a copy of this host's before the other host's go.
  KeepRecoveryCopies();
  if (All)
    FRecovery->RemoveLeft();
  else
    FRecovery->LeaveLeft();
}

bool TIdeModel::RestoreCopy(const std::string &Op, const TRecoveryCopy &Copy) {
  const std::string File = fs::path(Copy.Entry).is_absolute()
                               ? CleanPath(Copy.Entry)
                               : CleanPath(FProject->Folder + "/" + Copy.Entry);
  const auto NotRestored = [&](const std::string &Why) {
    Message(Op + ": " + Copy.Entry + " not restored: " + Why + "; its recovery copy is kept");
    return false;
  };
  TUnitFiles Units(*FProject);
  if (!Units.Has(File) && !LiesInside(File, FProject->Folder))
    return NotRestored("it is no file of this project");
  if (!OpenFile(File))
    return NotRestored("it cannot be opened");
  TBuffer *B = FindBuffer(File);
  if (!B)
    return NotRestored("it was closed as it opened");
  {
    TOwnEdit Own(*this);
    // One change, which Undo takes back to the file as it stands.
    if (!B->Doc.ReplaceAll(Copy.Text)) {
      Message(Op + ": " + Copy.Entry + ": its recovery copy holds what the file holds");
      return true;
    }
    // The file as the killed host knew it: a change made since is asked
    // about before a save writes over it.
    if (Copy.Disk.Exists)
      B->Disk = Copy.Disk;
    BufferEdited(*B);
  }
  Message(Op + ": " + Copy.Entry + ": unsaved changes restored from its recovery copy (not saved)");
  return true;
}

} // namespace ide
