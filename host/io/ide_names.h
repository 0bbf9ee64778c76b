// Small checks on the names the model handles: identifiers and file paths.
#pragma once

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>

namespace ide {

// What a unit, form or class may be called in the code made from it.
inline bool IsIdentifier(const std::string &Text) {
  if (Text.empty() || !(std::isalpha(static_cast<unsigned char>(Text[0])) || Text[0] == '_'))
    return false;
  return std::all_of(Text.begin(), Text.end(),
                     [](char Char) { return std::isalnum(static_cast<unsigned char>(Char)) || Char == '_'; });
}

inline std::string FileOnly(const std::string &Path) {
  return std::filesystem::path(Path).filename().string();
}

inline bool SameFolder(const std::string &File, const std::string &Folder) {
  // A file named as its folder is, then one separator and its own name, is
  // told by the text alone: a project closing asks it of every open file.
  if (const std::size_t Cut = File.rfind('/'); Cut == Folder.size() && Cut > 0 && Cut + 1 < File.size() &&
                                               Folder.back() != '/' && File.compare(0, Cut, Folder) == 0)
    return true;
  return std::filesystem::path(File).parent_path() == std::filesystem::path(Folder);
}

inline bool Exists(const std::string &Path) {
  std::error_code EC;
  return std::filesystem::exists(Path, EC);
}

// A regular file, itself or where its links lead: what a build can compile.
inline bool IsRegularFile(const std::string &Path) {
  std::error_code EC;
  return std::filesystem::is_regular_file(Path, EC);
}

} // namespace ide
