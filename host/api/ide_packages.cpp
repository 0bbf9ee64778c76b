#include "ide_packages.h"

#include "ide_inbound.h"
#include "ide_ledger.h"
#include "ide_proxies.h"

#include "vcl_bytes.h"

#include <dlfcn.h>
#include <link.h>

#include <algorithm>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>

namespace ide {

namespace {

using TRegisterFunction = void (*)();

// Whether every part of the ELF file that its headers place lies within it.
// A library cut short must never reach the dynamic linker: it maps what the
// headers say, and touching a page past the end of the file faults. A file
// that is not 64-bit ELF is left to the dynamic linker to refuse.
bool WholeAsItsHeadersSay(const std::string &File, std::string &Why) {
  std::ifstream In(File, std::ios::binary);
  std::error_code Error;
  const std::uintmax_t Size = std::filesystem::file_size(File, Error);
  std::uint8_t Header[64] = {};
  if (!In || Error || !In.read(reinterpret_cast<char *>(Header), sizeof Header))
    return true;
  if (Header[0] != 0x7F || Header[1] != 'E' || Header[2] != 'L' || Header[3] != 'F' || Header[4] != 2 ||
      Header[5] != 1)
    return true;
  const auto Fits = [&](std::uint64_t Offset, std::uint64_t Count) {
    return Offset <= Size && Count <= Size - Offset;
  };
  const auto PhOffset = vcl::LoadLE<std::uint64_t>(Header + 0x20);
  const auto ShOffset = vcl::LoadLE<std::uint64_t>(Header + 0x28);
  const auto PhSize = vcl::LoadLE<std::uint16_t>(Header + 0x36),
             PhCount = vcl::LoadLE<std::uint16_t>(Header + 0x38);
  const auto ShSize = vcl::LoadLE<std::uint16_t>(Header + 0x3A),
             ShCount = vcl::LoadLE<std::uint16_t>(Header + 0x3C);
  Why = "the file is shorter than its headers say (" + std::to_string(Size) +
        " bytes): a build may still be writing it";
  if (!Fits(PhOffset, std::uint64_t(PhSize) * PhCount) || !Fits(ShOffset, std::uint64_t(ShSize) * ShCount))
    return false;
  if (PhSize < 0x28)
    return true;
  std::vector<std::uint8_t> Table(std::size_t(PhSize) * PhCount);
  In.seekg(std::streamoff(PhOffset));
  if (!In.read(reinterpret_cast<char *>(Table.data()), std::streamsize(Table.size())))
    return false;
  for (std::size_t I = 0; I < PhCount; ++I) {
    const std::uint8_t *Entry = Table.data() + I * PhSize;
    if (!Fits(vcl::LoadLE<std::uint64_t>(Entry + 0x08), vcl::LoadLE<std::uint64_t>(Entry + 0x20)))
      return false;
  }
  Why.clear();
  return true;
}

// The spans of memory the library at Handle was mapped into, one for each of
// its loaded segments; none when the dynamic linker does not say.
std::vector<TMappedSpan> SpansOf(void *Handle) {
  struct TSearch {
    const link_map *Library = nullptr;
    std::vector<TMappedSpan> Spans;
  } Search;
  link_map *Library = nullptr;
  if (dlinfo(Handle, RTLD_DI_LINKMAP, &Library) != 0 || !Library)
    return {};
  Search.Library = Library;
  dl_iterate_phdr(
      [](dl_phdr_info *Info, std::size_t, void *Data) {
        auto &Found = *static_cast<TSearch *>(Data);
        // A library is told by its load address and its name together: the
        // program itself and the kernel's object may share an address of 0.
        if (Info->dlpi_addr != Found.Library->l_addr || !Info->dlpi_name ||
            std::strcmp(Info->dlpi_name, Found.Library->l_name) != 0)
          return 0;
        for (std::size_t I = 0; I < Info->dlpi_phnum; ++I) {
          const ElfW(Phdr) &Segment = Info->dlpi_phdr[I];
          if (Segment.p_type == PT_LOAD && Segment.p_memsz > 0)
            Found.Spans.push_back(
                {Info->dlpi_addr + Segment.p_vaddr, Info->dlpi_addr + Segment.p_vaddr + Segment.p_memsz});
        }
        return 1;
      },
      &Search);
  return Search.Spans;
}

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
                         [&Resolved](const TLoadedPackage &Loaded) { return Loaded.Resolved == Resolved; });
  return It == FPackages.end() ? nullptr : &*It;
}

