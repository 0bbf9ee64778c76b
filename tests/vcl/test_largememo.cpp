// The memo for large read-only texts: its text model (lines found from a
// sparse index, the text read back as given), what it draws, how it scrolls,
// selects and copies, and the script driver's commands on it.
#include "test_app.h"
#include "vcl_cp1252.h"
#include "vcl_forms.h"
#include "vcl_largememo.h"
#include "vcl_memotext.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

using vcl::TLargeMemo;
using vcl::TPlainMemoText;
using vcl::TTextPos;

// Checks a read-only text model by itself first, then the memo that shows it, then the script
// commands on a form that holds one. LineOf reads a line back through the model and Joined builds
// the text expected of it, so the tests compare plain strings. Positions are a line and a column,
// both from 0, and the empty text counts as one empty line. The fixture sends its events straight
// to the widget and finds its pixels by asking PosAt. TWatchedText takes the plain text's place
// where a test must know which lines were read.
std::string LineOf(const vcl::TMemoText &Text, std::size_t Line) {
  std::string Chars(Text.LineLength(Line), '\0');
  Text.Chars(Line, 0, Chars.size(), Chars.data());
  return Chars;
}

// Breaks go between lines and not after the last: {"end", ""} gives "end\n", {""} gives an empty
// string.
QString Joined(const std::vector<std::string> &Lines) {
  QString All;
  for (std::size_t I = 0; I < Lines.size(); ++I)
    All += (I ? "\n" : "") + vcl::FromAnsi(Lines[I]);
  return All;
}

TEST(PlainMemoText, EveryKindOfLineBreakEndsALineOnce) {
  struct TCase {
    std::string Text;
    std::vector<std::string> Lines;
  };
  // A break adds a line, so "end\r\n" has an empty second one; CR LF is one break, but LF CR is
  // two. The last case gives its length, since a string made from the literal alone would stop at
  // the NUL inside it.
  const TCase Cases[] = {
      {"", {""}},
      {"abc", {"abc"}},
      {"a\r\nb", {"a", "b"}},
      {"a\nb\rc", {"a", "b", "c"}},
      {"a\r\r\nb", {"a", "", "b"}},
      {"a\n\rb", {"a", "", "b"}},
      {"end\r\n", {"end", ""}},
      {"\r", {"", ""}},
      {"\n\n", {"", "", ""}},
      {"long line\r\nx", {"long line", "x"}},
      {std::string("x\x80\xFF\t\0y", 6), {std::string("x\x80\xFF\t\0y", 6)}},
  };
  for (const TCase &C : Cases) {
    SCOPED_TRACE(C.Text);
    const TPlainMemoText Text(C.Text);
    ASSERT_EQ(Text.LineCount(), C.Lines.size());
    std::size_t Longest = 0;
    for (std::size_t I = 0; I < C.Lines.size(); ++I) {
      EXPECT_EQ(LineOf(Text, I), C.Lines[I]);
      Longest = std::max(Longest, C.Lines[I].size());
    }
    EXPECT_EQ(Text.LongestLine(), Longest);
    EXPECT_EQ(Text.Text(), C.Text);
    EXPECT_EQ(Text.PlainText(), Joined(C.Lines));
    // The end is just past the last character: {1, 0} for "end\r\n". No case has an empty list of
    // lines, so the subtraction cannot wrap round.
    EXPECT_EQ(Text.End(), (TTextPos{C.Lines.size() - 1, C.Lines.back().size()}));
  }
}

