#include "ide_files.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <string_view>

namespace ide {

namespace fs = std::filesystem;

bool ReadWholeFile(const std::string &Path, std::string &Bytes, std::string &Error) {
  struct stat St {};
  if (::stat(Path.c_str(), &St) != 0 || !S_ISREG(St.st_mode)) {
    Error = Path + ": not a file";
    return false;
  }
  const int Fd = ::open(Path.c_str(), O_RDONLY | O_CLOEXEC);
  if (Fd < 0) {
    Error = Path + ": " + std::strerror(errno);
    return false;
  }
  // Sized once from what the file says it holds; a file still growing only
  // grows the string further.
  std::string Out;
  Out.reserve(std::size_t(St.st_size));
  char Chunk[65536];
  for (;;) {
    const ssize_t N = ::read(Fd, Chunk, sizeof Chunk);
    if (N < 0 && errno == EINTR)
      continue;
    if (N < 0) {
      Error = Path + ": " + std::strerror(errno);
      ::close(Fd);
      return false;
    }
    if (N == 0)
      break;
    Out.append(Chunk, std::size_t(N));
  }
  ::close(Fd);
  Bytes = std::move(Out);
  return true;
}

namespace {

bool WriteAll(int Fd, std::string_view Bytes) {
  std::size_t Done = 0;
  while (Done < Bytes.size()) {
    const ssize_t N = ::write(Fd, Bytes.data() + Done, Bytes.size() - Done);
    if (N < 0 && errno == EINTR)
      continue;
    if (N <= 0)
      return false;
    Done += std::size_t(N);
  }
  return true;
}

// Many small pieces go out a batch per call; a short write finishes its
// piece alone and the batch goes on from the next.
bool WriteContent(int Fd, const TFileWrite &F) {
  if (F.Pieces.empty())
    return WriteAll(Fd, F.Bytes);
  constexpr std::size_t Batch = 512;
  iovec Vec[Batch];
  for (std::size_t I = 0; I < F.Pieces.size();) {
    const std::size_t N = std::min(Batch, F.Pieces.size() - I);
    std::size_t Want = 0;
    for (std::size_t J = 0; J < N; ++J) {
      Vec[J].iov_base = const_cast<char *>(F.Pieces[I + J].data());
      Vec[J].iov_len = F.Pieces[I + J].size();
      Want += Vec[J].iov_len;
    }
    const ssize_t Did = ::writev(Fd, Vec, int(N));
    if (Did < 0 && errno == EINTR)
      continue;
    if (Did <= 0 && Want > 0)
      return false;
    std::size_t Left = std::size_t(Did);
    for (; I < F.Pieces.size() && Left >= F.Pieces[I].size(); ++I)
      Left -= F.Pieces[I].size();
    if (Left > 0 && !WriteAll(Fd, F.Pieces[I++].substr(Left)))
      return false;
  }
  return true;
}

// What a write's temporary is called: the target's name, the tag, then the
// six characters mkstemp puts in.
constexpr std::string_view SaveTag = ".~ide-save-";
constexpr std::size_t UniqueLength = 6;

std::string TempTemplate(const std::string &Target) { return Target + std::string(SaveTag) + "XXXXXX"; }

// The target's file name of a leftover's name, empty for any other name.
std::string_view LeftoverOf(std::string_view Name) {
  const std::size_t At = Name.rfind(SaveTag);
  if (At == std::string_view::npos || At == 0 || Name.size() != At + SaveTag.size() + UniqueLength)
    return {};
  const std::string_view Unique = Name.substr(At + SaveTag.size());
  const bool Plain = std::all_of(Unique.begin(), Unique.end(), [](char C) {
    return (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z') || (C >= '0' && C <= '9');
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

std::string LinkTarget(const std::string &Path) {
  fs::path P(Path);
  std::error_code EC;
  // As many hops as the system itself follows.
  for (int Hops = 0; Hops < 40; ++Hops) {
    if (!fs::is_symlink(P, EC))
      return P.string();
    const fs::path To = fs::read_symlink(P, EC);
    if (EC)
      return P.string();
    P = (To.is_absolute() ? To : P.parent_path() / To).lexically_normal();
  }
  return {};
}

TFolderListing TFolderListing::Read(const std::string &Folder) {
  TFolderListing L;
  DIR *D = ::opendir(Folder.c_str());
  if (!D)
    return L;
  L.FRead = true;
  // Names go one after another into one store; their views are made once it
  // stops growing.
  std::vector<std::pair<std::size_t, std::size_t>> Spans;
  while (const dirent *E = ::readdir(D)) {
    const std::string_view Name = E->d_name;
    if (Name == "." || Name == "..")
      continue;
    const TFolderEntry::TKind Kind = E->d_type == DT_REG       ? TFolderEntry::File
                                     : E->d_type == DT_LNK     ? TFolderEntry::Link
                                     : E->d_type == DT_UNKNOWN ? TFolderEntry::Unknown
                                                               : TFolderEntry::Other;
    L.FKnowsKinds &= Kind != TFolderEntry::Unknown;
    Spans.emplace_back(L.FNames.size(), Name.size());
    L.FNames.insert(L.FNames.end(), Name.begin(), Name.end());
    L.FEntries.push_back({{}, Kind});
  }
  ::closedir(D);
  for (std::size_t I = 0; I < Spans.size(); ++I)
    L.FEntries[I].Name = std::string_view(L.FNames.data() + Spans[I].first, Spans[I].second);
  return L;
}

std::vector<std::string> RemoveSaveLeftovers(const std::string &Folder, const TFolderListing &Listing,
                                             const std::vector<std::string> *Of) {
  std::vector<std::string> Removed;
  const std::string Prefix = Folder.ends_with('/') ? Folder : Folder + "/";
  for (const TFolderEntry &E : Listing.Entries()) {
    if (E.Kind != TFolderEntry::File && E.Kind != TFolderEntry::Unknown)
      continue;
    // The name says it first; only such a name is looked at on the disk.
    const std::string_view Target = LeftoverOf(E.Name);
    if (Target.empty() || (Of && std::find(Of->begin(), Of->end(), Target) == Of->end()))
      continue;
    const std::string Path = Prefix + std::string(E.Name);
    if (IsPlainFile(Path) && ::unlink(Path.c_str()) == 0)
      Removed.push_back(Path);
  }
  std::sort(Removed.begin(), Removed.end());
  return Removed;
}

TDurableCalls &DurableCalls() {
  static TDurableCalls Calls{::fsync, ::rename};
  return Calls;
}

bool WriteFilesWhole(const std::vector<TFileWrite> &Files, std::string &Error, std::size_t *Landed) {
  if (Landed)
    *Landed = 0;
  // Through links to the files themselves, and nothing read-only among them.
  std::vector<std::string> Targets;
  for (const TFileWrite &F : Files) {
    Targets.push_back(LinkTarget(F.Path));
    if (Targets.back().empty()) {
      Error = F.Path + ": its symbolic links go round in a circle";
      return false;
    }
    if (IsReadOnly(Targets.back())) {
      Error = F.Path + " is read-only";
      return false;
    }
  }
  std::vector<std::string> Temps;
  auto Abandon = [&Temps] {
    for (const std::string &T : Temps)
      ::unlink(T.c_str());
  };
  for (std::size_t I = 0; I < Files.size(); ++I) {
    const TFileWrite &F = Files[I];
    const std::string &Target = Targets[I];
    std::string Temp = TempTemplate(Target);
    const int Fd = ::mkstemp(Temp.data());
    if (Fd < 0) {
      Error = F.Path + ": cannot create a temporary file: " + std::strerror(errno);
      Abandon();
      return false;
    }
    Temps.push_back(Temp);
    // Keep the permissions of the file being replaced.
    struct stat St {};
    if (::stat(Target.c_str(), &St) == 0)
      ::fchmod(Fd, St.st_mode & 07777);
    else
      ::fchmod(Fd, 0644);
    const bool Ok = WriteContent(Fd, F) && DurableCalls().Flush(Fd) == 0;
    const int SavedErrno = errno;
    ::close(Fd);
    if (!Ok) {
      Error = F.Path + ": " + std::strerror(SavedErrno);
      Abandon();
      return false;
    }
  }
  for (std::size_t I = 0; I < Files.size(); ++I) {
    if (Landed)
      *Landed = I;
    if (DurableCalls().Rename(Temps[I].c_str(), Targets[I].c_str()) != 0) {
      Error = Files[I].Path + ": " + std::strerror(errno);
      Temps.erase(Temps.begin(), Temps.begin() + long(I));
      Abandon();
      return false;
    }
  }
  if (Landed)
    *Landed = Files.size();
  return true;
}

std::string CleanPath(const std::string &Path) {
  fs::path P = fs::path(Path);
  if (P.is_relative())
    P = fs::current_path() / P;
  return P.lexically_normal().string();
}

} // namespace ide
