/*
 * Counts references to interface objects and reports each one's destruction to a single optional
 * hook.
 */
#include "ota.h"

#include <atomic>

namespace ota {

namespace {
std::atomic<TInterfaceGone> GoneHook{nullptr};
} // namespace

void SetInterfaceGoneHook(TInterfaceGone Hook) { GoneHook.store(Hook, std::memory_order_release); }

TInterface::~TInterface() {
  if (const TInterfaceGone Hook = GoneHook.load(std::memory_order_acquire))
    Hook(this);
}

int TInterface::AddRef() { return ++RefCount; }

int TInterface::Release() {
  // Kept in a local because RefCount is gone once the object deletes itself.
  const int Count = --RefCount;
  if (Count == 0)
    delete this;
  return Count;
}

int TInterface::GetVersion() { return 3; }

} // namespace ota
