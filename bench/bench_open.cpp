// Opening a large project: the host started on projects of 1,000 to 30,000
// units, each run a whole process (start, open, a one-line script, exit),
// against the same start on a project of 3 units.
#include "bench_project.h"
#include "bench_table.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

int main() {
  // One table whatever the arguments: --table is what scripts/bench passes.
  const fs::path Root = fs::temp_directory_path() / ("bench-open-" + std::to_string(::getpid()));
  fs::create_directories(Root / "config");
  bench::WriteFile(Root / "check.ombx", "form \"IDE*\"\n");
  const std::string Env = "QT_QPA_PLATFORM=offscreen OMBREX_IDE_CONFIG='" + (Root / "config").string() + "' ";
  const auto Start = [&](const fs::path &Project) {
    return [Command = Env + OMBREX_IDE_PATH + " --script '" + (Root / "check.ombx").string() + "' '" +
                      Project.string() + "' >/dev/null 2>&1"] {
      if (std::system(Command.c_str()) != 0)
        std::fprintf(stderr, "bench_open: %s failed\n", Command.c_str());
    };
  };
  const fs::path Small = bench::MakeProject(Root, 3);
  for (int Units : {1000, 10000, 30000}) {
    const fs::path Large = bench::MakeProject(Root, Units);
    // A whole process's time varies by tens of percent on a shared machine:
    // many rounds, so that the minimum is the process undisturbed.
    const std::vector<bench::TTiming> T = bench::Interleaved({Start(Small), Start(Large)}, 21);
    // The goal is set up to 10,000 units. At 30,000 the folder holds 60,000
    // names, and listing them is itself about half the 3-unit start (see
    // bench_projectload's anchor).
    bench::Row("open a project and leave", std::to_string(Units) + " units", T[1], "the 3-unit project", T[0],
               1e3, "ms", Units <= 10000 ? "<= 1.3" : "-");
  }
  fs::remove_all(Root);
  return 0;
}
