// Starting the IDE on the example project and leaving it, as a whole process
// of the installed host, against a bare Qt 6 program that shows one main
// window and leaves (bare_mainwindow.cpp), started the same way in the same
// rounds: time from the start to the end of the process, and its peak memory.
#include "bench_table.h"
#include "host_run.h"

#include <cstdio>
#include <string>
#include <vector>

int main() {
  bench::THost Host;
  const bench::fs::path Project = Host.Scratch / "examples";
  bench::fs::copy(OMBREX_EXAMPLES_DIR, Project, bench::fs::copy_options::recursive);
  const std::vector<std::string> Bare = {OMBREX_BARE_PATH};
  const std::vector<std::string> Offscreen = {"QT_QPA_PLATFORM=offscreen"};
  bench::TSamples Ours, Anchor, OursPeak, AnchorPeak;
  // Whole processes vary by tens of percent on a shared machine: many rounds,
  // so that the minimum is the undisturbed run.
  for (int Round = 0; Round < 21; ++Round) {
    const bench::THostRun B = bench::RunProcess(Bare, Offscreen);
    if (B.Status != 0)
      throw std::runtime_error("the bare program failed");
    const bench::THostRun I = Host.StartAndLeave(Project);
    Anchor.Values.push_back(B.Seconds);
    AnchorPeak.Values.push_back(B.PeakBytes);
    Ours.Values.push_back(I.Seconds);
    OursPeak.Values.push_back(I.PeakBytes);
  }
  const auto Timing = [](const bench::TSamples &S) { return bench::TTiming{S.Min(), S.Median()}; };
  bench::Row("start on the example project and leave", "examples/", Timing(Ours), "a bare Qt main window",
             Timing(Anchor), 1e3, "ms", "<= 1.3");
  bench::Row("start: peak memory", "examples/", Timing(OursPeak), "a bare Qt main window", Timing(AnchorPeak),
             1.0 / (1 << 20), "MiB", "<= 1.3");
  return 0;
}
