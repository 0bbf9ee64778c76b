#include "ota_interface.h"

namespace ota {

TInterface::~TInterface() = default;

int TInterface::AddRef() { return ++RefCount; }

int TInterface::Release() {
  const int Count = --RefCount;
  if (Count == 0)
    delete this;
  return Count;
}

int TInterface::GetVersion() { return 3; }

} // namespace ota
