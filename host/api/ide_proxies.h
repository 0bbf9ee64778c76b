// What packages see of the API: every interface they get is a proxy over the
// host's own object. A proxy records each call in the trace, answers with a
// failure when the user made that operation fail, and is counted in the ledger
// from creation to its last release, when it lets go of the host's object.
#pragma once

#include "ide_counted.h"
#include "ide_inbound.h"
#include "ide_operations.h"
#include "ide_trace.h"
#include "ota.h"

#include <functional>
#include <string>

namespace ide {

struct TApiLayer {
  TTracer Tracer;
  TFaults Faults;
  bool Tracing = true;
  // The file of the loaded package whose code or data lies at an address, as
  // the ledger names it (TLedger::Owner), or null: set by whoever loads the
  // packages. Asked for every interface handed out, so it must be cheap.
  std::function<const std::string *(const void *Address)> PackageOf;
  // The notifiers packages registered, each behind a stub of the IDE's.
  TNotifierRegistry Notifiers{*this};
  // Nothing to record and nothing to fail: a call is the host's call.
  bool Quiet() const { return !Tracing && !Faults.Any(); }
  // The package an interface handed out now belongs to, for the ledger: the
  // one whose code made the call (Caller, the call's return address), else
  // the one the IDE is calling into, else none (null). A modeless form's
  // event reaches a package through the class library, not through a call
  // of the IDE's, so the caller's code is what says whose the interface is.
  const std::string *OwnerFor(const void *Caller) const;
  // The file of the package at Address (see PackageOf), or empty.
  std::string PackageNameAt(const void *Address) const;
};

// The services object as packages see it. It is never released; AddRef and
// Release are traced and counted but change nothing.
class TServicesProxy : public ota::TIToolServices {
public:
  TServicesProxy(ota::TIToolServices &Inner, TApiLayer &Layer) : FInner(Inner), FLayer(Layer) {}
  ~TServicesProxy() override = default;

  int AddRef() override;
  int Release() override;
  // Every operation of the interface (ide_operations.h).
  IDE_SERVICES_OVERRIDES

private:
  ota::TIToolServices &FInner;
  TApiLayer &FLayer;
  int FCount = 1;
};

} // namespace ide
