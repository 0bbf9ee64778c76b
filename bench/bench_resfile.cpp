// A supplement, apart from the host (bench_resources times the same steps in
// the real host, with the goals): loading and saving project resource files
// through the host's units in this process, each beside the
// plain file operation on the same bytes in the same run, interleaved:
//   load        TProjectResources::Open against reading the file into memory;
//   project     GetProjectResource through the API on a freshly opened project
//               (what opening the Resource File dialog costs) against the same read;
//   peak        the memory a fresh process adds while loading, against the file's size;
//   save        Save after a few header values changed, against writing the same
//               bytes and flushing them to the disk, as a save does.
// With --table it prints one ROW line per measure and size; otherwise the same
// figures as a readable table.
#include "bench_resfiles.h"
#include "bench_table.h"
#include "ide_model.h"
#include "ide_resintf.h"
#include "ide_services.h"
#include "vcl_resformat.h"

#include <QCoreApplication>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

struct TSize {
  const char *Name;
  int Entries;
  std::size_t DataSize;
  int Repeats;
};

const TSize Sizes[] = {
    {"10000x2KB", 10000, 2000, 15},
    {"100000x2KB", 100000, 2000, 5},
    {"100000x16B", 100000, 16, 15},
    {"1000000x16B", 1000000, 16, 5},
};

void WriteSample(const std::string &Path, const TSize &S) {
  bench::WriteSampleResFile(Path, S.Entries, S.DataSize);
}

double Seconds(Clock::time_point Since) {
  return std::chrono::duration<double>(Clock::now() - Since).count();
}

