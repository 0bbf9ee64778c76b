// The code editor: C++ colouring, and finding and replacing text.
#include "ide_editor.h"
#include "ide_highlighter.h"
#include "test_app.h"

#include <QTextBlock>
#include <QTextLayout>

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

TEST(CppHighlighter, TheEditorColoursItsTextAndFollowsACommentOpenedAbove) {
  ide::TCodeEditor E;
  E.setPlainText("int a;\n/* open\nint b;\n*/ int c;");
  auto Colour = [&E](int Line, int Column) {
    const QTextBlock B = E.document()->findBlockByNumber(Line);
    for (const QTextLayout::FormatRange &R : B.layout()->formats())
      if (Column >= R.start && Column < R.start + R.length)
        return R.format.foreground().color();
    return QColor();
  };
  const QColor Keyword = E.Highlighter()->FormatOf(TCppToken::Keyword).foreground().color();
  const QColor Comment = E.Highlighter()->FormatOf(TCppToken::Comment).foreground().color();
  EXPECT_EQ(Colour(0, 0), Keyword);
  EXPECT_EQ(Colour(2, 0), Comment) << "inside the comment opened on the line above";
  EXPECT_EQ(Colour(3, 3), Keyword);
  // Closing the comment above recolours the lines below it.
  QTextCursor C(E.document()->findBlockByNumber(1));
  C.movePosition(QTextCursor::EndOfBlock);
  C.insertText(" */");
  EXPECT_EQ(Colour(2, 0), Keyword);
}

TEST(CodeEditor, IsFixedWidthUnwrappedWithAGutterAndTheCursorsLineAndColumn) {
  ide::TCodeEditor E;
  E.setPlainText("first\nsecond line\nthird");
  EXPECT_TRUE(QFontInfo(E.font()).fixedPitch());
  EXPECT_EQ(E.lineWrapMode(), QPlainTextEdit::NoWrap);
  E.resize(300, 200);
  E.show();
  const QWidget *Gutter = E.findChild<QWidget *>("LineGutter");
  ASSERT_NE(Gutter, nullptr);
  EXPECT_GT(E.GutterWidth(), 0);
  EXPECT_EQ(Gutter->width(), E.GutterWidth());
  EXPECT_GE(E.viewport()->geometry().left(), Gutter->geometry().right())
      << "the text starts right of the gutter";
  ASSERT_TRUE(E.GoToLine(2));
  QTextCursor C = E.textCursor();
  C.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor, 3);
  E.setTextCursor(C);
  EXPECT_EQ(E.CursorLine(), 2);
  EXPECT_EQ(E.CursorColumn(), 4);
  EXPECT_FALSE(E.GoToLine(4));
  EXPECT_FALSE(E.GoToLine(0));
  ASSERT_EQ(E.extraSelections().size(), 1);
  EXPECT_EQ(E.extraSelections()[0].cursor.blockNumber(), 1) << "the current line is marked";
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
    QTextCursor Cur = E.textCursor();
    Cur.setPosition(C.From);
    E.setTextCursor(Cur);
    EXPECT_EQ(E.FindNext(C.Options), C.Start >= 0);
    if (C.Start < 0) {
      EXPECT_FALSE(E.textCursor().hasSelection());
      continue;
    }
    EXPECT_EQ(E.textCursor().selectionStart(), C.Start);
    EXPECT_EQ(E.textCursor().selectionEnd(), C.End);
  }
}

TEST(CodeEditor, ReplaceTakesTheSelectedMatchThenFindsTheNext) {
  ide::TCodeEditor E;
  E.setPlainText("one two one two");
  const ide::TFindOptions Two{"two"};
  // Nothing selected: the first Replace only finds.
  EXPECT_TRUE(E.ReplaceNext(Two, "2"));
  EXPECT_EQ(E.toPlainText(), "one two one two");
  EXPECT_EQ(E.textCursor().selectedText(), "two");
  EXPECT_TRUE(E.ReplaceNext(Two, "2"));
  EXPECT_EQ(E.toPlainText(), "one 2 one two");
  EXPECT_EQ(E.textCursor().selectionStart(), 10);
  EXPECT_TRUE(E.ReplaceNext(Two, "2"));
  EXPECT_EQ(E.toPlainText(), "one 2 one 2");
  EXPECT_FALSE(E.ReplaceNext(Two, "2")) << "no match is left";
  // A selection that is not a match stays.
  QTextCursor C = E.textCursor();
  C.setPosition(0);
  C.setPosition(3, QTextCursor::KeepAnchor);
  E.setTextCursor(C);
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
