// A project's resource file and its entries.
#pragma once

#include "ota_interface.h"

#include <cstdint>
#include <string>

namespace ota {

// A resource type or name: 1..0xFFFF is a number, a larger value the address of
// a zero-terminated 8-bit string, 0 no identifier.
using ResourceId = std::uintptr_t;

inline bool IsIntResource(ResourceId Id) { return Id != 0 && Id <= 0xFFFF; }
inline ResourceId MakeIntResource(unsigned short N) { return N; }

using TResHeaderValue = std::uint8_t;
enum : TResHeaderValue { hvFlags, hvLanguage, hvDataVersion, hvVersion, hvCharacteristics };

using TResHandle = std::uint32_t;

class TIResourceEntry : public TInterface {
public:
  virtual ResourceId GetResourceType() = 0;
  virtual ResourceId GetResourceName() = 0;
  virtual bool Change(ResourceId NewType, ResourceId NewName) = 0;
  virtual bool GetHeaderValue(TResHeaderValue HeaderValue, std::int32_t &Value) = 0;
  virtual bool SetHeaderValue(TResHeaderValue HeaderValue, std::int32_t Value) = 0;
  virtual void *GetData() = 0;
  virtual std::int32_t GetDataSize() = 0;
  virtual bool SetDataSize(std::int32_t NewSize) = 0;
  virtual TResHandle GetEntryHandle() = 0;
};

class TIResourceFile : public TInterface {
public:
  virtual std::string FileName() = 0;
  virtual std::int32_t GetEntryCount() = 0;
  virtual TIResourceEntry *GetEntry(std::int32_t Index) = 0;
  virtual TIResourceEntry *GetEntryFromHandle(TResHandle EntryHandle) = 0;
  virtual TIResourceEntry *FindEntry(ResourceId ResType, ResourceId Name) = 0;
  virtual bool DeleteHandle(TResHandle EntryHandle) = 0;
  virtual TIResourceEntry *CreateEntry(ResourceId ResType, ResourceId Name, std::uint16_t Flags,
                                       std::uint16_t LanguageId, std::int32_t DataVersion,
                                       std::int32_t Version, std::int32_t Characteristics) = 0;
};

} // namespace ota
