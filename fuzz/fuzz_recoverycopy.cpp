// Any bytes given to the recovery copy reader are read without a read past
// their end, and a copy it accepts is exactly the heading it would write
// followed by the text.
#include "fuzz_check.h"
#include "ide_recoverycopy.h"

#include <cstdint>
#include <string_view>

using fuzz::Check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *Bytes, std::size_t Size) {
  const std::string_view File(reinterpret_cast<const char *>(Bytes), Size);
  ide::TResult<ide::TRecoveryCopy> Read = ide::ReadRecoveryCopy("fuzz", File);
  if (!Read.Ok()) {
    Check(Read.Error().starts_with("fuzz: not a recovery copy ("));
    return 0;
  }
  const ide::TRecoveryCopy &Copy = Read.Value();
  Check(!Copy.Entry.empty() && Copy.RealPath.starts_with('/'));
  Check(ide::RecoveryCopyHeading(Copy, Copy.Text.size()) + Copy.Text == File);
  return 0;
}
