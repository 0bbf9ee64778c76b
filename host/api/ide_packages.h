// Design-time packages: loaded with dlopen, checked for the API version they
// were built against, registered through their exported Register, and the
// experts they hand over.
#pragma once

#include "ota.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ide {

struct TApiLayer;

// Where one segment of a library lies in memory: [Start, End).
struct TMappedSpan {
  std::uintptr_t Start = 0, End = 0;
  bool Holds(const void *Address) const {
    const auto At = reinterpret_cast<std::uintptr_t>(Address);
    return Start <= At && At < End;
  }
};

struct TLoadedPackage {
  std::string Path;     // as it was named
  std::string Resolved; // the file it names, absolute, links resolved
  // Resolved as the ledger names the owner of what is handed to the package.
  const std::string *Owner = nullptr;
  void *Handle = nullptr;
  std::string LoadedFrom;               // the file opened: Resolved, or a copy of it
  std::vector<TMappedSpan> Spans;       // where the library's code and data lie in memory
  std::vector<ota::TIExpert *> Experts; // one reference each, owned here
};

enum class TLoadOutcome { Loaded, AlreadyLoaded, Failed };

// The file a package path names, as the kernel resolves it from the current
// folder: two names of one package give the same answer.
std::string ResolvedPackagePath(const std::string &Path);

class TPackageLoader {
public:
  // Layer, when given, traces the IDE's calls of the experts.
  explicit TPackageLoader(ota::TIToolServices *Services, TApiLayer *Layer = nullptr);
  ~TPackageLoader();
  TPackageLoader(const TPackageLoader &) = delete;
  TPackageLoader &operator=(const TPackageLoader &) = delete;

  // Loads the package and calls its Register with ToolServices set. Failed,
  // with Message naming the file and the reason, when it does not load, has no
  // Register, was built for another API version or lets an exception out of
  // Register (what it registered until then is released and it is not kept).
  // AlreadyLoaded, with Message saying so, when the file, by whatever name, is
  // loaded already: it is not registered twice.
  // LoadFrom, when given, is the file to open instead (a copy of Path's);
  // the package is still known by Path.
  TLoadOutcome Load(const std::string &Path, std::string &Message, const std::string &LoadFrom = {});
  // File opened as a package would be, refused as Load refuses it (with
  // Message): a handle to give to LetGo, or null. A file shorter than its own
  // headers say (a build still writing it) is refused without being opened.
  void *OpenLoadable(const std::string &File, std::string &Message) const;
  static void LetGo(void *Handle);
  const std::vector<TLoadedPackage> &Packages() const { return FPackages; }
  // The loaded package that Path names, by whatever name, or null.
  const TLoadedPackage *Find(const std::string &Path) const;
  // The loaded package whose code or data lies at Address, or null. Cheap
  // (a look at a few spans per package), as the IDE asks it of every
  // interface it hands out.
  const TLoadedPackage *PackageAt(const void *Address) const;
  // Takes the package off the list and hands over its experts (still
  // referenced) so that the caller can take their menu items away before it
  // releases them. The library stays mapped: its forms or notifiers may still be
  // alive, and unmapping their code under them would crash the IDE.
  bool Unload(const std::string &Path, std::vector<ota::TIExpert *> &Experts);
  // Releases every expert. The libraries stay mapped: code of theirs may still
  // be referenced by objects the application frees later.
  void ReleaseExperts();

private:
  // Why the library at Handle may not be registered, or empty when it may.
  static std::string RefusalOf(void *Handle);
  // Opens File, or says in Message why not.
  static void *Open(const std::string &Path, const std::string &File, std::string &Message);

  ota::TIToolServices *FServices;
  TApiLayer *FLayer;
  std::vector<TLoadedPackage> FPackages;
  TLoadedPackage *FRegistering = nullptr;
};

} // namespace ide
