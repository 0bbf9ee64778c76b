// The fixed-width judgement reads a face's own advance table instead of
// measuring every glyph where the face's metrics are scaled, not hinted: it
// must say what measuring every printable character in the four styles says,
// for every family the machine has, at sizes hinted and not.
#include "ide_fixedfont.h"
#include "test_app.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

bool MeasuredEvenly(const QFont &Font) {
  const qreal Width = QFontMetricsF(Font).horizontalAdvance(QLatin1Char(' '));
  if (Width <= 0)
    return false;
  for (const bool Bold : {false, true})
    for (const bool Italic : {false, true}) {
      QFont Style = Font;
      Style.setBold(Bold);
      Style.setItalic(Italic);
      const QFontMetricsF Metrics(Style);
      for (char Char = ' '; Char <= '~'; ++Char)
        if (Metrics.horizontalAdvance(QLatin1Char(Char)) != Width)
          return false;
    }
  return true;
}

TEST(FixedWidthFont, JudgesEveryFamilyAsMeasuringEveryCharacterDoes) {
  const QFont System = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  int Even = 0;
  // The names fontconfig resolves to a family of its choosing, then every family.
  QStringList Families = {"monospace", "sans-serif", "serif"};
  Families += QFontDatabase::families();
  for (const QString &Family : Families) {
    if (QFontDatabase::isPrivateFamily(Family))
      continue;
    // The desktop's size, and pixel sizes whose hinted advances differ.
    for (const int Pixels : {0, 11, 16, 23}) {
      QFont Font = System;
      Font.setFamilies({Family});
      if (Pixels > 0)
        Font.setPixelSize(Pixels);
      const bool Measured = MeasuredEvenly(Font);
      EXPECT_EQ(ide::AdvancesEvenly(Font), Measured)
          << Family.toStdString() << " at "
          << (Pixels > 0 ? std::to_string(Pixels) + " px" : "the desktop's size");
      Even += Measured ? 1 : 0;
    }
  }
  // The machine has a fixed-width family, or the editor could not line up.
  EXPECT_GT(Even, 0);
}

TEST(FixedWidthFont, IsTheFirstCandidateThatAdvancesEvenly) {
  const QFont Found = ide::FixedWidthFont();
  EXPECT_TRUE(MeasuredEvenly(Found)) << Found.family().toStdString();
  // The desktop's fixed font, when it measures as fixed width, is the one.
  const QFont System = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  if (MeasuredEvenly(System)) {
    EXPECT_EQ(Found, System);
  }
}

} // namespace
