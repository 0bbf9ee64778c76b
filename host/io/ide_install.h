// Where the host finds what comes with it: relative to its own folder, so that
// the build tree and an install moved anywhere work alike.
#pragma once

#include <string>

namespace ide {

// The version of the host, its libraries and the SDK.
std::string Version();
// The bundled add-in.
std::string DefaultPackagePath();
// The example project.
std::string DefaultProjectPath();

} // namespace ide
