// The 32-bit resource file format (.res): reading and writing its records.
#pragma once

#include "vcl_sysutils.h"

#include <cstddef>
#include <cstdint>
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

  static TResIdent FromOrdinal(std::uint16_t N) { return {true, N, {}}; }
  static TResIdent FromName(std::u16string S) { return {false, 0, std::move(S)}; }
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

} // namespace vcl
