// The Resource Entry dialog's Data tab: an entry's data as a bitmap, an icon
// or cursor, or a character dump, and SetData replacing it by a file's bytes.
#include "resdlg_fixture.h"
#include "vcl_cp1252.h"
#include "vcl_forms.h"
#include "vcl_largememo.h"

#include <QClipboard>
#include <QColor>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QPixmap>

using namespace resdlg_test;

namespace {

QLabel &Image(QWidget &Form) { return *Form.findChild<QLabel *>("DataImage"); }
vcl::TLargeMemo &Memo(QWidget &Form) { return *Form.findChild<vcl::TLargeMemo *>("DataMemo"); }
QImage Picture(QWidget &Form) { return Image(Form).pixmap().toImage(); }

// The picture is shown and the dump is not.
void ExpectPicture(QWidget &Form, int Width, int Height, bool Stretched) {
  EXPECT_TRUE(Image(Form).isVisibleTo(&Form));
  EXPECT_FALSE(Memo(Form).isVisibleTo(&Form));
  EXPECT_EQ(Image(Form).hasScaledContents(), Stretched);
  EXPECT_EQ(Picture(Form).size(), QSize(Width, Height));
}

void ExpectDump(QWidget &Form, const QString &Text) {
  EXPECT_FALSE(Image(Form).isVisibleTo(&Form));
  EXPECT_TRUE(Memo(Form).isVisibleTo(&Form));
  EXPECT_EQ(Memo(Form).PlainText(), Text);
  // The platform's text has CR LF where the view breaks a line.
  EXPECT_EQ(vcl::TextOf(&Memo(Form)), vcl::ToAnsiLines(Text));
}

std::string OpenEntry(int Index) {
  return "set eGetEntry \"" + std::to_string(Index) +
         "\"\nclick btnGetEntry\nform \"ResourceEntryForm\"\npage \"Data\"\n";
}

std::string SetData(const std::string &Path) { return "click btnSetData\nanswer-file \"" + Path + "\"\n"; }

} // namespace

TEST_F(ResDlgTest, TheProjectsBitmapAndIconsShowAsPictures) {
  Probes["bitmap"] = [](QWidget &Form) {
    ExpectPicture(Form, 24, 16, true);
    // The sky's top colour in the top-left corner, the sun's core at its place.
    EXPECT_EQ(Picture(Form).pixelColor(0, 0), QColor(0x20, 0x40, 0xA0));
    EXPECT_EQ(Picture(Form).pixelColor(16, 8), QColor(0xFF, 0xF4, 0xA0));
  };
  Probes["large icon"] = [](QWidget &Form) {
    ExpectPicture(Form, 32, 32, false);
    EXPECT_EQ(Picture(Form).pixelColor(0, 0).alpha(), 0);
    EXPECT_EQ(Picture(Form).pixelColor(16, 3), QColor(0, 0, 0xFF));
  };
  Probes["small icon"] = [](QWidget &Form) { ExpectPicture(Form, 16, 16, false); };
  Play(OpenResources() + OpenEntry(3) +
       "expect tGetData \"<data>\"\n"
       "click btnGetData\n"
       "expect tGetData \"RT_BITMAP: 1192\"\n"
       "probe bitmap\n"
       "close\n" +
       OpenEntry(0) +
       "click btnGetData\n"
       "expect tGetData \"RT_ICON: 744\"\n"
       "probe \"large icon\"\n"
       "close\n" +
       OpenEntry(1) +
       "click btnGetData\n"
       "expect tGetData \"RT_ICON: 1384\"\n"
       "probe \"small icon\"\n"
       "close\n" +
       CloseResources());
}

