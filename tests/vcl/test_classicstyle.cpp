// The platform's style draws what the classic Windows style draws.
#include "test_app.h"
#include "vcl_classicstyle.h"
#include "vcl_forms.h"

#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QStyleFactory>
#include <QTabBar>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

QImage Drawn(QStyle &Style, QScrollBar &Bar) {
  Bar.setStyle(&Style);
  QImage Image(Bar.size(), QImage::Format_ARGB32_Premultiplied);
  Image.fill(Qt::magenta);
  Bar.render(&Image);
  return Image;
}

TEST(ClassicStyle, ATallScrollBarLooksAsTheWindowsStyleDrawsIt) {
  // Tall grooves are filled in strips: the strips must meet without a seam,
  // above and below the handle, wherever it stands and however tall.
  vcl::TClassicStyle Classic;
  const std::unique_ptr<QStyle> Windows(QStyleFactory::create("Windows"));
  ASSERT_TRUE(Windows);
  for (const int Height : {40, 97, 200, 513}) {
    for (const int Value : {0, 37, 100}) {
      SCOPED_TRACE("height " + std::to_string(Height) + ", value " + std::to_string(Value));
      QScrollBar Bar(Qt::Vertical);
      Bar.resize(17, Height);
      Bar.setRange(0, 100);
      Bar.setPageStep(10);
      Bar.setValue(Value);
      const QImage Expected = Drawn(*Windows, Bar);
      EXPECT_EQ(Drawn(Classic, Bar), Expected);
      Bar.setSliderDown(true);
      EXPECT_EQ(Drawn(Classic, Bar), Drawn(*Windows, Bar)) << "pressed";
      Bar.setStyle(nullptr);
    }
  }
}

} // namespace

namespace {

// A form with the platform's page tabs, as a design makes them.
class TPagesForm : public vcl::TForm {
public:
  TPagesForm() : vcl::TForm(nullptr) {
    setWindowTitle("Pages");
    resize(300, 120);
    Pages = new QTabWidget(this);
    Pages->setGeometry(8, 8, 280, 100);
    Pages->addTab(new QWidget, "General");
    Pages->addTab(new QWidget, "&Data");
    InitDesign();
  }
  QTabWidget *Pages;
};

// The bounding box of the pixels Counts chooses.
QRect Box(const QImage &Image, const std::function<bool(int, int)> &Counts) {
  QRect Out;
  for (int Y = 0; Y < Image.height(); ++Y)
    for (int X = 0; X < Image.width(); ++X)
      if (Counts(X, Y))
        Out |= QRect(X, Y, 1, 1);
  return Out;
}

} // namespace

TEST(ClassicStyle, TheExtensionButtonsPictureIsTheWindowsStylesWhenItIsDrawn) {
  vcl::TClassicStyle Classic;
  const std::unique_ptr<QStyle> Windows(QStyleFactory::create("Windows"));
  ASSERT_TRUE(Windows);
  for (const QStyle::StandardPixmap Which :
       {QStyle::SP_ToolBarHorizontalExtensionButton, QStyle::SP_ToolBarVerticalExtensionButton}) {
    SCOPED_TRACE(int(Which));
    const QIcon Expected = Windows->standardIcon(Which);
    QIcon Ours = Classic.standardIcon(Which);
    // A copy taken before the picture is read shows the same picture.
    const QIcon Copy = Ours;
    EXPECT_FALSE(Ours.isNull());
    EXPECT_EQ(Ours.availableSizes(), Expected.availableSizes());
    for (const int Side : {8, 16, 24, 32}) {
      EXPECT_EQ(Ours.actualSize(QSize(Side, Side)), Expected.actualSize(QSize(Side, Side))) << Side;
      const QImage Drawn = Expected.pixmap(Side).toImage();
      EXPECT_EQ(Ours.pixmap(Side).toImage(), Drawn) << Side;
      EXPECT_EQ(Copy.pixmap(Side).toImage(), Drawn) << Side;
      EXPECT_EQ(Copy.pixmap(Side, QIcon::Disabled).toImage(),
                Expected.pixmap(Side, QIcon::Disabled).toImage())
          << Side;
    }
  }
  // Every other picture is the Windows style's as it is.
  EXPECT_EQ(Classic.standardIcon(QStyle::SP_MessageBoxWarning).pixmap(32).toImage(),
            Windows->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(32).toImage());
}

TEST(ClassicStyle, APageTabsFocusRectangleGoesAroundItsCaption) {
  for (int Current : {0, 1}) {
    SCOPED_TRACE(Current);
    TPagesForm Form;
    Form.Pages->setCurrentIndex(Current);
    Form.show();
    Form.activateWindow();
    QTabBar *Bar = Form.Pages->tabBar();
    Bar->setFocus(Qt::TabFocusReason);
    for (int Round = 0; Round < 100 && !Bar->hasFocus(); ++Round)
      QApplication::processEvents();
    ASSERT_TRUE(Bar->hasFocus());
    const QRect Tab = Bar->tabRect(Current);
    const QImage Focused = Bar->grab(Tab).toImage();
    Form.Pages->currentWidget()->setFocus();
    for (int Round = 0; Round < 100 && Bar->hasFocus(); ++Round)
      QApplication::processEvents();
    ASSERT_FALSE(Bar->hasFocus());
    const QImage Plain = Bar->grab(Tab).toImage();
    ASSERT_EQ(Focused.size(), Plain.size());
    // The caption's letters: the dark pixels inside the tab's frame (smoothed letters are grey).
    const QRect Inside = QRect(QPoint(0, 0), Plain.size()).adjusted(3, 3, -3, -3);
    const QRect Ink =
        Box(Plain, [&](int X, int Y) { return Inside.contains(X, Y) && qGray(Plain.pixel(X, Y)) < 128; });
    const QRect Dots = Box(Focused, [&](int X, int Y) { return Focused.pixel(X, Y) != Plain.pixel(X, Y); });
    ASSERT_FALSE(Ink.isEmpty());
    ASSERT_FALSE(Dots.isEmpty()) << "no focus rectangle drawn";
    // Around the letters, with room between, and inside the tab.
    EXPECT_LT(Dots.left(), Ink.left() - 1);
    EXPECT_GT(Dots.right(), Ink.right() + 1);
    EXPECT_LT(Dots.top(), Ink.top());
    EXPECT_GT(Dots.bottom(), Ink.bottom());
    EXPECT_TRUE(QRect(QPoint(0, 0), Plain.size()).contains(Dots));
    // No dot falls on the caption.
    for (int Y = Ink.top(); Y <= Ink.bottom(); ++Y)
      for (int X = Ink.left(); X <= Ink.right(); ++X)
        EXPECT_EQ(Focused.pixel(X, Y), Plain.pixel(X, Y)) << "a dot over the caption at " << X << ", " << Y;
  }
}
