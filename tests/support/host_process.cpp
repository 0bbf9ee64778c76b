/*
 * Runs a program as a child process with its stderr, and by default its stdout, captured in a
 * temporary file. The constructor spawns it; every later status question goes through Reap, which
 * caches the exit status so the child is collected once. Output can be read while the child still
 * runs, and the destructor kills what is left and removes the file.
 */
#include "host_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>

extern char **environ;

namespace testing_support {

THostProcess::THostProcess(const std::string &Program, const std::vector<std::string> &Args,
                           const std::string &ConfigDir, int StdoutFd) {
  char Pattern[] = "/tmp/ombrex-host-output-XXXXXX";
  const int OutputFd = ::mkstemp(Pattern);
  if (OutputFd < 0)
    return;
  FOutputFile = Pattern;
  std::vector<std::string> Env;
  for (char **E = environ; *E; ++E)
    if (!std::string_view(*E).starts_with("OMBREX_IDE_CONFIG=") &&
        !std::string_view(*E).starts_with("XDG_DATA_HOME="))
      Env.emplace_back(*E);
  Env.push_back("OMBREX_IDE_CONFIG=" + ConfigDir);
  Env.push_back("XDG_DATA_HOME=" + DataHome(ConfigDir));
  // Pointers are taken only once Env is complete, since growing the vector could move the strings.
  std::vector<char *> EnvPointers;
  for (std::string &E : Env)
    EnvPointers.push_back(E.data());
  EnvPointers.push_back(nullptr);
  std::vector<std::string> Argv{Program};
  Argv.insert(Argv.end(), Args.begin(), Args.end());
  std::vector<char *> ArgvPointers;
  for (std::string &A : Argv)
    ArgvPointers.push_back(A.data());
  ArgvPointers.push_back(nullptr);

  posix_spawn_file_actions_t Actions;
  posix_spawn_file_actions_init(&Actions);
  posix_spawn_file_actions_addopen(&Actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&Actions, StdoutFd >= 0 ? StdoutFd : OutputFd, 1);
  // Both streams share one file offset when stdout is captured too, so they append rather than
  // overwrite each other.
  posix_spawn_file_actions_adddup2(&Actions, OutputFd, 2);
  if (::posix_spawn(&FPid, Program.c_str(), &Actions, nullptr, ArgvPointers.data(), EnvPointers.data()) != 0)
    FPid = -1;
  posix_spawn_file_actions_destroy(&Actions);
  ::close(OutputFd);
}

THostProcess::~THostProcess() {
  if (Running())
    Kill(SIGKILL);
  if (!FOutputFile.empty())
    ::unlink(FOutputFile.c_str());
}

std::string THostProcess::DataHome(const std::string &ConfigDir) { return ConfigDir + "/data"; }

// A negative FStatus means not yet collected. With WNOHANG a live child yields 0 from waitpid and
// leaves it so; death by SIGKILL (9) gives 128 + 9 = 137.
int THostProcess::Reap(int Options) {
  if (FPid <= 0 || FStatus >= 0)
    return FStatus;
  int Raw = 0;
  const pid_t Got = ::waitpid(FPid, &Raw, Options);
  if (Got == FPid)
    FStatus = WIFEXITED(Raw) ? WEXITSTATUS(Raw) : 128 + WTERMSIG(Raw);
  return FStatus;
}

bool THostProcess::Running() { return FPid > 0 && Reap(WNOHANG) < 0; }

int THostProcess::Kill(int Signal) {
  // A collected pid may be reused by the system, so only a running child is signalled.
  if (Running())
    ::kill(FPid, Signal);
  return Wait();
}

int THostProcess::Wait() { return Reap(0); }

std::string THostProcess::Output() const {
  std::ifstream In(FOutputFile, std::ios::binary);
  std::stringstream S;
  S << In.rdbuf();
  return S.str();
}

bool WaitUntil(const std::function<bool()> &Done) {
  const auto Hang = std::chrono::steady_clock::now() + std::chrono::minutes(2);
  while (!Done()) {
    // Done is tested before the deadline, so a condition already met succeeds at once.
    if (std::chrono::steady_clock::now() > Hang)
      return false;
    ::poll(nullptr, 0, 10);
  }
  return true;
}

} // namespace testing_support
