#include "ide_files.h"

#include "ide_ownfolders.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cassert>
#include <iterator>
#include <memory>
#include <new>
#include <span>
#include <string_view>
#include <vector>

namespace ide {

namespace fs = std::filesystem;

int OpenRegularFile(const std::string &Path, std::size_t &Size, std::string &Error) {
  // Not blocking, so that a FIFO with no writer does not hold the open; the
  // mode is looked at on what was opened, so nothing can change in between.
  const int Fd = ::open(Path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (Fd < 0) {
    Error = Path + ": " + std::strerror(errno);
    return -1;
  }
  struct stat St {};
  const bool Stated = ::fstat(Fd, &St) == 0;
  const int StatErrno = errno;
  if (!Stated || !S_ISREG(St.st_mode)) {
    ::close(Fd);
    Error = Path + (Stated ? ": not a file" : ": " + std::string(std::strerror(StatErrno)));
    errno = Stated ? EINVAL : StatErrno;
    return -1;
  }
  // A regular file's reads never block; waiting on a slow disk is fine.
  ::fcntl(Fd, F_SETFL, ::fcntl(Fd, F_GETFL) & ~O_NONBLOCK);
  Size = std::size_t(St.st_size);
  return Fd;
}

std::string ByteCount(std::uint64_t Bytes) {
  static constexpr const char *Units[] = {"KB", "MB", "GB", "TB", "PB", "EB"};
  if (Bytes < 1024)
    return std::to_string(Bytes) + (Bytes == 1 ? " byte" : " bytes");
  std::size_t Unit = 0;
  std::uint64_t Scale = 1024;
  while (Bytes / Scale >= 1024 && Unit + 1 < std::size(Units)) {
    Scale *= 1024;
    ++Unit;
  }
  // In whole numbers, so that no locale puts a comma in.
  const std::uint64_t Tenths = Bytes / Scale * 10 + (Bytes % Scale * 10 + Scale / 2) / Scale;
  const std::string Amount = Tenths < 100 ? std::to_string(Tenths / 10) + "." + std::to_string(Tenths % 10)
                                          : std::to_string((Tenths + 5) / 10);
  return Amount + " " + Units[Unit];
}

namespace {

std::string TooLarge(const std::string &Path, std::uint64_t Size, std::size_t Limit) {
  return Path + ": too large to open (" + ByteCount(Size) + "; at most " + ByteCount(Limit) + ")";
}

// A file that gives more than it said it holds (one the kernel makes as it
// is read, or one still growing): how much it holds is not known.
std::string ReadsPast(const std::string &Path, std::size_t Bound) {
  return Path + ": too large to open (it goes on past " + ByteCount(Bound) + ", the most read of it)";
}

// What may come of a file that says it holds Size bytes.
std::size_t ReadBound(std::size_t Size, std::size_t Limit) {
  return Size == 0 ? std::min(Limit, GeneratedReadLimit) : Limit;
}

} // namespace

namespace {

// Where a file's next read lands, at least one byte: a chunk reused, or the
// free end of the bytes being gathered.
using TReadSpace = std::function<std::span<char>()>;

// Reads a regular file into what Space gives, each read told to Took while
// Took answers true; Sized hears first what the file says it holds. The file
// is closed however this ends.
bool ScanSized(const std::string &Path, std::size_t Limit, std::string &Error,
               const std::function<void(std::size_t Size, std::size_t Bound)> &Sized, const TReadSpace &Space,
               const std::function<bool(std::string_view Read)> &Took, TDiskStamp *Stamp = nullptr) {
  std::size_t Size = 0;
  const int Fd = OpenRegularFile(Path, Size, Error);
  if (Fd < 0)
    return false;
  const std::unique_ptr<const int, void (*)(const int *)> Closed(&Fd,
                                                                 [](const int *Open) { ::close(*Open); });
  if (Size > Limit) {
    Error = TooLarge(Path, Size, Limit);
    return false;
  }
  const std::size_t Bound = ReadBound(Size, Limit);
  Sized(Size, Bound);
  std::size_t Done = 0;
  for (;;) {
    const std::span<char> Into = Space();
    assert(!Into.empty() && "a read needs room for at least one byte");
    const ssize_t Got = ::read(Fd, Into.data(), Into.size());
    if (Got < 0 && errno == EINTR)
      continue;
    if (Got < 0) {
      Error = Path + ": " + std::strerror(errno);
      return false;
    }
    if (Got == 0)
      break;
    Done += std::size_t(Got);
    if (Done > Bound) {
      Error = ReadsPast(Path, Bound);
      return false;
    }
    if (!Took(std::string_view(Into.data(), std::size_t(Got))))
      break;
  }
  if (Stamp) {
    struct stat Now {};
    *Stamp = ::fstat(Fd, &Now) == 0 ? TDiskStamp::Of(Now) : TDiskStamp{};
  }
  return true;
}

} // namespace

bool ScanFile(const std::string &Path, std::size_t Limit, std::string &Error,
              const std::function<bool(std::string_view Chunk)> &Each) {
  // Left unset: read fills what is used, and zeroing a megabyte first cost
  // as much as copying the chunk out again.
  std::unique_ptr<char[]> Chunk;
  std::size_t ChunkSize = 0;
  const auto Sized = [&](std::size_t Size, std::size_t) {
    ChunkSize = std::clamp<std::size_t>(Size, 4096, std::size_t(1) << 20);
    Chunk = std::make_unique_for_overwrite<char[]>(ChunkSize);
  };
  const auto Space = [&] { return std::span<char>(Chunk.get(), ChunkSize); };
  return ScanSized(Path, Limit, Error, Sized, Space, Each);
}

bool ReadWholeFile(const std::string &Path, std::string &Bytes, std::string &Error, TDiskStamp *Stamp,
                   std::size_t Limit) {
  // Read straight into the string: a chunk in between would be a second
  // copy of the file for the process to fault in and copy out again. Room
  // for one byte past what the file says it holds lets the first read see
  // its end; a file still growing grows the string further, up to the bound.
  // Each read asks for whole pages, as some files the kernel makes require.
  constexpr std::size_t Page = 4096;
  const auto InPages = [](std::size_t Bytes) {
    return Bytes > SIZE_MAX - Page ? Bytes : (Bytes + Page - 1) / Page * Page;
  };
  std::string Out;
  std::size_t Done = 0, Most = 0, Said = 0;
  const auto Sized = [&](std::size_t Size, std::size_t Bound) {
    Said = Size;
    Most = InPages(Bound < SIZE_MAX ? Bound + 1 : Bound);
    Out.resize(std::min(Most, InPages(Size + 1)));
  };
  const auto Space = [&] {
    if (Done == Out.size())
      Out.resize(std::min(Most, Out.size() * 2));
    return std::span<char>(Out.data() + Done, Out.size() - Done);
  };
  const auto Took = [&Done](std::string_view Read) {
    Done += Read.size();
    return true;
  };
  try {
    if (!ScanSized(Path, Limit, Error, Sized, Space, Took, Stamp))
      return false;
  } catch (const std::bad_alloc &) {
    Error = Path + ": not enough memory to read it (" + ByteCount(std::max(Said, Out.size())) + ")";
    return false;
  }
  Out.resize(Done);
  Bytes = std::move(Out);
  return true;
}

namespace {

bool WriteAll(int Fd, std::string_view Bytes) {
  std::size_t Done = 0;
  while (Done < Bytes.size()) {
    const ssize_t Wrote = ::write(Fd, Bytes.data() + Done, Bytes.size() - Done);
    if (Wrote < 0 && errno == EINTR)
      continue;
    if (Wrote <= 0)
      return false;
    Done += std::size_t(Wrote);
  }
  return true;
}

// Many small pieces go out a batch per call; a short write finishes its
// piece alone and the batch goes on from the next.
bool WriteContent(int Fd, const TFileWrite &File) {
  if (File.Pieces.empty())
    return WriteAll(Fd, File.Bytes);
  constexpr std::size_t Batch = 512;
  iovec Vec[Batch];
  for (std::size_t I = 0; I < File.Pieces.size();) {
    const std::size_t Count = std::min(Batch, File.Pieces.size() - I);
    std::size_t Want = 0;
    for (std::size_t J = 0; J < Count; ++J) {
      Vec[J].iov_base = const_cast<char *>(File.Pieces[I + J].data());
      Vec[J].iov_len = File.Pieces[I + J].size();
      Want += Vec[J].iov_len;
    }
    const ssize_t Did = ::writev(Fd, Vec, int(Count));
    if (Did < 0 && errno == EINTR)
      continue;
    if (Did <= 0 && Want > 0)
      return false;
    std::size_t Left = std::size_t(Did);
    for (; I < File.Pieces.size() && Left >= File.Pieces[I].size(); ++I)
      Left -= File.Pieces[I].size();
    if (Left > 0 && !WriteAll(Fd, File.Pieces[I++].substr(Left)))
      return false;
  }
  return true;
}

// What a write's temporary is called: the target's name (cut short where
// the whole would pass the folder's limit on names), the tag, then the six
// characters mkstemp puts in.
constexpr std::string_view SaveTag = ".~ide-save-";
constexpr std::size_t UniqueLength = 6;

std::size_t NameLimit(const std::string &Folder) {
  const long Limit = ::pathconf(Folder.empty() ? "/" : Folder.c_str(), _PC_NAME_MAX);
  return Limit > 0 ? std::size_t(Limit) : 255;
}

// The part of a target's name its temporaries begin with.
std::string_view TempStem(std::string_view Name, std::size_t Limit) {
  const std::size_t Room = Limit > SaveTag.size() + UniqueLength ? Limit - SaveTag.size() - UniqueLength : 1;
  return Name.substr(0, std::max<std::size_t>(Room, 1));
}

std::string TempTemplate(const std::string &Target) {
  const std::size_t Slash = Target.rfind('/');
  const std::string Folder = Slash == std::string::npos ? "." : Target.substr(0, Slash == 0 ? 1 : Slash);
  const std::string_view Name = std::string_view(Target).substr(Slash == std::string::npos ? 0 : Slash + 1);
  return Target.substr(0, Target.size() - Name.size()) + std::string(TempStem(Name, NameLimit(Folder))) +
         std::string(SaveTag) + "XXXXXX";
}

// The stem of a leftover's name (its target's name, or the start of a long
// one), empty for any other name.
std::string_view LeftoverOf(std::string_view Name) {
  const std::size_t At = Name.rfind(SaveTag);
  if (At == std::string_view::npos || At == 0 || Name.size() != At + SaveTag.size() + UniqueLength)
    return {};
  const std::string_view Unique = Name.substr(At + SaveTag.size());
  const bool Plain = std::all_of(Unique.begin(), Unique.end(), [](char Char) {
    return (Char >= 'A' && Char <= 'Z') || (Char >= 'a' && Char <= 'z') || (Char >= '0' && Char <= '9');
  });
  return Plain ? Name.substr(0, At) : std::string_view();
}

// A regular file itself, not a link to one.
bool IsPlainFile(const std::string &Path) {
  struct stat St {};
  return ::lstat(Path.c_str(), &St) == 0 && S_ISREG(St.st_mode);
}

// True when the file exists and nobody may write it: no write bit at all, or
// none for this process. (Root passes every access check, not the bits.)
bool IsReadOnly(const std::string &Path) {
  struct stat St {};
  if (::stat(Path.c_str(), &St) != 0)
    return false;
  return (St.st_mode & 0222) == 0 || ::access(Path.c_str(), W_OK) != 0;
}

} // namespace

std::string ResolvedPath(const std::string &Path) {
  if (Path.empty())
    return {};
  // The parts still to walk, last first, so that a link's own parts go in
  // front of what followed it.
  std::vector<std::string> Pending;
  auto Push = [&Pending](std::string_view Parts) {
    std::vector<std::string> Split;
    for (std::size_t Start = 0; Start <= Parts.size();) {
      std::size_t End = Parts.find('/', Start);
      End = End == std::string_view::npos ? Parts.size() : End;
      if (End > Start)
        Split.emplace_back(Parts.substr(Start, End - Start));
      Start = End + 1;
    }
    Pending.insert(Pending.end(), Split.rbegin(), Split.rend());
  };
  std::string Done = "/";
  if (Path[0] != '/') {
    std::error_code EC;
    const std::string Here = fs::current_path(EC).string();
    if (EC)
      return {};
    Push(Here);
  }
  Push(Path);
  auto Up = [&Done] {
    const std::size_t Slash = Done.rfind('/');
    Done.resize(Slash == 0 ? 1 : Slash);
  };
  // The kernel gives up after this many links in one walk.
  int Links = 0;
  bool Missing = false;
  while (!Pending.empty()) {
    const std::string Part = std::move(Pending.back());
    Pending.pop_back();
    if (Part == ".")
      continue;
    if (Part == "..") {
      Up();
      continue;
    }
    const std::string Next = Done == "/" ? "/" + Part : Done + "/" + Part;
    struct stat St {};
    // Below a part that is not there, nothing is on the disk to follow: the
    // rest is taken as written.
    if (!Missing && ::lstat(Next.c_str(), &St) != 0)
      Missing = true;
    if (Missing || !S_ISLNK(St.st_mode)) {
      Done = Next;
      continue;
    }
    if (++Links > 40)
      return {};
    std::string To(std::size_t(St.st_size > 0 ? St.st_size : PATH_MAX), '\0');
    const ssize_t Got = ::readlink(Next.c_str(), To.data(), To.size());
    if (Got <= 0)
      return {};
    To.resize(std::size_t(Got));
    // A link's ".." leaves the folder the link lies in, wherever its own
    // parts led: the walk goes on from there, never from the text.
    if (To[0] == '/')
      Done = "/";
    Push(To);
  }
  return Done;
}

std::string TPathResolver::Resolve(const std::string &Path) {
  if (const auto Known = FKnown.find(Path); Known != FKnown.end())
    return Known->second;
  const std::size_t Slash = Path.rfind('/');
  const std::string_view Name =
      Slash == std::string::npos ? std::string_view() : std::string_view(Path).substr(Slash + 1);
  // Only a plain name below an absolute folder is taken apart; the rest is
  // walked whole.
  if (Path.empty() || Path[0] != '/' || Name.empty() || Name == "." || Name == "..")
    return FKnown[Path] = ResolvedPath(Path);
  const std::string Folder = Resolve(Slash == 0 ? std::string("/") : Path.substr(0, Slash));
  if (Folder.empty())
    return FKnown[Path] = std::string();
  std::string Real = Folder == "/" ? "/" + std::string(Name) : Folder + "/" + std::string(Name);
  // A name that is a link leads elsewhere: walked as ResolvedPath walks it.
  // One that is not there is taken as written, as there.
  struct stat St {};
  if (::lstat(Real.c_str(), &St) == 0 && S_ISLNK(St.st_mode))
    Real = ResolvedPath(Real);
  return FKnown[Path] = Real;
}

TFolderListing TFolderListing::Read(const std::string &Folder) {
  TFolderListing Listing;
  DIR *Dir = ::opendir(Folder.c_str());
  if (!Dir)
    return Listing;
  Listing.FRead = true;
  // Names go one after another into one store; their views are made once it
  // stops growing.
  std::vector<std::pair<std::size_t, std::size_t>> Spans;
  while (const dirent *Entry = ::readdir(Dir)) {
    const std::string_view Name = Entry->d_name;
    if (Name == "." || Name == "..")
      continue;
    const TFolderEntry::TKind Kind = Entry->d_type == DT_REG       ? TFolderEntry::File
                                     : Entry->d_type == DT_LNK     ? TFolderEntry::Link
                                     : Entry->d_type == DT_UNKNOWN ? TFolderEntry::Unknown
                                                                   : TFolderEntry::Other;
    Listing.FKnowsKinds &= Kind != TFolderEntry::Unknown;
    Spans.emplace_back(Listing.FNames.size(), Name.size());
    Listing.FNames.insert(Listing.FNames.end(), Name.begin(), Name.end());
    Listing.FEntries.push_back({{}, Kind});
  }
  ::closedir(Dir);
  for (std::size_t I = 0; I < Spans.size(); ++I)
    Listing.FEntries[I].Name = std::string_view(Listing.FNames.data() + Spans[I].first, Spans[I].second);
  return Listing;
}

namespace {

// Takes away a leftover only while nobody writes it: a save holds a lock on
// its temporary from its creation to its rename, and the lock goes with the
// writer, however it ends. A temporary still locked belongs to a save in
// progress (another host's, on the same project) and stays.
bool RemoveIfAbandoned(const std::string &Path) {
  const TWriterLock Lock = TWriterLock::TakeAbandoned(Path);
  return Lock.Held() && ::unlink(Path.c_str()) == 0;
}

} // namespace

std::vector<std::string> RemoveSaveLeftovers(const std::string &Folder, const TFolderListing &Listing,
                                             const std::vector<std::string> *Of) {
  std::vector<std::string> Removed;
  const std::string Prefix = Folder.ends_with('/') ? Folder : Folder + "/";
  const std::size_t Limit = NameLimit(Folder);
  std::vector<std::string_view> Stems;
  if (Of)
    for (const std::string &Name : *Of)
      Stems.push_back(TempStem(Name, Limit));
  for (const TFolderEntry &Entry : Listing.Entries()) {
    if (Entry.Kind != TFolderEntry::File && Entry.Kind != TFolderEntry::Unknown)
      continue;
    // The name says it first; only such a name is looked at on the disk.
    const std::string_view Stem = LeftoverOf(Entry.Name);
    if (Stem.empty() || (Of && std::find(Stems.begin(), Stems.end(), Stem) == Stems.end()))
      continue;
    const std::string Path = Prefix + std::string(Entry.Name);
    if (IsPlainFile(Path) && RemoveIfAbandoned(Path))
      Removed.push_back(Path);
  }
  std::sort(Removed.begin(), Removed.end());
  return Removed;
}

TDurableCalls &DurableCalls() {
  static TDurableCalls Calls{::fsync, ::rename};
  return Calls;
}

TDiskStamp TDiskStamp::Of(const struct stat &St) {
  TDiskStamp Stamp;
  Stamp.Exists = true;
  Stamp.Device = std::uint64_t(St.st_dev);
  Stamp.Inode = std::uint64_t(St.st_ino);
  Stamp.Size = std::int64_t(St.st_size);
  Stamp.ModifiedNs = std::int64_t(St.st_mtim.tv_sec) * 1000000000 + St.st_mtim.tv_nsec;
  Stamp.Folder = S_ISDIR(St.st_mode);
  return Stamp;
}

TDiskStamp StampOf(const std::string &Path) {
  struct stat St {};
  if (::stat(Path.c_str(), &St) != 0)
    return {};
  return TDiskStamp::Of(St);
}

namespace {

struct TTemp {
  std::string Path;
  int Fd = -1;
};

// A temporary beside Target, created and locked; the lock is taken on the
// very file the name still names, so that a sweep that came in between
// cannot have taken it away.
bool MakeLockedTemp(const std::string &Target, TTemp &Temp, std::string &Error) {
  for (int Tries = 0; Tries < 8; ++Tries) {
    std::string Name = TempTemplate(Target);
    const int Fd = ::mkostemp(Name.data(), O_CLOEXEC);
    if (Fd < 0) {
      Error = std::strerror(errno);
      return false;
    }
    struct stat Mine {
    }, There{};
    if (::flock(Fd, LOCK_EX) == 0 && ::fstat(Fd, &Mine) == 0 && ::lstat(Name.c_str(), &There) == 0 &&
        Mine.st_dev == There.st_dev && Mine.st_ino == There.st_ino) {
      Temp = {std::move(Name), Fd};
      return true;
    }
    ::close(Fd);
  }
  Error = "its temporary file was taken away while it was made";
  return false;
}

// The file replaced keeps its owner, group and permissions as far as this
// process may give them; the owner goes first, since a change of owner may
// clear the set-id bits.
void KeepOwnerAndMode(int Fd, const std::string &Target) {
  struct stat St {};
  if (::stat(Target.c_str(), &St) != 0) {
    ::fchmod(Fd, 0644);
    return;
  }
  if ((St.st_uid != ::geteuid() || St.st_gid != ::getegid()) && ::fchown(Fd, St.st_uid, St.st_gid) != 0)
    (void)::fchown(Fd, uid_t(-1), St.st_gid);
  ::fchmod(Fd, St.st_mode & 07777);
}

// A renamed file is only as durable as its folder's entry: without this a
// power loss right after the save may bring back the old file.
bool SyncFolderOf(const std::string &Target, std::string &Error) {
  const std::size_t Slash = Target.rfind('/');
  const std::string Folder = Slash == std::string::npos ? "." : Target.substr(0, Slash == 0 ? 1 : Slash);
  const int Fd = ::open(Folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (Fd < 0) {
    Error = Folder + ": " + std::strerror(errno);
    return false;
  }
  // Some file systems cannot sync a folder at all; theirs is no failure.
  const bool Ok = DurableCalls().Flush(Fd) == 0 || errno == EINVAL || errno == EROFS;
  if (!Ok)
    Error = Folder + ": " + std::strerror(errno);
  ::close(Fd);
  return Ok;
}

// Where the file named must not be written at all: a link, or anything but
// a regular file. Empty when it may.
std::string RefusedAsOwnFile(const std::string &Path) {
  struct stat St {};
  if (::lstat(Path.c_str(), &St) != 0)
    return {};
  if (S_ISLNK(St.st_mode))
    return Path + " is a symbolic link; the IDE writes it only as a file of its own";
  if (!S_ISREG(St.st_mode))
    return Path + " is not a regular file";
  return {};
}

} // namespace

bool WriteFilesWhole(const std::vector<TFileWrite> &Files, std::string &Error, std::size_t *Landed,
                     std::vector<TDiskStamp> *Written) {
  if (Landed)
    *Landed = 0;
  if (Written)
    Written->clear();
  // Through links to the files themselves (as the kernel finds them), and
  // nothing read-only, special or changed unseen among them.
  std::vector<std::string> Targets;
  for (const TFileWrite &File : Files) {
    if (File.OwnFileOnly) {
      if (Error = RefusedAsOwnFile(File.Path); !Error.empty())
        return false;
    }
    Targets.push_back(File.OwnFileOnly      ? CleanPath(File.Path)
                      : File.Target.empty() ? ResolvedPath(File.Path)
                                            : File.Target);
    if (Targets.back().empty()) {
      Error = File.Path + ": its symbolic links go round in a circle";
      return false;
    }
    // A rename never replaces a folder with a file: that target fails on
    // its own, and nothing else is touched then. Anything else special
    // (a pipe, a device) would be replaced, and is refused.
    struct stat St {};
    const bool There = ::stat(Targets.back().c_str(), &St) == 0;
    if (There && !S_ISREG(St.st_mode) && !S_ISDIR(St.st_mode)) {
      Error = File.Path + " is not a regular file";
      return false;
    }
    if (IsReadOnly(Targets.back())) {
      Error = File.Path + " is read-only";
      return false;
    }
    if (File.Expect && !(There && S_ISDIR(St.st_mode)) && StampOf(Targets.back()) != *File.Expect) {
      Error = File.Path + " was changed on disk since it was read";
      return false;
    }
  }
  std::vector<TTemp> Temps;
  auto Abandon = [&Temps](std::size_t From) {
    for (std::size_t I = From; I < Temps.size(); ++I)
      ::unlink(Temps[I].Path.c_str());
    for (const TTemp &Temp : Temps)
      ::close(Temp.Fd);
  };
  for (std::size_t I = 0; I < Files.size(); ++I) {
    const TFileWrite &File = Files[I];
    TTemp Temp;
    if (!MakeLockedTemp(Targets[I], Temp, Error)) {
      Error = File.Path + ": cannot create a temporary file: " + Error;
      Abandon(0);
      return false;
    }
    Temps.push_back(Temp);
    KeepOwnerAndMode(Temp.Fd, Targets[I]);
    if (!WriteContent(Temp.Fd, File) || DurableCalls().Flush(Temp.Fd) != 0) {
      Error = File.Path + ": " + std::strerror(errno);
      Abandon(0);
      return false;
    }
  }
  for (std::size_t I = 0; I < Files.size(); ++I) {
    if (Landed)
      *Landed = I;
    if (DurableCalls().Rename(Temps[I].Path.c_str(), Targets[I].c_str()) != 0) {
      Error = Files[I].Path + ": " + std::strerror(errno);
      Abandon(I);
      return false;
    }
    if (Written) {
      struct stat St {};
      Written->push_back(::fstat(Temps[I].Fd, &St) == 0 ? TDiskStamp::Of(St) : TDiskStamp{});
    }
  }
  Abandon(Files.size());
  if (Landed)
    *Landed = Files.size();
  std::vector<std::string> Synced;
  for (const std::string &Target : Targets) {
    const std::string Folder = Target.substr(0, Target.rfind('/'));
    if (std::find(Synced.begin(), Synced.end(), Folder) != Synced.end())
      continue;
    Synced.push_back(Folder);
    if (!SyncFolderOf(Target, Error)) {
      Error = "saved, but the folder could not be synced to the disk: " + Error;
      return false;
    }
  }
  return true;
}

namespace {

// A full path with no empty, "." or ".." part and no separator at its end:
// one the lexical normal form leaves as it is.
bool IsNormalFullPath(std::string_view Path) {
  if (Path.size() < 2 || Path.front() != '/' || Path.back() == '/')
    return false;
  for (std::size_t Start = 1; Start <= Path.size();) {
    const std::size_t End = std::min(Path.find('/', Start), Path.size());
    const std::string_view Part = Path.substr(Start, End - Start);
    if (Part.empty() || Part == "." || Part == "..")
      return false;
    Start = End + 1;
  }
  return true;
}

} // namespace

std::string CleanPath(const std::string &Path) {
  // A desktop's hundreds of files come already clean: told by their text.
  if (IsNormalFullPath(Path))
    return Path;
  fs::path Clean = fs::path(Path);
  if (Clean.is_relative())
    Clean = fs::current_path() / Clean;
  // A ".." goes up from where the parts before it led, which a link may have
  // moved: only then is the disk asked, and the path is taken as the kernel
  // finds it.
  for (const fs::path &Part : Clean)
    if (Part == "..") {
      const std::string Resolved = ResolvedPath(Clean.string());
      return Resolved.empty() ? Clean.lexically_normal().string() : Resolved;
    }
  return Clean.lexically_normal().string();
}

} // namespace ide
