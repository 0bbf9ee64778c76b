/*
 * Keeps copies of unsaved text in a folder of this host's own under a root that hosts share, and
 * finds the copies other hosts left behind. Keep first has MakeMine secure the folder and its
 * lock, then writes the copy and records it in FKept, which Current, Kept and Drop work from.
 * FindLeft takes over abandoned folders and holds their locks in FFound until RemoveLeft clears
 * them; Forget removes the files of a single left copy. The lock is what tells a living host's
 * folder from an abandoned one.
 */
#include "ide_recovery.h"

#include "ide_files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <random>

namespace ide {

namespace {

constexpr std::string_view CopySuffix = ".copy";
const std::string LockName = "lock";

// A folder name no other host picks: its process id for whoever looks, and
// a random part, since a process id comes back after a reboot.
std::string HostFolderName() {
  std::random_device Random;
  char Hex[17];
  // Two numbers of eight hex digits fill 16 characters; the 17th is the terminating null.
  std::snprintf(Hex, sizeof Hex, "%08x%08x", Random(), Random());
  return std::to_string(::getpid()) + "-" + Hex;
}

// A bare ".copy" is refused, and the lock file fails for want of the suffix.
bool IsCopyName(std::string_view Name) {
  return Name.size() > CopySuffix.size() && Name.ends_with(CopySuffix);
}

// A failed look gives 0, so such a copy loses to one with a later time.
std::int64_t ModifiedNsOf(const std::string &Path) {
  struct stat St {};
  return ::lstat(Path.c_str(), &St) == 0 ? TDiskStamp::Of(St).ModifiedNs : 0;
}

} // namespace

std::unique_ptr<TRecoveryCopies> TRecoveryCopies::OfProject(const std::string &ProjectFolder) {
  const std::string Folder = ProjectFolder.ends_with('/') ? ProjectFolder : ProjectFolder + "/";
  return std::unique_ptr<TRecoveryCopies>(new TRecoveryCopies(Folder + std::string(FolderName), false));
}

std::unique_ptr<TRecoveryCopies> TRecoveryCopies::OfLooseFiles(const std::string &Folder) {
  return std::unique_ptr<TRecoveryCopies>(new TRecoveryCopies(Folder, true));
}

TResult<void> TRecoveryCopies::MakeMine() {
  // A held lock is not enough: the folder may have been removed since, and is then made again
  // under the same name.
  if (FLock.Held() && IsOwnFolder(FMine))
    return {};
  if (FMakeParents) {
    std::error_code Ignored;
    // Whether they could be made shows when the root cannot.
    std::filesystem::create_directories(std::filesystem::path(FRoot).parent_path(), Ignored);
  }
  if (TResult<void> Root = MakeOwnFolder(FRoot); !Root)
    return Root;
  if (FMine.empty())
    FMine = FRoot + "/" + HostFolderName();
  if (TResult<void> Mine = MakeOwnFolder(FMine); !Mine)
    return Mine;
  // Held before any copy is there, so that no other host ever sees a copy of
  // this one's without the lock that says it lives.
  TResult<TWriterLock> Lock = TWriterLock::Hold(FMine + "/" + LockName);
  if (!Lock)
    return TResult<void>::Failure(Lock.Error());
  FLock = std::move(Lock.Value());
  return {};
}

TResult<void> TRecoveryCopies::Keep(const TRecoveryCopy &Copy, const std::vector<std::string_view> &Text,
                                    std::uint64_t Version) {
  // Summed ahead because the heading, which is written first, is made from the size.
  std::uint64_t Size = 0;
  for (std::string_view Piece : Text)
    Size += Piece.size();
  const std::string Heading = RecoveryCopyHeading(Copy, Size);
  if (Heading.empty())
    return TResult<void>::Failure(Copy.RealPath + ": the name is too long for a recovery copy");
  if (TResult<void> Made = MakeMine(); !Made)
    return Made;
  // A file kept before is written over under its old name; a new one takes the next number, so
  // 4.copy follows 3.copy.
  auto It = FKept.find(Copy.RealPath);
  const std::string File =
      It != FKept.end() ? It->second.File : std::to_string(++FNextName) + std::string(CopySuffix);
  // The pieces are views, so Heading and Text must outlive the write.
  std::vector<std::string_view> Pieces{Heading};
  Pieces.insert(Pieces.end(), Text.begin(), Text.end());
  std::string Error;
  TFileWrite Write{FMine + "/" + File, {}, Pieces};
  Write.OwnFileOnly = true;
  if (!WriteFilesWhole({Write}, Error))
    return TResult<void>::Failure(Error);
  // Recorded only after the write succeeded, so a failed one leaves the earlier version on record
  // and Current does not answer true for the new one.
  FKept[Copy.RealPath] = {File, Version};
  return {};
}

bool TRecoveryCopies::Current(const std::string &RealPath, std::uint64_t Version) const {
  const auto It = FKept.find(RealPath);
  return It != FKept.end() && It->second.Version == Version;
}

std::vector<std::string> TRecoveryCopies::Kept() const {
  std::vector<std::string> Files;
  for (const auto &[RealPath, Kept] : FKept)
    Files.push_back(RealPath);
  return Files;
}

void TRecoveryCopies::Drop(const std::string &RealPath) {
  const auto It = FKept.find(RealPath);
  if (It == FKept.end())
    return;
  RemoveOwnFile(FMine + "/" + It->second.File);
  FKept.erase(It);
  // No folder is left behind while nothing is kept.
  if (FKept.empty())
    DropAll();
}

void TRecoveryCopies::DropAll() {
  FKept.clear();
  if (FMine.empty() || !FLock.Held())
    return;
  // Cleared while the lock is still held, so that no other host takes the folder as abandoned
  // halfway. The root goes only if empty, since rmdir fails while other hosts' folders are in it.
  ClearOwnFolder(FMine);
  FLock = {};
  ::rmdir(FRoot.c_str());
}

TRecoveryCopies::TLeft TRecoveryCopies::FindLeft() {
  TLeft Left;
  FFound.clear();
  if (!IsOwnFolder(FRoot))
    return Left;
  struct TDated {
    std::int64_t When;
    TLeftCopy Left;
  };
  // One entry for each real path, however many hosts left a copy of it.
  std::map<std::string, TDated> Newest;
  const TFolderListing Hosts = TFolderListing::Read(FRoot);
  for (const TFolderEntry &Host : Hosts.Entries()) {
    const std::string Folder = FRoot + "/" + std::string(Host.Name);
    if (Folder == FMine || !IsOwnFolder(Folder))
      continue;
    TWriterLock Lock = TWriterLock::TakeAbandoned(Folder + "/" + LockName);
    if (!Lock.Held())
      continue;
    const TFolderListing Copies = TFolderListing::Read(Folder);
    for (const TFolderEntry &Entry : Copies.Entries()) {
      if (!IsCopyName(Entry.Name))
        continue;
      const std::string Path = Folder + "/" + std::string(Entry.Name);
      std::string Bytes, Error;
      struct stat St {};
      // lstat does not follow links, so a link named like a copy is reported, not read.
      if (::lstat(Path.c_str(), &St) != 0 || !S_ISREG(St.st_mode)) {
        Left.Unreadable.push_back(Path + ": not a file");
        continue;
      }
      if (!ReadWholeFile(Path, Bytes, Error, nullptr, EditorSizeLimit + 2 * RecoveryNameLimit + 64)) {
        Left.Unreadable.push_back(Error);
        continue;
      }
      TResult<TRecoveryCopy> Copy = ReadRecoveryCopy(Path, Bytes);
      if (!Copy) {
        Left.Unreadable.push_back(Copy.Error());
        continue;
      }
      const std::int64_t When = ModifiedNsOf(Path);
      const auto It = Newest.find(Copy.Value().RealPath);
      if (It == Newest.end()) {
        // Copied out first: the next line moves the value that holds this name, and the order in
        // which arguments are evaluated is not fixed.
        const std::string RealPath = Copy.Value().RealPath;
        Newest.emplace(RealPath, TDated{When, {std::move(Copy.Value()), {Path}}});
        continue;
      }
      TDated &Known = It->second;
      // The newest copy is offered and its path goes first. With times 5, 9 and 7, the copy of 9
      // replaces that of 5, and 7 only adds its path; on a tie the first found stays.
      if (Known.When < When) {
        Known.When = When;
        Known.Left.Copy = std::move(Copy.Value());
        Known.Left.Sources.insert(Known.Left.Sources.begin(), Path);
      } else {
        Known.Left.Sources.push_back(Path);
      }
    }
    // The lock moves along with the folder, so it stays taken while the copies are being offered.
    FFound.push_back({Folder, std::move(Lock)});
  }
  for (auto &[RealPath, Dated] : Newest)
    Left.Copies.push_back(std::move(Dated.Left));
  return Left;
}

// Sources holds the older copies too, so none of them turns up again as the newest.
void TRecoveryCopies::Forget(const TLeftCopy &Copy) {
  for (const std::string &Source : Copy.Sources)
    RemoveOwnFile(Source);
}

void TRecoveryCopies::RemoveLeft() {
  for (TFound &Found : FFound)
    ClearOwnFolder(Found.Folder);
  FFound.clear();
  ::rmdir(FRoot.c_str());
}

} // namespace ide
