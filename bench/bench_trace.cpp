// The cost the call trace adds to a cheap operation.
#include "ide_model.h"
#include "ide_proxies.h"
#include "ide_services.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

namespace {

struct TSetup {
  ide::TIdeModel Model;
  ide::THostServices Services{Model};
  ide::TApiLayer Layer;
  ide::TServicesProxy Proxy{Services, Layer};
  TSetup() { Model.OpenProject(OMBREX_EXAMPLES_DIR, false); }
};

TSetup &Setup() {
  static TSetup S;
  return S;
}

void GetUnitCountDirect(benchmark::State &State) {
  ota::TIToolServices &T = Setup().Services;
  for (auto _ : State)
    benchmark::DoNotOptimize(T.GetUnitCount());
}

void GetUnitCountTraced(benchmark::State &State) {
  ota::TIToolServices &T = Setup().Proxy;
  Setup().Layer.Tracing = true;
  for (auto _ : State)
    benchmark::DoNotOptimize(T.GetUnitCount());
  Setup().Layer.Tracer.Clear();
}

void GetUnitNameTraced(benchmark::State &State) {
  ota::TIToolServices &T = Setup().Proxy;
  Setup().Layer.Tracing = true;
  for (auto _ : State)
    benchmark::DoNotOptimize(T.GetUnitName(1));
  Setup().Layer.Tracer.Clear();
}

void GetUnitCountUntraced(benchmark::State &State) {
  ota::TIToolServices &T = Setup().Proxy;
  Setup().Layer.Tracing = false;
  for (auto _ : State)
    benchmark::DoNotOptimize(T.GetUnitCount());
  Setup().Layer.Tracing = true;
}

} // namespace

BENCHMARK(GetUnitCountDirect);
BENCHMARK(GetUnitCountTraced);
BENCHMARK(GetUnitNameTraced);
BENCHMARK(GetUnitCountUntraced);

int main(int Argc, char **Argv) {
  QCoreApplication App(Argc, Argv);
  benchmark::Initialize(&Argc, Argv);
  benchmark::RunSpecifiedBenchmarks();
  return 0;
}
