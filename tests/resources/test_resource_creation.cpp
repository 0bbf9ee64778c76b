// The Resource File dialog's Creation tab: entries from the typed fields, and
// bitmap and icon files imported into the project's resources, checked in the
// dialogs and in the saved file.
#include "resdlg_fixture.h"

#include "ide_ledger.h"

#include <QImage>
#include <QLabel>
#include <QPixmap>

using namespace resdlg_test;

namespace {

// The script turns to the Creation page first, so an import can follow steps that left another
// page open. The answer has to come right after the click, which is what opens the file dialog.
std::string Import(const char *Button, const std::string &Path) {
  return std::string("page \"Creation\"\nclick ") + Button + "\nanswer-file \"" + Path + "\"\n";
}

// Follows a creation that succeeds, because the new entry's form then opens by itself and later
// steps must address it. After a failed creation the script expects messages instead.
const std::string OpenedEntry = "form \"ResourceEntryForm\"\n";

} // namespace

// The failing attempts come first and each corrects one field before the next, so every refusal
// has a single cause. The final count of 6 is the project's 5 entries plus the one success, which
// shows that no refused attempt left an entry behind.
TEST_F(ResDlgTest, CreateEntryTakesTheTypedTypeNameAndHeaderValues) {
  TDriver D(QString::fromStdString(OpenResources() +
                                   "page \"Creation\"\n"
                                   // The designed name is no name: both messages, and no entry.
                                   "click btnCreate\n"
                                   "expect-message \"Bad resource name\" \"Bad name.*\"\n"
                                   "expect-message \"Error\" \"Failed to create resource entry\"\n"
                                   "set eCreateName \"100\"\n"
                                   "set cbCreateType \"RT_NOSUCH\"\n"
                                   "click btnCreate\n"
                                   "expect-message \"Error\" \"Failed to create resource entry\"\n"
                                   "set cbCreateType \"RT_RCDATA\"\n"
                                   "set eCreateVersion \"one\"\n"
                                   "click btnCreate\n"
                                   "expect-message \"Error\" \"Failed to create resource entry\"\n"
                                   "set eCreateVersion \"0\"\n"
                                   // Flags and language keep their low 16 bits.
                                   "set eCreateFlags \"0x11000\"\n"
                                   "set eCreateCharacteristics \"-2\"\n"
                                   "click btnCreate\n" +
                                   OpenedEntry +
                                   "click btnGetResourceType\n"
                                   "expect tGetResourceType \"RT_RCDATA\"\n"
                                   "click btnGetResourceName\n"
                                   "expect tGetResourceName \"100\"\n"
                                   "pick cbHeaderValue 0\n"
                                   "click btnGetHeaderValue\n"
                                   "expect tGetHeaderValue \"0x00001000\"\n"
                                   "pick cbHeaderValue 1\n"
                                   "click btnGetHeaderValue\n"
                                   "expect tGetHeaderValue \"0x00000407\"\n"
                                   "close\n"
                                   "fail CreateEntry\n"
                                   "click btnCreate\n"
                                   "expect-message \"Error\" \"Failed to create resource entry\"\n"
                                   "fail CreateEntry off\n"
                                   "page \"General\"\n"
                                   "click btnGetEntryCount\n"
                                   "expect tGetEntryCount \"6\"\n" +
                                   CloseResourcesSaving()));
  // The script types no language, so the 0x0407 read back from the dialog and from the saved file
  // comes from this setting. It has to be made before Play runs the script.
  D.SetLanguage(0x0407);
  Play({}, &D);
  // Type 10 is RT_RCDATA.
  const auto R = FindRecord(SavedRecords(), 10, vcl::TResIdent::FromOrdinal(100));
  ASSERT_TRUE(R);
  // 0x11000 was typed; without its bit 16 it is 0x1000.
  EXPECT_EQ(R->MemoryFlags, 0x1000);
  EXPECT_EQ(R->LanguageId, 0x0407);
  // The characteristics keep all 32 bits, so the typed -2 is stored as 0xFFFFFFFE.
  EXPECT_EQ(R->Characteristics, 0xFFFFFFFEu);
  EXPECT_TRUE(R->Data.empty());
}

