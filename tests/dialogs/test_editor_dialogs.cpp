// The Editor Interface, Edit Reader and Edit Writer dialogs over recording
// fakes.
#include "dialog_fixture.h"
#include "vcl_cp1252.h"
#include "vcl_forms.h"
#include "vcl_largememo.h"

#include <sys/resource.h>

#include <QApplication>

#include <fstream>
#include <sstream>

using namespace dialogs_test;

namespace {
// These three build on each other and start from the Module Interface dialog, so a script has to
// put OpenUnit1 in front of them.
std::string OpenEditor() { return "page \"Inspect\"\nclick GetEditorInterface\nform \"Editor Interface\"\n"; }
std::string OpenReader() { return OpenEditor() + "click CreateReader\nform \"Edit Reader\"\n"; }
std::string OpenWriter() { return OpenEditor() + "click CreateWriter\nform \"Edit Writer\"\n"; }
// One Esc for each open dialog: reader or writer, editor, module and Tool Services. Scripts that
// go no deeper than the editor send three.
const std::string CloseAll = "key Esc\nkey Esc\nkey Esc\nkey Esc\n";

// The address space in use now, from the kernel's own account.
rlim_t AddressSpaceInUse() {
  std::ifstream Status("/proc/self/status");
  std::string Line;
  // The kernel gives this figure in units of 1024 bytes. The number is read after the seven
  // characters of the label, and stoull skips the blanks and stops at the unit: 204800 kB becomes
  // 209715200 bytes. A result of 0 means the line was not found.
  while (std::getline(Status, Line))
    if (Line.rfind("VmSize:", 0) == 0)
      return rlim_t(std::stoull(Line.substr(7))) * 1024;
  return 0;
}
} // namespace

// Empty, zero, false and negative all differ from the fake's defaults, so a label can only match
// if it shows this editor's answer.
TEST_F(DialogTest, EditorValueButtonsShowTheirResults) {
  Unit1->OnEditorMade = [](TFakeEditor &E) {
    E.Name_ = "";
    E.Lines = 0;
    E.Modified = false;
    E.Views = -3;
  };
  Play(OpenUnit1() + OpenEditor() +
       "click FileName\nexpect rFileName \"\"\n"
       "click LinesInBuffer\nexpect rLinesInBuffer \"0\"\n"
       "click MarkModified\nexpect rMarkModified \"false\"\n"
       "click GetViewCount\nexpect rGetViewCount \"-3\"\n"
       "key Esc\nkey Esc\nkey Esc\n");
}

// The text is no number, yet the notice is the only message the script expects, so the field must
// not be converted first.
TEST_F(DialogTest, GetViewOnlyShowsItsNotice) {
  Play(OpenUnit1() + OpenEditor() +
       "set tGetView \"not a number\"\n"
       "click GetView\nexpect-message \"Editor Interface\" \"Not yet implemented\"\n"
       "key Esc\nkey Esc\nkey Esc\n");
  ASSERT_EQ(Unit1->Editors.size(), 1u);
  EXPECT_TRUE(Unit1->Editors[0]->Readers.empty());
}

// Each failed request has to leave the editor dialog open and usable, which is why the second
// button is tried after the first message.
TEST_F(DialogTest, MissingReaderOrWriterIsReported) {
  Unit1->OnEditorMade = [](TFakeEditor &E) { E.HasReader = E.HasWriter = false; };
  Play(OpenUnit1() + OpenEditor() +
       "click CreateReader\nexpect-message \"Error\" \"Edit Reader not found\"\n"
       "click CreateWriter\nexpect-message \"Error\" \"Edit Writer not found\"\n"
       "form \"Editor Interface\"\n"
       "key Esc\nkey Esc\nkey Esc\n");
}

// The first Esc closes only the first reader dialog. Its reader stays in the ledger to the end of
// the test, so the address cannot be reused and different pointers do mean different readers.
TEST_F(DialogTest, EachReaderDialogHasAReaderOfItsOwn) {
  Play(OpenUnit1() + OpenReader() + "key Esc\nclick CreateReader\nform \"Edit Reader\"\n" + CloseAll);
  ASSERT_EQ(Unit1->Editors.size(), 1u);
  const auto &Readers = Unit1->Editors[0]->Readers;
  ASSERT_EQ(Readers.size(), 2u);
  EXPECT_NE(Readers[0], Readers[1]);
}

