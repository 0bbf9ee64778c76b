// The package's entry: the expert that puts "&Ombrex..." on the IDE's menu.
#pragma once

#include "ota.h"

class TOmbrexExpert : public ota::TIExpert {
public:
  TOmbrexExpert();

  std::string GetName() override;
  std::string GetAuthor() override;
  std::string GetComment() override;
  std::string GetPage() override;
  HICON GetGlyph() override;
  ota::TExpertStyle GetStyle() override;
  ota::TExpertState GetState() override;
  std::string GetIDString() override;
  std::string GetMenuText() override;
  void Execute() override;

  ota::TIToolServices *ToolServicesIntf = nullptr;
  HICON GlyphIcon = nullptr;
};
