// Streams with the class library's semantics: short reads and writes are
// reported by count, ReadBuffer/WriteBuffer raise when they cannot complete.
#pragma once

#include "vcl_sysutils.h"

#include <cstdint>
#include <string>

namespace vcl {

class EStreamError : public Exception {
public:
  using Exception::Exception;
};
class EReadError : public EStreamError {
public:
  using EStreamError::EStreamError;
};
class EWriteError : public EStreamError {
public:
  using EStreamError::EStreamError;
};
class EFOpenError : public EStreamError {
public:
  using EStreamError::EStreamError;
};
class EFCreateError : public EStreamError {
public:
  using EStreamError::EStreamError;
};

enum : unsigned short { soFromBeginning = 0, soFromCurrent = 1, soFromEnd = 2 };

class TStream {
public:
  virtual ~TStream() = default;
  virtual int Read(void *Buffer, int Count) = 0;
  virtual int Write(const void *Buffer, int Count) = 0;
  virtual int Seek(int Offset, unsigned short Origin) = 0;

  int GetPosition() { return Seek(0, soFromCurrent); }
  void SetPosition(int Pos) { Seek(Pos, soFromBeginning); }
  virtual int GetSize();
  virtual void SetSize(int NewSize);

  // Raise EReadError / EWriteError when fewer than Count bytes move.
  void ReadBuffer(void *Buffer, int Count);
  void WriteBuffer(const void *Buffer, int Count);
  // Copies Count bytes from Source (all of it from its start when Count is 0);
  // returns the count copied. Raises when Source runs short.
  int CopyFrom(TStream *Source, int Count);
};

// A stream over a block of memory that someone else provides; reads and writes
// stay inside the block.
class TCustomMemoryStream : public TStream {
public:
  int Read(void *Buffer, int Count) override;
  int Seek(int Offset, unsigned short Origin) override;
  int Write(const void *Buffer, int Count) override;
  int GetSize() override { return FSize; }
  void *Memory() const { return FMemory; }
  void SaveToStream(TStream *Stream);
  void SaveToFile(const std::string &FileName);

protected:
  void SetPointer(void *Ptr, int Size);
  void *FMemory = nullptr;
  int FSize = 0;
  int FPosition = 0;
};

// A growable block of memory that the stream owns.
class TMemoryStream : public TCustomMemoryStream {
public:
  TMemoryStream() = default;
  ~TMemoryStream() override;
  // The block is owned: a copy would free it twice.
  TMemoryStream(const TMemoryStream &) = delete;
  TMemoryStream &operator=(const TMemoryStream &) = delete;
  int Write(const void *Buffer, int Count) override;
  void SetSize(int NewSize) override;
  void Clear();
  void LoadFromStream(TStream *Stream);
  void LoadFromFile(const std::string &FileName);

private:
  void Reserve(int NewCapacity);
  int FCapacity = 0;
};

enum : unsigned short {
  fmOpenRead = 0x0000,
  fmOpenWrite = 0x0001,
  fmOpenReadWrite = 0x0002,
  fmCreate = 0xFFFF
};

class TFileStream : public TStream {
public:
  // Raises EFOpenError (or EFCreateError for fmCreate) naming the file.
  TFileStream(const std::string &FileName, unsigned short Mode);
  ~TFileStream() override;
  TFileStream(const TFileStream &) = delete;
  TFileStream &operator=(const TFileStream &) = delete;
  int Read(void *Buffer, int Count) override;
  int Write(const void *Buffer, int Count) override;
  int Seek(int Offset, unsigned short Origin) override;
  void SetSize(int NewSize) override;

private:
  int FHandle = -1;
};

} // namespace vcl
