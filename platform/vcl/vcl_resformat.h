// The 32-bit resource file format (.res): reading and writing its records.
#pragma once

#include "vcl_sysutils.h"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <vector>

namespace vcl {

class EResFormatError : public Exception {
public:
  EResFormatError(const std::string &What, std::size_t Offset);
  std::size_t Offset;
};

// A type or name as stored: an ordinal, or a UTF-16 string.
struct TResIdent {
  bool IsOrdinal = true;
  std::uint16_t Ordinal = 0;
  std::u16string Name;

  static TResIdent FromOrdinal(std::uint16_t Ordinal) { return {true, Ordinal, {}}; }
  static TResIdent FromName(std::u16string Name) { return {false, 0, std::move(Name)}; }
  bool operator==(const TResIdent &) const = default;
};

struct TResRecord {
  TResIdent Type;
  TResIdent Name;
  std::uint32_t DataVersion = 0;
  std::uint16_t MemoryFlags = 0;
  std::uint16_t LanguageId = 0;
  std::uint32_t Version = 0;
  std::uint32_t Characteristics = 0;
  std::vector<std::uint8_t> Data;
  // Where the record began in the file it was read from, for reports about it.
  std::size_t Offset = 0;
};

// A type or name where it lies in a file's bytes: nothing is copied until
// ToIdent is asked for. (No member initializers: the reader sets every field,
// and a view is made per record of files with millions of them.)
struct TResIdentView {
  bool IsOrdinal;
  std::uint16_t Ordinal;
  const std::uint8_t *Chars; // UTF-16LE, without the terminating zero
  std::size_t Length;        // in UTF-16 units
  TResIdent ToIdent() const;
};

// A record where it lies in a file's bytes; every field set by the reader.
struct TResRecordView {
  std::size_t Offset;     // where it begins
  std::size_t DataOffset; // where its data begins
  std::uint32_t DataSize;
  std::size_t End; // after its padding, or the file's end where the last record has none
  TResIdentView Type, Name;
  std::uint32_t DataVersion;
  std::uint16_t MemoryFlags;
  std::uint16_t LanguageId;
  std::uint32_t Version;
  std::uint32_t Characteristics;
  // A record of its own, data copied from Bytes (the file the view was made on).
  TResRecord ToRecord(const std::uint8_t *Bytes) const;
};

// Checks a file's records as its bytes arrive, so that a reader can refuse a
// file from its headers before it has read the data behind them. The file's
// whole size is known from the start; bytes come in order. Only headers are
// looked at: data is checked to lie inside the file, never read.
class TResScanner {
public:
  // Data larger than MaxDataSize is refused like a structural fault.
  explicit TResScanner(std::size_t FileSize,
                       std::uint32_t MaxDataSize = std::numeric_limits<std::uint32_t>::max());
  // Bytes[0, Available) of the file have arrived. Gives the next record (the
  // leading empty one checked and left out) whose header has arrived whole,
  // or false until more bytes come; raises EResFormatError with the offset of
  // any fault (and again when called after it).
  bool Next(const std::uint8_t *Bytes, std::size_t Available, TResRecordView &Record);
  // As Next for a reader that keeps only where records begin: the offsets of
  // the next records whose headers have arrived, up to Room of them, go to
  // Out. Gives how many; fewer than Room until more bytes come. A fault is
  // raised as Next raises it, at once: offsets found before it in the same
  // call are not given.
  std::size_t Offsets(const std::uint8_t *Bytes, std::size_t Available, std::size_t *Out, std::size_t Room);
  // After the last Next or Offsets (with every byte): a file without any record is not one.
  void Finish() const;
  // Where the leading empty record ends (0 until it was read).
  std::size_t LeadingEnd() const { return FLeadingEnd; }

private:
  // Reads each record as Next gives them into Record and calls Found, until it
  // says to stop (true) or no whole header is left.
  template <class TFound>
  bool Walk(const std::uint8_t *Bytes, std::size_t Available, TResRecordView &Record, TFound &&Found);

  std::size_t FSize;
  std::uint32_t FMaxData;
  std::size_t FPos = 0;
  std::size_t FLeadingEnd = 0;
  bool FFirst = true;
};

// Reads the record that begins at Offset in a file whose records were all
// checked by a scanner; raises EResFormatError if it is not one.
TResRecordView ReadResRecord(const std::uint8_t *Bytes, std::size_t Size, std::size_t Offset);

// Parses a whole file. The leading empty record is checked and dropped. Any
// structural fault raises EResFormatError with the offset where it was found;
// nothing is read outside [Bytes, Bytes + Size).
std::vector<TResRecord> ParseResFile(const std::uint8_t *Bytes, std::size_t Size);
// The file image of Records, with the leading empty record.
std::vector<std::uint8_t> WriteResFile(const std::vector<TResRecord> &Records);
// The same image into Out (replacing what it held), for callers that keep their
// records elsewhere and would rather not copy every data block to write them.
// Raises Exception when a record cannot be stored (data of 4 GB or more).
void WriteResFile(std::span<const TResRecord *const> Records, std::string &Out);
// Appends the header of Rec, as it is stored in front of DataSize bytes of
// data (Rec.Data itself is not looked at). Raises Exception as WriteResFile.
void AppendResHeader(std::string &Out, const TResRecord &Rec, std::size_t DataSize);
// The bytes that a header of Rec takes (AppendResHeader's share of Out).
std::size_t ResHeaderSize(const TResRecord &Rec);

} // namespace vcl
