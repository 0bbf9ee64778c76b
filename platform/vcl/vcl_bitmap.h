// The picture's bitmap as the platform loads it from a stream in the bitmap
// file format: every header the platform reads (the 12-byte core header, the
// information header of 40 bytes and its longer versions of 52, 56, 108 and
// 124), palettes of 1, 4 and 8 bits with short colour tables, 16, 24 and 32
// bits with or without colour masks, RLE8 and RLE4, rows bottom-up or
// top-down. Pixels are drawn opaque, as the platform draws a bitmap.
#pragma once

#include <QImage>

#include <cstddef>
#include <cstdint>
#include <string>

namespace vcl {

// The picture of Size bytes of a bitmap file (its 14-byte file header, then
// the bitmap's header, colour masks and table, and pixel bits packed behind
// them). A null image, with the reason in Error, for anything else.
QImage LoadBitmapFile(const std::uint8_t *Data, std::size_t Size, std::string &Error);

} // namespace vcl
