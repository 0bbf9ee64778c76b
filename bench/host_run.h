// Timing the real host as a user meets it: each run is a whole process of the
// installed host (or of any program), started afresh, so that its memory is
// memory it has never touched, with the probe package marking inside it when
// input arrived and when the watched controls painted (see probe/ide_probe.cpp).
//
//   bench::THost Host;                       // the install to run, and the probe
//   bench::THostRun Run = Host.Play(Script, Project, {"DataMemo"});
//   double Ms = Run.Between({"press", "btnGetData"}, {"paint-end", "DataMemo"}) * 1e3;
//
// The host is the one in $OMBREX_BENCH_PREFIX when that is set (scripts/bench
// installs there), otherwise the build tree's, which has the install's layout.
// Runs of different kinds are interleaved round by round by the caller, and
// reported by minimum and median (bench_table.h).
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

extern char **environ;

namespace bench {

namespace fs = std::filesystem;

// The monotonic clock's now, in seconds: the probe's marks are on it too.
inline double MonotonicSeconds() {
  timespec Now{};
  clock_gettime(CLOCK_MONOTONIC, &Now);
  return double(Now.tv_sec) + double(Now.tv_nsec) * 1e-9;
}

struct TMark {
  std::string Kind, Name;
  double At = 0;       // seconds, monotonic
  double Resident = 0; // bytes, at the mark
  double Peak = 0;     // bytes, the peak so far (since the last press with OMBREX_PROBE_PEAK)
};

// What one whole process did: from its start to its end as the parent saw it,
// its peak resident size, its exit status and the probe's marks.
struct THostRun {
  double Seconds = 0;
  double PeakBytes = 0;
  int Status = -1;
  double Started = 0;
  std::vector<TMark> Marks;

  // The first mark of Kind and Name (empty: any name) at or after From.
  const TMark *Find(const std::string &Kind, const std::string &Name = {}, double From = 0) const {
    for (const TMark &M : Marks)
      if (M.At >= From && M.Kind == Kind && (Name.empty() || M.Name == Name))
        return &M;
    return nullptr;
  }
  const TMark &Need(const std::string &Kind, const std::string &Name = {}, double From = 0) const {
    if (const TMark *M = Find(Kind, Name, From))
      return *M;
    throw std::runtime_error("the run has no mark " + Kind + " " + Name);
  }
  // From the first mark A to the first mark B after it, in seconds.
  double Between(const std::pair<std::string, std::string> &A,
                 const std::pair<std::string, std::string> &B) const {
    const TMark &From = Need(A.first, A.second);
    return Need(B.first, B.second, From.At).At - From.At;
  }
};

// Runs Argv with Env added to this process's environment, its output to
// /dev/null (or to Output), and waits for it.
inline THostRun RunProcess(const std::vector<std::string> &Argv, const std::vector<std::string> &Env = {},
                           const std::string &Output = "/dev/null") {
  std::vector<std::string> Vars;
  for (char **E = environ; *E; ++E)
    Vars.emplace_back(*E);
  Vars.insert(Vars.end(), Env.begin(), Env.end());
  std::vector<char *> EnvP, ArgvP;
  for (std::string &V : Vars)
    EnvP.push_back(V.data());
  EnvP.push_back(nullptr);
  std::vector<std::string> Args = Argv;
  for (std::string &A : Args)
    ArgvP.push_back(A.data());
  ArgvP.push_back(nullptr);
  posix_spawn_file_actions_t Actions;
  posix_spawn_file_actions_init(&Actions);
  posix_spawn_file_actions_addopen(&Actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&Actions, 1, Output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&Actions, 1, 2);
  THostRun Run;
  Run.Started = MonotonicSeconds();
  pid_t Pid = 0;
  const int Spawned = posix_spawn(&Pid, ArgvP[0], &Actions, nullptr, ArgvP.data(), EnvP.data());
  posix_spawn_file_actions_destroy(&Actions);
  if (Spawned != 0)
    throw std::runtime_error("cannot start " + Argv[0]);
  int Status = 0;
  rusage Usage{};
  if (wait4(Pid, &Status, 0, &Usage) != Pid)
    throw std::runtime_error("lost " + Argv[0]);
  Run.Seconds = MonotonicSeconds() - Run.Started;
  Run.PeakBytes = double(Usage.ru_maxrss) * 1024;
  Run.Status = WIFEXITED(Status) ? WEXITSTATUS(Status) : 128 + WTERMSIG(Status);
  return Run;
}

inline std::vector<TMark> ReadMarks(const fs::path &File) {
  std::vector<TMark> Marks;
  std::ifstream In(File);
  std::string Line;
  while (std::getline(In, Line)) {
    std::istringstream Fields(Line);
    TMark M;
    std::string Ns, Resident, Peak;
    if (!std::getline(Fields, M.Kind, '\t') || !std::getline(Fields, M.Name, '\t') ||
        !std::getline(Fields, Ns, '\t') || !std::getline(Fields, Resident, '\t') ||
        !std::getline(Fields, Peak))
      continue;
    M.At = double(std::stoll(Ns)) * 1e-9;
    M.Resident = std::stod(Resident);
    M.Peak = std::stod(Peak);
    Marks.push_back(M);
  }
  return Marks;
}

inline void WriteText(const fs::path &File, const std::string &Text) {
  std::ofstream Out(File, std::ios::binary | std::ios::trunc);
  Out << Text;
  if (!Out)
    throw std::runtime_error("cannot write " + File.string());
}

// Script lines that open the Tool Services dialog, list the project's units
// and open the Module Interface dialog of the unit on line Line (0: the
// project's own module) on its Inspect page.
inline std::string ToModuleDialog(int Line) {
  return "menu \"Help|&Ombrex...\"\n"
         "form \"Tool Services\"\n"
         "page \"Inspect\"\n"
         "click EnumProjectUnits\n"
         "double rEnumProjectUnits " +
         std::to_string(Line) +
         "\n"
         "page \"Inspect\"\n";
}

// From there, the Resource File dialog and its first entry's dialog.
inline std::string ToFirstEntry() {
  return ToModuleDialog(0) + "click GetProjectResource\n"
                             "form \"Resource File\"\n"
                             "set eGetEntry \"0\"\n"
                             "click btnGetEntry\n";
}

// The installed host, its bundled add-in and the probe, with a scratch folder
// of its own (removed with it) for scripts, marks and the host's configuration.
class THost {
public:
  THost() {
    const char *Prefix = std::getenv("OMBREX_BENCH_PREFIX");
    const fs::path Root = Prefix && *Prefix ? fs::path(Prefix) : fs::path(OMBREX_BUILD_PREFIX);
    Ide = Root / OMBREX_PREFIX_TO_PROGRAM;
    AddIn = Root / OMBREX_PREFIX_TO_ADDIN;
    Probe = OMBREX_PROBE_PATH;
    Scratch = fs::temp_directory_path() / ("ombrex-bench-host-" + std::to_string(::getpid()));
    fs::create_directories(Scratch / "config");
  }
  ~THost() {
    std::error_code Ec;
    fs::remove_all(Scratch, Ec);
  }
  THost(const THost &) = delete;
  THost &operator=(const THost &) = delete;

