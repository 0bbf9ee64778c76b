/*
 * Makes, locks and clears folders through POSIX calls that look at the entry itself, not at what a
 * link leads to. Both ways of taking a lock go through one checked open, and the descriptor it
 * yields is the lock: the object that owns it closes it once. Clearing takes no lock itself, so
 * holding one is up to the caller.
 */
#include "ide_ownfolders.h"

#include "ide_files.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ide {

TResult<void> MakeOwnFolder(const std::string &Path) {
  // Making comes before looking, so two hosts starting together both succeed: the loser gets
  // EEXIST and accepts the winner's folder. The parent must exist already.
  if (::mkdir(Path.c_str(), 0700) == 0)
    return {};
  if (errno != EEXIST)
    return TResult<void>::Failure(Path + ": " + std::strerror(errno));
  if (!IsOwnFolder(Path))
    return TResult<void>::Failure(Path + " is not a folder (a link, or a file); the IDE keeps nothing there");
  return {};
}

bool IsOwnFolder(const std::string &Path) {
  struct stat St {};
  return ::lstat(Path.c_str(), &St) == 0 && S_ISDIR(St.st_mode);
}

TWriterLock &TWriterLock::operator=(TWriterLock &&Other) noexcept {
  if (this != &Other) {
    if (FFd >= 0)
      ::close(FFd);
    // Other is left with -1, so its destructor cannot close the descriptor taken here.
    FFd = std::exchange(Other.FFd, -1);
  }
  return *this;
}

TWriterLock::~TWriterLock() {
  if (FFd >= 0)
    ::close(FFd);
}

namespace {

// Opened without following a link or waiting on a special file, and only
// when it is a regular file.
int OpenLockFile(const std::string &Path, int Flags, std::string &Error) {
  const int Fd = ::open(Path.c_str(), Flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0600);
  if (Fd < 0) {
    Error = Path + ": " + std::strerror(errno);
    return -1;
  }
  struct stat St {};
  // Asked of the open descriptor, not the path, so the file checked is the one locked even if the
  // name is replaced meanwhile.
  if (::fstat(Fd, &St) != 0 || !S_ISREG(St.st_mode)) {
    ::close(Fd);
    Error = Path + ": not a file";
    return -1;
  }
  return Fd;
}

} // namespace

TResult<TWriterLock> TWriterLock::Hold(const std::string &LockFile) {
  std::string Error;
  const int Fd = OpenLockFile(LockFile, O_RDWR | O_CREAT, Error);
  if (Fd < 0)
    return TResult<TWriterLock>::Failure(Error);
  if (::flock(Fd, LOCK_EX) != 0) {
    Error = LockFile + ": " + std::strerror(errno);
    ::close(Fd);
    return TResult<TWriterLock>::Failure(Error);
  }
  return TWriterLock(Fd);
}

TWriterLock TWriterLock::TakeAbandoned(const std::string &LockFile) {
  std::string Ignored;
  // Without O_CREAT, a missing lock file stays missing.
  const int Fd = OpenLockFile(LockFile, O_RDONLY, Ignored);
  if (Fd < 0)
    return {};
  if (::flock(Fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(Fd);
    return {};
  }
  return TWriterLock(Fd);
}

bool RemoveOwnFile(const std::string &Path) {
  struct stat St {};
  // A failed unlink answers false too, so ClearOwnFolder lists that file as staying.
  return ::lstat(Path.c_str(), &St) == 0 && S_ISREG(St.st_mode) && ::unlink(Path.c_str()) == 0;
}

std::vector<std::string> ClearOwnFolder(const std::string &Folder) {
  std::vector<std::string> Staying;
  const TFolderListing Listing = TFolderListing::Read(Folder);
  for (const TFolderEntry &Entry : Listing.Entries()) {
    const std::string Name(Entry.Name);
    if (!RemoveOwnFile(Folder + "/" + Name))
      Staying.push_back(Name);
  }
  // rmdir refuses a folder that is not empty, so a file added since the listing survives.
  if (Staying.empty() && Listing.WasRead())
    ::rmdir(Folder.c_str());
  return Staying;
}

} // namespace ide
