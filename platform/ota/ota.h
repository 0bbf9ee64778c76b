// Everything an add-in sees of the IDE.
#pragma once

#include "ota_expert.h"
#include "ota_package.h"
#include "ota_ref.h"
#include "ota_services.h"

#include <functional>

namespace ota {

// The IDE's services object; the IDE sets it before it registers a package.
extern TIToolServices *ToolServices;

// Hands an expert to the IDE, which owns it from then on.
bool RegisterLibraryExpert(TIExpert *Expert);

// The IDE's side of RegisterLibraryExpert. With no registrar installed the
// expert is refused and destroyed, so nothing is left behind.
using TExpertRegistrar = std::function<bool(TIExpert *)>;
void SetExpertRegistrar(TExpertRegistrar Registrar);

} // namespace ota