  // The host started on Project, playing Script (its text), with the add-in
  // and the probe loaded; Watch names the controls whose paints and keys are
  // marked. Throws when the host does not end the script with status 0.
  THostRun Play(const std::string &Script, const fs::path &Project,
                const std::vector<std::string> &Watch = {}, std::vector<std::string> Env = {}) const {
    const fs::path ScriptFile = Scratch / "play.ombx", MarkFile = Scratch / "marks.tsv",
                   Output = Scratch / "output.txt";
    WriteText(ScriptFile, Script);
    fs::remove(MarkFile);
    std::string Names;
    for (const std::string &W : Watch)
      Names += (Names.empty() ? "" : ",") + W;
    Env.push_back("OMBREX_PROBE=" + MarkFile.string());
    Env.push_back("OMBREX_PROBE_WATCH=" + Names);
    Env.push_back("OMBREX_IDE_CONFIG=" + (Scratch / "config").string());
    Env.push_back("QT_QPA_PLATFORM=offscreen");
    THostRun Run = RunProcess({Ide.string(), "--package", AddIn.string(), "--package", Probe.string(),
                               "--script", ScriptFile.string(), Project.string()},
                              Env, Output.string());
    Run.Marks = ReadMarks(MarkFile);
    if (Run.Status != 0) {
      std::ifstream In(Output);
      std::stringstream Said;
      Said << In.rdbuf();
      throw std::runtime_error("the host failed the script (status " + std::to_string(Run.Status) + "):\n" +
                               Said.str());
    }
    return Run;
  }

  // The host as a user starts it from a script that only leaves: no probe, no
  // package but the bundled one.
  THostRun StartAndLeave(const fs::path &Project, const std::string &Script = "form \"IDE*\"\n") const {
    const fs::path ScriptFile = Scratch / "leave.ombx";
    WriteText(ScriptFile, Script);
    THostRun Run =
        RunProcess({Ide.string(), "--script", ScriptFile.string(), Project.string()},
                   {"OMBREX_IDE_CONFIG=" + (Scratch / "config").string(), "QT_QPA_PLATFORM=offscreen"});
    if (Run.Status != 0)
      throw std::runtime_error("the host did not start and leave " + Project.string());
    return Run;
  }

  fs::path Ide, AddIn, Probe, Scratch;
};

} // namespace bench
