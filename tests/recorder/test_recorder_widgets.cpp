// The recorder over a window of plain widgets, driven with Qt's test events:
// what each kind of action writes, and what is left out with a comment.
#include "script_driver.h"
#include "script_keys.h"
#include "script_recorder.h"
#include "script_words.h"
#include "test_app.h"
#include "vcl_listbox.h"
#include "vcl_qtdriver.h"
#include "vcl_win32.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

#include <filesystem>
#include <memory>
#include <sys/stat.h>

namespace {

// Shift held down for whoever asks; beeps are silent.
class TShiftHeld : public vcl::TQtDriver {
public:
  // The recorder passes the question on to the driver it replaced, which is how this answer comes
  // to be recorded.
  bool IsKeyDown(int VirtualKey) override { return VirtualKey == VK_SHIFT; }
  // Silent, yet still noticed: the recorder stands in front of this driver and writes expect-beep
  // for the call.
  void Beep(unsigned) override {}
};

// Every message box answered at once with its first button.
class TAnswered : public vcl::TQtDriver {
public:
  // Returns without opening a window, since a modal box would hold up the test with nobody there
  // to press a button.
  int MessageBox(const std::string &, const std::string &, unsigned) override { return IDOK; }
};

// A German user.
class TGerman : public vcl::TQtDriver {
public:
  // Differs from the 0x0409 that a script plays with, which is what the recorder remarks on.
  unsigned short UserDefaultLangID() override { return 0x0407; }
};

// Gives each test a shown, active window and a recorder not yet started. A test sets its starting
// state and installs its own driver, if it has one, then calls Record, acts through QTest and
// compares Lines; some then set the window back and call Replay. The driver has to come before
// Record, because the recorder takes the place of the one it finds and asks that one for its
// answers.
class RecorderWidgets : public ::testing::Test {
protected:
  void SetUp() override {
    Main.setWindowTitle("Probe");
    auto *Central = new QWidget;
    auto *L = new QVBoxLayout(Central);
    // A script line calls a control by its object name, so the name is set as the widget enters
    // the layout. The lambda returns the very widget it was given, which makes the casts back to
    // the real type valid.
    auto Named = [L](QWidget *W, const char *Name) {
      W->setObjectName(Name);
      L->addWidget(W);
      return W;
    };
    Probe = static_cast<QPushButton *>(Named(new QPushButton("Probe"), "Probe"));
    Box = static_cast<QCheckBox *>(Named(new QCheckBox("Box"), "Box"));
    Choice = static_cast<QComboBox *>(Named(new QComboBox, "Choice"));
    Choice->addItems({"a", "b", "c"});
    Edit = static_cast<QLineEdit *>(Named(new QLineEdit, "Edit"));
    // This one gets no object name, so tests use it for what a script cannot address.
    Unnamed = new QLineEdit;
    L->addWidget(Unnamed);
    Pages = static_cast<QTabWidget *>(Named(new QTabWidget, "Pages"));
    // Each page has a control of its own, so that page keys can be tried with the focus inside a
    // page as well as on the tabs.
    auto *One = new QWidget;
    auto *OneLayout = new QVBoxLayout(One);
    PagedLines = new QListWidget;
    PagedLines->setObjectName("PagedLines");
    PagedLines->addItems({"p", "q"});
    OneLayout->addWidget(PagedLines);
    auto *Two = new QWidget;
    auto *TwoLayout = new QVBoxLayout(Two);
    PagedEdit = new QLineEdit;
    PagedEdit->setObjectName("PagedEdit");
    TwoLayout->addWidget(PagedEdit);
    Pages->addTab(One, "One");
    Pages->addTab(Two, "Two");
    List = static_cast<QListWidget *>(Named(new QListWidget, "Lines"));
    List->addItems({"a", "b", "c"});
    Editor = static_cast<QPlainTextEdit *>(Named(new QPlainTextEdit, "Editor"));
    Tree = static_cast<QTreeWidget *>(Named(new QTreeWidget, "Tree"));
    Tree->setHeaderHidden(true);
    auto *Top = new QTreeWidgetItem(Tree, {"Top"});
    new QTreeWidgetItem(Top, {"Child A"});
    new QTreeWidgetItem(Top, {"Child B"});
    // Open from the start, since tests click the middle of a child's rectangle and an item inside
    // a folded one has no rectangle to click.
    Tree->expandAll();
    Main.setCentralWidget(Central);
    Main.show();
    Main.activateWindow();
    // Focus and keys depend on the window being active, so the test waits for that. A fatal
    // failure in SetUp keeps the test's body from running.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Main));
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Main));
    // Of this process: runs of the suite at once (and a sanitizer's allocator,
    // which gives every process the same addresses) must not share it.
    File = QDir::tempPath() + "/recorder-widgets-" + QString::number(QCoreApplication::applicationPid()) +
           "-" + QString::number(quintptr(this)) + ".ombx";
  }
  // For a file that is not there, remove returns false and raises no error, so a test that wrote
  // none ends normally too.
  void TearDown() override { std::filesystem::remove(File.toStdString()); }

  // The recorder is told the main window before it starts, because controls there are recorded in
  // their own way: Enter in an edit of the main window names the edit, in a dialog it does not.
  // The path given to Start ends up in the heading.
  void Record() {
    Recorder = std::make_unique<script::TScriptRecorder>(File);
    Recorder->SetMainWindow(&Main);
    QString Error;
    ASSERT_TRUE(Recorder->Start("/the/project", Error)) << Error.toStdString();
  }
  // Leaves out the heading, which holds the time of the recording and so has no fixed text to
  // compare. Before the first action the result is an empty list.
  QStringList Lines() { return Recorder->Lines().mid(1); }
  // Stops the recording and plays what it wrote on the window.
  void Replay() {
    QString Error;
    // Stopped first, or the replay's own clicks would be recorded as well.
    ASSERT_TRUE(Recorder->Stop(Error)) << Error.toStdString();
    // The recording goes in whole: the heading and the remarks on what was not recorded start with
    // # and are comments to the driver.
    script::TScriptDriver Driver("replay", Recorder->Lines().join('\n'));
    Driver.SetMainWindow(&Main);
    EXPECT_TRUE(Driver.Run()) << Driver.Error().toStdString();
  }

  QMainWindow Main;
  QPushButton *Probe = nullptr;
  QCheckBox *Box = nullptr;
  QComboBox *Choice = nullptr;
  QLineEdit *Edit = nullptr;
  QLineEdit *Unnamed = nullptr;
  QTabWidget *Pages = nullptr;
  QListWidget *PagedLines = nullptr;
  QLineEdit *PagedEdit = nullptr;
  QListWidget *List = nullptr;
  QPlainTextEdit *Editor = nullptr;
  QTreeWidget *Tree = nullptr;
  QString File;
  // Declared last and so destroyed first, while the window it was given still exists.
  std::unique_ptr<script::TScriptRecorder> Recorder;
};

