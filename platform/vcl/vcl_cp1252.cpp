#include "vcl_cp1252.h"

#include <array>
#include <cstdint>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace vcl {

namespace {

// 0x80-0x9F are where Windows-1252 departs from Latin-1; the rest of the
// upper half is Latin-1 unchanged.
constexpr char16_t HighControlBlock[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, // 0x80
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F, // 0x88
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 0x90
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178, // 0x98
};

constexpr std::array<char16_t, 256> MakeToUnicode() {
  std::array<char16_t, 256> Table{};
  for (int Byte = 0; Byte < 256; ++Byte)
    Table[Byte] = Byte >= 0x80 && Byte < 0xA0 ? HighControlBlock[Byte - 0x80] : static_cast<char16_t>(Byte);
  return Table;
}

constexpr std::array<char16_t, 256> ToUnicode = MakeToUnicode();

// Indexed by UTF-16 unit; 0 means "no byte", which is unambiguous because
// only U+0000 maps to byte 0 and it is handled before the lookup.
constexpr std::array<std::uint8_t, 0x10000> MakeFromUnicode() {
  std::array<std::uint8_t, 0x10000> Table{};
  for (int Byte = 1; Byte < 256; ++Byte)
    Table[ToUnicode[Byte]] = static_cast<std::uint8_t>(Byte);
  return Table;
}

constexpr std::array<std::uint8_t, 0x10000> FromUnicode = MakeFromUnicode();

// The byte of one character, stepping over the low half of a surrogate pair:
// a character outside the BMP is one character, so one '?', not two.
char AnsiOf(const QChar *&At, const QChar *End) {
  const char16_t Code = At->unicode();
  if (Code == 0)
    return '\0';
  if (At->isHighSurrogate() && At + 1 != End && At[1].isLowSurrogate())
    ++At;
  const std::uint8_t Byte = FromUnicode[Code];
  return Byte != 0 ? static_cast<char>(Byte) : '?';
}

} // namespace

void FromAnsi(const char *Bytes, std::size_t Count, QChar *Out) {
  std::size_t At = 0;
#ifdef __SSE2__
  // Sixteen bytes at a time: a run without a byte of the upper half is
  // ASCII and only widens; a source file is almost all such runs.
  const __m128i Zero = _mm_setzero_si128();
  for (; At + 16 <= Count; At += 16) {
    const __m128i Chunk = _mm_loadu_si128(reinterpret_cast<const __m128i *>(Bytes + At));
    if (_mm_movemask_epi8(Chunk) != 0) {
      for (std::size_t J = At; J < At + 16; ++J)
        Out[J] = QChar(ToUnicode[static_cast<unsigned char>(Bytes[J])]);
      continue;
    }
    _mm_storeu_si128(reinterpret_cast<__m128i *>(Out + At), _mm_unpacklo_epi8(Chunk, Zero));
    _mm_storeu_si128(reinterpret_cast<__m128i *>(Out + At + 8), _mm_unpackhi_epi8(Chunk, Zero));
  }
#endif
  for (; At < Count; ++At)
    Out[At] = QChar(ToUnicode[static_cast<unsigned char>(Bytes[At])]);
}

QString FromAnsi(const std::string &Bytes) {
  QString Text(static_cast<qsizetype>(Bytes.size()), Qt::Uninitialized);
  FromAnsi(Bytes.data(), Bytes.size(), Text.data());
  return Text;
}

std::string ToAnsi(const QString &Text) {
  std::string Bytes;
  Bytes.reserve(static_cast<std::size_t>(Text.size()));
  const QChar *End = Text.constData() + Text.size();
  for (const QChar *At = Text.constData(); At != End; ++At)
    Bytes += AnsiOf(At, End);
  return Bytes;
}

QString FromAnsiLines(const std::string &Bytes) {
  QString Text(static_cast<qsizetype>(Bytes.size()), Qt::Uninitialized);
  QChar *Out = Text.data();
  // From one CR to the next the bytes convert as they stand; a CR before an
  // LF is left out.
  const char *At = Bytes.data(), *const End = At + Bytes.size();
  while (At != End) {
    const void *Found = std::memchr(At, '\r', std::size_t(End - At));
    const char *Cr = Found ? static_cast<const char *>(Found) : End;
    FromAnsi(At, std::size_t(Cr - At), Out);
    Out += Cr - At;
    At = Cr;
    if (At == End)
      break;
    if (At + 1 == End || At[1] != '\n')
      *Out++ = QChar(u'\r');
    ++At;
  }
  Text.truncate(Out - Text.constData());
  return Text;
}

std::string ToAnsiLines(const QString &Text) {
  std::string Bytes;
  Bytes.reserve(static_cast<std::size_t>(Text.size()) + static_cast<std::size_t>(Text.count(u'\n')));
  const QChar *End = Text.constData() + Text.size();
  for (const QChar *At = Text.constData(); At != End; ++At) {
    if (*At == u'\n' || *At == QChar::LineSeparator)
      Bytes += "\r\n";
    else
      Bytes += AnsiOf(At, End);
  }
  return Bytes;
}

} // namespace vcl
