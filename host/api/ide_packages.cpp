#include "ide_packages.h"

#include "ide_inbound.h"
#include "ide_proxies.h"

#include <dlfcn.h>

#include <algorithm>
#include <exception>
#include <filesystem>

namespace ide {

namespace {

using TRegisterFunction = void (*)();

} // namespace

std::string ResolvedPackagePath(const std::string &Path) {
  namespace fs = std::filesystem;
  std::error_code Ignored;
  const fs::path Absolute = fs::absolute(Path, Ignored);
  const fs::path Resolved = fs::weakly_canonical(Absolute, Ignored);
  return (Resolved.empty() ? Absolute.lexically_normal() : Resolved).string();
}

TPackageLoader::TPackageLoader(ota::TIToolServices *Services, TApiLayer *Layer)
    : FServices(Services), FLayer(Layer) {
  ota::SetExpertRegistrar([this](ota::TIExpert *Expert) {
    // An expert registered outside Register belongs to the package loaded last.
    TLoadedPackage *Owner = FRegistering ? FRegistering : (FPackages.empty() ? nullptr : &FPackages.back());
    if (!Owner) {
      Expert->Release();
      return false;
    }
    Owner->Experts.push_back(FLayer ? NewExpertStub(Expert, *FLayer, Owner->Resolved) : Expert);
    return true;
  });
}

TPackageLoader::~TPackageLoader() {
  ReleaseExperts();
  ota::SetExpertRegistrar(nullptr);
}

const TLoadedPackage *TPackageLoader::Find(const std::string &Path) const {
  const std::string Resolved = ResolvedPackagePath(Path);
  auto It = std::find_if(FPackages.begin(), FPackages.end(),
                         [&Resolved](const TLoadedPackage &P) { return P.Resolved == Resolved; });
  return It == FPackages.end() ? nullptr : &*It;
}

const TLoadedPackage *TPackageLoader::PackageAt(const void *Address) const {
  Dl_info Info{};
  if (!Address || !dladdr(Address, &Info))
    return nullptr;
  auto It = std::find_if(FPackages.begin(), FPackages.end(),
                         [&Info](const TLoadedPackage &P) { return P.Base == Info.dli_fbase; });
  return It == FPackages.end() ? nullptr : &*It;
}

std::string TPackageLoader::RefusalOf(void *Handle) {
  const std::string Ours = std::to_string(OTA_API_VERSION);
  const auto *Version = static_cast<const int *>(dlsym(Handle, OTA_API_VERSION_SYMBOL));
  if (!Version)
    return "it names no API version (a package defines Register with OTA_EXPORT_REGISTER); this IDE loads "
           "packages of API version " +
           Ours;
  if (*Version != OTA_API_VERSION)
    return "it was built for API version " + std::to_string(*Version) + "; this IDE loads API version " +
           Ours;
  return {};
}

TLoadOutcome TPackageLoader::Load(const std::string &Path, std::string &Message) {
  if (Find(Path)) {
    Message = Path + " is already loaded";
    return TLoadOutcome::AlreadyLoaded;
  }
  // The file the name means here: a bare name is a file in the current folder,
  // not one the dynamic linker would look for on its own path.
  const std::string Resolved = ResolvedPackagePath(Path);
  void *Handle = dlopen(Resolved.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!Handle) {
    const char *Why = dlerror();
    Message = Path + ": cannot load the package: " + (Why ? Why : "unknown reason");
    return TLoadOutcome::Failed;
  }
  // One library under two names (a hard link) is still one package.
  if (std::any_of(FPackages.begin(), FPackages.end(),
                  [Handle](const TLoadedPackage &P) { return P.Handle == Handle; })) {
    dlclose(Handle);
    Message = Path + " is already loaded";
    return TLoadOutcome::AlreadyLoaded;
  }
  auto RegisterFunction = reinterpret_cast<TRegisterFunction>(dlsym(Handle, "Register"));
  if (!RegisterFunction) {
    Message = Path + ": not a package: it exports no Register function";
    dlclose(Handle);
    return TLoadOutcome::Failed;
  }
  if (const std::string Refusal = RefusalOf(Handle); !Refusal.empty()) {
    Message = Path + ": not loaded: " + Refusal;
    dlclose(Handle);
    return TLoadOutcome::Failed;
  }
  Dl_info Info{};
  const void *Base =
      dladdr(reinterpret_cast<const void *>(RegisterFunction), &Info) ? Info.dli_fbase : nullptr;
  FPackages.push_back({Path, Resolved, Handle, Base, {}});
  FRegistering = &FPackages.back();
  ota::ToolServices = FServices;
  try {
    RegisterFunction();
  } catch (...) {
    FRegistering = nullptr;
    Message = Path + ": Register failed: " + WhatEscaped() + "; the package is not kept";
    // What it registered before it failed goes with it. The library stays
    // mapped: objects it made may still point at its code.
    for (ota::TIExpert *E : FPackages.back().Experts)
      E->Release();
    FPackages.pop_back();
    return TLoadOutcome::Failed;
  }
  FRegistering = nullptr;
  return TLoadOutcome::Loaded;
}

bool TPackageLoader::Unload(const std::string &Path, std::vector<ota::TIExpert *> &Experts) {
  const TLoadedPackage *Found = Find(Path);
  if (!Found)
    return false;
  auto It = FPackages.begin() + (Found - FPackages.data());
  Experts = std::move(It->Experts);
  FPackages.erase(It);
  return true;
}

void TPackageLoader::ReleaseExperts() {
  for (TLoadedPackage &P : FPackages) {
    for (ota::TIExpert *E : P.Experts)
      E->Release();
    P.Experts.clear();
  }
}

} // namespace ide
