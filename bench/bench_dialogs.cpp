// The module notifier's log, offscreen: appending to a log that already holds
// ten thousand to a million lines, against a log of a thousand. In this
// process, apart from the host, with no goal: bench_logs times the logs in
// the real host. (The Edit
// Reader's memo is in bench_memo.)
#include "bench_table.h"
#include "ombrex3_f_mnot.h"
#include "vcl_application.h"

#include <QApplication>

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

// A notifier window whose log already holds Lines lines, as that many
// notifications would have left it (appending them one by one would take
// minutes at a million).
struct TLoggedWindow {
  TBenchModule Module;
  TModuleNotifierForm Window{nullptr};
  explicit TLoggedWindow(int Lines) {
    Window.AttachToModule("Unit1.cpp", &Module);
    Window.show();
    for (int I = 0; I < Lines; ++I)
      Window.ui.Log->Add("notify: ncEditorModified");
    Window.ui.Log->ScrollToEnd();
    QApplication::processEvents();
  }
  // A burst of notifications, the window repainting between two as it would.
  void Append(int Count) {
    for (int I = 0; I < Count; ++I) {
      Module.Notifier->Notify(ota::ncEditorModified);
      QApplication::processEvents();
    }
  }
};

} // namespace

int main(int argc, char **argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication App(argc, argv);
  vcl::TApplication Vcl;
  constexpr int Burst = 200;
  TLoggedWindow Small(1000);
  for (int Lines : {10000, 100000, 1000000}) {
    TLoggedWindow Large(Lines);
    const std::vector<bench::TTiming> T =
        bench::Interleaved({[&] { Small.Append(Burst); }, [&] { Large.Append(Burst); }}, 9);
    bench::Row("notifier log: append a line, apart from the host", std::to_string(Lines) + " lines", T[1],
               "a log of 1,000 lines", T[0], 1e6 / Burst, "us", "-");
  }
  return 0;
}
