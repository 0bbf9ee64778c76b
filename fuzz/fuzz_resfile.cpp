// Any bytes given to the .res reader either come back as records or as a
// format error whose offset lies in the file; never a crash or a read outside
// the input. What it accepts must write back to a file that reads the same.
#include "vcl_resformat.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

bool SameRecords(const std::vector<vcl::TResRecord> &A, const std::vector<vcl::TResRecord> &B) {
  if (A.size() != B.size())
    return false;
  for (std::size_t I = 0; I < A.size(); ++I) {
    const vcl::TResRecord &X = A[I], &Y = B[I];
    if (!(X.Type == Y.Type && X.Name == Y.Name && X.DataVersion == Y.DataVersion &&
          X.MemoryFlags == Y.MemoryFlags && X.LanguageId == Y.LanguageId && X.Version == Y.Version &&
          X.Characteristics == Y.Characteristics && X.Data == Y.Data))
      return false;
  }
  return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *Bytes, std::size_t Size) {
  std::vector<vcl::TResRecord> Records;
  try {
    Records = vcl::ParseResFile(Bytes, Size);
  } catch (const vcl::EResFormatError &E) {
    if (E.Offset > Size)
      std::abort();
    return 0;
  }
  const std::vector<std::uint8_t> Image = vcl::WriteResFile(Records);
  if (!SameRecords(vcl::ParseResFile(Image.data(), Image.size()), Records))
    std::abort();
  return 0;
}
