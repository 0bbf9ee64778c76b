// Opening a project whose desktop brings back 30, 100 and 300 files, as whole
// runs of the installed host, against the same project with one file on its
// desktop, in the same rounds. Two figures of each run: from the process's
// start to the end of the main window's first whole paint, its tabs in it
// (what the user waits for), and from the start to the process's end, which
// closes every tab again.
#include "bench_project.h"
#include "bench_table.h"
#include "host_run.h"

#include <string>
#include <vector>

namespace {

// A project of Units units whose desktop opens the first Open sources.
bench::fs::path ProjectWithDesktop(const bench::fs::path &Root, int Units, int Open) {
  const bench::fs::path Dir = bench::MakeProject(Root / ("d" + std::to_string(Open)), Units);
  std::string Desktop = "[Desktop]\n";
  for (int I = 1; I <= Open; ++I)
    Desktop += "File=Unit" + std::to_string(I) + ".cpp\n";
  Desktop += "Front=Unit1.cpp\n";
  bench::WriteFile(Dir / "Project1.dsk", Desktop);
  return Dir;
}

struct TDesktopRun {
  double Painted = 0, Whole = 0;
};

TDesktopRun OpenAndLeave(const bench::THost &Host, const bench::fs::path &Project) {
  const bench::THostRun Run = Host.Play("form \"IDE*\"\n", Project, {"AppBuilder"});
  const double Painted = Run.Need("window-paint-end", "AppBuilder").At - Run.Started;
  return {Painted, Run.Seconds};
}

} // namespace

int main() {
  bench::THost Host;
  const int Units = 300;
  const std::vector<int> Sizes = {30, 100, 300};
  const bench::fs::path One = ProjectWithDesktop(Host.Scratch, Units, 1);
  std::vector<bench::fs::path> Projects;
  for (const int Open : Sizes)
    Projects.push_back(ProjectWithDesktop(Host.Scratch, Units, Open));
  bench::TSamples AnchorPainted, AnchorWhole;
  std::vector<bench::TSamples> Painted(Sizes.size()), Whole(Sizes.size());
  // Whole processes vary by tens of percent on a shared machine: many
  // rounds, so that the minimum is an undisturbed run.
  for (int Round = 0; Round < 15; ++Round) {
    const TDesktopRun Anchor = OpenAndLeave(Host, One);
    AnchorPainted.Values.push_back(Anchor.Painted);
    AnchorWhole.Values.push_back(Anchor.Whole);
    for (std::size_t I = 0; I < Sizes.size(); ++I) {
      const TDesktopRun Run = OpenAndLeave(Host, Projects[I]);
      Painted[I].Values.push_back(Run.Painted);
      Whole[I].Values.push_back(Run.Whole);
    }
  }
  const auto Timing = [](const bench::TSamples &S) { return bench::TTiming{S.Min(), S.Median()}; };
  for (std::size_t I = 0; I < Sizes.size(); ++I)
    bench::Row("open a project whose desktop opens N files, to the window painted with its tabs",
               std::to_string(Sizes[I]) + " files", Timing(Painted[I]), "the same project, 1 file open",
               Timing(AnchorPainted), 1e3, "ms", "<= 1.5");
  for (std::size_t I = 0; I < Sizes.size(); ++I)
    bench::Row("open a project whose desktop opens N files, and leave", std::to_string(Sizes[I]) + " files",
               Timing(Whole[I]), "the same project, 1 file open", Timing(AnchorWhole), 1e3, "ms", "<= 1.5");
  return 0;
}
