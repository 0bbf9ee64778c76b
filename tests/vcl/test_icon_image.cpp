// Icon and cursor images as the platform reads them from a resource: every
// bit count with its mask, colours that carry their own opacity, and what is
// refused with its reason. Each picture is checked against the pixels it
// stands for and, where Qt's own icon reader is installed, against that
// reader's view of the same image in an .ico file.
#include "test_app.h"
#include "vcl_bitmap.h"
#include "vcl_win32.h"

#include <QColor>
#include <QImage>
#include <QImageReader>

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace {

constexpr int Width = 11, Height = 9;

std::string U16(std::uint32_t V) { return {char(V & 0xFF), char(V >> 8 & 0xFF)}; }
std::string U32(std::uint32_t V) { return U16(V & 0xFFFF) + U16(V >> 16); }

std::string Pad(std::string Row) {
  while (Row.size() % 4)
    Row += '\0';
  return Row;
}

const std::array<QRgb, 4> Colours = {qRgb(0, 0, 0), qRgb(255, 255, 255), qRgb(200, 16, 40),
                                     qRgb(10, 90, 250)};

// The picture: a palette index at each place, and where the mask leaves it
// transparent (a corner and a diagonal).
int IndexAt(int X, int Y, int Count) { return (X + 3 * Y) % Count; }
bool ClearAt(int X, int Y) { return (X < 2 && Y < 2) || X == Y + 3; }
QRgb TrueColourAt(int X, int Y) { return qRgb(X * 23 % 256, Y * 29 % 256, (X * Y * 5 + 7) % 256); }

struct TIcon {
  std::string Name;
  std::string Dib; // the image as an RT_ICON entry holds it
  QImage Expected; // ARGB
  int Bits = 0;
  bool QtReads = true;
};

std::string Header(int Bits, int W = Width, int H = Height * 2, std::uint32_t Compression = 0) {
  return U32(40) + U32(std::uint32_t(W)) + U32(std::uint32_t(H)) + U16(1) + U16(std::uint32_t(Bits)) +
         U32(Compression) + U32(0) + U32(0) + U32(0) + U32(0) + U32(0);
}

std::string MaskRows() {
  std::string Out;
  for (int Y = Height - 1; Y >= 0; --Y) {
    std::string Row((Width + 7) / 8, '\0');
    for (int X = 0; X < Width; ++X)
      if (ClearAt(X, Y))
        Row[std::size_t(X / 8)] = char(std::uint8_t(Row[std::size_t(X / 8)]) | 0x80 >> (X % 8));
    Out += Pad(Row);
  }
  return Out;
}

TIcon Indexed(int Bits) {
  const int Count = Bits == 1 ? 2 : 4;
  TIcon Icon{std::to_string(Bits) + " bits", Header(Bits), QImage(Width, Height, QImage::Format_ARGB32),
             Bits};
  for (int I = 0; I < (1 << Bits); ++I) {
    const QRgb C = I < Count ? Colours[std::size_t(I)] : qRgb(I, I, I);
    Icon.Dib += {char(qBlue(C)), char(qGreen(C)), char(qRed(C)), '\0'};
  }
  for (int Y = Height - 1; Y >= 0; --Y) {
    std::string Row((Width * Bits + 7) / 8, '\0');
    for (int X = 0; X < Width; ++X) {
      const int Bit = X * Bits;
      Row[std::size_t(Bit / 8)] =
          char(std::uint8_t(Row[std::size_t(Bit / 8)]) | IndexAt(X, Y, Count) << (8 - Bits - Bit % 8));
      Icon.Expected.setPixel(X, Y, ClearAt(X, Y) ? 0 : Colours[std::size_t(IndexAt(X, Y, Count))]);
    }
    Icon.Dib += Pad(Row);
  }
  Icon.Dib += MaskRows();
  return Icon;
}

// 24 or 32 bits; Alpha gives each 32-bit pixel's opacity (none: all zero).
TIcon TrueColour(int Bits, bool OwnAlpha) {
  TIcon Icon{std::to_string(Bits) + " bits" + (OwnAlpha ? " with their own opacity" : ""), Header(Bits),
             QImage(Width, Height, QImage::Format_ARGB32), Bits};
  for (int Y = Height - 1; Y >= 0; --Y) {
    std::string Row;
    for (int X = 0; X < Width; ++X) {
      const QRgb C = TrueColourAt(X, Y);
      const int Alpha = OwnAlpha ? (X * 40 + Y) % 256 : 0;
      Row += {char(qBlue(C)), char(qGreen(C)), char(qRed(C))};
      if (Bits == 32)
        Row += char(Alpha);
      // The mask counts only where the colours have no opacity of their own.
      Icon.Expected.setPixel(X, Y,
                             OwnAlpha        ? qRgba(qRed(C), qGreen(C), qBlue(C), Alpha)
                             : ClearAt(X, Y) ? 0
                                             : C);
    }
    Icon.Dib += Pad(Row);
  }
  Icon.Dib += MaskRows();
  return Icon;
}

// The picture as it is drawn: its colours weighed by their opacity, so that
// what a wholly transparent pixel holds beneath is never seen.
QImage Seen(const QImage &Picture) { return Picture.convertToFormat(QImage::Format_ARGB32_Premultiplied); }

std::string Difference(const QImage &Shown, const QImage &Expected) {
  if (Shown.size() != Expected.size())
    return "size " + std::to_string(Shown.width()) + "x" + std::to_string(Shown.height());
  const QImage A = Seen(Shown), B = Seen(Expected);
  for (int Y = 0; Y < B.height(); ++Y)
    for (int X = 0; X < B.width(); ++X)
      if (A.pixel(X, Y) != B.pixel(X, Y))
        return "pixel (" + std::to_string(X) + ", " + std::to_string(Y) + ") is " +
               QColor::fromRgba(Shown.pixel(X, Y)).name(QColor::HexArgb).toStdString() + ", expected " +
               QColor::fromRgba(Expected.pixel(X, Y)).name(QColor::HexArgb).toStdString();
  return {};
}

// The image alone in an .ico file, as Qt's icon reader takes it.
QImage ReadByQt(const TIcon &Icon) {
  const std::string Ico = U16(0) + U16(1) + U16(1) + char(Width) + char(Height) + char(0) + char(0) + U16(1) +
                          U16(std::uint32_t(Icon.Bits)) + U32(std::uint32_t(Icon.Dib.size())) + U32(22) +
                          Icon.Dib;
  return QImage::fromData(reinterpret_cast<const uchar *>(Ico.data()), int(Ico.size()), "ICO");
}

QImage Read(const std::string &Dib, std::string &Error) {
  return vcl::LoadIconImage(reinterpret_cast<const std::uint8_t *>(Dib.data()), Dib.size(), Error);
}

TEST(IconImage, EveryBitCountShowsItsPixelsThroughItsMask) {
  const bool QtHasItsReader = QImageReader::supportedImageFormats().contains("ico");
  for (const TIcon &Icon : {Indexed(1), Indexed(4), Indexed(8), TrueColour(24, false), TrueColour(32, false),
                            TrueColour(32, true)}) {
    SCOPED_TRACE(Icon.Name);
    std::string Error;
    const QImage Ours = Read(Icon.Dib, Error);
    ASSERT_FALSE(Ours.isNull()) << Error;
    EXPECT_EQ(Difference(Ours, Icon.Expected), "");
    // Through the platform's entry point too, as a resource's icon is made.
    HICON Made = CreateIconFromResource(reinterpret_cast<PBYTE>(const_cast<char *>(Icon.Dib.data())),
                                        DWORD(Icon.Dib.size()), 1, 0x00030000);
    ASSERT_NE(vcl::IconImage(Made), nullptr);
    EXPECT_EQ(Difference(*vcl::IconImage(Made), Icon.Expected), "");
    DestroyIcon(Made);
    // The platform draws 24 bits, and 32 without an opacity of their own,
    // through their mask; Qt's reader leaves the one opaque and the other
    // wholly transparent.
    if (QtHasItsReader && (Icon.Bits < 24 || Icon.Name == "32 bits with their own opacity")) {
      EXPECT_EQ(Difference(Ours, ReadByQt(Icon)), "") << "against Qt's icon reader";
    }
  }
}

TEST(IconImage, AMaskTheDataCutsShortLeavesThePictureOpaque) {
  TIcon Icon = Indexed(4);
  Icon.Dib.resize(Icon.Dib.size() - 1);
  std::string Error;
  const QImage Ours = Read(Icon.Dib, Error);
  ASSERT_FALSE(Ours.isNull()) << Error;
  for (int Y = 0; Y < Height; ++Y)
    for (int X = 0; X < Width; ++X)
      ASSERT_EQ(Ours.pixel(X, Y), Colours[std::size_t(IndexAt(X, Y, 4))]) << X << ", " << Y;
}

TEST(IconImage, WhatIsNoIconImageIsRefusedWithItsReason) {
  const std::string Good = Indexed(4).Dib;
  auto Patched = [&Good](std::size_t At, const std::string &Bytes) {
    return std::string(Good).replace(At, Bytes.size(), Bytes);
  };
  const std::pair<std::string, std::string> Cases[] = {
      {"no bitmap header", std::string("\x28\0", 2)},
      {"an icon image has an information header", Patched(0, U32(12))},
      {"the header runs past the data", Good.substr(0, 39)},
      // A cursor's bytes read as an icon's: its hot spot where the header's size is.
      {"the header runs past the data", U16(3) + U16(5) + Good},
      {"an icon image is bottom-up", Patched(8, U32(std::uint32_t(-Height * 2)))},
      {"the bitmap has no pixels", Patched(8, U32(1))},
      {"an icon image is at most 256 pixels a side", Patched(4, U32(257))},
      {"an icon image is at most 256 pixels a side", Patched(8, U32(514))},
      {"an icon image's bits are not compressed", Patched(16, U32(2))},
      {"a bit count the platform does not draw", Patched(14, U16(2))},
      {"the pixel bits run past the data", Good.substr(0, 40 + 64 + 20)},
  };
  for (const auto &[Reason, Dib] : Cases) {
    std::string Error;
    EXPECT_TRUE(Read(Dib, Error).isNull()) << Reason;
    EXPECT_EQ(Error, Reason);
  }
}

} // namespace
