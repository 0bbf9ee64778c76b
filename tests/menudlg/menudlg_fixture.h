// The add-in loaded into a real IDE session (main window, menu bar, services
// proxy, ledger) and played from scripts, as a user would drive it. A scenario
// ends with nothing left in the ledger: every interface the add-in obtained
// was released exactly once.
#pragma once

#include "ide_session.h"
#include "test_app.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace menudlg_test {

// Besides the driver's commands a script here knows:
//   fail OPERATION [off]         make an API operation answer nothing (as the IDE's own)
//   remove-file "NAME"           deletes a file of the project
//   notify-file CODE "FILE"      the IDE sends a file notification to the add-in notifiers
//   notify-event CODE on|off     the IDE sends an event notification with that flag
//   expect-lines NAME "line"...  the lines of the one list or memo so named in a
//                                visible form of the add-in
//   expect-selected NAME N       the selected line of that list (-1: none)
//   expect-logs N "line"...      N project notifier windows exist, each logging these lines
//   expect-notifiers N           N add-in notifiers are registered
//   expect-trace [no] "CALL"     the API trace has (or has no) line that matches
//   expect-live "kind"...        the kinds of interface alive in the ledger, in any order
//   expect-traced-counts         every live interface the trace names has the count that its
//                                AddRef and Release lines add up to
class SessionTest : public ::testing::Test {
protected:
  testing_support::TTempProject Project;
  std::unique_ptr<ide::TIdeSession> Session;

  void SetUp() override;
  void TearDown() override;

  // Plays Script from the main window; it must play to its end.
  void Play(const std::string &Script);
  // The lines that open the Tool Services dialog on a page.
  static std::string OpenPage(const std::string &Page);
  // The lines that open the Main Menu dialog from the IDE page.
  static std::string OpenMainMenu();
};

// What the AddRef and Release lines of a trace say of one interface: the count they add up to
// (from the one reference it comes with), how often it reached 0, and whether every line
// showed the count its lines added up to so far.
struct TTracedCount {
  int Count = 1;
  int ToZero = 0;
  bool Steady = true;
};
// By the interface's id as the trace names it ("#12").
std::map<std::string, TTracedCount> TracedCounts(const std::vector<std::string> &Lines);

// Project notifier windows that still exist, shown or not, once posted
// deletions have run.
int ProjectNotifierWindows();

} // namespace menudlg_test
