// Streams as the API passes them: an interface over a class-library stream.
#pragma once

#include "ota_interface.h"
#include "vcl_streams.h"

namespace ota {

class TIStream : public TInterface {
public:
  virtual int Read(void *Buffer, int Count) = 0;
  virtual int Write(const void *Buffer, int Count) = 0;
  virtual int Seek(int Offset, unsigned short Origin) = 0;
  virtual int GetModifyTime() = 0;
  virtual void SetModifyTime(int Time) = 0;
};

// Wraps a memory stream. It borrows the stream unless told to own it, in which
// case destroying the adapter destroys the stream too.
class TIMemoryStream : public TIStream {
public:
  explicit TIMemoryStream(vcl::TMemoryStream *AStream, bool AOwnStream = false);
  ~TIMemoryStream() override;

  int Read(void *Buffer, int Count) override;
  int Write(const void *Buffer, int Count) override;
  int Seek(int Offset, unsigned short Origin) override;
  int GetModifyTime() override;
  void SetModifyTime(int Time) override;

  vcl::TMemoryStream *GetMemoryStream() const { return FMemoryStream; }
  bool OwnStream = false;

private:
  vcl::TMemoryStream *FMemoryStream;
  int FModifyTime = 0;
};

} // namespace ota