TEST_F(ResDlgTest, ABitmapFileBecomesOneBitmapEntryWithoutItsFileHeader) {
  // The second colour is found at the top left and the first at the bottom right, so the probe
  // expects red at (0, 0) and green at (4, 2). A picture drawn upside down would fail.
  const std::string Bmp = BmpFile(Dib24(5, 3, 0x00FF00, 0xFF0000));
  Probes["picture"] = [](QWidget &Form) {
    const QImage Picture = Form.findChild<QLabel *>("DataImage")->pixmap().toImage();
    EXPECT_EQ(Picture.size(), QSize(5, 3));
    EXPECT_EQ(Picture.pixelColor(0, 0), QColor(0xFF, 0, 0));
    EXPECT_EQ(Picture.pixelColor(4, 2), QColor(0, 0xFF, 0));
  };
  // The type box is not set by the script; the import itself is expected to leave RT_BITMAP in it.
  // The size shown is that of the file less its 14-byte file header.
  Play(OpenResources() +
       "page \"Creation\"\nset eCreateName \"\\\"PICTURE\\\"\"\nset eCreateFlags \"0x30\"\n" +
       Import("btnCreateBitmap", File("sky.bmp", Bmp)) + OpenedEntry +
       "click btnGetResourceName\n"
       "expect tGetResourceName \"\\\"PICTURE\\\"\"\n"
       "page \"Data\"\n"
       "click btnGetData\n"
       "expect tGetData \"RT_BITMAP: " +
       std::to_string(Bmp.size() - 14) +
       "\"\n"
       "probe picture\n"
       "close\n"
       "expect cbCreateType \"RT_BITMAP\"\n" +
       CloseResourcesSaving());
  const auto R = FindRecord(SavedRecords(), 2, Named("PICTURE"));
  ASSERT_TRUE(R);
  // The resource form of a bitmap starts at the information header, so the stored bytes must equal
  // the file from offset 14 on.
  EXPECT_EQ(Bytes(R->Data), Bmp.substr(14));
  EXPECT_EQ(R->MemoryFlags, 0x30);
  EXPECT_EQ(R->LanguageId, 0x0409);
}

