// The platform's style draws what the classic Windows style draws.
#include "test_app.h"
#include "vcl_classicstyle.h"

#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QStyleFactory>

#include <gtest/gtest.h>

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
