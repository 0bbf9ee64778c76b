// The Data tab's GetData as the trace shows it, and a stretched bitmap drawn
// as the platform stretches it.
#include "bitmap_kinds.h"
#include "resdlg_fixture.h"

#include <QLabel>
#include <QPixmap>

#include <regex>

using namespace resdlg_test;

namespace {

// The entry operations of the trace's lines from First on, by name, in order.
std::vector<std::string> EntryCalls(const std::vector<std::string> &Lines, std::size_t First) {
  // The pattern is anchored to a numbered line with a call on entry, so calls on other objects are
  // left out. The final parenthesis forces a whole name: for "entry.GetDataSize(" the alternative
  // GetData matches but no parenthesis follows, so GetDataSize is tried next.
  static const std::regex Call(R"(^#\d+ entry\.(GetData|GetDataSize|GetResourceType)\()");
  std::vector<std::string> Out;
  for (std::size_t I = First; I < Lines.size(); ++I)
    if (std::smatch M; std::regex_search(Lines[I], M, Call))
      Out.push_back(M[1]);
  return Out;
}

} // namespace

TEST_F(ResDlgTest, GetDataMakesTheStreamsCallsThenAsksSizeTypeAndForThePicturesTheBlock) {
  using TCalls = std::vector<std::string>;
  // The first size and data calls are the stream's reading of the entry. Size and type are then
  // asked for, and a picture needs GetData once more for its block.
  const TCalls Picture = {"GetDataSize", "GetData", "GetDataSize", "GetResourceType", "GetData"};
  const TCalls Dump = {"GetDataSize", "GetData", "GetDataSize", "GetResourceType"};
  const std::string Bitmap = bitmap_kinds::AllKinds().front().Dib;
  // The probes write to these while Play runs. Mark moves to the end of the trace before each
  // click, so calls made earlier, such as those behind btnSetData, are not counted.
  std::size_t Mark = 0;
  std::vector<TCalls> Seen;
  Probes["mark"] = [&](QWidget &) { Mark = Session->Api.Tracer.Lines().size(); };
  Probes["calls"] = [&](QWidget &) { Seen.push_back(EntryCalls(Session->Api.Tracer.Lines(), Mark)); };
  const std::string Click = "probe mark\nclick btnGetData\nprobe calls\n";
  Play(OpenResources() +
       // The project's icon, a bitmap and a dump.
       "set eGetEntry \"0\"\nclick btnGetEntry\nform \"ResourceEntryForm\"\npage \"Data\"\n" + Click +
       "close\n" + CreateEntry("500", "RT_BITMAP") + "click btnSetData\nanswer-file \"" +
       File("500.bin", Bitmap) + "\"\n" + Click + "close\n" + CreateEntry("501") +
       "click btnSetData\nanswer-file \"" + File("501.bin", "dump me") + "\"\n" + Click + "close\n" +
       CloseResources());
  ASSERT_EQ(Seen.size(), 3u);
  EXPECT_EQ(Seen[0], Picture) << "icon";
  EXPECT_EQ(Seen[1], Picture) << "bitmap";
  EXPECT_EQ(Seen[2], Dump) << "dump";
}

TEST_F(ResDlgTest, AStretchedBitmapIsDrawnAsEnlargedPixels) {
  // 2 x 2, 24 bits: blue and white on top, red and green below.
  const std::string Core = U32(12) + U16(2) + U16(2) + U16(1) + U16(24) +
                           std::string("\x00\x00\xFF\x00\xFF\x00\0\0", 8) +
                           std::string("\xFF\x00\x00\xFF\xFF\xFF\0\0", 8);
  Probes["drawn"] = [](QWidget &Form) {
    auto *Image = Form.findChild<QLabel *>("DataImage");
    ASSERT_TRUE(Image->hasScaledContents());
    const QRect Area = Image->contentsRect();
    ASSERT_GT(Area.width(), 8);
    // More than 8 pixels each way makes each half at least 4, so the samples taken 2 pixels from
    // the middle stay inside their quarters.
    ASSERT_GT(Area.height(), 8);
    const QImage Drawn = Image->grab(Area).toImage();
    // Every pixel is one of the picture's own, none a blend, each in its quarter.
    const QRgb Blue = qRgb(0, 0, 255), White = qRgb(255, 255, 255), Red = qRgb(255, 0, 0),
               Green = qRgb(0, 255, 0);
    const int HalfW = Drawn.width() / 2, HalfH = Drawn.height() / 2;
    for (int Y = 0; Y < Drawn.height(); ++Y)
      for (int X = 0; X < Drawn.width(); ++X) {
        // qRgb gives opaque colours, so the alpha bits are set here to compare the colour alone.
        const QRgb Pixel = Drawn.pixel(X, Y) | 0xFF000000;
        if (Pixel != Blue && Pixel != White && Pixel != Red && Pixel != Green) {
          ADD_FAILURE() << "a blended pixel at (" << X << ", " << Y << ")";
          // Stops at the first blended pixel, as each further one would add its own failure.
          return;
        }
      }
    EXPECT_EQ(Drawn.pixel(0, 0) | 0xFF000000, Blue);
    EXPECT_EQ(Drawn.pixel(Drawn.width() - 1, 0) | 0xFF000000, White);
    EXPECT_EQ(Drawn.pixel(0, Drawn.height() - 1) | 0xFF000000, Red);
    EXPECT_EQ(Drawn.pixel(Drawn.width() - 1, Drawn.height() - 1) | 0xFF000000, Green);
    // Two pixels off the middle allow for rounding: at a width of 101, HalfW is 50, and columns 48
    // and 52 lie clear of the edge at 50.5.
    EXPECT_EQ(Drawn.pixel(HalfW - 2, HalfH - 2) | 0xFF000000, Blue);
    EXPECT_EQ(Drawn.pixel(HalfW + 2, HalfH + 2) | 0xFF000000, Green);
  };
  Play(OpenResources() + CreateEntry("502", "RT_BITMAP") + "click btnSetData\nanswer-file \"" +
       File("502.bin", Core) + "\"\nclick btnGetData\nprobe drawn\nclose\n" + CloseResources());
}
