// Helpers shared by the resource file tests: owned interface references, file
// bytes, and an independent walk over a .res file's records.
#pragma once

#include "ide_resfile.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace restest {

// Gives the reference back through Release instead of delete, so each owner must hold a reference
// of its own.
struct TReleaser {
  void operator()(ota::TInterface *I) const {
    if (I)
      I->Release();
  }
};
using TFileRef = std::unique_ptr<ota::TIResourceFile, TReleaser>;
using TEntryRef = std::unique_ptr<ota::TIResourceEntry, TReleaser>;

inline std::string Fixture(const std::string &Name) { return std::string(OMBREX_RES_FIXTURES) + "/" + Name; }

inline std::string ReadBytes(const std::string &Path) {
  std::ifstream In(Path, std::ios::binary);
  std::stringstream S;
  S << In.rdbuf();
  return S.str();
}

inline void WriteBytes(const std::string &Path, const std::string &Bytes) {
  std::ofstream(Path, std::ios::binary | std::ios::trunc) << Bytes;
}

// Only the address is kept, so S must outlive the id.
inline ota::ResourceId Str(const char *S) { return reinterpret_cast<ota::ResourceId>(S); }
// Values up to 0xFFFF are ordinals, not addresses; they all give "#", without their number.
inline std::string Text(ota::ResourceId Id) { return Id > 0xFFFF ? reinterpret_cast<const char *>(Id) : "#"; }

// Low byte first. The step through uint8_t keeps a byte such as 0xFF from spreading its sign over
// the upper bits; B must reach at least to At + 3.
inline std::uint32_t U32At(const std::string &B, std::size_t At) {
  return std::uint32_t(std::uint8_t(B[At])) | std::uint32_t(std::uint8_t(B[At + 1])) << 8 |
         std::uint32_t(std::uint8_t(B[At + 2])) << 16 | std::uint32_t(std::uint8_t(B[At + 3])) << 24;
}

// Where each record lies, found from the two size fields alone.
struct TSpan {
  std::size_t Offset, HeaderSize, End;
};
inline std::vector<TSpan> Records(const std::string &B) {
  std::vector<TSpan> Out;
  for (std::size_t At = 0; At + 8 <= B.size();) {
    const std::size_t Header = U32At(B, At + 4);
    // The next record starts on a multiple of 4: At 32, a header of 32 and 5 data bytes give 69,
    // rounded up to 72.
    const std::size_t End = (At + Header + U32At(B, At) + 3) & ~std::size_t(3);
    Out.push_back({At, Header, End});
    At = End;
  }
  return Out;
}

} // namespace restest
