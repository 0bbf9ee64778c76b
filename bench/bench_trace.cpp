// What the API layer adds to a call: the same operation called on the host's
// object directly, through its proxy with the trace on (a record per call),
// and through its proxy with the trace off.
#include "bench_table.h"
#include "ide_model.h"
#include "ide_proxies.h"
#include "ide_services.h"

#include <QCoreApplication>

#include <string>

namespace {

volatile long Sink = 0;

// The host's IsFileOpen looks at the disk: some microseconds a call, whose
// noise is a hundred times the nanoseconds the layer may add. What the layer
// adds to a call with a name (copying, recording and formatting it) is timed
// over a host that answers from the name alone.
class TQuickServices final : public ide::THostServices {
public:
  using THostServices::THostServices;
  bool IsFileOpen(const std::string &FileName) override { return FileName.size() == 1; }
};

struct TSetup {
  ide::TIdeModel Model;
  TQuickServices Services{Model};
  ide::TApiLayer Layer;
  ide::TServicesProxy Proxy{Services, Layer};
  ota::TIModuleInterface *HostModule = nullptr, *ProxyModule = nullptr;
  ota::TIResourceFile *HostFile = nullptr, *ProxyFile = nullptr;
  ota::TIResourceEntry *HostEntry = nullptr, *ProxyEntry = nullptr;

  TSetup() {
    Model.OpenProject(OMBREX_EXAMPLES_DIR, false);
    const std::string Project = Services.GetProjectName();
    HostModule = Services.GetModuleInterface(Project);
    ProxyModule = Proxy.GetModuleInterface(Project);
    HostFile = HostModule->GetProjectResource();
    ProxyFile = ProxyModule->GetProjectResource();
    HostEntry = HostFile->GetEntry(0);
    ProxyEntry = ProxyFile->GetEntry(0);
  }
  ~TSetup() {
    for (ota::TInterface *I :
         {static_cast<ota::TInterface *>(HostEntry), static_cast<ota::TInterface *>(ProxyEntry),
          static_cast<ota::TInterface *>(HostFile), static_cast<ota::TInterface *>(ProxyFile),
          static_cast<ota::TInterface *>(HostModule), static_cast<ota::TInterface *>(ProxyModule)})
      if (I)
        I->Release();
  }
};

// One operation, as a function of the object it is called on.
struct TOperation {
  const char *Name;
  std::function<long(bool Proxy)> Call;
};

void CompareOperation(TSetup &S, const TOperation &Op, long Calls, int Rounds) {
  const auto Loop = [&](bool Proxy) {
    return [&, Proxy] {
      long Sum = 0;
      for (long I = 0; I < Calls; ++I)
        Sum += Op.Call(Proxy);
      Sink = Sink + Sum;
    };
  };
  const auto Traced = [&] {
    S.Layer.Tracing = true;
    Loop(true)();
  };
  const auto Quiet = [&] {
    S.Layer.Tracing = false;
    Loop(true)();
  };
  const std::vector<bench::TTiming> T = bench::Interleaved({Loop(false), Traced, Quiet}, Rounds);
  const double PerCall = 1e9 / double(Calls);
  const std::string Size = std::to_string(Calls) + " calls";
  // Apart from the host, with no goals: bench_apicall times an add-in's call
  // in the real host.
  bench::Row(std::string("traced call, apart from the host: ") + Op.Name, Size, T[1], "direct call", T[0],
             PerCall, "ns", "-");
  bench::Row(std::string("trace off, apart from the host: ") + Op.Name, Size, T[2], "direct call", T[0],
             PerCall, "ns", "-");
  S.Layer.Tracing = true;
  S.Layer.Tracer.Clear();
}

} // namespace

int main(int Argc, char **Argv) {
  QCoreApplication App(Argc, Argv);
  // One table whatever the arguments: --table is what scripts/bench passes.
  (void)Argc;
  (void)Argv;
  TSetup S;
  if (!S.ProxyEntry) {
    std::fprintf(stderr, "bench_trace: the example project has no resource entry\n");
    return 1;
  }
  const std::string Name16(16, 'u'), Name256(256, 'u');
  const TOperation Ops[] = {
      {"GetUnitCount",
       [&S](bool P) {
         return long((P ? static_cast<ota::TIToolServices &>(S.Proxy) : S.Services).GetUnitCount());
       }},
      {"entry GetDataSize", [&S](bool P) { return long((P ? S.ProxyEntry : S.HostEntry)->GetDataSize()); }},
      {"entry GetResourceType",
       [&S](bool P) { return long((P ? S.ProxyEntry : S.HostEntry)->GetResourceType()); }},
      {"IsFileOpen(16-byte name), answered from the name",
       [&](bool P) {
         return long((P ? static_cast<ota::TIToolServices &>(S.Proxy) : S.Services).IsFileOpen(Name16));
       }},
      {"IsFileOpen(256-byte name), answered from the name",
       [&](bool P) {
         return long((P ? static_cast<ota::TIToolServices &>(S.Proxy) : S.Services).IsFileOpen(Name256));
       }},
  };
  // The ring's first pass touches fresh pages; the figures are for the trace
  // as it runs once the IDE has been up a while.
  for (std::size_t I = 0; I < ide::TTracer::ArenaBytes / 32; ++I)
    Sink = Sink + S.Proxy.GetUnitCount();
  S.Layer.Tracer.Clear();
  for (const TOperation &Op : Ops)
    for (long Calls : {1000L, 100000L, 1000000L})
      CompareOperation(S, Op, Calls, Calls >= 1000000 ? 5 : 11);
  return 0;
}
