// Every kind of bitmap the platform reads, shown by the Data tab with the
// pixels it stands for, and decoded alike by ImageMagick.
#include "bitmap_kinds.h"
#include "resdlg_fixture.h"
#include "vcl_bitmap.h"

#include <QLabel>
#include <QPixmap>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <fstream>
#include <optional>

using namespace resdlg_test;

namespace {

// Where the two pictures differ first, or nothing.
std::string Difference(const QImage &Shown, const QImage &Expected) {
  // Sizes are compared first, so the loops never read outside Shown; a null image is reported here
  // as 0x0.
  if (Shown.size() != Expected.size())
    return "size " + std::to_string(Shown.width()) + "x" + std::to_string(Shown.height()) + ", expected " +
           std::to_string(Expected.width()) + "x" + std::to_string(Expected.height());
  // qRgb rebuilds both colours as opaque, so a difference in alpha alone does not count.
  for (int Y = 0; Y < Expected.height(); ++Y)
    for (int X = 0; X < Expected.width(); ++X)
      if (qRgb(qRed(Shown.pixel(X, Y)), qGreen(Shown.pixel(X, Y)), qBlue(Shown.pixel(X, Y))) !=
          qRgb(qRed(Expected.pixel(X, Y)), qGreen(Expected.pixel(X, Y)), qBlue(Expected.pixel(X, Y))))
        return "pixel (" + std::to_string(X) + ", " + std::to_string(Y) + ") is " +
               QColor(Shown.pixel(X, Y)).name().toStdString() + ", expected " +
               QColor(Expected.pixel(X, Y)).name().toStdString();
  return {};
}

// ImageMagick's convert, if the machine has it: the decoder the pixels are
// compared with, written by other people from other documents.
std::optional<QString> Magick() {
  // Other programs may bear the name convert, so a find counts only if its version text names
  // ImageMagick.
  for (const char *Name : {"convert-im6.q16", "magick", "convert"}) {
    const QString Path = QStandardPaths::findExecutable(Name);
    if (Path.isEmpty())
      continue;
    QProcess Version;
    Version.start(Path, {"-version"});
    if (Version.waitForFinished(-1) && Version.readAllStandardOutput().contains("ImageMagick"))
      return Path;
  }
  return std::nullopt;
}

// The picture of a bitmap file as ImageMagick decodes it, colour channels only.
QImage MagickDecode(const QString &Tool, const std::string &FileBytes, int Width, int Height,
                    std::string &Error) {
  QTemporaryDir Dir;
  const std::string Path = (Dir.path() + "/picture.bmp").toStdString();
  std::ofstream(Path, std::ios::binary) << FileBytes;
  QProcess Convert;
  // The BMP: prefix sets the format whatever the file is called, and RGB:- writes bare 8-bit
  // triples to standard output. These carry no size, which is why the caller passes Width and
  // Height.
  Convert.start(Tool, {"BMP:" + QString::fromStdString(Path), "-alpha", "off", "-depth", "8", "RGB:-"});
  if (!Convert.waitForFinished(-1) || Convert.exitCode() != 0) {
    Error = "ImageMagick refused it: " + Convert.readAllStandardError().toStdString();
    return {};
  }
  const QByteArray Rgb = Convert.readAllStandardOutput();
  // Three bytes a pixel: 5 by 3 pixels must give 45. Any other length would make the loop below
  // read the wrong pixels or run past the end.
  if (Rgb.size() != qsizetype(Width) * Height * 3) {
    Error = "ImageMagick gave " + std::to_string(Rgb.size()) + " bytes";
    return {};
  }
  QImage Out(Width, Height, QImage::Format_RGB32);
  for (int Y = 0; Y < Height; ++Y)
    for (int X = 0; X < Width; ++X) {
      const auto *P =
          reinterpret_cast<const std::uint8_t *>(Rgb.constData()) + (qsizetype(Y) * Width + X) * 3;
      Out.setPixel(X, Y, qRgb(P[0], P[1], P[2]));
    }
  return Out;
}

} // namespace

TEST_F(ResDlgTest, EveryKindOfBitmapShowsThePixelsItStandsFor) {
  // The probes keep references to these elements, so the vector must stay unchanged until Play has
  // returned.
  const std::vector<bitmap_kinds::TKind> Kinds = bitmap_kinds::AllKinds();
  std::string Script = OpenResources();
  // Counts up so that each kind gets its own entry and its own .bin file.
  int Name = 400;
  for (const bitmap_kinds::TKind &Kind : Kinds) {
    // Runs later, while the script stands on the entry's form, and reads back what its label
    // really shows.
    Probes[Kind.Name] = [&Kind](QWidget &Form) {
      const QImage Shown = Form.findChild<QLabel *>("DataImage")->pixmap().toImage();
      EXPECT_EQ(Difference(Shown, Kind.Expected), "") << Kind.Name;
    };
    // The file name answers the dialog that btnSetData opens, and tGetData must then give the same
    // byte count: "RT_BITMAP: 86" for a Dib of 86 bytes. The last close returns to the Resource
    // File dialog, where the next CreateEntry block begins.
    Script += CreateEntry(std::to_string(Name), "RT_BITMAP") + "click btnSetData\nanswer-file \"" +
              File(std::to_string(Name) + ".bin", Kind.Dib) +
              "\"\nclick btnGetData\nexpect tGetData \"RT_BITMAP: " + std::to_string(Kind.Dib.size()) +
              "\"\nprobe \"" + Kind.Name + "\"\nclose\n";
    ++Name;
  }
  Play(Script + CloseResources());
}

