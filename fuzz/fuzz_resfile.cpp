// Any bytes given to the .res reader either come back as records or as a
// format error whose offset lies in the file; never a crash or a read outside
// the input. What it accepts must write back to a file that reads the same.
// Read as it arrives, in pieces of any size, the file gives the same records
// or the same error as read whole.
#include "vcl_resformat.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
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

// The records' offsets, or the error, of a read that gets the bytes Step at a
// time (Step 0: all at once).
std::string Scan(const std::uint8_t *Bytes, std::size_t Size, std::size_t Step) {
  std::string Out;
  try {
    vcl::TResScanner Scanner(Size);
    for (std::size_t Available = Step ? 0 : Size;; Available = std::min(Size, Available + Step)) {
      for (vcl::TResRecordView V; Scanner.Next(Bytes, Available, V);)
        Out += std::to_string(V.Offset) + ",";
      if (Available == Size)
        break;
    }
    Scanner.Finish();
  } catch (const vcl::EResFormatError &E) {
    Out += E.what();
  }
  return Out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *Bytes, std::size_t Size) {
  const std::string Whole = Scan(Bytes, Size, 0);
  // The step comes from the input itself, so that the fuzzer explores it.
  const std::size_t Step = Size ? 1 + Bytes[Size - 1] % 61 : 1;
  if (Scan(Bytes, Size, Step) != Whole)
    std::abort();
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
