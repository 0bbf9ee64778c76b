// The sample resource files the resource benchmarks load and save, in and
// apart from the host.
#pragma once

#include "vcl_resformat.h"

#include <cstdint>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace bench {

// Entries records of about DataSize bytes: string and numeric names, a few
// types; the data sizes vary a little so that the padding varies.
inline void WriteSampleResFile(const std::string &Path, int Entries, std::size_t DataSize) {
  std::vector<vcl::TResRecord> Records(static_cast<std::size_t>(Entries));
  for (int I = 0; I < Entries; ++I) {
    vcl::TResRecord &R = Records[std::size_t(I)];
    R.Type =
        I % 3 ? vcl::TResIdent::FromOrdinal(std::uint16_t(10 + I % 5)) : vcl::TResIdent::FromName(u"CUSTOM");
    const std::string Number = std::to_string(I);
    R.Name = I % 2 ? vcl::TResIdent::FromOrdinal(std::uint16_t(1 + I % 60000))
                   : vcl::TResIdent::FromName(u"ENTRY" + std::u16string(Number.begin(), Number.end()));
    R.LanguageId = 0x0409;
    R.MemoryFlags = 0x1030;
    R.Data.assign(DataSize + std::size_t(I % 7), std::uint8_t(I));
  }
  const std::vector<std::uint8_t> Image = vcl::WriteResFile(Records);
  std::ofstream Out(Path, std::ios::binary | std::ios::trunc);
  Out.write(reinterpret_cast<const char *>(Image.data()), std::streamsize(Image.size()));
  if (!Out)
    throw std::runtime_error("cannot write " + Path);
}

} // namespace bench