TEST(PlainMemoText, AnyLineAndAnySpanComeFromTheSparseIndex) {
  // Lines of 0 to 6 characters, every kind of break, across many of the
  // index's strides.
  std::vector<std::string> Lines;
  std::string All;
  // The order matters. Some lines are empty, and a CR followed by an empty line and a lone LF
  // would read as one CR LF; in this order the break after a CR is never a lone LF.
  const char *Breaks[] = {"\r\n", "\n", "\r"};
  for (int I = 0; I < 1000; ++I) {
    Lines.push_back(std::string(std::size_t(I % 7), char('a' + I % 26)));
    All += Lines.back() + (I < 999 ? Breaks[I % 3] : "");
  }
  const TPlainMemoText Text(All);
  ASSERT_EQ(Text.LineCount(), Lines.size());
  // Down, up, and jumping over the strides, so that the cache of the last
  // line looked up is used and passed over.
  std::vector<std::size_t> Order;
  for (std::size_t I = 0; I < Lines.size(); ++I)
    Order.push_back(I);
  for (std::size_t I = Lines.size(); I-- > 0;)
    Order.push_back(I);
  for (std::size_t I : {63, 64, 65, 0, 127, 128, 999, 500, 129, 1})
    Order.push_back(I);
  for (std::size_t I : Order)
    ASSERT_EQ(LineOf(Text, I), Lines[I]) << "line " << I;
  const std::pair<TTextPos, TTextPos> Spans[] = {
      {{0, 0}, {0, 0}},   {{1, 0}, {1, 1}},    {{5, 2}, {71, 1}},
      {{64, 0}, {64, 1}}, {{62, 6}, {130, 0}}, {{900, 1}, {999, 5}},
  };
  for (const auto &[From, To] : Spans) {
    std::vector<std::string> Cut(Lines.begin() + std::ptrdiff_t(From.Line),
                                 Lines.begin() + std::ptrdiff_t(To.Line) + 1);
    // The end is cut before the start, because both may be the same string: columns 2 to 4 of
    // "abcdef" give "abcd" and then "cd", while the other order would leave "cdef".
    Cut.back() = Cut.back().substr(0, To.Column);
    Cut.front() = Cut.front().substr(From.Column);
    EXPECT_EQ(Text.Span(From, To), Joined(Cut)) << From.Line << ":" << From.Column;
    EXPECT_EQ(vcl::FromAnsi(Text.AnsiSpan(From, To).toStdString()), Joined(Cut));
  }
}

TEST(LineBreakConversions, CrLfBecomesLfAndBack) {
  struct TCase {
    std::string Ansi;
    QString Widget;
    std::string Back;
  };
  // Some texts do not come back as they were: a lone LF returns as CR LF, while a lone CR is left
  // alone both ways. In the widget's "\r\n\n" the CR is not half of a pair, so each LF gets a CR
  // of its own.
  const TCase Cases[] = {
      {"a\r\nb", "a\nb", "a\r\nb"},
      {"a\nb", "a\nb", "a\r\nb"},
      {"a\rb", "a\rb", "a\rb"},
      {"\r\r\n\r\n", "\r\n\n", "\r\r\n\r\n"},
      {"\x80\r\n", QString(QChar(0x20AC)) + "\n", "\x80\r\n"},
      {"", "", ""},
  };
  for (const TCase &C : Cases) {
    EXPECT_EQ(vcl::FromAnsiLines(C.Ansi), C.Widget) << C.Ansi;
    EXPECT_EQ(vcl::ToAnsiLines(C.Widget), C.Back) << C.Ansi;
  }
  EXPECT_EQ(vcl::ToAnsiLines(QString("a") + QChar(QChar::LineSeparator) + "b"), "a\r\nb");
  // Many breaks in one text: every one converted, none lost.
  std::string Many;
  for (int I = 0; I < 200000; ++I)
    Many += "ab\r\n";
  const QString Shown = vcl::FromAnsiLines(Many);
  EXPECT_EQ(Shown.size(), 200000 * 3);
  EXPECT_EQ(vcl::ToAnsiLines(Shown), Many);
}

// A text that records which lines the memo asked characters of.
class TWatchedText final : public vcl::TMemoText {
public:
  explicit TWatchedText(std::string Bytes) : FText(std::move(Bytes)) {}
  std::size_t LineCount() const override { return FText.LineCount(); }
  std::size_t LineLength(std::size_t Line) const override { return FText.LineLength(Line); }
  void Chars(std::size_t Line, std::size_t From, std::size_t Count, char *Out) const override {
    // Only reads through Chars are noted; Span, AnsiSpan and Text go to the inner text unrecorded.
    Asked.insert(Line);
    FText.Chars(Line, From, Count, Out);
  }
  std::size_t LongestLine() const override { return FText.LongestLine(); }
  std::string Text() const override { return FText.Text(); }
  QString Span(TTextPos From, TTextPos To) const override { return FText.Span(From, To); }
  QByteArray AnsiSpan(TTextPos From, TTextPos To) const override { return FText.AnsiSpan(From, To); }
  // Mutable because Chars is const. The set is ordered, so its first and last elements are the
  // lowest and highest line asked for.
  mutable std::set<std::size_t> Asked;

private:
  TPlainMemoText FText;
};

