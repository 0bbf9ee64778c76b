#include "ide_editorfaces.h"

#include "ide_fixedfont.h"
#include "ide_fonttables.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPainter>

#include <algorithm>
#include <cstring>

namespace ide {

namespace {

// The features a shaper applies to horizontal text unasked that look at a
// glyph's neighbours. Those that replace a glyph alone (language forms, a
// composition of marks, which ASCII has none of) are learnt with the glyphs.
bool TableJoinsOrKerns(const QByteArray &Table) {
  static constexpr const char *Joining[] = {"liga", "clig", "calt", "rlig", "rclt", "kern", "dist", "curs"};
  if (Table.isEmpty())
    return false;
  // The header: versions, then the script list's offset and the feature list's.
  unsigned Features = 0, Count = 0;
  if (!ReadU16(Table, 6, Features) || !ReadU16(Table, Features, Count))
    return true;
  for (unsigned I = 0; I < Count; ++I) {
    // A record: the feature's four-letter tag and its offset.
    const qsizetype Record = qsizetype(Features) + 2 + qsizetype(I) * 6;
    if (Record + 6 > Table.size())
      return true;
    const char *Tag = Table.constData() + Record;
    for (const char *Feature : Joining)
      if (std::memcmp(Tag, Feature, 4) == 0)
        return true;
  }
  return false;
}

bool IsPrintableAscii(QChar Char, char16_t First, char16_t Last) {
  return Char.unicode() >= First && Char.unicode() <= Last;
}

} // namespace

bool JoinsOrKerns(const QByteArray &Gsub, const QByteArray &Gpos) {
  return TableJoinsOrKerns(Gsub) || TableJoinsOrKerns(Gpos);
}

TEditorFaces::TEditorFaces(const QFont &Font) { SetFont(Font); }

void TEditorFaces::SetFont(const QFont &Font) {
  for (const TEditorFace Face :
       {TEditorFace::Regular, TEditorFace::Bold, TEditorFace::Italic, TEditorFace::BoldItalic}) {
    QFont &Styled = FFonts[std::size_t(Face)];
    Styled = Font;
    Styled.setBold(Face == TEditorFace::Bold || Face == TEditorFace::BoldItalic);
    Styled.setItalic(Face == TEditorFace::Italic || Face == TEditorFace::BoldItalic);
  }
  FGlyphs = {};
  FEven = TEven::Unknown;
}

TEditorFaces::TGlyphs &TEditorFaces::GlyphsOf(TEditorFace Face) {
  TGlyphs &Glyphs = FGlyphs[std::size_t(Face)];
  // Learnt when the face first draws: a source without comments never
  // shapes the italic face.
  if (!Glyphs.Known)
    Glyphs = Learn(Font(Face));
  return Glyphs;
}

TEditorFaces::TGlyphs TEditorFaces::Learn(const QFont &Font) {
  TGlyphs Glyphs;
  Glyphs.Known = true;
  const QFontMetricsF Metrics(Font);
  Glyphs.Ascent = Metrics.ascent();
  Glyphs.Descent = Metrics.descent();
  // Every printable character advancing as far as the upright space, in
  // every face, is what the fixed-width font was chosen for; a font set on
  // the editor since may not be so. Asked once for the four faces.
  if (FEven == TEven::Unknown)
    FEven = AdvancesEvenly(FFonts[std::size_t(TEditorFace::Regular)]) ? TEven::Yes : TEven::No;
  if (FEven == TEven::No)
    return Glyphs;
  Glyphs.Raw = QRawFont::fromFont(Font);
  if (!Glyphs.Raw.isValid() || JoinsOrKerns(Glyphs.Raw.fontTable("GSUB"), Glyphs.Raw.fontTable("GPOS")))
    return Glyphs;
  // Advances are in 64ths of a pixel: the space's is a whole number of them.
  const qreal Advance = QFontMetricsF(FFonts[std::size_t(TEditorFace::Regular)]).horizontalAdvance(u' ') * 64;
  Glyphs.Advance = qRound(Advance);
  if (Glyphs.Advance <= 0 || Advance != qreal(Glyphs.Advance))
    return Glyphs;
  // Every printable character's own glyph, as the shaper asks the font for
  // it; a character the font lacks comes from another font.
  const QList<quint32> Indexes = PrintableAsciiGlyphs(Glyphs.Raw);
  if (Indexes.isEmpty())
    return Glyphs;
  std::copy(Indexes.begin(), Indexes.end(), Glyphs.Index.begin());
  // Spaces are left out of what is drawn: only sound when a space is blank.
  if (!Glyphs.Raw.boundingRect(Glyphs.Index[0]).isEmpty())
    return Glyphs;
  Glyphs.Direct = true;
  return Glyphs;
}

bool TEditorFaces::DrawsDirectly(const TGlyphs &Glyphs, QStringView Text) const {
  return Glyphs.Direct && std::all_of(Text.begin(), Text.end(),
                                      [](QChar Char) { return IsPrintableAscii(Char, FirstChar, LastChar); });
}

void TEditorFaces::Draw(QPainter &Painter, TEditorFace Face, QPointF Origin, QStringView Text) {
  const TGlyphs &Glyphs = GlyphsOf(Face);
  if (DrawsDirectly(Glyphs, Text)) {
    DrawGlyphs(Painter, Glyphs, Origin, Text);
    return;
  }
  Painter.setFont(Font(Face));
  Painter.drawText(Origin, Text.toString());
}

void TEditorFaces::DrawRightAligned(QPainter &Painter, TEditorFace Face, const QRect &Box, QStringView Text) {
  const TGlyphs &Glyphs = GlyphsOf(Face);
  // drawText lays the line out whole: its width the advances', its height
  // the face's ascent and descent, centred in the box; the line's top is
  // cut to 64ths of a pixel before its ascent goes below it. A line larger
  // than the box is clipped to it.
  const qreal Width = qreal(Text.size() * Glyphs.Advance) / 64;
  if (!DrawsDirectly(Glyphs, Text) || Width > Box.width() || Glyphs.Ascent + Glyphs.Descent > Box.height()) {
    Painter.setFont(Font(Face));
    Painter.drawText(Box, Qt::AlignRight | Qt::AlignVCenter, Text.toString());
    return;
  }
  const qreal Top = qreal(Box.y()) + (qreal(Box.height()) - (Glyphs.Ascent + Glyphs.Descent)) / 2;
  const QPointF Origin(qreal(Box.x()) + (qreal(Box.width()) - Width),
                       double(qint64(Top * 64)) / 64 + Glyphs.Ascent);
  DrawGlyphs(Painter, Glyphs, Origin, Text);
}

void TEditorFaces::DrawGlyphs(QPainter &Painter, const TGlyphs &Glyphs, QPointF Origin, QStringView Text) {
  // drawText sets its first glyph at Origin's x in 64ths of a pixel, cut
  // toward zero as its fixed point is, and each next one an advance on.
  const qint64 Left = qint64(Origin.x() * 64);
  FIndexes.clear();
  FPositions.clear();
  for (qsizetype I = 0; I < Text.size(); ++I) {
    const char16_t Char = Text[I].unicode();
    if (Char == u' ')
      continue;
    FIndexes.push_back(Glyphs.Index[std::size_t(Char - FirstChar)]);
    FPositions.emplace_back(double(Left + I * Glyphs.Advance) / 64, Origin.y());
  }
  if (FIndexes.empty())
    return;
  QGlyphRun Run;
  Run.setRawFont(Glyphs.Raw);
  Run.setRawData(FIndexes.data(), FPositions.data(), int(FIndexes.size()));
  Painter.drawGlyphRun(QPointF(), Run);
}

} // namespace ide
