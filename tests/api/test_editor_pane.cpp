// Typing into the editor pane changes the buffer as the API sees it.
#include "ide_editor.h"
#include "ide_session.h"
#include "session_fixture.h"
#include "test_app.h"

#include <QAction>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A real IDE over a copy of the example project, with Unit2.h in the front tab.
struct EditorPane : IdeSessionTest {
  // A failed ASSERT in the base SetUp returns only from that function, so the failure has to be
  // asked for before S is used further.
  void SetUp() override {
    IdeSessionTest::SetUp();
    if (HasFatalFailure())
      return;
    ASSERT_TRUE(S->Model.OpenFile("Unit2.h"));
  }
  // Looks up the current tab at each call, so it follows a file that a test opens later. Null when
  // the front tab is not a code editor.
  ide::TCodeEditor *FrontView() const {
    return qobject_cast<ide::TCodeEditor *>(S->Window->EditorTabs()->currentWidget());
  }
  // Types at the start of the front view: the buffer's document changes at once.
  void TypeAtStart(const QString &Text) const {
    FrontView()->SetCursorPosition(0);
    FrontView()->InsertText(Text);
  }
};

} // namespace

TEST_F(EditorPane, TypingBecomesOneUndoableChangeAndTheBufferWins) {
  ide::TIdeSession &S = *this->S;
  ide::TCodeEditor *View = FrontView();
  ASSERT_NE(View, nullptr);
  // Read from the disk before the typing, to compare the buffer with after it.
  const std::string Original = P.Read("Unit2.h");
  View->SetCursorPosition(0);
  View->InsertText("// typed\n");
  View->InsertText("// more\n");
  ide::TBuffer *B = S.Model.FindBuffer("Unit2.h");
  EXPECT_EQ(B->Text(), "// typed\r\n// more\r\n" + Original) << "the file's CR LF kept";
  EXPECT_TRUE(B->Modified);
  EXPECT_TRUE(S.Window->EditorTabs()->tabText(S.Window->EditorTabs()->currentIndex()).endsWith(" *"));
  // One Undo has to take back both insertions, because they followed each other without a break.
  ASSERT_TRUE(S.Model.Undo(*B));
  EXPECT_EQ(B->Text(), Original);
  // The view gives its line breaks as plain line feeds, so the file's text is brought to the same
  // form before comparing.
  EXPECT_EQ(FrontView()->toPlainText().toStdString(),
            QString::fromStdString(Original).replace("\r\n", "\n").toStdString());
}

TEST_F(EditorPane, SavingRightAfterTypingSavesWhatWasTyped) {
  ide::TIdeSession &S = *this->S;
  ide::TCodeEditor *View = FrontView();
  View->SetCursorPosition(View->toPlainText().size());
  View->InsertText("// typed just now\n");
  // No pause: File > Save comes at once.
  S.Window->findChild<QAction *>("FileSaveItem")->trigger();
  // Looks at the file on the disk and not at the buffer, so text still waiting to reach the buffer
  // when the save ran would be missed here.
  EXPECT_NE(P.Read("Unit2.h").find("// typed just now\r\n"), std::string::npos);
  EXPECT_FALSE(S.Model.FindBuffer("Unit2.h")->Modified);
}

TEST_F(EditorPane, LeavingWithUnsavedChangesAsksFirst) {
  ide::TIdeSession &S = *this->S;
  ide::TBuffer *B = S.Model.FindBuffer("Unit2.h");
  S.Model.ChangeBuffer(*B, "// changed\r\n");
  // The script answers two prompts in order: Cancel for the first close and Yes for the second.
  testing_support::TRecordingDriver D("expect-message \"IDE\" \"Save changes to Unit2.h?\" Cancel\n"
                                      "expect-message \"IDE\" \"Save changes to Unit2.h?\" Yes\n");
  testing_support::TDriverScope Scope(D);
  S.Window->show();
  EXPECT_FALSE(S.Window->close()) << "Cancel stays";
  EXPECT_TRUE(B->Modified);
  EXPECT_TRUE(S.Window->close()) << "Yes saves, then leaves";
  EXPECT_EQ(P.Read("Unit2.h"), "// changed\r\n");
  EXPECT_FALSE(D.Failed()) << D.Error().toStdString();
  // With this, both scripted prompts must have come up; one left over would mean that a close did
  // not ask.
  EXPECT_TRUE(D.Finished());
}