// The last numbered line ends in a break too, so Numbered(1000) has 1001 lines, the last of them
// empty.
std::string Numbered(int Count) {
  std::string Text;
  for (int I = 0; I < Count; ++I)
    Text += "line " + std::to_string(I) + "\r\n";
  return Text;
}

struct LargeMemo : ::testing::Test {
  LargeMemo() {
    Memo.resize(300, 200);
    Memo.show();
  }
  TWatchedText &Watch(std::string Bytes) {
    auto Text = std::make_unique<TWatchedText>(std::move(Bytes));
    // Taken before the move leaves Text empty. It refers to the object handed to the memo, so it
    // must not be used after another SetText.
    TWatchedText &Kept = *Text;
    Memo.SetText(std::move(Text));
    return Kept;
  }
  // The y of the middle of the row in view that shows Line.
  int YOf(std::size_t Line) {
    // Goes down a pixel at a time to the first that belongs to Line, then two pixels further in,
    // away from the row's edge.
    for (int Y = 0; Y < Memo.viewport()->height(); ++Y)
      if (Memo.PosAt({1, Y}).Line == Line)
        return Y + 2;
    ADD_FAILURE() << "line " << Line << " is not in view";
    return 0;
  }
  // An x inside the character at Column of Line.
  int XOf(std::size_t Line, std::size_t Column) {
    const int Y = YOf(Line);
    // Looks for the first x that PosAt puts past Column and steps back one, so the point is the
    // last that still counts as Column. Line has to be in view, as for YOf.
    for (int X = 0; X < Memo.viewport()->width(); ++X)
      if (Memo.PosAt({X, Y}).Column > Column)
        return X - 1;
    ADD_FAILURE() << "column " << Column << " is not in view";
    return 0;
  }
  void Mouse(QEvent::Type Type, QPoint At, Qt::KeyboardModifiers Mods = Qt::NoModifier) {
    // The left button is the one that changed; the buttons still held are none on a release.
    // Positions are the viewport's, the same as PosAt takes.
    QMouseEvent E(Type, At, Memo.viewport()->mapToGlobal(At), Qt::LeftButton,
                  Type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Mods);
    QApplication::sendEvent(Memo.viewport(), &E);
  }
  void Key(int Code, Qt::KeyboardModifiers Mods = Qt::NoModifier) {
    QKeyEvent E(QEvent::KeyPress, Code, Mods);
    QApplication::sendEvent(&Memo, &E);
  }
  TLargeMemo Memo;
};

TEST_F(LargeMemo, DrawsOnlyTheLinesInView) {
  Memo.SetWordWrap(false);
  TWatchedText &Text = Watch(Numbered(1000000));
  const std::size_t Rows = std::size_t(Memo.VisibleRows());
  Memo.grab();
  // The checks below dereference begin() and rbegin(), which an empty set does not allow.
  ASSERT_FALSE(Text.Asked.empty());
  EXPECT_EQ(*Text.Asked.begin(), 0u);
  // The bound leaves room for a row partly in view: with 12 full rows the highest line allowed is
  // 13.
  EXPECT_LE(*Text.Asked.rbegin(), Rows + 1);
  Text.Asked.clear();
  Memo.ScrollToLine(600000);
  EXPECT_EQ(Memo.Top(), (TTextPos{600000, 0}));
  Memo.grab();
  EXPECT_EQ(*Text.Asked.begin(), 600000u);
  EXPECT_LE(*Text.Asked.rbegin(), 600000 + Rows + 1);
  EXPECT_EQ(Memo.verticalScrollBar()->value(), 600000);
  // The end of the text stays at the bottom of the view.
  Memo.ScrollToLine(5000000);
  // The text has 1000001 lines with the empty last one; with 12 rows the top would stop at 999989.
  EXPECT_EQ(Memo.Top().Line, 1000001 - Rows);
}

TEST_F(LargeMemo, WrappedTextLooksAtTheViewAndTheLastScreenOnly) {
  TWatchedText &Text = Watch(Numbered(1000000));
  const std::size_t Rows = std::size_t(Memo.VisibleRows());
  Memo.grab();
  for (const std::size_t Line : Text.Asked)
    EXPECT_TRUE(Line <= Rows + 1 || Line + Rows + 1 >= 1000000) << Line;
}

