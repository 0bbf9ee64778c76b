// The real host as a program of its own, for tests of what only a process
// shows: what it streams while it runs, and what a kill leaves behind.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

namespace testing_support {

class THostProcess {
public:
  // Starts Program with Args, its configuration in ConfigDir, its data in
  // DataHome(ConfigDir) (as $XDG_DATA_HOME), and standard error in a file of
  // the process's own; standard output goes to StdoutFd when one is given,
  // else to that file too.
  THostProcess(const std::string &Program, const std::vector<std::string> &Args, const std::string &ConfigDir,
               int StdoutFd = -1);
  // A host still running is killed: a failed test leaves no process behind.
  ~THostProcess();
  THostProcess(const THostProcess &) = delete;
  THostProcess &operator=(const THostProcess &) = delete;

  // The data folder of the hosts of one configuration: what one leaves there
  // (recovery copies) the next finds, and no other test sees it.
  static std::string DataHome(const std::string &ConfigDir);

  bool Started() const { return FPid > 0; }
  // Not yet ended.
  bool Running();
  // Sends Signal and answers how the host ended: its exit status, or 128
  // and the signal that ended it.
  int Kill(int Signal);
  // Waits for the host to end by itself; answered as Kill answers.
  int Wait();
  // What the host wrote on standard error (and on standard output when it
  // had no descriptor of its own for that).
  std::string Output() const;

private:
  int Reap(int Options);
  pid_t FPid = -1;
  int FStatus = -1;
  std::string FOutputFile;
};

// Checks Done every few milliseconds until it holds. The deadline only ends a
// test that would otherwise hang: answers false then.
bool WaitUntil(const std::function<bool()> &Done);

} // namespace testing_support
