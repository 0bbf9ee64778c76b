// The host's command line, run as a separate program without a display.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <unistd.h>

namespace {

struct TOutcome {
  int Status = -1;
  std::string Out, Err;
};

// Runs the host with no display at all: --help, --version and a wrong command
// line must not need one.
TOutcome RunHost(const std::string &Args) {
  // One test at a time runs in a process, so the process id names the file.
  const std::string ErrFile =
      (std::filesystem::temp_directory_path() / ("ide-cmdline-" + std::to_string(getpid()) + ".err"))
          .string();
  const std::string Command =
      "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM OMBREX_IDE_CONFIG=/nonexistent " +
      std::string(OMBREX_IDE_PATH) + " " + Args + " 2>" + ErrFile;
  TOutcome R;
  FILE *P = popen(Command.c_str(), "r");
  if (!P)
    return R;
  std::array<char, 4096> Buf;
  while (std::size_t N = fread(Buf.data(), 1, Buf.size(), P))
    R.Out.append(Buf.data(), N);
  const int Raw = pclose(P);
  R.Status = WIFEXITED(Raw) ? WEXITSTATUS(Raw) : -1;
  std::ifstream In(ErrFile);
  std::stringstream S;
  S << In.rdbuf();
  R.Err = S.str();
  std::filesystem::remove(ErrFile);
  return R;
}

} // namespace

TEST(CommandLine, HelpGoesToStandardOutputAndSucceeds) {
  for (const char *Args : {"--help", "-h"}) {
    const TOutcome R = RunHost(Args);
    EXPECT_EQ(R.Status, 0) << Args << R.Err;
    EXPECT_EQ(R.Err, "") << Args;
    for (const char *Says :
         {"Usage:", "[PROJECT]", "--script <FILE>", "--package <FILE>", "--trace <FILE>", "--version"})
      EXPECT_NE(R.Out.find(Says), std::string::npos) << Args << ": " << Says << "\n" << R.Out;
  }
}

TEST(CommandLine, VersionPrintsTheProjectsVersion) {
  for (const char *Args : {"--version", "-v"}) {
    const TOutcome R = RunHost(Args);
    EXPECT_EQ(R.Status, 0) << Args << R.Err;
    EXPECT_EQ(R.Out, "ide " OMBREX_VERSION "\n") << Args;
    EXPECT_EQ(R.Err, "") << Args;
  }
}

TEST(CommandLine, AWrongCommandLineExitsTwoWithOneLineOfReason) {
  struct {
    const char *Args, *Says;
  } Cases[] = {
      {"--bogus", "ide: unknown option --bogus"},
      {"-x", "ide: unknown option -x"},
      {"--help-all", "ide: unknown option --help-all"},
      {"--script", "ide: missing value after '--script'"},
      {"--trace", "ide: missing value after '--trace'"},
      {"one two", "ide: more than one project given (two)"},
  };
  for (const auto &C : Cases) {
    const TOutcome R = RunHost(C.Args);
    EXPECT_EQ(R.Status, 2) << C.Args;
    EXPECT_EQ(R.Out, "") << C.Args;
    EXPECT_EQ(R.Err.rfind(C.Says, 0), 0u) << C.Args << ": " << R.Err;
    EXPECT_EQ(std::count(R.Err.begin(), R.Err.end(), '\n'), 1) << C.Args << ": " << R.Err;
  }
}
