// A package that times, inside the running host, what an add-in pays for one
// call into the API: GetUnitCount through the services object the host hands
// it, in a tight loop, against a call of a plain virtual function of its own
// (the anchor), in rounds that take turns; and, for each round, a call that
// hands out an interface, GetMainMenu, with the Release that gives it back.
// Its one expert, "Help|&Time API Calls", first shows every open file's
// source through the API, so that each editor tab has its view, then writes
// how many sources it showed and lines per round to the file that
// OMBREX_APICALL names:
//   tabs    <tab> SOURCES-SHOWN
//   anchor  <tab> NANOSECONDS-A-CALL
//   api     <tab> NANOSECONDS-A-CALL
//   handout <tab> NANOSECONDS-A-CALL-AND-ITS-RELEASE
// OMBREX_APICALL_CALLS and OMBREX_APICALL_ROUNDS set the calls a round and
// the rounds (defaults 1,000,000 and 15); a round makes a hundredth as many
// hand-outs. The expert does nothing without OMBREX_APICALL.
#include "ota.h"

#include <QApplication>

#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

long long NowNs() {
  timespec Now{};
  clock_gettime(CLOCK_MONOTONIC, &Now);
  return static_cast<long long>(Now.tv_sec) * 1000000000LL + Now.tv_nsec;
}

long EnvNumber(const char *Name, long Default) {
  const char *Text = std::getenv(Name);
  if (!Text || !*Text)
    return Default;
  const long Value = std::strtol(Text, nullptr, 10);
  return Value > 0 ? Value : Default;
}

// The anchor: what a call of a virtual function costs when nothing stands
// between the caller and the answer. It is never inlined, and its answer is
// read from memory at each call (a volatile member), so that the loop makes
// every call; the compiler may make it a direct call, as the type is known.
class TUnitCounter {
public:
  virtual ~TUnitCounter() = default;
  virtual int GetUnitCount() = 0;
};

class TFixedUnitCounter final : public TUnitCounter {
public:
  explicit TFixedUnitCounter(int Units) : FUnits(Units) {}
  __attribute__((noinline)) int GetUnitCount() override { return FUnits; }

private:
  volatile int FUnits;
};

volatile long Sink = 0;

// Nanoseconds a call of Count, over Calls calls.
template <typename TCount> double NsPerCall(long Calls, TCount &&Count) {
  long Sum = 0;
  const long long Start = NowNs();
  for (long I = 0; I < Calls; ++I)
    Sum += Count();
  const long long End = NowNs();
  Sink = Sink + Sum;
  return double(End - Start) / double(Calls);
}

// Brings each of the project's open files to the front once, as a user
// looking through the tabs would: every tab then has its editor view.
// Answers how many of them have a view in the editor.
int ShowEveryOpenSource(ota::TIToolServices &Services) {
  int Shown = 0;
  const int Units = Services.GetUnitCount();
  for (int Index = 0; Index < Units; ++Index) {
    const std::string File = Services.GetUnitName(Index);
    if (!Services.IsFileOpen(File))
      continue;
    ota::TRef<ota::TIModuleInterface> Module(Services.GetModuleInterface(File));
    if (!Module || !Module->ShowSource())
      continue;
    QApplication::processEvents();
    if (ota::TRef<ota::TIEditorInterface> Editor(Module->GetEditorInterface()); Editor)
      Shown += Editor->GetViewCount();
  }
  return Shown;
}

class TApiCallExpert : public ota::TIExpert {
public:
  explicit TApiCallExpert(ota::TIToolServices *Services) : FServices(Services) {}

  std::string GetName() override { return "API call timer"; }
  std::string GetAuthor() override { return "The host's benchmarks"; }
  std::string GetComment() override { return "Times a call into the API against a plain virtual call"; }
  std::string GetPage() override { return ""; }
  HICON GetGlyph() override { return nullptr; }
  ota::TExpertStyle GetStyle() override { return ota::esStandard; }
  ota::TExpertState GetState() override { return ota::esEnabled; }
  std::string GetIDString() override { return "OMBREX.BENCH.APICALL"; }
  std::string GetMenuText() override { return "&Time API Calls"; }

  void Execute() override {
    const char *OutName = std::getenv("OMBREX_APICALL");
    if (!OutName || !*OutName)
      return;
    const long Calls = EnvNumber("OMBREX_APICALL_CALLS", 1000000);
    const long Rounds = EnvNumber("OMBREX_APICALL_ROUNDS", 15);
    std::string Lines = "tabs\t" + std::to_string(ShowEveryOpenSource(*FServices)) + "\n";
    const auto Anchor = std::make_unique<TFixedUnitCounter>(FServices->GetUnitCount());
    TUnitCounter *Counter = Anchor.get();
    ota::TIToolServices *Services = FServices;
    char Line[64];
    for (long Round = 0; Round < Rounds; ++Round) {
      std::snprintf(Line, sizeof Line, "anchor\t%.4f\n",
                    NsPerCall(Calls, [Counter] { return Counter->GetUnitCount(); }));
      Lines += Line;
      std::snprintf(Line, sizeof Line, "api\t%.4f\n",
                    NsPerCall(Calls, [Services] { return Services->GetUnitCount(); }));
      Lines += Line;
      std::snprintf(Line, sizeof Line, "handout\t%.4f\n", NsPerCall(std::max(Calls / 100, 1L), [Services] {
                      ota::TIMainMenuIntf *Menu = Services->GetMainMenu();
                      return Menu ? Menu->Release() + 1 : 0;
                    }));
      Lines += Line;
    }
    if (std::FILE *Out = std::fopen(OutName, "w")) {
      std::fputs(Lines.c_str(), Out);
      std::fclose(Out);
    }
  }

private:
  ota::TIToolServices *FServices;
};

} // namespace

OTA_EXPORT_REGISTER void Register() { ota::RegisterLibraryExpert(new TApiCallExpert(ota::ToolServices)); }
