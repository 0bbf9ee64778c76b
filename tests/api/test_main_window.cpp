// The main window as people use it: the editor's commands on the front file,
// find and replace, the status bar, the project pane and the form pane.
#include "ide_editor.h"
#include "ide_findbar.h"
#include "ide_formview.h"
#include "ide_gotoline.h"
#include "ide_projectpane.h"
#include "ide_session.h"
#include "session_fixture.h"
#include "test_app.h"
#include "vcl_logmemo.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

// A real IDE over a copy of the example project, with Unit2.cpp in front.
struct MainWindow : IdeSessionTest {
  // Each test starts from here: the base fixture builds the session `S` and the project copy `P`,
  // then Unit2.cpp is opened so that the commands have a front file to act on.
  void SetUp() override {
    IdeSessionTest::SetUp();
    // A failed ASSERT in the base SetUp returns only from that function, so this check is needed
    // before `S` is used below.
    if (HasFatalFailure())
      return;
    ASSERT_TRUE(S->Model.OpenFile("Unit2.cpp"));
  }
  ide::TCodeEditor *Front() const { return S->Window->FrontEditor(); }
  // Runs a command by its action's object name, as choosing it in the menu would. QAction::trigger
  // does nothing on a disabled action, so the enabled check turns a silent no-op into a failure.
  // An ASSERT that fails here leaves only this helper, not the test that called it.
  void Choose(const char *Item) const {
    QAction *A = S->Window->findChild<QAction *>(Item);
    ASSERT_NE(A, nullptr) << Item;
    ASSERT_TRUE(A->isEnabled()) << Item;
    A->trigger();
  }
  // Looks the buffer up on every call and dereferences the result unchecked, so it may be used
  // only while Unit2.cpp is known to the model. It holds the committed text, and what was just
  // typed in the editor may not be in it yet.
  ide::TBuffer &Buffer() const { return *S->Model.FindBuffer("Unit2.cpp"); }
  // The buffer's text as the editor shows it.
  QString BufferText() const { return QString::fromStdString(Buffer().Text()).replace("\r\n", "\n"); }
  // The label must exist under this name, as the result of findChild is used without a check.
  QString Status(const char *Name) const { return S->Window->findChild<QLabel *>(Name)->text(); }
  QString FrontTab() const {
    return S->Window->EditorTabs()->tabText(S->Window->EditorTabs()->currentIndex());
  }
};

} // namespace

TEST_F(MainWindow, TheEditorIsTheCodeEditor) {
  ide::TCodeEditor *E = Front();
  ASSERT_NE(E, nullptr);
  EXPECT_EQ(E->TokenAt(1, 0), ide::TCppToken::Preprocessor) << "coloured as C++";
  EXPECT_EQ(E->toPlainText(), BufferText());
}

// One chain of commands in which each step sets up the next: the copy and the cut fill the
// clipboard, the undo and redo step over the cut, and the paste puts the clipboard's text back
// into the emptied file. Reordering the steps changes what the later checks mean.
TEST_F(MainWindow, CutCopyPasteSelectAllUndoAndRedoWorkOnTheFrontFile) {
  const QString Original = BufferText();
  Choose("EditSelectAllItem");
  EXPECT_EQ(Front()->SelectedText(), Original);
  Choose("EditCopyItem");
  EXPECT_EQ(QApplication::clipboard()->text(), Original);
  Choose("EditCutItem");
  // Only the editor is checked at this point, because the buffer takes the cut when the next
  // command commits it.
  EXPECT_EQ(Front()->toPlainText(), "");
  Choose("EditUndoItem"); // commits the cut, then takes it back
  EXPECT_EQ(BufferText(), Original);
  Choose("EditRedoItem");
  EXPECT_EQ(BufferText(), "");
  EXPECT_EQ(Front()->toPlainText(), "");
  Choose("EditPasteItem");
  Choose("FileSaveItem");
  // The editor and the clipboard hold plain \n, while the file is expected with \r\n: "a\nb" is
  // saved as "a\r\nb". The replace works in place, so it is given a copy of the constant
  // `Original`.
  EXPECT_EQ(P.Read("Unit2.cpp"), QString(Original).replace("\n", "\r\n").toStdString());
  // A new change after an undo leaves nothing to redo.
  Choose("EditUndoItem");
  // The undo just before took back the paste and left it to be redone. This change must drop it,
  // so the redo that follows leaves the text alone and only posts a message.
  S->Model.ChangeBuffer(Buffer(), "// other\r\n");
  Choose("EditRedoItem");
  EXPECT_EQ(Buffer().Text(), "// other\r\n");
  EXPECT_EQ(S->Model.MessageLines().back(), "Redo: nothing to redo");
}

