// The Resource File unit: the stream over a resource entry's data that the
// imports and the Data tab copy through.
#pragma once

#include "ota_resource.h"
#include "vcl_streams.h"

// Reads and writes the entry's own block in place and never grows it. It holds
// no reference: the entry must stay referenced for the stream's life. The block
// and its size are taken once, when the stream is made.
class TResourceDataStream : public vcl::TCustomMemoryStream {
public:
  explicit TResourceDataStream(ota::TIResourceEntry *Entry);
  // Writes what fits before the end of the block; the count written.
  int Write(const void *Buffer, int Count) override;
};
