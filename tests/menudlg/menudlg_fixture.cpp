/*
 * Runs an add-in package inside a fresh IDE session for each test and drives its windows from a
 * text script. SetUp opens a temporary project, loads the package and shows the main window. Play
 * then registers the extra script commands on a new driver and runs the script to its end, so one
 * test can play several scripts against the same session. A command answers an empty string when
 * it holds and a message when it does not. TearDown destroys the session first and only then asks
 * the ledger, a process-wide instance, for interfaces left over.
 */
#include "menudlg_fixture.h"

#include "ide_failcommand.h"
#include "ide_ledger.h"

#include "vcl_forms.h"
#include "vcl_logmemo.h"

#include <QApplication>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QStringList>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <regex>

namespace menudlg_test {

namespace {

// A null or unsupported widget falls through every cast and gives no lines. The emptiness checks
// matter because splitting an empty text would give one empty line instead of none.
QStringList LinesOf(QWidget *W) {
  QStringList Lines;
  if (auto *List = qobject_cast<QListWidget *>(W))
    for (int I = 0; I < List->count(); ++I)
      Lines << List->item(I)->text();
  else if (auto *Memo = qobject_cast<QPlainTextEdit *>(W); Memo && !Memo->toPlainText().isEmpty())
    Lines = Memo->toPlainText().split('\n');
  else if (auto *Log = qobject_cast<vcl::TLargeMemo *>(W); Log && !Log->PlainText().isEmpty())
    Lines = Log->PlainText().split('\n');
  return Lines;
}

// The one list or memo of that name in a visible form of the add-in.
QWidget *FindVisible(const QString &Name, QString &Error) {
  // The search goes on after the first match, so a name shared by two visible forms is an error
  // and not a silent choice of whichever window comes first. On null, Error says which of the two
  // cases it was.
  QWidget *Found = nullptr;
  for (QWidget *Top : QApplication::topLevelWidgets()) {
    if (!Top->isVisible() || !qobject_cast<vcl::TForm *>(Top))
      continue;
    // Its own controls, not those of the forms it owns.
    QWidget *W = vcl::FindControlIn(Top, Name);
    // A form without such a control gives a null W, which fails all three casts and is skipped in
    // the same way as a control of another kind.
    if (!qobject_cast<QListWidget *>(W) && !qobject_cast<QPlainTextEdit *>(W) &&
        !qobject_cast<vcl::TLargeMemo *>(W))
      continue;
    if (Found) {
      Error = "more than one visible " + Name;
      return nullptr;
    }
    Found = W;
  }
  if (!Found)
    Error = "no visible list or memo " + Name;
  return Found;
}

// Hidden windows count too, since visibility is not checked.
std::vector<QWidget *> NotifierWindows() {
  std::vector<QWidget *> Out;
  for (QWidget *W : QApplication::topLevelWidgets())
    if (W->objectName() == "ProjectNotifierForm")
      Out.push_back(W);
  return Out;
}

} // namespace

int ProjectNotifierWindows() {
  // Windows closed with a delayed delete exist until this event is delivered, so without it they
  // would still be counted.
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  return int(NotifierWindows().size());
}

void SessionTest::SetUp() {
  ::setenv("OMBREX_IDE_CONFIG", Project.Path("config").c_str(), 1);
  // The session is built after the variable is set, so that its configuration lies in this test's
  // own project directory.
  Session = std::make_unique<ide::TIdeSession>();
  ASSERT_TRUE(Session->Model.OpenProject(Project.Dir().string(), true));
  std::string Error;
  ASSERT_EQ(Session->LoadPackage(OMBREX_PACKAGE_PATH, Error), ide::TLoadOutcome::Loaded) << Error;
  Session->Window->show();
}

void SessionTest::TearDown() {
  // The session must go before the report is taken, because interfaces it still holds would be
  // listed as left alive.
  Session.reset();
  EXPECT_EQ(ide::TLedger::Instance().Report(), "") << "interfaces left alive or released twice";
  // Clearing comes after the report, or the faults of this test would be gone before they were
  // checked.
  ide::TLedger::Instance().ClearFaults();
}

std::string SessionTest::OpenPage(const std::string &Page) {
  // The text ends with a line break so that callers can append their own commands directly.
  return "menu \"Help|&Ombrex...\"\nform \"Tool Services\"\npage \"" + Page + "\"\n";
}

std::string SessionTest::OpenMainMenu() {
  return OpenPage("IDE") + "click GetMainMenu\nform \"Main Menu Interface\"\n";
}

void SessionTest::Play(const std::string &Script) {
  testing_support::TRecordingDriver D(QString::fromStdString(Script));
  D.SetMainWindow(Session->Window.get());
  // The commands capture this reference and the fixture itself, which is sound because the driver
  // is local and ends with this call.
  ide::TIdeSession &S = *Session;
  using TArgs = script::TScriptDriver::TArgs;
  D.AddCommand(ide::FailCommand(S.Api.Faults));
  D.AddCommand("remove-file", [this](const TArgs &A) -> QString {
    if (A.size() != 2 || !std::filesystem::remove(Project.Path(A[1].toStdString())))
      return "remove-file takes a file of the project";
    return {};
  });
  D.AddCommand("notify-file", [&S](const TArgs &A) -> QString {
    // The verb is the first argument, so two operands make a size of 3.
    if (A.size() != 3)
      return "notify-file takes a code and a file name";
    S.Model.FileNotify(ota::TFileNotification(A[1].toInt()), A[2].toStdString());
    return {};
  });
  D.AddCommand("notify-event", [&S](const TArgs &A) -> QString {
    if (A.size() != 3)
      return "notify-event takes a code and on or off";
    // Any word other than "on" sends the flag as false.
    S.Model.EventNotify(ota::TEventNotification(A[1].toInt()), A[2] == "on");
    return {};
  });
  D.AddCommand("expect-lines", [](const TArgs &A) -> QString {
    QString Error;
    QWidget *W = A.size() >= 2 ? FindVisible(A[1], Error) : nullptr;
    if (!W)
      return "expect-lines: " + Error;
    // Skipping two arguments is in range here, because a widget is found only when at least the
    // verb and the name were given.
    const QStringList Lines = LinesOf(W), Expected(A.begin() + 2, A.end());
    if (Lines != Expected)
      return "expected lines \"" + Expected.join("|") + "\" but found \"" + Lines.join("|") + "\"";
    return {};
  });
  D.AddCommand("expect-selected", [](const TArgs &A) -> QString {
    QString Error;
    auto *L = qobject_cast<QListWidget *>(A.size() == 3 ? FindVisible(A[1], Error) : nullptr);
    if (!L)
      return "expect-selected takes a visible list and a line number";
    // This goes by the selection and not by the current row, as a list can have a current row with
    // nothing selected.
    const int Selected = L->selectedItems().isEmpty() ? -1 : L->row(L->selectedItems().front());
    if (Selected != A[2].toInt())
      return "expected line " + A[2] + " selected but it is " + QString::number(Selected);
    return {};
  });
  D.AddCommand("expect-logs", [](const TArgs &A) -> QString {
    if (A.size() < 2)
      return "expect-logs takes a window count and the lines";
    const std::vector<QWidget *> Windows = NotifierWindows();
    // The count is checked first. With an expected count of 0 the loop below has nothing to visit,
    // so the lines given do not matter.
    if (int(Windows.size()) != A[1].toInt())
      return "expected " + A[1] + " notifier windows but there are " + QString::number(Windows.size());
    const QStringList Expected(A.begin() + 2, A.end());
    for (QWidget *W : Windows)
      if (const QStringList Lines = LinesOf(W->findChild<vcl::TLogMemo *>("Log")); Lines != Expected)
        return "expected log \"" + Expected.join("|") + "\" but found \"" + Lines.join("|") + "\"";
    return {};
  });
  D.AddCommand("expect-notifiers", [&S](const TArgs &A) -> QString {
    const std::size_t N = S.Model.AddInNotifiers.Size();
    if (A.size() != 2 || N != std::size_t(A[1].toInt()))
      return "expected " + (A.size() == 2 ? A[1] : "?") + " add-in notifiers but there are " +
             QString::number(N);
    return {};
  });
  D.AddCommand("expect-trace", [&S](const TArgs &A) -> QString {
    if (A.size() != 2 && !(A.size() == 3 && A[1] == "no"))
      return "expect-trace takes [no] and a call as the trace shows it";
    const QString &Pattern = A.back();
    const auto &Lines = S.Api.Tracer.Lines();
    const bool Found = std::any_of(Lines.begin(), Lines.end(), [&Pattern](const std::string &L) {
      return script::TScriptDriver::GlobMatch(Pattern, QString::fromStdString(L));
    });
    // Three arguments mean the call must be absent. A match with "no" compares true with true and
    // fails, and a missing call without "no" compares false with false and fails. A lone "no" is
    // taken as the pattern.
    if (Found == (A.size() == 3))
      return (Found ? "the trace has \"" : "the trace has no \"") + Pattern + "\"";
    return {};
  });
  D.AddCommand("expect-live", [](const TArgs &A) -> QString {
    // The kinds only: the ledger counts the host's object behind each proxy too.
    QStringList Live, Expected(A.begin() + 1, A.end());
    for (const auto &L : ide::TLedger::Instance().Live())
      Live << QString::fromStdString(L.Kind);
    // Only the live kinds lose their duplicates, so a script names each kind once: two live menu
    // items match a single "menu item". With no kinds named, the ledger must be empty.
    Live.removeDuplicates();
    Live.sort();
    Expected.sort();
    if (Live != Expected)
      return "expected live \"" + Expected.join("|") + "\" but found \"" + Live.join("|") + "\"";
    return {};
  });
  D.AddCommand("expect-traced-counts", [&S](const TArgs &) -> QString {
    const std::map<std::string, TTracedCount> Traced = TracedCounts(S.Api.Tracer.Lines());
    for (const auto &L : ide::TLedger::Instance().Live()) {
      const auto It = Traced.find("#" + std::to_string(L.Id));
      // Interfaces without AddRef or Release lines in the trace are passed over, as there is
      // nothing to compare.
      if (It != Traced.end() && It->second.Count != L.Count)
        return QString::fromStdString("#" + std::to_string(L.Id) + " " + L.Kind + " has " +
                                      std::to_string(L.Count) + " reference(s), its trace lines " +
                                      std::to_string(It->second.Count));
    }
    return {};
  });
  {
    testing_support::TDriverScope Scope(D);
    D.Run();
  }
  // These do not end the test, so checks after Play, such as those of files on disk, still run and
  // report.
  EXPECT_FALSE(D.Failed()) << D.Error().toStdString();
  EXPECT_TRUE(D.Finished());
}

std::map<std::string, TTracedCount> TracedCounts(const std::vector<std::string> &Lines) {
  // The groups are the id, the call and the count shown after it. The whole line must match, so
  // other calls in the trace are ignored.
  static const std::regex Line(R"(^(#\d+) [a-z ]+\.(AddRef|Release)\(\) -> (-?\d+)$)");
  std::map<std::string, TTracedCount> Out;
  for (const std::string &L : Lines) {
    std::smatch M;
    if (!std::regex_match(L, M, Line))
      continue;
    // The first line of an id creates its entry with a count of 1. "#12 main menu.AddRef() -> 2"
    // then makes it 2, and Release lines showing 1 and 0 bring it to 0, which leaves Steady true
    // and ToZero at 1. Had the AddRef line shown 3, Steady would turn false and stay so.
    TTracedCount &C = Out[M[1]];
    C.Count += M[2] == "AddRef" ? 1 : -1;
    C.Steady = C.Steady && std::stoi(M[3]) == C.Count;
    C.ToZero += C.Count == 0;
  }
  return Out;
}

} // namespace menudlg_test
