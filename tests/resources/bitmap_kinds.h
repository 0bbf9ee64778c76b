// Bitmaps of every kind the platform reads, made from one picture: each kind
// gives its bytes (a packed bitmap, as an RT_BITMAP entry holds it) and the
// pixels it stands for, so that a decoder can be checked against both.
#pragma once

#include <QImage>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace bitmap_kinds {

struct TKind {
  std::string Name;
  // The bitmap's bytes, without the 14-byte file header.
  std::string Dib;
  // Where its pixel bits start in Dib.
  std::size_t BitsAt = 0;
  // What the bitmap shows.
  QImage Expected;
  // ImageMagick reads this kind, so the file itself is given to it too; a
  // kind it does not read is compared with the same picture in plain 24 bits.
  bool MagickReads = true;
};

// Every kind: the header sizes, the palettes, the masks, the run-length
// encodings and both row orders. A new kind is one more entry here.
std::vector<TKind> AllKinds();

// The same pixels as a bitmap of 24 bits under a 40-byte header, bottom-up;
// its bits start at byte 40.
std::string Plain24(const QImage &Picture);

// A bitmap file: the 14-byte file header, pointing at the bits, then the bitmap.
std::string FileOf(const std::string &Dib, std::size_t BitsAt);

} // namespace bitmap_kinds