TEST_F(ResDlgTest, AnIconFileBecomesOneEntryPerImageAndAGroupNumberedOnFromTheProjects) {
  // Read before anything is played, since it serves twice: its first two records supply real icon
  // images, and the whole list restores the project file after each case.
  const auto Original = SavedRecords();
  // The third image has unusual header fields and three bytes that are no picture. It shows that
  // the directory values are carried over from the file and not worked out from the image data.
  const std::vector<TIconImage> Images = {
      {32, 32, 16, 0, 1, 4, Bytes(Original[0].Data)},
      {16, 16, 0, 0, 1, 8, Bytes(Original[1].Data)},
      {48, 24, 2, 7, 3, 1, std::string("\x01\x02\x03", 3)},
  };
  const std::string Ico = IcoFile(Images, 1);
  struct TCase {
    const char *What;
    std::string Setup;
    // The number expected for the first image's entry; the others follow on from it.
    std::uint16_t First;
  };
  // Numbering goes on from the highest numeric icon name: 2 gives 3, 7 gives 8. The last case
  // deletes both numbered icons and leaves a string name, so it starts at 1.
  const TCase Cases[] = {
      {"after the project's 1 and 2", "", 3},
      // The highest numeric one counts, not the last or a string-named one.
      {"after 7", CreateEntry("7", "RT_ICON") + "close\n" + CreateEntry("\\\"X\\\"", "RT_ICON") + "close\n",
       8},
      {"with only string names",
       "page \"General\"\nset eDeleteHandle \"1\"\nclick btnDeleteHandle\nset eDeleteHandle \"2\"\n"
       "click btnDeleteHandle\n" +
           CreateEntry("\\\"X\\\"", "RT_ICON") + "close\n",
       1},
  };
  for (const TCase &C : Cases) {
    SCOPED_TRACE(C.What);
    // The form that opens after the import belongs to the first image, not to the group, so the
    // picture is the 32 x 32 one and the name shown is C.First.
    Probes["large"] = [](QWidget &Form) {
      EXPECT_EQ(Form.findChild<QLabel *>("DataImage")->pixmap().size(), QSize(32, 32));
    };
    Play(OpenResources() + C.Setup + "page \"Creation\"\nset eCreateName \"\\\"APPICON\\\"\"\n" +
         Import("btnCreateIcon", File("app.ico", Ico)) + OpenedEntry +
         "click btnGetResourceName\n"
         "expect tGetResourceName \"" +
         std::to_string(C.First) +
         "\"\n"
         "page \"Data\"\n"
         "click btnGetData\n"
         "probe large\n"
         "close\n"
         "expect cbCreateType \"RT_ICON\"\n" +
         CloseResourcesSaving());
    const auto Records = SavedRecords();
    const auto Group = FindRecord(Records, 14, Named("APPICON"));
    ASSERT_TRUE(Group);
    const std::string Dir = Bytes(Group->Data);
    // A group has a 6-byte header and 14 bytes for each image. An icon file uses 16, because it
    // holds a 4-byte offset where the group holds a 2-byte entry name.
    ASSERT_EQ(Dir.size(), 6u + 14 * 3);
    // The header's three words are the reserved 0, type 1 for icons, and the image count.
    EXPECT_EQ(Dir.substr(0, 6), U16(0) + U16(1) + U16(3));
    for (std::size_t J = 0; J < 3; ++J) {
      SCOPED_TRACE(J);
      const TIconImage &I = Images[J];
      // In the first case the three images get the names 3, 4 and 5.
      const auto Id = std::uint16_t(C.First + J);
      // Built from a list of characters, so zero bytes such as the reserved field are kept and do
      // not end the string.
      const std::string Entry = {char(I.Width), char(I.Height), char(I.Colours), char(I.Reserved)};
      EXPECT_EQ(Dir.substr(6 + 14 * J, 14),
                Entry + U16(I.Planes) + U16(I.BitCount) + U32(std::uint32_t(I.Data.size())) + U16(Id));
      // Type 3 is RT_ICON. The entry is looked up by the name just found in the group, which ties
      // the directory to the image data.
      const auto Image = FindRecord(Records, 3, vcl::TResIdent::FromOrdinal(Id));
      ASSERT_TRUE(Image);
      EXPECT_EQ(Bytes(Image->Data), I.Data);
    }
    // Back to the project as it came, for the next case.
    Session.reset();
    // The ledger is read once the session is destroyed and before the next one exists, so a
    // leftover is reported under the case that caused it.
    EXPECT_EQ(ide::TLedger::Instance().Report(), "");
    // The file is rewritten before the new session opens the project, or the next case would start
    // with this case's icons and count on from them.
    Project.Write("Project1.res", Bytes(vcl::WriteResFile(Original)));
    Session = std::make_unique<ide::TIdeSession>();
    ASSERT_TRUE(Session->Model.OpenProject(Project.Dir().string(), true));
    std::string Error;
    ASSERT_EQ(Session->LoadPackage(OMBREX_PACKAGE_PATH, Error), ide::TLoadOutcome::Loaded) << Error;
  }
}

TEST_F(ResDlgTest, AnIconFileWithoutImagesLeavesAnEmptyGroupAndFails) {
  // The group is created before the import finds that it has no image to open. The script
  // therefore expects the failure message and no entry form, yet the group is in the saved file.
  Play(OpenResources() + "page \"Creation\"\nset eCreateName \"\\\"EMPTY\\\"\"\n" +
       Import("btnCreateIcon", File("none.ico", IcoFile({}, 1))) +
       "expect-message \"Error\" \"Failed to create icon resource\"\n" + CloseResourcesSaving());
  const auto Group = FindRecord(SavedRecords(), 14, Named("EMPTY"));
  ASSERT_TRUE(Group);
  EXPECT_EQ(Bytes(Group->Data), U16(0) + U16(1) + U16(0));
  // The project's 5 records and the empty group.
  EXPECT_EQ(SavedRecords().size(), 6u);
}

