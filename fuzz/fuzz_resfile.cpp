// Any bytes given to the .res reader either come back as records or as a
// format error whose offset lies in the file; never a crash or a read outside
// the input. What it accepts must write back to a file that reads the same.
// Read as it arrives, in pieces of any size, the file gives the same records
// or the same error as read whole, and the same again when only the records'
// places are taken, in batches.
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

struct TScan {
  std::vector<std::size_t> Offsets;
  std::string Error; // empty when the file was read to its end
  bool operator==(const TScan &) const = default;
};

// The records' offsets and the error of a read that gets the bytes Step at a
// time (Step 0: all at once), and takes them one by one from Next or, with a
// Batch, that many at most at a time from Offsets.
TScan Scan(const std::uint8_t *Bytes, std::size_t Size, std::size_t Step, std::size_t Batch = 0) {
  TScan Out;
  try {
    vcl::TResScanner Scanner(Size);
    std::vector<std::size_t> Found(Batch);
    for (std::size_t Available = Step ? 0 : Size;; Available = std::min(Size, Available + Step)) {
      if (!Batch)
        for (vcl::TResRecordView V; Scanner.Next(Bytes, Available, V);)
          Out.Offsets.push_back(V.Offset);
      else
        for (std::size_t N = Batch; N == Batch;) {
          N = Scanner.Offsets(Bytes, Available, Found.data(), Batch);
          Out.Offsets.insert(Out.Offsets.end(), Found.begin(), Found.begin() + std::ptrdiff_t(N));
        }
      if (Available == Size)
        break;
    }
    Scanner.Finish();
  } catch (const vcl::EResFormatError &E) {
    Out.Error = E.what();
  }
  return Out;
}

// Batches give what Next gives, except that a fault takes with it what its
// batch had found before it.
bool SameInBatches(const TScan &Batched, const TScan &Single, std::size_t Batch) {
  const std::size_t Lost = Single.Offsets.size() - std::min(Single.Offsets.size(), Batched.Offsets.size());
  return Batched.Error == Single.Error && Batched.Offsets.size() <= Single.Offsets.size() &&
         std::equal(Batched.Offsets.begin(), Batched.Offsets.end(), Single.Offsets.begin()) &&
         (Single.Error.empty() ? Lost == 0 : Lost < Batch);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *Bytes, std::size_t Size) {
  const TScan Whole = Scan(Bytes, Size, 0);
  // The step and the batch come from the input itself, so that the fuzzer
  // explores them.
  const std::size_t Step = Size ? 1 + Bytes[Size - 1] % 61 : 1, Batch = 1 + Size % 5;
  if (!(Scan(Bytes, Size, Step) == Whole) || !SameInBatches(Scan(Bytes, Size, Step, Batch), Whole, Batch))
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
