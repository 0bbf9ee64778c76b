// The code editor: C++ colouring, and finding and replacing text.
#include "ide_editor.h"
#include "ide_highlighter.h"
#include "test_app.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <QInputMethodEvent>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

using ide::TCppToken;

namespace {

// A line's runs as "kind:text" pieces.
std::string Runs(const QString &Line, bool &InComment) {
  static const char *Names[] = {"kw", "pp", "str", "chr", "num", "cmt"};
  std::string Out;
  for (const ide::TCppRun &R : ide::ScanCppLine(Line, InComment))
    Out += std::string(Out.empty() ? "" : " ") + Names[int(R.Kind)] + ":" +
           Line.mid(R.Start, R.Length).toStdString();
  return Out;
}

struct TScanCase {
  const char *Line;
  bool InCommentBefore;
  const char *Runs;
  bool InCommentAfter;
};

const TScanCase Scans[] = {
    {"#include <vcl.h>", false, "pp:#include str:<vcl.h>", false},
    {"  #  pragma hdrstop // here", false, "pp:#  pragma cmt:// here", false},
    {"#include \"Unit1.h\"", false, "pp:#include str:\"Unit1.h\"", false},
    {"void __fastcall TForm1::Button1Click(TObject *Sender)", false, "kw:void kw:__fastcall", false},
    {"int n = 0x1F + 1'000 + 2.5e-3f;", false, "kw:int num:0x1F num:1'000 num:2.5e-3f", false},
    {"char c = '\\''; auto s = \"a \\\" b\";", false, "kw:char chr:'\\'' kw:auto str:\"a \\\" b\"", false},
    {"x = L\"wide\" + u8\"eight\" + R\"(raw \" here)\";", false,
     "str:L\"wide\" str:u8\"eight\" str:R\"(raw \" here)\"", false},
    {"a /* one */ b /* two", false, "cmt:/* one */ cmt:/* two", true},
    {"still inside", true, "cmt:still inside", true},
    {"end */ return 1; // done", true, "cmt:end */ kw:return num:1 cmt:// done", false},
    {"s = \"// not a comment\"; /* \" */", false, "str:\"// not a comment\" cmt:/* \" */", false},
    {"integer classic if_ while", false, "kw:while", false},
    {"x = a#b;", false, "", false},
};

TEST(CppHighlighter, ScansEachKindOfRunAndCarriesBlockCommentsAcrossLines) {
  for (const TScanCase &C : Scans) {
    SCOPED_TRACE(C.Line);
    bool InComment = C.InCommentBefore;
    EXPECT_EQ(Runs(QString::fromUtf8(C.Line), InComment), C.Runs);
    EXPECT_EQ(InComment, C.InCommentAfter);
  }
}

struct TReplaceCase {
  const char *Text;
  int Start, End;
  const char *With;
  std::vector<int> Starts; // of every line after the change
  int From, Removed, Added;
};

const TReplaceCase Replaces[] = {
    {"", 0, 0, "a", {0}, 0, 1, 1},
    {"ab\ncd", 1, 1, "x\ny", {0, 3, 6}, 0, 1, 2},
    {"ab\ncd\nef", 1, 7, "", {0}, 0, 3, 1},
    {"ab\ncd\nef", 2, 3, "", {0, 5}, 0, 2, 1},
    {"ab\ncd\nef", 3, 5, "\n\n", {0, 3, 4, 5, 6}, 1, 1, 3},
    {"ab\n", 3, 3, "z", {0, 3}, 1, 1, 1},
    // Out of range is clamped, not trusted.
    {"ab", 5, -1, "!", {0}, 0, 1, 1},
};

TEST(EditorText, AChangeKeepsWhereEveryLineStarts) {
  for (const TReplaceCase &C : Replaces) {
    SCOPED_TRACE(std::string(C.Text) + " / " + C.With);
    ide::TEditorText T;
    T.SetText(C.Text);
    const ide::TEditorText::TLineChange Change = T.Replace(C.Start, C.End, C.With);
    std::vector<int> Starts;
    for (int L = 0; L < T.LineCount(); ++L)
      Starts.push_back(T.LineStart(L));
    EXPECT_EQ(Starts, C.Starts);
    EXPECT_EQ(Change.From, C.From);
    EXPECT_EQ(Change.Removed, C.Removed);
    EXPECT_EQ(Change.Added, C.Added);
    // The same as the text made again from scratch.
    ide::TEditorText Fresh;
    Fresh.SetText(T.Text());
    for (int L = 0; L < T.LineCount(); ++L)
      EXPECT_EQ(Fresh.LineView(L), T.LineView(L));
    for (int Pos = 0; Pos <= T.Size(); ++Pos)
      EXPECT_EQ(T.LineOf(Pos), Fresh.LineOf(Pos));
  }
}

TEST(CppHighlighter, TheEditorColoursItsTextAndFollowsACommentOpenedAbove) {
  ide::TCodeEditor E;
  E.setPlainText("int a;\n/* open\nint b;\n*/ int c;\nint d;");
  EXPECT_EQ(E.TokenAt(0, 0), TCppToken::Keyword);
  EXPECT_EQ(E.TokenAt(0, 4), std::nullopt);
  EXPECT_EQ(E.TokenAt(2, 0), TCppToken::Comment) << "inside the comment opened on the line above";
  EXPECT_EQ(E.TokenAt(3, 3), TCppToken::Keyword);
  // Closing the comment above recolours the lines below it.
  E.SetCursorPosition(int(E.LineText(0).size() + 1 + E.LineText(1).size()));
  E.InsertText(" */");
  EXPECT_EQ(E.TokenAt(2, 0), TCppToken::Keyword);
  // Opening it again, after the lines below were coloured, reaches down to
  // where the comment closes and no further.
  EXPECT_EQ(E.TokenAt(4, 0), TCppToken::Keyword);
  const int Close = int(E.LineText(0).size() + 1 + E.LineText(1).size());
  E.Select(Close - 3, Close);
  E.InsertText({});
  EXPECT_EQ(E.LineText(1), "/* open");
  EXPECT_EQ(E.TokenAt(2, 0), TCppToken::Comment);
  EXPECT_EQ(E.TokenAt(3, 3), TCppToken::Keyword);
  EXPECT_EQ(E.TokenAt(4, 0), TCppToken::Keyword);
}

// Whatever fonts the machine has and whatever they claim of themselves: every
// character the editor draws, upright, bold (keywords) or italic (comments),
// takes one column's width, so that columns line up on the screen.
TEST(CodeEditor, EveryCharacterOfEveryStyleTakesTheSameWidth) {
  ide::TCodeEditor E;
  const qreal Column = QFontMetricsF(E.font()).horizontalAdvance(QLatin1Char(' '));
  ASSERT_GT(Column, 0);
  for (const bool Bold : {false, true})
    for (const bool Italic : {false, true}) {
      QFont Style = E.font();
      Style.setBold(Bold);
      Style.setItalic(Italic);
      const QFontMetricsF Metrics(Style);
      for (char C = '!'; C <= '~'; ++C)
        EXPECT_EQ(Metrics.horizontalAdvance(QLatin1Char(C)), Column)
            << "'" << C << "' in " << QFontInfo(Style).family().toStdString() << (Bold ? " bold" : "")
            << (Italic ? " italic" : "");
    }
  // And the cursor stands in the same column on lines of narrow and wide letters.
  E.setPlainText("iiiiii\nWWWWWW\nreturn\n// ..;;");
  int Left = -1;
  for (int Line = 1; Line <= 4; ++Line) {
    ASSERT_TRUE(E.GoToLine(Line));
    E.SetCursorPosition(E.CursorPosition() + 6);
    if (Left < 0)
      Left = E.CursorRect().left();
    EXPECT_EQ(E.CursorRect().left(), Left) << "line " << Line;
  }
}

TEST(CodeEditor, IsFixedWidthUnwrappedWithAGutterAndTheCursorsLineAndColumn) {
  ide::TCodeEditor E;
  E.setPlainText("first\nsecond line\nthird");
  E.resize(300, 200);
  E.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&E));
  const QWidget *Gutter = E.findChild<QWidget *>("LineGutter");
  ASSERT_NE(Gutter, nullptr);
  EXPECT_GT(E.GutterWidth(), 0);
  EXPECT_EQ(Gutter->width(), E.GutterWidth());
  EXPECT_GE(E.viewport()->geometry().left(), Gutter->geometry().right())
      << "the text starts right of the gutter";
  ASSERT_TRUE(E.GoToLine(2));
  E.SetCursorPosition(E.CursorPosition() + 3);
  EXPECT_EQ(E.CursorLine(), 2);
  EXPECT_EQ(E.CursorColumn(), 4);
  EXPECT_FALSE(E.GoToLine(4));
  EXPECT_FALSE(E.GoToLine(0));
  // The current line is marked: its band is drawn, another line's is not.
  const QImage Shot = E.viewport()->grab().toImage();
  const QRect Caret = E.CursorRect();
  const QColor Band(0xFF, 0xF8, 0xD8);
  EXPECT_EQ(Shot.pixelColor(E.viewport()->width() - 3, Caret.center().y()), Band);
  EXPECT_NE(Shot.pixelColor(E.viewport()->width() - 3, Caret.center().y() + Caret.height()), Band);
}

