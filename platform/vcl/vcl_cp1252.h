// The API's strings are 8-bit Windows-1252; the widgets speak UTF-16.
#pragma once

#include <QString>

#include <cstddef>
#include <string>

namespace vcl {

// Every byte maps to one character; the five bytes that Windows-1252 leaves
// undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the C1 control of the same
// value so that any byte string survives a round trip.
QString FromAnsi(const std::string &Bytes);
// Count bytes into Count characters at Out.
void FromAnsi(const char *Bytes, std::size_t Count, QChar *Out);
// Characters without a Windows-1252 byte become '?'.
std::string ToAnsi(const QString &Text);

// The platform's texts break lines with CR LF, the widgets' with LF (and a
// line separator where a widget keeps one). Both conversions are one pass.
// CR LF becomes LF; a lone CR or LF stays as it is.
QString FromAnsiLines(const std::string &Bytes);
// LF and the line separator become CR LF.
std::string ToAnsiLines(const QString &Text);

} // namespace vcl
