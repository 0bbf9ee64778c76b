// A supplement, apart from the host (bench_largememo times the same in the
// real host, with the goals): the memo for large read-only texts, offscreen,
// in this process, at three sizes each:
//   - the character dump's whole text, made as it is read (the platform's text
//     that TextOf and a script's expect read, and a copy of everything to the
//     clipboard), against GNU tr mapping the same bytes in a process of its
//     own;
//   - from the click on GetData to the dump's first paint, against copying the
//     entry's bytes;
//   - the memory the dump adds at its peak, per byte of the entry;
//   - the Edit Reader's GetText up to its memo's first paint, against copying
//     the same bytes.
// Each measure and its anchor are taken in turn, several times; a line
// "ROW measure size ours anchor figure ratio goal" gives the minimum and the
// median of both and the ratio of the minimums.
#include "bench_table.h"
#include "bench_texts.h"
#include "ombrex3_f_eread.h"
#include "ombrex3_f_rentry.h"
#include "vcl_application.h"
#include "vcl_largememo.h"

#include <QApplication>
#include <QClipboard>
#include <QTabWidget>

#include <fcntl.h>
#include <malloc.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

extern char **environ;

namespace {

using TClock = std::chrono::steady_clock;

// An entry that hands out a fixed block of data.
class TBenchEntry : public ota::TIResourceEntry {
public:
  explicit TBenchEntry(std::vector<std::uint8_t> Bytes) : Data(std::move(Bytes)) {}
  int AddRef() override { return 2; }
  int Release() override { return 1; }
  ota::ResourceId GetResourceType() override { return 10; }
  ota::ResourceId GetResourceName() override { return 1; }
  bool Change(ota::ResourceId, ota::ResourceId) override { return false; }
  bool GetHeaderValue(ota::TResHeaderValue, std::int32_t &) override { return false; }
  bool SetHeaderValue(ota::TResHeaderValue, std::int32_t) override { return false; }
  void *GetData() override { return Data.data(); }
  std::int32_t GetDataSize() override { return std::int32_t(Data.size()); }
  bool SetDataSize(std::int32_t) override { return false; }
  ota::TResHandle GetEntryHandle() override { return 1; }
  std::vector<std::uint8_t> Data;
};

class TBenchReader : public ota::TIEditReader {
public:
  explicit TBenchReader(std::string T) : Text(std::move(T)) {}
  int GetText(int Position, char *Buffer, int Count) override {
    const std::size_t N = std::min<std::size_t>(std::size_t(Count), Text.size() - std::size_t(Position));
    std::memcpy(Buffer, Text.data() + Position, N);
    return int(N);
  }
  int AddRef() override { return 2; }
  int Release() override { return 1; }
  std::string Text;
};

// Every byte value, as a binary entry holds them.
std::vector<std::uint8_t> EntryBytes(std::size_t Size) {
  std::vector<std::uint8_t> B(Size);
  for (std::size_t I = 0; I < Size; ++I)
    B[I] = std::uint8_t(I * 7 + I / 251);
  return B;
}

double Seconds(TClock::time_point From) {
  return std::chrono::duration<double>(TClock::now() - From).count();
}

// GNU tr turning the dump's unprintable bytes into dots, from the file to
// /dev/null, timed from its start to its end.
double TimeTr(const std::string &File) {
  posix_spawn_file_actions_t Actions;
  posix_spawn_file_actions_init(&Actions);
  posix_spawn_file_actions_addopen(&Actions, 0, File.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&Actions, 1, "/dev/null", O_WRONLY, 0);
  char Tr[] = "tr", From[] = "\\000-\\037\\200-\\377", To[] = ".";
  char *Argv[] = {Tr, From, To, nullptr};
  const auto Start = TClock::now();
  pid_t Pid = 0;
  if (posix_spawnp(&Pid, "tr", &Actions, nullptr, Argv, environ) != 0) {
    std::fprintf(stderr, "cannot run tr\n");
    std::exit(2);
  }
  int Status = 0;
  waitpid(Pid, &Status, 0);
  const double Took = Seconds(Start);
  posix_spawn_file_actions_destroy(&Actions);
  if (!WIFEXITED(Status) || WEXITSTATUS(Status) != 0) {
    std::fprintf(stderr, "tr failed\n");
    std::exit(2);
  }
  return Took;
}

long StatusField(const char *Name) {
  std::ifstream In("/proc/self/status");
  std::string Key;
  long Value = 0;
  while (In >> Key) {
    if (Key == Name) {
      In >> Value;
      return Value * 1024;
    }
    In.ignore(1 << 20, '\n');
  }
  return 0;
}

// Lets the peak resident size start again from what is resident now.
void ResetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

using TFigures = bench::TSamples;

std::string Ms(double S) {
  char Buf[32];
  std::snprintf(Buf, sizeof Buf, S * 1e3 < 10 ? "%.2f ms" : "%.1f ms", S * 1e3);
  return Buf;
}

std::string Plain(double V, const char *Unit) {
  char Buf[48];
  std::snprintf(Buf, sizeof Buf, "%.3f%s", V, Unit);
  return Buf;
}

void Row(const std::string &Measure, const std::string &Size, const TFigures &Ours, const std::string &Anchor,
         const TFigures &Base, const std::string &Goal, bool Bytes = false) {
  const auto Shown = [Bytes](double V) { return Bytes ? Plain(V, " B/B") : Ms(V); };
  bench::PrintRow(Measure, Size, Shown(Ours.Min()) + " (" + Shown(Ours.Median()) + ")", Anchor,
                  Shown(Base.Min()) + " (" + Shown(Base.Median()) + ")", Ours.Min() / Base.Min(), Goal, 3);
}

// The Resource Entry dialog on its Data tab, over one entry.
struct TDumpBench {
  explicit TDumpBench(std::size_t Size) : Entry(EntryBytes(Size)), Form(nullptr) {
    Form.ResourceEntryIntf = &Entry;
    Form.ui.PageControl->setCurrentWidget(Form.ui.tsData);
    Form.show();
    QApplication::processEvents();
  }
  void Forget() {
    Form.ui.DataMemo->SetText(std::string());
    Form.ui.DataMemo->hide();
    QApplication::processEvents();
    malloc_trim(0);
  }
  // The click and everything up to the memo's paint.
  void ClickAndPaint() {
    Form.btnGetDataClick(nullptr);
    QApplication::processEvents();
    Form.ui.DataMemo->repaint();
  }
  TBenchEntry Entry;
  TResourceEntryForm Form;
};

constexpr int Rounds = 5;

void DumpRows(std::size_t MiB, const std::string &Folder) {
  const std::size_t Size = MiB << 20;
  const std::string Label = std::to_string(MiB) + " MiB";
  TDumpBench Bench(Size);
  const std::string File = Folder + "/dump-" + Label.substr(0, Label.find(' ')) + ".bin";
  {
    std::ofstream Out(File, std::ios::binary);
    Out.write(reinterpret_cast<const char *>(Bench.Entry.Data.data()), std::streamsize(Size));
  }
  TFigures Paint, Copy, Peak, Whole, Copied, Tr;
  std::vector<std::uint8_t> Target;
  for (int R = 0; R < Rounds; ++R) {
    Bench.Forget();
    const long Before = StatusField("VmRSS:");
    ResetPeak();
    Paint.Values.push_back(bench::Seconds([&] { Bench.ClickAndPaint(); }));
    Peak.Values.push_back(double(StatusField("VmHWM:") - Before) / double(Size));
    Copy.Values.push_back(bench::Seconds([&] {
      std::vector<std::uint8_t> Fresh(Bench.Entry.Data.begin(), Bench.Entry.Data.end());
      Target.swap(Fresh);
    }));
    Target.clear();
    Target.shrink_to_fit();
    Tr.Values.push_back(TimeTr(File));
    Whole.Values.push_back(bench::Seconds([&] {
      const std::string Text = Bench.Form.ui.DataMemo->Text();
      if (Text.size() < Size)
        std::exit(3);
    }));
    Copied.Values.push_back(bench::Seconds([&] {
      Bench.Form.ui.DataMemo->SelectAll();
      Bench.Form.ui.DataMemo->CopySelection();
    }));
    QGuiApplication::clipboard()->clear();
  }
  std::remove(File.c_str());
  Row("dump whole text (TextOf), apart from the host", Label, Whole, "tr", Tr, "-");
  Row("dump copy of everything, apart from the host", Label, Copied, "tr", Tr, "-");
  Row("dump click to first paint, apart from the host", Label, Paint, "copy of the entry", Copy, "-");
  TFigures One;
  One.Values.assign(Rounds, 1.0);
  Row("dump memory added at peak, apart from the host", Label, Peak, "the entry", One, "-", true);
}

void ReaderRows(std::size_t MiB) {
  const std::size_t Size = MiB << 20;
  TBenchReader Reader(bench::SourceText(Size));
  TEReaderForm Form(nullptr);
  Form.ReaderIntf = &Reader;
  Form.ui.Count->setText(QString::number(Size));
  Form.show();
  QApplication::processEvents();
  std::vector<char> Buffer(Size + 20);
  TFigures Fill, Copy;
  for (int R = 0; R < Rounds; ++R) {
    Form.ui.mBuffer->SetText(std::string());
    malloc_trim(0);
    Fill.Values.push_back(bench::Seconds([&] {
      Form.GetTextClick(nullptr);
      QApplication::processEvents();
      Form.ui.mBuffer->repaint();
    }));
    Copy.Values.push_back(bench::Seconds([&] {
      std::memcpy(Buffer.data(), Reader.Text.data(), Size);
      asm volatile("" : : "r"(Buffer.data()) : "memory");
    }));
  }
  Row("edit reader fill to first paint, apart from the host", std::to_string(MiB) + " MiB", Fill, "memcpy",
      Copy, "-");
}

} // namespace

int main(int argc, char **argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication App(argc, argv);
  vcl::TApplication Vcl;
  char Folder[] = "/tmp/bench-memo-XXXXXX";
  if (!mkdtemp(Folder))
    return 2;
  for (const std::size_t MiB : {16, 64, 256})
    DumpRows(MiB, Folder);
  for (const std::size_t MiB : {16, 64, 256})
    ReaderRows(MiB);
  rmdir(Folder);
  return 0;
}
