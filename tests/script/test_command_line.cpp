// The host's command line, run as a separate program without a display.
#include "test_app.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <utility>

#include <unistd.h>

namespace {

// Runs the host program as a child process through the shell and checks what a user at a terminal
// would see: exit status, standard output and standard error. RunHost does the launching and
// returns the three in a TOutcome, which the tests compare with exact text, prefixes or line
// counts. Tests that need a script, a link or a loader log put it in the temporary directory under
// a name holding the process id, and remove it once the host has ended.
struct TOutcome {
  // Stays -1 when the command cannot be started or does not exit normally; no real exit status, 0
  // to 255, equals it.
  int Status = -1;
  std::string Out, Err;
};

// Runs the host with no display at all: --help, --version and a wrong command
// line must not need one. Bounded, so that a host waiting on a box nobody can
// see fails the test instead of hanging it.
TOutcome RunHost(const std::string &Args, const std::string &Program = OMBREX_IDE_PATH) {
  // One test at a time runs in a process, so the process id names the file.
  const std::string ErrFile =
      (std::filesystem::temp_directory_path() / ("ide-cmdline-" + std::to_string(getpid()) + ".err"))
          .string();
  // Nothing is quoted, so the shell splits Args into words, and Program may itself be a command
  // prefix that ends in the host's path. When the limit of 120 seconds is hit, timeout exits with
  // 124, which matches neither the 0 nor the 2 the tests expect.
  const std::string Command =
      "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM OMBREX_IDE_CONFIG=/nonexistent timeout 120 " +
      Program + " " + Args + " 2>" + ErrFile;
  TOutcome R;
  FILE *P = popen(Command.c_str(), "r");
  if (!P)
    return R;
  std::array<char, 4096> Buf;
  // Read to end of file before pclose waits, since a child blocked on a full pipe would never
  // exit. Standard error goes to a file, so this is the one pipe to drain.
  while (std::size_t N = fread(Buf.data(), 1, Buf.size(), P))
    R.Out.append(Buf.data(), N);
  const int Raw = pclose(P);
  // pclose gives a wait status, not the exit code: an exit with 2 arrives as 512 on Linux and is
  // unpacked to 2 here.
  R.Status = WIFEXITED(Raw) ? WEXITSTATUS(Raw) : -1;
  // Read only after pclose, when the child has ended and its error text is complete.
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
    for (const char *Says : {"Usage:", "[PROJECT]", "--script <FILE>", "--package <FILE>", "--trace <FILE>",
                             "--version", "-platform NAME", "xvfb-run"})
      EXPECT_NE(R.Out.find(Says), std::string::npos) << Args << ": " << Says << "\n" << R.Out;
    std::istringstream Lines(R.Out);
    for (std::string Line; std::getline(Lines, Line);)
      EXPECT_LE(Line.size(), 80u) << "a line of the help wider than a terminal: " << Line;
  }
}

TEST(CommandLine, WithNoDisplayAndNoScriptOneLineSaysHowToRunAndTheExitIsTwo) {
  for (const char *Args : {"", "/nonexistent", "-platform xcb", "-style fusion -reverse"}) {
    const TOutcome R = RunHost(Args);
    EXPECT_EQ(R.Status, 2) << Args << ": " << R.Err;
    EXPECT_EQ(R.Out, "") << Args;
    // rfind with position 0 can match only at the start, so this is a "starts with" test.
    EXPECT_EQ(R.Err.rfind("ide: no display to open a window on", 0), 0u) << Args << ": " << R.Err;
    for (const char *Says : {"--script FILE", "-platform offscreen", "xvfb-run"})
      EXPECT_NE(R.Err.find(Says), std::string::npos) << Args << ": " << Says << " in " << R.Err;
    // Exactly one newline: a second line, or a line left without its end, fails.
    EXPECT_EQ(std::count(R.Err.begin(), R.Err.end(), '\n'), 1) << Args << ": " << R.Err;
  }
}

