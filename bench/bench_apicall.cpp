// What an add-in pays for a call into the API in the real host: the installed
// host started on a 100-unit project in 1, 10 and 100 editor tabs (its main
// source and the units' sources its desktop opens), with the API trace
// recording, with it off (the API Trace window's Record calls box), and
// recording into a trace file, with the package apicall/ide_apicall.cpp
// loaded alone. Its expert calls GetUnitCount through the services object it
// was given, in a tight loop, against a plain virtual call of its own, round
// by round; the runs take turns over the sizes and the trace's settings.
// Goals: at most 50 ns above the plain call with the trace off, whatever the
// number of tabs, and at most 100 ns with it on. A trace file holds every
// line, so a call then waits for the file's writer when it falls behind: that
// row has no goal. A call that hands out an interface (GetMainMenu and its
// Release, with the trace off) makes and frees objects and names their
// package in the ledger: its row says what that costs, without a goal.
#include "bench_project.h"
#include "bench_table.h"
#include "host_run.h"

#include <cstdio>
#include <fstream>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// A project of Units units in Tabs editor tabs: its main source, which is
// always open, and the first Tabs - 1 units' sources, which its desktop opens.
bench::fs::path ProjectInTabs(const bench::fs::path &Root, int Units, int Tabs) {
  const bench::fs::path Dir = bench::MakeProject(Root / ("t" + std::to_string(Tabs)), Units);
  std::string Desktop = "[Desktop]\n";
  for (int Unit = 1; Unit < Tabs; ++Unit)
    Desktop += "File=Unit" + std::to_string(Unit) + ".cpp\n";
  bench::WriteFile(Dir / "Project1.dsk", Desktop);
  return Dir;
}

// How the host's trace is set for a run, and the goal of its rows.
struct TTraceSetting {
  const char *Measure;
  bool Recording; // the API Trace window's Record calls box
  bool ToFile;    // --trace FILE: every line written, none lost
  double GoalNs;  // what a call may cost above the anchor; 0: no goal
};

const TTraceSetting Settings[] = {
    {"add-in's API call, trace off: GetUnitCount", false, false, 50},
    {"add-in's API call, trace on: GetUnitCount", true, false, 100},
    {"add-in's API call, trace on and written to a file: GetUnitCount", true, true, 0},
};

// The script: the trace's recording set as asked, then the timing expert.
std::string Script(const TTraceSetting &Setting) {
  return std::string("menu \"View|API &Trace\"\n"
                     "window \"API Trace\"\n"
                     "check TraceRecord ") +
         (Setting.Recording ? "on" : "off") +
         "\n"
         "window\n"
         "menu \"Help|&Time API Calls\"\n";
}

struct TCallTimes {
  std::vector<double> Anchor, Api, Handout;
};

// One whole run of the host; each of its rounds adds a sample to Times.
void RunOnce(const bench::THost &Host, const bench::fs::path &Package, const bench::fs::path &Project,
             int Tabs, const TTraceSetting &Setting, TCallTimes &Times) {
  const bench::fs::path ScriptFile = Host.Scratch / "apicall.ombx", Out = Host.Scratch / "apicall.tsv",
                        Said = Host.Scratch / "apicall-output.txt",
                        Trace = Host.Scratch / "apicall-trace.txt";
  bench::WriteText(ScriptFile, Script(Setting));
  bench::fs::remove(Out);
  std::vector<std::string> Argv = {Host.Ide.string(), "--package", Package.string(), "--script",
                                   ScriptFile.string()};
  if (Setting.ToFile)
    Argv.insert(Argv.end(), {"--trace", Trace.string()});
  Argv.push_back(Project.string());
  const bench::THostRun Run = bench::RunProcess(Argv,
                                                {"OMBREX_APICALL=" + Out.string(),
                                                 "OMBREX_IDE_CONFIG=" + (Host.Scratch / "config").string(),
                                                 "QT_QPA_PLATFORM=offscreen"},
                                                Said.string());
  if (Run.Status != 0) {
    std::ifstream In(Said);
    throw std::runtime_error("the host failed the script (status " + std::to_string(Run.Status) + "):\n" +
                             std::string(std::istreambuf_iterator<char>(In), {}));
  }
  std::ifstream In(Out);
  std::string Kind;
  double Shown = -1;
  if (!(In >> Kind >> Shown) || Kind != "tabs")
    throw std::runtime_error("the timing package wrote nothing to " + Out.string());
  if (int(Shown) != Tabs)
    throw std::runtime_error("the host showed " + std::to_string(int(Shown)) + " sources in tabs, not " +
                             std::to_string(Tabs));
  for (double Ns = 0; In >> Kind >> Ns;)
    (Kind == "anchor" ? Times.Anchor : Kind == "handout" ? Times.Handout : Times.Api).push_back(Ns * 1e-9);
  if (Times.Anchor.empty() || Times.Api.size() != Times.Anchor.size() ||
      Times.Handout.size() != Times.Anchor.size())
    throw std::runtime_error("the timing package's rounds in " + Out.string() + " are not whole");
  bench::fs::remove(Trace);
}

} // namespace

int main() {
  bench::THost Host;
  const bench::fs::path Package = OMBREX_APICALL_PATH;
  const int Units = 100;
  const std::vector<int> Tabs = {1, 10, 100};
  std::vector<bench::fs::path> Projects;
  for (const int Count : Tabs)
    Projects.push_back(ProjectInTabs(Host.Scratch, Units, Count));
  // By the trace's setting, then the number of tabs.
  std::map<std::pair<std::size_t, std::size_t>, TCallTimes> Times;
  for (int Round = 0; Round < 5; ++Round)
    for (std::size_t Setting = 0; Setting < std::size(Settings); ++Setting)
      for (std::size_t Size = 0; Size < Tabs.size(); ++Size)
        RunOnce(Host, Package, Projects[Size], Tabs[Size], Settings[Setting], Times[{Setting, Size}]);
  const auto Timing = [](const std::vector<double> &Samples) {
    return bench::TTiming{bench::Summary(Samples).Min, bench::Summary(Samples).Median};
  };
  for (std::size_t Setting = 0; Setting < std::size(Settings); ++Setting)
    for (std::size_t Size = 0; Size < Tabs.size(); ++Size) {
      const TCallTimes &T = Times[{Setting, Size}];
      const bench::TTiming Ours = Timing(T.Api), Anchor = Timing(T.Anchor);
      // The goal is an allowance above the anchor, written as the ratio it allows.
      const double AllowanceNs = Settings[Setting].GoalNs;
      char Goal[64] = "-";
      if (AllowanceNs > 0)
        std::snprintf(Goal, sizeof Goal, "<= %.2f (+%.0f ns)",
                      (Anchor.Min * 1e9 + AllowanceNs) / (Anchor.Min * 1e9), AllowanceNs);
      const std::string InTabs = std::to_string(Tabs[Size]) + (Tabs[Size] == 1 ? " tab" : " tabs");
      bench::Row(Settings[Setting].Measure, InTabs, Ours, "a plain virtual call in the add-in", Anchor, 1e9,
                 "ns", Goal);
      if (!Settings[Setting].Recording)
        bench::Row("add-in's API call handing out an interface, trace off: GetMainMenu and its Release",
                   InTabs, Timing(T.Handout), "a plain virtual call in the add-in", Anchor, 1e9, "ns", "-");
    }
  return 0;
}