TEST_F(LargeMemo, TheScrollBarAndTheKeysMoveTheView) {
  Memo.SetWordWrap(false);
  Memo.SetText(Numbered(1000));
  Memo.verticalScrollBar()->setValue(250);
  EXPECT_EQ(Memo.Top(), (TTextPos{250, 0}));
  Key(Qt::Key_Down);
  EXPECT_EQ(Memo.Top().Line, 251u);
  Key(Qt::Key_PageUp);
  EXPECT_EQ(Memo.Top().Line, 251u - std::size_t(Memo.VisibleRows()));
  Key(Qt::Key_End, Qt::ControlModifier);
  EXPECT_EQ(Memo.Top().Line, 1001u - std::size_t(Memo.VisibleRows()));
  EXPECT_EQ(Memo.verticalScrollBar()->value(), Memo.verticalScrollBar()->maximum());
  Key(Qt::Key_Home, Qt::ControlModifier);
  EXPECT_EQ(Memo.Top(), TTextPos{});
  // A new text starts at its top.
  Memo.ScrollToLine(500);
  Memo.SetText(Numbered(900));
  EXPECT_EQ(Memo.Top(), TTextPos{});
}

TEST_F(LargeMemo, LongLinesWrapAfterABlankAndScrollRowByRow) {
  std::string Words;
  // Five characters a word, so a row that starts at a multiple of 5 starts with a word.
  for (int I = 0; I < 2000; ++I)
    Words += "word ";
  const std::string Unbroken(5000, 'x');
  Memo.SetText(Words + "\r\n" + Unbroken + "\r\nlast");
  Memo.ScrollRows(1);
  const TTextPos Second = Memo.Top();
  EXPECT_EQ(Second.Line, 0u);
  // ASSERT, because the next check indexes with the column less one, which would wrap round at 0.
  ASSERT_GT(Second.Column, 0u);
  EXPECT_EQ(Words[Second.Column - 1], ' ');
  EXPECT_EQ(Second.Column % 5, 0u) << "a row ends after a whole word and its blank";
  Memo.ScrollRows(-1);
  EXPECT_EQ(Memo.Top(), TTextPos{});
  // A word longer than the row is broken where the row ends.
  Memo.ScrollToLine(1);
  Memo.ScrollRows(1);
  EXPECT_EQ(Memo.Top().Line, 1u);
  EXPECT_GT(Memo.Top().Column, 0u);
  EXPECT_LT(Memo.Top().Column, Unbroken.size());
  // At the end the last rows fill the view: the top is inside the long line.
  Memo.ScrollRows(1000000);
  const TTextPos Bottom = Memo.Top();
  EXPECT_EQ(Bottom.Line, 1u);
  Memo.ScrollRows(1);
  EXPECT_EQ(Memo.Top(), Bottom);
  // Without wrapping the same text has one row a line: all three fit.
  Memo.SetWordWrap(false);
  EXPECT_EQ(Memo.Top(), TTextPos{});
  Memo.ScrollRows(1);
  EXPECT_EQ(Memo.Top(), TTextPos{});
  EXPECT_GT(Memo.horizontalScrollBar()->maximum(), 0);
}

TEST_F(LargeMemo, TheMouseSelectsAndTheKeysCopy) {
  Memo.SetWordWrap(false);
  Memo.SetText("alpha beta\r\ngamma delta\r\nepsilon");
  // Near the right edge, well past the end of these short lines, so a point there means the end of
  // the line.
  const int Right = Memo.viewport()->width() - 2;
  Mouse(QEvent::MouseButtonPress, {1, YOf(0)});
  Mouse(QEvent::MouseMove, {Right, YOf(1)});
  Mouse(QEvent::MouseButtonRelease, {Right, YOf(1)});
  EXPECT_EQ(Memo.SelectedText(), "alpha beta\ngamma delta");
  Key(Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "alpha beta\ngamma delta");
  // Shift and a click move the end of the selection, not its start.
  Mouse(QEvent::MouseButtonPress, {Right, YOf(2)}, Qt::ShiftModifier);
  EXPECT_EQ(Memo.SelectedText(), "alpha beta\ngamma delta\nepsilon");
  // A double click takes the word under it.
  Mouse(QEvent::MouseButtonDblClick, {XOf(1, 8), YOf(1)});
  EXPECT_EQ(Memo.SelectedText(), "delta");
  Key(Qt::Key_A, Qt::ControlModifier);
  EXPECT_EQ(Memo.SelectedText(), Memo.PlainText());
  // Characters past ASCII reach the clipboard as themselves.
  Memo.SetText("caf\xE9 \x80\r\nend");
  Memo.SelectAll();
  Key(Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromUtf8("caf\u00E9 \u20AC\nend"));
  // Nothing selected copies nothing.
  QGuiApplication::clipboard()->setText("kept");
  Memo.Select({1, 2}, {1, 2});
  Memo.CopySelection();
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "kept");
}

