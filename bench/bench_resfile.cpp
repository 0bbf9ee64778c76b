// Loading and saving a large project resource file through the host, each
// timed beside the plain file operation on the same bytes. The counter
// "vs_plain" is the ratio of the two; the goal is at most 3.
#include "ide_resfile.h"
#include "vcl_resformat.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int EntryCount = 100000;
constexpr std::size_t DataSize = 2000;

// Written once for the whole run: string and numeric names, a few types.
const std::string &BigFile() {
  static const std::string Path = [] {
    const fs::path P = fs::temp_directory_path() / ("ombrex-bench-" + std::to_string(::getpid()) + ".res");
    std::vector<vcl::TResRecord> Records(EntryCount);
    for (int I = 0; I < EntryCount; ++I) {
      vcl::TResRecord &R = Records[std::size_t(I)];
      R.Type = I % 3 ? vcl::TResIdent::FromOrdinal(std::uint16_t(10 + I % 5))
                     : vcl::TResIdent::FromName(u"CUSTOM");
      const std::string Number = std::to_string(I);
      R.Name = I % 2 ? vcl::TResIdent::FromOrdinal(std::uint16_t(1 + I % 60000))
                     : vcl::TResIdent::FromName(u"ENTRY" + std::u16string(Number.begin(), Number.end()));
      R.LanguageId = 0x0409;
      R.MemoryFlags = 0x1030;
      R.Data.assign(DataSize + std::size_t(I % 7), std::uint8_t(I));
    }
    std::vector<const vcl::TResRecord *> Pointers;
    for (const auto &R : Records)
      Pointers.push_back(&R);
    std::string Image;
    vcl::WriteResFile(Pointers, Image);
    std::FILE *F = std::fopen(P.c_str(), "wb");
    if (!F || std::fwrite(Image.data(), 1, Image.size(), F) != Image.size() || std::fclose(F) != 0)
      throw std::runtime_error("cannot write " + P.string());
    return P.string();
  }();
  return Path;
}

struct TRemoveBigFile {
  ~TRemoveBigFile() {
    std::error_code EC;
    fs::remove(BigFile(), EC);
    fs::remove(BigFile() + ".copy", EC);
  }
};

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

void BM_LoadVsPlainRead(benchmark::State &State) {
  static TRemoveBigFile Cleanup;
  const std::string &Path = BigFile();
  double Plain = 0, Load = 0;
  for (auto _ : State) {
    auto T = Clock::now();
    benchmark::DoNotOptimize(PlainRead(Path));
    Plain += Seconds(T);
    T = Clock::now();
    std::string Error;
    auto Res = ide::TProjectResources::Open(Path, Error);
    if (!Res)
      State.SkipWithError(Error.c_str());
    benchmark::DoNotOptimize(Res.get());
    Res.reset();
    const double S = Seconds(T);
    Load += S;
    State.SetIterationTime(S);
  }
  State.counters["plain_s"] = Plain / double(State.iterations());
  State.counters["vs_plain"] = Load / Plain;
  State.SetBytesProcessed(std::int64_t(State.iterations()) * std::int64_t(fs::file_size(Path)));
}

void BM_SaveVsPlainWrite(benchmark::State &State) {
  static TRemoveBigFile Cleanup;
  const std::string Copy = BigFile() + ".copy";
  const std::string Bytes = PlainRead(BigFile());
  PlainWrite(Copy, Bytes);
  std::string Error;
  auto Res = ide::TProjectResources::Open(Copy, Error);
  if (!Res) {
    State.SkipWithError(Error.c_str());
    return;
  }
  ota::TIResourceFile *File = Res->NewInterface();
  ota::TIResourceEntry *Entry = File->GetEntry(EntryCount / 2);
  double Plain = 0, Save = 0;
  std::int32_t Version = 0;
  for (auto _ : State) {
    auto T = Clock::now();
    PlainWrite(Copy, Bytes);
    Plain += Seconds(T);
    Entry->SetHeaderValue(ota::hvVersion, ++Version);
    T = Clock::now();
    if (!Res->Save(Error))
      State.SkipWithError(Error.c_str());
    const double S = Seconds(T);
    Save += S;
    State.SetIterationTime(S);
  }
  Entry->Release();
  File->Release();
  State.counters["plain_s"] = Plain / double(State.iterations());
  State.counters["vs_plain"] = Save / Plain;
  State.SetBytesProcessed(std::int64_t(State.iterations()) * std::int64_t(Bytes.size()));
}

BENCHMARK(BM_LoadVsPlainRead)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_SaveVsPlainWrite)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

BENCHMARK_MAIN();
