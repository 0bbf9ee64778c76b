// Experts: what an add-in registers with the IDE.
#pragma once

#include "ota_interface.h"
#include "vcl_win32.h"

#include <cstdint>
#include <string>

namespace ota {

enum TExpertStyle : int { esStandard, esForm, esProject, esAddIn };

using TExpertState = std::uint8_t;
enum : TExpertState { esEnabled = 1 << 0, esChecked = 1 << 1 };

class TIExpert : public TInterface {
public:
  virtual std::string GetName() = 0;
  virtual std::string GetAuthor() = 0;
  virtual std::string GetComment() = 0;
  virtual std::string GetPage() = 0;
  virtual HICON GetGlyph() = 0;
  virtual TExpertStyle GetStyle() = 0;
  virtual TExpertState GetState() = 0;
  virtual std::string GetIDString() = 0;
  virtual std::string GetMenuText() = 0;
  virtual void Execute() = 0;
};

} // namespace ota
