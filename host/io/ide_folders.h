// Where a path lies once ".", ".." and symbolic links are followed: the test
// that keeps the host's reads and writes inside the folders they belong to.
#pragma once

#include <string>

namespace ide {

// True when Path names Folder itself or something below it, after following
// every link of both (a part that does not exist yet is taken as written).
bool LiesInside(const std::string &Path, const std::string &Folder);
// The same for a path and a folder whose links are followed already (as
// ResolvedPath gives them): a folder asked about for many paths is resolved
// once.
bool ResolvedLiesInside(const std::string &ResolvedFile, const std::string &ResolvedFolder);

} // namespace ide