TEST(CodeEditor, KeysTypeMoveSelectAndDeleteAsInAnyEditor) {
  ide::TCodeEditor E;
  E.resize(400, 200);
  E.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&E));
  E.setFocus();
  E.setPlainText("alpha beta\nx\ngamma delta");
  QTest::keyClick(&E, Qt::Key_End);
  QTest::keyClicks(&E, "!");
  QTest::keyClick(&E, Qt::Key_Return);
  QTest::keyClick(&E, Qt::Key_Tab);
  EXPECT_EQ(E.toPlainText(), "alpha beta!\n\t\nx\ngamma delta");
  QTest::keyClick(&E, Qt::Key_Backspace);
  QTest::keyClick(&E, Qt::Key_Backspace);
  EXPECT_EQ(E.toPlainText(), "alpha beta!\nx\ngamma delta");
  // Up and down keep the column the cursor aimed at past a shorter line.
  QTest::keyClick(&E, Qt::Key_Home);
  QTest::keyClick(&E, Qt::Key_Right, Qt::ControlModifier);
  EXPECT_EQ(E.CursorColumn(), 7) << "a word to the right";
  QTest::keyClick(&E, Qt::Key_Down);
  EXPECT_EQ(E.CursorLine(), 2);
  EXPECT_EQ(E.CursorColumn(), 2);
  QTest::keyClick(&E, Qt::Key_Down);
  EXPECT_EQ(E.CursorLine(), 3);
  EXPECT_EQ(E.CursorColumn(), 7);
  QTest::keyClick(&E, Qt::Key_End, Qt::ShiftModifier);
  EXPECT_EQ(E.SelectedText(), "delta");
  QTest::keyClicks(&E, "d");
  EXPECT_EQ(E.toPlainText(), "alpha beta!\nx\ngamma d");
  QTest::keyClick(&E, Qt::Key_Home, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(E.SelectedText(), "alpha beta!\nx\ngamma d");
  QTest::keyClick(&E, Qt::Key_Delete);
  EXPECT_EQ(E.toPlainText(), "");
  EXPECT_EQ(E.LineCount(), 1);
  // Read-only: moving and selecting, no typing.
  E.setPlainText("fixed");
  E.setReadOnly(true);
  QTest::keyClicks(&E, "x");
  QTest::keyClick(&E, Qt::Key_Delete);
  QTest::keyClick(&E, Qt::Key_End, Qt::ShiftModifier);
  EXPECT_EQ(E.toPlainText(), "fixed");
  EXPECT_EQ(E.SelectedText(), "fixed");
}

