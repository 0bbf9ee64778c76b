// The base of every interface object the host hands out: a reference count
// that the host's ledger sees from creation to the last release. An object
// whose last reference went is kept for a while as a released shell, so that a
// release past zero is caught and reported rather than touching freed memory.
#pragma once

#include "ide_ledger.h"
#include "ota_interface.h"

#include <string>

namespace ide {

template <typename Interface> class TCounted : public Interface, public TLedgerEntry {
public:
  // Kind names the interface in reports ("module", "editor", ...).
  explicit TCounted(const char *Kind) : TLedgerEntry(Kind) { TLedger::Instance().Add(this); }

  int AddRef() override {
    if (Released()) {
      TLedger::Instance().UseAfterRelease(this, "AddRef");
      return 0;
    }
    return ++FRefs;
  }
  int Release() override {
    if (Released()) {
      TLedger::Instance().OverRelease(this);
      return 0;
    }
    const int Count = --FRefs;
    if (Count == 0) {
      // The object's work at its end happens now; its memory waits in the
      // ledger's graveyard.
      LastRelease();
      TLedger::Instance().Bury(this);
    }
    return Count;
  }
  int RefCount() const override { return FRefs; }

protected:
  ~TCounted() override = default;
  // What the object does when its last reference goes (a writer commits, a
  // module lets go of its model).
  virtual void LastRelease() {}
  void Destroy() override { delete this; }

private:
  // Taken back from a package that went, the object ends as its last release
  // would have ended it (TakenBack tells the two apart).
  void GiveUp() override { LastRelease(); }
  int FRefs = 1;
};

} // namespace ide
