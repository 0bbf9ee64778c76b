// The texts of a new unit, byte for byte: CR LF line breaks, the names filled in.
#include "ide_unittemplates.h"

#include <gtest/gtest.h>

namespace {

using ide::TUnitTemplate;

// Three unlike values, so a name filled into the wrong place shows up in the comparison.
const ide::TUnitNames Names{"Unit7", "Form7", "TMyBase"};

struct TCase {
  TUnitTemplate Which;
  const char *Expected;
};

// The unit's name gives the include and, with an H added, the guard: Unit7 becomes Unit7H. The
// form's name gives the variable Form7 and, with a T in front, the class TForm7. The base class
// appears only in the source and header that have a form; the form text itself does not mention
// it.
const TCase Cases[] = {
    {TUnitTemplate::Source,
     "//---------------------------------------------------------------------------\r\n"
     "#include <vcl.h>\r\n#pragma hdrstop\r\n\r\n#include \"Unit7.h\"\r\n"},
    {TUnitTemplate::SourceWithForm,
     "//---------------------------------------------------------------------------\r\n"
     "#include <vcl.h>\r\n#pragma hdrstop\r\n\r\n#include \"Unit7.h\"\r\n"
     "#pragma resource \"*.dfm\"\r\nTForm7 *Form7;\r\n"
     "//---------------------------------------------------------------------------\r\n"
     "__fastcall TForm7::TForm7(TComponent* Owner)\r\n  : TMyBase(Owner)\r\n{\r\n}\r\n"},
    {TUnitTemplate::Header,
     "//---------------------------------------------------------------------------\r\n"
     "#ifndef Unit7H\r\n#define Unit7H\r\n#endif\r\n"},
    {TUnitTemplate::HeaderWithForm,
     "//---------------------------------------------------------------------------\r\n"
     "#ifndef Unit7H\r\n#define Unit7H\r\n#include <Forms.hpp>\r\nclass TForm7 : public TMyBase\r\n"
     "{\r\n__published:\r\nprivate:\r\npublic:\r\n  __fastcall TForm7(TComponent* Owner);\r\n};\r\n"
     "extern TForm7 *Form7;\r\n#endif\r\n"},
    {TUnitTemplate::Form,
     "object Form7: TForm7\r\n  Left = 200\r\n  Top = 120\r\n  Width = 400\r\n"
     "  Height = 300\r\n  Caption = 'Form7'\r\n  PixelsPerInch = 96\r\n  TextHeight = 13\r\nend\r\n"},
};

} // namespace

TEST(UnitTemplates, EachTextIsFilledInWithCrLf) {
  // The template's number is printed on a mismatch, to tell which of the five texts differs.
  for (const TCase &C : Cases)
    EXPECT_EQ(ide::UnitText(C.Which, Names), C.Expected) << int(C.Which);
}

// The unit's name here is itself spelled like a placeholder. Filling in the names one after
// another over the whole text could turn %Form%H into XH; the expected guard shows that an
// inserted value is not scanned again.
TEST(UnitTemplates, ANameHoldingAPercentSignIsTakenAsItStands) {
  // Values are never read as placeholders themselves.
  EXPECT_EQ(ide::UnitText(TUnitTemplate::Header, {"%Form%", "X", "Y"}),
            "//---------------------------------------------------------------------------\r\n"
            "#ifndef %Form%H\r\n#define %Form%H\r\n#endif\r\n");
}
