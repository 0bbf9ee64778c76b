#include "bitmap_kinds.h"

#include <array>
#include <cstddef>

namespace bitmap_kinds {

namespace {

constexpr int Width = 13, Height = 7;

std::string U16(std::uint32_t V) { return {char(V & 0xFF), char(V >> 8 & 0xFF)}; }
std::string U32(std::uint32_t V) { return U16(V & 0xFFFF) + U16(V >> 16); }

// Sixteen colours whose every channel a 5-bit and a 6-bit field hold exactly
// once their bits are repeated to eight (0 and 255, and the 5-bit values for
// red and blue).
const std::array<QRgb, 16> Colours = {
    qRgb(0, 0, 0),    qRgb(255, 255, 255), qRgb(255, 0, 0),   qRgb(0, 255, 0),
    qRgb(0, 0, 255),  qRgb(255, 255, 0),   qRgb(0, 255, 255), qRgb(255, 0, 255),
    qRgb(132, 0, 0),  qRgb(0, 0, 132),     qRgb(66, 255, 0),  qRgb(189, 0, 255),
    qRgb(8, 255, 16), qRgb(255, 0, 74),    qRgb(41, 0, 222),  qRgb(148, 255, 107),
};

// The picture as palette indices below Count: diagonal stripes with a frame.
int IndexAt(int X, int Y, int Count) {
  if (X == 0 || Y == 0)
    return 1 % Count;
  return (X + 2 * Y) % Count;
}

QImage Indexed(int Count, const std::vector<QRgb> &Palette) {
  QImage Out(Width, Height, QImage::Format_RGB32);
  for (int Y = 0; Y < Height; ++Y)
    for (int X = 0; X < Width; ++X)
      Out.setPixel(X, Y, Palette[std::size_t(IndexAt(X, Y, Count))]);
  return Out;
}

// Full colour: every pixel its own, from the position.
QImage TrueColour() {
  QImage Out(Width, Height, QImage::Format_RGB32);
  for (int Y = 0; Y < Height; ++Y)
    for (int X = 0; X < Width; ++X)
      Out.setPixel(X, Y, qRgb(X * 19 % 256, Y * 37 % 256, (X * Y * 7 + 3) % 256));
  return Out;
}

QImage FromColours(int Count) {
  return Indexed(Count, std::vector<QRgb>(Colours.begin(), Colours.begin() + Count));
}

std::string Pad(std::string Row) {
  while (Row.size() % 4)
    Row += '\0';
  return Row;
}

// An information header of HeaderSize bytes; the fields past 40 that are
// given (the masks of the longer headers) follow, the rest are zero.
std::string InfoHeader(std::uint32_t HeaderSize, int W, int H, int Bits, std::uint32_t Compression,
                       std::uint32_t ColoursUsed, const std::vector<std::uint32_t> &Masks = {},
                       std::uint32_t ImageSize = 0) {
  std::string Out = U32(HeaderSize) + U32(std::uint32_t(W)) + U32(std::uint32_t(H)) + U16(1) +
                    U16(std::uint32_t(Bits)) + U32(Compression) + U32(ImageSize) + U32(2835) + U32(2835) +
                    U32(ColoursUsed) + U32(0);
  for (std::uint32_t Mask : Masks)
    if (Out.size() < HeaderSize)
      Out += U32(Mask);
  if (HeaderSize >= 108 && Out.size() < HeaderSize)
    Out += U32(0x73524742); // the colour space: sRGB
  Out.resize(HeaderSize, '\0');
  return Out;
}

std::string Table(int Count, std::size_t EntrySize = 4) {
  std::string Out;
  for (int I = 0; I < Count; ++I) {
    // Entries past the picture's colours only fill the table.
    const QRgb C = I < int(Colours.size()) ? Colours[std::size_t(I)] : qRgb(I, 255 - I, I / 2);
    Out += {char(qBlue(C)), char(qGreen(C)), char(qRed(C))};
    if (EntrySize == 4)
      Out += '\0';
  }
  return Out;
}

// Rows of packed indices of Bits bits, in the order the height's sign says.
std::string IndexRows(int Bits, int Count, bool TopDown) {
  std::string Out;
  for (int R = 0; R < Height; ++R) {
    const int Y = TopDown ? R : Height - 1 - R;
    std::string Row((Width * Bits + 7) / 8, '\0');
    for (int X = 0; X < Width; ++X) {
      const int Bit = X * Bits;
      Row[std::size_t(Bit / 8)] =
          char(std::uint8_t(Row[std::size_t(Bit / 8)]) | IndexAt(X, Y, Count) << (8 - Bits - Bit % 8));
    }
    Out += Pad(Row);
  }
  return Out;
}

// Channel value V of 8 bits in a field of Mask, as a 16- or 32-bit pixel holds it.
std::uint32_t Field(std::uint32_t Mask, int V) {
  if (!Mask)
    return 0;
  int Shift = 0;
  while (!(Mask >> Shift & 1))
    ++Shift;
  int Bits = 0;
  while (Shift + Bits < 32 && (Mask >> (Shift + Bits) & 1))
    ++Bits;
  return std::uint32_t(Bits >= 8 ? V << (Bits - 8) : V >> (8 - Bits)) << Shift;
}

std::string MaskedRows(const QImage &Picture, int Bits, const std::array<std::uint32_t, 4> &Masks,
                       bool TopDown) {
  std::string Out;
  for (int R = 0; R < Height; ++R) {
    const int Y = TopDown ? R : Height - 1 - R;
    std::string Row;
    for (int X = 0; X < Width; ++X) {
      const QRgb C = Picture.pixel(X, Y);
      const std::uint32_t P = Field(Masks[0], qRed(C)) | Field(Masks[1], qGreen(C)) |
                              Field(Masks[2], qBlue(C)) | Field(Masks[3], 255);
      Row += Bits == 16 ? U16(P) : Bits == 24 ? U32(P).substr(0, 3) : U32(P);
    }
    Out += Pad(Row);
  }
  return Out;
}

// What a field of 5 or 6 bits keeps of each channel, widened again.
QImage Quantized(const QImage &Picture, const std::array<std::uint32_t, 4> &Masks) {
  QImage Out = Picture;
  auto Keep = [](std::uint32_t Mask, int V) {
    int Bits = 0;
    for (std::uint32_t M = Mask; M; M >>= 1)
      Bits += int(M & 1);
    if (Bits >= 8)
      return V;
    int Kept = V >> (8 - Bits), Wide = 0;
    for (int Filled = 0; Filled < 8; Filled += Bits)
      Wide |= Filled + Bits <= 8 ? Kept << (8 - Filled - Bits) : Kept >> (Filled + Bits - 8);
    return Wide & 0xFF;
  };
  for (int Y = 0; Y < Height; ++Y)
    for (int X = 0; X < Width; ++X) {
      const QRgb C = Picture.pixel(X, Y);
      Out.setPixel(X, Y, qRgb(Keep(Masks[0], qRed(C)), Keep(Masks[1], qGreen(C)), Keep(Masks[2], qBlue(C))));
    }
  return Out;
}

// Run-length bits of the indexed picture, bottom-up, each line a mix of runs
// and a literal run; line Jump is reached by a jump over two lines from its
// fourth pixel, and the bits end early after line EndAfter.
std::string Runs(int Bits, int Count, int Jump, int EndAfter, QImage &Shown) {
  const std::vector<QRgb> Palette(Colours.begin(), Colours.begin() + Count);
  Shown = Indexed(Count, Palette);
  std::string Out;
  auto Blank = [&](int X, int Y) { Shown.setPixel(X, Y, Palette[0]); };
  for (int R = 0; R < Height; ++R) {
    const int Y = Height - 1 - R;
    if (R == EndAfter + 1) {
      for (int Row = R; Row < Height; ++Row)
        for (int X = 0; X < Width; ++X)
          Blank(X, Height - 1 - Row);
      Out += std::string("\0\1", 2);
      return Out;
    }
    int X = 0;
    if (R == Jump) {
      // The pixels jumped over stay at index 0: the rest of this line, two
      // whole lines, and the first three of the line the jump lands on.
      for (int Skip = 3; Skip < Width; ++Skip)
        Blank(Skip, Y);
      for (int Skip = 0; Skip < Width; ++Skip) {
        Blank(Skip, Y - 1);
        if (Y - 2 >= 0 && Skip < 3)
          Blank(Skip, Y - 2);
      }
      // Three pixels as one literal run, then the jump.
      std::string Literal;
      if (Bits == 8)
        Literal = {char(IndexAt(0, Y, Count)), char(IndexAt(1, Y, Count)), char(IndexAt(2, Y, Count)), '\0'};
      else
        Literal = {char(IndexAt(0, Y, Count) << 4 | IndexAt(1, Y, Count)), char(IndexAt(2, Y, Count) << 4),
                   '\0', '\0'};
      Out += std::string("\0\3", 2) + Literal.substr(0, Bits == 8 ? 4 : 2);
      Out += std::string("\0\2", 2) + char(0) + char(2);
      R += 2;
      X = 3;
      if (R >= Height)
        break;
    }
    const int Row = Height - 1 - R;
    // A run of two equal pixels where the picture has them, else literal pixels.
    std::string Literal;
    int LiteralCount = 0;
    auto Flush = [&] {
      if (LiteralCount == 0)
        return;
      if (LiteralCount < 3) {
        for (int I = 0; I < LiteralCount; ++I) {
          const int Index = Bits == 8 ? std::uint8_t(Literal[std::size_t(I)])
                                      : (std::uint8_t(Literal[std::size_t(I / 2)]) >> (I % 2 ? 0 : 4)) & 0xF;
          Out += char(1);
          Out += char(Bits == 8 ? Index : Index << 4);
        }
      } else {
        Out += char(0);
        Out += char(LiteralCount);
        Out += Literal;
        if (Literal.size() % 2)
          Out += '\0';
      }
      Literal.clear();
      LiteralCount = 0;
    };
    while (X < Width) {
      const int Index = IndexAt(X, Row, Count);
      if (X + 1 < Width && IndexAt(X + 1, Row, Count) == Index) {
        Flush();
        int Run = 2;
        while (X + Run < Width && IndexAt(X + Run, Row, Count) == Index)
          ++Run;
        Out += char(Run);
        Out += char(Bits == 8 ? Index : Index << 4 | Index);
        X += Run;
        continue;
      }
      if (Bits == 8)
        Literal += char(Index);
      else if (LiteralCount % 2 == 0)
        Literal += char(Index << 4);
      else
        Literal.back() = char(std::uint8_t(Literal.back()) | Index);
      ++LiteralCount;
      ++X;
    }
    Flush();
    Out += std::string("\0\0", 2);
  }
  Out += std::string("\0\1", 2);
  return Out;
}

TKind Palettes(const std::string &Name, std::uint32_t HeaderSize, int Bits, int Count, int ColoursUsed,
               bool TopDown, bool MagickReads = true) {
  const std::string Header =
      HeaderSize == 12
          ? U32(12) + U16(Width) + U16(Height) + U16(1) + U16(std::uint32_t(Bits))
          : InfoHeader(HeaderSize, Width, TopDown ? -Height : Height, Bits, 0, std::uint32_t(ColoursUsed));
  const std::string Head =
      Header +
      Table(HeaderSize == 12 ? 1 << Bits : (ColoursUsed ? ColoursUsed : 1 << Bits), HeaderSize == 12 ? 3 : 4);
  return {Name, Head + IndexRows(Bits, Count, TopDown), Head.size(), FromColours(Count), MagickReads};
}

// A masked kind: the masks in the header (52 bytes and longer) or behind a
// 40-byte one (three for bit fields, four for alpha bit fields).
TKind Masked(const std::string &Name, std::uint32_t HeaderSize, int Bits, std::uint32_t Compression,
             const std::array<std::uint32_t, 4> &Masks, bool TopDown, bool MagickReads = true) {
  const QImage Source = Bits == 16 ? FromColours(16) : TrueColour();
  const std::vector<std::uint32_t> InHeader(Masks.begin(), Masks.end());
  std::string Dib = InfoHeader(HeaderSize, Width, TopDown ? -Height : Height, Bits, Compression, 0,
                               HeaderSize > 40 ? InHeader : std::vector<std::uint32_t>{});
  if (HeaderSize == 40 && Compression != 0)
    for (int I = 0; I < (Compression == 6 ? 4 : 3); ++I)
      Dib += U32(Masks[std::size_t(I)]);
  return {Name, Dib + MaskedRows(Source, Bits, Masks, TopDown), Dib.size(), Quantized(Source, Masks),
          MagickReads};
}

} // namespace

std::string Plain24(const QImage &Picture) {
  std::string Rows;
  for (int Y = Picture.height() - 1; Y >= 0; --Y) {
    std::string Row;
    for (int X = 0; X < Picture.width(); ++X) {
      const QRgb C = Picture.pixel(X, Y);
      Row += {char(qBlue(C)), char(qGreen(C)), char(qRed(C))};
    }
    Rows += Pad(Row);
  }
  return InfoHeader(40, Picture.width(), Picture.height(), 24, 0, 0) + Rows;
}

std::string FileOf(const std::string &Dib, std::size_t BitsAt) {
  return "BM" + U32(std::uint32_t(14 + Dib.size())) + U32(0) + U32(std::uint32_t(14 + BitsAt)) + Dib;
}

std::vector<TKind> AllKinds() {
  const std::array<std::uint32_t, 4> Rgb555 = {0x7C00, 0x03E0, 0x001F, 0},
                                     Rgb565 = {0xF800, 0x07E0, 0x001F, 0},
                                     Argb1555 = {0x7C00, 0x03E0, 0x001F, 0x8000},
                                     Argb4444 = {0x0F00, 0x00F0, 0x000F, 0xF000},
                                     Xrgb = {0x00FF0000, 0x0000FF00, 0x000000FF, 0},
                                     Argb = {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000},
                                     Xbgr = {0x000000FF, 0x0000FF00, 0x00FF0000, 0},
                                     Rgb101010 = {0x3FF00000, 0x000FFC00, 0x000003FF, 0};
  std::vector<TKind> Kinds = {
      Palettes("core, 1 bit", 12, 1, 2, 0, false),
      Palettes("core, 4 bits", 12, 4, 16, 0, false),
      Palettes("core, 8 bits", 12, 8, 16, 0, false),
      Palettes("40, 1 bit", 40, 1, 2, 0, false),
      Palettes("40, 1 bit, top-down", 40, 1, 2, 0, true),
      Palettes("40, 4 bits, full table", 40, 4, 16, 0, false),
      Palettes("40, 4 bits, a table of 5", 40, 4, 5, 5, false),
      Palettes("40, 8 bits, a table of 9", 40, 8, 9, 9, false),
      Palettes("40, 8 bits, a table of 9, top-down", 40, 8, 9, 9, true),
      Palettes("40, 8 bits, full table", 40, 8, 16, 256, false),
      Palettes("108, 8 bits, a table of 16", 108, 8, 16, 16, false),
      Palettes("124, 4 bits, a table of 7, top-down", 124, 4, 7, 7, true),
      Masked("40, 16 bits", 40, 16, 0, Rgb555, false),
      Masked("40, 16 bits, top-down", 40, 16, 0, Rgb555, true),
      Masked("40, 24 bits", 40, 24, 0, Xrgb, false),
      Masked("40, 24 bits, top-down", 40, 24, 0, Xrgb, true),
      Masked("40, 32 bits", 40, 32, 0, Xrgb, false),
      Masked("40, 16 bits, bit fields 565", 40, 16, 3, Rgb565, false),
      Masked("40, 32 bits, bit fields BGR", 40, 32, 3, Xbgr, false),
      // ImageMagick narrows a field wider than 8 bits by scaling and one of 4 bits by no repeat, where
      // the platform keeps a field's top bits and repeats its bits: these two are compared in 24 bits.
      Masked("40, 32 bits, bit fields 10-10-10", 40, 32, 3, Rgb101010, true, false),
      Masked("108, 16 bits, alpha 4444", 108, 16, 3, Argb4444, false, false),
      // ImageMagick does not read the alpha bit fields compression.
      Masked("40, 16 bits, alpha bit fields 1555", 40, 16, 6, Argb1555, false, false),
      Masked("40, 32 bits, alpha bit fields", 40, 32, 6, Argb, false, false),
      Masked("52, 16 bits, bit fields 565", 52, 16, 3, Rgb565, false),
      Masked("52, 32 bits, bit fields BGR, top-down", 52, 32, 3, Xbgr, true),
      Masked("56, 16 bits, alpha 1555", 56, 16, 3, Argb1555, false),
      Masked("56, 32 bits, alpha", 56, 32, 3, Argb, true),
      Masked("108, 16 bits, bit fields 565", 108, 16, 3, Rgb565, false),
      Masked("108, 32 bits, alpha", 108, 32, 3, Argb, false),
      Masked("124, 32 bits, bit fields", 124, 32, 3, Xrgb, true),
      Masked("124, 24 bits", 124, 24, 0, Xrgb, false),
  };
  for (int Bits : {8, 4}) {
    const std::string Prefix = Bits == 8 ? "RLE8" : "RLE4";
    const int Count = Bits == 8 ? 9 : 16;
    QImage Whole, Jumped, Ended;
    const std::string Table16 = Table(Count);
    auto Header = [&](const std::string &Encoded) {
      return InfoHeader(40, Width, Height, Bits, Bits == 8 ? 1 : 2, std::uint32_t(Count), {},
                        std::uint32_t(Encoded.size()));
    };
    // Writers pad the bits to whole double words past the end mark; ImageMagick reads one past it.
    auto Padded = [](std::string Encoded) { return Pad(Encoded + std::string(2, '\0')); };
    const std::string WholeRuns = Padded(Runs(Bits, Count, -1, Height, Whole));
    const std::string JumpRuns = Padded(Runs(Bits, Count, 2, Height, Jumped));
    const std::string EndRuns = Padded(Runs(Bits, Count, -1, 3, Ended));
    const std::size_t BitsAt = 40 + Table16.size();
    Kinds.push_back({Prefix, Header(WholeRuns) + Table16 + WholeRuns, BitsAt, Whole});
    Kinds.push_back({Prefix + ", a jump", Header(JumpRuns) + Table16 + JumpRuns, BitsAt, Jumped});
    Kinds.push_back({Prefix + ", an early end", Header(EndRuns) + Table16 + EndRuns, BitsAt, Ended});
  }
  return Kinds;
}

} // namespace bitmap_kinds
