// A buffer's document: its lines, its one change operation and what it says
// of each change, undo and redo, against plain strings that do the same.
#include "host_fixture.h"
#include "ide_document.h"
#include "ide_model.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

using ide::TDocument;

namespace {

// Where the lines of Text start and end, found the plain way.
struct TLines {
  std::vector<std::size_t> Starts, Ends;
  explicit TLines(const std::string &Text) {
    Starts.push_back(0);
    for (std::size_t I = 0; I < Text.size(); ++I)
      if (Text[I] == '\n') {
        Ends.push_back(I > Starts.back() && Text[I - 1] == '\r' ? I - 1 : I);
        Starts.push_back(I + 1);
      }
    Ends.push_back(Text.size());
  }
};

// The document answers as the plain text does, everywhere.
void ExpectSame(const TDocument &D, const std::string &Text) {
  ASSERT_TRUE(D.Consistent());
  ASSERT_EQ(D.Text(), Text);
  ASSERT_EQ(D.Size(), Text.size());
  const TLines L(Text);
  ASSERT_EQ(D.LineCount(), L.Starts.size());
  for (std::size_t Line = 0; Line < L.Starts.size(); ++Line) {
    ASSERT_EQ(D.LineStart(Line), L.Starts[Line]) << "line " << Line;
    ASSERT_EQ(D.LineEnd(Line), L.Ends[Line]) << "line " << Line;
  }
  // The longest line of a range, the first of them when several are.
  for (std::size_t From = 0; From < std::min<std::size_t>(L.Starts.size(), 3); ++From) {
    std::size_t Want = From, Longest = 0, Line = 0;
    for (std::size_t I = From; I < L.Starts.size(); ++I)
      if (L.Ends[I] - L.Starts[I] > Longest) {
        Longest = L.Ends[I] - L.Starts[I];
        Want = I;
      }
    ASSERT_EQ(D.LongestLine(From, L.Starts.size(), Line), Longest) << "from line " << From;
    ASSERT_EQ(Line, Want) << "from line " << From;
  }
  for (std::size_t Pos = 0, Line = 0; Pos <= Text.size(); ++Pos) {
    while (Line + 1 < L.Starts.size() && L.Starts[Line + 1] <= Pos)
      ++Line;
    ASSERT_EQ(D.LineOf(Pos), Line) << "at " << Pos;
  }
}

struct TRandom {
  std::uint32_t Seed;
  std::uint32_t Below(std::uint32_t N) {
    Seed = Seed * 1664525u + 1013904223u;
    return (Seed >> 8) % N;
  }
};

const char *const Pieces[] = {"a", "xyz", "\n", "\r\n", "\r", "int x;\r\n", "", "//\n\n", "\r\n\r\n"};

// A text with the plainest undo there is: every text it had, whole.
struct TReference {
  explicit TReference(std::string Start) : Text(std::move(Start)) {}
  std::string Text;
  std::vector<std::string> Undo, Redo;
  void Change(std::string New) {
    Undo.push_back(std::move(Text));
    Redo.clear();
    Text = std::move(New);
  }
  // Undo, or Redo with the stacks the other way round; false with nothing to take.
  static bool Step(std::string &Text, std::vector<std::string> &From, std::vector<std::string> &To) {
    if (From.empty())
      return false;
    To.push_back(std::move(Text));
    Text = std::move(From.back());
    From.pop_back();
    return true;
  }
  bool TakeBack() { return Step(Text, Undo, Redo); }
  bool PutBack() { return Step(Text, Redo, Undo); }
};

std::string RandomText(TRandom &R) {
  std::string Text;
  for (std::uint32_t N = R.Below(4); N > 0; --N)
    Text += Pieces[R.Below(std::size(Pieces))];
  return Text;
}

} // namespace

TEST(Document, KnowsItsLinesAndTheLineBreakNewLinesTake) {
  struct TCase {
    const char *Text;
    const char *Break;
  } Cases[] = {
      {"", "\r\n"},           {"one line", "\r\n"}, {"a\nb\nc\r\n", "\n"}, {"a\r\nb\r\nc\n", "\r\n"},
      {"\r\n\r\n\r", "\r\n"}, {"lone\rCR\n", "\n"},
  };
  for (const TCase &C : Cases) {
    SCOPED_TRACE(C.Text);
    const TDocument D(C.Text);
    ExpectSame(D, C.Text);
    EXPECT_EQ(D.LineBreak(), C.Break);
  }
  EXPECT_EQ(TDocument("", "\n").LineBreak(), "\n") << "a text without breaks takes the one it is given";
}

