// Packages loaded with --watch: each is loaded from a copy of its file, and
// loaded again when the file is rebuilt, so that an author sees a change
// without leaving the IDE. The copy keeps the running code apart from the
// file a build writes; a file is taken only once it is whole and loads.
#pragma once

#include "ide_packages.h"

#include <QFileSystemWatcher>
#include <QTemporaryDir>

#include <cstdint>
#include <string>
#include <vector>

namespace ide {

class TIdeSession;

class TPackageWatch {
public:
  explicit TPackageWatch(TIdeSession &Session);
  TPackageWatch(const TPackageWatch &) = delete;
  TPackageWatch &operator=(const TPackageWatch &) = delete;

  // Loads the package from a copy of its file and watches the file from now
  // on (also when the load failed: a build may be on its way).
  TLoadOutcome Load(const std::string &Path, std::string &Message);
  // Looks at every watched file now: what the watcher's signals call.
  void Check();

private:
  // What tells one build of a file from the next.
  struct TStamp {
    std::uint64_t Device = 0, Inode = 0, Size = 0;
    std::int64_t Modified = 0;
    bool operator==(const TStamp &) const = default;
  };
  struct TWatched {
    std::string Path; // as named
    std::string File; // resolved
    TStamp Loaded;    // of the build loaded, or of the last one that did not load
  };
  static bool StampOf(const std::string &File, TStamp &Stamp);
  // A copy of File for the loader, or empty (with Message) when none was made.
  std::string CopyOf(const TWatched &Watched, TStamp &Stamp, std::string &Message);
  void Reload(TWatched &Watched);
  void WatchAgain();

  TIdeSession &FSession;
  QFileSystemWatcher FWatcher;
  QTemporaryDir FCopies;
  std::vector<TWatched> FWatched;
  unsigned FCopiesMade = 0;
  bool FRetrying = false;
};

} // namespace ide
