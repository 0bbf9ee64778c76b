/*
 * Forwards reading, writing and seeking to the wrapped memory stream, while the modify time lives
 * in the adapter alone.
 */
#include "ota_streams.h"

namespace ota {

TIMemoryStream::TIMemoryStream(vcl::TMemoryStream *AStream, bool AOwnStream)
    : OwnStream(AOwnStream), FMemoryStream(AStream) {}

// OwnStream is a public field, so its value now, not at construction, decides the deletion.
TIMemoryStream::~TIMemoryStream() {
  if (OwnStream)
    delete FMemoryStream;
}

int TIMemoryStream::Read(void *Buffer, int Count) { return FMemoryStream->Read(Buffer, Count); }
int TIMemoryStream::Write(const void *Buffer, int Count) { return FMemoryStream->Write(Buffer, Count); }
int TIMemoryStream::Seek(int Offset, unsigned short Origin) { return FMemoryStream->Seek(Offset, Origin); }
int TIMemoryStream::GetModifyTime() { return FModifyTime; }
void TIMemoryStream::SetModifyTime(int Time) { FModifyTime = Time; }

} // namespace ota
