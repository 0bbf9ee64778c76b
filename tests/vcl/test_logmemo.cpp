// The memo for logs: its line store (added to at the end, edited anywhere,
// read back with the platform's line breaks), how the view keeps to the end,
// and typing into it as a user does.
#include "test_app.h"
#include "vcl_cp1252.h"
#include "vcl_forms.h"
#include "vcl_linestore.h"
#include "vcl_logmemo.h"

#include "script_memos.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QScrollBar>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using vcl::TLineStore;
using vcl::TLogMemo;
using vcl::TTextPos;

// Tests an editable line store alone, then the memo for which such a text is kept. The store tests
// compare whole texts and lists of lines, which LinesOf reads back one at a time; the memo tests
// send key events and look at the text, the caret and the top line. What Add does depends on the
// last line: it fills an empty one and otherwise starts a new one. The store gives its whole text
// out with CR LF even where LF went in, while plain text, spans and the clipboard use LF alone.
std::vector<std::string> LinesOf(const vcl::TMemoText &Text) {
  std::vector<std::string> Lines;
  for (std::size_t I = 0; I < Text.LineCount(); ++I) {
    std::string Line(Text.LineLength(I), '\0');
    Text.Chars(I, 0, Line.size(), Line.data());
    Lines.push_back(Line);
  }
  return Lines;
}

TEST(LineStore, AddFillsAnEmptyLastLineAsTheLibrarysLinesAddDoes) {
  struct TCase {
    std::string Start;
    std::vector<std::string> Added;
    std::string Text;
  };
  // In "x\n\n" the text has two empty lines at its end; "a" fills the last one, and "b", finding
  // none there, goes on a new line.
  const TCase Cases[] = {
      {"", {"a"}, "a"},
      {"", {"a", "b"}, "a\r\nb"},
      {"typed\r\n", {"a"}, "typed\r\na"},
      {"typed", {"a"}, "typed\r\na"},
      {"x\n\n", {"a", "b"}, "x\r\n\r\na\r\nb"},
      // A line given with breaks in it is as many lines.
      {"x", {"a\r\nb"}, "x\r\na\r\nb"},
      {"", {"\x80\xFF"}, "\x80\xFF"},
  };
  for (const TCase &C : Cases) {
    SCOPED_TRACE(C.Start);
    TLineStore Store(C.Start);
    for (const std::string &Line : C.Added)
      Store.Add(Line);
    EXPECT_EQ(Store.Text(), C.Text);
    EXPECT_EQ(vcl::ToAnsiLines(Store.PlainText()), C.Text);
    EXPECT_EQ(Store.IsAscii(), C.Text.find('\x80') == std::string::npos);
  }
}

TEST(LineStore, ReplaceEditsAnywhereAndSaysWhereTheNewTextEnds) {
  struct TCase {
    std::string Start;
    TTextPos From, To;
    std::string Put;
    std::vector<std::string> Lines;
    TTextPos End;
  };
  // Equal positions insert. In the fifth case "a" stays from the first line and "i" from the last:
  // the new text makes "a1", "2" and "3i", and the end, {2, 1}, lies between the "3" and the "i".
  const TCase Cases[] = {
      {"abc", {0, 1}, {0, 1}, "X", {"aXbc"}, {0, 2}},
      {"abc", {0, 1}, {0, 2}, "", {"ac"}, {0, 1}},
      {"abc\r\ndef", {0, 2}, {1, 1}, "", {"abef"}, {0, 2}},
      {"abc\r\ndef", {0, 3}, {0, 3}, "\n", {"abc", "", "def"}, {1, 0}},
      {"abc\r\ndef\r\nghi", {0, 1}, {2, 2}, "1\r\n2\n3", {"a1", "2", "3i"}, {2, 1}},
      {"abc\r\ndef\r\nghi", {1, 0}, {1, 3}, "x\ry\rz", {"abc", "x", "y", "z", "ghi"}, {3, 1}},
      {"a\r\nb", {1, 1}, {1, 1}, "\r\nc", {"a", "b", "c"}, {2, 1}},
      {"a\r\nb\r\nc", {0, 0}, {2, 1}, "", {""}, {0, 0}},
  };
  for (const TCase &C : Cases) {
    SCOPED_TRACE(C.Start + " <- " + C.Put);
    TLineStore Store(C.Start);
    EXPECT_EQ(Store.Replace(C.From, C.To, C.Put), C.End);
    EXPECT_EQ(LinesOf(Store), C.Lines);
    // The lines after the edit are found where they now are.
    const TLineStore Fresh(Store.Text());
    EXPECT_EQ(LinesOf(Fresh), C.Lines);
  }
}