TEST_F(RecorderWidgets, ShiftReadDuringAnActionIsHeldAroundItAndABeepIsExpected) {
  TShiftHeld Held;
  testing_support::TDriverScope Scope(Held);
  // Beeps only if Shift reads as held, so the expected beep also shows that the held driver's
  // answer came through the recorder.
  QObject::connect(Probe, &QPushButton::clicked, [] {
    if (vcl::Application->IsKeyDown(VK_SHIFT))
      vcl::Application->Beep(0);
  });
  Record();
  QTest::mouseClick(Probe, Qt::LeftButton);
  // Aimed at the indicator near the left edge: the box can be much wider than the part of it that
  // reacts to a click. Handling this click does not read Shift, so its line has no shift lines
  // around it.
  QTest::mouseClick(Box, Qt::LeftButton, {}, QPoint(6, Box->height() / 2));
  EXPECT_EQ(Lines(), QStringList({"form \"Probe\"", "shift on", "click Probe", "expect-beep", "shift off",
                                  "check Box on"}));
}

TEST_F(RecorderWidgets, AUserLanguageAScriptCannotPlayIsSaidInAComment) {
  TGerman German;
  testing_support::TDriverScope Scope(German);
  // The value is thrown away. Asking for it is enough to make the recorder add its comment, after
  // the click that asked.
  QObject::connect(Probe, &QPushButton::clicked, [] { vcl::Application->UserDefaultLangID(); });
  Record();
  QTest::mouseClick(Probe, Qt::LeftButton);
  EXPECT_EQ(Lines(),
            QStringList({"form \"Probe\"", "click Probe",
                         "# not recorded: the user's language read as 0x0407; a script plays with 0x0409"}));
}

TEST_F(RecorderWidgets, TypedTextIsOneSetWhenTheNextActionComes) {
  Record();
  Edit->setFocus();
  // The single keys leave no lines. Typing hello and then Backspace gives hell, and that text is
  // set as a whole.
  QTest::keyClicks(Edit, "hello");
  QTest::keyClick(Edit, Qt::Key_Backspace);
  // Typed back to what it was: nothing to set.
  Unnamed->setFocus();
  // After x and Backspace the edit is as empty as before, so no line is needed for a control that
  // has no name to put in one.
  QTest::keyClicks(Unnamed, "x");
  QTest::keyClick(Unnamed, Qt::Key_Backspace);
  QTest::mouseClick(Probe, Qt::LeftButton);
  // A text a program sets is no one's typing.
  Edit->setText("by the program");
  // A pending set line for Edit would come out before this click. That the two clicks follow each
  // other directly shows that the program's text was not taken for typing.
  QTest::mouseClick(Probe, Qt::LeftButton);
  EXPECT_EQ(Lines(), QStringList({"form \"Probe\"", "set Edit \"hell\"", "click Probe", "click Probe"}));
}

TEST_F(RecorderWidgets, PicksAndPagesAreRecordedByIndexAndCaption) {
  Record();
  Choice->showPopup();
  QAbstractItemView *View = Choice->view();
  // Row 2 of the opened list. The popup's view takes the mouse on its own viewport, yet the line
  // names the combo box, with the row as index; a page is named by its caption.
  QTest::mouseClick(View->viewport(), Qt::LeftButton, {},
                    View->visualRect(View->model()->index(2, 0)).center());
  QTest::mouseClick(Pages->tabBar(), Qt::LeftButton, {}, Pages->tabBar()->tabRect(1).center());
  // From the keyboard: written when the next action comes.
  Choice->setFocus();
  // Up goes from 2 to 1, and Left below from Two back to One.
  QTest::keyClick(Choice, Qt::Key_Up);
  Pages->tabBar()->setFocus();
  QTest::keyClick(Pages->tabBar(), Qt::Key_Left);
  QTest::mouseClick(Probe, Qt::LeftButton);
  EXPECT_EQ(Lines(), QStringList({"form \"Probe\"", "pick Choice 2", "page \"Two\"", "pick Choice 1",
                                  "page \"One\"", "click Probe"}));
}

TEST_F(RecorderWidgets, AMessageBoxAKeysChoiceCausesComesAfterTheChoice) {
  TAnswered Answered;
  testing_support::TDriverScope Scope(Answered);
  // A key's choice otherwise waits for the next action, but this box opens while the key is still
  // being handled. The choice has to be written before the box, or a replay would expect a message
  // that nothing has caused yet.
  QObject::connect(Choice, &QComboBox::activated,
                   [] { vcl::Application->MessageBox("chosen", "Probe", MB_OK); });
  QObject::connect(Pages, &QTabWidget::currentChanged,
                   [] { vcl::Application->MessageBox("shown", "Probe", MB_OK); });
  Record();
  Choice->setFocus();
  QTest::keyClick(Choice, Qt::Key_Down);
  Pages->tabBar()->setFocus();
  QTest::keyClick(Pages->tabBar(), Qt::Key_Right);
  // No action follows the last key, so its page line was brought out by the box alone. MessageBox
  // takes the text first and the caption second; the script has them the other way round.
  EXPECT_EQ(Lines(), QStringList({"form \"Probe\"", "pick Choice 1", "expect-message \"Probe\" \"chosen\"",
                                  "page \"Two\"", "expect-message \"Probe\" \"shown\""}));
}

