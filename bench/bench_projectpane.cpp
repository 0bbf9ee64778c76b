// The project pane on projects of 1,000 to 30,000 units, offscreen: made over
// the open project, painted for the first time and closed; and rebuilt when the
// project changes, then painted again. Each against the same on a project of 3
// units and on one of 100, in the same run. In this process, apart from the
// host, with no goals: bench_open times the open, pane and all, in the host.
#include "bench_project.h"
#include "bench_table.h"
#include "ide_model.h"
#include "ide_projectpane.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// What a person sees first: the pane at its usual size, painted once.
void Paint(ide::TProjectPane &Pane) {
  const QPixmap Picture = Pane.grab();
  if (Picture.isNull())
    std::fprintf(stderr, "bench_projectpane: nothing painted\n");
}

std::unique_ptr<ide::TIdeModel> Open(const fs::path &Project) {
  auto Model = std::make_unique<ide::TIdeModel>();
  if (!Model->OpenProject(Project.string(), false)) {
    std::fprintf(stderr, "bench_projectpane: cannot open %s\n", Project.c_str());
    std::exit(1);
  }
  return Model;
}

// One project with a pane of its own that stays, for the rebuilds.
struct TSubject {
  std::unique_ptr<ide::TIdeModel> Model;
  std::unique_ptr<ide::TProjectPane> Pane;
  TSubject(const fs::path &Root, int Units)
      : Model(Open(bench::MakeProject(Root, Units))), Pane(std::make_unique<ide::TProjectPane>(*Model)) {
    Pane->resize(220, 600);
  }
  // A pane made over the open project, painted once and closed.
  std::function<void()> Made() const {
    return [M = Model.get()] {
      ide::TProjectPane Fresh(*M);
      Fresh.resize(220, 600);
      Paint(Fresh);
    };
  }
  // The project changes: the pane is rebuilt and painted again.
  std::function<void()> Rebuilt() const {
    return [M = Model.get(), P = Pane.get()] {
      emit M->ProjectChanged();
      Paint(*P);
    };
  }
};

} // namespace

int main(int Argc, char **Argv) {
  // One table whatever the arguments: --table is what scripts/bench passes.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  const fs::path Root = fs::temp_directory_path() / ("bench-projectpane-" + std::to_string(::getpid()));
  fs::create_directories(Root / "config");
  qputenv("OMBREX_IDE_CONFIG", (Root / "config").string().c_str());
  QApplication App(Argc, Argv);

  // Against a project that fits in the pane, and against one that just
  // overflows it: the second shows the cost of a unit more, without the
  // scroll bar's, which every project that does not fit pays once.
  const TSubject Small(Root, 3), Full(Root, 100);
  bench::Interleaved({Small.Made(), Full.Made(), Small.Rebuilt(), Full.Rebuilt()}, 3);
  for (int Units : {1000, 10000, 30000}) {
    const TSubject Large(Root, Units);
    const std::vector<bench::TTiming> T = bench::Interleaved(
        {Small.Made(), Full.Made(), Large.Made(), Small.Rebuilt(), Full.Rebuilt(), Large.Rebuilt()}, 11);
    const std::string Size = std::to_string(Units) + " units";
    // The 3-unit pane shows a few rows and no scroll bar: what it costs less
    // is what is on show, so these rows inform and hold no goal.
    bench::Row("project pane: made, painted, closed, apart from the host", Size, T[2], "the 3-unit project",
               T[0], 1e3, "ms", "-");
    bench::Row("project pane: rebuilt and repainted, apart from the host", Size, T[5], "the 3-unit project",
               T[3], 1e3, "ms", "-");
    bench::Row("project pane: made, painted, closed, apart from the host", Size, T[2], "a 100-unit project",
               T[1], 1e3, "ms", "-");
    bench::Row("project pane: rebuilt and repainted, apart from the host", Size, T[5], "a 100-unit project",
               T[4], 1e3, "ms", "-");
  }
  fs::remove_all(Root);
  return 0;
}
