#include "ide_install.h"

#include <QCoreApplication>

#include <filesystem>

namespace ide {

namespace {

std::string BesideProgram(const char *Relative) {
  namespace fs = std::filesystem;
  const fs::path Dir = QCoreApplication::applicationDirPath().toStdString();
  return (Dir / Relative).lexically_normal().string();
}

} // namespace

std::string Version() { return OMBREX_VERSION; }

std::string DefaultPackagePath() { return BesideProgram(OMBREX_BIN_TO_PACKAGEDIR "/libombrex3.so"); }

// The build tree links to the sources' examples/; the project shows where it really is.
std::string DefaultProjectPath() {
  std::error_code Ignored;
  return std::filesystem::weakly_canonical(BesideProgram(OMBREX_BIN_TO_EXAMPLESDIR), Ignored).string();
}

} // namespace ide