TEST_F(ResDlgTest, BitmapsOfEveryHeaderKindShowTheirOwnPixels) {
  // 2 x 2, 24 bits, under the 12-byte core header: rows of 8 bytes, bottom-up.
  const std::string Core = U32(12) + U16(2) + U16(2) + U16(1) + U16(24) +
                           std::string("\x00\x00\xFF\x00\xFF\x00\0\0", 8) + // bottom: red, green
                           std::string("\xFF\x00\x00\xFF\xFF\xFF\0\0", 8);  // top: blue, white
  // 8 x 1, 1 bit, colours-used 0: two palette entries, black and red, lie
  // between the header and the bits.
  const std::string OneBit = U32(40) + U32(8) + U32(1) + U16(1) + U16(1) + U32(0) + U32(4) + U32(0) + U32(0) +
                             U32(0) + U32(0) + U32(0) + U32(0x00FF0000) + std::string("\x80\0\0\0", 4);
  const std::string Dib = Dib24(3, 2, 0x00FF00, 0x0000FF);
  Probes["core"] = [](QWidget &Form) {
    ExpectPicture(Form, 2, 2, true);
    EXPECT_EQ(Picture(Form).pixelColor(0, 0), QColor(0, 0, 0xFF));
    EXPECT_EQ(Picture(Form).pixelColor(1, 0), QColor(0xFF, 0xFF, 0xFF));
    EXPECT_EQ(Picture(Form).pixelColor(0, 1), QColor(0xFF, 0, 0));
  };
  Probes["one bit"] = [](QWidget &Form) {
    ExpectPicture(Form, 8, 1, true);
    EXPECT_EQ(Picture(Form).pixelColor(0, 0), QColor(0xFF, 0, 0));
    EXPECT_EQ(Picture(Form).pixelColor(1, 0), QColor(0, 0, 0));
  };
  Probes["true colour"] = [](QWidget &Form) {
    ExpectPicture(Form, 3, 2, true);
    EXPECT_EQ(Picture(Form).pixelColor(0, 0), QColor(0, 0, 0xFF));
    EXPECT_EQ(Picture(Form).pixelColor(2, 1), QColor(0, 0xFF, 0));
  };
  std::string Script = OpenResources();
  int Name = 200;
  for (const auto &[Key, Data] :
       {std::pair<std::string, std::string>{"core", Core}, {"one bit", OneBit}, {"true colour", Dib}}) {
    Script += CreateEntry(std::to_string(Name), "RT_BITMAP") +
              SetData(File(std::to_string(Name) + ".bin", Data)) + "click btnGetData\nprobe \"" + Key +
              "\"\nclose\n";
    ++Name;
  }
  Play(Script + CloseResources());
}

TEST_F(ResDlgTest, BitmapDataThePictureRejectsIsReportedAndTheViewsStay) {
  Probes["dump"] = [](QWidget &Form) { ExpectDump(Form, "ABCDEFGHIJKL"); };
  // An information header of 40 bytes in 20 bytes of data.
  const std::string Short = U32(40) + U32(0xFFFF) + U32(0xFFFF) + U16(1) + U16(8) + U32(0);
  Play(OpenResources() + CreateEntry("300", "RT_BITMAP") + SetData(File("twelve.bin", "ABCDEFGHIJKL")) +
       // Twelve bytes or fewer are no bitmap: they are dumped.
       "click btnGetData\n"
       "expect tGetData \"RT_BITMAP: 12\"\n"
       "probe dump\n" +
       SetData(File("short.bin", Short)) +
       "click btnGetData\n"
       "expect-message \"IDE\" \"The entry's data is not a bitmap that can be shown\"\n"
       "probe dump\n"
       "close\n" +
       CloseResources());
}

TEST_F(ResDlgTest, CursorsAreConvertedAsCursorsAndAFailedConversionShowsNothing) {
  const std::string Dib = Bytes(SavedRecords()[1].Data);
  // A cursor image is an icon image behind its hot spot.
  const std::string Cursor = U16(3) + U16(5) + Dib;
  Probes["cursor"] = [](QWidget &Form) { ExpectPicture(Form, 16, 16, false); };
  Probes["empty"] = [](QWidget &Form) {
    EXPECT_TRUE(Image(Form).isVisibleTo(&Form));
    EXPECT_FALSE(Memo(Form).isVisibleTo(&Form));
    EXPECT_TRUE(Image(Form).pixmap().isNull());
  };
  Play(OpenResources() + CreateEntry("400", "RT_CURSOR") + SetData(File("cursor.bin", Cursor)) +
       "click btnGetData\n"
       "expect tGetData \"RT_CURSOR: " +
       std::to_string(Cursor.size()) +
       "\"\n"
       "probe cursor\n"
       // The same bytes as an icon start with the hot spot, which no icon
       // image does: an empty picture, without a message.
       "page \"General\"\n"
       "set eChange \"400\"\n"
       "set cbChange \"RT_ICON\"\n"
       "click btnChange\n"
       "page \"Data\"\n"
       "click btnGetData\n"
       "probe empty\n"
       // And an animated cursor (type 21) goes the cursor's way.
       "page \"General\"\n"
       "set cbChange \"21\"\n"
       "click btnChange\n"
       "page \"Data\"\n"
       "click btnGetData\n"
       "expect tGetData \"21: *\"\n"
       "probe cursor\n"
       "close\n" +
       CloseResources());
}