struct TKeyCase {
  const char *Text;
  int Cursor;
  Qt::Key Key;
  Qt::KeyboardModifiers Modifiers;
  const char *Result;
  int CursorAfter;
};

// Word keys stop at a line break; up and down stay put at the text's ends.
const TKeyCase KeyCases[] = {
    {"int foo;\n    bar", 13, Qt::Key_Backspace, Qt::ControlModifier, "int foo;\nbar", 9},
    {"int foo;\nbar", 9, Qt::Key_Backspace, Qt::ControlModifier, "int foo;bar", 8},
    {"int foo;  \nbar", 8, Qt::Key_Delete, Qt::ControlModifier, "int foo;\nbar", 8},
    {"int foo;\nbar", 8, Qt::Key_Delete, Qt::ControlModifier, "int foo;bar", 8},
    {"one two\nthree", 8, Qt::Key_Left, Qt::ControlModifier, "one two\nthree", 7},
    {"one two\nthree", 7, Qt::Key_Right, Qt::ControlModifier, "one two\nthree", 8},
    {"one two\nthree", 3, Qt::Key_Up, Qt::NoModifier, "one two\nthree", 3},
    {"one two\nthree", 10, Qt::Key_Down, Qt::NoModifier, "one two\nthree", 10},
    {"one two\nthree", 3, Qt::Key_PageUp, Qt::NoModifier, "one two\nthree", 0},
    {"one two\nthree", 10, Qt::Key_PageDown, Qt::NoModifier, "one two\nthree", 13},
};