TEST(Document, AnEditKeepsTheLineBreaksOfTheOtherLines) {
  // One CR LF among line feeds: the others stay line feeds, and the line
  // break the text mostly has is the one a new line takes.
  TDocument D("one\ntwo\r\nthree\nfour\n");
  D.Replace(D.LineEnd(2), 0, std::string(D.LineBreak()) + "new");
  EXPECT_EQ(D.Text(), "one\ntwo\r\nthree\nnew\nfour\n");
  // Emptied, the text keeps the kind it had for the lines typed anew.
  TDocument Windows("a\r\nb\r\n");
  Windows.Replace(0, Windows.Size(), "");
  EXPECT_EQ(Windows.LineBreak(), "\r\n");
}

TEST(Document, SaysWhatEachChangeDid) {
  TDocument D("ab\ncd\r\nef");
  std::string Before = D.Text();
  std::vector<ide::TDocumentChange> Heard;
  QObject::connect(&D, &TDocument::Changed, [&](const ide::TDocumentChange &C) { Heard.push_back(C); });
  TRandom R{7};
  for (int Round = 0; Round < 300; ++Round) {
    const std::size_t Start = R.Below(std::uint32_t(D.Size() + 1));
    const std::size_t Count = R.Below(5);
    const std::string With = RandomText(R);
    Heard.clear();
    D.Replace(Start, Count, With);
    const std::string After = D.Text();
    if (std::min(Count, Before.size() - Start) == 0 && With.empty()) {
      EXPECT_TRUE(Heard.empty()) << "nothing changed, nothing heard";
      continue;
    }
    ASSERT_EQ(Heard.size(), 1u);
    const ide::TDocumentChange &C = Heard[0];
    // What was heard, applied to the text before, gives the text after.
    std::string Rebuilt = Before;
    Rebuilt.replace(C.Start, C.Removed, After.substr(C.Start, C.Added));
    ASSERT_EQ(Rebuilt, After) << "round " << Round;
    EXPECT_EQ(C.Line, TLines(Before.substr(0, C.Start)).Starts.size() - 1);
    const std::string Gone = Before.substr(C.Start, C.Removed), Came = After.substr(C.Start, C.Added);
    EXPECT_EQ(C.RemovedBreaks, std::size_t(std::count(Gone.begin(), Gone.end(), '\n')));
    EXPECT_EQ(C.AddedBreaks, std::size_t(std::count(Came.begin(), Came.end(), '\n')));
    Before = After;
  }
}

TEST(Document, RandomEditsUndosAndRedosMatchAPlainText) {
  // The reference keeps whole texts for its undo; the document keeps only
  // the edits. Bursts of typing are one step in both.
  TRandom R{2024};
  TReference Ref("first\r\nsecond\nthird\r\n");
  TDocument D(Ref.Text);
  for (int Round = 0; Round < 1500; ++Round) {
    SCOPED_TRACE("round " + std::to_string(Round));
    switch (R.Below(6)) {
    case 0:
    case 1: { // an edit of its own
      const std::size_t Start = R.Below(std::uint32_t(Ref.Text.size() + 1));
      const std::size_t Count = std::min<std::size_t>(R.Below(8), Ref.Text.size() - Start);
      const std::string With = RandomText(R);
      if (Count == 0 && With.empty())
        break;
      Ref.Change(std::string(Ref.Text).replace(Start, Count, With));
      D.Replace(Start, Count, With);
      break;
    }
    case 2: { // a burst of typing and backspaces, from one place
      std::size_t At = R.Below(std::uint32_t(Ref.Text.size() + 1));
      D.EndTyping();
      std::string Typed = Ref.Text;
      for (std::uint32_t Keys = 1 + R.Below(12); Keys > 0; --Keys) {
        if (R.Below(4) == 0 && At > 0) {
          Typed.erase(At - 1, 1);
          D.Replace(At - 1, 1, "", TDocument::TKind::Typing);
          --At;
        } else {
          const std::string Key = R.Below(5) == 0 ? "\r\n" : std::string(1, char('a' + R.Below(26)));
          Typed.insert(At, Key);
          D.Replace(At, 0, Key, TDocument::TKind::Typing);
          At += Key.size();
        }
      }
      Ref.Change(std::move(Typed));
      D.EndTyping();
      break;
    }
    case 3: { // several edits as one step
      std::string Stepped = Ref.Text;
      D.BeginStep();
      for (std::uint32_t N = 1 + R.Below(3); N > 0; --N) {
        const std::size_t Start = R.Below(std::uint32_t(Stepped.size() + 1));
        const std::size_t Count = std::min<std::size_t>(R.Below(4), Stepped.size() - Start);
        const std::string With = RandomText(R) + "s";
        Stepped.replace(Start, Count, With);
        D.Replace(Start, Count, With);
      }
      D.EndStep();
      Ref.Change(std::move(Stepped));
      break;
    }
    case 4:
      ASSERT_EQ(D.Undo(), Ref.TakeBack());
      break;
    case 5:
      ASSERT_EQ(D.Redo(), Ref.PutBack());
      break;
    }
    ASSERT_NO_FATAL_FAILURE(ExpectSame(D, Ref.Text));
    ASSERT_EQ(D.CanUndo(), !Ref.Undo.empty());
    ASSERT_EQ(D.CanRedo(), !Ref.Redo.empty());
  }
}

