// File access for the host: whole reads, and writes that land whole or not at all.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct stat;

namespace ide {

// Which file a path named and how it stood when looked at: enough to tell
// that someone else wrote or replaced it since.
// (A change of mode or owner alone is no change of what the file says.)
struct TDiskStamp {
  bool Exists = false;
  bool Folder = false;
  std::uint64_t Device = 0, Inode = 0;
  std::int64_t Size = 0, ModifiedNs = 0;
  static TDiskStamp Of(const struct stat &St);
  bool operator==(const TDiskStamp &) const = default;
};
// The file a path leads to, as it stands now; not Exists when there is none.
TDiskStamp StampOf(const std::string &Path);

// How much a read may take, by what it is for. A file says how large it is,
// but one the kernel makes as it is read (under /proc) says 0 and may give
// without end; such a file is read up to GeneratedReadLimit at most.
// The editor counts lines and columns in int.
constexpr std::size_t EditorSizeLimit = 0x7FFFFFFF;
constexpr std::size_t DesktopSizeLimit = std::size_t(64) << 20;
constexpr std::size_t ScriptSizeLimit = std::size_t(256) << 20;
constexpr std::size_t GeneratedReadLimit = std::size_t(1) << 20;

// Opens Path for reading when it is a regular file, without ever waiting on
// it (a FIFO or a device is looked at open, never read); Size gets what it
// holds. -1 with Error set otherwise, errno saying why.
int OpenRegularFile(const std::string &Path, std::size_t &Size, std::string &Error);

// False with Error set when the file cannot be read, is no regular file, holds
// more than Limit bytes, or does not fit in memory. Stamp, when given, gets
// the file as it was read.
bool ReadWholeFile(const std::string &Path, std::string &Bytes, std::string &Error,
                   TDiskStamp *Stamp = nullptr, std::size_t Limit = EditorSizeLimit);

// Gives the file to Each a chunk at a time, in order, while Each answers true:
// for a look at a file's start without holding all of it. Refused as
// ReadWholeFile refuses, before the first chunk.
bool ScanFile(const std::string &Path, std::size_t Limit, std::string &Error,
              const std::function<bool(std::string_view Chunk)> &Each);

// A count of bytes for a message: "2.5 GB", "300 KB", "12 bytes".
std::string ByteCount(std::uint64_t Bytes);

// Writes each file to a temporary beside it and renames the temporaries over
// the targets only once every one of them is written and flushed; on any
// failure the temporaries are removed and no target is touched. A path that is
// a symbolic link writes the file it leads to, found as the kernel finds it
// (the temporary beside that file), and the link stays. A read-only target,
// or one that is not a regular file, refuses the whole write. Each temporary
// is locked while it is written, the owner, group and mode of the file it
// replaces are kept where this process may, and once renamed the folders are
// synced.
struct TFileWrite {
  std::string Path;
  std::string Bytes;
  // When not empty, written one after another instead of Bytes: a large file
  // goes out from where its parts already are, without a copy of the whole.
  std::vector<std::string_view> Pieces = {};
  // When given, the file must still be as it was then (someone else's
  // change is never overwritten unseen); a file that did not exist must
  // still not exist.
  const TDiskStamp *Expect = nullptr;
  // A file the IDE keeps for itself (a desktop): written only as a regular
  // file at that very path, never through a link nor onto a special file.
  bool OwnFileOnly = false;
  // Where Path leads when that was found already (a buffer's file, resolved
  // once when it was read); empty, it is resolved here.
  std::string Target = {};
};
// Landed, when given, counts the files (from the first) that did replace their
// targets: only a failure between two renames leaves it between 0 and all.
// Written, when given, gets the stamp of each file that landed.
bool WriteFilesWhole(const std::vector<TFileWrite> &Files, std::string &Error, std::size_t *Landed = nullptr,
                     std::vector<TDiskStamp> *Written = nullptr);

// The two calls that decide whether a write survives a power cut: each
// temporary is flushed to the disk before any rename puts one in place, and
// the folders once all are renamed. A
// test replaces them to see the order they are made in; the host never does.
struct TDurableCalls {
  int (*Flush)(int Fd);
  int (*Rename)(const char *From, const char *To);
};
TDurableCalls &DurableCalls();

// Absolute, with "." taken away without touching the disk; a path with ".."
// in it is resolved as the kernel resolves it (ResolvedPath), since a link
// before the ".." decides where it leads.
std::string CleanPath(const std::string &Path);

// The path as the kernel resolves it: absolute, each symbolic link followed
// where it stands, so that a ".." in a link's target leaves the folder the
// link led to, not the one its text names. Parts that do not exist yet are
// taken as written. Empty when the links go round in a circle.
std::string ResolvedPath(const std::string &Path);

// ResolvedPath for many paths at one moment (a desktop's files, read or
// written in one go): each folder is resolved once, and a file below one
// costs a look at its own name. Kept only for that moment, since links may
// change on the disk afterwards.
class TPathResolver {
public:
  std::string Resolve(const std::string &Path);

private:
  std::unordered_map<std::string, std::string> FKnown;
};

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
