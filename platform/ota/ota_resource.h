// A project's resource file and its entries.
#pragma once

#include "ota_interface.h"

#include <cstdint>
#include <string>

namespace ota {

/// A resource type or name: 1..0xFFFF is a number, a larger value the address
/// of a zero-terminated 8-bit string, 0 no identifier. A string answered by the
/// IDE is borrowed: it stays valid while the caller holds a reference to the
/// entry that answered it, also after the entry's identifiers change.
using ResourceId = std::uintptr_t;

inline bool IsIntResource(ResourceId Id) { return Id != 0 && Id <= 0xFFFF; }
inline ResourceId MakeIntResource(unsigned short Number) { return Number; }

/// Which header value GetHeaderValue and SetHeaderValue read or write.
using TResHeaderValue = std::uint8_t;
enum : TResHeaderValue { hvFlags, hvLanguage, hvDataVersion, hvVersion, hvCharacteristics };

/// An entry's handle: unique in its file, never given twice, 0 for none.
using TResHandle = std::uint32_t;

/// One entry of the project's resource file. Answered by the TIResourceFile
/// operations, each time a new reference owned by the caller, which may be
/// kept. Once the entry is deleted (DeleteHandle) or its file closed (the
/// project closed) every operation answers its failure value. Changes are made
/// in the open file and reach the disk when the project is saved.
class TIResourceEntry : public TInterface {
public:
  /// The entry's type (see ResourceId); 0 once deleted.
  virtual ResourceId GetResourceType() = 0;
  /// The entry's name (see ResourceId); 0 once deleted.
  virtual ResourceId GetResourceName() = 0;
  /// Gives the entry a new type and name; a string is copied. False for a 0
  /// identifier or a deleted entry.
  virtual bool Change(ResourceId NewType, ResourceId NewName) = 0;
  /// Reads a header value into Value. False, Value unchanged, for an unknown
  /// HeaderValue or a deleted entry.
  virtual bool GetHeaderValue(TResHeaderValue HeaderValue, std::int32_t &Value) = 0;
  /// Writes a header value. False for an unknown HeaderValue, a value that
  /// does not fit the 16-bit flags or language, or a deleted entry.
  virtual bool SetHeaderValue(TResHeaderValue HeaderValue, std::int32_t Value) = 0;
  /// The entry's data, GetDataSize bytes, to read and to write in place:
  /// borrowed, valid while the caller holds a reference to this entry. After
  /// SetDataSize ask again: the data may have moved (the old block stays
  /// readable, but what is written to it is not the entry's). Null for an
  /// entry without data or a deleted one.
  virtual void *GetData() = 0;
  /// The data's size in bytes; 0 once deleted.
  virtual std::int32_t GetDataSize() = 0;
  /// Resizes the data: what fits is kept, the rest zero-filled. False, the
  /// data unchanged, for a negative size, when the memory is not there, or
  /// for a deleted entry.
  virtual bool SetDataSize(std::int32_t NewSize) = 0;
  /// The entry's handle; 0 once deleted.
  virtual TResHandle GetEntryHandle() = 0;
};

/// The project's resource file, open in the IDE. Answered by
/// TIModuleInterface::GetProjectResource on the project's own module: a new
/// reference owned by the caller, which may be kept. Once the project is
/// closed the file has no entries and answers its failure values.
class TIResourceFile : public TInterface {
public:
  /// The file's full path; empty once the project was closed.
  virtual std::string FileName() = 0;
  /// The number of entries.
  virtual std::int32_t GetEntryCount() = 0;
  /// Entry Index (from 0): a new reference owned by the caller, or null when
  /// out of range.
  virtual TIResourceEntry *GetEntry(std::int32_t Index) = 0;
  /// The entry with that handle: a new reference owned by the caller, or null
  /// when no entry has it.
  virtual TIResourceEntry *GetEntryFromHandle(TResHandle EntryHandle) = 0;
  /// The first entry of that type and name (numbers compared exactly, strings
  /// without regard to case): a new reference owned by the caller, or null
  /// when there is none or an identifier is 0.
  virtual TIResourceEntry *FindEntry(ResourceId ResType, ResourceId Name) = 0;
  /// Deletes the entry with that handle; interfaces still held on it answer
  /// failure values from then on. False when no entry has it.
  virtual bool DeleteHandle(TResHandle EntryHandle) = 0;
  /// Adds an entry without data (SetDataSize gives it some) at the end: a new
  /// reference owned by the caller, or null when an identifier is 0, the
  /// project was closed or the file's handles are used up.
  virtual TIResourceEntry *CreateEntry(ResourceId ResType, ResourceId Name, std::uint16_t Flags,
                                       std::uint16_t LanguageId, std::int32_t DataVersion,
                                       std::int32_t Version, std::int32_t Characteristics) = 0;
};

} // namespace ota
