// A person at the real IDE, played with Qt's test events offscreen while the
// session is recorded; then the recording replayed by `ide --script` on a fresh
// copy of the project the session started from.
//
// The GUI runs modal forms, message boxes and file dialogs with exec(), so the
// steps are played from a timer: a step that opens a modal run returns only when
// it closes, and the steps after it run from the timer inside that run.
#pragma once

#include "ide_session.h"
#include "test_app.h"

#include <gtest/gtest.h>

#include <QMessageBox>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace recorder_test {

class RecorderTest : public ::testing::Test {
protected:
  // The project the session works on, and the recording's folder.
  testing_support::TTempProject Project;
  std::filesystem::path Scratch;
  std::unique_ptr<ide::TIdeSession> Session;

  void SetUp() override;
  void TearDown() override;

  // The steps a person takes, each tried until the front window lets it.
  void Menu(const QString &Top, const QString &Item);
  void WaitFor(const QString &Caption);
  void Page(const QString &Caption);
  // Clicks into the edit, selects what it holds and types the lines over it
  // (Enter between them; a last empty line ends with Enter).
  void Type(const QString &Name, const QStringList &Lines);
  void Click(const QString &Name, Qt::KeyboardModifiers Modifiers = {});
  void ClickLine(const QString &List, int Row);
  void DoubleClickLine(const QString &List, int Row);
  // Clicks the item of a tree its captions name, parent first: on its caption,
  // or on the arrow left of it that folds and unfolds it.
  enum class TSpot { Caption, Arrow };
  void ClickItem(const QString &Tree, const QStringList &Path, TSpot Spot = TSpot::Caption);
  // Double-clicks the item of a tree its captions name, parent first.
  void DoubleClickItem(const QString &Tree, const QStringList &Path);
  // Clicks into the IDE's editor Rows rows below its cursor (above when
  // negative); on the cursor itself, which leaves it where it is.
  void ClickAtCursor(const QString &Editor, int Rows = 0);
  // Types the characters into what has the focus, one key each.
  void Keys(const QString &Text);
  void Key(Qt::Key Key, Qt::KeyboardModifiers Modifiers = {});
  void CloseBox();
  void AnswerBox(QMessageBox::StandardButton Button);
  void AnswerFile(const QString &Path);
  // A step of the test's own, run once the steps before it ran.
  void Then(std::function<void()> Step);

  // Plays the steps; a test failure when one never became possible.
  void Play();
  // Plays the steps while recording into a file in Scratch; the recording's
  // lines, or empty with a test failure when a step never became possible.
  QStringList Record(const std::string &Name);
  // The project as it was when the session started, copied before recording.
  std::unique_ptr<testing_support::TTempProject> Start;
  // Ends the session, replays the recording on Start, which must pass, and
  // compares every file of the project with Start's.
  void ExpectReplaysToTheSameFiles();

  std::string RecordingPath;

private:
  struct TStep {
    std::string What;
    // False while the front window does not allow the step yet.
    std::function<bool()> Try;
  };
  void Add(std::string What, std::function<bool()> Try);
  // Clicks a line of a list, once or twice.
  void AddLineClick(const QString &List, int Row, bool Twice);
  // Clicks an item of a tree, once or twice.
  void AddItemClick(const QString &Tree, const QStringList &Path, TSpot Spot, bool Twice);
  void Tick();

  std::vector<TStep> FSteps;
  std::size_t FNext = 0;
  bool FDone = false;
  bool FAborted = false;
  std::string FStuck;
  qint64 FDeadline = 0;
};

// The recording without its heading line.
QStringList Body(const QStringList &Lines);
// Each line as recorded; a pattern line ending in "*\"" matches by its start.
void ExpectLines(const QStringList &Recorded, const QStringList &Expected);

} // namespace recorder_test