TEST_F(RecorderWidgets, ListLinesChosenWithKeysArePicksAndEnterClicksOnlyWhatItPresses) {
  // A list box of the class library: it starts from no line.
  vcl::TListBoxEvents::Of(List);
  Record();
  List->setFocus();
  // From no line, Down gives 0, Down 1 and End 2; the second End changes nothing and Home gives 0.
  // Five keys make four picks.
  for (Qt::Key K : {Qt::Key_Down, Qt::Key_Down, Qt::Key_End, Qt::Key_End, Qt::Key_Home})
    QTest::keyClick(List, K);
  // Outside a dialog a push button ignores Enter, unless it is one that Enter presses.
  Probe->setFocus();
  QTest::keyClick(Probe, Qt::Key_Return);
  // A push button outside a dialog has autoDefault off, so the Enter above did nothing and left no
  // line. With it on, Enter presses the button and is recorded as a click.
  Probe->setAutoDefault(true);
  QTest::keyClick(Probe, Qt::Key_Return);
  EXPECT_EQ(Lines(), QStringList({"form \"Probe\"", "pick Lines 0", "pick Lines 1", "pick Lines 2",
                                  "pick Lines 0", "click Probe"}));
}

TEST_F(RecorderWidgets, ADragIsLeftOutAndAListClicksOnlyOnTheLineItWasPressedOn) {
  Record();
  const auto At = [this](int Row) { return List->visualItemRect(List->item(Row)).center(); };
  QTest::mousePress(List->viewport(), Qt::LeftButton, {}, At(0));
  QTest::mouseMove(List->viewport(), At(2));
  QTest::mouseRelease(List->viewport(), Qt::LeftButton, {}, At(2));
  QTest::mouseClick(List->viewport(), Qt::LeftButton, {}, At(1));
  // Selecting text by dragging in an edit changes nothing a script would need.
  Edit->setText("some text");
  QTest::mousePress(Edit, Qt::LeftButton, {}, QPoint(2, Edit->height() / 2));
  QTest::mouseMove(Edit, QPoint(Edit->width() - 2, Edit->height() / 2));
  QTest::mouseRelease(Edit, Qt::LeftButton, {}, QPoint(Edit->width() - 2, Edit->height() / 2));
  QTest::mouseClick(Probe, Qt::LeftButton);
  EXPECT_EQ(Lines(), QStringList({"# not recorded: a drag on Lines in Probe", "form \"Probe\"",
                                  "pick Lines 1", "click Probe"}));
}

TEST_F(RecorderWidgets, AModelessWindowIsAddressedByItsCaptionUntilTheFrontFormIsAgain) {
  QWidget Log;
  Log.setWindowTitle("Log");
  auto *Clear = new QPushButton("Clear", &Log);
  Clear->setObjectName("Clear");
  // Shown without being modal, and active before the recording starts, so the first action falls
  // in this window and the script opens with a window line, not a form line.
  Log.show();
  Log.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&Log));
  Record();
  QTest::mouseClick(Clear, Qt::LeftButton);
  // Going back takes two lines: a bare window ends the addressing of Log, and form names the front
  // form, which had not been named so far. The next click on Clear needs its window line again.
  QTest::mouseClick(Probe, Qt::LeftButton);
  QTest::mouseClick(Clear, Qt::LeftButton);
  // Its close box, as the window system sends it.
  QCloseEvent E;
  // Sent to the window's handle and not to the widget, so it takes the route of a real close. Log
  // is the window addressed last, so close needs no name.
  QCoreApplication::sendEvent(Log.windowHandle(), &E);
  EXPECT_FALSE(Log.isVisible());
  EXPECT_EQ(Lines(), QStringList({"window \"Log\"", "click Clear", "window", "form \"Probe\"", "click Probe",
                                  "window \"Log\"", "click Clear", "close"}));
}

TEST_F(RecorderWidgets, EnterInAComboBoxOfAFormComesAfterTheTextTypedIntoIt) {
  QDialog Ask;
  Ask.setWindowTitle("Ask");
  auto *Typed = new QComboBox(&Ask);
  Typed->setObjectName("Typed");
  Typed->setEditable(true);
  Ask.show();
  Ask.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&Ask));
  Record();
  // Keys go to the focus widget, the box, which hands them to its edit.
  Typed->setFocus();
  // The case depends on the box itself having the focus and not its inner edit, so that is made
  // sure of before any key is sent.
  ASSERT_EQ(QApplication::focusWidget(), Typed);
  QTest::keyClicks(Typed, "xy");
  // Enter brings out the pending text first, since a replay must have xy in place before the key.
  // In this dialog the key line names no control.
  QTest::keyClick(Typed, Qt::Key_Return);
  EXPECT_EQ(Lines(), QStringList({"window \"Ask\"", "set Typed \"xy\"", "key Enter"}));
}

