#include "ide_fixedfont.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QStringList>

#include <algorithm>

namespace ide {

namespace {

bool EveryCharacterAdvances(const QFont &Font, qreal Width) {
  const QFontMetricsF Metrics(Font);
  for (char Char = ' '; Char <= '~'; ++Char)
    if (Metrics.horizontalAdvance(QLatin1Char(Char)) != Width)
      return false;
  return true;
}

} // namespace

bool AdvancesEvenly(const QFont &Font) {
  const qreal Width = QFontMetricsF(Font).horizontalAdvance(QLatin1Char(' '));
  if (Width <= 0)
    return false;
  for (const bool Bold : {false, true})
    for (const bool Italic : {false, true}) {
      QFont Style = Font;
      Style.setBold(Bold);
      Style.setItalic(Italic);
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
