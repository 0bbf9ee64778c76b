// ide --script FILE --junit REPORT: the run's outcome as a JUnit XML report,
// the form CI servers read test results in.
#pragma once

#include <string>

namespace ide {

struct TScriptOutcome {
  std::string Script;  // the script's path, as given
  double Seconds = 0;  // how long it played
  bool Failed = false; // a line failed
  int Line = 0;        // that line, from 1
  std::string Message; // what happened there
  std::string Ledger;  // the ledger's report at exit: one line per leak or fault
};

// Two test cases in one suite: the script, failed by its failing line, and
// the reference ledger, failed by what leaked or was released too often.
std::string JunitReport(const TScriptOutcome &Outcome);

// Writes the report whole or not at all; false with Error when it cannot.
bool WriteJunitReport(const std::string &Path, const TScriptOutcome &Outcome, std::string &Error);

} // namespace ide
