// Streams as the API passes them: an interface over a class-library stream.
#pragma once

#include "ota_interface.h"
#include "vcl_streams.h"

namespace ota {

/// A stream an add-in hands to the IDE (the creation operations of
/// TIToolServices). The IDE reads it during the call, from where it stands
/// until Read answers 0, and keeps no reference: it stays the add-in's.
class TIStream : public TInterface {
public:
  /// Copies up to Count bytes into Buffer; answers the count copied, 0 at the end.
  virtual int Read(void *Buffer, int Count) = 0;
  /// Writes Count bytes; answers the count written.
  virtual int Write(const void *Buffer, int Count) = 0;
  /// Moves to Offset from the start (0), the current place (1) or the end (2);
  /// answers the new place.
  virtual int Seek(int Offset, unsigned short Origin) = 0;
  virtual int GetModifyTime() = 0;
  virtual void SetModifyTime(int Time) = 0;
};

/// A TIStream over a class-library memory stream, made by the add-in. It
/// borrows the stream unless told to own it, in which case destroying the
/// adapter destroys the stream too. Made with new, it carries one reference,
/// the add-in's to release.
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