TEST(CodeEditor, WordKeysStopAtLineBreaksAndUpAndDownStayAtTheEnds) {
  ide::TCodeEditor E;
  E.resize(400, 200);
  E.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&E));
  E.setFocus();
  for (const TKeyCase &C : KeyCases) {
    SCOPED_TRACE(std::string(C.Text) + " at " + std::to_string(C.Cursor) + ", key " + std::to_string(C.Key));
    E.setPlainText(C.Text);
    E.SetCursorPosition(C.Cursor);
    QTest::keyClick(&E, C.Key, C.Modifiers);
    EXPECT_EQ(E.toPlainText().toStdString(), C.Result);
    EXPECT_EQ(E.CursorPosition(), C.CursorAfter);
  }
}

TEST(CodeEditor, ATextChangedUnderTheViewKeepsItsPlace) {
  // The buffer changed elsewhere (an undo, a writer): only what differs is
  // replaced, and the cursor, selection and scrolling stay with the text.
  QString Text;
  for (int I = 0; I < 200; ++I)
    Text += QString("line %1\n").arg(I);
  ide::TCodeEditor E;
  E.resize(400, 200);
  E.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&E));
  E.setPlainText(Text);
  E.GoToLine(150);
  E.Select(E.CursorPosition(), E.CursorPosition() + 4);
  const int Top = E.FirstVisibleLine();
  QString Changed = Text;
  Changed.replace(0, 6, "the first line");
  E.ChangeTextTo(Changed);
  EXPECT_EQ(E.toPlainText(), Changed);
  EXPECT_EQ(E.SelectedText(), "line");
  EXPECT_EQ(E.CursorLine(), 150);
  EXPECT_EQ(E.FirstVisibleLine(), Top);
  // A change around the cursor puts it at the end of what came in.
  const int At = E.SelectionStart();
  E.SetCursorPosition(At + 2);
  E.ChangeTextTo(Changed.left(At) + "LINES" + Changed.mid(At + 4));
  EXPECT_EQ(E.CursorPosition(), At + 5);
}

