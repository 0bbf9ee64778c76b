/*
 * Builds the text of a new unit's files from templates held in the program. UnitText takes the
 * template at the enumerator's position, so the array must keep the order of TUnitTemplate. One
 * pass over it writes the output, and Placeholder supplies the value for a key found between two
 * percent signs.
 */
#include "ide_unittemplates.h"

#include <array>
#include <string_view>

namespace ide {

namespace {

// %Unit%, %Form% and %Ancestor% are filled in; lines end in \n here and in
// CR LF in the files.
constexpr std::array<std::string_view, 5> Templates{
    // Source
    R"(//---------------------------------------------------------------------------
#include <vcl.h>
#pragma hdrstop

#include "%Unit%.h"
)",
    // SourceWithForm
    R"(//---------------------------------------------------------------------------
#include <vcl.h>
#pragma hdrstop

#include "%Unit%.h"
#pragma resource "*.dfm"
T%Form% *%Form%;
//---------------------------------------------------------------------------
__fastcall T%Form%::T%Form%(TComponent* Owner)
  : %Ancestor%(Owner)
{
}
)",
    // Header
    R"(//---------------------------------------------------------------------------
#ifndef %Unit%H
#define %Unit%H
#endif
)",
    // HeaderWithForm
    R"(//---------------------------------------------------------------------------
#ifndef %Unit%H
#define %Unit%H
#include <Forms.hpp>
class T%Form% : public %Ancestor%
{
__published:
private:
public:
  __fastcall T%Form%(TComponent* Owner);
};
extern T%Form% *%Form%;
#endif
)",
    // Form
    R"(object %Form%: T%Form%
  Left = 200
  Top = 120
  Width = 400
  Height = 300
  Caption = '%Form%'
  PixelsPerInch = 96
  TextHeight = 13
end
)",
};

// The result points into Names and is null for an unknown key, which the caller then leaves in the
// text as it stands.
const std::string *Placeholder(std::string_view Key, const TUnitNames &Names) {
  if (Key == "Unit")
    return &Names.Unit;
  if (Key == "Form")
    return &Names.Form;
  if (Key == "Ancestor")
    return &Names.Ancestor;
  return nullptr;
}

} // namespace

std::string UnitText(TUnitTemplate Which, const TUnitNames &Names) {
  const std::string_view Template = Templates[static_cast<std::size_t>(Which)];
  std::string Out;
  Out.reserve(Template.size() * 2);
  for (std::size_t I = 0; I < Template.size(); ++I) {
    if (Template[I] == '\n') {
      Out += "\r\n";
      continue;
    }
    const std::size_t Close = Template[I] == '%' ? Template.find('%', I + 1) : std::string_view::npos;
    const std::string *Value =
        Close == std::string_view::npos ? nullptr : Placeholder(Template.substr(I + 1, Close - I - 1), Names);
    // Only the percent sign is copied here, and the scan goes on right behind it. An unknown key
    // therefore stays literal, and its closing sign may still open a placeholder.
    if (!Value) {
      Out += Template[I];
      continue;
    }
    Out += *Value;
    I = Close;
  }
  return Out;
}

} // namespace ide
