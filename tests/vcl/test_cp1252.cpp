#include "vcl_cp1252.h"

#include <gtest/gtest.h>

#include <random>

namespace {

TEST(Cp1252, EveryByteSurvivesARoundTrip) {
  std::string All;
  for (int B = 0; B < 256; ++B)
    All += static_cast<char>(B);
  const QString Text = vcl::FromAnsi(All);
  ASSERT_EQ(Text.size(), 256);
  EXPECT_EQ(vcl::ToAnsi(Text), All);
}

TEST(Cp1252, NamedMappingsBothWays) {
  const struct {
    unsigned char Byte;
    char16_t Unicode;
  } Cases[] = {
      {0x41, u'A'},
      {0x80, 0x20AC},
      {0x85, 0x2026},
      {0x8A, 0x0160},
      {0x91, 0x2018},
      {0x96, 0x2013},
      {0x99, 0x2122},
      {0x9F, 0x0178},
      {0xA0, 0x00A0},
      {0xE9, 0x00E9},
      {0xFF, 0x00FF},
      // Undefined in Windows-1252: kept as the C1 control of the same value.
      {0x81, 0x0081},
      {0x8D, 0x008D},
      {0x8F, 0x008F},
      {0x90, 0x0090},
      {0x9D, 0x009D},
  };
  for (const auto &C : Cases) {
    const std::string Byte(1, static_cast<char>(C.Byte));
    EXPECT_EQ(vcl::FromAnsi(Byte), QString(QChar(C.Unicode))) << int(C.Byte);
    EXPECT_EQ(vcl::ToAnsi(QString(QChar(C.Unicode))), Byte) << int(C.Byte);
  }
}

TEST(Cp1252, CharactersWithoutAByteBecomeQuestionMarks) {
  // U+0080 is a C1 control Windows-1252 does not keep (0x80 is the euro sign).
  EXPECT_EQ(vcl::ToAnsi(QString::fromUtf16(u"a\u4E2Db\u0080c\u0100")), "a?b?c?");
  // One character outside the BMP is one '?', even though it is two UTF-16 units.
  EXPECT_EQ(vcl::ToAnsi(QString::fromUtf16(u"x\U0001F600y")), "x?y");
  // A lone surrogate is a unit with no byte either.
  const QChar Lone[] = {QChar(u'x'), QChar(char16_t(0xD800)), QChar(u'y')};
  EXPECT_EQ(vcl::ToAnsi(QString(Lone, 3)), "x?y");
}

TEST(Cp1252, EmbeddedZeroByteSurvives) {
  const std::string Bytes("a\0\x80", 3);
  const QString Text = vcl::FromAnsi(Bytes);
  ASSERT_EQ(Text.size(), 3);
  EXPECT_EQ(Text[1].unicode(), 0);
  EXPECT_EQ(Text[2].unicode(), 0x20AC);
  EXPECT_EQ(vcl::ToAnsi(Text), Bytes);
}

TEST(Cp1252, LongTextsConvertAsByteByByte) {
  // Long ASCII runs go many bytes at a time: bytes of the upper half, CRs
  // and CR LFs at every place within and across such runs must come out as
  // the one-byte conversion and the plain rule (CR LF is LF) say.
  std::mt19937 Random(7);
  const char Rare[] = {'\r', '\n', '\x80', '\x9F', '\xE9', '\0'};
  for (int Round = 0; Round < 400; ++Round) {
    std::string Bytes(std::size_t(Random() % 90), 'a');
    for (char &B : Bytes)
      B = Random() % 6 == 0 ? Rare[Random() % std::size(Rare)] : char('a' + Random() % 26);
    QString Each, Lines;
    for (std::size_t I = 0; I < Bytes.size(); ++I) {
      const QString One = vcl::FromAnsi(std::string(1, Bytes[I]));
      Each += One;
      if (Bytes[I] != '\r' || I + 1 == Bytes.size() || Bytes[I + 1] != '\n')
        Lines += One;
    }
    EXPECT_EQ(vcl::FromAnsi(Bytes), Each) << Round;
    EXPECT_EQ(vcl::FromAnsiLines(Bytes), Lines) << Round;
  }
}

} // namespace
