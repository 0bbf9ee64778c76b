// The Resource Entry unit: the text forms of resource types and names that
// both resource dialogs show and read back.
#pragma once

#include "ota_resource.h"

#include <string>

// A known type name ("RT_ICON"), a quoted string or a number; 0 when the text
// gives none. A quoted string lives in this parser's own buffer until its next
// quoted parse.
ota::ResourceId StrToResType(const std::string &Text);
// A quoted string or a number; 0 when the text gives none, after telling the
// user when the text was neither.
ota::ResourceId StrToResName(const std::string &Text);
std::string ResTypeToStr(ota::ResourceId Type);
std::string ResNameToStr(ota::ResourceId Name);
