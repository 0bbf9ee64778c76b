#include "ombrex3_f_resourcefile.h"

#include <cstring>

TResourceDataStream::TResourceDataStream(ota::TIResourceEntry *Entry) {
  const int Size = Entry ? Entry->GetDataSize() : 0;
  void *Data = Entry ? Entry->GetData() : nullptr;
  // Without a block there is nothing to read or write, whatever size is claimed.
  if (!Data || Size < 0)
    SetPointer(nullptr, 0);
  else
    SetPointer(Data, Size);
}

int TResourceDataStream::Write(const void *Buffer, int Count) {
  if (Count <= 0 || FPosition >= FSize)
    return 0;
  const int N = FPosition + static_cast<long long>(Count) > FSize ? FSize - FPosition : Count;
  std::memcpy(static_cast<char *>(FMemory) + FPosition, Buffer, static_cast<std::size_t>(N));
  FPosition += N;
  return N;
}
