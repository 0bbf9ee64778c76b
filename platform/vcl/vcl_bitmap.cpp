#include "vcl_bitmap.h"

#include "vcl_bytes.h"

#include <algorithm>
#include <array>
#include <bit>
#include <optional>
#include <vector>

namespace vcl {

namespace {

constexpr std::size_t FileHeaderSize = 14;
// Enough for any picture a dialog shows; a header may claim anything, and a
// run-length bitmap of a few bytes may claim a billion pixels. The picture is
// held twice while shown (image and pixmap), so this keeps it to 256 MiB each,
// the bound Qt's own image readers keep by default.
constexpr std::uint64_t MaxPixels = std::uint64_t(1) << 26;
// The largest icon the platform's icon directories can name.
constexpr std::int64_t MaxIconSide = 256;

enum TCompression : std::uint32_t {
  biRgb = 0,
  biRle8 = 1,
  biRle4 = 2,
  biBitFields = 3,
  biAlphaBitFields = 6
};

// One colour channel's mask: its value widened (or narrowed) to 8 bits, the
// bits repeated from the top so that a full field is 255.
struct TChannel {
  std::uint32_t Mask = 0;
  int Shift = 0, Width = 0;

  explicit TChannel(std::uint32_t ChannelMask) : Mask(ChannelMask) {
    if (Mask == 0)
      return;
    Shift = std::countr_zero(Mask);
    Width = std::bit_width(Mask >> Shift);
  }
  std::uint8_t Of(std::uint32_t Pixel) const {
    if (Width == 0)
      return 0;
    const std::uint32_t Value = (Pixel & Mask) >> Shift;
    if (Width >= 8)
      return std::uint8_t(Value >> (Width - 8));
    std::uint32_t Wide = 0;
    for (int Filled = 0; Filled < 8; Filled += Width)
      Wide |= Filled + Width <= 8 ? Value << (8 - Filled - Width) : Value >> (Filled + Width - 8);
    return std::uint8_t(Wide);
  }
};

struct THeader {
  std::int64_t Width = 0, Height = 0;
  bool TopDown = false;
  int Bits = 0;
  std::uint32_t Compression = biRgb;
  // Where the colour table starts, how many entries it has and how wide each is.
  std::size_t TableAt = 0, TableCount = 0, EntrySize = 4;
  std::array<std::uint32_t, 3> Masks{};
  // An icon's 32-bit pixels carry their opacity in the top byte.
  std::uint32_t AlphaMask = 0;
};

// What the bits stand for: a picture of its own, or an icon or cursor image,
// whose header counts the colour bits and the mask below them as one height.
enum class TDibKind { Bitmap, Icon };

bool Fail(std::string &Error, const char *Reason) {
  Error = Reason;
  return false;
}

bool ReadHeader(const TByteReader &In, TDibKind Kind, THeader &Header, std::string &Error) {
  if (!In.HasAt(0, 4))
    return Fail(Error, "no bitmap header");
  const std::uint32_t HeaderSize = In.U32At(0);
  std::uint32_t ColoursUsed = 0;
  if (Kind == TDibKind::Icon && HeaderSize < 40)
    return Fail(Error, "an icon image has an information header");
  if (HeaderSize == 12) {
    if (!In.HasAt(0, 12))
      return Fail(Error, "the core header runs past the data");
    Header.Width = In.U16At(4);
    Header.Height = In.U16At(6);
    if (In.U16At(8) != 1)
      return Fail(Error, "a bitmap has one plane");
    Header.Bits = In.U16At(10);
    Header.EntrySize = 3;
  } else {
    if (HeaderSize < 40)
      return Fail(Error, "the header is neither the core header nor an information header");
    if (!In.HasAt(0, HeaderSize))
      return Fail(Error, "the header runs past the data");
    Header.Width = std::int32_t(In.U32At(4));
    Header.Height = std::int32_t(In.U32At(8));
    if (In.U16At(12) != 1)
      return Fail(Error, "a bitmap has one plane");
    Header.Bits = In.U16At(14);
    Header.Compression = In.U32At(16);
    ColoursUsed = In.U32At(32);
  }
  Header.TopDown = Header.Height < 0;
  Header.Height = Header.TopDown ? -Header.Height : Header.Height;
  if (Kind == TDibKind::Icon) {
    if (Header.TopDown)
      return Fail(Error, "an icon image is bottom-up");
    // The height counts the mask too.
    Header.Height /= 2;
    if (Header.Compression != biRgb)
      return Fail(Error, "an icon image's bits are not compressed");
  }
  if (Header.Width <= 0 || Header.Height <= 0)
    return Fail(Error, "the bitmap has no pixels");
  if (Kind == TDibKind::Icon && (Header.Width > MaxIconSide || Header.Height > MaxIconSide))
    return Fail(Error, "an icon image is at most 256 pixels a side");
  if (std::uint64_t(Header.Width) * std::uint64_t(Header.Height) > MaxPixels)
    return Fail(Error, "the bitmap is too large");

  const bool Masked = Header.Compression == biBitFields || Header.Compression == biAlphaBitFields;
  switch (Header.Compression) {
  case biRgb:
    if (Header.Bits != 1 && Header.Bits != 4 && Header.Bits != 8 && Header.Bits != 16 && Header.Bits != 24 &&
        Header.Bits != 32)
      return Fail(Error, "a bit count the platform does not draw");
    break;
  case biRle8:
  case biRle4:
    if (Header.Bits != (Header.Compression == biRle8 ? 8 : 4))
      return Fail(Error, "run-length bits of another width than their pixels");
    if (Header.TopDown)
      return Fail(Error, "a run-length bitmap is bottom-up");
    break;
  case biBitFields:
  case biAlphaBitFields:
    if (Header.Bits != 16 && Header.Bits != 32)
      return Fail(Error, "colour masks belong to 16 or 32 bits");
    break;
  default:
    return Fail(Error, "a compression the platform does not draw");
  }
  if (HeaderSize == 12 && Header.Bits == 16)
    return Fail(Error, "a bit count the platform does not draw");

  // An information header of 40 bytes is followed by its masks; the longer
  // ones hold them.
  Header.TableAt = HeaderSize;
  if (Masked) {
    const std::size_t MasksAt = HeaderSize >= 52 ? 40 : HeaderSize;
    if (!In.HasAt(MasksAt, 12))
      return Fail(Error, "the colour masks run past the data");
    Header.Masks = {In.U32At(MasksAt), In.U32At(MasksAt + 4), In.U32At(MasksAt + 8)};
    if (HeaderSize < 52)
      Header.TableAt = HeaderSize + (Header.Compression == biAlphaBitFields ? 16 : 12);
  } else if (Header.Bits == 16) {
    Header.Masks = {0x7C00, 0x03E0, 0x001F};
  } else if (Header.Bits >= 24) {
    Header.Masks = {0xFF0000, 0x00FF00, 0x0000FF};
    if (Kind == TDibKind::Icon && Header.Bits == 32)
      Header.AlphaMask = 0xFF000000;
  }
  // A palette may be short; beyond 8 bits its entries are only a hint and are skipped.
  const std::size_t Full = Header.Bits <= 8 ? std::size_t(1) << Header.Bits : 0;
  Header.TableCount = ColoursUsed != 0 ? ColoursUsed : Full;
  if (!In.HasAt(Header.TableAt, Header.TableCount * Header.EntrySize) || Header.TableCount > In.Size())
    return Fail(Error, "the colour table runs past the data");
  return true;
}

struct TPalette {
  std::vector<QRgb> Colours;
  // An index past a short table is black.
  QRgb operator[](std::size_t Index) const { return Index < Colours.size() ? Colours[Index] : qRgb(0, 0, 0); }
};

TPalette ReadPalette(const TByteReader &In, const THeader &Header) {
  TPalette Palette;
  if (Header.Bits > 8)
    return Palette;
  const std::size_t Count = std::min(Header.TableCount, std::size_t(1) << Header.Bits);
  Palette.Colours.reserve(Count);
  for (std::size_t I = 0; I < Count; ++I) {
    const std::size_t At = Header.TableAt + I * Header.EntrySize;
    Palette.Colours.push_back(qRgb(In.U8At(At + 2), In.U8At(At + 1), In.U8At(At)));
  }
  return Palette;
}

// The image row that a row of the bitmap's bits fills.
int ImageRow(const THeader &Header, std::int64_t BitsRow) {
  return int(Header.TopDown ? BitsRow : Header.Height - 1 - BitsRow);
}

// The bytes of one row of Width pixels of Bits each: rows end on a 32-bit word.
std::uint64_t RowStride(std::int64_t Width, int Bits) {
  return (std::uint64_t(Width) * std::uint64_t(Bits) + 31) / 32 * 4;
}

bool DecodeRows(const TByteReader &In, std::size_t BitsAt, const THeader &Header, const TPalette &Palette,
                QImage &Out, std::string &Error) {
  const std::uint64_t Stride = RowStride(Header.Width, Header.Bits);
  if (Stride * std::uint64_t(Header.Height) > In.Size() ||
      !In.HasAt(BitsAt, std::size_t(Stride * Header.Height)))
    return Fail(Error, "the pixel bits run past the data");
  const TChannel Red(Header.Masks[0]), Green(Header.Masks[1]), Blue(Header.Masks[2]), Alpha(Header.AlphaMask);
  for (std::int64_t Row = 0; Row < Header.Height; ++Row) {
    const std::size_t RowAt = BitsAt + std::size_t(Row * std::int64_t(Stride));
    auto *Line = reinterpret_cast<QRgb *>(Out.scanLine(ImageRow(Header, Row)));
    for (std::int64_t Column = 0; Column < Header.Width; ++Column) {
      if (Header.Bits <= 8) {
        const std::uint64_t Bit = std::uint64_t(Column) * std::uint64_t(Header.Bits);
        const std::uint8_t Byte = In.U8At(RowAt + std::size_t(Bit / 8));
        const int Shift = 8 - Header.Bits - int(Bit % 8);
        Line[Column] = Palette[(Byte >> Shift) & ((1u << Header.Bits) - 1)];
        continue;
      }
      const std::size_t At = RowAt + std::size_t(Column) * std::size_t(Header.Bits / 8);
      const std::uint32_t Pixel = Header.Bits == 16 ? In.U16At(At)
                                  : Header.Bits == 24
                                      ? std::uint32_t(In.U16At(At)) | std::uint32_t(In.U8At(At + 2)) << 16
                                      : In.U32At(At);
      Line[Column] = Header.AlphaMask ? qRgba(Red.Of(Pixel), Green.Of(Pixel), Blue.Of(Pixel), Alpha.Of(Pixel))
                                      : qRgb(Red.Of(Pixel), Green.Of(Pixel), Blue.Of(Pixel));
    }
  }
  return true;
}

// Run-length bits: runs of one index (two alternating ones for 4 bits),
// literal runs padded to a word, and escapes for the end of a line, the end
// of the picture and a jump ahead. Pixels no run reaches keep index 0.
bool DecodeRuns(const TByteReader &In, std::size_t BitsAt, const THeader &Header, const TPalette &Palette,
                QImage &Out, std::string &Error) {
  Out.fill(Palette[0]);
  const bool Four = Header.Bits == 4;
  std::int64_t Column = 0, Row = 0;
  auto Put = [&](std::uint32_t Index) {
    if (Row < Header.Height && Column < Header.Width)
      reinterpret_cast<QRgb *>(Out.scanLine(ImageRow(Header, Row)))[Column] = Palette[Index];
    ++Column;
  };
  std::size_t At = BitsAt;
  while (Row < Header.Height) {
    if (!In.HasAt(At, 2))
      return true; // Bits that stop without their end mark leave the rest at index 0.
    const std::uint8_t Count = In.U8At(At), Value = In.U8At(At + 1);
    At += 2;
    if (Count > 0) {
      for (int I = 0; I < Count; ++I)
        Put(Four ? (I % 2 == 0 ? Value >> 4 : Value & 0xF) : Value);
      continue;
    }
    if (Value == 0) {
      Column = 0;
      ++Row;
    } else if (Value == 1) {
      return true;
    } else if (Value == 2) {
      if (!In.HasAt(At, 2))
        return Fail(Error, "a jump runs past the data");
      Column += In.U8At(At);
      Row += In.U8At(At + 1);
      At += 2;
    } else {
      const std::size_t Bytes = Four ? (Value + 1u) / 2 : Value;
      if (!In.HasAt(At, Bytes))
        return Fail(Error, "a literal run runs past the data");
      for (int I = 0; I < Value; ++I) {
        const std::uint8_t Byte = In.U8At(At + std::size_t(Four ? I / 2 : I));
        Put(Four ? (I % 2 == 0 ? Byte >> 4 : Byte & 0xF) : Byte);
      }
      At += (Bytes + 1) / 2 * 2;
    }
  }
  return true;
}

// The AND mask below an icon's colour bits: a set bit leaves its pixel
// transparent, the others opaque. Colour bits of 32 with any opacity of their
// own keep it and need no mask, as the platform draws them; a mask that the
// data cuts short leaves the picture opaque, as the platform's readers do.
void ApplyIconMask(const TByteReader &In, std::size_t MaskAt, const THeader &Header, QImage &Out) {
  const auto Opaque = [&Out] {
    for (int Row = 0; Row < Out.height(); ++Row) {
      const auto *Line = reinterpret_cast<const QRgb *>(Out.constScanLine(Row));
      if (std::any_of(Line, Line + Out.width(), [](QRgb Pixel) { return qAlpha(Pixel) != 0; }))
        return true;
    }
    return false;
  };
  if (Header.AlphaMask && Opaque())
    return;
  const std::uint64_t Stride = RowStride(Header.Width, 1);
  const bool Masked = Stride * std::uint64_t(Header.Height) <= In.Size() &&
                      In.HasAt(MaskAt, std::size_t(Stride * std::uint64_t(Header.Height)));
  for (std::int64_t Row = 0; Row < Header.Height; ++Row) {
    const std::size_t RowAt = MaskAt + std::size_t(Row * std::int64_t(Stride));
    auto *Line = reinterpret_cast<QRgb *>(Out.scanLine(ImageRow(Header, Row)));
    for (std::int64_t Column = 0; Column < Header.Width; ++Column) {
      const bool Clear = Masked && ((In.U8At(RowAt + std::size_t(Column / 8)) >> (7 - Column % 8)) & 1);
      Line[Column] = Clear ? qRgba(0, 0, 0, 0) : (Line[Column] | 0xFF000000u);
    }
  }
}

// The header, colour table and bits at the start of In, as Kind reads them.
QImage LoadDib(const TByteReader &In, TDibKind Kind, std::string &Error) {
  THeader Header;
  if (!ReadHeader(In, Kind, Header, Error))
    return {};
  const TPalette Palette = ReadPalette(In, Header);
  QImage Out(int(Header.Width), int(Header.Height),
             Kind == TDibKind::Icon ? QImage::Format_ARGB32 : QImage::Format_RGB32);
  if (Out.isNull()) {
    Error = "no memory for the picture";
    return {};
  }
  const std::size_t BitsAt = Header.TableAt + Header.TableCount * Header.EntrySize;
  const bool Decoded = Header.Compression == biRle8 || Header.Compression == biRle4
                           ? DecodeRuns(In, BitsAt, Header, Palette, Out, Error)
                           : DecodeRows(In, BitsAt, Header, Palette, Out, Error);
  if (!Decoded)
    return {};
  if (Kind == TDibKind::Icon)
    ApplyIconMask(In,
                  BitsAt + std::size_t(RowStride(Header.Width, Header.Bits) * std::uint64_t(Header.Height)),
                  Header, Out);
  return Out;
}

} // namespace

QImage LoadBitmapFile(const std::uint8_t *Data, std::size_t Size, std::string &Error) {
  if (Size < FileHeaderSize || Data[0] != 'B' || Data[1] != 'M') {
    Error = "no bitmap file header";
    return {};
  }
  // The pixel bits are found behind the header, masks and colour table, not
  // from the file header's offset: the bitmap a resource holds is packed.
  return LoadDib(TByteReader({Data + FileHeaderSize, Size - FileHeaderSize}), TDibKind::Bitmap, Error);
}

QImage LoadIconImage(const std::uint8_t *Data, std::size_t Size, std::string &Error) {
  return LoadDib(TByteReader({Data, Size}), TDibKind::Icon, Error);
}

} // namespace vcl
