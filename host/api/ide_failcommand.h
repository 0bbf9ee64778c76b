// The script command that makes API operations fail, as the program and the
// tests that play scripts against a host both add it to their drivers.
#pragma once

#include "ide_trace.h"
#include "script_driver.h"

namespace ide {

// fail OPERATION [on|off]: Faults makes OPERATION (bare, or "module.Save" for
// one interface) answer false, zero or none, or stops that. An operation the
// API does not have is refused.
script::TScriptCommand FailCommand(TFaults &Faults);

} // namespace ide