TEST(Document, ReplacingTheWholeTextChangesOnlyWhatDiffersAndUndoKeepsOnlyThat) {
  std::string Big;
  for (int I = 0; I < 20000; ++I)
    Big += "USEUNIT(\"Unit" + std::to_string(I) + ".cpp\");\r\n";
  TDocument D(Big);
  std::size_t HeardRemoved = 0;
  QObject::connect(&D, &TDocument::Changed, [&](const ide::TDocumentChange &C) { HeardRemoved = C.Removed; });
  std::string Changed = Big;
  Changed.replace(Big.size() / 2, 4, "CHANGED");
  for (int Edit = 0; Edit < 10; ++Edit) {
    ASSERT_TRUE(D.ReplaceAll(Edit % 2 ? Big : Changed));
    EXPECT_LE(HeardRemoved, 7u);
  }
  EXPECT_FALSE(D.ReplaceAll(Big)) << "the same text is no change";
  EXPECT_LT(D.HistoryBytes(), 200u) << "undo keeps the edits, not the texts";
  for (int Step = 0; Step < 10; ++Step)
    ASSERT_TRUE(D.Undo());
  EXPECT_TRUE(D.Equals(Big));
  EXPECT_FALSE(D.Undo());
}

TEST_F(HostTest, RandomEditWritersUndosAndRedosMatchAPlainText) {
  // A package's writers rewrite the buffer front to back; the window's Undo
  // and Redo take back and put back whole writers.
  ota::TIModuleInterface *M = Services.GetModuleInterface("Unit2.cpp");
  ASSERT_NE(M, nullptr);
  ota::TIEditorInterface *E = M->GetEditorInterface();
  ASSERT_NE(E, nullptr);
  ide::TBuffer *B = Model.FindBuffer("Unit2.cpp");
  ASSERT_NE(B, nullptr);
  TReference Ref(B->Text());
  const std::string &Text = Ref.Text;
  TRandom R{99};
  for (int Round = 0; Round < 200; ++Round) {
    SCOPED_TRACE("round " + std::to_string(Round));
    const std::uint32_t What = R.Below(4);
    if (What == 0) {
      ASSERT_EQ(Model.Undo(*B), Ref.TakeBack());
    } else if (What == 1) {
      ASSERT_EQ(Model.Redo(*B), Ref.PutBack());
    } else {
      ota::TIEditWriter *W = E->CreateWriter();
      ASSERT_NE(W, nullptr);
      std::string Result;
      std::size_t Pos = 0;
      for (std::uint32_t Ops = R.Below(6); Ops > 0; --Ops) {
        const std::size_t To = std::min(Text.size(), Pos + R.Below(40));
        switch (R.Below(3)) {
        case 0:
          ASSERT_TRUE(W->CopyTo(int(To)));
          Result += Text.substr(Pos, To - Pos);
          Pos = To;
          break;
        case 1:
          ASSERT_TRUE(W->DeleteTo(int(To)));
          Pos = To;
          break;
        default: {
          const std::string With = RandomText(R);
          ASSERT_TRUE(W->Insert(With.c_str()));
          Result += With;
        }
        }
        ASSERT_EQ(W->Position(), int(Pos));
      }
      EXPECT_FALSE(W->CopyTo(int(Text.size()) + 1)) << "past the end";
      W->Release();
      Result += Text.substr(Pos);
      if (Result != Text)
        Ref.Change(std::move(Result));
    }
    ASSERT_NO_FATAL_FAILURE(ExpectSame(B->Doc, Text));
  }
  E->Release();
  EXPECT_EQ(M->Release(), 0);
  Model.DiscardChanges();
}
