// The component palette: the registration modules of the installed component
// packages and the components each registers.
#pragma once

#include <string>
#include <vector>

namespace ide {

struct TPaletteModule {
  std::string Name;                    // the registration unit
  std::string Page;                    // the palette page its components go on
  std::vector<std::string> Components; // class names, in palette order
};

const std::vector<TPaletteModule> &PaletteModules();

} // namespace ide
