// The character dump of an entry's bytes, line by line and whole, against the
// rule written out a character at a time.
#include "ombrex3_f_rentry.h"
#include "vcl_cp1252.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Each byte as itself or '.', and CR LF whenever the characters written so
// far, breaks included, make a multiple of 48.
std::string Rule(const std::string &Bytes) {
  std::string Text;
  for (const char C : Bytes) {
    const auto B = static_cast<unsigned char>(C);
    Text += B >= 0x20 && B <= 0x7F ? C : '.';
    if (Text.size() % 48 == 0)
      Text += "\r\n";
  }
  return Text;
}

std::vector<std::string> Split(const std::string &Text) {
  std::vector<std::string> Lines(1);
  for (std::size_t I = 0; I < Text.size(); ++I) {
    if (Text[I] == '\r' && I + 1 < Text.size() && Text[I + 1] == '\n') {
      Lines.emplace_back();
      ++I;
      continue;
    }
    Lines.back() += Text[I];
  }
  return Lines;
}

// Every byte value, in an order that puts each at every column in turn.
std::string Bytes(std::size_t Size) {
  std::string B(Size, '\0');
  for (std::size_t I = 0; I < Size; ++I)
    B[I] = char((I * 7 + I / 256) & 0xFF);
  return B;
}

// A dump over B's bytes, borrowed.
TDumpText Dump(const std::string &B) {
  return TDumpText(reinterpret_cast<const std::uint8_t *>(B.data()), B.size());
}

std::string Pieced(const TDumpText &Text) {
  std::string Whole;
  std::size_t Pieces = 0;
  Text.WholeText([&](const char *Piece, std::size_t Size) {
    Whole.append(Piece, Size);
    ++Pieces;
  });
  EXPECT_GE(Pieces, 1u);
  return Whole;
}

TEST(DumpText, EveryLineAndTheWholeTextFollowTheRule) {
  for (const std::size_t Size :
       {0, 1, 15, 16, 17, 47, 48, 49, 93, 94, 95, 96, 140, 141, 1000, 4096, 100003}) {
    SCOPED_TRACE(Size);
    const std::string B = Bytes(Size), Expected = Rule(B);
    const TDumpText Text = Dump(B);
    EXPECT_EQ(Text.Text(), Expected);
    EXPECT_EQ(Pieced(Text), Expected);
    EXPECT_EQ(Text.PlainText(), vcl::FromAnsiLines(Expected));
    const std::vector<std::string> Lines = Split(Expected);
    ASSERT_EQ(Text.LineCount(), Lines.size());
    for (std::size_t L = 0; L < Lines.size(); ++L) {
      ASSERT_EQ(Text.LineLength(L), Lines[L].size()) << "line " << L;
      std::string Chars(Lines[L].size(), '\0');
      Text.Chars(L, 0, Chars.size(), Chars.data());
      ASSERT_EQ(Chars, Lines[L]) << "line " << L;
    }
    EXPECT_EQ(Text.LongestLine(), Lines[0].size());
  }
}

TEST(DumpText, SpansAndPiecesOfLinesMatchTheWholeText) {
  const std::string B = Bytes(1000), Expected = Rule(B);
  const std::vector<std::string> Lines = Split(Expected);
  const TDumpText Text = Dump(B);
  char Piece[20];
  Text.Chars(3, 5, 20, Piece);
  EXPECT_EQ(std::string(Piece, 20), Lines[3].substr(5, 20));
  const std::pair<vcl::TTextPos, vcl::TTextPos> Spans[] = {
      {{0, 0}, {0, 0}}, {{0, 3}, {0, 40}}, {{0, 47}, {1, 1}}, {{2, 10}, {9, 45}}, {{1, 0}, Text.End()},
  };
  for (const auto &[From, To] : Spans) {
    std::string Want;
    for (std::size_t L = From.Line; L <= To.Line; ++L) {
      const std::size_t Begin = L == From.Line ? From.Column : 0;
      const std::size_t End = L == To.Line ? To.Column : Lines[L].size();
      Want += Lines[L].substr(Begin, End - Begin) + (L < To.Line ? "\n" : "");
    }
    EXPECT_EQ(Text.Span(From, To), vcl::FromAnsi(Want)) << From.Line << ":" << From.Column;
    EXPECT_EQ(Text.AnsiSpan(From, To).toStdString(), Want);
  }
}

// The dump shows the bytes where they lie until told to keep them; from then
// on a change to them no longer shows.
TEST(DumpText, KeptBytesStayAsTheyWereWhenTheBlockChanges) {
  std::string B = Bytes(100003);
  const std::string Before = Rule(B);
  TDumpText Text = Dump(B);
  B[0] = 'x';
  EXPECT_EQ(Text.Text()[0], 'x') << "borrowed, not copied";
  EXPECT_FALSE(Text.Kept());
  Text.Keep();
  EXPECT_TRUE(Text.Kept());
  std::fill(B.begin(), B.end(), '\0');
  B.clear();
  B.shrink_to_fit();
  std::string Expected = Before;
  Expected[0] = 'x';
  EXPECT_EQ(Text.Text(), Expected);
  EXPECT_EQ(Pieced(Text), Expected);
}

} // namespace