TEST(LineStore, SpansAndTheWholeTextInPiecesReadAsTheLinesDo) {
  TLineStore Store;
  std::string Expected;
  for (int I = 0; I < 30000; ++I) {
    const std::string Line = "line " + std::to_string(I);
    Store.Add(Line);
    Expected += (I ? "\r\n" : "") + Line;
  }
  std::string Pieced;
  std::size_t Pieces = 0;
  Store.WholeText([&](const char *Piece, std::size_t Size) {
    Pieced.append(Piece, Size);
    ++Pieces;
  });
  EXPECT_EQ(Pieced, Expected);
  EXPECT_LT(Pieces, 30000u / 100) << "the text comes in pieces of many lines";
  EXPECT_EQ(Store.Span({2, 2}, {4, 3}), "ne 2\nline 3\nlin");
  EXPECT_EQ(Store.AnsiSpan({29999, 5}, Store.End()), "29999");
  EXPECT_EQ(Store.LongestLine(), std::string("line 29999").size());
  Store.Clear();
  EXPECT_EQ(Store.LineCount(), 1u);
  EXPECT_EQ(Store.Text(), "");
  EXPECT_EQ(Store.LongestLine(), 0u);
}

struct LogMemo : ::testing::Test {
  LogMemo() {
    Memo.resize(300, 200);
    Memo.SetWordWrap(false);
    Memo.show();
    Memo.setFocus();
  }
  // Answers whether the memo took the key.
  bool Key(int Code, Qt::KeyboardModifiers Mods = Qt::NoModifier, const QString &Text = {}) {
    // A key event starts out accepted, so the answer is false only where the memo ignored it.
    QKeyEvent E(QEvent::KeyPress, Code, Mods, Text);
    QApplication::sendEvent(&Memo, &E);
    return E.isAccepted();
  }
  // Key code 0 names no key, so the memo has to take the character from the event's text.
  void Type(const QString &Text) {
    for (const QChar C : Text)
      Key(0, Qt::NoModifier, C);
  }
  TLogMemo Memo;
};

TEST_F(LogMemo, TheViewKeepsToTheEndWhileItShowsTheEnd) {
  for (int I = 0; I < 100000; ++I)
    Memo.Add("notify: ncEditorModified " + std::to_string(I));
  ASSERT_TRUE(Memo.AtEnd());
  // The first Add filled the empty line, so there are exactly 100000 lines and not one more; with
  // 12 rows the top is 99988.
  EXPECT_EQ(Memo.Top().Line + std::size_t(Memo.VisibleRows()), 100000u);
  // The bars follow once the lines are in, in one step.
  QCoreApplication::sendPostedEvents(&Memo, QEvent::MetaCall);
  EXPECT_EQ(Memo.verticalScrollBar()->maximum(), int(Memo.Top().Line));
  EXPECT_EQ(Memo.verticalScrollBar()->value(), Memo.verticalScrollBar()->maximum());
  // Scrolled up, the view stays where the user put it.
  Memo.ScrollToLine(10);
  Memo.Add("one more");
  EXPECT_EQ(Memo.Top().Line, 10u);
  Memo.ScrollToEnd();
  Memo.Add("and another");
  EXPECT_TRUE(Memo.AtEnd());
  // 26 characters, the two of CR LF and 26 again make 54.
  EXPECT_EQ(vcl::TextOf(&Memo).substr(0, 54), "notify: ncEditorModified 0\r\nnotify: ncEditorModified 1");
  Memo.Clear();
  EXPECT_EQ(Memo.toPlainText(), "");
  EXPECT_EQ(Memo.Top(), TTextPos{});
}

