// The project the host starts on.
#pragma once

#include "ide_model.h"

#include <string>

namespace ide {

// Opens Project with its files. When it cannot, says so with the model's
// reason on standard error and, when ShowBox, in a message box of the
// application object (a script run shows none: it fails on a box it did not
// expect). ReadAhead, when given, is what reading Project gave ahead.
bool OpenStartupProject(TIdeModel &Model, const std::string &Project, bool ShowBox,
                        TProjectRead *ReadAhead = nullptr);

} // namespace ide
