// The long logs in the real host, each run a whole process of the installed
// host on the example project, at 1,000, 10,000, 100,000 and 1,000,000 lines,
// nine interleaved rounds, each size against its figure at 1,000:
//   - the API trace window after that many calls into the API (made by the
//     probe as the package loads): opening it from the View menu (from the
//     end of the key before to the trace's first paint), scrolling to the end
//     (Ctrl+End after Ctrl+Home, from the key to the paint), and a hundred
//     further calls taken in, as the window's poll takes them, to the paint;
//   - the project notifier's log holding that many lines (the probe adds them
//     as that many notifications would have): scrolling to the end, and a
//     file opened from the Tool Services dialog, from the press on OpenFile to
//     the log's paint with the two lines it adds.
#include "bench_table.h"
#include "host_run.h"

#include <map>
#include <string>
#include <vector>

namespace {

constexpr int Rounds = 9;
constexpr std::size_t Smallest = 1000;

const std::string TraceScript = "form \"IDE*\"\n"
                                "key Home MessagePane\n"
                                "menu \"View|API &Trace\"\n"
                                "window \"API Trace\"\n"
                                "key Ctrl+Home TraceText\n"
                                "key Ctrl+End TraceText\n"
                                "key Ctrl+W TraceText\n"
                                "window\n";

const std::string LogScript = "form \"IDE*\"\n"
                              "menu \"Help|&Ombrex...\"\n"
                              "form \"Tool Services\"\n"
                              "page \"Notify\"\n"
                              "click btnAddNotifier\n"
                              "window \"ProjectNotifier\"\n"
                              "key Ctrl+Q Log\n"
                              "key Ctrl+Home Log\n"
                              "key Ctrl+End Log\n"
                              "window\n"
                              "page \"Actions\"\n"
                              "set tOpenFile \"Unit2.cpp\"\n"
                              "click OpenFile\n"
                              "window \"ProjectNotifier\"\n"
                              "expect-contains Log \"Unit2.cpp\"\n"
                              "window\n"
                              // Closed again, so that the next run opens it anew.
                              "set tCloseFile \"Unit2.cpp\"\n"
                              "click CloseFile\n"
                              "key Esc\n";

struct TFigures {
  bench::TSamples TraceOpen, TraceEnd, TraceAppend, LogEnd, LogAppend;
};

bench::TTiming Timing(const bench::TSamples &S) { return {S.Min(), S.Median()}; }

// From the first mark A to the first paint of Control after it.
double ToPaint(const bench::THostRun &Run, const bench::TMark &From, const std::string &Control) {
  return Run.Need("paint-end", Control, From.At).At - From.At;
}

} // namespace

int main() {
  bench::THost Host;
  const bench::fs::path Project = Host.Scratch / "examples";
  bench::fs::copy(OMBREX_EXAMPLES_DIR, Project, bench::fs::copy_options::recursive);
  const std::vector<std::size_t> Sizes = {Smallest, 10000, 100000, 1000000};
  std::map<std::size_t, TFigures> Figures;
  for (int Round = 0; Round < Rounds; ++Round)
    for (const std::size_t Lines : Sizes) {
      TFigures &F = Figures[Lines];
      const bench::THostRun Trace =
          Host.Play(TraceScript, Project, {"MessagePane", "TraceText"},
                    {"OMBREX_PROBE_CALLS=" + std::to_string(Lines), "OMBREX_PROBE_APPEND=100"});
      F.TraceOpen.Values.push_back(ToPaint(Trace, Trace.Need("key-end", "MessagePane Home"), "TraceText"));
      const bench::TMark &Top = Trace.Need("key-begin", "TraceText Ctrl+Home");
      F.TraceEnd.Values.push_back(
          ToPaint(Trace, Trace.Need("key-begin", "TraceText Ctrl+End", Top.At), "TraceText"));
      F.TraceAppend.Values.push_back(
          ToPaint(Trace, Trace.Need("key-begin", "TraceText Ctrl+W"), "TraceText"));
      const bench::THostRun Log =
          Host.Play(LogScript, Project, {"Log"}, {"OMBREX_PROBE_FILL=" + std::to_string(Lines)});
      const bench::TMark &LogTop = Log.Need("key-begin", "Log Ctrl+Home");
      F.LogEnd.Values.push_back(ToPaint(Log, Log.Need("key-begin", "Log Ctrl+End", LogTop.At), "Log"));
      F.LogAppend.Values.push_back(ToPaint(Log, Log.Need("press", "OpenFile"), "Log"));
    }
  const TFigures &Small = Figures[Smallest];
  const std::string Anchor = "the same at 1,000 lines";
  for (const std::size_t Lines : Sizes) {
    if (Lines == Smallest)
      continue;
    const TFigures &F = Figures[Lines];
    const std::string Size = std::to_string(Lines / 1000) + "k lines";
    bench::Row("trace window: opened from the View menu, to its first paint", Size, Timing(F.TraceOpen),
               Anchor, Timing(Small.TraceOpen), 1e3, "ms", "<= 1.5");
    bench::Row("trace window: scroll to the end (Ctrl+End) to its paint", Size, Timing(F.TraceEnd), Anchor,
               Timing(Small.TraceEnd), 1e3, "ms", "<= 1.5");
    bench::Row("trace window: 100 more calls taken in, to its paint", Size, Timing(F.TraceAppend), Anchor,
               Timing(Small.TraceAppend), 1e3, "ms", "<= 1.5");
    bench::Row("notifier log: scroll to the end (Ctrl+End) to its paint", Size, Timing(F.LogEnd), Anchor,
               Timing(Small.LogEnd), 1e3, "ms", "<= 1.5");
    bench::Row("notifier log: OpenFile, from the press to the log's paint", Size, Timing(F.LogAppend), Anchor,
               Timing(Small.LogAppend), 1e3, "ms", "<= 1.5");
  }
  return 0;
}