TEST_F(RecorderWidgets, AssertionsAndShotsOnDemandAndWhatCannotBeRecorded) {
  Record();
  const Qt::KeyboardModifiers Assert = script::TScriptRecorder::AssertModifiers;
  // Checked by the program and so without a line. If the asserting click got through to the box it
  // would switch it off, which the check after it would show.
  Box->setChecked(true);
  QTest::mouseClick(Box, Qt::LeftButton, Assert, QPoint(6, Box->height() / 2));
  EXPECT_TRUE(Box->isChecked()) << "the asserting click reached the box";
  // Aimed at the tab of Two, yet the page asserted is the one in front, One, and the click must
  // not change it.
  QTest::mouseClick(Pages->tabBar(), Qt::LeftButton, Assert, Pages->tabBar()->tabRect(1).center());
  EXPECT_EQ(Pages->currentIndex(), 0);
  Choice->setCurrentIndex(1);
  QTest::mouseClick(Choice, Qt::LeftButton, Assert);
  Probe->setFocus();
  // S with the asserting modifiers takes a shot. Its file has the recording's name without folder
  // and extension, followed by -1.
  QTest::keyClick(Probe, Qt::Key_S, Assert);
  // A key of the main window's editor that a script has no name for.
  Editor->setFocus();
  QTest::keyClick(Editor, Qt::Key_F13);
  QTest::mouseClick(Unnamed, Qt::LeftButton, Assert);
  const QString Shot = QFileInfo(File).completeBaseName() + "-1.png";
  EXPECT_EQ(Lines(), QStringList({"form \"Probe\"", "expect-checked Box on", "expect-page \"One\"",
                                  "expect Choice \"b\"", "shot \"" + Shot + "\"",
                                  "# not recorded: the key F13 in Editor, which a script cannot name",
                                  // No name of its own: its window's caption is what can be asserted.
                                  "form \"Probe\""}));
}

TEST_F(RecorderWidgets, TheFileHoldsTheRecordingAfterEveryLineAndStopGivesTheDriverBack) {
  // Kept for the comparison after Stop, which has to put back the very driver that Start replaced.
  vcl::TApplicationDriver *Before = vcl::Application->Driver();
  Record();
  EXPECT_EQ(vcl::Application->Driver(), Recorder.get());
  QTest::mouseClick(Probe, Qt::LeftButton);
  QFile F(File);
  ASSERT_TRUE(F.open(QIODevice::ReadOnly));
  // Read while the recording is still running: its lines must be in the file without waiting for
  // Stop.
  const QStringList OnDisk = QString::fromUtf8(F.readAll()).split('\n');
  ASSERT_GE(OnDisk.size(), 3);
  EXPECT_TRUE(OnDisk[0].startsWith("# Recorded ") && OnDisk[0].endsWith(" UTC on /the/project"))
      << OnDisk[0].toStdString();
  EXPECT_EQ(OnDisk[2], "click Probe");
  QString Error;
  EXPECT_TRUE(Recorder->Stop(Error)) << Error.toStdString();
  EXPECT_EQ(vcl::Application->Driver(), Before);
  // This click comes after Stop and must leave no line, while the lines recorded before stay
  // readable.
  QTest::mouseClick(Probe, Qt::LeftButton);
  EXPECT_EQ(Lines(), QStringList({"form \"Probe\"", "click Probe"}));
}

TEST_F(RecorderWidgets, TheFileGrowsInPlaceAndFollowsLinesPutInFront) {
  TShiftHeld Held;
  testing_support::TDriverScope Scope(Held);
  // Shift is read by a click on Box and not by one on Probe. So the first comparison covers lines
  // added at the end, and the second a line put in front of one that was already there.
  QObject::connect(Box, &QCheckBox::clicked, [] { vcl::Application->IsKeyDown(VK_SHIFT); });
  Record();
  // Opened once: a file written anew each line would leave this one behind
  // with the heading alone.
  QFile Opened(File);
  ASSERT_TRUE(Opened.open(QIODevice::ReadOnly));
  const auto OnDisk = [&Opened] {
    // Back to the start on the same open file, so the whole text is compared and not just what
    // came since the last read.
    Opened.seek(0);
    return Opened.readAll().toStdString();
  };
  // In the file the last line ends in a break too, while join puts breaks only between lines.
  const auto Recorded = [this] { return (Recorder->Lines().join('\n') + '\n').toStdString(); };
  QTest::mouseClick(Probe, Qt::LeftButton);
  EXPECT_EQ(OnDisk(), Recorded());
  // Shift read during the click: "shift on" goes in front of its line.
  QTest::mouseClick(Box, Qt::LeftButton, {}, QPoint(6, Box->height() / 2));
  EXPECT_TRUE(Recorder->Lines().contains("shift on"));
  EXPECT_EQ(OnDisk(), Recorded());
  QString Error;
  EXPECT_TRUE(Recorder->Stop(Error)) << Error.toStdString();
  EXPECT_EQ(OnDisk(), Recorded());
}

TEST_F(RecorderWidgets, TypingInTheMainWindowsEditorIsTypeAndKeyLinesThatReplayIt) {
  Editor->setPlainText("first\nsecond");
  Record();
  Editor->setFocus();
  QTest::keyClick(Editor, Qt::Key_End, Qt::ControlModifier);
  // A modifier alone does nothing a script needs.
  QTest::keyClick(Editor, Qt::Key_Shift);
  QTest::keyClicks(Editor, " x \"y\"");
  QTest::keyClick(Editor, Qt::Key_Return);
  // Two lines come of this, type with the a and key Backslash, because a quoted word cannot end in
  // a backslash.
  QTest::keyClicks(Editor, "a\\");
  QTest::keyClick(Editor, Qt::Key_Up, Qt::ShiftModifier);
  QTest::keyClick(Editor, Qt::Key_Backspace);
  // The Backspace before this removed a selection that reached the end of the text, so the cursor
  // stands at the end and all that is left gets selected. Tab then replaces it, and the editor
  // finally holds a tab, z and the composed letter.
  QTest::keyClick(Editor, Qt::Key_Home, Qt::ControlModifier | Qt::ShiftModifier);
  QTest::keyClick(Editor, Qt::Key_Tab);
  QTest::keyClicks(Editor, "z");
  // What an input method composes joins the run once it is committed.
  QInputMethodEvent Composing(QString::fromUtf8("\u00e9"), {});
  // Still being composed, so nothing may be written for it; otherwise the letter would be in the
  // script twice.
  QApplication::sendEvent(Editor, &Composing);
  QInputMethodEvent Committed;
  Committed.setCommitString(QString::fromUtf8("\u00e9"));
  QApplication::sendEvent(Editor, &Committed);
  const QString Typed = Editor->toPlainText();
  EXPECT_EQ(Lines(), QStringList({"form \"Probe\"", "key Ctrl+End Editor", "type Editor \" x \\\"y\\\"\"",
                                  "key Enter Editor", "type Editor \"a\"", "key Backslash Editor",
                                  "key Shift+Up Editor", "key Backspace Editor", "key Ctrl+Shift+Home Editor",
                                  "key Tab Editor", QString::fromUtf8("type Editor \"z\u00e9\"")}));
  // Back to the text the recording began with, and the focus is moved away, so the replay has to
  // find the editor by the name in its lines.
  Editor->setPlainText("first\nsecond");
  Unnamed->setFocus();
  Replay();
  EXPECT_EQ(Editor->toPlainText(), Typed);
}

