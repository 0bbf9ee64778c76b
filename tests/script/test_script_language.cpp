/*
 * Checks the script driver's pattern match, its splitting of a line into words, and its answer to
 * a message box. The first two are static calls on plain values. For the third, each row builds a
 * fresh driver from one line of script, asks it for the box's answer and then reads the error it
 * kept, so no row depends on another.
 */
#include "script_driver.h"
#include "vcl_win32.h"

#include <gtest/gtest.h>

using script::TScriptDriver;

// A star takes any run of characters, an empty one and line breaks included, and the pattern must
// cover the whole text. A backslash escapes a star; before another character, as in x\y, it stands
// for itself.
TEST(ScriptGlob, StarsAndEscapedStars) {
  struct {
    const char *Pattern, *Text;
    bool Match;
  } Cases[] = {
      {"abc", "abc", true},
      {"abc", "abcd", false},
      {"*", "", true},
      {"*", "anything", true},
      {"a*c", "abbbc", true},
      {"a*c", "abbb", false},
      {"*.cpp", "Unit1.cpp", true},
      {"*.cpp", "Unit1.h", false},
      {"a*b*c", "a-b-b-c", true},
      {"\\*", "*", true},
      {"\\*", "x", false},
      {"a\\*b", "a*b", true},
      {"a\\*b", "axb", false},
      {"x\\y", "x\\y", true},
      {"unit:*", "unit:", true},
      {"*line*", "one\nline\ntwo", true},
  };
  for (const auto &C : Cases)
    EXPECT_EQ(TScriptDriver::GlobMatch(C.Pattern, C.Text), C.Match) << C.Pattern << " vs " << C.Text;
}

// W and E are reused from call to call, so the empty W after the comment line also shows that the
// words of the call before are cleared.
TEST(ScriptSplit, WordsQuotesAndComments) {
  TScriptDriver::TArgs W;
  QString E;
  ASSERT_TRUE(TScriptDriver::SplitLine(R"(set tOpenFile "C:\P\Unit 1.cpp" # comment)", W, E));
  ASSERT_EQ(W.size(), 3u);
  EXPECT_EQ(W[2], R"(C:\P\Unit 1.cpp)");
  ASSERT_TRUE(TScriptDriver::SplitLine(R"(expect r "say \"hi\" # not a comment")", W, E));
  ASSERT_EQ(W.size(), 3u);
  EXPECT_EQ(W[2], R"(say "hi" # not a comment)");
  ASSERT_TRUE(TScriptDriver::SplitLine("set e \"\"", W, E));
  ASSERT_EQ(W.size(), 3u);
  EXPECT_EQ(W[2], "");
  ASSERT_TRUE(TScriptDriver::SplitLine("   # only a comment", W, E));
  EXPECT_TRUE(W.empty());
  EXPECT_FALSE(TScriptDriver::SplitLine("set e \"open", W, E));
}

TEST(ScriptMessageBox, TheLineAfterABoxAnswersItOrSaysWhatWasShown) {
  struct {
    const char *Line;
    unsigned Flags;
    int Answer;        // when the line matches
    const char *Error; // empty: it matches
  } Cases[] = {
      // A box that asks takes its first button unless the line names one.
      {R"(expect-message "Save" "Save changes?")", MB_YESNOCANCEL, IDYES, ""},
      {R"(expect-message "Save" "Save changes?" No)", MB_YESNOCANCEL, IDNO, ""},
      {R"(expect-message "Save" "Save changes?" cancel)", MB_YESNOCANCEL, IDCANCEL, ""},
      {R"(expect-message "Save" "Save*")", MB_YESNO, IDYES, ""},
      {R"(expect-message "Save" "Save changes?")", MB_OKCANCEL, IDOK, ""},
      {R"(expect-message "Save" "Discard changes?")", MB_OK, 0,
       R"(test:1: expected message box "Save" "Discard changes?" but found "Save" "Save changes?")"},
      {R"(expect-message "Open" "Save changes?")", MB_OK, 0,
       R"(test:1: expected message box "Open" "Save changes?" but found "Save" "Save changes?")"},
      {R"(expect-message "Save" "Save changes?" Retry)", MB_YESNO, 0,
       R"(test:1: the box "Save" has no button Retry)"},
  };
  for (const auto &C : Cases) {
    TScriptDriver Driver("test", C.Line);
    const int Answer = Driver.MessageBox("Save changes?", "Save", C.Flags);
    EXPECT_EQ(Driver.Error().toStdString(), C.Error) << C.Line;
    // The answer counts only in rows without an error; the 0 in the others is not compared.
    if (!*C.Error) {
      EXPECT_EQ(Answer, C.Answer) << C.Line;
    }
  }
}
