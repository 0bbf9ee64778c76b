// The Hello add-in: one expert whose menu item "&Hello..." asks the IDE about
// the open project and says what it heard in a message box.
#include "ota.h"
#include "vcl_application.h"
#include "vcl_sysutils.h"

#include <string>

namespace {

class THelloExpert : public ota::TIExpert {
public:
  explicit THelloExpert(ota::TIToolServices *Services) : FServices(Services) {}

  std::string GetName() override { return "Hello"; }
  std::string GetAuthor() override { return "An add-in author"; }
  std::string GetComment() override { return "Says what the IDE has open"; }
  std::string GetPage() override { return ""; }
  HICON GetGlyph() override { return nullptr; }
  ota::TExpertStyle GetStyle() override { return ota::esStandard; }
  ota::TExpertState GetState() override { return ota::esEnabled; }
  std::string GetIDString() override { return "EXAMPLE.HELLO"; }
  std::string GetMenuText() override { return "&Hello..."; }

  void Execute() override { vcl::Application->MessageBox(Report(), "Hello", 0); }

private:
  std::string Report() {
    const std::string Project = FServices->GetProjectName();
    if (Project.empty())
      return "No project is open";
    // Every interface the IDE hands out carries one reference, ours to
    // release: a TRef releases it when it goes.
    ota::TRef<ota::TIModuleInterface> Module(FServices->GetModuleInterface(Project));
    if (!Module)
      return "No module for " + Project;
    std::string Lines = "no editor";
    if (ota::TRef<ota::TIEditorInterface> Editor(Module->GetEditorInterface()); Editor)
      Lines = vcl::IntToStr(Editor->LinesInBuffer()) + " lines";
    return "Project: " + Project + "\nUnits: " + vcl::IntToStr(FServices->GetUnitCount()) +
           "\nIts source: " + Lines;
  }

  ota::TIToolServices *FServices;
};

} // namespace

// Exports Register as the IDE looks for it, with the API version it checks.
OTA_EXPORT_REGISTER void Register() {
  // The IDE owns the expert from here on.
  ota::RegisterLibraryExpert(new THelloExpert(ota::ToolServices));
}
