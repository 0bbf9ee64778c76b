#include "ide_folders.h"

#include <algorithm>
#include <filesystem>

namespace ide {

namespace fs = std::filesystem;

bool LiesInside(const std::string &Path, const std::string &Folder) {
  std::error_code EC;
  const fs::path P = fs::weakly_canonical(fs::absolute(Path, EC), EC);
  if (EC)
    return false;
  const fs::path F = fs::weakly_canonical(fs::absolute(Folder, EC), EC);
  if (EC)
    return false;
  // Compared part by part, so /a/bc never counts as inside /a/b.
  auto PIt = P.begin();
  for (auto FIt = F.begin(); FIt != F.end(); ++FIt, ++PIt) {
    if (FIt->empty() && std::next(FIt) == F.end())
      return true; // a trailing separator
    if (PIt == P.end() || *PIt != *FIt)
      return false;
  }
  return true;
}

} // namespace ide
