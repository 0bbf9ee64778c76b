/*
 * Bounds-checked reads of big-endian values from font tables, and a face's glyphs for printable
 * ASCII, given as the full set or not at all.
 */
#include "ide_fonttables.h"

#include <QString>

#include <algorithm>

namespace ide {

bool ReadU16(const QByteArray &Table, qsizetype At, unsigned &Value) {
  if (At < 0 || At + 2 > Table.size())
    return false;
  Value = unsigned(quint8(Table[At])) << 8 | unsigned(quint8(Table[At + 1]));
  return true;
}

QList<quint32> PrintableAsciiGlyphs(const QRawFont &Face) {
  QString Chars;
  Chars.reserve(PrintableAsciiCount);
  for (char16_t Char = FirstPrintableAscii; Char <= LastPrintableAscii; ++Char)
    Chars += QChar(Char);
  QList<quint32> Glyphs = Face.glyphIndexesForString(Chars);
  // Glyph 0 is a font's missing-glyph entry, so a single zero empties the answer.
  if (Glyphs.size() != PrintableAsciiCount || std::find(Glyphs.begin(), Glyphs.end(), 0u) != Glyphs.end())
    return {};
  return Glyphs;
}

} // namespace ide