namespace {

// What a package reads of a file through the API, from the first character.
std::string ReadThroughApi(ide::TIdeSession &S, const std::string &File) {
  // A missing module answers a text of its own, which then shows in the failed comparison instead
  // of an empty string.
  ota::TIModuleInterface *M = S.ServicesProxy.GetModuleInterface(File);
  if (!M)
    return "(no module)";
  ota::TIEditorInterface *E = M->GetEditorInterface();
  ota::TIEditReader *R = E ? E->CreateReader() : nullptr;
  std::string Text;
  char Chunk[256];
  // Each read starts at the length gathered so far, and the loop ends at a count of 0 or less, not
  // at a short chunk. Read in full chunks, 600 bytes come from places 0, 256 and 512, and a fourth
  // call at 600 ends it. A null reader skips the loop.
  for (int N; R && (N = R->GetText(int(Text.size()), Chunk, int(sizeof Chunk))) > 0;)
    Text.append(Chunk, std::size_t(N));
  // Released from the inside out: the reader, the editor, then the module they came from.
  if (R)
    R->Release();
  if (E)
    E->Release();
  M->Release();
  return Text;
}

} // namespace

TEST_F(EditorPane, APackageReadsWhatWasTypedJustNow) {
  ide::TIdeSession &S = *this->S;
  // Brings Unit2.cpp to the front, as TypeAtStart types into whichever view is there.
  ASSERT_TRUE(S.Model.OpenFile("Unit2.cpp"));
  TypeAtStart("// typed just now\n");
  // No pause: the package's call comes at once.
  EXPECT_EQ(ReadThroughApi(S, "Unit2.cpp").rfind("// typed just now\r\n", 0), 0u);
  EXPECT_TRUE(S.Model.FindBuffer("Unit2.cpp")->Modified);
}

TEST_F(EditorPane, APackageWriterKeepsTypingThatCameBeforeIt) {
  ide::TIdeSession &S = *this->S;
  ASSERT_TRUE(S.Model.OpenFile("Unit2.cpp"));
  TypeAtStart("// typed\n");
  ota::TIModuleInterface *M = S.ServicesProxy.GetModuleInterface("Unit2.cpp");
  ASSERT_NE(M, nullptr);
  ota::TIEditorInterface *E = M->GetEditorInterface();
  ota::TIEditWriter *W = E->CreateWriter();
  ASSERT_NE(W, nullptr);
  // The writer inserts at the start, ahead of the typed line. Had it worked on the buffer as it
  // was before the typing, that line would be lost.
  EXPECT_TRUE(W->Insert("// written\r\n"));
  W->Release();
  E->Release();
  M->Release();
  const std::string Text = S.Model.FindBuffer("Unit2.cpp")->Text();
  EXPECT_EQ(Text.rfind("// written\r\n// typed\r\n", 0), 0u) << Text.substr(0, 40);
  EXPECT_EQ(FrontView()->toPlainText().toStdString().rfind("// written\n// typed\n", 0), 0u);
}

TEST_F(EditorPane, TypingInOneFileSurvivesAChangeOfAnother) {
  ide::TIdeSession &S = *this->S;
  TypeAtStart("// still typing\n");
  ide::TBuffer *Main = S.Model.FindBuffer(S.Model.Project()->MainSource);
  ASSERT_NE(Main, nullptr);
  // Changes a buffer that is not in the front tab; neither the view of Unit2.h nor its buffer may
  // fall back to the text before the typing.
  S.Model.ChangeBuffer(*Main, Main->Text() + "// elsewhere\r\n");
  EXPECT_EQ(FrontView()->toPlainText().toStdString().rfind("// still typing\n", 0), 0u);
  EXPECT_EQ(S.Model.FindBuffer("Unit2.h")->Text().rfind("// still typing\r\n", 0), 0u);
}