TEST_F(LargeMemo, SelectionsAreKeptInsideTheText) {
  Memo.SetText("ab\r\ncd");
  Memo.Select({0, 99}, {7, 0});
  EXPECT_EQ(Memo.SelectionStart(), (TTextPos{0, 2}));
  EXPECT_EQ(Memo.SelectionEnd(), (TTextPos{1, 2}));
  EXPECT_EQ(Memo.SelectedText(), "\ncd");
}

class TMemoForm : public vcl::TForm {
public:
  TMemoForm() : vcl::TForm(nullptr) {
    setObjectName("MemoForm");
    setWindowTitle("Memo");
    resize(320, 220);
    Memo = new TLargeMemo(this);
    Memo->setObjectName("mBig");
    Memo->setGeometry(8, 8, 300, 200);
    InitDesign();
  }
  TLargeMemo *Memo;
};

TEST(LargeMemoScript, ExpectReadsItSetIsRefusedAndShotDrawsIt) {
  TMemoForm Form;
  vcl::SetCaption(Form.Memo, "one\r\ntwo\r\n");
  EXPECT_EQ(vcl::TextOf(Form.Memo), "one\r\ntwo\r\n");
  // A name of this process's own: the suite runs in parallel with itself.
  const std::string Shot = (std::filesystem::temp_directory_path() /
                            ("ombrex-largememo-shot-" + std::to_string(::getpid()) + ".png"))
                               .string();
  std::filesystem::remove(Shot);
  {
    testing_support::TRecordingDriver D(QString::fromStdString("expect mBig \"one*two*\"\n"
                                                               "expect-contains mBig \"two\"\n"
                                                               "expect-line mBig 0 \"one\"\n"
                                                               "expect-line mBig 1 \"t*\"\n"
                                                               "expect-line mBig 2 \"\"\n"
                                                               "shot \"" +
                                                               Shot + "\"\n"));
    testing_support::TDriverScope Scope(D);
    Form.ShowModal();
    EXPECT_FALSE(D.Failed()) << D.Error().toStdString();
  }
  // file_size throws if there is no file, so a missing shot fails the test as well as an empty
  // one.
  EXPECT_GT(std::filesystem::file_size(Shot), 0u);
  std::filesystem::remove(Shot);
  const std::pair<const char *, const char *> Refused[] = {
      {"set mBig \"x\"\n", "mBig is read-only"},
      {"set mBig \"x\" \"y\"\n", "mBig is read-only"},
      {"expect-line mBig 3 \"\"\n", "mBig has no line 3"},
      {"expect mBig \"one\"\n", "expected mBig \"one\" but found \"one\ntwo\n\""},
      // A character the 8-bit text cannot hold is in none of it.
      {"expect-contains mBig \"tw\u0100\"\n",
       "expected text containing mBig \"tw\u0100\" but found \"one\ntwo\n\""},
      {"expect-line mBig 1 \"one\"\n", "expected line 1 of mBig \"one\" but found \"two\""},
  };
  for (const auto &[Script, Says] : Refused) {
    testing_support::TRecordingDriver D(QString::fromUtf8(Script));
    testing_support::TDriverScope Scope(D);
    Form.ShowModal();
    EXPECT_TRUE(D.Error().endsWith(Says)) << D.Error().toStdString();
  }
  // The refused set commands have left the text as it was.
  EXPECT_EQ(vcl::TextOf(Form.Memo), "one\r\ntwo\r\n");
}

} // namespace
