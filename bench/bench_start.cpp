// Starting the IDE and leaving it, as a whole process of the installed host,
// on the example project and on projects of 30 and 300 units, against a bare
// Qt 6 program that shows one main window and leaves (bare_mainwindow.cpp),
// started the same way in the same rounds: time from the start to the end of
// the process, and its peak memory. Every size is held against the same
// runs of the bare program.
#include "bench_project.h"
#include "bench_table.h"
#include "host_run.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

struct TSize {
  std::string Name;
  bench::fs::path Project;
  bench::TSamples Time, Peak;
};

} // namespace

int main() {
  bench::THost Host;
  const bench::fs::path Examples = Host.Scratch / "examples";
  bench::fs::copy(OMBREX_EXAMPLES_DIR, Examples, bench::fs::copy_options::recursive);
  std::vector<TSize> Sizes = {{"examples/", Examples, {}, {}},
                              {"30 units", bench::MakeProject(Host.Scratch, 30), {}, {}},
                              {"300 units", bench::MakeProject(Host.Scratch, 300), {}, {}}};
  const std::vector<std::string> Bare = {OMBREX_BARE_PATH};
  const std::vector<std::string> Offscreen = {"QT_QPA_PLATFORM=offscreen"};
  bench::TSamples Anchor, AnchorPeak;
  // Whole processes vary by tens of percent on a shared machine: many rounds,
  // so that the minimum is the undisturbed run.
  for (int Round = 0; Round < 21; ++Round) {
    const bench::THostRun B = bench::RunProcess(Bare, Offscreen);
    if (B.Status != 0)
      throw std::runtime_error("the bare program failed");
    Anchor.Values.push_back(B.Seconds);
    AnchorPeak.Values.push_back(B.PeakBytes);
    for (TSize &S : Sizes) {
      const bench::THostRun I = Host.StartAndLeave(S.Project);
      S.Time.Values.push_back(I.Seconds);
      S.Peak.Values.push_back(I.PeakBytes);
    }
  }
  const auto Timing = [](const bench::TSamples &S) { return bench::TTiming{S.Min(), S.Median()}; };
  for (const TSize &S : Sizes) {
    bench::Row("start on the project and leave", S.Name, Timing(S.Time), "a bare Qt main window",
               Timing(Anchor), 1e3, "ms", "<= 1.3");
    bench::Row("start: peak memory", S.Name, Timing(S.Peak), "a bare Qt main window", Timing(AnchorPeak),
               1.0 / (1 << 20), "MiB", "<= 1.3");
  }
  return 0;
}
