/*
 * Writes and reads the binary layout of a recovery copy. RecoveryCopyHeading builds everything
 * before the text, and ReadRecoveryCopy takes the whole file and checks each field before it fills
 * the result. Both must keep the same field order and widths, and a change to either needs a new
 * format byte.
 */
#include "ide_recoverycopy.h"

#include "vcl_bytes.h"

#include <cstdint>
#include <span>

namespace ide {

namespace {

constexpr std::string_view Magic = "IDE-RECOVERY\n";
constexpr char Format = 1;

} // namespace

std::string RecoveryCopyHeading(const TRecoveryCopy &Copy, std::uint64_t TextSize) {
  // The reader refuses longer names, so no heading is made that it would reject for length.
  if (Copy.Entry.size() > RecoveryNameLimit || Copy.RealPath.size() > RecoveryNameLimit)
    return {};
  std::string Out(Magic);
  Out += Format;
  for (const std::string *Name : {&Copy.Entry, &Copy.RealPath}) {
    // Entry "a.cpp" and path "/p/a.cpp" give a heading of 13 + 1 + (4 + 5) + (4 + 8) + 41 = 76
    // bytes.
    vcl::AppendLE(Out, Name->size(), 4);
    Out += *Name;
  }
  vcl::AppendLE(Out, Copy.Disk.Exists ? 1 : 0, 1);
  vcl::AppendLE(Out, Copy.Disk.Device, 8);
  vcl::AppendLE(Out, Copy.Disk.Inode, 8);
  // Signed values go out as their two's complement bits, so a negative time comes back unchanged
  // from the cast in the reader.
  vcl::AppendLE(Out, std::uint64_t(Copy.Disk.Size), 8);
  vcl::AppendLE(Out, std::uint64_t(Copy.Disk.ModifiedNs), 8);
  vcl::AppendLE(Out, TextSize, 8);
  return Out;
}

TResult<TRecoveryCopy> ReadRecoveryCopy(const std::string &Name, std::string_view Bytes) {
  const auto Bad = [&Name](const char *Why) {
    return TResult<TRecoveryCopy>::Failure(Name + ": not a recovery copy (" + Why + ")");
  };
  if (!Bytes.starts_with(Magic))
    return Bad("it does not start as one");
  vcl::TByteReader In({reinterpret_cast<const std::uint8_t *>(Bytes.data()), Bytes.size()}, Magic.size());
  // Each field is looked for before it is read, so that a file cut short is
  // said as such, never read past.
  if (!In.Has(1) || In.U8() != std::uint8_t(Format))
    return Bad("a format this host does not know");
  const auto ReadName = [&In](std::string &Out) {
    if (!In.Has(4))
      return false;
    const std::uint32_t Size = In.U32();
    if (Size > RecoveryNameLimit || !In.Has(Size))
      return false;
    const std::span<const std::uint8_t> Taken = In.Take(Size);
    Out.assign(reinterpret_cast<const char *>(Taken.data()), Taken.size());
    return true;
  };
  TRecoveryCopy Copy;
  if (!ReadName(Copy.Entry) || !ReadName(Copy.RealPath))
    return Bad("a name runs past its end");
  if (Copy.Entry.empty() || Copy.RealPath.empty() || Copy.Entry.find('\0') != std::string::npos ||
      Copy.RealPath.find('\0') != std::string::npos || Copy.RealPath[0] != '/')
    return Bad("a file name no file can have");
  // One byte for exists and five 8-byte fields, 41 in all, so the reads below need no checks of
  // their own.
  if (!In.Has(1 + 5 * 8))
    return Bad("cut short");
  const std::uint8_t Exists = In.U8();
  // Declarators are evaluated left to right, so their order here is the order in the file.
  const std::uint64_t Device = In.U64(), Inode = In.U64(), Size = In.U64(), Modified = In.U64(),
                      TextSize = In.U64();
  if (Exists > 1)
    return Bad("a field out of its range");
  // Equality refuses both a text cut short and bytes after it.
  if (TextSize != In.Left())
    return Bad("its text is not as long as it says");
  Copy.Disk.Exists = Exists == 1;
  Copy.Disk.Device = Device;
  Copy.Disk.Inode = Inode;
  Copy.Disk.Size = std::int64_t(Size);
  Copy.Disk.ModifiedNs = std::int64_t(Modified);
  const std::span<const std::uint8_t> Text = In.Take(TextSize);
  Copy.Text.assign(reinterpret_cast<const char *>(Text.data()), Text.size());
  return Copy;
}

} // namespace ide