std::string PlainRead(const std::string &Path) {
  const int Fd = ::open(Path.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat St {};
  ::fstat(Fd, &St);
  std::string Bytes(std::size_t(St.st_size), '\0');
  std::size_t Done = 0;
  while (Done < Bytes.size()) {
    const ssize_t N = ::read(Fd, Bytes.data() + Done, Bytes.size() - Done);
    if (N <= 0)
      break;
    Done += std::size_t(N);
  }
  ::close(Fd);
  return Bytes;
}

// As durable as a save: written, flushed to the disk, closed.
void PlainWrite(const std::string &Path, const std::string &Bytes) {
  const int Fd = ::open(Path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  std::size_t Done = 0;
  while (Done < Bytes.size()) {
    const ssize_t N = ::write(Fd, Bytes.data() + Done, Bytes.size() - Done);
    if (N <= 0)
      break;
    Done += std::size_t(N);
  }
  ::fsync(Fd);
  ::close(Fd);
}

std::unique_ptr<ide::TProjectResources> Load(const std::string &Path) {
  std::string Error;
  auto Res = ide::TProjectResources::Open(Path, Error);
  if (!Res)
    throw std::runtime_error(Error);
  return Res;
}

using TSeries = bench::TSamples;

struct TRow {
  std::string Measure, Size;
  TSeries Ours, Anchor;
  std::string AnchorName, Unit, Goal;
  double Scale; // from the figures to the unit shown
};

std::string Figure(const TSeries &S, double Scale, const std::string &Unit) {
  char Buf[96];
  std::snprintf(Buf, sizeof Buf, "%.3g %s (%.3g %s)", S.Min() * Scale, Unit.c_str(), S.Median() * Scale,
                Unit.c_str());
  return Buf;
}

void Print(const TRow &R, bool Table) {
  const double Ratio = R.Ours.Min() / R.Anchor.Min();
  const std::string Ours = Figure(R.Ours, R.Scale, R.Unit), Anchor = Figure(R.Anchor, R.Scale, R.Unit);
  if (Table)
    bench::PrintRow(R.Measure, R.Size, Ours, R.AnchorName, Anchor, Ratio, R.Goal);
  else
    std::printf("%-8s %-12s %-26s %-18s %-26s %6.2f  %s\n", R.Measure.c_str(), R.Size.c_str(), Ours.c_str(),
                R.AnchorName.c_str(), Anchor.c_str(), Ratio, R.Goal.c_str());
  std::fflush(stdout);
}

// Kilobytes of a /proc/self/status line.
double StatusKb(const char *Key) {
  std::ifstream In("/proc/self/status");
  std::string Line;
  while (std::getline(In, Line))
    if (Line.rfind(Key, 0) == 0)
      return std::stod(Line.substr(std::strlen(Key)));
  return 0;
}

// Run as a child: what loading adds to this fresh process's peak, in bytes.
int PeakChild(const std::string &Path) {
  const double Before = StatusKb("VmHWM:");
  auto Res = Load(Path);
  std::printf("%.0f\n", (StatusKb("VmHWM:") - Before) * 1024);
  return 0;
}

double PeakOf(const std::string &Self, const std::string &Path) {
  const std::string Cmd = "'" + Self + "' --peak '" + Path + "'";
  std::FILE *P = ::popen(Cmd.c_str(), "r");
  double Bytes = 0;
  if (!P || std::fscanf(P, "%lf", &Bytes) != 1)
    throw std::runtime_error("no peak from " + Cmd);
  ::pclose(P);
  return Bytes;
}

// A project folder whose resource file is the sample.
std::string SampleProject(const fs::path &Dir, const std::string &Res) {
  fs::create_directories(Dir);
  std::ofstream(Dir / "Project1.cpp")
      << "#include <vcl.h>\n#pragma hdrstop\nUSERES(\"Project1.res\");\n"
         "WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)\n{\n  return 0;\n}\n";
  fs::copy_file(Res, Dir / "Project1.res", fs::copy_options::overwrite_existing);
  return (Dir / "Project1.cpp").string();
}

// GetProjectResource on a project opened afresh, as the Resource File dialog's
// openers call it; the project's opening itself is not counted.
double ProjectResourceSeconds(const std::string &Main) {
  ide::TIdeModel Model;
  if (!Model.OpenProject(Main, false))
    throw std::runtime_error("cannot open " + Main);
  ide::THostServices Services(Model);
  ota::TIModuleInterface *M = Services.GetModuleInterface(Main);
  if (!M)
    throw std::runtime_error("no module for " + Main);
  const auto T = Clock::now();
  ota::TIResourceFile *File = M->GetProjectResource();
  const double S = Seconds(T);
  if (!File)
    throw std::runtime_error("no resources for " + Main);
  File->Release();
  M->Release();
  return S;
}

void Measure(const std::string &Self, const TSize &S, bool Table) {
  const fs::path Dir = fs::temp_directory_path() / ("ombrex-bench-res-" + std::to_string(::getpid()));
  fs::create_directories(Dir);
  const std::string Path = (Dir / "sample.res").string(), Copy = (Dir / "copy.res").string(),
                    Plain = (Dir / "plain.res").string();
  WriteSample(Path, S);
  const std::string Main = SampleProject(Dir / "project", Path);
  const double FileSize = double(fs::file_size(Path));

  TRow LoadRow{"load, apart from the host", S.Name, {}, {}, "plain read", "ms", "-", 1e3};
  TRow ProjectRow{"project, apart from the host", S.Name, {}, {}, "plain read", "ms", "-", 1e3};
  TRow PeakRow{"peak, apart from the host", S.Name, {}, {}, "file size", "MB", "-", 1e-6};
  TRow SaveRow{"save, apart from the host", S.Name, {}, {}, "plain write+fsync", "ms", "-", 1e3};
  // Warm the page cache for both sides alike.
  PlainRead(Path);
  for (int I = 0; I < S.Repeats; ++I) {
    // The plain read's bytes go before the load, so that both start from
    // the same free memory; a block still held would make the load's the
    // one that comes fresh from the system.
    auto T = Clock::now();
    std::string Bytes = PlainRead(Path);
    LoadRow.Anchor.Values.push_back(Seconds(T));
    ProjectRow.Anchor.Values.push_back(LoadRow.Anchor.Values.back());
    if (Bytes.empty())
      throw std::runtime_error("nothing read from " + Path);
    std::string().swap(Bytes);
    T = Clock::now();
    auto Res = Load(Path);
    LoadRow.Ours.Values.push_back(Seconds(T));
    Res.reset();
    ProjectRow.Ours.Values.push_back(ProjectResourceSeconds(Main));
  }
  for (int I = 0; I < 3; ++I) {
    PeakRow.Ours.Values.push_back(PeakOf(Self, Path));
    PeakRow.Anchor.Values.push_back(FileSize);
  }
  {
    const std::string Bytes = PlainRead(Path);
    PlainWrite(Copy, Bytes);
    auto Res = Load(Copy);
    ota::TIResourceFile *File = ide::NewResourceFileInterface(*Res);
    std::int32_t Version = 0;
    for (int I = 0; I < S.Repeats; ++I) {
      auto T = Clock::now();
      PlainWrite(Plain, Bytes);
      SaveRow.Anchor.Values.push_back(Seconds(T));
      // A few entries changed, spread over the file.
      ++Version;
      for (int K = 1; K <= 3; ++K) {
        ota::TIResourceEntry *E = File->GetEntry(S.Entries * K / 4);
        E->SetHeaderValue(ota::hvVersion, Version);
        E->Release();
      }
      std::string Error;
      T = Clock::now();
      if (!Res->Save(Error))
        throw std::runtime_error(Error);
      SaveRow.Ours.Values.push_back(Seconds(T));
    }
    File->Release();
  }
  for (const TRow *R : {&LoadRow, &ProjectRow, &PeakRow, &SaveRow})
    Print(*R, Table);
  std::error_code EC;
  fs::remove_all(Dir, EC);
}

} // namespace

int main(int Argc, char **Argv) {
  if (Argc == 3 && std::string(Argv[1]) == "--peak")
    return PeakChild(Argv[2]);
  QCoreApplication App(Argc, Argv);
  const bool Table = Argc == 2 && std::string(Argv[1]) == "--table";
  const std::string Self = fs::read_symlink("/proc/self/exe").string();
  if (!Table)
    std::printf("%-8s %-12s %-26s %-18s %-26s %6s  %s\n", "measure", "size", "ours min (median)", "anchor",
                "anchor min (median)", "ratio", "goal");
  try {
    for (const TSize &S : Sizes)
      Measure(Self, S, Table);
  } catch (const std::exception &E) {
    std::fprintf(stderr, "bench_resfile: %s\n", E.what());
    return 1;
  }
  return 0;
}
