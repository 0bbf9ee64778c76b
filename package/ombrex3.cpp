/*
 * Hands the IDE one expert, which then runs a fresh modal tools window over the services pointer
 * each time its menu item is chosen.
 */
#include "ombrex3.h"

#include "ombrex3_f_tools.h"
#include "vcl_application.h"

namespace {
// Any object of this library gives its instance handle, where its icon lives.
const char ModuleAnchor = 0;
HINSTANCE HInstance() { return vcl::FindModuleInstance(&ModuleAnchor); }
} // namespace

TOmbrexExpert::TOmbrexExpert() { GlyphIcon = LoadIconA(HInstance(), MAKEINTRESOURCE(100)); }

std::string TOmbrexExpert::GetName() { return "Ombrex 3"; }
std::string TOmbrexExpert::GetAuthor() { return "Kelmar"; }
std::string TOmbrexExpert::GetComment() { return "For browsing the BCB3 Tool Services"; }
std::string TOmbrexExpert::GetPage() { return ""; }
HICON TOmbrexExpert::GetGlyph() { return GlyphIcon; }
ota::TExpertStyle TOmbrexExpert::GetStyle() { return ota::esStandard; }
ota::TExpertState TOmbrexExpert::GetState() { return ota::esEnabled; }
// The IDE names the menu item from this: KELMAR_OMBREX3Item.
std::string TOmbrexExpert::GetIDString() { return "KELMAR.OMBREX3"; }
std::string TOmbrexExpert::GetMenuText() { return "&Ombrex..."; }

void TOmbrexExpert::Execute() {
  try {
    // Owned here, so an exception destroys the form during unwinding, before the message box below
    // appears.
    std::unique_ptr<TToolsForm> Form(new TToolsForm(vcl::Application));
    Form->ToolServicesIntf = ToolServicesIntf;
    Form->ShowModal();
  } catch (...) {
    vcl::Application->MessageBox("An exception occurred in the expert", "Error", 0);
  }
}

OTA_EXPORT_REGISTER void Register() {
  auto *Expert = new TOmbrexExpert;
  Expert->ToolServicesIntf = ota::ToolServices;
  // The expert's only reference goes with this call, and a refusal releases it too, so Expert must
  // not be used or released afterwards.
  ota::RegisterLibraryExpert(Expert);
}
