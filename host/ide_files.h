// File access for the host: whole reads, and writes that land whole or not at all.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace ide {

// False with Error set when the file cannot be read.
bool ReadWholeFile(const std::string &Path, std::string &Bytes, std::string &Error);

// Writes each file to a temporary beside it and renames the temporaries over
// the targets only once every one of them is written and flushed; on any
// failure the temporaries are removed and no target is touched.
struct TFileWrite {
  std::string Path;
  std::string Bytes;
  // When not empty, written one after another instead of Bytes: a large file
  // goes out from where its parts already are, without a copy of the whole.
  std::vector<std::string_view> Pieces = {};
};
// Landed, when given, counts the files (from the first) that did replace their
// targets: only a failure between two renames leaves it between 0 and all.
bool WriteFilesWhole(const std::vector<TFileWrite> &Files, std::string &Error, std::size_t *Landed = nullptr);

// Absolute, with "." and ".." resolved, without touching the disk.
std::string CleanPath(const std::string &Path);

} // namespace ide
