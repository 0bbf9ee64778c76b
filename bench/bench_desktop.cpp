// Opening a project whose desktop brings back 30, 100 and 300 files, as whole
// runs of the installed host from its start to its leaving, against the same
// project with one file on its desktop, in the same rounds.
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

} // namespace

int main() {
  bench::THost Host;
  const int Units = 300;
  const std::vector<int> Sizes = {30, 100, 300};
  const bench::fs::path One = ProjectWithDesktop(Host.Scratch, Units, 1);
  std::vector<bench::fs::path> Projects;
  for (const int Open : Sizes)
    Projects.push_back(ProjectWithDesktop(Host.Scratch, Units, Open));
  bench::TSamples Anchor;
  std::vector<bench::TSamples> Ours(Sizes.size());
  for (int Round = 0; Round < 11; ++Round) {
    Anchor.Values.push_back(Host.StartAndLeave(One).Seconds);
    for (std::size_t I = 0; I < Sizes.size(); ++I)
      Ours[I].Values.push_back(Host.StartAndLeave(Projects[I]).Seconds);
  }
  const auto Timing = [](const bench::TSamples &S) { return bench::TTiming{S.Min(), S.Median()}; };
  for (std::size_t I = 0; I < Sizes.size(); ++I)
    bench::Row("open a project whose desktop opens N files, and leave", std::to_string(Sizes[I]) + " files",
               Timing(Ours[I]), "the same project, 1 file open", Timing(Anchor), 1e3, "ms", "<= 1.5");
  return 0;
}
