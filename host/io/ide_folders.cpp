#include "ide_folders.h"

#include "ide_files.h"

#include <algorithm>
#include <filesystem>

namespace ide {

namespace fs = std::filesystem;

bool LiesInside(const std::string &Path, const std::string &Folder) {
  // The same resolution the reads and writes go through, so that the
  // boundary holds for the very file they reach.
  return ResolvedLiesInside(ResolvedPath(Path), ResolvedPath(Folder));
}

bool ResolvedLiesInside(const std::string &ResolvedFile, const std::string &ResolvedFolder) {
  if (ResolvedFile.empty() || ResolvedFolder.empty())
    return false;
  // The folder's text, then a separator, begins the file's: its parts begin
  // the file's parts.
  if (ResolvedFile.size() > ResolvedFolder.size() && ResolvedFolder.back() != '/' &&
      ResolvedFile[ResolvedFolder.size()] == '/' &&
      ResolvedFile.compare(0, ResolvedFolder.size(), ResolvedFolder) == 0)
    return true;
  const fs::path FilePath(ResolvedFile), FolderPath(ResolvedFolder);
  // Compared part by part, so /a/bc never counts as inside /a/b.
  auto PIt = FilePath.begin();
  for (auto FIt = FolderPath.begin(); FIt != FolderPath.end(); ++FIt, ++PIt) {
    if (FIt->empty() && std::next(FIt) == FolderPath.end())
      return true; // a trailing separator
    if (PIt == FilePath.end() || *PIt != *FIt)
      return false;
  }
  return true;
}

} // namespace ide
