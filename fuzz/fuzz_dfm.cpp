// Any text given to the text form reader is read or refused with the line
// that is wrong, in time linear in its length (the runner's timeout catches
// a quadratic path), and a string value decodes or is refused, never read
// past its end.
#include "ide_dfm.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

void Check(bool Holds) {
  if (!Holds)
    std::abort();
}

void DecodeStrings(const ide::TDfmObject &O) {
  for (const auto &[Name, Value] : O.Properties) {
    Check(!Name.empty() && !Value.empty());
    if (const auto S = ide::DfmStringValue(Value))
      Check(S->size() <= Value.size());
  }
  for (const ide::TDfmObject &Child : O.Children)
    DecodeStrings(Child);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *Bytes, std::size_t Size) {
  const std::string Text(reinterpret_cast<const char *>(Bytes), Size);
  ide::TDfmObject Root;
  std::string Error;
  if (!ide::ParseDfmText(Text, Root, Error)) {
    // "line N: ...", N within the text.
    Check(Error.rfind("line ", 0) == 0);
    const std::size_t Line = std::stoul(Error.substr(5));
    Check(Line >= 1 && Line <= std::size_t(std::count(Text.begin(), Text.end(), '\n')) + 1);
    return 0;
  }
  Check(!Root.Name.empty() && !Root.ClassName.empty());
  DecodeStrings(Root);
  return 0;
}
