// The texts the IDE writes for a new unit: its source, header and form file.
#pragma once

#include <string>

namespace ide {

enum class TUnitTemplate { Source, SourceWithForm, Header, HeaderWithForm, Form };

// What the templates' placeholders stand for.
struct TUnitNames {
  std::string Unit;     // the unit's name, its file name without extension
  std::string Form;     // the form's name; its class is T and the name
  std::string Ancestor; // the form class's base class
};

// The template filled in, with the CR LF line breaks of the platform's files.
std::string UnitText(TUnitTemplate Which, const TUnitNames &Names);

} // namespace ide
