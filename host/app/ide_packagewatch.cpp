#include "ide_packagewatch.h"

#include "ide_callsin.h"
#include "ide_session.h"

#include <QTimer>

#include <sys/stat.h>

#include <filesystem>

namespace ide {

namespace {
// While the IDE is inside a package's code (a modal form of it is open), the
// package cannot go: the reload waits and looks again this often.
constexpr int BusyRetryMs = 250;
} // namespace

TPackageWatch::TPackageWatch(TIdeSession &Session) : FSession(Session) {
  // A build replaces the file (a new file renamed over it) or writes it in
  // place: the folder hears the one, the file the other.
  QObject::connect(&FWatcher, &QFileSystemWatcher::fileChanged, [this] { Check(); });
  QObject::connect(&FWatcher, &QFileSystemWatcher::directoryChanged, [this] { Check(); });
}

bool TPackageWatch::StampOf(const std::string &File, TStamp &Stamp) {
  struct stat St {};
  if (::stat(File.c_str(), &St) != 0 || !S_ISREG(St.st_mode))
    return false;
  Stamp = {std::uint64_t(St.st_dev), std::uint64_t(St.st_ino), std::uint64_t(St.st_size),
           std::int64_t(St.st_mtim.tv_sec) * 1000000000 + St.st_mtim.tv_nsec};
  return true;
}

std::string TPackageWatch::CopyOf(const TWatched &Watched, TStamp &Stamp, std::string &Message) {
  namespace fs = std::filesystem;
  if (!FCopies.isValid()) {
    Message = Watched.Path + ": no folder for the copies of watched packages";
    return {};
  }
  // Each build its own name: the dynamic linker takes a name it has loaded
  // once for the library it loaded then.
  const fs::path Copy = fs::path(FCopies.path().toStdString()) /
                        (std::to_string(++FCopiesMade) + "-" + fs::path(Watched.File).filename().string());
  std::error_code Error;
  if (!StampOf(Watched.File, Stamp) || !fs::copy_file(Watched.File, Copy, Error)) {
    Message = Watched.Path + ": cannot copy the package" + (Error ? ": " + Error.message() : std::string());
    return {};
  }
  // Written while it was copied: the build is not done, the next change says when.
  TStamp After;
  if (!StampOf(Watched.File, After) || After != Stamp || fs::file_size(Copy, Error) != Stamp.Size) {
    fs::remove(Copy, Error);
    Message = Watched.Path + ": the file changed while it was copied";
    return {};
  }
  return Copy.string();
}

TLoadOutcome TPackageWatch::Load(const std::string &Path, std::string &Message) {
  TWatched Watched{Path, ResolvedPackagePath(Path), {}};
  const std::string Copy = CopyOf(Watched, Watched.Loaded, Message);
  const TLoadOutcome Outcome =
      Copy.empty() ? TLoadOutcome::Failed : FSession.LoadPackage(Path, Message, Copy);
  if (Copy.empty())
    FSession.Model.Message(Message);
  if (Outcome != TLoadOutcome::AlreadyLoaded) {
    FWatched.push_back(std::move(Watched));
    WatchAgain();
  }
  return Outcome;
}

void TPackageWatch::WatchAgain() {
  // A file replaced is no longer watched by its old name.
  for (const TWatched &Watched : FWatched) {
    const QString File = QString::fromStdString(Watched.File);
    const QString Folder = QString::fromStdString(std::filesystem::path(Watched.File).parent_path().string());
    if (!FWatcher.files().contains(File) && std::filesystem::exists(Watched.File))
      FWatcher.addPath(File);
    if (!FWatcher.directories().contains(Folder))
      FWatcher.addPath(Folder);
  }
}

void TPackageWatch::Check() {
  WatchAgain();
  for (TWatched &Watched : FWatched) {
    TStamp Now;
    if (!StampOf(Watched.File, Now) || Now == Watched.Loaded)
      continue;
    if (CallsIntoPackages() > 0) {
      if (!FRetrying) {
        FRetrying = true;
        QTimer::singleShot(BusyRetryMs, [this] {
          FRetrying = false;
          Check();
        });
      }
      continue;
    }
    Reload(Watched);
  }
}

void TPackageWatch::Reload(TWatched &Watched) {
  std::string Message;
  TStamp Stamp;
  const std::string Copy = CopyOf(Watched, Stamp, Message);
  if (Copy.empty())
    return; // the build goes on; its next change is looked at
  // The rebuilt file must load before the loaded one goes; held open until
  // it is loaded, so that it is not taken down and made again in between.
  void *Held = FSession.Packages->OpenLoadable(Copy, Message);
  if (!Held) {
    std::error_code Ignored;
    std::filesystem::remove(Copy, Ignored);
    Watched.Loaded = Stamp;
    FSession.Model.Message("Watch: " + Watched.Path + " was rebuilt but is not loaded (" + Message +
                           "); the package loaded before stays");
    return;
  }
  Watched.Loaded = Stamp;
  FSession.ReloadPackage(Watched.Path, Copy, Message);
  TPackageLoader::LetGo(Held);
}

} // namespace ide