TEST(BitmapKinds, TheLoaderAndImageMagickDecodeEveryKindAlike) {
  const std::optional<QString> Tool = Magick();
  if (!Tool)
    GTEST_SKIP() << "ImageMagick is not installed (scripts/deps installs it)";
  for (const bitmap_kinds::TKind &Kind : bitmap_kinds::AllKinds()) {
    SCOPED_TRACE(Kind.Name);
    const std::string File = bitmap_kinds::FileOf(Kind.Dib, Kind.BitsAt);
    std::string Error;
    const QImage Ours =
        vcl::LoadBitmapFile(reinterpret_cast<const std::uint8_t *>(File.data()), File.size(), Error);
    ASSERT_FALSE(Ours.isNull()) << Error;
    EXPECT_EQ(Difference(Ours, Kind.Expected), "");
    // The file itself where ImageMagick reads its kind; always the same picture in plain 24 bits.
    const int Width = Kind.Expected.width(), Height = Kind.Expected.height();
    if (Kind.MagickReads) {
      const QImage Theirs = MagickDecode(*Tool, File, Width, Height, Error);
      ASSERT_FALSE(Theirs.isNull()) << Error;
      EXPECT_EQ(Difference(Ours, Theirs), "") << "against ImageMagick's reading of the file";
    }
    // The plain file is built from Expected, so it ties that picture to a decoder other than the
    // loader, even for kinds ImageMagick does not read.
    const QImage Plain = MagickDecode(*Tool, bitmap_kinds::FileOf(bitmap_kinds::Plain24(Kind.Expected), 40),
                                      Width, Height, Error);
    ASSERT_FALSE(Plain.isNull()) << Error;
    EXPECT_EQ(Difference(Ours, Plain), "") << "against ImageMagick's reading of the plain 24 bits";
  }
}

TEST(BitmapKinds, WhatTheLoaderRefusesItSaysWhy) {
  const bitmap_kinds::TKind Kind = bitmap_kinds::AllKinds().front();
  // Overwrites as many bytes as it is given, so the length stays and At is a plain header offset:
  // 0 header size, 4 width, 8 height, 12 planes, 14 bit count, 16 compression, 32 colours used.
  auto Patched = [](std::string Dib, std::size_t At, std::string Bytes) {
    return Dib.replace(At, Bytes.size(), Bytes);
  };
  // The cases rely on this entry's layout, so a kind inserted before it would change what they
  // patch.
  const std::string Info = bitmap_kinds::AllKinds()[3].Dib; // 40 bytes, 1 bit
  // Each message is paired with the bytes meant to cause it. Some cases change several fields: the
  // top-down one sets 8 bits and compression 1 together, so that these two agree and the height of
  // -7 is what is refused.
  const std::pair<std::string, std::string> Cases[] = {
      {"no bitmap header", std::string()},
      {"the header is neither the core header nor an information header", Patched(Info, 0, U32(20))},
      {"the header runs past the data", Info.substr(0, 30)},
      {"a bitmap has one plane", Patched(Info, 12, U16(2))},
      {"the bitmap has no pixels", Patched(Info, 4, U32(0))},
      {"the bitmap is too large", Patched(Patched(Info, 4, U32(1 << 20)), 8, U32(1 << 20))},
      // A few bytes of runs may claim a picture of gigabytes.
      {"the bitmap is too large",
       Patched(Patched(Patched(Patched(Info, 14, U16(8)), 16, U32(1)), 4, U32(1 << 14)), 8, U32(1 << 13))},
      {"a bit count the platform does not draw", Patched(Info, 14, U16(7))},
      {"a compression the platform does not draw", Patched(Info, 16, U32(4))},
      {"run-length bits of another width than their pixels", Patched(Info, 16, U32(2))},
      {"colour masks belong to 16 or 32 bits", Patched(Info, 16, U32(3))},
      {"the colour table runs past the data", Patched(Info, 32, U32(1000))},
      {"the pixel bits run past the data", Info.substr(0, Info.size() - 1)},
      {"a run-length bitmap is bottom-up",
       Patched(Patched(Patched(Info, 14, U16(8)), 16, U32(1)), 8, U32(-7))},
  };
  (void)Kind;
  for (const auto &[Reason, Dib] : Cases) {
    const std::string File = bitmap_kinds::FileOf(Dib, 0);
    std::string Error;
    EXPECT_TRUE(
        vcl::LoadBitmapFile(reinterpret_cast<const std::uint8_t *>(File.data()), File.size(), Error).isNull())
        << Reason;
    // The text must match exactly, so rewording a message in the loader means changing it here
    // too.
    EXPECT_EQ(Error, Reason);
  }
}
