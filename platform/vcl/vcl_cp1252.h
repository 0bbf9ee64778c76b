// The API's strings are 8-bit Windows-1252; the widgets speak UTF-16.
#pragma once

#include <QString>
#include <string>

namespace vcl {

// Every byte maps to one character; the five bytes that Windows-1252 leaves
// undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the C1 control of the same
// value so that any byte string survives a round trip.
QString FromAnsi(const std::string &Bytes);
// Characters without a Windows-1252 byte become '?'.
std::string ToAnsi(const QString &Text);

} // namespace vcl