TEST_F(ResDlgTest, FilesThatDoNotFitTheirOwnHeadersAreRefusedBeforeAnyEntryIsMade) {
  const std::string Image(8, 'i');
  const std::string OneImage = IcoFile({{32, 32, 0, 0, 1, 4, Image}});
  struct TCase {
    // Failure is the word used in the closing message, and Says is the text that follows the path
    // in the first message.
    const char *What, *Button, *Failure;
    std::string Bytes, Says;
  };
  // The last three start from a valid file of one image. A count of 3 written at offset 4 needs a
  // directory of 6 + 3 * 16 = 54 bytes. Dropping the last byte cuts the image short. Offset 18 is
  // 12 bytes into the first directory entry, where the image's file offset is stored.
  const TCase Cases[] = {
      {"a bitmap of its file header only", "btnCreateBitmap", "bitmap", BmpFile("").substr(0, 14),
       "is not a bitmap file: its headers do not fit in its 14 bytes"},
      {"an empty file", "btnCreateBitmap", "bitmap", "",
       "is not a bitmap file: its headers do not fit in its 0 bytes"},
      {"an icon file of four bytes", "btnCreateIcon", "icon", U16(0) + U16(1),
       "is not an icon file: its directory does not fit in its 4 bytes"},
      {"more images than directory entries", "btnCreateIcon", "icon",
       OneImage.substr(0, 4) + U16(3) + OneImage.substr(6), "is not an icon file: its directory*"},
      {"an image past the end", "btnCreateIcon", "icon", OneImage.substr(0, OneImage.size() - 1),
       "is not an icon file: image 0 runs past the end of the file"},
      {"an offset past the end", "btnCreateIcon", "icon",
       OneImage.substr(0, 18) + U32(0xFFFFFFF0) + OneImage.substr(22),
       "is not an icon file: image 0 runs past the end of the file"},
  };
  std::string Script = OpenResources() + "page \"Creation\"\nset eCreateName \"\\\"BAD\\\"\"\n";
  int N = 0;
  for (const TCase &C : Cases) {
    // The path is part of the expected message, so each case gets a file of its own.
    const std::string Path = File("bad" + std::to_string(N++) + ".bin", C.Bytes);
    // A refused file brings two messages in this order: the reason with the path, then the general
    // failure.
    Script += "click " + std::string(C.Button) + "\nanswer-file \"" + Path +
              "\"\nexpect-message \"Error\" \"" + Path + " " + C.Says +
              "\"\nexpect-message \"Error\" \"Failed to create " + C.Failure + " resource\"\n";
  }
  // A missing file is the import's plain failure.
  Script += "click btnCreateBitmap\nanswer-file \"" + Project.Path("missing.bmp") +
            "\"\nexpect-message \"Error\" \"Failed to create bitmap resource\"\n";
  // Five is the project's own count, so none of the refused files added an entry.
  Play(Script + "page \"General\"\nclick btnGetEntryCount\nexpect tGetEntryCount \"5\"\n" + CloseResources());
}

TEST_F(ResDlgTest, EveryBitmapFileOfMoreThan14BytesIsCopiedFromOffset14Unread) {
  struct TCase {
    const char *Name;
    std::string Bytes;
  };
  // None of these is a usable bitmap. The headers claim sizes that are too small or too large, and
  // NOTBM lacks the BM signature. Its 32 bytes leave 18 to store, which is above 12, so the Data
  // tab reports an error, while ONEBYTE leaves 1 and is dumped.
  const TCase Cases[] = {
      {"ONEBYTE", BmpFile("").substr(0, 14) + "x"},
      {"SHORT", BmpFile(U32(12) + "ab")},
      {"SMALLHEADER", BmpFile(U32(4) + std::string(40, '\1'))},
      {"LARGEHEADER", BmpFile(U32(1000) + std::string(40, '\0'))},
      {"NOTBM", "PK" + std::string(30, '\7')},
  };
  std::string Script = OpenResources();
  int N = 0;
  for (const TCase &C : Cases)
    Script += "page \"Creation\"\nset eCreateName \"\\\"" + std::string(C.Name) + "\\\"\"\n" +
              Import("btnCreateBitmap", File("odd" + std::to_string(N++) + ".bmp", C.Bytes)) + OpenedEntry +
              "page \"Data\"\nclick btnGetData\n" +
              // Showing them is the Data tab's business: its error report, or a dump of 12 bytes or fewer.
              (C.Bytes.size() - 14 > 12
                   ? "expect-message \"IDE\" \"The entry's data is not a bitmap that can be shown\"\n"
                   : "") +
              "expect tGetData \"RT_BITMAP: " + std::to_string(C.Bytes.size() - 14) + "\"\n" + "close\n";
  Play(Script + CloseResourcesSaving());
  for (const TCase &C : Cases) {
    const auto R = FindRecord(SavedRecords(), 2, Named(C.Name));
    ASSERT_TRUE(R) << C.Name;
    EXPECT_EQ(Bytes(R->Data), C.Bytes.substr(14)) << C.Name;
  }
}

