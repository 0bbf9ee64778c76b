// The resource file and entry interfaces a package gets over the project's
// resource file.
#pragma once

#include "ide_resfile.h"
#include "ota_resource.h"

namespace ide {

// A new resource file interface over Resources, carrying one reference. It
// stays safe to call after Resources is gone: it then answers empty values.
ota::TIResourceFile *NewResourceFileInterface(const TProjectResources &Resources);

} // namespace ide
