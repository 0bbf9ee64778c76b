// The project's resource file in the real host, each run a whole process of
// the installed host on fresh memory, at 10,000 and 100,000 entries of 2 KB
// and 100,000 and 1,000,000 entries of 16 bytes, interleaved rounds:
//   - open: on the project module's Module Interface dialog the user clicks
//     GetProjectResource, and the Resource File dialog opens (from the press
//     to the dialog's first whole paint), less the same on a resource file of
//     one entry: what the file's size adds, against reading the file into
//     memory this process has never touched;
//   - peak: the memory that open adds at its peak, less the same on the file
//     of one entry, against the file's size;
//   - save: after a header value of one entry changed, the user clicks Save
//     on the project module with ForceSave ticked (from the press to the
//     click's end: the main source and the resource file each written whole
//     beside the old and renamed over it), less the same on the file of one
//     entry, against writing the resource file's bytes over a file of its
//     size and flushing them to the disk.
#include "bench_resfiles.h"
#include "bench_table.h"
#include "host_run.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>

#include <map>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct TSize {
  const char *Name;
  int Entries;
  std::size_t DataSize;
};

const TSize Sizes[] = {
    {"10000x2KB", 10000, 2000},
    {"100000x2KB", 100000, 2000},
    {"100000x16B", 100000, 16},
    {"1000000x16B", 1000000, 16},
};

constexpr int Rounds = 7;

fs::path MakeProject(const fs::path &Dir, int Entries, std::size_t DataSize) {
  fs::create_directories(Dir);
  bench::WriteText(Dir / "Project1.cpp",
                   "#include <vcl.h>\r\n#pragma hdrstop\r\nUSERES(\"Project1.res\");\r\n"
                   "WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)\r\n{\r\n  return "
                   "0;\r\n}\r\n");
  bench::WriteSampleResFile((Dir / "Project1.res").string(), Entries, DataSize);
  return Dir;
}

// Opens the resources, changes entry 0's version to Version and saves the
// project module.
std::string OpenChangeAndSave(int Version) {
  return bench::ToFirstEntry() +
         "pick cbHeaderValue 3\n"
         "set eSetHeaderValue \"" +
         std::to_string(Version) +
         "\"\n"
         "click btnSetHeaderValue\n"
         "close\n"
         "form \"Resource File\"\n"
         "close\n"
         "page \"General\"\n"
         "check ForceSave on\n"
         "click Save\n"
         "expect rSave \"true\"\n";
}

// The file read whole into memory never touched before, as a plain program
// would.
double TimePlainRead(const fs::path &File) {
  const double Start = bench::MonotonicSeconds();
  const int Fd = ::open(File.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat St {};
  if (Fd < 0 || ::fstat(Fd, &St) != 0)
    throw std::runtime_error("cannot read " + File.string());
  const auto Size = std::size_t(St.st_size);
  void *Block = mmap(nullptr, Size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (Block == MAP_FAILED)
    throw std::runtime_error("no memory for " + File.string());
  std::size_t Done = 0;
  while (Done < Size) {
    const ssize_t N = ::read(Fd, static_cast<char *>(Block) + Done, Size - Done);
    if (N <= 0)
      throw std::runtime_error("short read of " + File.string());
    Done += std::size_t(N);
  }
  ::close(Fd);
  const double Took = bench::MonotonicSeconds() - Start;
  munmap(Block, Size);
  return Took;
}

// Bytes written over a file of the same size and flushed to the disk, as a
// plain program saves a file, as durable as the host's save.
double TimePlainWrite(const fs::path &File, const std::string &Bytes) {
  const double Start = bench::MonotonicSeconds();
  const int Fd = ::open(File.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (Fd < 0)
    throw std::runtime_error("cannot write " + File.string());
  std::size_t Done = 0;
  while (Done < Bytes.size()) {
    const ssize_t N = ::write(Fd, Bytes.data() + Done, Bytes.size() - Done);
    if (N <= 0)
      throw std::runtime_error("short write of " + File.string());
    Done += std::size_t(N);
  }
  ::fsync(Fd);
  ::close(Fd);
  return bench::MonotonicSeconds() - Start;
}

std::string ReadAll(const fs::path &File) {
  std::ifstream In(File, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(In), {});
}

struct TFigures {
  bench::TSamples Open, Peak, Save, BaseOpen, BasePeak, BaseSave, Read, Write, FileSize;
};

struct TOpenRun {
  double Open, Peak, Save;
};

TOpenRun Play(const bench::THost &Host, const fs::path &Project, int Version) {
  const bench::THostRun Run =
      Host.Play(OpenChangeAndSave(Version), Project, {"ResourceFileForm"}, {"OMBREX_PROBE_PEAK=1"});
  const bench::TMark &Press = Run.Need("press", "GetProjectResource");
  const bench::TMark &Shown = Run.Need("window-paint-end", "ResourceFileForm", Press.At);
  return {Shown.At - Press.At, Shown.Peak - Press.Resident,
          Run.Between({"press", "Save"}, {"clicked", "Save"})};
}

bench::TTiming Timing(const bench::TSamples &S) { return {S.Min(), S.Median()}; }

// What the file adds to a step: the minimums less each other (each the run
// least disturbed), and the medians.
bench::TTiming Beyond(const bench::TSamples &S, const bench::TSamples &Base) {
  return {S.Min() - Base.Min(), S.Median() - Base.Median()};
}

} // namespace

int main() {
  bench::THost Host;
  const fs::path One = MakeProject(Host.Scratch / "one", 1, 16);
  std::map<std::string, fs::path> Projects;
  for (const TSize &S : Sizes)
    Projects[S.Name] = MakeProject(Host.Scratch / S.Name, S.Entries, S.DataSize);
  std::map<std::string, TFigures> Figures;
  for (int Round = 0; Round < Rounds; ++Round)
    for (const TSize &S : Sizes) {
      TFigures &F = Figures[S.Name];
      const fs::path &Project = Projects[S.Name];
      const TOpenRun Base = Play(Host, One, Round + 2);
      const TOpenRun Ours = Play(Host, Project, Round + 2);
      F.Open.Values.push_back(Ours.Open);
      F.Peak.Values.push_back(Ours.Peak);
      F.Save.Values.push_back(Ours.Save);
      F.BaseOpen.Values.push_back(Base.Open);
      F.BasePeak.Values.push_back(Base.Peak);
      F.BaseSave.Values.push_back(Base.Save);
      F.Read.Values.push_back(TimePlainRead(Project / "Project1.res"));
      const std::string Bytes = ReadAll(Project / "Project1.res");
      F.FileSize.Values.push_back(double(Bytes.size()));
      F.Write.Values.push_back(
          TimePlainWrite(Host.Scratch / ("plain-" + std::string(S.Name) + ".res"), Bytes));
    }
  for (const TSize &S : Sizes) {
    const TFigures &F = Figures[S.Name];
    bench::Row("resource file: open the dialog, beyond one entry's", S.Name, Beyond(F.Open, F.BaseOpen),
               "a plain read into fresh memory", Timing(F.Read), 1e3, "ms",
               S.DataSize >= 1000 ? "<= 1.5" : "<= 3");
    bench::Row("resource file: peak memory of the open, beyond one entry's", S.Name,
               Beyond(F.Peak, F.BasePeak), "the file", Timing(F.FileSize), 1e-6, "MB", "<= 1.3");
    bench::Row("resource file: save after a header value changed, beyond one entry's", S.Name,
               Beyond(F.Save, F.BaseSave), "a plain write with fsync over the file", Timing(F.Write), 1e3,
               "ms", "<= 1.5");
  }
  return 0;
}
