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
// failure the temporaries are removed and no target is touched. A path that is
// a symbolic link writes the file it leads to (the temporary beside that
// file) and the link stays. A read-only target refuses the whole write.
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

// The two calls that decide whether a write survives a power cut: each
// temporary is flushed to the disk before any rename puts one in place. A
// test replaces them to see the order they are made in; the host never does.
struct TDurableCalls {
  int (*Flush)(int Fd);
  int (*Rename)(const char *From, const char *To);
};
TDurableCalls &DurableCalls();

// Absolute, with "." and ".." resolved, without touching the disk.
std::string CleanPath(const std::string &Path);

// The file a path leads to through any symbolic links (the path itself when
// it is none); empty when the links go round in a circle.
std::string LinkTarget(const std::string &Path);

// A folder's entries as the folder gives them, read once: names without a
// string or path object each (a project's folder may hold tens of thousands of
// files). Kind is Unknown where the file system does not say; ask the disk then.
struct TFolderEntry {
  enum TKind { File, Link, Other, Unknown };
  std::string_view Name;
  TKind Kind;
};
class TFolderListing {
public:
  TFolderListing() = default;
  // The names point into the listing's own store, which moves with it.
  TFolderListing(TFolderListing &&) = default;
  TFolderListing &operator=(TFolderListing &&) = default;
  TFolderListing(const TFolderListing &) = delete;
  TFolderListing &operator=(const TFolderListing &) = delete;

  static TFolderListing Read(const std::string &Folder);
  // False when the folder could not be read.
  bool WasRead() const { return FRead; }
  const std::vector<TFolderEntry> &Entries() const { return FEntries; }
  // Whether the file system said the kind of every entry.
  bool KnowsKinds() const { return FRead && FKnowsKinds; }

private:
  std::vector<char> FNames;
  std::vector<TFolderEntry> FEntries;
  bool FRead = false;
  bool FKnowsKinds = true;
};

// A save's leftover is the temporary that a write interrupted between its
// write and its rename (a kill, a crash) left beside its target: a regular
// file named as the writes name their temporaries.
// The leftovers among a folder's entries (Listing, read from Folder), all of
// them, or with Of given only those of the files named there (file names
// only). Answers the paths removed.
std::vector<std::string> RemoveSaveLeftovers(const std::string &Folder, const TFolderListing &Listing,
                                             const std::vector<std::string> *Of = nullptr);

} // namespace ide
