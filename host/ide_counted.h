// The base of every interface object the host hands out: a reference count
// that the host's ledger can see. The ledger itself comes later; until then the
// count behaves as the API's base does.
#pragma once

#include "ota_interface.h"

namespace ide {

template <typename Interface> class TCounted : public Interface {
public:
  // Kind names the interface in reports ("module", "editor", ...).
  explicit TCounted(const char *Kind) : FKind(Kind) {}

  int AddRef() override { return ++FRefs; }
  int Release() override {
    const int Count = --FRefs;
    if (Count == 0)
      delete this;
    return Count;
  }
  const char *Kind() const { return FKind; }
  int RefCount() const { return FRefs; }

protected:
  ~TCounted() override = default;

private:
  const char *FKind;
  int FRefs = 1;
};

} // namespace ide