TEST_F(MainWindow, TheUndoAndRedoKeysInTheEditorUndoAndRedoTheBuffersChanges) {
  // Window shortcuts are matched for a window that is on screen, so it is shown and waited for,
  // and the editor given the focus, before keys are sent.
  S->Window->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(S->Window.get()));
  Front()->setFocus();
  const std::string Original = Buffer().Text();
  // The change is made in the model and not typed, so the editor has no typing of its own to take
  // back: if the buffer returns to `Original`, the key reached the window's command.
  S->Model.ChangeBuffer(Buffer(), "// changed\r\n");
  QTest::keyClick(Front(), Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(Buffer().Text(), Original) << "the window's Undo, not the editor's own (which is off)";
  QTest::keyClick(Front(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(Buffer().Text(), "// changed\r\n");
  // A menu's letter opens the menu, it is not typed.
  QTest::keyClick(Front(), Qt::Key_F, Qt::AltModifier);
  // Both sides are checked, since a stray "f" could be in the editor without being committed to
  // the buffer yet.
  EXPECT_EQ(Buffer().Text(), "// changed\r\n");
  EXPECT_EQ(Front()->toPlainText(), "// changed\n");
  // Alt+F may have left the menu open, and an open popup takes the keyboard. It is closed so that
  // the next key reaches the editor.
  if (QWidget *Menu = QApplication::activePopupWidget())
    Menu->close();
  // Other keys stay the editor's.
  QTest::keyClick(Front(), Qt::Key_A, Qt::ControlModifier);
  EXPECT_EQ(Front()->SelectedText(), "// changed\n");
}

// The editor's text is replaced from the buffer after an undo, a redo or a change in the model.
// The cursor's line is noted once, and each of these routes is then checked against it.
TEST_F(MainWindow, UndoAndAChangeElsewhereKeepTheEditorsPlace) {
  ide::TCodeEditor *E = Front();
  ASSERT_TRUE(E->GoToLine(5));
  const int Line = E->CursorLine();
  // This text is in the editor only. The undo commits it first and then takes it back, so the
  // editor ends with the buffer's text from before the typing.
  E->InsertText("abc");
  Choose("EditUndoItem");
  EXPECT_EQ(E->toPlainText(), BufferText());
  EXPECT_EQ(E->CursorLine(), Line) << "an undo does not send the cursor to the top";
  // A character the file's code page lacks is kept as the '?' the file
  // holds, where it was typed, and the cursor stays after it.
  E->InsertText(QString::fromUtf16(u"x\u03B1y"));
  Choose("EditUndoItem"); // commits the typing first, then takes it back
  // The redo brings the text back from the buffer and not from what was typed, so the editor now
  // shows the '?' in place of the Greek letter.
  Choose("EditRedoItem");
  EXPECT_EQ(E->toPlainText(), BufferText());
  EXPECT_TRUE(E->toPlainText().contains("x?y"));
  EXPECT_EQ(E->CursorLine(), Line);
  S->Model.ChangeBuffer(Buffer(), Buffer().Text() + "// appended\r\n");
  EXPECT_EQ(E->CursorLine(), Line) << "a change below leaves the cursor alone";
}

TEST_F(MainWindow, FindAndReplaceWorkOnTheFrontFileAndAReplaceAllIsOneChange) {
  S->Model.ChangeBuffer(Buffer(), "int Twice(int N)\r\n{\r\n  return N * 2; // twice N\r\n}\r\n");
  ide::TFindBar *Bar = S->Window->FindBar();
  Choose("SearchFindItem");
  // The window is never shown in this test, so isVisible would be false for everything in it.
  // isVisibleTo asks whether the bar would be seen if the window were.
  EXPECT_TRUE(Bar->isVisibleTo(S->Window.get()));
  EXPECT_FALSE(Bar->findChild<QLineEdit *>("ReplaceText")->isVisibleTo(Bar));
  Bar->findChild<QLineEdit *>("FindText")->setText("twice");
  Bar->findChild<QPushButton *>("FindNextButton")->click();
  // The search text is in lower case and still finds "Twice" at offset 4, as matching case is off
  // until it is ticked below.
  EXPECT_EQ(Front()->SelectionStart(), 4);
  Choose("SearchFindNextItem");
  EXPECT_EQ(Front()->SelectedText(), "twice");
  // The cursor stands at the end of the match: it ends before offset 24 of the line, and columns
  // count from 1, which gives 25.
  EXPECT_EQ(Status("StatusPosition"), "Line 3, Col 25");

  Choose("SearchReplaceItem");
  EXPECT_TRUE(Bar->findChild<QLineEdit *>("ReplaceText")->isVisibleTo(Bar));
  EXPECT_EQ(Bar->findChild<QLineEdit *>("FindText")->text(), "twice") << "the selection";
  // With neither box ticked, "N" would also match the n of both "int"s and of "return", six places
  // in all. With both ticked only the three uses of the parameter are left.
  Bar->findChild<QLineEdit *>("FindText")->setText("N");
  Bar->findChild<QCheckBox *>("FindMatchCase")->setChecked(true);
  Bar->findChild<QCheckBox *>("FindWholeWords")->setChecked(true);
  Bar->findChild<QLineEdit *>("ReplaceText")->setText("Count");
  Bar->findChild<QPushButton *>("ReplaceAllButton")->click();
  EXPECT_EQ(Bar->Result(), "3 replaced");
  // In the buffer at once, as the API sees it.
  EXPECT_EQ(Buffer().Text(), "int Twice(int Count)\r\n{\r\n  return Count * 2; // twice Count\r\n}\r\n");
  // A single undo has to bring back all three places, which shows that the replace-all went into
  // the buffer as one change.
  Choose("EditUndoItem");
  EXPECT_EQ(Buffer().Text(), "int Twice(int N)\r\n{\r\n  return N * 2; // twice N\r\n}\r\n");

  Bar->findChild<QLineEdit *>("FindText")->setText("absent");
  Choose("SearchFindNextItem");
  EXPECT_EQ(Bar->Result(), "\"absent\" not found");
}

TEST_F(MainWindow, GoToLineNumberPutsTheCursorOnALineThatExists) {
  ide::TGoToLineBar *Bar = S->Window->GoToLineBar();
  auto *Line = Bar->findChild<QLineEdit *>("GoToLineText");
  const int Lines = Front()->LineCount();
  // One number past the last line, one before the first and one that is no number at all: each
  // must be refused with the same message, and the cursor must not move.
  for (const QString &Typed : {QString::number(Lines + 1), QString("0"), QString("three")}) {
    // The command is chosen again in every round, so from the second round on the check of the
    // field shows that the refused entry was replaced by the current line.
    Choose("SearchGotoItem");
    EXPECT_TRUE(Bar->isVisibleTo(S->Window.get()));
    EXPECT_EQ(Line->text(), "1") << "the current line";
    Line->setText(Typed);
    EXPECT_FALSE(Bar->GoClick()) << Typed.toStdString();
    EXPECT_EQ(Bar->Result(), "No line " + Typed + ": the file has " + QString::number(Lines) + " lines");
    EXPECT_EQ(Front()->CursorLine(), 1);
  }
  // The bar is still open from the last refused entry. The spaces around the number are accepted,
  // and a successful jump closes the bar, unlike a refused one.
  Line->setText(" 3 ");
  Bar->findChild<QPushButton *>("GoToLineButton")->click();
  EXPECT_EQ(Front()->CursorLine(), 3);
  EXPECT_EQ(Status("StatusPosition"), "Line 3, Col 1");
  EXPECT_FALSE(Bar->isVisibleTo(S->Window.get()));
}

TEST_F(MainWindow, TheStatusBarAndTheTabShowTheCursorAndTheModifiedMark) {
  ide::TCodeEditor *E = Front();
  ASSERT_TRUE(E->GoToLine(2));
  // GoToLine leaves the cursor in column 1, so two characters further is column 3.
  E->SetCursorPosition(E->CursorPosition() + 2);
  EXPECT_EQ(Status("StatusPosition"), "Line 2, Col 3");
  EXPECT_EQ(Status("StatusModified"), "");
  EXPECT_EQ(FrontTab(), "Unit2.cpp");
  E->InsertText("x");
  EXPECT_EQ(Status("StatusModified"), "Modified") << "at once, before the typing is committed";
  EXPECT_EQ(FrontTab(), "Unit2.cpp *");
  // Saving commits the typed "x" as well, so both the label and the tab's star go away without a
  // separate commit.
  Choose("FileSaveItem");
  EXPECT_EQ(Status("StatusModified"), "");
  EXPECT_EQ(FrontTab(), "Unit2.cpp");
  // Every visible buffer is closed, so no editor is left in front. The labels must then be cleared
  // and not keep the last file's values.
  for (ide::TBuffer *B : S->Model.VisibleBuffers())
    ASSERT_TRUE(S->Model.CloseFile(B->FileName));
  EXPECT_EQ(Status("StatusPosition"), "") << "no file, no position";
}

TEST_F(MainWindow, TheProjectPaneOpensFilesAndShowsFormsDrawnAndRedrawn) {
  ide::TProjectPane *Pane = S->Window->ProjectPane();
  // Selects an item and presses Enter on it. The event is sent straight to the pane, so neither a
  // shown window nor the focus is needed. A failed ASSERT inside leaves only the lambda, and the
  // checks after the call then report the wrong front file.
  auto Activate = [Pane](const QModelIndex &Item) {
    ASSERT_TRUE(Item.isValid());
    Pane->setCurrentIndex(Item);
    QKeyEvent Enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(Pane, &Enter);
  };
  Activate(Pane->FindIndex(P.Path("Unit1.h"), ide::TProjectPane::Header));
  EXPECT_EQ(S->Model.FrontBuffer()->FileName, P.Path("Unit1.h"));
  EXPECT_EQ(FrontTab(), "Unit1.h");

  Activate(Pane->FindIndex(P.Path("Unit1.dfm"), ide::TProjectPane::Form));
  ide::TFormView *Form = S->Window->FormPane();
  ASSERT_TRUE(Form->ShowsDrawing()) << Form->Reason().toStdString();
  EXPECT_EQ(Form->Surface()->objectName(), "Form1");
  EXPECT_EQ(Form->Surface()->findChild<QPushButton *>("Button1")->text(), "Button1");
  // The position and size come from the form file, so they must be updated here if the example's
  // Button1 is moved.
  EXPECT_EQ(Form->Surface()->findChild<QPushButton *>("Button1")->geometry(), QRect(24, 24, 75, 25));
  EXPECT_EQ(Form->Surface()->findChild<QLabel *>("Label1")->text(), "Label1");

  // The form file changes: the form is drawn anew.
  ide::TBuffer *Dfm = S->Model.FindBuffer("Unit1.dfm");
  // A copy is edited and handed back through ChangeBuffer, which is what makes the form pane
  // notice. The length 9 covers the seven letters of Button1 and its two quotes.
  std::string Text = Dfm->Text();
  Text.replace(Text.find("'Button1'"), 9, "'Press me'");
  S->Model.ChangeBuffer(*Dfm, Text);
  EXPECT_EQ(Form->Surface()->findChild<QPushButton *>("Button1")->text(), "Press me");
  // A change it cannot draw shows the text and the reason.
  S->Model.ChangeBuffer(*Dfm, Text.substr(0, Text.rfind("end")));
  // The text was cut at its last "end", the one that closes the form itself. The button's own
  // block is still whole, so the reason has to name Form1.
  EXPECT_FALSE(Form->ShowsDrawing());
  EXPECT_NE(Form->Reason().toStdString().find("missing \"end\" of Form1"), std::string::npos);
}

// The unit and the form are numbered apart: the example has Unit1 and Unit2 but only Form1, so the
// new pair is Unit3 with Form2.
TEST_F(MainWindow, FileNewFormAddsTheNextFreeUnitAndFormAndShowsBoth) {
  Choose("FileNewFormItem");
  EXPECT_EQ(S->Model.FrontBuffer()->FileName, P.Path("Unit3.cpp"));
  EXPECT_EQ(FrontTab(), "Unit3.cpp");
  // Read from the project's own source file and not from a buffer, so the new unit must have been
  // written there without a save command.
  EXPECT_NE(P.Read("Project1.cpp").find("USEFORM(\"Unit3.cpp\", Form2);"), std::string::npos);
  EXPECT_TRUE(S->Window->ProjectPane()->FindIndex(P.Path("Unit3.dfm"), ide::TProjectPane::Form).isValid());
  ide::TFormView *Form = S->Window->FormPane();
  ASSERT_TRUE(Form->ShowsDrawing()) << Form->Reason().toStdString();
  EXPECT_EQ(Form->Surface()->objectName(), "Form2");
  EXPECT_TRUE(S->Model.Make()) << "the new unit's files are all there and read back";
}

TEST_F(MainWindow, ViewProjectManagerOpensAPaneThatWasDraggedShut) {
  S->Window->show();
  auto *Split = qobject_cast<QSplitter *>(S->Window->ProjectPane()->parentWidget());
  ASSERT_NE(Split, nullptr);
  QList<int> Sizes = Split->sizes();
  // The first pane's width is handed to the second, so the total stays the same and the splitter
  // has nothing to share out anew.
  Sizes[1] += Sizes[0];
  Sizes[0] = 0;
  Split->setSizes(Sizes);
  // QSplitter does not shrink a pane to nothing if the pane may not collapse, so this makes sure
  // the pane really is shut before the command is tried.
  ASSERT_EQ(Split->sizes()[0], 0);
  Choose("ViewPrjMgrItem");
  EXPECT_GT(Split->sizes()[0], 0);
}

TEST_F(MainWindow, TheTraceShowsTheCallsSoFarTheMomentItOpens) {
  // Made before the trace has been opened, so the window has to fetch earlier calls when it opens
  // and cannot rely on hearing of new ones.
  S->ServicesProxy.GetUnitCount();
  Choose("ViewTraceItem");
  auto *Text = S->Window->TraceWindow()->findChild<vcl::TLogMemo *>("TraceText");
  EXPECT_TRUE(Text->toPlainText().contains("ToolServices.GetUnitCount() -> 3"))
      << Text->toPlainText().toStdString();
  // The next call is made while the window is hidden. `Text` is kept across that, so the same memo
  // has to come back with the new call in it.
  S->Window->TraceWindow()->hide();
  S->ServicesProxy.GetUnitName(1);
  Choose("ViewTraceItem");
  EXPECT_TRUE(Text->toPlainText().contains("ToolServices.GetUnitName(1)")) << "shown again, up to date";
}

TEST_F(MainWindow, OpeningAndClosingFilesChangesOnlyTheirTabs) {
  // The views of the other files stay the same widgets, with their cursors.
  QTabWidget *Tabs = S->Window->EditorTabs();
  ide::TCodeEditor *Unit2 = Front();
  Unit2->SetCursorPosition(12);
  // The two files opened next take the places `Open` and `Open + 1`, behind the tabs that are
  // already there.
  const int Open = Tabs->count();
  ASSERT_TRUE(S->Model.OpenFile("Unit1.cpp"));
  ASSERT_TRUE(S->Model.OpenFile("Unit1.h"));
  // The pages are remembered by address and only compared, never used through these pointers, so
  // the entry of the file closed below does no harm.
  std::vector<QWidget *> Before;
  for (int I = 0; I < Tabs->count(); ++I)
    Before.push_back(Tabs->widget(I));
  ASSERT_EQ(Tabs->count(), Open + 2);
  EXPECT_EQ(Tabs->tabText(Open + 1), "Unit1.h");
  ASSERT_TRUE(S->Model.CloseFile("Unit1.cpp"));
  ASSERT_EQ(Tabs->count(), Open + 1);
  for (int I = 0; I < Open; ++I)
    EXPECT_EQ(Tabs->widget(I), Before[std::size_t(I)]);
  // With Unit1.cpp gone, Unit1.h moves down one place, from `Open + 1` to `Open`, and must still
  // be the same widget.
  EXPECT_EQ(Tabs->widget(Open), Before[std::size_t(Open) + 1]);
  EXPECT_EQ(Unit2->CursorPosition(), 12);
  // Opened again, the file goes to the end and not back to its old place, so Unit1.h stays where
  // it is.
  ASSERT_TRUE(S->Model.OpenFile("Unit1.cpp"));
  EXPECT_EQ(Tabs->widget(Open), Before[std::size_t(Open) + 1]);
  EXPECT_EQ(Tabs->tabText(Open + 1), "Unit1.cpp");
  EXPECT_EQ(FrontTab(), "Unit1.cpp");
}

TEST_F(MainWindow, ATabGetsItsEditorViewWhenFirstShownAndKeepsIt) {
  // A project's files come into tabs together; those never in front have no view.
  QTabWidget *Tabs = S->Window->EditorTabs();
  const std::string Project = S->Model.Project()->MainSource;
  // Closing a project writes its desktop file, so the one made by hand below has to come after
  // this. The path was copied first, while the project was still open.
  ASSERT_TRUE(S->Model.CloseProject());
  // The stream is a temporary that closes at the end of this statement, so the file is complete
  // before the project is opened.
  std::ofstream(std::filesystem::path(Project).replace_extension(".dsk"))
      << "[Desktop]\nFile=Unit1.cpp\nFile=Unit1.h\nFile=Unit2.cpp\nFront=Unit1.cpp\n";
  ASSERT_TRUE(S->Model.OpenProject(Project, true));
  ASSERT_GT(Tabs->count(), 1);
  // Counts the tabs whose page is a real editor. A tab not yet shown holds some other widget, for
  // which the cast gives null.
  const auto Views = [Tabs] {
    std::size_t Count = 0;
    for (int I = 0; I < Tabs->count(); ++I)
      Count += qobject_cast<ide::TCodeEditor *>(Tabs->widget(I)) != nullptr;
    return Count;
  };
  const std::size_t Before = Views();
  EXPECT_LT(Before, std::size_t(Tabs->count()));
  ASSERT_NE(Front(), nullptr);
  // Finds the first tab without an editor. The bounds check comes first in the condition, so the
  // loop stops at the end if every tab has one.
  int Other = 0;
  while (Other < Tabs->count() && qobject_cast<ide::TCodeEditor *>(Tabs->widget(Other)))
    ++Other;
  ASSERT_LT(Other, Tabs->count()) << "a tab not shown yet";
  const QString Label = Tabs->tabText(Other);
  const QString Tip = Tabs->tabToolTip(Other);
  // Bringing the tab to the front swaps its page for an editor. The place, the label and the
  // tooltip belong to the tab and must come through the swap unchanged.
  Tabs->setCurrentIndex(Other);
  ide::TCodeEditor *Shown = Front();
  ASSERT_NE(Shown, nullptr);
  EXPECT_EQ(Tabs->widget(Other), Shown);
  EXPECT_EQ(Tabs->currentIndex(), Other);
  EXPECT_EQ(Tabs->tabText(Other), Label);
  EXPECT_EQ(Tabs->tabToolTip(Other), Tip);
  // Tabs and visible buffers are in the same order, so one index serves for both.
  const ide::TBuffer *B = S->Model.VisibleBuffers()[std::size_t(Other)];
  EXPECT_EQ(S->Model.FrontBuffer(), B);
  EXPECT_EQ(Shown->toPlainText(), QString::fromStdString(B->Text()).replace("\r\n", "\n"));
  EXPECT_EQ(Views(), Before + 1);
  // Shown once, the view stays with its tab, its cursor with it.
  Shown->SetCursorPosition(5);
  // The first tab has its editor already, so going there and back must not raise the count.
  Tabs->setCurrentIndex(0);
  Tabs->setCurrentIndex(Other);
  EXPECT_EQ(Front(), Shown);
  EXPECT_EQ(Views(), Before + 1);
  EXPECT_EQ(Shown->CursorPosition(), 5);
}

TEST_F(MainWindow, FilesChangedAsTheDesktopOpenedAreTakenInOnceTheWindowIsDrawn) {
  // As the IDE starts: the desktop opens, then the window shows, and the
  // desktop's files are watched once it has been drawn. Files written in
  // between are taken in all the same, and the tabs stay as they were.
  QTabWidget *Tabs = S->Window->EditorTabs();
  const std::string Project = S->Model.Project()->MainSource;
  ASSERT_TRUE(S->Model.CloseProject());
  const std::filesystem::path Dir = std::filesystem::path(Project).parent_path();
  std::string Desktop = "[Desktop]\n";
  for (int I = 0; I < 30; ++I) {
    const std::string Name = "Watched" + std::to_string(I) + ".cpp";
    std::ofstream(Dir / Name) << "// " << Name << "\r\n";
    Desktop += "File=" + Name + "\n";
  }
  std::ofstream(std::filesystem::path(Project).replace_extension(".dsk"))
      << Desktop << "Front=Watched12.cpp\n";
  ASSERT_TRUE(S->Model.OpenProject(Project, true));
  S->Window->show();
  // The first, the front and the last file of the desktop are rewritten before the test waits for
  // any events. Each stream closes within its own statement, so the new text is complete on disk.
  for (const int I : {0, 12, 29})
    std::ofstream(Dir / ("Watched" + std::to_string(I) + ".cpp")) << "// changed as the window showed\r\n";
  for (const int I : {0, 12, 29}) {
    const ide::TBuffer *B = S->Model.FindBuffer("Watched" + std::to_string(I) + ".cpp");
    ASSERT_NE(B, nullptr) << I;
    // Events have to run for the change to be noticed, so the buffer's text is polled while they
    // do and not compared once.
    EXPECT_TRUE(testing_support::EventsUntil([B] {
      return B->Text() == "// changed as the window showed\r\n";
    })) << I
        << ": " << B->Text();
  }
  ASSERT_EQ(Tabs->count(), 31);
  for (int I = 0; I < 30; ++I)
    EXPECT_EQ(Tabs->tabText(I + 1).toStdString(), "Watched" + std::to_string(I) + ".cpp") << I;
  EXPECT_EQ(Tabs->tabText(Tabs->currentIndex()), "Watched12.cpp");
  EXPECT_EQ(Front()->toPlainText(), "// changed as the window showed\n");
  // Written again once watched, a file is taken in again.
  const ide::TBuffer *Last = S->Model.FindBuffer("Watched29.cpp");
  // The first round could pass with a single check of the files after the window was drawn. A
  // second write is noticed only if the file is still being watched.
  std::ofstream(Dir / "Watched29.cpp") << "// and again\r\n";
  EXPECT_TRUE(testing_support::EventsUntil([Last] { return Last->Text() == "// and again\r\n"; }))
      << Last->Text();
}

TEST_F(MainWindow, ADesktopOfManyFilesKeepsItsOrderFrontAndTabsAndIsSavedTheSame) {
  // Files named out of order, one through a link to a folder of the project,
  // the front one in the middle: the tabs come in the desktop's order, only
  // the tabs shown have a view, and a tab never shown answers like the others.
  QTabWidget *Tabs = S->Window->EditorTabs();
  const std::string Project = S->Model.Project()->MainSource;
  ASSERT_TRUE(S->Model.CloseProject());
  const std::filesystem::path Dir = std::filesystem::path(Project).parent_path();
  std::filesystem::create_directories(Dir / "lib");
  // The link gives the files in "lib" a second path. One file is written to "lib" and named in the
  // desktop through "linked", so a path that gets resolved on the way shows up as a difference.
  std::filesystem::create_directory_symlink(Dir / "lib", Dir / "linked");
  std::vector<std::string> Entries;
  for (int I = 0; I < 40; ++I) {
    // 17 and 40 have no common factor, so each number from 0 to 39 comes exactly once but out of
    // order: Many0, Many17, Many34, Many11 and so on.
    const std::string Name = "Many" + std::to_string((I * 17) % 40) + ".cpp";
    const std::string Entry = I == 7 ? "linked/" + Name : Name;
    std::ofstream(Dir / (I == 7 ? "lib/" + Name : Name)) << "// " << Name << "\r\n";
    Entries.push_back(Entry);
  }
  const std::string FrontEntry = Entries[23];
  std::string Desktop = "[Desktop]\n";
  for (const std::string &Entry : Entries)
    Desktop += "File=" + Entry + "\n";
  std::ofstream(std::filesystem::path(Project).replace_extension(".dsk"))
      << Desktop << "Front=" << FrontEntry << "\n";
  ASSERT_TRUE(S->Model.OpenProject(Project, true));
  // The project's main source comes first, opened with the project.
  Entries.insert(Entries.begin(), std::filesystem::path(Project).filename().string());
  ASSERT_EQ(Tabs->count(), int(Entries.size()));
  for (int I = 0; I < Tabs->count(); ++I) {
    const std::string Name = std::filesystem::path(Entries[std::size_t(I)]).filename().string();
    EXPECT_EQ(Tabs->tabText(I).toStdString(), Name) << I;
    // The tooltip keeps the path as the desktop named it, through "linked" for that one file.
    EXPECT_EQ(Tabs->tabToolTip(I).toStdString(), (Dir / Entries[std::size_t(I)]).string()) << I;
    EXPECT_EQ(Tabs->widget(I)->accessibleName().toStdString(), "Editor: " + Name) << I;
    // The main source was in front while the project opened.
    EXPECT_EQ(qobject_cast<ide::TCodeEditor *>(Tabs->widget(I)) != nullptr, I == 0 || I == 24) << I;
  }
  EXPECT_EQ(Tabs->currentIndex(), 24);
  EXPECT_EQ(S->Model.FrontBuffer(), S->Model.FindBuffer(FrontEntry));
  EXPECT_EQ(Front()->objectName(), "EditorView");
  // A tab never shown closed, and the one after the front: the rest keep
  // their order and the front its tab.
  ASSERT_TRUE(S->Model.CloseFile(Entries[3]));
  ASSERT_TRUE(S->Model.CloseFile(Entries[25]));
  // The higher index is erased first, as erasing entry 3 would move entry 25 down to 24.
  Entries.erase(Entries.begin() + 25);
  Entries.erase(Entries.begin() + 3);
  ASSERT_EQ(Tabs->count(), int(Entries.size()));
  for (int I = 0; I < Tabs->count(); ++I)
    EXPECT_EQ(Tabs->tabText(I).toStdString(),
              std::filesystem::path(Entries[std::size_t(I)]).filename().string());
  EXPECT_EQ(Tabs->tabText(Tabs->currentIndex()).toStdString(),
            std::filesystem::path(FrontEntry).filename().string());
  // Leaving the project writes the desktop back as it now stands.
  ASSERT_TRUE(S->Model.CloseProject());
  std::ifstream In(std::filesystem::path(Project).replace_extension(".dsk"));
  std::string Line;
  std::vector<std::string> Saved;
  std::string SavedFront;
  while (std::getline(In, Line)) {
    if (Line.rfind("File=", 0) == 0)
      Saved.push_back(Line.substr(5));
    if (Line.rfind("Front=", 0) == 0)
      SavedFront = Line.substr(6);
  }
  // The main source was not in the desktop written by hand but is in the saved one, in first
  // place. The two closed files are gone, and the linked file keeps the name it was given.
  EXPECT_EQ(Saved, Entries);
  EXPECT_EQ(SavedFront, FrontEntry);
}

TEST_F(MainWindow, AMenuOpenedFromTheKeyboardHighlightsItsFirstEnabledItem) {
  S->Window->show();
  // The Alt key's menu shortcuts go to the active window, so being shown is not enough here.
  ASSERT_TRUE(QTest::qWaitForWindowActive(S->Window.get()));
  QMenu *File = S->Window->Menu("&File");
  ASSERT_NE(File, nullptr);
  QList<QAction *> Items;
  for (QAction *A : File->actions())
    if (!A->isSeparator())
      Items << A;
  // The loop below goes up to `Items[2]`.
  ASSERT_GE(Items.size(), 3);
  // A package may grey any item through the API; greyed ones are passed over.
  for (const int Greyed : {0, 1, 2}) {
    SCOPED_TRACE(Greyed);
    // Every item is set in each round, so the outcome depends on `Greyed` alone: with 2, the first
    // two items are grey and the third must be highlighted.
    for (int I = 0; I < Items.size(); ++I)
      Items[I]->setEnabled(I >= Greyed);
    QTest::keyClick(S->Window.get(), Qt::Key_F, Qt::AltModifier);
    ASSERT_TRUE(QTest::qWaitFor([File] { return File->isVisible(); }));
    EXPECT_EQ(File->activeAction(), Items[Greyed])
        << (File->activeAction() ? File->activeAction()->objectName().toStdString() : "none");
    QTest::keyClick(File, Qt::Key_Escape);
    // The menu has to be gone before the next round, or the next Alt+F would meet one that is
    // still open.
    ASSERT_TRUE(QTest::qWaitFor([File] { return !File->isVisible(); }));
  }
  for (QAction *A : Items)
    A->setEnabled(true);
}
