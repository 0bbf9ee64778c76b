// What packages see of the API: every interface they get is a proxy over the
// host's own object. A proxy records each call in the trace, answers with a
// failure when the user made that operation fail, and is counted in the ledger
// from creation to its last release, when it lets go of the host's object.
#pragma once

#include "ide_counted.h"
#include "ide_inbound.h"
#include "ide_trace.h"
#include "ota.h"

#include <functional>
#include <string>

namespace ide {

struct TApiLayer {
  TTracer Tracer;
  TFaults Faults;
  bool Tracing = true;
  // The notifiers packages registered, each behind a stub of the IDE's.
  TNotifierRegistry Notifiers{*this};
  // Nothing to record and nothing to fail: a call is the host's call.
  bool Quiet() const { return !Tracing && !Faults.Any(); }
};

// The services object as packages see it. It is never released; AddRef and
// Release are traced and counted but change nothing.
class TServicesProxy : public ota::TIToolServices {
public:
  TServicesProxy(ota::TIToolServices &Inner, TApiLayer &Layer) : FInner(Inner), FLayer(Layer) {}
  ~TServicesProxy() override = default;

  int AddRef() override;
  int Release() override;
  bool CloseProject() override;
  bool OpenProject(const std::string &ProjName) override;
  bool OpenProjectInfo(const std::string &ProjName) override;
  bool SaveProject() override;
  bool CloseFile(const std::string &FileName) override;
  bool OpenFile(const std::string &FileName) override;
  bool ReloadFile(const std::string &FileName) override;
  bool CreateModule(const std::string &ModuleName, ota::TIStream *Source, ota::TIStream *Form,
                    ota::TCreateModuleFlags CreateFlags) override;
  ota::TIModuleInterface *CreateModuleEx(const std::string &ModuleName, const std::string &FormName,
                                         const std::string &AncestorClass, const std::string &FileSystem,
                                         ota::TIStream *Source, ota::TIStream *Form,
                                         ota::TCreateModuleFlags CreateFlags) override;
  std::string GetProjectName() override;
  int GetUnitCount() override;
  std::string GetUnitName(int Index) override;
  bool EnumProjectUnits(ota::TProjectEnumProc EnumProc, void *Param) override;
  int GetFormCount() override;
  std::string GetFormName(int Index) override;
  std::string GetCurrentFile() override;
  bool IsFileOpen(const std::string &FileName) override;
  bool GetNewModuleName(std::string &UnitIdent, std::string &FormIdent) override;
  int GetModuleCount() override;
  std::string GetModuleName(int Index) override;
  int GetComponentCount(int ModIndex) override;
  std::string GetComponentName(int ModIndex, int CompIndex) override;
  ota::TIModuleInterface *GetModuleInterface(const std::string &FileName) override;
  ota::TIModuleInterface *GetFormModuleInterface(const std::string &FormName) override;
  ota::TIMainMenuIntf *GetMainMenu() override;
  bool AddNotifier(ota::TIAddInNotifier *AddInNotifier) override;
  bool RemoveNotifier(ota::TIAddInNotifier *AddInNotifier) override;
  ota::TIModuleInterface *CreateCppModule(const std::string &ModuleName, const std::string &FormName,
                                          const std::string &AncestorClass, const std::string &FileSystem,
                                          ota::TIStream *HdrSource, ota::TIStream *Source,
                                          ota::TIStream *Form, ota::TCreateModuleFlags CreateFlags) override;

private:
  ota::TIToolServices &FInner;
  TApiLayer &FLayer;
  int FCount = 1;
};

} // namespace ide
