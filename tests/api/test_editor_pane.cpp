// Typing into the editor pane changes the buffer as the API sees it.
#include "ide_session.h"
#include "test_app.h"

#include <QAction>
#include <QEventLoop>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

void Wait(int Ms) {
  QEventLoop Loop;
  QTimer::singleShot(Ms, &Loop, &QEventLoop::quit);
  Loop.exec();
}

} // namespace

TEST(EditorPane, TypingBecomesOneUndoableChangeAndTheBufferWins) {
  testing_support::TTempProject P;
  ::setenv("OMBREX_IDE_CONFIG", P.Path("config").c_str(), 1);
  ide::TIdeSession S;
  ASSERT_TRUE(S.Model.OpenProject(P.Dir().string(), true));
  ASSERT_TRUE(S.Model.OpenFile("Unit2.h"));
  auto *View = qobject_cast<QPlainTextEdit *>(S.Window->EditorTabs()->currentWidget());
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
  EXPECT_EQ(qobject_cast<QPlainTextEdit *>(S.Window->EditorTabs()->currentWidget())->toPlainText().toStdString(),
            QString::fromStdString(Original).replace("\r\n", "\n").toStdString());
}

TEST(EditorPane, SavingRightAfterTypingSavesWhatWasTyped) {
  testing_support::TTempProject P;
  ::setenv("OMBREX_IDE_CONFIG", P.Path("config").c_str(), 1);
  ide::TIdeSession S;
  ASSERT_TRUE(S.Model.OpenProject(P.Dir().string(), true));
  ASSERT_TRUE(S.Model.OpenFile("Unit2.h"));
  auto *View = qobject_cast<QPlainTextEdit *>(S.Window->EditorTabs()->currentWidget());
  QTextCursor C = View->textCursor();
  C.movePosition(QTextCursor::End);
  C.insertText("// typed just now\n");
  // No pause: File > Save comes at once.
  S.Window->findChild<QAction *>("FileSaveItem")->trigger();
  EXPECT_NE(P.Read("Unit2.h").find("// typed just now\r\n"), std::string::npos);
  EXPECT_FALSE(S.Model.FindBuffer("Unit2.h")->Modified);
}

TEST(EditorPane, LeavingWithUnsavedChangesAsksFirst) {
  testing_support::TTempProject P;
  ::setenv("OMBREX_IDE_CONFIG", P.Path("config").c_str(), 1);
  ide::TIdeSession S;
  ASSERT_TRUE(S.Model.OpenProject(P.Dir().string(), true));
  ASSERT_TRUE(S.Model.OpenFile("Unit2.h"));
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
