// Any text given to the desktop reader is read in time linear in its length
// (the runner's timeout catches a quadratic path), every name it gives fits a
// line, and what it reads, written out, reads back the same.
#include "fuzz_check.h"
#include "ide_desktopfile.h"

#include <cstdint>
#include <string_view>

using fuzz::Check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *Bytes, std::size_t Size) {
  const std::string_view Text(reinterpret_cast<const char *>(Bytes), Size);
  const ide::TDesktop Read = ide::ParseDesktop(Text);
  for (const std::string &F : Read.Files)
    Check(F.find('\n') == std::string::npos && F.size() < Size);
  Check(Read.Front.find('\n') == std::string::npos);
  // Only the names a line can hold go out; those come back as they were.
  ide::TDesktop Fitting;
  for (const std::string &F : Read.Files)
    if (ide::FitsDesktopLine(F))
      Fitting.Files.push_back(F);
  if (ide::FitsDesktopLine(Read.Front))
    Fitting.Front = Read.Front;
  const std::string Written = ide::DesktopText(Read);
  Check(ide::ParseDesktop(Written) == Fitting);
  Check(ide::DesktopText(Fitting) == Written);
  return 0;
}
