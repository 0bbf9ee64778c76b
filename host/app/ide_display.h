// Whether the host has a screen to open its windows on, told before Qt would
// abort without one.
#pragma once

#include "ide_cmdline.h"

#include <string>

namespace ide {

// What to say, on one line, when Options ask for windows and no display is
// there to show them on (no script, a platform that needs a display, and no
// display named by the environment or -display); empty otherwise.
std::string MissingDisplay(const TCommandLine &Options);

// While it lives, a platform that fails to start makes the program say so on
// one line and exit with status 2, instead of Qt's abort; Qt's platform
// warnings are held back and, when the platform starts, let through.
class TPlatformStartGuard {
public:
  TPlatformStartGuard();
  ~TPlatformStartGuard();
  TPlatformStartGuard(const TPlatformStartGuard &) = delete;
  TPlatformStartGuard &operator=(const TPlatformStartGuard &) = delete;
};

} // namespace ide