TEST(CommandLine, APlatformThatDoesNotStartIsOneLineAndExitTwoNotAnAbort) {
  // Qt by itself aborts when no platform plugin can be started; such a death would not give status
  // 2.
  const TOutcome R = RunHost("-platform nosuchplatform");
  EXPECT_EQ(R.Status, 2) << R.Err;
  EXPECT_EQ(R.Err.rfind("ide: cannot open a window (", 0), 0u) << R.Err;
  EXPECT_NE(R.Err.find("nosuchplatform"), std::string::npos) << R.Err;
  EXPECT_EQ(std::count(R.Err.begin(), R.Err.end(), '\n'), 1) << R.Err;
}

TEST(CommandLine, OffscreenWithoutAScriptAProjectThatDoesNotOpenIsSaidAndEndsTheRun) {
  // The offscreen platform needs no display, so the run gets as far as opening the project. Both
  // the one-dash and the two-dash spelling must be understood.
  for (const char *Args : {"-platform offscreen /nonexistent", "--platform offscreen /nonexistent"}) {
    const TOutcome R = RunHost(Args);
    EXPECT_EQ(R.Status, 2) << Args << ": " << R.Err;
    EXPECT_NE(R.Err.find("ide: /nonexistent: cannot open the project"), std::string::npos)
        << Args << ": " << R.Err;
  }
}

TEST(CommandLine, QtsOwnOptionsAreTakenWithTheHostsOwn) {
  const std::filesystem::path Script =
      std::filesystem::temp_directory_path() / ("ide-qt-options-" + std::to_string(getpid()) + ".ombx");
  // The temporary stream is destroyed at the end of this statement, so the script is written and
  // closed before the host reads it.
  std::ofstream(Script) << "# nothing to do but start and leave\n";
  const testing_support::TTempProject Project;
  for (const std::string Args : {"-platform offscreen -style fusion -reverse",
                                 "-style=fusion -qwindowgeometry 640x480+10+10 --reverse",
                                 "-platform xcb -display :0 -stylesheet /nonexistent.qss"}) {
    const TOutcome R = RunHost(Args + " --script " + Script.string() + " " + Project.Dir().string());
    EXPECT_EQ(R.Status, 0) << Args << ": " << R.Err;
    EXPECT_EQ(R.Err.find("unknown option"), std::string::npos) << Args << ": " << R.Err;
  }
  std::filesystem::remove(Script);
}

TEST(CommandLine, TheStartReadsNoPictureThroughQtsImagePlugins) {
  // The add-in's icon and the menu bar's extension button are pictures the
  // start makes; read through Qt's image readers, they would load every
  // image format plugin (and the libraries those need) before the first paint.
  const std::filesystem::path Dir =
      std::filesystem::temp_directory_path() / ("ide-start-objects-" + std::to_string(getpid()));
  std::filesystem::create_directories(Dir);
  std::ofstream(Dir / "leave.ombx") << "form \"IDE*\"\n";
  const testing_support::TTempProject Project;
  // LD_DEBUG=files makes the dynamic loader log the objects it loads. It appends the process id to
  // the output name, as in loaded.1234, hence the search by prefix below.
  const TOutcome R =
      RunHost("--script " + (Dir / "leave.ombx").string() + " " + Project.Dir().string(),
              "env LD_DEBUG=files LD_DEBUG_OUTPUT=" + (Dir / "loaded").string() + " " OMBREX_IDE_PATH);
  EXPECT_EQ(R.Status, 0) << R.Err;
  std::string Loaded;
  for (const auto &Entry : std::filesystem::directory_iterator(Dir))
    if (Entry.path().filename().string().starts_with("loaded")) {
      std::ifstream In(Entry.path());
      std::stringstream S;
      S << In.rdbuf();
      Loaded += S.str();
    }
  std::filesystem::remove_all(Dir);
  // The bundled add-in was loaded, so its icon was made.
  EXPECT_NE(Loaded.find("libombrex3.so"), std::string::npos);
  // An empty log would pass this check too; finding the add-in's library above proves that there
  // was something to search.
  EXPECT_EQ(Loaded.find("imageformats"), std::string::npos) << "an image format plugin was loaded";
}

