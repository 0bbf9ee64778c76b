#include "ide_fixedfont.h"

#include "ide_fonttables.h"

#include <QByteArray>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QList>
#include <QRawFont>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace ide {

namespace {

bool EveryCharacterAdvances(const QFont &Font, qreal Width) {
  const QFontMetricsF Metrics(Font);
  for (char16_t Char = FirstPrintableAscii; Char <= LastPrintableAscii; ++Char)
    if (Metrics.horizontalAdvance(QChar(Char)) != Width)
      return false;
  return true;
}

// True when the face that draws Style gives every printable ASCII character
// the same advance in its own table; false when it does not or cannot say
// (no such table, a variable face, a character it lacks).
bool SameDesignAdvanceForPrintableAscii(const QFont &Style) {
  // The face that draws a character its font has: another face stands in
  // only for characters this one lacks, and then its metrics are not these.
  const QRawFont Face = QRawFont::fromFont(Style);
  if (!Face.isValid())
    return false;
  const QList<quint32> Glyphs = PrintableAsciiGlyphs(Face);
  if (Glyphs.isEmpty())
    return false;
  // A variable face moves its advances per glyph away from the table's.
  if (!Face.fontTable("fvar").isEmpty())
    return false;
  const QByteArray Header = Face.fontTable("hhea"), Metrics = Face.fontTable("hmtx");
  constexpr qsizetype LongMetricsCountAt = 34, LongMetricSize = 4;
  unsigned LongMetrics = 0;
  if (!ReadU16(Header, LongMetricsCountAt, LongMetrics) || LongMetrics == 0 ||
      Metrics.size() < qsizetype(LongMetrics) * LongMetricSize)
    return false;
  // Glyphs past the long metrics take the last one's advance.
  const auto AdvanceOf = [&](quint32 Glyph) {
    const qsizetype Entry = qsizetype(std::min<quint32>(Glyph, LongMetrics - 1u));
    unsigned Advance = 0;
    ReadU16(Metrics, Entry * LongMetricSize, Advance);
    return Advance;
  };
  const unsigned First = AdvanceOf(Glyphs.front());
  return First > 0 &&
         std::all_of(Glyphs.begin(), Glyphs.end(), [&](quint32 Glyph) { return AdvanceOf(Glyph) == First; });
}

// True when the family that draws Font has no italic or oblique face of its
// own: its italics are then its upright faces slanted, and a slant moves no
// advance.
bool SlantsItsUprightFaces(const QFont &Font) {
  const QString Family = QFontInfo(Font).family();
  const QStringList Styles = QFontDatabase::styles(Family);
  return !Styles.isEmpty() && std::none_of(Styles.begin(), Styles.end(), [&Family](const QString &Style) {
    return QFontDatabase::italic(Family, Style);
  });
}

} // namespace

bool AdvancesEvenly(const QFont &Font) {
  const qreal Width = QFontMetricsF(Font).horizontalAdvance(QLatin1Char(' '));
  if (Width <= 0)
    return false;
  // A hinted advance is a whole number of pixels. A part of one means the
  // face's own advances, scaled: characters of one advance in the face's
  // table then take one width on the screen, and measuring one character of a
  // style stands for all of them, without loading every glyph of four faces.
  const bool Scaled = Width != std::round(Width);
  // Bold italic, which the editor seldom draws, stands or falls with bold
  // where it is bold slanted: its face is then not even looked up.
  const bool Slanted = SlantsItsUprightFaces(Font);
  for (const bool Bold : {false, true})
    for (const bool Italic : {false, true}) {
      if (Bold && Italic && Slanted)
        continue;
      QFont Style = Font;
      Style.setBold(Bold);
      Style.setItalic(Italic);
      if (QFontMetricsF(Style).horizontalAdvance(QLatin1Char(' ')) != Width)
        return false;
      if (Scaled && SameDesignAdvanceForPrintableAscii(Style))
        continue;
      if (!EveryCharacterAdvances(Style, Width))
        return false;
    }
  return true;
}

namespace {

QFont FindFixedWidthFont() {
  const QFont System = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  if (AdvancesEvenly(System))
    return System;
  // fontconfig's "monospace", then every family: some fixed-width fonts are
  // not marked as such, and a marked one may lack a fixed-width bold.
  QFont Candidate = System;
  Candidate.setFamilies({QStringLiteral("monospace")});
  Candidate.setStyleHint(QFont::TypeWriter);
  if (AdvancesEvenly(Candidate))
    return Candidate;
  // Families marked fixed-pitch first, then the rest.
  QStringList Families = QFontDatabase::families();
  std::stable_partition(Families.begin(), Families.end(),
                        [](const QString &Family) { return QFontDatabase::isFixedPitch(Family); });
  for (const QString &Family : Families) {
    if (QFontDatabase::isPrivateFamily(Family))
      continue;
    Candidate.setFamilies({Family});
    if (AdvancesEvenly(Candidate))
      return Candidate;
  }
  return System;
}

} // namespace

QFont FixedWidthFont() {
  // Measuring a candidate loads its four styles: looked for once a process,
  // since the fonts a machine has stay while the host runs.
  static const QFont Found = FindFixedWidthFont();
  return Found;
}

} // namespace ide