TEST_F(ResDlgTest, OtherDataIsDumpedWithABreakAtEveryFortyEighthCharacter) {
  const std::string A(48, 'a'), B(48, 'b');
  struct TCase {
    const char *What;
    std::string Type, Data;
    QString Shown;
  };
  const TCase Cases[] = {
      {"nothing", "RT_RCDATA", "", ""},
      {"control and high bytes", "RT_RCDATA", std::string("\x00\x0A\x1F\x20\x41\x7E\x7F\x80\xFF", 9),
       QString::fromLatin1("... A~\x7F..")},
      {"one full line", "RT_RCDATA", A, QString::fromStdString(A) + "\n"},
      {"one more", "RT_RCDATA", A + "b", QString::fromStdString(A) + "\nb"},
      // The line breaks count among the characters: later lines hold 46.
      {"95 bytes: 48, 46 and 1", "RT_RCDATA", A + B.substr(1),
       QString::fromStdString(A + "\n" + B.substr(0, 46) + "\n" + B.substr(46, 1))},
      {"96 bytes: 48, 46 and 2", "RT_RCDATA", A + B,
       QString::fromStdString(A + "\n" + B.substr(0, 46) + "\n" + B.substr(46))},
      {"a string type", "\\\"MYTYPE\\\"", "x\r\ny", "x..y"},
      {"the project's version", "RT_VERSION", "", ""},
  };
  std::string Script = OpenResources();
  int Name = 500;
  for (const TCase &C : Cases) {
    Probes[C.What] = [&C](QWidget &Form) { ExpectDump(Form, C.Shown); };
    if (C.Type == "RT_VERSION") {
      Script += OpenEntry(4) + "click btnGetData\nexpect tGetData \"RT_VERSION: 740\"\nclose\n";
      continue;
    }
    const std::string File = this->File(std::to_string(Name) + ".bin", C.Data);
    Script += CreateEntry(std::to_string(Name++), C.Type) + SetData(File) +
              "click btnGetData\n"
              "expect tGetData \"" +
              (C.Type == "RT_RCDATA" ? C.Type : "\\\"MYTYPE\\\"") + ": " + std::to_string(C.Data.size()) +
              "\"\nprobe \"" + C.What + "\"\nclose\n";
  }
  Play(Script + CloseResources());
}

TEST_F(ResDlgTest, SetDataReplacesTheEntrysBytesAndTheViewsWaitForGetData) {
  Probes["old"] = [](QWidget &Form) { ExpectDump(Form, "abc"); };
  Probes["new"] = [](QWidget &Form) { ExpectDump(Form, "wxyz"); };
  Probes["short"] = [](QWidget &Form) { ExpectDump(Form, "ab"); };
  Probes["copied"] = [](QWidget &) { EXPECT_EQ(QGuiApplication::clipboard()->text(), "wxyz"); };
  const std::string New = File("new.bin", "wxyz");
  Play(OpenResources() + CreateEntry("600") + SetData(File("old.bin", "abc")) +
       "click btnGetData\n"
       "probe old\n" +
       SetData(New) +
       "expect tGetData \"RT_RCDATA: 3\"\n"
       "probe old\n"
       "click btnGetData\n"
       "expect tGetData \"RT_RCDATA: 4\"\n"
       "probe new\n"
       // Cancelling changes nothing; a file that cannot be opened is
       // reported and leaves the entry as it was.
       "click btnSetData\n"
       "answer-file cancel\n"
       "click btnSetData\n"
       "answer-file \"" +
       Project.Path("missing.bin") +
       "\"\n"
       "expect-message \"IDE\" \"*missing.bin*\"\n"
       "click btnGetData\n"
       "expect tGetData \"RT_RCDATA: 4\"\n"
       "probe new\n" +
       // Shorter data is written into the same block, in place: the dump
       // still shows what it showed, not the new bytes over the old.
       SetData(File("short.bin", "ab")) +
       "probe new\n"
       "key Ctrl+A DataMemo\n"
       "key Ctrl+C\n"
       "probe copied\n"
       "click btnGetData\n"
       "expect tGetData \"RT_RCDATA: 2\"\n"
       "probe short\n"
       "close\n" +
       CloseResourcesSaving());
  const auto R = FindRecord(SavedRecords(), 10, vcl::TResIdent::FromOrdinal(600));
  ASSERT_TRUE(R);
  EXPECT_EQ(Bytes(R->Data), "ab");
}

TEST_F(ResDlgTest, SetDataIntoAnEntryTheIdeWillNotResizeWritesNothing) {
  Probes["old"] = [](QWidget &Form) { ExpectDump(Form, "abc"); };
  Play(OpenResources() + CreateEntry("700") + SetData(File("old.bin", "abc")) + "fail SetDataSize\n" +
       SetData(File("long.bin", "0123456789")) +
       "expect-message \"IDE\" \"The entry could not be resized to the file's 10 bytes\"\n"
       "fail SetDataSize off\n"
       "click btnGetData\n"
       "probe old\n"
       "close\n" +
       CloseResources());
}
