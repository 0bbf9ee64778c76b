// Editor buffers and the readers and writers over them.
#pragma once

#include "ota_interface.h"

#include <string>

namespace ota {

class TIEditReader : public TInterface {
public:
  // Copies up to Count bytes from Position into Buffer; returns the count copied.
  virtual int GetText(int Position, char *Buffer, int Count) = 0;
};

// Forward-only rewriting of a buffer: positions are offsets in the original text.
class TIEditWriter : public TInterface {
public:
  virtual bool CopyTo(int Pos) = 0;
  virtual bool DeleteTo(int Pos) = 0;
  virtual bool Insert(const char *Text) = 0;
  virtual int Position() = 0;
};

class TIEditorInterface : public TInterface {
public:
  virtual TIEditReader *CreateReader() = 0;
  virtual TIEditWriter *CreateWriter() = 0;
  virtual std::string FileName() = 0;
  virtual int LinesInBuffer() = 0;
  virtual bool MarkModified() = 0;
  virtual int GetViewCount() = 0;
};

class TIFormInterface : public TInterface {
public:
  virtual std::string GetFileName() = 0;
};

} // namespace ota
