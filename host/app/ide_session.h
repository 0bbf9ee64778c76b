// One running IDE: the model, its services object, the main window and the
// loaded packages, wired together. The program and the tests both build one.
#pragma once

#include "ide_mainwindow.h"
#include "ide_model.h"
#include "ide_packages.h"
#include "ide_proxies.h"
#include "ide_services.h"

#include <memory>
#include <string>

namespace ide {

class TIdeSession {
public:
  TIdeSession();
  ~TIdeSession();

  // Loads a package and puts each expert it registers on the Help menu. What
  // went wrong, or that the package is loaded already, is in Message and in
  // the model's message pane; a package loaded is in the pane too.
  // LoadFrom, when given, is the file to open (a copy of Path's).
  TLoadOutcome LoadPackage(const std::string &Path, std::string &Message, const std::string &LoadFrom = {});
  // Releases the package's experts and takes their menu items away; the
  // notifiers it left registered and the interfaces it still holds are
  // faults in the ledger (and the message pane), unregistered and released.
  bool UnloadPackage(const std::string &Path);
  // The package Path names removed as Remove Package removes it and loaded
  // again from LoadFrom (its rebuilt file, or a copy of that), with what the
  // notifiers hear of each; the project and its files stay as they are.
  TLoadOutcome ReloadPackage(const std::string &Path, const std::string &LoadFrom, std::string &Message);

  TIdeModel Model;
  THostServices Services{Model};
  // What packages see: the services behind the trace, the faults and the ledger.
  TApiLayer Api;
  TServicesProxy ServicesProxy{Services, Api};
  std::unique_ptr<TMainWindow> Window;
  std::unique_ptr<TPackageLoader> Packages;
};

} // namespace ide