TEST(CodeEditor, ItsGeometryFollowsTheLinesItHolds) {
  ide::TCodeEditor E;
  E.resize(300, 200);
  E.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&E));
  E.setPlainText(QString(200, 'x') + "\nshort");
  QApplication::processEvents();
  // The gutter stands beside the text, not over the horizontal scroll bar.
  const QWidget *Gutter = E.findChild<QWidget *>("LineGutter");
  ASSERT_TRUE(Gutter);
  ASSERT_TRUE(E.horizontalScrollBar()->isVisible());
  EXPECT_LE(Gutter->geometry().bottom(), E.viewport()->geometry().bottom());
  EXPECT_FALSE(Gutter->geometry().intersects(E.horizontalScrollBar()->parentWidget()->geometry()));
  // The widest line gone, nothing is left to scroll to.
  EXPECT_GT(E.horizontalScrollBar()->maximum(), 0);
  E.Select(0, 201);
  E.InsertText("");
  EXPECT_EQ(E.horizontalScrollBar()->maximum(), 0);
  // The last line in view is whole: the caret on it lies inside the viewport.
  QString Lines;
  for (int I = 0; I < 100; ++I)
    Lines += "l\n";
  E.setPlainText(Lines);
  E.SetCursorPosition(int(Lines.size()));
  QApplication::processEvents();
  EXPECT_LE(E.CursorRect().bottom(), E.viewport()->height());
}

TEST(CodeEditor, AnInputMethodsCommitMayReplaceWhatCameBefore) {
  ide::TCodeEditor E;
  E.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&E));
  E.setPlainText("ab");
  E.SetCursorPosition(2);
  QInputMethodEvent Composing("x", {});
  QApplication::sendEvent(&E, &Composing);
  EXPECT_EQ(E.toPlainText(), "ab") << "what is composed is not text yet";
  QInputMethodEvent Commit;
  Commit.setCommitString("X", -1, 1);
  QApplication::sendEvent(&E, &Commit);
  EXPECT_EQ(E.toPlainText(), "aX");
  EXPECT_EQ(E.CursorPosition(), 2);
}

TEST(CodeEditor, TheMousePlacesTheCursorAndDoubleClickSelectsAWord) {
  ide::TCodeEditor E;
  E.resize(400, 200);
  E.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&E));
  E.setPlainText("one two\nthree four");
  E.Select(8, 9); // the t of three: its place on screen
  const QRect Three = E.CursorRect();
  E.SetCursorPosition(0);
  QTest::mouseClick(E.viewport(), Qt::LeftButton, {}, Three.center() - QPoint(1, 0));
  EXPECT_EQ(E.CursorLine(), 2);
  EXPECT_EQ(E.CursorColumn(), 2);
  QTest::mouseDClick(E.viewport(), Qt::LeftButton, {}, Three.center());
  EXPECT_EQ(E.SelectedText(), "three");
}

TEST(CodeEditor, ALargeTextShowsAndChangesAnywhere) {
  // Lines known only from where they start: the last one is as easy to reach
  // and to change as the first.
  QString Text;
  for (int I = 0; I < 100000; ++I)
    Text += QString("USEUNIT(\"Unit%1.cpp\");\n").arg(I);
  ide::TCodeEditor E;
  E.resize(400, 300);
  E.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&E));
  E.setPlainText(Text);
  EXPECT_EQ(E.LineCount(), 100001);
  ASSERT_TRUE(E.GoToLine(99999));
  EXPECT_EQ(E.LineText(99998), "USEUNIT(\"Unit99998.cpp\");");
  EXPECT_EQ(E.TokenAt(99998, 8), TCppToken::String);
  EXPECT_LE(E.FirstVisibleLine(), 99998);
  EXPECT_GT(E.FirstVisibleLine() + 30, 99998);
  E.InsertText("/* ");
  EXPECT_EQ(E.TokenAt(99998, 12), TCppToken::Comment);
  EXPECT_EQ(E.TokenAt(99999, 0), TCppToken::Comment) << "the comment is not closed";
  EXPECT_EQ(E.TokenAt(0, 0), std::nullopt);
  EXPECT_EQ(E.toPlainText().size(), Text.size() + 3);
}

