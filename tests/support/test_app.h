// The Qt and class-library application objects every GUI test runs under, and
// helpers for temporary copies of projects.
#pragma once

#include "script_driver.h"
#include "vcl_application.h"

#include <QString>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace testing_support {

// A copy of a project folder (an empty folder when From is empty) that is
// removed when the test ends.
class TTempProject {
public:
  explicit TTempProject(const std::filesystem::path &From = OMBREX_EXAMPLES_DIR);
  ~TTempProject();
  TTempProject(const TTempProject &) = delete;
  TTempProject &operator=(const TTempProject &) = delete;

  const std::filesystem::path &Dir() const { return FDir; }
  std::string Path(const std::string &Name) const { return (FDir / Name).string(); }
  std::string Read(const std::string &Name) const;
  void Write(const std::string &Name, const std::string &Bytes) const;

private:
  std::filesystem::path FDir;
};

// Runs the event loop until Done holds: a file watcher's news and the
// model's timers come through it. The deadline only ends a test that would
// otherwise hang.
bool EventsUntil(const std::function<bool()> &Done);

// The recovery copies of every host in Root, the folder that holds a folder
// of each host's; and that there is one, and it ends with Text.
std::vector<std::filesystem::path> RecoveryCopiesUnder(const std::filesystem::path &Root);
bool OneRecoveryCopyUnderHolds(const std::filesystem::path &Root, const std::string &Text);
// The same of a project's folder.
std::vector<std::filesystem::path> RecoveryCopiesIn(const std::filesystem::path &Project);
bool OneRecoveryCopyHolds(const std::filesystem::path &Project, const std::string &Text);

// A scripted driver that also records what it was asked to show.
class TRecordingDriver : public script::TScriptDriver {
public:
  explicit TRecordingDriver(const QString &Script) : TScriptDriver("test", Script) {}
  int MessageBox(const std::string &Text, const std::string &Caption, unsigned Flags) override {
    Boxes.push_back({Text, Caption, Flags});
    return TScriptDriver::MessageBox(Text, Caption, Flags);
  }
  struct TBox {
    std::string Text, Caption;
    unsigned Flags;
  };
  std::vector<TBox> Boxes;
};

// Installs Driver on the application object for the scope, then restores it.
class TDriverScope {
public:
  explicit TDriverScope(vcl::TApplicationDriver &Driver) { vcl::Application->SetDriver(&Driver); }
  ~TDriverScope() {
    vcl::Application->DestroyOwnedForms();
    vcl::Application->SetDriver(nullptr);
  }
};

// Built with AddressSanitizer: its operator new ends the program on an
// allocation it cannot serve instead of throwing std::bad_alloc, and it maps
// far more address space than an address-space limit leaves room for.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool UnderAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool UnderAddressSanitizer = true;
#else
inline constexpr bool UnderAddressSanitizer = false;
#endif
#else
inline constexpr bool UnderAddressSanitizer = false;
#endif

} // namespace testing_support
