// The code editor's four faces (upright, bold for keywords, italic for
// comments, and both), and the drawing of a piece of a line in one of them.
// QPainter::drawText shapes its text every time it is called, and for a
// window of source that shaping is a third of the first paint. The editor's
// faces are of a fixed width, and a face that substitutes no glyph by its
// neighbours draws printable ASCII as one glyph a character: such a piece is
// drawn from the glyphs the face's shaping gave once, placed where drawText
// places them, so that what shows is the same to the pixel. Any other piece,
// and every piece of a face that could join or kern its characters, is drawn
// by drawText.
#pragma once

#include "ide_fonttables.h"

#include <QFont>
#include <QRawFont>
#include <QRect>
#include <QStringView>

#include <array>
#include <vector>

class QPainter;

namespace ide {

enum class TEditorFace { Regular, Bold, Italic, BoldItalic };

class TEditorFaces {
public:
  explicit TEditorFaces(const QFont &Font = QFont());

  // The faces of Font; what was learnt of the old faces' glyphs goes.
  void SetFont(const QFont &Font);
  const QFont &Font(TEditorFace Face) const { return FFonts[std::size_t(Face)]; }

  // Draws Text in Face with the painter's pen, starting at Origin on its
  // baseline, as Painter.drawText(Origin, Text) with Font(Face) would.
  void Draw(QPainter &Painter, TEditorFace Face, QPointF Origin, QStringView Text);

  // Draws Text in Face at the right of Box, centred on its height, as
  // Painter.drawText(Box, Qt::AlignRight | Qt::AlignVCenter, Text) would.
  void DrawRightAligned(QPainter &Painter, TEditorFace Face, const QRect &Box, QStringView Text);

  // Whether Face draws printable ASCII from its own glyphs, not by shaping.
  bool DrawsDirectly(TEditorFace Face) { return GlyphsOf(Face).Direct; }

private:
  static constexpr char16_t FirstChar = FirstPrintableAscii, LastChar = LastPrintableAscii;
  struct TGlyphs {
    bool Known = false;
    bool Direct = false;
    QRawFont Raw;
    // From one glyph to the next, in 64ths of a pixel, as shaping has it.
    int Advance = 0;
    // The face's height above its baseline and below it.
    qreal Ascent = 0, Descent = 0;
    std::array<quint32, LastChar - FirstChar + 1> Index{};
  };
  TGlyphs &GlyphsOf(TEditorFace Face);
  bool DrawsDirectly(const TGlyphs &Glyphs, QStringView Text) const;
  void DrawGlyphs(QPainter &Painter, const TGlyphs &Glyphs, QPointF Origin, QStringView Text);
  TGlyphs Learn(const QFont &Font);

  std::array<QFont, 4> FFonts;
  std::array<TGlyphs, 4> FGlyphs;
  // Whether every face advances each printable character by one width.
  enum class TEven { Unknown, Yes, No };
  TEven FEven = TEven::Unknown;
  // Kept between pieces so that drawing allocates nothing once warm.
  std::vector<quint32> FIndexes;
  std::vector<QPointF> FPositions;
};

// Whether a font's layout tables hold a feature that the shaper applies to
// text by default and that changes a glyph or its place by the glyphs around
// it (ligatures, contextual forms, kerning): then its pieces are shaped.
// Sfnt tables as the font holds them (big-endian); a short or malformed
// table counts as having such a feature.
bool JoinsOrKerns(const QByteArray &Gsub, const QByteArray &Gpos);

} // namespace ide