struct TFindCase {
  const char *What;
  ide::TFindOptions Options;
  int From;       // cursor position
  int Start, End; // the selection found, -1 for none
};

// "Alpha beta alphabet ALPHA" with the cursor at From.
const TFindCase Finds[] = {
    {"the next match, case ignored", {"alpha"}, 1, 11, 16},
    {"case matched", {"ALPHA", true}, 0, 20, 25},
    {"whole words only", {"alpha", false, true}, 1, 20, 25},
    {"round the end", {"alpha", true}, 12, 11, 16},
    {"backwards", {"alpha", false, false, true}, 19, 11, 16},
    {"backwards round the start", {"beta", false, false, true}, 3, 6, 10},
    {"not there", {"gamma"}, 0, -1, -1},
    {"nothing to find", {""}, 0, -1, -1},
};

TEST(CodeEditor, FindSelectsTheNextMatchWithItsOptions) {
  for (const TFindCase &C : Finds) {
    SCOPED_TRACE(C.What);
    ide::TCodeEditor E;
    E.setPlainText("Alpha beta alphabet ALPHA");
    E.SetCursorPosition(C.From);
    EXPECT_EQ(E.FindNext(C.Options), C.Start >= 0);
    if (C.Start < 0) {
      EXPECT_FALSE(E.HasSelection());
      continue;
    }
    EXPECT_EQ(E.SelectionStart(), C.Start);
    EXPECT_EQ(E.SelectionEnd(), C.End);
  }
}

TEST(CodeEditor, ReplaceTakesTheSelectedMatchThenFindsTheNext) {
  ide::TCodeEditor E;
  E.setPlainText("one two one two");
  const ide::TFindOptions Two{"two"};
  // Nothing selected: the first Replace only finds.
  EXPECT_TRUE(E.ReplaceNext(Two, "2"));
  EXPECT_EQ(E.toPlainText(), "one two one two");
  EXPECT_EQ(E.SelectedText(), "two");
  EXPECT_TRUE(E.ReplaceNext(Two, "2"));
  EXPECT_EQ(E.toPlainText(), "one 2 one two");
  EXPECT_EQ(E.SelectionStart(), 10);
  EXPECT_TRUE(E.ReplaceNext(Two, "2"));
  EXPECT_EQ(E.toPlainText(), "one 2 one 2");
  EXPECT_FALSE(E.ReplaceNext(Two, "2")) << "no match is left";
  // A selection that is not a match stays.
  E.Select(0, 3);
  EXPECT_FALSE(E.ReplaceNext({"xyz"}, "!"));
  EXPECT_EQ(E.toPlainText(), "one 2 one 2");
}

struct TReplaceAllCase {
  const char *Text;
  ide::TFindOptions Options;
  const char *With;
  int Count;
  const char *Result;
};

const TReplaceAllCase ReplaceAlls[] = {
    {"a a a", {"a"}, "b", 3, "b b b"},
    // The replacement holds the text: it is not found again.
    {"x y x", {"x"}, "xx", 2, "xx y xx"},
    {"Cat cat CAT", {"cat", true}, "dog", 1, "Cat dog CAT"},
    {"cat concat cat", {"cat", false, true}, "dog", 2, "dog concat dog"},
    {"line one\nline two", {"line"}, "", 2, " one\n two"},
    {"nothing", {"zz"}, "y", 0, "nothing"},
    {"abc", {""}, "y", 0, "abc"},
};