TEST(CommandLine, VersionPrintsTheProjectsVersion) {
  for (const char *Args : {"--version", "-v"}) {
    const TOutcome R = RunHost(Args);
    EXPECT_EQ(R.Status, 0) << Args << R.Err;
    EXPECT_EQ(R.Out, "ide " OMBREX_VERSION "\n") << Args;
    EXPECT_EQ(R.Err, "") << Args;
  }
}

TEST(CommandLine, MessagesAndTheVersionSayTheNameTheProgramWasRunAs) {
  // The installed command, and a link of the user's own to the build tree's.
  const std::filesystem::path Installed = std::filesystem::path(OMBREX_IDE_PATH).parent_path() / "ombrex-ide";
  const std::filesystem::path Links =
      std::filesystem::temp_directory_path() / ("ide-names-" + std::to_string(getpid()));
  std::filesystem::create_directories(Links);
  std::filesystem::create_symlink(OMBREX_IDE_PATH, Links / "my-ide");
  // All three pairs must have the same type, path and string, for the braced list to be deduced,
  // which is why the names are spelled as std::string.
  for (const auto &[Program, Name] :
       {std::pair{Installed, std::string("ombrex-ide")}, std::pair{Links / "my-ide", std::string("my-ide")},
        std::pair{std::filesystem::path(OMBREX_IDE_PATH), std::string("ide")}}) {
    SCOPED_TRACE(Program.string());
    const TOutcome Version = RunHost("--version", Program.string());
    EXPECT_EQ(Version.Out, Name + " " OMBREX_VERSION "\n");
    const TOutcome Wrong = RunHost("--bogus", Program.string());
    EXPECT_EQ(Wrong.Status, 2);
    // The name appears twice, so the hint must follow the link as well: "my-ide: unknown option
    // --bogus (my-ide --help lists the options)".
    EXPECT_EQ(Wrong.Err, Name + ": unknown option --bogus (" + Name + " --help lists the options)\n");
    const TOutcome NoDisplay = RunHost("", Program.string());
    EXPECT_EQ(NoDisplay.Err.rfind(Name + ": no display to open a window on", 0), 0u) << NoDisplay.Err;
  }
  std::filesystem::remove_all(Links);
}

TEST(CommandLine, AWrongCommandLineExitsTwoWithOneLineOfReason) {
  struct {
    const char *Args, *Says;
  } Cases[] = {
      {"--bogus", "ide: unknown option --bogus"},
      {"-x", "ide: unknown option -x"},
      {"--help-all", "ide: unknown option --help-all"},
      {"-platform=offscreen", "ide: unknown option -p"},
      {"-style", "ide: missing value after '-style'"},
      {"--script", "ide: missing value after '--script'"},
      {"--trace", "ide: missing value after '--trace'"},
      {"one two", "ide: more than one project given (two)"},
  };
  // Status 2 is also what a missing display gives, so the text in Says is what shows that the
  // command line was refused for the right reason. It is compared as a prefix, which leaves room
  // for a hint after it.
  for (const auto &C : Cases) {
    const TOutcome R = RunHost(C.Args);
    EXPECT_EQ(R.Status, 2) << C.Args;
    EXPECT_EQ(R.Out, "") << C.Args;
    EXPECT_EQ(R.Err.rfind(C.Says, 0), 0u) << C.Args << ": " << R.Err;
    EXPECT_EQ(std::count(R.Err.begin(), R.Err.end(), '\n'), 1) << C.Args << ": " << R.Err;
  }
}
