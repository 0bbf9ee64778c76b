// The module notifier's log and the Edit Reader's memo, offscreen: one append
// to a log that already holds a thousand or a million lines, and filling the
// memo from a 64 MiB read against copying the same bytes.
#include "ombrex3_f_eread.h"
#include "ombrex3_f_mnot.h"
#include "vcl_application.h"

#include <QApplication>
#include <QStringList>
#include <QTextCursor>

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// A module that only keeps its notifiers, and a reader over a fixed text.
class TBenchModule : public ota::TIModuleInterface {
public:
  ota::TIEditorInterface *GetEditorInterface() override { return nullptr; }
  ota::TIFormInterface *GetFormInterface() override { return nullptr; }
  ota::TIResourceFile *GetProjectResource() override { return nullptr; }
  bool IsProjectModule() override { return false; }
  bool Close() override { return false; }
  bool Save(bool) override { return false; }
  bool Rename(const std::string &) override { return false; }
  bool ShowSource() override { return false; }
  bool ShowForm() override { return false; }
  bool AddNotifier(ota::TIModuleNotifier *N) override {
    Notifier = N;
    return true;
  }
  bool RemoveNotifier(ota::TIModuleNotifier *) override {
    Notifier = nullptr;
    return true;
  }
  int AddRef() override { return 2; }
  int Release() override { return 1; }
  ota::TIModuleNotifier *Notifier = nullptr;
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

constexpr int Size64MiB = 64 << 20;

// Source-like lines, as an editor buffer holds them.
std::string SourceText(std::size_t Size) {
  static const std::string Line = "    Application->CreateForm(__classid(TForm1), &Form1); // ok\n";
  std::string Text;
  Text.reserve(Size);
  while (Text.size() + Line.size() <= Size)
    Text += Line;
  Text.append(Size - Text.size(), 'x');
  return Text;
}

void BM_LogAppendOneLine(benchmark::State &State) {
  TBenchModule Module;
  TModuleNotifierForm Window(nullptr);
  Window.AttachToModule("Unit1.cpp", &Module);
  Window.show();
  // The lines already there, as that many notifications would have left
  // them (appending them one by one would take minutes at a million).
  QStringList Lines;
  for (int64_t I = 0; I < State.range(0); ++I)
    Lines << "notify: ncEditorModified";
  Window.ui.Log->setPlainText(Lines.join('\n'));
  Window.ui.Log->moveCursor(QTextCursor::End);
  QApplication::processEvents();
  for (auto _ : State) {
    Module.Notifier->Notify(ota::ncEditorModified);
    // The window repaints as it would between two notifications.
    QApplication::processEvents();
  }
  State.SetItemsProcessed(State.iterations());
}
BENCHMARK(BM_LogAppendOneLine)->Arg(1000)->Arg(1000000)->Unit(benchmark::kMicrosecond);

void BM_ReaderFillsMemo64MiB(benchmark::State &State) {
  TBenchReader Reader(SourceText(Size64MiB));
  TEReaderForm Form(nullptr);
  Form.ReaderIntf = &Reader;
  Form.ui.Count->setText(QString::number(Size64MiB));
  Form.show();
  for (auto _ : State) {
    Form.GetTextClick(nullptr);
    QApplication::processEvents();
  }
  State.SetBytesProcessed(int64_t(State.iterations()) * Size64MiB);
}
BENCHMARK(BM_ReaderFillsMemo64MiB)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Memcpy64MiB(benchmark::State &State) {
  const std::string Text = SourceText(Size64MiB);
  std::vector<char> Buffer(Size64MiB + 20);
  for (auto _ : State) {
    std::memcpy(Buffer.data(), Text.data(), Size64MiB);
    benchmark::DoNotOptimize(Buffer.data());
    benchmark::ClobberMemory();
  }
  State.SetBytesProcessed(int64_t(State.iterations()) * Size64MiB);
}
BENCHMARK(BM_Memcpy64MiB)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication App(argc, argv);
  vcl::TApplication Vcl;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
