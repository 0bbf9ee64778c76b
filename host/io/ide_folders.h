// Where a path lies once ".", ".." and symbolic links are followed: the test
// that keeps the host's reads and writes inside the folders they belong to.
#pragma once

#include <string>

namespace ide {

// True when Path names Folder itself or something below it, after following
// every link of both (a part that does not exist yet is taken as written).
bool LiesInside(const std::string &Path, const std::string &Folder);

} // namespace ide
