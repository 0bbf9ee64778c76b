// Any bytes given to the component resource reader come back as a component
// or as a stream error whose offset lies in the input. What it accepts either
// is refused by the form text writer (a name that is not an identifier) or is
// written as text that the host's text form reader reads back as the same
// tree; and written again as a binary stream it reads back as the same text.
#include "form_tree.h"
#include "ide_dfm.h"
#include "vcl_compstream.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

void Check(bool Holds) {
  if (!Holds)
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *Bytes, std::size_t Size) {
  vcl::TComponentImage Image;
  try {
    Image = vcl::ReadComponentRes(Bytes, Size);
  } catch (const vcl::EComponentStreamError &E) {
    Check(E.Offset <= Size);
    return 0;
  }
  std::string Text;
  try {
    Text = vcl::ComponentToText(Image);
  } catch (const vcl::EComponentError &) {
    return 0;
  }
  ide::TDfmObject Back;
  std::string Error;
  Check(ide::ParseDfmText(Text, Back, Error));
  Check(form_tree::Difference(Image, Back).empty());

  const std::vector<std::uint8_t> Again = vcl::WriteComponentStream(Image);
  Check(vcl::ComponentToText(vcl::ReadComponentStream(Again.data(), Again.size())) == Text);
  return 0;
}
