// Typing into the editor pane changes the buffer as the API sees it.
#include "ide_session.h"
#include "test_app.h"

#include <QAction>
#include <QEventLoop>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace {

void Wait(int Ms) {
  QEventLoop Loop;
  QTimer::singleShot(Ms, &Loop, &QEventLoop::quit);
  Loop.exec();
}

// A real IDE over a copy of the example project, with Unit2.h in the front tab.
struct EditorPane : ::testing::Test {
  testing_support::TTempProject P;
  std::unique_ptr<ide::TIdeSession> Session;
  void SetUp() override {
    ::setenv("OMBREX_IDE_CONFIG", P.Path("config").c_str(), 1);
    Session = std::make_unique<ide::TIdeSession>();
    ASSERT_TRUE(Session->Model.OpenProject(P.Dir().string(), true));
    ASSERT_TRUE(Session->Model.OpenFile("Unit2.h"));
  }
  QPlainTextEdit *FrontView() const {
    return qobject_cast<QPlainTextEdit *>(Session->Window->EditorTabs()->currentWidget());
  }
};

} // namespace

TEST_F(EditorPane, TypingBecomesOneUndoableChangeAndTheBufferWins) {
  ide::TIdeSession &S = *Session;
  QPlainTextEdit *View = FrontView();
  ASSERT_NE(View, nullptr);
  const std::string Original = P.Read("Unit2.h");
  QTextCursor C = View->textCursor();
  C.movePosition(QTextCursor::Start);
  C.insertText("// typed\n");
  C.insertText("// more\n");
  Wait(700);
  ide::TBuffer *B = S.Model.FindBuffer("Unit2.h");
  EXPECT_EQ(B->Text, "// typed\r\n// more\r\n" + Original) << "the file's CR LF kept";
  EXPECT_TRUE(B->Modified);
  EXPECT_TRUE(S.Window->EditorTabs()->tabText(S.Window->EditorTabs()->currentIndex()).endsWith(" *"));
  ASSERT_TRUE(S.Model.Undo(*B));
  EXPECT_EQ(B->Text, Original);
  EXPECT_EQ(FrontView()->toPlainText().toStdString(),
            QString::fromStdString(Original).replace("\r\n", "\n").toStdString());
}

TEST_F(EditorPane, SavingRightAfterTypingSavesWhatWasTyped) {
  ide::TIdeSession &S = *Session;
  QPlainTextEdit *View = FrontView();
  QTextCursor C = View->textCursor();
  C.movePosition(QTextCursor::End);
  C.insertText("// typed just now\n");
  // No pause: File > Save comes at once.
  S.Window->findChild<QAction *>("FileSaveItem")->trigger();
  EXPECT_NE(P.Read("Unit2.h").find("// typed just now\r\n"), std::string::npos);
  EXPECT_FALSE(S.Model.FindBuffer("Unit2.h")->Modified);
}

TEST_F(EditorPane, LeavingWithUnsavedChangesAsksFirst) {
  ide::TIdeSession &S = *Session;
  ide::TBuffer *B = S.Model.FindBuffer("Unit2.h");
  S.Model.ChangeBuffer(*B, "// changed\r\n");
  testing_support::TRecordingDriver D("expect-message \"IDE\" \"Save changes to Unit2.h?\" Cancel\n"
                                      "expect-message \"IDE\" \"Save changes to Unit2.h?\" Yes\n");
  testing_support::TDriverScope Scope(D);
  S.Window->show();
  EXPECT_FALSE(S.Window->close()) << "Cancel stays";
  EXPECT_TRUE(B->Modified);
  EXPECT_TRUE(S.Window->close()) << "Yes saves, then leaves";
  EXPECT_EQ(P.Read("Unit2.h"), "// changed\r\n");
  EXPECT_FALSE(D.Failed()) << D.Error().toStdString();
  EXPECT_TRUE(D.Finished());
}
