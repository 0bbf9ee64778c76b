/*
 * Loads shared libraries as packages and keeps the experts each one registers. Load runs a
 * library's Register, during which the registrar callback installed by the constructor files
 * incoming experts under that package. Each stored reference leaves through Unload, which passes
 * it to the caller, or through ReleaseExperts.
 */
#include "ide_packages.h"

#include <dlfcn.h>

#include <algorithm>
#include <filesystem>

namespace ide {

TPackageLoader::TPackageLoader(ota::TIToolServices *Services) : FServices(Services) {
  ota::SetExpertRegistrar([this](ota::TIExpert *Expert) {
    // An expert registered outside Register belongs to the package loaded last.
    TLoadedPackage *Owner = FRegistering ? FRegistering : (FPackages.empty() ? nullptr : &FPackages.back());
    if (!Owner) {
      // The registrar consumes the reference even when it refuses the expert.
      Expert->Release();
      return false;
    }
    Owner->Experts.push_back(Expert);
    return true;
  });
}

TPackageLoader::~TPackageLoader() {
  ReleaseExperts();
  ota::SetExpertRegistrar(nullptr);
}

bool TPackageLoader::Load(const std::string &Path, std::string &Error) {
  // RTLD_NOW makes unresolved symbols fail here instead of during a later call.
  void *Handle = dlopen(Path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!Handle) {
    const char *Why = dlerror();
    Error = Path + ": cannot load the package: " + (Why ? Why : "unknown reason");
    return false;
  }
  using TRegister = void (*)();
  auto Register = reinterpret_cast<TRegister>(dlsym(Handle, "Register"));
  if (!Register) {
    Error = Path + ": not a package: it exports no Register function";
    dlclose(Handle);
    return false;
  }
  FPackages.push_back({Path, Handle, {}});
  // The entry must be listed before Register runs, because the callback stores experts through
  // this pointer.
  FRegistering = &FPackages.back();
  ota::ToolServices = FServices;
  Register();
  FRegistering = nullptr;
  return true;
}

bool TPackageLoader::Unload(const std::string &Path, std::vector<ota::TIExpert *> &Experts) {
  auto It = std::find_if(FPackages.begin(), FPackages.end(), [&Path](const TLoadedPackage &P) {
    // The comparison is purely textual: "/p/./a.so" matches "/p/a.so", but symbolic links are not
    // resolved.
    return std::filesystem::path(P.Path).lexically_normal() == std::filesystem::path(Path).lexically_normal();
  });
  if (It == FPackages.end())
    return false;
  Experts = std::move(It->Experts);
  FPackages.erase(It);
  return true;
}

void TPackageLoader::ReleaseExperts() {
  for (TLoadedPackage &P : FPackages) {
    for (ota::TIExpert *E : P.Experts)
      E->Release();
    // Emptying the list keeps the destructor's call from releasing the same references twice.
    P.Experts.clear();
  }
}

} // namespace ide