const TLoadedPackage *TPackageLoader::PackageAt(const void *Address) const {
  // Not dladdr: it looks for the symbol as well, through the whole symbol
  // table of a library as large as the class library's, for every call.
  auto It = std::find_if(FPackages.begin(), FPackages.end(), [Address](const TLoadedPackage &Loaded) {
    return std::any_of(Loaded.Spans.begin(), Loaded.Spans.end(),
                       [Address](const TMappedSpan &Span) { return Span.Holds(Address); });
  });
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

void *TPackageLoader::Open(const std::string &Path, const std::string &File, std::string &Message) {
  if (std::string Why; !WholeAsItsHeadersSay(File, Why)) {
    Message = Path + ": cannot load the package: " + Why;
    return nullptr;
  }
  void *Handle = dlopen(File.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!Handle) {
    const char *Why = dlerror();
    Message = Path + ": cannot load the package: " + (Why ? Why : "unknown reason");
  }
  return Handle;
}

void *TPackageLoader::OpenLoadable(const std::string &File, std::string &Message) const {
  void *Handle = Open(File, File, Message);
  if (!Handle)
    return nullptr;
  if (!dlsym(Handle, "Register")) {
    Message = File + ": not a package: it exports no Register function";
    dlclose(Handle);
    return nullptr;
  }
  if (const std::string Refusal = RefusalOf(Handle); !Refusal.empty()) {
    Message = File + ": not loaded: " + Refusal;
    dlclose(Handle);
    return nullptr;
  }
  return Handle;
}

void TPackageLoader::LetGo(void *Handle) {
  if (Handle)
    dlclose(Handle);
}

TLoadOutcome TPackageLoader::Load(const std::string &Path, std::string &Message,
                                  const std::string &LoadFrom) {
  if (Find(Path)) {
    Message = Path + " is already loaded";
    return TLoadOutcome::AlreadyLoaded;
  }
  // The file the name means here: a bare name is a file in the current folder,
  // not one the dynamic linker would look for on its own path.
  const std::string Resolved = ResolvedPackagePath(Path);
  void *Handle = Open(Path, LoadFrom.empty() ? Resolved : LoadFrom, Message);
  if (!Handle)
    return TLoadOutcome::Failed;
  // One library under two names (a hard link) is still one package.
  if (std::any_of(FPackages.begin(), FPackages.end(),
                  [Handle](const TLoadedPackage &Loaded) { return Loaded.Handle == Handle; })) {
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
  FPackages.push_back({.Path = Path,
                       .Resolved = Resolved,
                       .Owner = TLedger::Instance().Owner(Resolved),
                       .Handle = Handle,
                       .LoadedFrom = LoadFrom.empty() ? Resolved : LoadFrom,
                       .Spans = SpansOf(Handle),
                       .Experts = {}});
  FRegistering = &FPackages.back();
  ota::ToolServices = FServices;
  try {
    RegisterFunction();
  } catch (...) {
    FRegistering = nullptr;
    Message = Path + ": Register failed: " + WhatEscaped() + "; the package is not kept";
    // What it registered before it failed goes with it. The library stays
    // mapped: objects it made may still point at its code.
    for (ota::TIExpert *Expert : FPackages.back().Experts)
      Expert->Release();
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
  for (TLoadedPackage &Package : FPackages) {
    for (ota::TIExpert *Expert : Package.Experts)
      Expert->Release();
    Package.Experts.clear();
  }
}

} // namespace ide