TEST_F(DialogTest, ReaderShowsTheCountReadAndTheTextUpToAZeroByte) {
  struct TCase {
    const char *Name;
    std::string Position, Count, Label, Memo;
  };
  // The text is 25 bytes: 22 visible characters and a line feed among them, a zero at offset 22,
  // then "A\n". From position 15, 10 bytes are read and counted in the label, but the memo stops
  // at the zero after the 7 characters of "<vcl.h>".
  const TCase Cases[] = {
      {"from the start", "0", "5", "5", "//---"},
      {"a stretch inside", "6", "8", "8", "#include"},
      {"count zero", "0", "0", "0", ""},
      {"past the end", "1000", "10", "0", ""},
      {"more than there is", "23", "100", "2", "A\n"},
      {"a zero byte inside", "15", "100", "10", "<vcl.h>"},
      {"beyond the up-down's range", "0", "1000", "25", "//---\n#include <vcl.h>"},
  };
  Unit1->OnEditorMade = [](TFakeEditor &E) {
    E.Text = std::string("//---\n#include <vcl.h>", 22) + '\0' + "A\n";
  };
  for (const TCase &C : Cases) {
    SCOPED_TRACE(C.Name);
    // Turns the expected memo text into script arguments, one quoted string a line: "A\n" becomes
    // "A" "" and an empty text becomes "".
    std::string Lines = "\"";
    for (const char Ch : C.Memo)
      Lines += Ch == '\n' ? std::string("\" \"") : std::string(1, Ch);
    Lines += "\"";
    Play(OpenUnit1() + OpenReader() + "set Position \"" + C.Position + "\"\nset Count \"" + C.Count +
         "\"\nclick GetText\nexpect rGetText \"" + C.Label + "\"\nexpect-lines mBuffer " + Lines + "\n" +
         CloseAll);
    // Each round opens a new editor, so the last one belongs to this case.
    const auto &Calls = Unit1->Editors.back()->Readers.at(0)->Calls;
    ASSERT_EQ(Calls.size(), 1u);
    // The reader must get both numbers as typed, even a count of 1000 that it can only answer with
    // 25 bytes.
    EXPECT_EQ(Calls[0], std::make_pair(std::stoi(C.Position), std::stoi(C.Count)));
  }
}

TEST_F(DialogTest, ReaderMemoReadsBackEveryLineBreakOnce) {
  // Long enough that the memo's line runs split more than once.
  std::string Text, Shown;
  for (int I = 0; I < 600; ++I) {
    const std::string Line = "line " + std::to_string(I);
    Text += Line + (I % 3 == 0 ? "\r\n" : I % 3 == 1 ? "\n" : "\r");
    Shown += Line + "\n";
  }
  // Two bytes beyond ASCII show whether the conversion holds in both directions. The blank after
  // them also ends the hex escape, which would otherwise swallow the "e".
  Text += "\x80\xFF end";
  Shown += "\x80\xFF end";
  Unit1->OnEditorMade = [&Text](TFakeEditor &E) { E.Text = Text; };
  testing_support::TRecordingDriver D(QString::fromStdString(OpenUnit1() + OpenReader() +
                                                             "set Count \"100000\"\n"
                                                             "click GetText\ncheck-memo\n" +
                                                             CloseAll));
  D.AddCommand("check-memo", [&Shown, &Text](const script::TScriptDriver::TArgs &) {
    for (QWidget *W : QApplication::topLevelWidgets())
      if (auto *Memo = W->findChild<vcl::TLargeMemo *>("mBuffer")) {
        // Shown with one line feed a break; read back as the reader gave it.
        if (Memo->PlainText() != vcl::FromAnsi(Shown))
          return "the memo shows " + Memo->PlainText().left(80);
        if (vcl::TextOf(Memo) != Text)
          return "the memo reads back " + QString::fromStdString(vcl::TextOf(Memo).substr(0, 80));
        return QString();
      }
    return QString("no memo");
  });
  // The script is already in D, so the text given here is not used.
  Play("", &D);
}

