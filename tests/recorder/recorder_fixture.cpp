/*
 * Queues a person's actions as steps and plays them on the live IDE window. Menu, Type, Click and
 * their like only append to FSteps; nothing is pressed until Play, or Record around it, lets Tick
 * try the steps from a timer, repeating one that returns false. Record copies the project, records
 * while the steps play and returns the lines of the file. ExpectReplaysToTheSameFiles needs that
 * copy and that file, so it comes after Record, and it destroys the session, so no further steps
 * can be played after it.
 */
#include "recorder_fixture.h"

#include "ide_editor.h"
#include "ide_ledger.h"
#include "script_driver.h"
#include "vcl_forms.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTime>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <QWindow>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <random>
#include <sstream>

namespace recorder_test {

namespace fs = std::filesystem;

namespace {

// A modal widget that is not visible does not count, so a step is never aimed at a box that is not
// on the screen.
QWidget *Front(QWidget *Main) {
  QWidget *Modal = QApplication::activeModalWidget();
  return Modal && Modal->isVisible() ? Modal : Main;
}

// The window has the keyboard; when a box that closed took it along, it is
// asked back and the step waits a tick.
bool Active(QWidget *Window) {
  if (QApplication::activeWindow() == Window)
    return true;
  // Still false after asking: the window may become active only once events have run, and a later
  // tick finds out.
  Window->activateWindow();
  return false;
}

// Control on the front window, once it is there to be used.
QWidget *Usable(QWidget *Main, const QString &Name) {
  QWidget *F = Front(Main);
  QWidget *W = vcl::FindControlIn(F, Name);
  // Active stands last because it has a side effect: the window is asked to the front only when
  // the control is ready for use.
  if (!W || !W->isVisible() || !W->isEnabled() || !Active(F))
    return nullptr;
  return W;
}

// Every file under Dir, by its path relative to Dir.
std::map<std::string, std::string> FilesIn(const fs::path &Dir) {
  std::map<std::string, std::string> Files;
  for (const auto &E : fs::recursive_directory_iterator(Dir)) {
    if (!E.is_regular_file())
      continue;
    // Read as binary, so the comparison sees the very bytes. For an empty file the insertion below
    // sets failbit on S, but S.str() is still the empty string, and the next file gets a new
    // stream.
    std::ifstream In(E.path(), std::ios::binary);
    std::stringstream S;
    S << In.rdbuf();
    Files[E.path().lexically_relative(Dir).generic_string()] = S.str();
  }
  return Files;
}

} // namespace

// Drops the heading unseen and then the "# package " lines that follow it directly; a later line
// of that kind stays. An empty list gives an empty list, since mid past the end returns nothing.
QStringList Body(const QStringList &Lines) {
  qsizetype First = 1;
  while (First < Lines.size() && Lines[First].startsWith("# package "))
    ++First;
  return Lines.mid(First);
}

void ExpectLines(const QStringList &Recorded, const QStringList &Expected) {
  // Runs to the longer of the two lists, so a missing or a surplus line is reported as a
  // difference against "(nothing)".
  for (qsizetype I = 0; I < std::max(Recorded.size(), Expected.size()); ++I) {
    const QString Got = I < Recorded.size() ? Recorded[I] : "(nothing)";
    const QString Want = I < Expected.size() ? Expected[I] : "(nothing)";
    // Chopping two characters takes off the star and the closing quote: the pattern say "Saved*"
    // is compared as say "Saved, and a recorded say "Saved it" passes.
    if (Want.endsWith("*\"") ? Got.startsWith(Want.chopped(2)) : Got == Want)
      continue;
    ADD_FAILURE() << "line " << I + 1 << ": " << Got.toStdString() << "\n  expected " << Want.toStdString()
                  << "\nin the recording:\n"
                  << Recorded.join('\n').toStdString();
    // Only the first difference is reported; after one line too many or too few, all that follows
    // could differ as well.
    return;
  }
}

void RecorderTest::SetUp() {
  std::random_device R;
  // The random numbers keep apart the folders of tests that run at the same time. The session's
  // configuration lies in there too and goes with the folder in TearDown.
  Scratch = fs::temp_directory_path() / ("ombrex-recording-" + std::to_string(R()) + std::to_string(R()));
  fs::create_directories(Scratch);
  ::setenv("OMBREX_IDE_CONFIG", (Scratch / "config").c_str(), 1);
  // The person speaks the language a script's user does, whatever this
  // machine's locale, so that entries made in the session and the replay agree.
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  Session = std::make_unique<ide::TIdeSession>();
  ASSERT_TRUE(Session->Model.OpenProject(Project.Dir().string(), true));
  std::string Error;
  ASSERT_EQ(Session->LoadPackage(OMBREX_PACKAGE_PATH, Error), ide::TLoadOutcome::Loaded) << Error;
  Session->Window->show();
  Session->Window->activateWindow();
  // Steps on the main window are held back until it is active, so the test does not start without
  // that.
  ASSERT_TRUE(QTest::qWaitForWindowActive(Session->Window.get()));
}

void RecorderTest::TearDown() {
  // Does nothing when ExpectReplaysToTheSameFiles has already ended the session.
  Session.reset();
  // Objects given to deleteLater die only when this event is delivered, and no event loop runs
  // here to do it. Without this line the ledger could still count what they hold.
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(ide::TLedger::Instance().Report(), "") << "interfaces left alive or released twice";
  // The ledger is shared by all tests of the process, so one test's faults must not be left for
  // the next.
  ide::TLedger::Instance().ClearFaults();
  // With an error code remove_all reports a failure there instead of throwing out of TearDown.
  std::error_code EC;
  fs::remove_all(Scratch, EC);
}

void RecorderTest::Add(std::string What, std::function<bool()> Try) {
  FSteps.push_back({std::move(What), std::move(Try)});
}

void RecorderTest::Then(std::function<void()> Step) {
  Add("the test's own step", [Step] {
    Step();
    return true;
  });
}

// Queues two steps, since the menu has to be on the screen before an item in it can be clicked.
// Texts are compared whole: an action with the text "&File" is not found as "File". Only the
// menu's own items are searched, not those of submenus.
void RecorderTest::Menu(const QString &Top, const QString &Item) {
  QWidget *Main = Session->Window.get();
  // Looked up anew at every try, because the steps run long after this method has returned; the
  // captures are copies for the same reason.
  auto TopAction = [Main, Top]() -> QAction * {
    for (QAction *A : static_cast<QMainWindow *>(Main)->menuBar()->actions())
      if (A->text() == Top)
        return A;
    return nullptr;
  };
  Add("open the menu " + Top.toStdString(), [Main, TopAction] {
    QAction *A = TopAction();
    if (!A || Front(Main) != Main || !Active(Main))
      return false;
    QMenuBar *Bar = static_cast<QMainWindow *>(Main)->menuBar();
    QTest::mouseClick(Bar, Qt::LeftButton, {}, Bar->actionGeometry(A).center());
    return true;
  });
  Add("choose " + Item.toStdString(), [TopAction, Item] {
    QMenu *M = TopAction() ? TopAction()->menu() : nullptr;
    if (!M || !M->isVisible())
      return false;
    for (QAction *A : M->actions())
      if (A->text() == Item) {
        QTest::mouseClick(M, Qt::LeftButton, {}, M->actionGeometry(A).center());
        return true;
      }
    return false;
  });
}

// Presses nothing: it holds back the steps after it until the front window has a matching title,
// which may be a pattern, and is active.
void RecorderTest::WaitFor(const QString &Caption) {
  QWidget *Main = Session->Window.get();
  Add("wait for " + Caption.toStdString(), [Main, Caption] {
    QWidget *F = Front(Main);
    return script::TScriptDriver::GlobMatch(Caption, F->windowTitle()) && Active(F);
  });
}

void RecorderTest::Page(const QString &Caption) {
  QWidget *Main = Session->Window.get();
  Add("show the page " + Caption.toStdString(), [Main, Caption] {
    QWidget *F = Front(Main);
    if (!Active(F))
      return false;
    // All tab widgets of the front window are searched, nested ones too; the visible tab bar rules
    // out those on a page that is not shown.
    for (QTabWidget *T : F->findChildren<QTabWidget *>())
      for (int I = 0; I < T->count(); ++I)
        if (script::TScriptDriver::CaptionIs(T->tabText(I), Caption) && T->tabBar()->isVisible()) {
          QTest::mouseClick(T->tabBar(), Qt::LeftButton, {}, T->tabBar()->tabRect(I).center());
          return true;
        }
    return false;
  });
}

void RecorderTest::Type(const QString &Name, const QStringList &Lines) {
  QWidget *Main = Session->Window.get();
  Add("type into " + Name.toStdString(), [Main, Name, Lines] {
    QWidget *W = Usable(Main, Name);
    // A combo box is typed into through its line edit. One that cannot be edited has none, so W
    // becomes null and the step is never possible.
    if (auto *C = qobject_cast<QComboBox *>(W))
      W = C->lineEdit();
    if (!W)
      return false;
    QTest::mouseClick(W, Qt::LeftButton);
    // Keys go where the window system sends them: the focus widget.
    if (QApplication::focusWidget())
      W = QApplication::focusWidget();
    // Selecting everything makes the first key replace the old text.
    QTest::keyClick(W, Qt::Key_A, Qt::ControlModifier);
    for (int I = 0; I < Lines.size(); ++I) {
      if (I > 0)
        QTest::keyClick(W, Qt::Key_Return);
      // An empty line types nothing, so Delete stands in to remove the selection: {""} clears the
      // edit. After an Enter there is nothing left to delete at the end, so {"a", ""} gives "a"
      // and a line break.
      if (Lines[I].isEmpty())
        QTest::keyClick(W, Qt::Key_Delete);
      else
        QTest::keyClicks(W, Lines[I]);
    }
    return true;
  });
}

void RecorderTest::Click(const QString &Name, Qt::KeyboardModifiers Modifiers) {
  QWidget *Main = Session->Window.get();
  Add("click " + Name.toStdString(), [Main, Name, Modifiers] {
    QWidget *W = Usable(Main, Name);
    if (!W)
      return false;
    // A check box takes a click on its box, not beside its caption.
    const bool Box = qobject_cast<QCheckBox *>(W) || qobject_cast<QRadioButton *>(W);
    QTest::mouseClick(W, Qt::LeftButton, Modifiers, Box ? QPoint(6, W->height() / 2) : W->rect().center());
    return true;
  });
}

void RecorderTest::AddLineClick(const QString &List, int Row, bool Twice) {
  QWidget *Main = Session->Window.get();
  Add(std::string(Twice ? "double-click" : "click") + " line " + std::to_string(Row) + " of " +
          List.toStdString(),
      [Main, List, Row, Twice] {
        auto *L = qobject_cast<QListWidget *>(Usable(Main, List));
        // Row counts from 0. A list that is still too short makes the step wait, as it may yet be
        // filled.
        if (!L || Row >= L->count())
          return false;
        const QPoint At = L->visualItemRect(L->item(Row)).center();
        // Item rectangles are in the viewport's coordinates, so the click goes to the viewport and
        // not to the list.
        QTest::mouseClick(L->viewport(), Qt::LeftButton, {}, At);
        if (Twice)
          QTest::mouseDClick(L->viewport(), Qt::LeftButton, {}, At);
        return true;
      });
}

void RecorderTest::ClickLine(const QString &List, int Row) { AddLineClick(List, Row, false); }

void RecorderTest::DoubleClickLine(const QString &List, int Row) { AddLineClick(List, Row, true); }

void RecorderTest::AddItemClick(const QString &Tree, const QStringList &Path, TSpot Spot, bool Twice) {
  QWidget *Main = Session->Window.get();
  Add(std::string(Twice ? "double-click " : "click ") + Path.join(" > ").toStdString() + " in " +
          Tree.toStdString(),
      [Main, Tree, Path, Spot, Twice] {
        auto *View = qobject_cast<QTreeView *>(Usable(Main, Tree));
        if (!View || !View->model())
          return false;
        // Goes down one level for each caption and searches only the children of the item found
        // before, so equal captions in other branches do not matter. Among equal siblings the
        // first is taken. A caption that is not there yet makes the step wait.
        QModelIndex Item = View->rootIndex();
        for (const QString &Caption : Path) {
          const QModelIndexList Found = View->model()->match(View->model()->index(0, 0, Item),
                                                             Qt::DisplayRole, Caption, 1, Qt::MatchExactly);
          if (Found.isEmpty())
            return false;
          Item = Found.front();
        }
        // Also unfolds the parents, without which the item would have no place on the screen to
        // click.
        View->scrollTo(Item);
        const QRect Rect = View->visualRect(Item);
        // The arrow lies in the indentation left of the item: with an indentation of 20 and an
        // item that starts at x = 40, the click goes to x = 30.
        const QPoint At = Spot == TSpot::Arrow
                              ? QPoint(Rect.left() - View->indentation() / 2, Rect.center().y())
                              : Rect.center();
        // A point outside the viewport would hit nothing, so the step is tried again later.
        if (!View->viewport()->rect().contains(At))
          return false;
        QTest::mouseClick(View->viewport(), Qt::LeftButton, {}, At);
        if (Twice)
          QTest::mouseDClick(View->viewport(), Qt::LeftButton, {}, At);
        return true;
      });
}

void RecorderTest::ClickItem(const QString &Tree, const QStringList &Path, TSpot Spot) {
  AddItemClick(Tree, Path, Spot, false);
}

void RecorderTest::DoubleClickItem(const QString &Tree, const QStringList &Path) {
  AddItemClick(Tree, Path, TSpot::Caption, true);
}

void RecorderTest::ClickAtCursor(const QString &Editor, int Rows) {
  QWidget *Main = Session->Window.get();
  Add("click into " + Editor.toStdString(), [Main, Editor, Rows] {
    auto *View = qobject_cast<ide::TCodeEditor *>(Usable(Main, Editor));
    if (!View)
      return false;
    const QRect Cursor = View->CursorRect();
    // The cursor's height serves as the height of a row: at 16 pixels, Rows = -2 clicks 32 pixels
    // above the middle of the cursor.
    QTest::mouseClick(View->viewport(), Qt::LeftButton, {},
                      Cursor.center() + QPoint(0, Rows * Cursor.height()));
    return true;
  });
}

void RecorderTest::Keys(const QString &Text) {
  QWidget *Main = Session->Window.get();
  Add("type " + Text.toStdString(), [Main, Text] {
    QWidget *F = Front(Main);
    if (!Active(F) || !QApplication::focusWidget())
      return false;
    QTest::keyClicks(QApplication::focusWidget(), Text);
    return true;
  });
}

void RecorderTest::Key(Qt::Key K, Qt::KeyboardModifiers Modifiers) {
  QWidget *Main = Session->Window.get();
  Add("press " + QKeySequence(int(K) | int(Modifiers)).toString().toStdString(), [Main, K, Modifiers] {
    QWidget *F = Front(Main);
    if (!Active(F))
      return false;
    // With no focus widget the key goes to the front window itself, whereas Keys waits until there
    // is one.
    QWidget *Target = QApplication::focusWidget() ? QApplication::focusWidget() : F;
    QTest::keyClick(Target, K, Modifiers);
    return true;
  });
}

void RecorderTest::CloseBox() {
  QWidget *Main = Session->Window.get();
  Add("the close box", [Main] {
    QWidget *F = Front(Main);
    // A widget has no window handle until its native window is made, and the event is sent to that
    // handle.
    if (!Active(F) || !F->windowHandle())
      return false;
    // As the window system sends it: the widget gets a spontaneous close.
    QCloseEvent E;
    QCoreApplication::sendEvent(F->windowHandle(), &E);
    return true;
  });
}

void RecorderTest::AnswerBox(QMessageBox::StandardButton Button) {
  Add("answer the message box", [Button] {
    auto *Box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
    // A box without the wanted button is not answered in some other way; the step waits and is
    // named when time runs out.
    if (!Box || !Box->isVisible() || !Box->button(Button))
      return false;
    QTest::mouseClick(Box->button(Button), Qt::LeftButton);
    return true;
  });
}

void RecorderTest::AnswerFile(const QString &Path) {
  Add("answer the file dialog", [Path] {
    auto *Dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
    auto *Edit = Dialog ? Dialog->findChild<QLineEdit *>("fileNameEdit") : nullptr;
    if (!Edit || !Edit->isVisible())
      return false;
    auto *Buttons = Dialog->findChild<QDialogButtonBox *>();
    // A dialog for opening has an Open button, one for saving a Save button; whichever is there is
    // pressed.
    QPushButton *Open = Buttons ? Buttons->button(QDialogButtonBox::Open) : nullptr;
    if (!Open && Buttons)
      Open = Buttons->button(QDialogButtonBox::Save);
    if (!Open)
      return false;
    // Typed text would meet the dialog's completer; the name is put in whole.
    Edit->setText(Path);
    QTest::mouseClick(Open, Qt::LeftButton);
    return true;
  });
}

// Runs one step at most and arranges for the next tick itself. Ticks nest: when a step opens a
// modal form, the later ticks run inside that step's call to Try.
void RecorderTest::Tick() {
  if (FDone)
    return;
  // The deadline is for the whole run and not for one step. FNext then names the step being waited
  // for, not the one that opened the modal form it waits in.
  if (!FAborted && QDateTime::currentMSecsSinceEpoch() > FDeadline) {
    FAborted = true;
    FStuck = FNext < FSteps.size() ? FSteps[FNext].What : "the end";
  }
  if (FAborted) {
    // Unwinds the modal runs one a tick, innermost first.
    if (auto *D = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
      // Set before reject, so that the next tick is already due when this modal run ends and can
      // close the one around it.
      QTimer::singleShot(10, [this] { Tick(); });
      D->reject();
      return;
    }
    FDone = true;
    return;
  }
  if (FNext >= FSteps.size()) {
    FDone = true;
    return;
  }
  // The next tick first: a step that starts a modal run returns when it ends,
  // and the steps meant for the modal form run from inside it.
  QTimer::singleShot(10, [this] { Tick(); });
  // FNext moves on before the step is tried, so that ticks inside a modal run go on with the step
  // after it.
  const std::size_t I = FNext++;
  // Goes back for another try only if no nested tick has moved on meanwhile. Step 3 sets FNext to
  // 4, and a plain false puts it back to 3; had nested ticks brought it to 6, it would stay there
  // and no step would be played twice.
  if (!FSteps[I].Try() && FNext == I + 1)
    FNext = I;
}

void RecorderTest::Play() {
  FNext = 0;
  FDone = FAborted = false;
  FDeadline = QDateTime::currentMSecsSinceEpoch() + 20000;
  QTimer::singleShot(0, [this] { Tick(); });
  // While a step holds a modal form open, this loop stands still inside processEvents, and the
  // form's own event loop delivers the ticks. FDone is looked at again once all of that has
  // returned.
  while (!FDone)
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
  // Emptied after a stuck run too, so the next Play has only its own steps.
  FSteps.clear();
  if (FAborted)
    ADD_FAILURE() << "the session stuck at: " << FStuck;
}

QStringList RecorderTest::Record(const std::string &Name) {
  RecordingPath = (Scratch / (Name + ".ombx")).string();
  // Copied before the first step, since the steps may change the project's files and the replay
  // must start from the same state.
  Start = std::make_unique<testing_support::TTempProject>(Project.Dir());
  QString Error;
  if (!Session->Window->StartRecording(QString::fromStdString(RecordingPath), Error)) {
    ADD_FAILURE() << Error.toStdString();
    return {};
  }
  Play();
  // Recording is stopped even when Play got stuck; the failure is noted by then, and the lines
  // recorded so far are still returned.
  if (!Session->Window->StopRecording(Error))
    ADD_FAILURE() << Error.toStdString();
  QFile F(QString::fromStdString(RecordingPath));
  if (!F.open(QIODevice::ReadOnly)) {
    ADD_FAILURE() << RecordingPath << ": " << F.errorString().toStdString();
    return {};
  }
  QStringList Lines = QString::fromUtf8(F.readAll()).split('\n');
  // A file that ends in a line break splits into one empty entry too many: "a\nb\n" gives a, b and
  // an empty one, which is dropped.
  if (!Lines.isEmpty() && Lines.back().isEmpty())
    Lines.removeLast();
  return Lines;
}

namespace {

// Plays Script on Project by the IDE program; its exit status and output.
int ReplayIn(const fs::path &Config, const std::string &Script, const fs::path &Project,
             std::string &Output) {
  // The configuration folder set in front of the command replaces, for the replay alone, the one
  // SetUp put into the environment. Error output is joined to the normal output so that a failure
  // can show both.
  const std::string Command = "OMBREX_IDE_CONFIG='" + Config.string() + "' " + std::string(OMBREX_IDE_PATH) +
                              " --script '" + Script + "' '" + Project.string() + "' 2>&1";
  FILE *P = popen(Command.c_str(), "r");
  if (!P)
    return -1;
  std::array<char, 4096> Buf;
  // Read to the end before pclose, which waits for the program; a program blocked on a full pipe
  // would never finish.
  while (std::size_t N = fread(Buf.data(), 1, Buf.size(), P))
    Output.append(Buf.data(), N);
  const int Raw = pclose(P);
  // A program ended by a signal has no exit status and gives -1, so it cannot pass for the 0 the
  // caller expects.
  return WIFEXITED(Raw) ? WEXITSTATUS(Raw) : -1;
}

} // namespace

void RecorderTest::ExpectReplaysToTheSameFiles() {
  // The IDE leaving writes the project's desktop: the session ends as the
  // replay's does.
  Session.reset();
  std::string Output;
  EXPECT_EQ(ReplayIn(Scratch / "replay-config", RecordingPath, Start->Dir(), Output), 0) << Output;
  // Byte for byte, the desktop too: it names the project's files relative to
  // its folder, so a copy's desktop is the same file.
  const auto Recorded = FilesIn(Project.Dir()), Replayed = FilesIn(Start->Dir());
  // Two passes, as one cannot see everything: this one finds files that are missing from the
  // replay or differ, the one below finds files that only the replay wrote.
  for (const auto &[Name, Bytes] : Recorded) {
    const auto It = Replayed.find(Name);
    if (It == Replayed.end())
      ADD_FAILURE() << Name << " was written in the session but not by the replay";
    else
      EXPECT_EQ(It->second, Bytes) << Name << " differs";
  }
  for (const auto &[Name, Bytes] : Replayed)
    EXPECT_TRUE(Recorded.count(Name)) << Name << " was written by the replay only";
}

} // namespace recorder_test