TEST_F(EditorPane, AChangeOfTheBufferShowsInItsViewAtOnce) {
  ide::TIdeSession &S = *this->S;
  TypeAtStart("// typed\n");
  ide::TBuffer *B = S.Model.FindBuffer("Unit2.h");
  S.Model.ChangeBuffer(*B, "// from elsewhere\r\n");
  EXPECT_EQ(FrontView()->toPlainText().toStdString(), "// from elsewhere\n");
  EXPECT_EQ(B->Text(), "// from elsewhere\r\n");
  // Undoes the replacement alone: the typed line comes back, so the typing and the change were
  // kept as separate steps.
  ASSERT_TRUE(S.Model.Undo(*B));
  EXPECT_EQ(FrontView()->toPlainText().toStdString().rfind("// typed\n", 0), 0u) << "the typing was one step";
}

TEST_F(EditorPane, ALineTypedTakesTheFilesMostCommonBreakAndLeavesTheOthers) {
  // One CR LF among line feeds: typing a line break anywhere changes no
  // other line's break.
  ide::TIdeSession &S = *this->S;
  // In bytes, the CR of the second line stands at 7 and its LF at 8, the word three fills 9 to 13,
  // and its line feed is at 14.
  P.Write("Mixed.cpp", "one\ntwo\r\nthree\nfour\n");
  ASSERT_TRUE(S.Model.OpenFile(P.Path("Mixed.cpp")));
  ide::TCodeEditor *View = FrontView();
  // LineText counts lines from 0.
  ASSERT_EQ(View->LineText(2), "three");
  // Places are the file's bytes: a CR LF is two of them.
  View->SetCursorPosition(int(View->Document().LineEnd(2)));
  // The break typed becomes a line feed, since three of the file's four breaks are, although the
  // nearest one above is a CR LF.
  View->InsertText("\nnew");
  EXPECT_EQ(S.Model.FindBuffer("Mixed.cpp")->Text(), "one\ntwo\r\nthree\nnew\nfour\n");
  // Right across a CR LF is one step, and the cursor never stands inside it.
  View->SetCursorPosition(7);
  // CursorLine counts from 1, so the line with the text two is 2 here but 1 for LineText.
  EXPECT_EQ(View->CursorLine(), 2);
  View->SetCursorPosition(8);
  EXPECT_EQ(View->CursorPosition(), 7) << "between CR and LF is the end of the line";
  // Leaves no unsaved buffer behind when the session ends.
  S.Model.DiscardChanges();
}

namespace {

// Keeps just the two save codes, in the order they come, so that other notifications do not
// disturb the comparison.
struct TSaveRecorder : ota::TIModuleNotifier {
  std::vector<int> Codes;
  void Notify(ota::TNotifyCode Code) override {
    if (Code == ota::ncBeforeSave || Code == ota::ncAfterSave)
      Codes.push_back(Code);
  }
  void NameChanged(std::uint32_t, const std::string &, const std::string &) override {}
};

} // namespace

TEST_F(EditorPane, EveryWayOfSavingFromTheWindowTellsTheModule) {
  ide::TIdeSession &S = *this->S;
  ASSERT_TRUE(S.Model.OpenFile("Unit2.cpp"));
  TSaveRecorder N;
  auto M = S.Model.ModuleFor("Unit2.cpp", "test");
  M->Notifiers.Add(&N);
  // Compared whole, so a save that notifies twice, in the wrong order or only halfway fails.
  const std::vector<int> Once{ota::ncBeforeSave, ota::ncAfterSave};
  for (const char *Item : {"FileSaveItem", "FileSaveAllItem"}) {
    TypeAtStart(QString("// before ") + Item + "\n");
    // Cleared after the typing, so that the codes compared come from the save alone.
    N.Codes.clear();
    S.Window->findChild<QAction *>(Item)->trigger();
    EXPECT_EQ(N.Codes, Once) << Item;
    EXPECT_NE(P.Read("Unit2.cpp").find(std::string("// before ") + Item), std::string::npos) << Item;
  }
  // Without a new change the window would have nothing to ask about on closing.
  TypeAtStart("// before leaving\n");
  N.Codes.clear();
  testing_support::TRecordingDriver D("expect-message \"IDE\" \"Save changes to Unit2.cpp?\" Yes\n");
  testing_support::TDriverScope Scope(D);
  S.Window->show();
  EXPECT_TRUE(S.Window->close());
  EXPECT_EQ(N.Codes, Once) << "the save offered on leaving";
  EXPECT_FALSE(D.Failed()) << D.Error().toStdString();
  // N lives on this test's stack, so it must leave the module's list before the test returns.
  M->Notifiers.Remove(&N);
}
