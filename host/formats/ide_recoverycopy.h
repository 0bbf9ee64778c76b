// A recovery copy: the text of a modified buffer as it stood, with the file it
// belongs to, kept so that a host that was killed loses nothing typed.
//
// The file: "IDE-RECOVERY\n" and a format byte (1), then, little-endian, the
// entry's length (u32) and bytes, the file's resolved path's length (u32)
// and bytes, the file as the buffer last saw it on disk (u8 exists, u64
// device, u64 inode, i64 size, i64 modification time in nanoseconds), the
// text's length (u64) and the text, and nothing after it. Names are bytes as
// the file system has them, whatever their encoding.
#pragma once

#include "ide_files.h"
#include "ide_result.h"

#include <string>
#include <string_view>

namespace ide {

struct TRecoveryCopy {
  // The file as the project's desktop names it: relative to the project's
  // folder, so that a moved project finds its own files.
  std::string Entry;
  // The file as the kernel found it when the copy was made.
  std::string RealPath;
  // The file as the buffer last read or wrote it: a restored buffer saves
  // over nothing it has not seen.
  TDiskStamp Disk;
  std::string Text;
  bool operator==(const TRecoveryCopy &) const = default;
};

// Names and paths longer than this are no file system's.
constexpr std::size_t RecoveryNameLimit = 4096;

// Everything of the copy's file before its text, which follows it as it is.
// Empty when Entry or RealPath is too long to be a name.
std::string RecoveryCopyHeading(const TRecoveryCopy &Copy, std::uint64_t TextSize);

// The copy a file holds, or why it holds none (Name says which file).
TResult<TRecoveryCopy> ReadRecoveryCopy(const std::string &Name, std::string_view Bytes);

} // namespace ide
