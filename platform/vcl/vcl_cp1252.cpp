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
  for (int B = 0; B < 256; ++B)
    Table[B] = B >= 0x80 && B < 0xA0 ? HighControlBlock[B - 0x80] : static_cast<char16_t>(B);
  return Table;
}

constexpr std::array<char16_t, 256> ToUnicode = MakeToUnicode();

// Indexed by UTF-16 unit; 0 means "no byte", which is unambiguous because
// only U+0000 maps to byte 0 and it is handled before the lookup.
constexpr std::array<std::uint8_t, 0x10000> MakeFromUnicode() {
  std::array<std::uint8_t, 0x10000> Table{};
  for (int B = 1; B < 256; ++B)
    Table[ToUnicode[B]] = static_cast<std::uint8_t>(B);
  return Table;
}

constexpr std::array<std::uint8_t, 0x10000> FromUnicode = MakeFromUnicode();

// The byte of one character, stepping over the low half of a surrogate pair:
// a character outside the BMP is one character, so one '?', not two.
char AnsiOf(const QChar *&P, const QChar *End) {
  const char16_t U = P->unicode();
  if (U == 0)
    return '\0';
  if (P->isHighSurrogate() && P + 1 != End && P[1].isLowSurrogate())
    ++P;
  const std::uint8_t B = FromUnicode[U];
  return B != 0 ? static_cast<char>(B) : '?';
}

} // namespace

void FromAnsi(const char *Bytes, std::size_t Count, QChar *Out) {
  std::size_t I = 0;
#ifdef __SSE2__
  // Sixteen bytes at a time: a run without a byte of the upper half is
  // ASCII and only widens; a source file is almost all such runs.
  const __m128i Zero = _mm_setzero_si128();
  for (; I + 16 <= Count; I += 16) {
    const __m128i Chunk = _mm_loadu_si128(reinterpret_cast<const __m128i *>(Bytes + I));
    if (_mm_movemask_epi8(Chunk) != 0) {
      for (std::size_t J = I; J < I + 16; ++J)
        Out[J] = QChar(ToUnicode[static_cast<unsigned char>(Bytes[J])]);
      continue;
    }
    _mm_storeu_si128(reinterpret_cast<__m128i *>(Out + I), _mm_unpacklo_epi8(Chunk, Zero));
    _mm_storeu_si128(reinterpret_cast<__m128i *>(Out + I + 8), _mm_unpackhi_epi8(Chunk, Zero));
  }
#endif
  for (; I < Count; ++I)
    Out[I] = QChar(ToUnicode[static_cast<unsigned char>(Bytes[I])]);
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
  for (const QChar *P = Text.constData(); P != End; ++P)
    Bytes += AnsiOf(P, End);
  return Bytes;
}

QString FromAnsiLines(const std::string &Bytes) {
  QString Text(static_cast<qsizetype>(Bytes.size()), Qt::Uninitialized);
  QChar *Out = Text.data();
  // From one CR to the next the bytes convert as they stand; a CR before an
  // LF is left out.
  const char *P = Bytes.data(), *const End = P + Bytes.size();
  while (P != End) {
    const void *Found = std::memchr(P, '\r', std::size_t(End - P));
    const char *Cr = Found ? static_cast<const char *>(Found) : End;
    FromAnsi(P, std::size_t(Cr - P), Out);
    Out += Cr - P;
    P = Cr;
    if (P == End)
      break;
    if (P + 1 == End || P[1] != '\n')
      *Out++ = QChar(u'\r');
    ++P;
  }
  Text.truncate(Out - Text.constData());
  return Text;
}

std::string ToAnsiLines(const QString &Text) {
  std::string Bytes;
  Bytes.reserve(static_cast<std::size_t>(Text.size()) + static_cast<std::size_t>(Text.count(u'\n')));
  const QChar *End = Text.constData() + Text.size();
  for (const QChar *P = Text.constData(); P != End; ++P) {
    if (*P == u'\n' || *P == QChar::LineSeparator)
      Bytes += "\r\n";
    else
      Bytes += AnsiOf(P, End);
  }
  return Bytes;
}

} // namespace vcl
