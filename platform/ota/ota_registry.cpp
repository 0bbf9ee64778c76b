/*
 * Holds the global services pointer and hands experts to the installed registrar; while none is
 * installed, an expert is released and refused with false.
 */
#include "ota.h"

namespace ota {

TIToolServices *ToolServices = nullptr;

namespace {
TExpertRegistrar &Registrar() {
  static TExpertRegistrar Installed;
  return Installed;
}
} // namespace

void SetExpertRegistrar(TExpertRegistrar NewRegistrar) { Registrar() = std::move(NewRegistrar); }

bool RegisterLibraryExpert(TIExpert *Expert) {
  if (!Expert)
    return false;
  if (!Registrar()) {
    Expert->Release();
    return false;
  }
  return Registrar()(Expert);
}

} // namespace ota
