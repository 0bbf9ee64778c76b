// A pattern matched against a text that comes in pieces answers as the same
// pattern over the whole text does, wherever the pieces break.
#include "script_driver.h"
#include "script_glob.h"
#include "vcl_cp1252.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Text fed in pieces of Size characters (the last may be shorter).
bool MatchInPieces(script::TPieceGlob Match, const std::string &Text, std::size_t Size) {
  for (std::size_t At = 0; At < Text.size(); At += Size)
    Match.Feed(Text.data() + At, std::min(Size, Text.size() - At));
  if (Text.empty())
    Match.Feed("", 0);
  return Match.Matched();
}

struct TCase {
  const char *Pattern, *Text;
};

TEST(PieceGlob, AnswersAsTheWholeTextsMatchWhereverThePiecesBreak) {
  const TCase Cases[] = {
      {"", ""},
      {"", "a"},
      {"abc", "abc"},
      {"abc", "abcd"},
      {"abc", "ab"},
      {"*", ""},
      {"*", "anything"},
      {"a*", "abc"},
      {"a*", "ba"},
      {"*c", "abc"},
      {"*c", "cb"},
      {"a*c", "ac"},
      {"a*c", "abbbc"},
      {"a*c", "abcb"},
      {"ab*bc", "abc"},
      {"ab*bc", "abbc"},
      {"*b*", "abc"},
      {"*b*", "acd"},
      {"*ab*ab*", "abab"},
      {"*ab*ab*", "aab"},
      {"a*b*c", "axbxc"},
      {"a*b*c", "acb"},
      {"*aab", "aaab"},
      {"*aab*x", "aaaabx"},
      {"x*y*", "xyyy"},
      {"\\*", "*"},
      {"\\*", "a"},
      {"a\\*b*", "a*bc"},
      {"**", "z"},
      {"*abcabd*", "abcabcabd"},
      {"*.*", "...."},
      {"*ab*b", "ab"},
      {"*ab*b", "abb"},
      {"*\xe9*", "caf\xe9"},
      {"*\xe9", "cafe"},
  };
  for (const TCase &C : Cases) {
    const QString Pattern = vcl::FromAnsi(C.Pattern);
    const std::string Text = C.Text;
    const bool Whole = script::TScriptDriver::GlobMatch(Pattern, vcl::FromAnsi(Text));
    for (std::size_t Size = 1; Size <= Text.size() + 1; ++Size)
      EXPECT_EQ(MatchInPieces(script::TPieceGlob::Pattern(Pattern), Text, Size), Whole)
          << '"' << C.Pattern << "\" on \"" << C.Text << "\" in pieces of " << Size;
  }
}

// Every pattern of up to five characters from "ab*" against every text of up
// to six from "ab": small alphabets make the near misses a table forgets.
TEST(PieceGlob, AgreesWithTheWholeTextsMatchOnEverySmallCase) {
  const auto Words = [](const std::string &Alphabet, std::size_t Longest) {
    std::vector<std::string> All{""};
    for (std::size_t From = 0; All[From].size() < Longest; ++From)
      for (const char C : Alphabet)
        All.push_back(All[From] + C);
    return All;
  };
  const std::vector<std::string> Texts = Words("ab", 6);
  for (const std::string &P : Words("ab*", 5)) {
    const QString Pattern = QString::fromStdString(P);
    for (const std::string &Text : Texts) {
      const bool Whole = script::TScriptDriver::GlobMatch(Pattern, QString::fromStdString(Text));
      for (const std::size_t Size : {std::size_t(1), std::size_t(2), std::size_t(3), Text.size() + 1})
        ASSERT_EQ(MatchInPieces(script::TPieceGlob::Pattern(Pattern), Text, Size), Whole)
            << '"' << P << "\" on \"" << Text << "\" in pieces of " << Size;
    }
  }
}

TEST(PieceGlob, ContainingFindsAPartAcrossPieces) {
  const std::string Text = "the quick brown fox";
  for (std::size_t Size = 1; Size <= Text.size(); ++Size) {
    EXPECT_TRUE(MatchInPieces(script::TPieceGlob::Containing("k b"), Text, Size));
    EXPECT_TRUE(MatchInPieces(script::TPieceGlob::Containing(""), Text, Size));
    EXPECT_FALSE(MatchInPieces(script::TPieceGlob::Containing("fox!"), Text, Size));
    // A star is a plain character here.
    EXPECT_FALSE(MatchInPieces(script::TPieceGlob::Containing("quick*fox"), Text, Size));
  }
  // A character no 8-bit text holds is never found.
  EXPECT_FALSE(MatchInPieces(script::TPieceGlob::Containing(QString(QChar(0x4E2D))), Text, 4));
}

TEST(PieceGlob, KeepsTheTextsStartForTheReport) {
  script::TPieceGlob Match = script::TPieceGlob::Pattern("x*");
  const std::string Long(5000, 'a');
  Match.Feed(Long.data(), 700);
  Match.Feed(Long.data(), 700);
  EXPECT_FALSE(Match.Matched());
  EXPECT_EQ(Match.Start(), std::string(1001, 'a'));
}

} // namespace
