// What the IDE holds of a package's own objects: its experts and the notifiers
// it registers. The IDE calls each through a stand-in of its own, which names
// the object in the trace as interfaces are named ("#7 module notifier"),
// traces every call into it as inbound, marks the call as in progress for a
// crash report, and knows the package whose code the object is.
//
// Registered notifiers are counted here from AddNotifier to RemoveNotifier: one
// still registered when its package is removed or the IDE is left, and one
// deleted while registered, is a fault in the ledger and is unregistered.
#pragma once

#include "ide_ledger.h"
#include "ota.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ide {

struct TApiLayer;

// What the exception being handled says of itself (call it in a catch).
std::string WhatEscaped();

// A package's object as the IDE calls it.
class TInboundStub : public TLedgerEntry {
public:
  TInboundStub(const char *Kind, TApiLayer &Layer, std::string Package);
  ~TInboundStub() override = default;
  // The file of the package whose code the object is; empty when none is.
  const std::string &Package() const { return FPackage; }
  int RefCount() const override { return 1; }

protected:
  // One call into the object: a trace line as it begins, one with what it
  // answered when ShowResult says so, and the call marked as in progress.
  template <typename F, typename... A> auto CallIn(const char *Op, bool ShowResult, F &&Do, const A &...Args);
  TApiLayer &FLayer;

private:
  void Destroy() override { delete this; }
  std::string FPackage;
};

// The IDE's hold on an expert a package registered: the loader's reference on
// the package's expert, given back when this one's last goes.
ota::TIExpert *NewExpertStub(ota::TIExpert *Expert, TApiLayer &Layer, std::string Package);

// Notifiers registered through what packages see, each behind a stub that the
// host's lists hold instead of the package's object.
class TNotifierRegistry {
public:
  explicit TNotifierRegistry(TApiLayer &Layer);
  ~TNotifierRegistry();
  TNotifierRegistry(const TNotifierRegistry &) = delete;
  TNotifierRegistry &operator=(const TNotifierRegistry &) = delete;

  // Takes the stub off the host's list it is on; false when it was on none.
  using TUnregister = std::function<bool(TLedgerEntry *Stub)>;

  // The stub to register for Notifier: the one registered for it already,
  // else a new one. Origin is the call that registers it, for reports.
  // Place is the list it goes on (the module's), empty for the services' own.
  ota::TIAddInNotifier *AddInStub(ota::TIAddInNotifier *Notifier, const std::string &Origin);
  ota::TIModuleNotifier *ModuleStub(ota::TIModuleNotifier *Notifier, const std::weak_ptr<const void> &Place,
                                    const std::string &Origin);
  bool OnList(const TLedgerEntry *Stub) const;
  // The stubs now standing for Notifier, for RemoveNotifier to try.
  std::vector<TLedgerEntry *> StubsOf(const ota::TInterface *Notifier) const;
  // The stub is on a host list from now on, and how to take it off.
  void Registered(TLedgerEntry *Stub, TUnregister Unregister);
  // It is on none any more (unregistered, or never registered): it is never
  // called again, and goes once no call into a package is on the stack.
  void Unregistered(TLedgerEntry *Stub);

  // Reports as a fault each notifier still registered whose code is
  // Package's (every one when Package is empty), saying When, and
  // unregisters it. Answers how many there were.
  std::size_t ReportStillRegistered(const std::string &Package, const std::string &When);
  // Registered notifiers, for the tests and the tool windows.
  std::size_t Count() const;

  // Where the ledger's faults found here are also said (the message pane).
  std::function<void(const std::string &)> Message;

  // Called as any API object goes (see ota::SetInterfaceGoneHook).
  void ObjectGone(const ota::TInterface *Object);

private:
  struct TEntry;
  TEntry *Find(const TLedgerEntry *Stub);
  void Fault(const std::string &Line);
  void FreeRetired();
  TApiLayer &FLayer;
  std::vector<std::unique_ptr<TEntry>> FEntries;
  std::vector<std::unique_ptr<TLedgerEntry>> FRetired;
};

} // namespace ide