// Each bad value is put right before the next is tried, so every message has a single cause.
TEST_F(DialogTest, ReaderRefusesBadCountsBeforeCallingTheReader) {
  Play(OpenUnit1() + OpenReader() +
       "click GetText\n"
       "set Count \"abc\"\nclick GetText\nexpect-message \"IDE\" \"'abc' is not a valid integer value\"\n"
       "set Count \"1\"\nset Position \"x\"\nclick GetText\n"
       "expect-message \"IDE\" \"'x' is not a valid integer value\"\n"
       "set Position \"0\"\nset Count \"-1\"\nclick GetText\n"
       "expect-message \"Error\" \"The count must not be negative\"\n"
       // The label and memo keep the first click's answer.
       "expect rGetText \"0\"\n" +
       CloseAll);
  // Only the first click, made with the fields untouched, got as far as the reader.
  EXPECT_EQ(Unit1->Editors.at(0)->Readers.at(0)->Calls.size(), 1u);
}

TEST_F(DialogTest, ReaderReportsACountTooLargeToAllocate) {
  if (testing_support::UnderAddressSanitizer)
    GTEST_SKIP() << "a failed allocation ends the program under AddressSanitizer";
  // Leave room for the dialogs but not for the 2 GiB buffer.
  rlimit Old{};
  ASSERT_EQ(getrlimit(RLIMIT_AS, &Old), 0);
  const rlim_t InUse = AddressSpaceInUse();
  // With 0 the limit below would be 512 MiB in total, not 512 MiB on top of what is in use.
  ASSERT_GT(InUse, 0u);
  testing_support::TRecordingDriver D(
      QString::fromStdString(OpenUnit1() + OpenReader() +
                             "limit\nset Count \"2147483647\"\nclick GetText\nexpect-message \"IDE\" \"*\"\n"
                             "unlimit\nexpect rGetText \"<result>\"\n" +
                             CloseAll));
  D.AddCommand("limit", [&](const script::TScriptDriver::TArgs &) {
    rlimit Tight = Old;
    // Only the soft limit is lowered, so the process may raise it again. The 512 MiB also has to
    // cover what the dialogs took since the measurement, and is still far below the 2147483647
    // bytes asked for.
    Tight.rlim_cur = InUse + (rlim_t(512) << 20);
    return setrlimit(RLIMIT_AS, &Tight) == 0 ? QString() : QString("cannot limit the address space");
  });
  D.AddCommand("unlimit", [&](const script::TScriptDriver::TArgs &) {
    return setrlimit(RLIMIT_AS, &Old) == 0 ? QString() : QString("cannot restore the address space");
  });
  Play("", &D);
  // Restores the limit again in case the script stopped before "unlimit"; otherwise the tests that
  // follow in this process would run short of memory.
  setrlimit(RLIMIT_AS, &Old);
  EXPECT_TRUE(Unit1->Editors.at(0)->Readers.at(0)->Calls.empty());
}

// After CopyTo 10 the fake stands at 10, so DeleteTo 4 is refused while the CopyTo label keeps its
// "true".
TEST_F(DialogTest, WriterLabelsShowTheirOwnLastResult) {
  Play(OpenUnit1() + OpenWriter() +
       "click Position\nexpect rPosition \"0\"\n"
       "set tCopyTo \"10\"\nclick CopyTo\nexpect rCopyTo \"true\"\n"
       "set tDeleteTo \"4\"\nclick DeleteTo\nexpect rDeleteTo \"false\"\n"
       "expect rCopyTo \"true\"\n"
       "click Position\nexpect rPosition \"10\"\n"
       "set tCopyTo \"12x\"\nclick CopyTo\nexpect-message \"IDE\" \"'12x' is not a valid integer value\"\n"
       "expect rCopyTo \"true\"\n"
       "click Insert\nexpect rInsert \"true\"\n"
       "set tInsert \"first\" \"second\"\n"
       "click Insert\n"
       "expect-lines tInsert \"first\" \"second\"\n" +
       CloseAll);
  // DeleteTo is listed although it was refused, since the fake logs first. "12x" is missing
  // because it failed conversion before any call, and the untouched memo arrives as an empty text,
  // not as null.
  const std::vector<std::string> Expected = {"CopyTo 10", "DeleteTo 4", "Insert \"\"",
                                             // a memo's lines are joined by the platform's CR LF
                                             "Insert \"first\r\nsecond\""};
  EXPECT_EQ(Unit1->Editors.at(0)->Writers.at(0)->Calls, Expected);
}
