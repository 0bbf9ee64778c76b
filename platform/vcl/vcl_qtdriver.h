// The application driver for a person at a screen.
#pragma once

#include "vcl_application.h"

namespace vcl {

class TQtDriver : public TApplicationDriver {
public:
  int RunModal(TForm *Form) override;
  int MessageBox(const std::string &Text, const std::string &Caption, unsigned Flags) override;
  void ShowException(const std::string &Title, const std::string &Message) override;
  void Beep(unsigned Type) override;
  std::optional<std::string> OpenFile(const TOpenDialogRequest &Request) override;
  bool IsKeyDown(int VirtualKey) override;
  unsigned short UserDefaultLangID() override;
};

// "Bitmaps (*.bmp)|*.bmp|Icons (*.ico)|*.ico" as Qt writes filters.
QString QtFilterFromVcl(const std::string &Filter);

} // namespace vcl
