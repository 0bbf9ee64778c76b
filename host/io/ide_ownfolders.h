// Folders the IDE keeps for itself inside a project (its recovery copies):
// made as real folders, never reached through a link, each held by the host
// that writes it through a lock that goes with that host however it ends,
// and cleared of regular files only.
#pragma once

#include "ide_result.h"

#include <string>
#include <utility>
#include <vector>

namespace ide {

// Makes Path a folder of the IDE's own (only the user may enter it), or
// takes the one there: a link or anything but a folder there is refused.
TResult<void> MakeOwnFolder(const std::string &Path);
// Path is a folder itself, not a link to one.
bool IsOwnFolder(const std::string &Path);

// A lock on a regular file, held until the object goes (or the process
// does, by a kill or a crash as well): whoever holds it writes the file or
// the folder it stands for, and a lock that can be taken has no living
// writer.
class TWriterLock {
public:
  TWriterLock() = default;
  TWriterLock(TWriterLock &&Other) noexcept : FFd(std::exchange(Other.FFd, -1)) {}
  TWriterLock &operator=(TWriterLock &&Other) noexcept;
  TWriterLock(const TWriterLock &) = delete;
  TWriterLock &operator=(const TWriterLock &) = delete;
  ~TWriterLock();

  // The lock this host writes under, its file made when missing; waits for
  // one who only looks for a moment whether its writer is gone.
  static TResult<TWriterLock> Hold(const std::string &LockFile);
  // Someone else's lock when its writer is gone; none (Held false) while the
  // writer lives, or when there is no such regular file.
  static TWriterLock TakeAbandoned(const std::string &LockFile);
  bool Held() const { return FFd >= 0; }

private:
  explicit TWriterLock(int Fd) : FFd(Fd) {}
  int FFd = -1;
};

// Removes Path when it is a regular file (not a link, not a folder).
bool RemoveOwnFile(const std::string &Path);
// Removes the regular files in Folder, and the folder when that leaves it
// empty; answers the names of entries that stay (anything else in it).
std::vector<std::string> ClearOwnFolder(const std::string &Folder);

} // namespace ide
