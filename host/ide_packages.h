// Design-time packages: loaded with dlopen, registered through their exported
// Register, and the experts they hand over.
#pragma once

#include "ota.h"

#include <string>
#include <vector>

namespace ide {

struct TLoadedPackage {
  std::string Path;
  void *Handle = nullptr;
  std::vector<ota::TIExpert *> Experts; // one reference each, owned here
};

class TPackageLoader {
public:
  explicit TPackageLoader(ota::TIToolServices *Services);
  ~TPackageLoader();
  TPackageLoader(const TPackageLoader &) = delete;
  TPackageLoader &operator=(const TPackageLoader &) = delete;

  // Loads the package and calls its Register with ToolServices set. False with
  // Error naming the file and the reason when it does not load or has no
  // Register.
  bool Load(const std::string &Path, std::string &Error);
  const std::vector<TLoadedPackage> &Packages() const { return FPackages; }
  // Takes the package off the list and hands over its experts (still
  // referenced) so that the caller can take their menu items away before it
  // releases them. The library stays mapped: its forms or notifiers may still be
  // alive, and unmapping their code under them would crash the IDE.
  bool Unload(const std::string &Path, std::vector<ota::TIExpert *> &Experts);
  // Releases every expert. The libraries stay mapped: code of theirs may still
  // be referenced by objects the application frees later.
  void ReleaseExperts();

private:
  ota::TIToolServices *FServices;
  std::vector<TLoadedPackage> FPackages;
  TLoadedPackage *FRegistering = nullptr;
};

} // namespace ide