TEST(CodeEditor, ReplaceAllMovesACursorAfterTheMatchesWithItsText) {
  ide::TCodeEditor E;
  E.setPlainText("a x a yyy");
  E.SetCursorPosition(9);
  EXPECT_EQ(E.ReplaceAll({"a"}, "bb"), 2);
  EXPECT_EQ(E.toPlainText(), "bb x bb yyy");
  EXPECT_EQ(E.CursorPosition(), 11);
}

TEST(CodeEditor, ReplaceAllReplacesEveryMatchOnce) {
  for (const TReplaceAllCase &C : ReplaceAlls) {
    SCOPED_TRACE(C.Text);
    ide::TCodeEditor E;
    E.setPlainText(C.Text);
    EXPECT_EQ(E.ReplaceAll(C.Options, C.With), C.Count);
    EXPECT_EQ(E.toPlainText().toStdString(), C.Result);
  }
  ide::TCodeEditor ReadOnly;
  ReadOnly.setPlainText("a a");
  ReadOnly.setReadOnly(true);
  EXPECT_EQ(ReadOnly.ReplaceAll({"a"}, "b"), 0);
  EXPECT_EQ(ReadOnly.toPlainText(), "a a");
}

} // namespace

TEST(CodeEditor, ColoursAfterManyChangesAreThoseOfTheTextReadAfresh) {
  // Random changes of a text full of comment marks, looking at a random line
  // in between as drawing does: what the colouring kept of earlier looks must
  // never differ from an editor given the same text afresh.
  const QString Pieces[] = {"/*", "*/", "\n", "int ", "x", "// c", "\n\n", ""};
  std::uint32_t Seed = 12345;
  auto Next = [&Seed](std::uint32_t Below) {
    Seed = Seed * 1664525u + 1013904223u;
    return (Seed >> 8) % Below;
  };
  ide::TCodeEditor E;
  E.setPlainText("int a;\n/* b\nc */\nint d;\n");
  for (int Round = 0; Round < 400; ++Round) {
    const int Size = int(E.toPlainText().size());
    const int Start = int(Next(std::uint32_t(Size) + 1));
    E.Select(Start, std::min(Size, Start + int(Next(6))));
    E.InsertText(Pieces[Next(8)] + Pieces[Next(8)]);
    E.TokenAt(int(Next(std::uint32_t(E.LineCount()))), 0);
    ide::TCodeEditor Fresh;
    Fresh.setPlainText(E.toPlainText());
    for (int Line = E.LineCount() - 1; Line >= 0; --Line)
      for (int Column = 0; Column < E.LineText(Line).size(); ++Column)
        ASSERT_EQ(E.TokenAt(Line, Column), Fresh.TokenAt(Line, Column))
            << "round " << Round << ", line " << Line << " of\n"
            << E.toPlainText().toStdString();
  }
}

TEST(CppHighlighter, ALineFarDownIsColouredFromTheMarksAboveIt) {
  // Asked for first, without the lines between: the comment marks above the
  // line decide, whether they open, close, or stand in a string or a line
  // comment, or are a star between two slashes.
  struct TCase {
    const char *Above;
    bool InComment;
  } Cases[] = {
      {"/* open\n", true},         {"/* open */\n", false},
      {"/**/\n", false},           {"/*/ still open\n", true},
      {"/* a */ b /* c\n", true},  {"// not /* opened\n", false},
      {"s = \"/*\";\n", false},    {"/* a\n*/ x = 1; // */ /*\n", false},
      {"x = a * b / c;\n", false},
  };
  for (const TCase &C : Cases) {
    SCOPED_TRACE(C.Above);
    QString Text = C.Above;
    for (int I = 0; I < 20000; ++I)
      Text += "int plain;\n";
    ide::TCodeEditor E;
    E.setPlainText(Text);
    const int Last = E.LineCount() - 2;
    EXPECT_EQ(E.TokenAt(Last, 0), C.InComment ? TCppToken::Comment : TCppToken::Keyword);
  }
}