TEST_F(LogMemo, TheUserTypesEditsAndJoinsLines) {
  Memo.Add("first");
  Memo.Add("second");
  Key(Qt::Key_End, Qt::ControlModifier);
  EXPECT_EQ(Memo.Caret(), (TTextPos{1, 6}));
  Key(Qt::Key_Return);
  Type("typed");
  EXPECT_EQ(Memo.toPlainText(), "first\nsecond\ntyped");
  // Backspace at a line's start joins it to the line before.
  Key(Qt::Key_Home);
  Key(Qt::Key_Backspace);
  EXPECT_EQ(Memo.toPlainText(), "first\nsecondtyped");
  Key(Qt::Key_Up);
  EXPECT_EQ(Memo.Caret().Line, 0u);
  // The two steps with Shift select "fi", which the typed F replaces; the caret is then behind the
  // F, so Delete takes the "r" and leaves "Fst".
  Key(Qt::Key_Home);
  Key(Qt::Key_Right, Qt::ShiftModifier);
  Key(Qt::Key_Right, Qt::ShiftModifier);
  Type("F");
  EXPECT_EQ(Memo.toPlainText(), "Frst\nsecondtyped");
  Key(Qt::Key_Delete);
  EXPECT_EQ(Memo.toPlainText(), "Fst\nsecondtyped");
  // From column 1 the next stop is the end of the line, column 3; the caret does not go on to the
  // next line.
  Key(Qt::Key_Right, Qt::ControlModifier);
  EXPECT_EQ(Memo.Caret(), (TTextPos{0, 3}));
  // A notification after typing goes on a line of its own.
  Memo.Add("notify: ncAfterSave");
  EXPECT_EQ(Memo.toPlainText(), "Fst\nsecondtyped\nnotify: ncAfterSave");
}

TEST_F(LogMemo, CutAndPasteGoThroughTheClipboard) {
  Memo.SetAnsiText("alpha\r\nbeta");
  Key(Qt::Key_Home, Qt::ControlModifier);
  // One line down from column 0 selects "alpha" with its break, so the cut takes the whole line
  // and the paste brings the break back.
  Key(Qt::Key_Down, Qt::ShiftModifier);
  ASSERT_TRUE(Key(Qt::Key_X, Qt::ControlModifier));
  EXPECT_EQ(QApplication::clipboard()->text(), "alpha\n");
  EXPECT_EQ(Memo.toPlainText(), "beta");
  Key(Qt::Key_End, Qt::ControlModifier);
  Key(Qt::Key_Return);
  Key(Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(Memo.toPlainText(), "beta\nalpha\n");
}

TEST_F(LogMemo, ReadOnlyItTakesNoTypingAndEscAlwaysGoesToTheForm) {
  Memo.Add("kept");
  // Qt passes a key that a widget ignores on to its parent, which is how a form gets to see Esc
  // while the memo has the focus.
  EXPECT_FALSE(Key(Qt::Key_Escape));
  Memo.setReadOnly(true);
  Type("x");
  Key(Qt::Key_Backspace);
  EXPECT_EQ(Memo.toPlainText(), "kept");
  EXPECT_FALSE(Key(Qt::Key_Escape));
  // A script sees it as a memo of lines, read-only or not.
  EXPECT_TRUE(script::IsTextEditor(&Memo));
  EXPECT_TRUE(script::IsTextEditorReadOnly(&Memo));
  Memo.setReadOnly(false);
  script::SetTextEditorText(&Memo, "set\nby a script");
  EXPECT_EQ(script::TextEditorText(&Memo), "set\nby a script");
  EXPECT_EQ(vcl::TextOf(&Memo), "set\r\nby a script");
  vcl::SetCaption(&Memo, "from\r\nthe add-in");
  // The last line is not empty, so the added text starts a new one.
  Memo.Add("added");
  EXPECT_EQ(Memo.toPlainText(), "from\nthe add-in\nadded");
}

} // namespace
