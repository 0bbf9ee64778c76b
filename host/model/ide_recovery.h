// Recovery copies: the text of each modified buffer, kept in a folder of the
// IDE's own while the buffer is modified, so that a host that is killed or
// crashes loses nothing typed. A project's are in its folder; those of files
// of no project in the user's data folder. Each host keeps its copies in a
// folder of its own there, under a lock it holds while it lives; the copies
// in a folder whose lock can be taken were left by a host that is gone, and
// are the ones a later open (or start) offers.
#pragma once

#include "ide_ownfolders.h"
#include "ide_recoverycopy.h"
#include "ide_result.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ide {

class TRecoveryCopies {
public:
  // The copies of a project's files, in FolderName inside its folder.
  static std::unique_ptr<TRecoveryCopies> OfProject(const std::string &ProjectFolder);
  // The copies of files of no project, in Folder, which is made (with the
  // folders above it) with the first copy.
  static std::unique_ptr<TRecoveryCopies> OfLooseFiles(const std::string &Folder);
  // The copies stay: only the host's own word (Drop, DropAll) takes them away,
  // so that leaving with unsaved changes unasked keeps them.
  ~TRecoveryCopies() = default;
  TRecoveryCopies(const TRecoveryCopies &) = delete;
  TRecoveryCopies &operator=(const TRecoveryCopies &) = delete;

  static constexpr std::string_view FolderName = ".ide-recovery";

  // Writes this host's copy of Copy.RealPath's buffer whole, in place of the
  // last one; Version is the buffer's, to tell when it is current.
  TResult<void> Keep(const TRecoveryCopy &Copy, const std::vector<std::string_view> &Text,
                     std::uint64_t Version);
  bool Current(const std::string &RealPath, std::uint64_t Version) const;
  // The files this host keeps copies of, by their resolved paths.
  std::vector<std::string> Kept() const;
  void Drop(const std::string &RealPath);
  // Every copy of this host's goes, and its folder with them.
  void DropAll();

  // What hosts that are gone left: the newest copy of each file, and the
  // copies that could not be read. The folders found stay held by this host
  // until RemoveLeft or LeaveLeft.
  struct TLeftCopy {
    TRecoveryCopy Copy;
    // The copy's file, and older copies of the same file.
    std::vector<std::string> Sources;
  };
  struct TLeft {
    std::vector<TLeftCopy> Copies;
    std::vector<std::string> Unreadable;
  };
  TLeft FindLeft();
  // A copy found is done with (restored): it is not offered again.
  static void Forget(const TLeftCopy &Copy);
  // The folders found go, with every copy in them.
  void RemoveLeft();
  // The folders found stay for a later open to offer again.
  void LeaveLeft() { FFound.clear(); }

private:
  TRecoveryCopies(std::string Root, bool MakeParents) : FRoot(std::move(Root)), FMakeParents(MakeParents) {}
  // This host's folder and its lock, made with the first copy.
  TResult<void> MakeMine();

  std::string FRoot;
  // The root's parent is made when missing: a first run has no data folder.
  bool FMakeParents = false;
  std::string FMine;
  TWriterLock FLock;
  struct TKept {
    std::string File;
    std::uint64_t Version;
  };
  std::map<std::string, TKept> FKept;
  std::uint64_t FNextName = 0;
  struct TFound {
    std::string Folder;
    TWriterLock Lock;
  };
  std::vector<TFound> FFound;
};

} // namespace ide
