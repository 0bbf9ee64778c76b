// Opening and closing a project in the host's model, without its windows: the
// folder read, the main source read and parsed, the save leftovers looked for,
// the main source opened, then everything closed again. The anchor is the
// floor of that work: a plain listing of the same folder and a plain read of
// the main source. In this process, apart from the host, with no goal:
// bench_open times the whole open in the real host.
#include "bench_project.h"
#include "bench_table.h"
#include "ide_model.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

volatile long Sink = 0;

void ListAndRead(const fs::path &Dir) {
  long Count = 0;
  if (DIR *D = ::opendir(Dir.c_str())) {
    while (const dirent *E = ::readdir(D))
      Count += E->d_name[0];
    ::closedir(D);
  }
  const int Fd = ::open((Dir / "Project1.cpp").c_str(), O_RDONLY | O_CLOEXEC);
  if (Fd >= 0) {
    static char Chunk[65536];
    for (ssize_t N; (N = ::read(Fd, Chunk, sizeof Chunk)) > 0;)
      Count += N;
    ::close(Fd);
  }
  Sink = Sink + Count;
}

void OpenAndClose(const fs::path &Dir) {
  ide::TIdeModel Model;
  if (!Model.OpenProject(Dir.string(), true) || !Model.CloseProject())
    std::fprintf(stderr, "bench_projectload: %s: %s\n", Dir.c_str(), Model.MessageLines().back().c_str());
}

} // namespace

int main(int Argc, char **Argv) {
  // One table whatever the arguments: --table is what scripts/bench passes.
  QCoreApplication App(Argc, Argv);
  const fs::path Root = fs::temp_directory_path() / ("bench-projectload-" + std::to_string(::getpid()));
  fs::create_directories(Root / "config");
  ::setenv("OMBREX_IDE_CONFIG", (Root / "config").c_str(), 1);
  for (int Units : {1000, 10000, 30000}) {
    const fs::path Dir = bench::MakeProject(Root, Units);
    const std::vector<bench::TTiming> T =
        bench::Interleaved({[&] { ListAndRead(Dir); }, [&] { OpenAndClose(Dir); }}, 15);
    bench::Row("open and close a project (model), apart from the host", std::to_string(Units) + " units",
               T[1], "list the folder, read the main source", T[0], 1e3, "ms", "-");
  }
  fs::remove_all(Root);
  return 0;
}
