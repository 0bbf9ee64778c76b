// The module notifier's log, offscreen: one append to a log that already holds
// a thousand or a million lines. (The Edit Reader's memo is in bench_memo.)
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

// A module that only keeps its notifiers.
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