TEST_F(RecorderWidgets, AClickInTheEditorIsTheKeysThatMoveItsCursorThere) {
  // The Up key goes by displayed lines. Without wrapping these are the text's own lines, so a
  // click can be told as a number of Up keys.
  Editor->setLineWrapMode(QPlainTextEdit::NoWrap);
  Editor->setPlainText("one\ntwo\nthree");
  Editor->moveCursor(QTextCursor::End);
  // Where a click puts the cursor before the character at Pos.
  const auto At = [this](int Pos) {
    // A separate cursor on the same document, so asking where a position lies does not move the
    // editor's own.
    QTextCursor C(Editor->document());
    C.setPosition(Pos);
    return Editor->cursorRect(C).center();
  };
  Record();
  QTest::mouseClick(Editor->viewport(), Qt::LeftButton, {}, At(Editor->textCursor().position()));
  EXPECT_EQ(Lines(), QStringList()) << "a click that leaves the cursor where it is";
  // Position 5 is behind the t of two, one line above the cursor, which gives Up, Home, Right.
  QTest::mouseClick(Editor->viewport(), Qt::LeftButton, {}, At(5));
  QTest::keyClicks(Editor, "X");
  // Position 2 is on the line above again: Up, Home and two Rights. The next click, at 0, stays on
  // that line and so is just two Lefts, without Home.
  QTest::mouseClick(Editor->viewport(), Qt::LeftButton, {}, At(2));
  QTest::mouseClick(Editor->viewport(), Qt::LeftButton, {}, At(0));
  QTest::keyClicks(Editor, "Y");
  const QString Typed = Editor->toPlainText();
  ASSERT_EQ(Typed, "Yone\ntXwo\nthree");
  EXPECT_EQ(Lines(),
            QStringList({"form \"Probe\"", "key Up Editor", "key Home Editor", "key Right Editor",
                         "type Editor \"X\"", "key Up Editor", "key Home Editor", "key Right Editor",
                         "key Right Editor", "key Left Editor", "key Left Editor", "type Editor \"Y\""}));
  // A selection made with the mouse is not something keys repeat.
  QTest::mouseClick(Editor->viewport(), Qt::LeftButton, Qt::ShiftModifier, At(3));
  EXPECT_EQ(Lines().back(),
            "# not recorded: a selection made with the mouse in Editor, which a script makes with keys");
  // The key lines move the cursor from where it stands, so the replay needs the old text and the
  // cursor at its end, as when the recording began.
  Editor->setPlainText("one\ntwo\nthree");
  Editor->moveCursor(QTextCursor::End);
  Replay();
  EXPECT_EQ(Editor->toPlainText(), Typed);
}

