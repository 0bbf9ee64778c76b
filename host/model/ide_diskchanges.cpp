// Files changed by someone else while they are open: a buffer without changes
// of its own takes the file in; one with changes is never written over before
// the user has said so.
#include "ide_model.h"

#include "ide_files.h"
#include "ide_names.h"

#include <QFileSystemWatcher>
#include <QSet>
#include <QTimer>

#include <algorithm>
#include <filesystem>
#include <utility>

namespace ide {

namespace fs = std::filesystem;

namespace {

// The watcher takes names as text: a name that the text cannot carry is left
// to its folder's watch and to the look before every write.
bool Watchable(const QString &Text, const std::string &Path) {
  return Text.toLocal8Bit().toStdString() == Path;
}

QString FolderOf(const std::string &Path) {
  return QString::fromLocal8Bit(fs::path(Path).parent_path().string());
}

} // namespace

void TIdeModel::Watch(const std::vector<const TBuffer *> &Buffers, bool WithFolders, bool *Changed) {
  if (Buffers.empty())
    return;
  if (!FWatcher) {
    FWatcher = std::make_unique<QFileSystemWatcher>();
    // A file replaced by a rename leaves the watch with the old one; its
    // folder's watch sees the new one come.
    connect(FWatcher.get(), &QFileSystemWatcher::fileChanged, this, [this] { CheckDiskChanges(); });
    connect(FWatcher.get(), &QFileSystemWatcher::directoryChanged, this, [this] { CheckDiskChanges(); });
  }
  // The watcher is asked what it watches once, and given what is new in one
  // call, however many buffers come: a desktop opens hundreds of files.
  QSet<QString> Watched;
  for (const QStringList &List : {FWatcher->files(), FWatcher->directories()})
    for (const QString &Path : List)
      Watched.insert(Path);
  QStringList New;
  const auto Add = [&Watched, &New](const QString &Path) {
    if (!Watched.contains(Path)) {
      Watched.insert(Path);
      New.push_back(Path);
    }
  };
  for (const TBuffer *Buffer : Buffers) {
    // A file is looked at only when it is not watched yet: what a watch
    // stands for, it tells of.
    const QString File = QString::fromLocal8Bit(Buffer->RealPath);
    const bool Watches = Watchable(File, Buffer->RealPath);
    if (const bool Unwatched = Watches && !Watched.contains(File); Unwatched || (Changed && !Watches)) {
      const TDiskStamp Now = StampOf(Buffer->RealPath);
      if (Unwatched && Now.Exists)
        Add(File);
      if (Changed && Now != Buffer->Disk)
        *Changed = true;
    }
    if (WithFolders)
      Add(FolderOf(Buffer->RealPath));
  }
  if (!New.isEmpty())
    FWatcher->addPaths(New);
}

void TIdeModel::WatchOpenedSoon() {
  if (std::exchange(FWatchPending, true))
    return;
  QTimer::singleShot(0, this, [this] { WatchOpened(); });
}

void TIdeModel::HoldWatches(bool Hold) {
  FWatchesHeld = Hold;
  if (!Hold)
    WatchOpened();
}

void TIdeModel::WatchOpened() {
  if (FWatchesHeld || !std::exchange(FWatchPending, false))
    return;
  // What another program wrote between a file's read and its watch, the
  // watch never tells: the file as it is now against the buffer's stamp
  // does. (A write of the same size within the same tick of the file
  // system's clock is not told apart, as at any look.)
  bool Changed = false;
  Watch(AllBuffers(), true, &Changed);
  if (Changed)
    CheckDiskChanges();
}

std::vector<const TBuffer *> TIdeModel::AllBuffers() const {
  std::vector<const TBuffer *> All;
  All.reserve(FBuffers.size());
  for (const auto &Buffer : FBuffers)
    All.push_back(Buffer.get());
  return All;
}

void TIdeModel::Rewatch() {
  // A file replaced by a rename, or removed and made anew, has left the
  // watch with its old self: the new one is watched again, whatever order
  // the news of it came in.
  if (FWatcher)
    Watch(AllBuffers(), false);
}

void TIdeModel::UnwatchClosed() {
  if (!FWatcher)
    return;
  // With no buffer left (the project closed with all its files), everything
  // watched goes.
  if (FBuffers.empty()) {
    if (QStringList All = FWatcher->files() + FWatcher->directories(); !All.isEmpty())
      FWatcher->removePaths(All);
    return;
  }
  // One pass over the buffers however many closed: a project closes all of
  // its files at once.
  QSet<QString> Needed;
  for (const auto &Buffer : FBuffers) {
    Needed.insert(QString::fromLocal8Bit(Buffer->RealPath));
    Needed.insert(FolderOf(Buffer->RealPath));
  }
  QStringList Gone;
  for (const QStringList &Watched : {FWatcher->files(), FWatcher->directories()})
    for (const QString &Path : Watched)
      if (!Needed.contains(Path))
        Gone.push_back(Path);
  if (!Gone.isEmpty())
    FWatcher->removePaths(Gone);
}

void TIdeModel::TakeFromDisk(TBuffer &Buffer, std::string Text, const TDiskStamp &Stamp) {
  // The one place a buffer takes its file's bytes anew; what changed goes to
  // the module's watchers as an edit.
  TOwnEdit Own(*this);
  const bool Changed = Buffer.Doc.ReplaceAll(Text);
  Buffer.Doc.ForgetHistory();
  Buffer.Disk = Stamp;
  Buffer.Modified = false;
  // Changed on disk and read again: for its module, the source (or, for a
  // form file, the form) was modified.
  if (Changed)
    NotifyFile(Buffer.FileName, ota::ncEditorModified);
  emit BuffersChanged();
}

void TIdeModel::CheckDiskChanges() {
  // An answer asked for runs an event loop, where the watcher may call again.
  if (FCheckingDisk) {
    FCheckAgain = true;
    return;
  }
  FCheckingDisk = true;
  Rewatch();
  do {
    FCheckAgain = false;
    // Kept alive through the answers and notifications, which may close them.
    const std::vector<std::shared_ptr<TBuffer>> Open = FBuffers;
    for (const std::shared_ptr<TBuffer> &Buffer : Open) {
      if (Buffer->Closed)
        continue;
      const TDiskStamp Now = StampOf(Buffer->RealPath);
      if (Now == Buffer->Disk)
        continue;
      Watch({Buffer.get()});
      if (!Now.Exists || Now.Folder) {
        // Gone (or between a writer's remove and its rename): the buffer
        // keeps the text, and a save writes it anew.
        continue;
      }
      if (!Buffer->Modified) {
        std::string Text, Error;
        TDiskStamp Read;
        if (!ReadWholeFile(Buffer->RealPath, Text, Error, &Read)) {
          Message("Reload: " + Error + "; the buffer is kept");
          Buffer->Disk = Now;
          continue;
        }
        Message(FileOnly(Buffer->FileName) + " was changed on disk and read again");
        TakeFromDisk(*Buffer, std::move(Text), Read);
        continue;
      }
      // Asked once for each change of the file, not at every look.
      if (Now == Buffer->Asked)
        continue;
      Buffer->Asked = Now;
      std::vector<TBuffer *> One{Buffer.get()};
      ConfirmOverwrites("Changed on disk", One, false);
    }
  } while (FCheckAgain);
  FCheckingDisk = false;
}

bool TIdeModel::ConfirmOverwrites(const std::string &Op, std::vector<TBuffer *> &Buffers, bool Saving) {
  std::vector<TBuffer *> Keep;
  for (TBuffer *Buffer : Buffers) {
    const TDiskStamp Now = StampOf(Buffer->RealPath);
    // A file that is gone is written anew; only someone else's bytes count.
    if (Now == Buffer->Disk || !Now.Exists || Now.Folder) {
      Keep.push_back(Buffer);
      continue;
    }
    const TDiskAnswer Answer = AskAboutDiskChange ? AskAboutDiskChange(*Buffer) : TDiskAnswer::Cancel;
    if (Answer == TDiskAnswer::Overwrite) {
      // The user has seen it: this stamp is the one to write over.
      Buffer->Disk = Now;
      Message(Op + ": " + Buffer->FileName +
              " was changed on disk; your changes are kept and will replace it");
      Keep.push_back(Buffer);
      continue;
    }
    if (Answer == TDiskAnswer::Reload) {
      std::string Text, Error;
      TDiskStamp Read;
      if (ReadWholeFile(Buffer->RealPath, Text, Error, &Read)) {
        Message(Op + ": " + Buffer->FileName + " was changed on disk; read again, your changes replaced");
        TakeFromDisk(*Buffer, std::move(Text), Read);
        continue;
      }
      Message(Op + ": " + Error);
    }
    Message(Op + ": " + Buffer->FileName +
            (Saving
                 ? " was changed on disk since it was read; nothing saved (reload it, or save again and "
                   "choose to keep yours)"
                 : " was changed on disk; your changes are kept, and a save asks before it writes over it"));
    if (Saving)
      return false;
  }
  Buffers = std::move(Keep);
  return true;
}

void TIdeModel::NoteWritten(const std::vector<TBuffer *> &Saved, const std::vector<TDiskStamp> &Stamps) {
  std::vector<const TBuffer *> Written;
  for (std::size_t I = 0; I < Saved.size() && I < Stamps.size(); ++I) {
    Saved[I]->Disk = Stamps[I];
    Written.push_back(Saved[I]);
  }
  Watch(Written);
}

} // namespace ide
