// The picture's bitmap as the platform loads it from a stream in the bitmap
// file format: every header the platform reads (the 12-byte core header, the
// information header of 40 bytes and its longer versions of 52, 56, 108 and
// 124), palettes of 1, 4 and 8 bits with short colour tables, 16, 24 and 32
// bits with or without colour masks, RLE8 and RLE4, rows bottom-up or
// top-down. Pixels are drawn opaque, as the platform draws a bitmap; an icon's
// image is the same kind of bits with a mask of its own.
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

// The picture of an icon or cursor image as a resource holds it (a cursor's
// behind its hot spot): an information header whose height counts the colour
// bits and the mask below them, the colour table and bits, uncompressed and
// bottom-up, then the 1-bit AND mask, whose set bits are the transparent
// pixels. Bits of 32 that carry an opacity of their own keep it. Up to 256
// pixels a side. A null image, with the reason in Error, for anything else.
QImage LoadIconImage(const std::uint8_t *Data, std::size_t Size, std::string &Error);

} // namespace vcl