TEST_F(RecorderWidgets, APasteOfWhatTheRecordingDidNotCopyIsNoted) {
  Editor->setPlainText("ours");
  // Put there before Record, so it does not count as the recording's own copy.
  QGuiApplication::clipboard()->setText("from elsewhere");
  Record();
  Editor->setFocus();
  QTest::keyClick(Editor, Qt::Key_V, Qt::ControlModifier);
  const QString Outside = "# not recorded: a paste of what the clipboard held from outside the recording; a "
                          "replay pastes its own";
  // The paste is recorded all the same, with the comment after it, since a replay can press the
  // keys but gets what its own clipboard holds.
  EXPECT_EQ(Lines(), QStringList({"form \"Probe\"", "key Ctrl+V Editor", Outside}));
  QTest::keyClick(Editor, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(Editor, Qt::Key_C, Qt::ControlModifier);
  QTest::keyClick(Editor, Qt::Key_End, Qt::ControlModifier);
  QTest::keyClick(Editor, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(Lines().back(), "key Ctrl+V Editor") << "the recording's own copy pastes in the replay too";
  // The program replaces what the recording had copied, so the next paste is from outside again
  // and gets the comment a second time.
  QGuiApplication::clipboard()->setText("from elsewhere again");
  QTest::keyClick(Editor, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(Lines().back(), Outside);
}

TEST_F(RecorderWidgets, ACursorPlacedInAnEditorWhoseLinesWrapIsNoted) {
  Editor->setPlainText("one\ntwo");
  Record();
  // At the cursor as it stands: nothing moves, so there is nothing to note even though lines wrap
  // here.
  QTest::mouseClick(Editor->viewport(), Qt::LeftButton, {}, Editor->cursorRect().center());
  EXPECT_EQ(Lines(), QStringList());
  Editor->moveCursor(QTextCursor::End);
  // From the end of the text to its top left corner, so this time the cursor moves. With wrapping
  // on, Up would go by displayed lines, so the move is noted and not turned into keys.
  QTest::mouseClick(Editor->viewport(), Qt::LeftButton, {}, QPoint(2, 2));
  EXPECT_EQ(
      Lines(),
      QStringList({"# not recorded: the cursor placed with the mouse in Editor, which a script makes with "
                   "keys"}));
}

TEST_F(RecorderWidgets, EnterAndEscInAnEditOfTheMainWindowAreKeysOnThatEdit) {
  int Entered = 0;
  QObject::connect(Edit, &QLineEdit::returnPressed, [&Entered] { ++Entered; });
  Record();
  // This click only gives the edit the focus and leaves no line of its own.
  QTest::mouseClick(Edit, Qt::LeftButton);
  QTest::keyClicks(Edit, "find me");
  QTest::keyClick(Edit, Qt::Key_Return);
  QTest::keyClick(Edit, Qt::Key_Escape);
  EXPECT_EQ(Lines(),
            QStringList({"form \"Probe\"", "set Edit \"find me\"", "key Enter Edit", "key Esc Edit"}));
  Edit->clear();
  // Counted afresh, so the 1 expected below is the replay's Enter and not the session's.
  Entered = 0;
  Replay();
  EXPECT_EQ(Edit->text(), "find me");
  EXPECT_EQ(Entered, 1);
}

TEST_F(RecorderWidgets, ATreesItemDoubleClickedOrEnteredIsNamedByItsCaptions) {
  std::vector<QString> Activated;
  // The signal comes for a double click and for Enter alike, so both can be written, and played
  // back, as a double on the item.
  QObject::connect(Tree, &QTreeWidget::activated,
                   [&Activated](const QModelIndex &I) { Activated.push_back(I.data().toString()); });
  Record();
  QTreeWidgetItem *B = Tree->topLevelItem(0)->child(1);
  const QPoint At = Tree->visualItemRect(B).center();
  // The first click of the pair arrives as an event of its own. It must not stay behind as a pick
  // line, since the double line already names the item.
  QTest::mouseClick(Tree->viewport(), Qt::LeftButton, {}, At);
  QTest::mouseDClick(Tree->viewport(), Qt::LeftButton, {}, At);
  // Made current by the program and so not recorded; the line for the Enter that follows is what
  // names Child A.
  Tree->setCurrentItem(Tree->topLevelItem(0)->child(0));
  QTest::keyClick(Tree, Qt::Key_Return);
  EXPECT_EQ(Lines(),
            QStringList({"form \"Probe\"", "double Tree \"Top|Child B\"", "double Tree \"Top|Child A\""}));
  EXPECT_EQ(Activated, std::vector<QString>({"Child B", "Child A"}));
  Activated.clear();
  Replay();
  EXPECT_EQ(Activated, std::vector<QString>({"Child B", "Child A"}));
  EXPECT_EQ(Tree->currentItem(), Tree->topLevelItem(0)->child(0));
}

TEST_F(RecorderWidgets, PageKeysAreThePagesTheyShowWhicheverControlHasTheFocus) {
  vcl::TListBoxEvents::Of(PagedLines);
  Record();
  PagedLines->setFocus();
  QTest::keyClick(PagedLines, Qt::Key_Down);
  QTest::keyClick(PagedLines, Qt::Key_PageDown, Qt::ControlModifier);
  ASSERT_EQ(Pages->currentIndex(), 1);
  PagedEdit->setFocus();
  QTest::keyClicks(PagedEdit, "typed");
  // With two pages, Ctrl+Tab on the last goes round to the first. The typed text is written before
  // the page line, while PagedEdit is still the one shown.
  QTest::keyClick(PagedEdit, Qt::Key_Tab, Qt::ControlModifier);
  ASSERT_EQ(Pages->currentIndex(), 0);
  // The page that went had the focus: the tabs have it now.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
  // The backward Tab went round from One to Two, and this goes back to One.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageUp, Qt::ControlModifier);
  PagedLines->setFocus();
  QTest::keyClick(PagedLines, Qt::Key_Tab, Qt::ControlModifier);
  EXPECT_EQ(Pages->currentIndex(), 1);
  EXPECT_EQ(Lines(),
            QStringList({"form \"Probe\"", "pick PagedLines 0", "page \"Two\"", "set PagedEdit \"typed\"",
                         "page \"One\"", "page \"Two\"", "page \"One\"", "page \"Two\""}));
  // The page, the chosen line and the text are undone, so the checks at the end hold only if the
  // replay redid them.
  Pages->setCurrentIndex(0);
  PagedLines->setCurrentRow(-1);
  PagedEdit->clear();
  Replay();
  EXPECT_EQ(Pages->currentIndex(), 1);
  EXPECT_EQ(vcl::ItemIndex(PagedLines), 0);
  EXPECT_EQ(PagedEdit->text(), "typed");
}

TEST_F(RecorderWidgets, KeysWithCtrlOrShiftInAListAreTheKeysTheListTakesItself) {
  vcl::TListBoxEvents::Of(List);
  int Clicks = 0;
  QObject::connect(vcl::TListBoxEvents::Of(List), &vcl::TListBoxEvents::Click, [&Clicks] { ++Clicks; });
  Editor->setPlainText("pasted: ");
  // Foreign text, so finding b on the clipboard further down shows that the list did copy.
  QGuiApplication::clipboard()->setText("from elsewhere");
  Record();
  QTest::mouseClick(List->viewport(), Qt::LeftButton, {}, List->visualItemRect(List->item(1)).center());
  // The toolkit's list copies its current line's text.
  QTest::keyClick(List, Qt::Key_C, Qt::ControlModifier);
  ASSERT_EQ(QGuiApplication::clipboard()->text(), "b");
  QTest::keyClick(List, Qt::Key_End, Qt::ShiftModifier);
  // Shift+End and this key are written as keys on Lines, whereas plain arrows become picks.
  QTest::keyClick(List, Qt::Key_Up, Qt::ControlModifier);
  ASSERT_EQ(vcl::ItemIndex(List), 1);
  Editor->setFocus();
  QTest::keyClick(Editor, Qt::Key_End, Qt::ControlModifier);
  QTest::keyClick(Editor, Qt::Key_V, Qt::ControlModifier);
  ASSERT_EQ(Editor->toPlainText(), "pasted: b");
  // The copy is the recording's own: its paste is no comment.
  EXPECT_EQ(Lines(), QStringList({"form \"Probe\"", "pick Lines 1", "key Ctrl+C Lines", "key Shift+End Lines",
                                  "key Ctrl+Up Lines", "key Ctrl+End Editor", "key Ctrl+V Editor"}));
  // Kept to compare the replay by its number of Click events too, since the same line at the end
  // does not show that the list went the same way to it.
  const int SessionClicks = Clicks;
  List->setCurrentRow(-1);
  Clicks = 0;
  Editor->setPlainText("pasted: ");
  // Emptied, so the b pasted below can come only from the copy the replay makes itself.
  QGuiApplication::clipboard()->clear();
  Replay();
  EXPECT_EQ(Editor->toPlainText(), "pasted: b");
  EXPECT_EQ(vcl::ItemIndex(List), 1);
  EXPECT_EQ(Clicks, SessionClicks);
}

TEST_F(RecorderWidgets, ACtrlClickUnselectingAPlainListsLineIsNotedALibraryListBoxKeepsIt) {
  const auto ClickLine = [](QListWidget *Target, int Row, Qt::KeyboardModifiers Held) {
    QTest::mouseClick(Target->viewport(), Qt::LeftButton, Held,
                      Target->visualItemRect(Target->item(Row)).center());
  };
  vcl::TListBoxEvents::Of(PagedLines);
  Record();
  ClickLine(List, 1, {});
  ClickLine(List, 1, Qt::ControlModifier);
  ASSERT_EQ(vcl::ItemIndex(List), -1) << "the toolkit's list unselects";
  ClickLine(List, 2, Qt::ShiftModifier);
  // The platform's list box keeps its line chosen.
  ClickLine(PagedLines, 0, {});
  ClickLine(PagedLines, 0, Qt::ControlModifier);
  EXPECT_EQ(vcl::ItemIndex(PagedLines), 0);
  EXPECT_EQ(Lines(),
            QStringList({"form \"Probe\"", "pick Lines 1",
                         "# not recorded: line 1 of Lines unselected with Ctrl+click, which a script "
                         "cannot do",
                         "pick Lines 2", "pick PagedLines 0", "pick PagedLines 0"}));
}

TEST_F(RecorderWidgets, AButtonPressedByTheLetterItsCaptionMarksIsAClickOrACheck) {
  Probe->setText("&Probe");
  Box->setText("&Box");
  int Clicked = 0;
  QObject::connect(Probe, &QPushButton::clicked, [&Clicked] { ++Clicked; });
  Record();
  // The focus is in the edit, so the letters reach the buttons as shortcuts and not as keys
  // pressed on them.
  Edit->setFocus();
  QTest::keyClick(Edit, Qt::Key_P, Qt::AltModifier);
  QTest::keyClick(Edit, Qt::Key_B, Qt::AltModifier);
  // The button shows itself pressed for a moment before it clicks.
  ASSERT_TRUE(QTest::qWaitFor([&] { return Clicked == 1 && Box->isChecked(); }));
  EXPECT_EQ(Lines(), QStringList({"form \"Probe\"", "click Probe", "check Box on"}));
  // Both results are undone, so the replay has to click the one and check the other again.
  Clicked = 0;
  Box->setChecked(false);
  Replay();
  EXPECT_EQ(Clicked, 1);
  EXPECT_TRUE(Box->isChecked());
}

TEST_F(RecorderWidgets, ATreesItemsChosenFoldedAndUnfoldedByMouseAndKeysReplay) {
  // A second branch, two levels deep, so that opening it with the asterisk has a nested item to
  // open as well.
  auto *Other = new QTreeWidgetItem(Tree, {"Other"});
  new QTreeWidgetItem(new QTreeWidgetItem(Other, {"Inner"}), {"Deep"});
  // Folded throughout, so the first click on an arrow opens Top and is written with off.
  Tree->collapseAll();
  Record();
  QTreeWidgetItem *Top = Tree->topLevelItem(0);
  const auto Click = [this](QTreeWidgetItem *Item, bool Arrow = false) {
    // The arrow lies in the strip to the left of an item, so the click goes half an indentation
    // back from the item's edge.
    const QRect Rect = Tree->visualItemRect(Item);
    QTest::mouseClick(Tree->viewport(), Qt::LeftButton, {},
                      Arrow ? QPoint(Rect.left() - Tree->indentation() / 2, Rect.center().y())
                            : Rect.center());
  };
  Click(Top, true);
  Click(Top->child(1));
  // Down goes from Child B to Other. The asterisk opens Other and Inner, Left folds Other, the
  // first Right opens it and the second moves to Inner. Minus folds Inner and Shift+Up returns to
  // Other.
  QTest::keyClick(Tree, Qt::Key_Down);
  QTest::keyClick(Tree, Qt::Key_Asterisk);
  QTest::keyClick(Tree, Qt::Key_Left);
  QTest::keyClick(Tree, Qt::Key_Right);
  QTest::keyClick(Tree, Qt::Key_Right);
  QTest::keyClick(Tree, Qt::Key_Minus);
  QTest::keyClick(Tree, Qt::Key_Up, Qt::ShiftModifier);
  QTest::mouseClick(Probe, Qt::LeftButton);
  // A click's item as the button comes up; a key's when the next action
  // comes; each fold as it happens, and "*" unfolds everything inside.
  EXPECT_EQ(Lines(),
            QStringList({"form \"Probe\"", "fold Tree \"Top\" off", "pick Tree \"Top|Child B\"",
                         "pick Tree \"Other\"", "fold Tree \"Other\" off", "fold Tree \"Other|Inner\" off",
                         "fold Tree \"Other\" on", "fold Tree \"Other\" off", "pick Tree \"Other|Inner\"",
                         "fold Tree \"Other|Inner\" on", "pick Tree \"Other\"", "click Probe"}));
  const auto Shown = [this] {
    QStringList State{Tree->currentItem() ? Tree->currentItem()->text(0) : "(none)"};
    // An item with nothing in it shows nothing either way.
    for (QTreeWidgetItemIterator It(Tree, QTreeWidgetItemIterator::HasChildren); *It; ++It)
      State << (*It)->text(0) + ((*It)->isExpanded() ? " open" : " folded");
    return State;
  };
  // Taken before the window is set back: Other is current, Top and Other are open and Inner is
  // folded.
  const QStringList Session = Shown();
  Tree->collapseAll();
  Tree->setCurrentItem(nullptr);
  Replay();
  EXPECT_EQ(Shown(), Session);
}

TEST(ScriptKeys, ANameIsTheKeyItStandsForAndBack) {
  // These are in the spelling that KeyName itself gives, so each has to come back letter for
  // letter, with its modifiers in the same order.
  for (const char *Name :
       {"Esc", "Enter", "Tab", "Shift+Tab", "Backspace", "Delete", "Up", "Ctrl+End", "Shift+Down",
        "Ctrl+Shift+Left", "Ctrl+A", "Ctrl+Alt+Delete", "Alt+F4", "F12", "Ctrl+0", "Backslash", "PageDown"}) {
    const std::optional<script::TKeyPress> Press = script::ParseKey(Name);
    ASSERT_TRUE(Press) << Name;
    EXPECT_EQ(script::KeyName(Press->Key, Press->Modifiers), QString(Name));
  }
  // None of these is a key's name: a modifier with nothing after it, one unknown or given twice, a
  // function key beyond F12 or with a leading zero, Shift with a letter, a small letter where a
  // capital is due. The size test lets A through, since a single character does parse, as text to
  // type.
  for (const char *Name :
       {"", "Ctrl+", "Hyper+A", "Ctrl+Ctrl+A", "F13", "F05", "Shift+A", "A", "Ctrl+a", "end"})
    EXPECT_FALSE(script::ParseKey(Name) && QString(Name).size() != 1) << Name;
  // One character is typed, whatever it is; a command types nothing.
  EXPECT_EQ(script::ParseKey("+")->Text, "+");
  EXPECT_EQ(script::ParseKey("Ctrl+A")->Text, "");
  // The keypad's Enter gets the same name as the main one, and the keypad modifier is left out of
  // it.
  EXPECT_EQ(script::KeyName(Qt::Key_Enter, Qt::KeypadModifier), "Enter");
  // A letter alone or with Shift is text for a type line, so it has no name as a key. Below, a
  // modifier by itself has none either.
  EXPECT_FALSE(script::KeyName(Qt::Key_A, Qt::NoModifier));
  EXPECT_FALSE(script::KeyName(Qt::Key_A, Qt::ShiftModifier));
  EXPECT_FALSE(script::KeyName(Qt::Key_Shift, Qt::ShiftModifier));
  EXPECT_FALSE(script::KeyName(Qt::Key_F13, Qt::NoModifier));
  // Shift is part of typing a character, Ctrl turns it into a command, and a control character
  // such as a carriage return is not typed text.
  EXPECT_TRUE(script::IsTypedCharacter("x", Qt::ShiftModifier));
  EXPECT_FALSE(script::IsTypedCharacter("x", Qt::ControlModifier));
  EXPECT_FALSE(script::IsTypedCharacter("\r", Qt::NoModifier));
}

TEST(ScriptWords, WhatIsWrittenReadsBackAsTheTextOrAPatternMatchingIt) {
  // Texts that quoting could spoil: quotes, a backslash before a quote or at the end, a star that
  // is meant as a star, line breaks, and no text at all.
  const QString Texts[] = {"plain", "with \"quotes\"", "a\\\"b",    "back\\",       "star*",
                           "\\*",   "two\nlines",      "crlf\r\nx", "trailing\\\n", ""};
  for (const QString &T : Texts) {
    SCOPED_TRACE(T.toStdString());
    const QString Pattern = script::QuotedPattern(T);
    script::TScriptDriver::TArgs Words;
    QString Error;
    ASSERT_TRUE(script::TScriptDriver::SplitLine("expect X " + Pattern, Words, Error)) << Error.toStdString();
    // The words are expect, X and the text. Any other number would mean that the quoted text fell
    // apart or was lost.
    ASSERT_EQ(Words.size(), 3u) << Pattern.toStdString();
    EXPECT_TRUE(script::TScriptDriver::GlobMatch(Words[2], T)) << Pattern.toStdString();
    // A pattern is as strict as the text lets it be.
    if (!T.contains('\n') && !T.endsWith('\\')) {
      // For star* the text's own star must match as a character, or star*x would match as well.
      EXPECT_FALSE(script::TScriptDriver::GlobMatch(Words[2], T + "x")) << Pattern.toStdString();
    }
    const std::optional<QString> Word = script::QuotedWord(T);
    // A line break or a backslash at the end has no exact quoted form. A pattern can still match
    // such a text, but a set line needs the text itself, so there is no word for it.
    EXPECT_EQ(Word.has_value(), !T.contains('\n') && !T.endsWith('\\'));
    if (!Word)
      continue;
    ASSERT_TRUE(script::TScriptDriver::SplitLine("set X " + *Word, Words, Error)) << Error.toStdString();
    ASSERT_EQ(Words.size(), 3u);
    // Equal and not just matching, because this word is the text that a replay puts into a
    // control.
    EXPECT_EQ(Words[2], T);
  }
  // A folder that differs between copies of a project matches by a star.
  EXPECT_EQ(script::QuotedPattern("/p/q/Unit1.cpp and /p/q", "/p/q"), "\"*/Unit1.cpp and *\"");
}

} // namespace