TEST_F(ResDlgTest, IconNamesArePassedOutOnlyUpTo65535) {
  const std::string Two = IcoFile({{1, 1, 0, 0, 1, 1, "a"}, {1, 1, 0, 0, 1, 1, "b"}});
  const std::string One = IcoFile({{1, 1, 0, 0, 1, 1, "c"}});
  const std::string TwoPath = File("two.ico", Two);
  // With 65534 taken, 65535 is the one number left above it. Two images do not fit and the file is
  // refused as a whole; the single image that follows still gets 65535.
  Play(OpenResources() + CreateEntry("65534", "RT_ICON") + "close\nset eCreateName \"9\"\n" +
       Import("btnCreateIcon", TwoPath) + "expect-message \"Error\" \"" + TwoPath +
       " has 2 images, more than the icon names left after 65534\"\n"
       "expect-message \"Error\" \"Failed to create icon resource\"\n" +
       Import("btnCreateIcon", File("one.ico", One)) + OpenedEntry +
       "click btnGetResourceName\n"
       "expect tGetResourceName \"65535\"\n"
       "close\n" +
       CloseResourcesSaving());
  EXPECT_TRUE(FindRecord(SavedRecords(), 3, vcl::TResIdent::FromOrdinal(65535)));
  // A name counted on to 65536 and cut to 16 bits would be 0.
  EXPECT_FALSE(FindRecord(SavedRecords(), 3, vcl::TResIdent::FromOrdinal(0)));
}

TEST_F(ResDlgTest, ImportsStopQuietlyOnBadFieldsAndOfferOnlyAFileOfTheirKind) {
  // The icon file has no images, so its import fails after the file has been chosen, which is
  // enough to test the name offered next.
  const std::string Bmp = File("a.bmp", BmpFile(Dib24(1, 1, 0, 0))), Ico = File("b.ico", IcoFile({}));
  // The fields are checked before a file is asked for, so a bad name or language ends the import
  // without a file dialog. The type box changes even then, as the expectations after those clicks
  // show.
  TDriver D(QString::fromStdString(OpenResources() +
                                   "page \"Creation\"\n"
                                   // The name's own message and nothing more.
                                   "click btnCreateBitmap\n"
                                   "expect-message \"Bad resource name\" \"Bad name.*\"\n"
                                   "expect cbCreateType \"RT_BITMAP\"\n"
                                   "set eCreateName \"50\"\n"
                                   "set eCreateLang \"en\"\n"
                                   "click btnCreateIcon\n"
                                   "expect cbCreateType \"RT_ICON\"\n"
                                   "set eCreateLang \"0x0409\"\n"
                                   "click btnCreateIcon\n"
                                   "answer-file cancel\n"
                                   "click btnCreateBitmap\n"
                                   "answer-file \"" +
                                   Bmp + "\"\n" + OpenedEntry +
                                   "close\n"
                                   "click btnCreateIcon\n"
                                   "answer-file \"" +
                                   Ico +
                                   "\"\n"
                                   "expect-message \"Error\" \"Failed to create icon resource\"\n"
                                   "click btnCreateIcon\n"
                                   "answer-file cancel\n"
                                   "click btnCreateBitmap\n"
                                   "answer-file cancel\n" +
                                   CloseResources()));
  // The driver is the test's own so that its recorded file requests can be read afterwards.
  Play({}, &D);
  struct TOffer {
    std::string Filter, DefaultExt, FileName;
  };
  // The two clicks stopped by bad fields make no request. The name offered is the last file
  // chosen, and only if it is of the kind asked for: the third offer is empty after a.bmp, the
  // fourth has b.ico, and the fifth is empty although a.bmp was chosen earlier.
  const TOffer Offers[] = {
      {"Icons (*.ico)|*.ico", "ico", ""},   {"Bitmaps (*.bmp)|*.bmp", "bmp", ""},
      {"Icons (*.ico)|*.ico", "ico", ""},   {"Icons (*.ico)|*.ico", "ico", Ico},
      {"Bitmaps (*.bmp)|*.bmp", "bmp", ""},
  };
  // The loop indexes Offers by request, so the counts must agree before it runs.
  ASSERT_EQ(D.Requests.size(), std::size(Offers));
  for (std::size_t I = 0; I < D.Requests.size(); ++I) {
    SCOPED_TRACE(I);
    EXPECT_EQ(D.Requests[I].Filter, Offers[I].Filter);
    EXPECT_EQ(D.Requests[I].DefaultExt, Offers[I].DefaultExt);
    EXPECT_EQ(D.Requests[I].FileName, Offers[I].FileName);
  }
}
