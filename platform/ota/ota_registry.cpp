#include "ota.h"

namespace ota {

TIToolServices *ToolServices = nullptr;

namespace {
TExpertRegistrar &Registrar() {
  static TExpertRegistrar R;
  return R;
}
} // namespace

void SetExpertRegistrar(TExpertRegistrar R) { Registrar() = std::move(R); }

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
