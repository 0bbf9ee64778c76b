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

  explicit TChannel(std::uint32_t M) : Mask(M) {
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

bool ReadHeader(const TByteReader &In, TDibKind Kind, THeader &H, std::string &Error) {
  if (!In.HasAt(0, 4))
    return Fail(Error, "no bitmap header");
  const std::uint32_t HeaderSize = In.U32At(0);
  std::uint32_t ColoursUsed = 0;
  if (Kind == TDibKind::Icon && HeaderSize < 40)
    return Fail(Error, "an icon image has an information header");
  if (HeaderSize == 12) {
    if (!In.HasAt(0, 12))
      return Fail(Error, "the core header runs past the data");
    H.Width = In.U16At(4);
    H.Height = In.U16At(6);
    if (In.U16At(8) != 1)
      return Fail(Error, "a bitmap has one plane");
    H.Bits = In.U16At(10);
    H.EntrySize = 3;
  } else {
    if (HeaderSize < 40)
      return Fail(Error, "the header is neither the core header nor an information header");
    if (!In.HasAt(0, HeaderSize))
      return Fail(Error, "the header runs past the data");
    H.Width = std::int32_t(In.U32At(4));
    H.Height = std::int32_t(In.U32At(8));
    if (In.U16At(12) != 1)
      return Fail(Error, "a bitmap has one plane");
    H.Bits = In.U16At(14);
    H.Compression = In.U32At(16);
    ColoursUsed = In.U32At(32);
  }
  H.TopDown = H.Height < 0;
  H.Height = H.TopDown ? -H.Height : H.Height;
  if (Kind == TDibKind::Icon) {
    if (H.TopDown)
      return Fail(Error, "an icon image is bottom-up");
    // The height counts the mask too.
    H.Height /= 2;
    if (H.Compression != biRgb)
      return Fail(Error, "an icon image's bits are not compressed");
  }
  if (H.Width <= 0 || H.Height <= 0)
    return Fail(Error, "the bitmap has no pixels");
  if (Kind == TDibKind::Icon && (H.Width > MaxIconSide || H.Height > MaxIconSide))
    return Fail(Error, "an icon image is at most 256 pixels a side");
  if (std::uint64_t(H.Width) * std::uint64_t(H.Height) > MaxPixels)
    return Fail(Error, "the bitmap is too large");

  const bool Masked = H.Compression == biBitFields || H.Compression == biAlphaBitFields;
  switch (H.Compression) {
  case biRgb:
    if (H.Bits != 1 && H.Bits != 4 && H.Bits != 8 && H.Bits != 16 && H.Bits != 24 && H.Bits != 32)
      return Fail(Error, "a bit count the platform does not draw");
    break;
  case biRle8:
  case biRle4:
    if (H.Bits != (H.Compression == biRle8 ? 8 : 4))
      return Fail(Error, "run-length bits of another width than their pixels");
    if (H.TopDown)
      return Fail(Error, "a run-length bitmap is bottom-up");
    break;
  case biBitFields:
  case biAlphaBitFields:
    if (H.Bits != 16 && H.Bits != 32)
      return Fail(Error, "colour masks belong to 16 or 32 bits");
    break;
  default:
    return Fail(Error, "a compression the platform does not draw");
  }
  if (HeaderSize == 12 && H.Bits == 16)
    return Fail(Error, "a bit count the platform does not draw");

  // An information header of 40 bytes is followed by its masks; the longer
  // ones hold them.
  H.TableAt = HeaderSize;
  if (Masked) {
    const std::size_t MasksAt = HeaderSize >= 52 ? 40 : HeaderSize;
    if (!In.HasAt(MasksAt, 12))
      return Fail(Error, "the colour masks run past the data");
    H.Masks = {In.U32At(MasksAt), In.U32At(MasksAt + 4), In.U32At(MasksAt + 8)};
    if (HeaderSize < 52)
      H.TableAt = HeaderSize + (H.Compression == biAlphaBitFields ? 16 : 12);
  } else if (H.Bits == 16) {
    H.Masks = {0x7C00, 0x03E0, 0x001F};
  } else if (H.Bits >= 24) {
    H.Masks = {0xFF0000, 0x00FF00, 0x0000FF};
    if (Kind == TDibKind::Icon && H.Bits == 32)
      H.AlphaMask = 0xFF000000;
  }
  // A palette may be short; beyond 8 bits its entries are only a hint and are skipped.
  const std::size_t Full = H.Bits <= 8 ? std::size_t(1) << H.Bits : 0;
  H.TableCount = ColoursUsed != 0 ? ColoursUsed : Full;
  if (!In.HasAt(H.TableAt, H.TableCount * H.EntrySize) || H.TableCount > In.Size())
    return Fail(Error, "the colour table runs past the data");
  return true;
}

struct TPalette {
  std::vector<QRgb> Colours;
  // An index past a short table is black.
  QRgb operator[](std::size_t Index) const { return Index < Colours.size() ? Colours[Index] : qRgb(0, 0, 0); }
};

TPalette ReadPalette(const TByteReader &In, const THeader &H) {
  TPalette P;
  if (H.Bits > 8)
    return P;
  const std::size_t Count = std::min(H.TableCount, std::size_t(1) << H.Bits);
  P.Colours.reserve(Count);
  for (std::size_t I = 0; I < Count; ++I) {
    const std::size_t At = H.TableAt + I * H.EntrySize;
    P.Colours.push_back(qRgb(In.U8At(At + 2), In.U8At(At + 1), In.U8At(At)));
  }
  return P;
}

// The image row that a row of the bitmap's bits fills.
int ImageRow(const THeader &H, std::int64_t BitsRow) {
  return int(H.TopDown ? BitsRow : H.Height - 1 - BitsRow);
}

// The bytes of one row of Width pixels of Bits each: rows end on a 32-bit word.
std::uint64_t RowStride(std::int64_t Width, int Bits) {
  return (std::uint64_t(Width) * std::uint64_t(Bits) + 31) / 32 * 4;
}

bool DecodeRows(const TByteReader &In, std::size_t BitsAt, const THeader &H, const TPalette &P, QImage &Out,
                std::string &Error) {
  const std::uint64_t Stride = RowStride(H.Width, H.Bits);
  if (Stride * std::uint64_t(H.Height) > In.Size() || !In.HasAt(BitsAt, std::size_t(Stride * H.Height)))
    return Fail(Error, "the pixel bits run past the data");
  const TChannel Red(H.Masks[0]), Green(H.Masks[1]), Blue(H.Masks[2]), Alpha(H.AlphaMask);
  for (std::int64_t Row = 0; Row < H.Height; ++Row) {
    const std::size_t RowAt = BitsAt + std::size_t(Row * std::int64_t(Stride));
    auto *Line = reinterpret_cast<QRgb *>(Out.scanLine(ImageRow(H, Row)));
    for (std::int64_t X = 0; X < H.Width; ++X) {
      if (H.Bits <= 8) {
        const std::uint64_t Bit = std::uint64_t(X) * std::uint64_t(H.Bits);
        const std::uint8_t Byte = In.U8At(RowAt + std::size_t(Bit / 8));
        const int Shift = 8 - H.Bits - int(Bit % 8);
        Line[X] = P[(Byte >> Shift) & ((1u << H.Bits) - 1)];
        continue;
      }
      const std::size_t At = RowAt + std::size_t(X) * std::size_t(H.Bits / 8);
      const std::uint32_t Pixel = H.Bits == 16 ? In.U16At(At)
                                  : H.Bits == 24
                                      ? std::uint32_t(In.U16At(At)) | std::uint32_t(In.U8At(At + 2)) << 16
                                      : In.U32At(At);
      Line[X] = H.AlphaMask ? qRgba(Red.Of(Pixel), Green.Of(Pixel), Blue.Of(Pixel), Alpha.Of(Pixel))
                            : qRgb(Red.Of(Pixel), Green.Of(Pixel), Blue.Of(Pixel));
    }
  }
  return true;
}

// Run-length bits: runs of one index (two alternating ones for 4 bits),
// literal runs padded to a word, and escapes for the end of a line, the end
// of the picture and a jump ahead. Pixels no run reaches keep index 0.
bool DecodeRuns(const TByteReader &In, std::size_t BitsAt, const THeader &H, const TPalette &P, QImage &Out,
                std::string &Error) {
  Out.fill(P[0]);
  const bool Four = H.Bits == 4;
  std::int64_t X = 0, Row = 0;
  auto Put = [&](std::uint32_t Index) {
    if (Row < H.Height && X < H.Width)
      reinterpret_cast<QRgb *>(Out.scanLine(ImageRow(H, Row)))[X] = P[Index];
    ++X;
  };
  std::size_t At = BitsAt;
  while (Row < H.Height) {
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
      X = 0;
      ++Row;
    } else if (Value == 1) {
      return true;
    } else if (Value == 2) {
      if (!In.HasAt(At, 2))
        return Fail(Error, "a jump runs past the data");
      X += In.U8At(At);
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
void ApplyIconMask(const TByteReader &In, std::size_t MaskAt, const THeader &H, QImage &Out) {
  const auto Opaque = [&Out] {
    for (int Y = 0; Y < Out.height(); ++Y) {
      const auto *Line = reinterpret_cast<const QRgb *>(Out.constScanLine(Y));
      if (std::any_of(Line, Line + Out.width(), [](QRgb Pixel) { return qAlpha(Pixel) != 0; }))
        return true;
    }
    return false;
  };
  if (H.AlphaMask && Opaque())
    return;
  const std::uint64_t Stride = RowStride(H.Width, 1);
  const bool Masked = Stride * std::uint64_t(H.Height) <= In.Size() &&
                      In.HasAt(MaskAt, std::size_t(Stride * std::uint64_t(H.Height)));
  for (std::int64_t Row = 0; Row < H.Height; ++Row) {
    const std::size_t RowAt = MaskAt + std::size_t(Row * std::int64_t(Stride));
    auto *Line = reinterpret_cast<QRgb *>(Out.scanLine(ImageRow(H, Row)));
    for (std::int64_t X = 0; X < H.Width; ++X) {
      const bool Clear = Masked && ((In.U8At(RowAt + std::size_t(X / 8)) >> (7 - X % 8)) & 1);
      Line[X] = Clear ? qRgba(0, 0, 0, 0) : (Line[X] | 0xFF000000u);
    }
  }
}

// The header, colour table and bits at the start of In, as Kind reads them.
QImage LoadDib(const TByteReader &In, TDibKind Kind, std::string &Error) {
  THeader H;
  if (!ReadHeader(In, Kind, H, Error))
    return {};
  const TPalette Palette = ReadPalette(In, H);
  QImage Out(int(H.Width), int(H.Height),
             Kind == TDibKind::Icon ? QImage::Format_ARGB32 : QImage::Format_RGB32);
  if (Out.isNull()) {
    Error = "no memory for the picture";
    return {};
  }
  const std::size_t BitsAt = H.TableAt + H.TableCount * H.EntrySize;
  const bool Decoded = H.Compression == biRle8 || H.Compression == biRle4
                           ? DecodeRuns(In, BitsAt, H, Palette, Out, Error)
                           : DecodeRows(In, BitsAt, H, Palette, Out, Error);
  if (!Decoded)
    return {};
  if (Kind == TDibKind::Icon)
    ApplyIconMask(In, BitsAt + std::size_t(RowStride(H.Width, H.Bits) * std::uint64_t(H.Height)), H, Out);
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
