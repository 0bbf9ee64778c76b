// What the editor reads of a font face itself, past Qt's metrics: its sfnt
// tables (big-endian) and its own glyphs for printable ASCII, the characters
// whose advances make a font fixed width and that the editor draws from
// glyphs learnt once.
#pragma once

#include <QByteArray>
#include <QList>
#include <QRawFont>

namespace ide {

constexpr char16_t FirstPrintableAscii = u' ', LastPrintableAscii = u'~';
constexpr qsizetype PrintableAsciiCount = LastPrintableAscii - FirstPrintableAscii + 1;

// The big-endian 16-bit value at At in Table; false past the table's end.
bool ReadU16(const QByteArray &Table, qsizetype At, unsigned &Value);

// Face's own glyph of each printable ASCII character, in order; empty when
// the face lacks one (another face would stand in for it).
QList<quint32> PrintableAsciiGlyphs(const QRawFont &Face);

} // namespace ide
