// The host played from scripts, as a separate program, the way a user runs it.
#include "host_process.h"
#include "script_glob.h"
#include "script_recorder.h"
#include "test_app.h"

#include <QFile>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Status is the exit status of the shell that ran the host, or -1 when the shell could not be
// started or did not exit normally. Output holds standard output and standard error together, in
// the order they reached the pipe.
struct TRun {
  int Status;
  std::string Output;
  int Signal = 0; // the signal that ended the host, if one did
};

// Run from RunIn when given, so that the script's relative paths are in it.
// The IDE keeps its desktop in the folder named here, not in the user's home;
// by default one of this process, which runs of the suite at once do not share.
struct TOwnConfigDir {
  std::filesystem::path Dir =
      std::filesystem::temp_directory_path() / ("ide-script-config-" + std::to_string(::getpid()));
  TOwnConfigDir() { std::filesystem::create_directories(Dir); }
  ~TOwnConfigDir() {
    // The error code makes remove_all report a failure instead of throwing. This destructor runs
    // as the process exits, where an exception would end the whole test program.
    std::error_code Ignored;
    std::filesystem::remove_all(Dir, Ignored);
  }
};
std::string OwnConfigDir() {
  // The static is made at the first call and destroyed at the end of the process, so the runs that
  // name no folder of their own share one, and what one of them leaves there is present for the
  // next. A test that must not see that passes a folder of its project.
  static const TOwnConfigDir Own;
  return Own.Dir.string();
}

// Runs the host through a shell and waits for it to end, with no time limit. Args goes into the
// command line unquoted and the shell splits it into words, so the paths in it must hold no spaces
// or shell characters. ConfigDir and RunIn stand in single quotes and must hold no single quote.
TRun RunIde(const std::string &Args, const std::string &ConfigDir = OwnConfigDir(),
            const std::string &RunIn = "") {
  // A host that crashes on purpose leaves no core behind.
  const std::string Command = "ulimit -c 0; " + (RunIn.empty() ? "" : "cd '" + RunIn + "' && ") +
                              "OMBREX_IDE_CONFIG='" + ConfigDir + "' " + std::string(OMBREX_IDE_PATH) + " " +
                              Args + " 2>&1";
  FILE *P = popen(Command.c_str(), "r");
  TRun R{-1, {}};
  if (!P)
    return R;
  std::array<char, 4096> Buf;
  // Read to the end before pclose: a host with more to say than the pipe holds would otherwise
  // wait for a reader or be ended by SIGPIPE. fread gives 0 at the end of the output, which ends
  // the loop.
  while (std::size_t N = fread(Buf.data(), 1, Buf.size(), P))
    R.Output.append(Buf.data(), N);
  const int Raw = pclose(P);
  // A host ended by a signal can show in two ways. If the shell waited for it, the shell exits
  // normally with, say, 139 for SIGSEGV, and the next statement makes 139 - 128 = 11 of it. If the
  // shell gave its process over to the host, the signal is in Raw itself and Status stays -1.
  R.Status = WIFEXITED(Raw) ? WEXITSTATUS(Raw) : -1;
  // The shell in between says a signal as 128 and its number.
  R.Signal = WIFSIGNALED(Raw) ? WTERMSIG(Raw) : R.Status > 128 ? R.Status - 128 : 0;
  return R;
}

// Each test gets a new fixture object and so a project copy of its own, which it may change
// freely. Script puts a script into that copy and returns its full path, ready for the command
// line. Loops use one name again and again, since each run is over before the next row's text is
// written.
struct ScriptRun : ::testing::Test {
  testing_support::TTempProject Project;
  std::string Script(const std::string &Name, const std::string &Text) {
    Project.Write(Name, Text);
    return Project.Path(Name);
  }
};

} // namespace

TEST_F(ScriptRun, TheTourPassesAndLeavesTheProjectAlone) {
  const std::string Before = Project.Read("Unit2.cpp");
  const TRun R =
      RunIde("--script " + std::string(OMBREX_EXAMPLES_DIR) + "/tour.ombx " + Project.Dir().string());
  EXPECT_EQ(R.Status, 0) << R.Output;
  EXPECT_EQ(Project.Read("Unit2.cpp"), Before);
  // The offscreen platform's complaints about window features it lacks are not ours to show.
  EXPECT_EQ(R.Output.find("This plugin does not support"), std::string::npos) << R.Output;
}

TEST_F(ScriptRun, FailuresNameTheLineAndWhatWasFound) {
  struct {
    const char *Text, *Says;
  } Cases[] = {
      {"menu \"Help|&Ombrex...\"\nexpect-page \"Quick!\"\nexpect-page \"Actions\"\n",
       ":3: expected page \"Actions\" but \"Quick!\" is shown"},
      {"menu \"Help|&Ombrex...\"\nfrobnicate\n", ":2: unknown command frobnicate"},
      {"menu \"Help|No Such Item\"\n", ":1: no menu item \"No Such Item\""},
      {"menu \"Help|&Ombrex...\"\npage \"Actions\"\nclick BtnAbout\nkey Esc\n", ":3: unexpected message box"},
      {"expect-beep\n", ":1: expect-beep: nothing of the kind was shown"},
  };
  for (const auto &C : Cases) {
    const TRun R = RunIde("--script " + Script("bad.ombx", C.Text) + " " + Project.Dir().string());
    EXPECT_EQ(R.Status, 1) << C.Text << R.Output;
    EXPECT_NE(R.Output.find(C.Says), std::string::npos) << R.Output;
  }
}

TEST_F(ScriptRun, AFailureShowsAHugeArgumentShortened) {
  // 16 << 20 is 16,777,216 characters. They travel in the script file, not on the command line,
  // which could not carry so long an argument. The limit of 10,000 on the output below then proves
  // that the argument was cut, and the substr calls keep a failing test from printing all of it.
  const std::string Huge(std::size_t(16) << 20, 'q');
  const TRun R =
      RunIde("--script " + Script("huge.ombx", "form \"" + Huge + "\"\n") + " " + Project.Dir().string());
  EXPECT_EQ(R.Status, 1) << R.Output.substr(0, 2000);
  EXPECT_NE(R.Output.find(":1: "), std::string::npos) << R.Output.substr(0, 2000);
  EXPECT_NE(R.Output.find("characters left out"), std::string::npos) << R.Output.substr(0, 2000);
  EXPECT_LT(R.Output.size(), std::size_t(10000));
}

// Each row must end with status 2 and a message that names the culprit. The two package rows
// differ in how far they get: Unit2.cpp is no library at all, while libz loads but lacks the entry
// point, so that row needs libz at exactly this path. Nothing ever writes to the FIFO, so a host
// that simply opened it for reading would hang the test.
TEST_F(ScriptRun, BadCommandLinesNameTheFileAndExitNonZero) {
  const std::string Ok = Script("ok.ombx", "form \"IDE*\"\n");
  ASSERT_EQ(::mkfifo(Project.Path("fifo.ombx").c_str(), 0600), 0);
  struct {
    std::string Args, Says;
  } Cases[] = {
      {"--script " + Ok + " " + Project.Path("NoSuchProject"), "NoSuchProject"},
      {"--script " + Ok + " --package " + Project.Path("Unit2.cpp") + " " + Project.Dir().string(),
       "Unit2.cpp: cannot load the package"},
      {"--script " + Ok + " --package /usr/lib/x86_64-linux-gnu/libz.so.1 " + Project.Dir().string(),
       "exports no Register function"},
      {"--script " + Project.Path("missing.ombx"), "missing.ombx: cannot read the script"},
      // Read as a file, these would never end or never begin.
      {"--script /dev/zero", "/dev/zero: cannot read the script: not a file"},
      {"--script " + Project.Path("fifo.ombx"), "fifo.ombx: cannot read the script: not a file"},
      {"--bogus", "unknown option --bogus"},
      {"--script " + Ok + " --record " + Project.Path("r.ombx"), "--script and --record exclude each other"},
      {"--script " + Ok + " --watch", "--watch reloads the packages named with --package"},
      {"--record " + Project.Path("no/such/folder/r.ombx") + " " + Project.Dir().string(), "r.ombx"},
  };
  for (const auto &C : Cases) {
    const TRun R = RunIde(C.Args);
    EXPECT_EQ(R.Status, 2) << C.Args << "\n" << R.Output;
    EXPECT_NE(R.Output.find(C.Says), std::string::npos) << R.Output;
  }
}

// The targets are a link to an ordinary file, a FIFO and a device. No process reads the FIFO here,
// so a host that opened it for writing in the ordinary way would wait for a reader and the test
// would not end.
TEST_F(ScriptRun, ARecordingIsNeverWrittenThroughALinkNorOntoASpecialFile) {
  const std::string Victim = Project.Path("victim.txt"), Link = Project.Path("link.ombx");
  const std::string Pipe = Project.Path("pipe.ombx");
  Project.Write("victim.txt", "not a recording\n");
  std::filesystem::create_symlink(Victim, Link);
  ASSERT_EQ(::mkfifo(Pipe.c_str(), 0644), 0);
  struct {
    std::string Target, Says;
  } Cases[] = {
      {Link, "link.ombx is a symbolic link"},
      {Pipe, "pipe.ombx is not a regular file; to record to a pipe or standard output, name it as a stream"},
      {"/dev/null", "/dev/null is not a regular file"},
  };
  for (const auto &C : Cases) {
    const TRun R = RunIde("--record " + C.Target + " " + Project.Dir().string());
    EXPECT_EQ(R.Status, 2) << C.Target << "\n" << R.Output;
    EXPECT_NE(R.Output.find(C.Says), std::string::npos) << R.Output;
  }
  // The refusal alone does not show that nothing was touched. These checks would catch a host that
  // wrote through the link, or that replaced the link, the FIFO or the device with a new file
  // before it complained.
  EXPECT_EQ(Project.Read("victim.txt"), "not a recording\n");
  EXPECT_TRUE(std::filesystem::is_symlink(Link));
  EXPECT_TRUE(std::filesystem::is_fifo(Pipe));
  EXPECT_TRUE(std::filesystem::is_character_file("/dev/null"));
}

TEST_F(ScriptRun, InspectWalksDownToTheBufferAndSavesTheInsertedLine) {
  const TRun R =
      RunIde("--script " + std::string(OMBREX_EXAMPLES_DIR) + "/inspect.ombx " + Project.Dir().string(),
             Project.Path(""));
  EXPECT_EQ(R.Status, 0) << R.Output;
  // rfind with position 0 tests only the start of the text, so 0u means that the file begins with
  // this string. The inserted line must end in a carriage return and line feed and be followed
  // directly by the dashes of the line that came first before.
  EXPECT_EQ(Project.Read("Unit1.cpp").rfind("// inserted by the Edit Writer\r\n//----", 0), 0u);
  EXPECT_EQ(R.Output.find("interfaces at exit"), std::string::npos) << "nothing leaked: " << R.Output;
}

TEST_F(ScriptRun, ResourcesShowsTheFirstEntrysPictureAndLeavesTheResourcesAlone) {
  const std::string Before = Project.Read("Project1.res");
  const TRun R =
      RunIde("--script " + std::string(OMBREX_EXAMPLES_DIR) + "/resources.ombx " + Project.Dir().string(),
             Project.Path(""));
  EXPECT_EQ(R.Status, 0) << R.Output;
  EXPECT_EQ(Project.Read("Project1.res"), Before);
  EXPECT_EQ(R.Output.find("interfaces at exit"), std::string::npos) << "nothing leaked: " << R.Output;
}

// 64 << 20 makes 67,108,864 bytes. Each byte is the low eight bits of its offset, so the content
// repeats every 256 bytes and the right value at any place is known: offset 0x1234 holds 0x34.
TEST_F(ScriptRun, A64MiBEntryIsDumpedAndReadBackFromItsFirstLines) {
  std::string Data(std::size_t(64) << 20, '\0');
  for (std::size_t I = 0; I < Data.size(); ++I)
    Data[I] = char(I & 0xFF);
  Project.Write("data64.bin", Data);
  const std::string Before = Project.Read("Project1.res");
  // Named from the source folder the build knows, since __FILE__ may be
  // relative (a compiler cache rewrites it) and the host runs elsewhere.
  const std::string Script = (std::filesystem::path(OMBREX_SCRIPT_TESTS_DIR) / "data64.ombx").string();
  // The host starts in the project's folder, so that the relative names in the script, which
  // itself lies in the source tree, lead to data64.bin and put data64.png into the temporary copy.
  const TRun R =
      RunIde("--script " + Script + " " + Project.Dir().string(), Project.Path(""), Project.Dir().string());
  EXPECT_EQ(R.Status, 0) << R.Output;
  EXPECT_TRUE(std::filesystem::exists(Project.Path("data64.png")));
  // The entry was made in the open resource file only.
  EXPECT_EQ(Project.Read("Project1.res"), Before);
  EXPECT_EQ(R.Output.find("interfaces at exit"), std::string::npos) << "nothing leaked: " << R.Output;
}

// The same double click is played twice. With the fault on, the add-in gets nil and must show its
// error box; with the fault off, the module's window must open. A box the script did not expect,
// or a missing one, would fail the run, so status 0 covers both halves, and the trace then shows
// which answer was forced.
TEST_F(ScriptRun, FailMakesAnOperationAnswerNothingUntilTurnedOff) {
  const std::string Trace = Project.Path("calls.trace");
  const std::string S = Script("fail.ombx", "menu \"Help|&Ombrex...\"\n"
                                            "page \"Inspect\"\n"
                                            "click EnumProjectUnits\n"
                                            "fail GetModuleInterface\n"
                                            "double rEnumProjectUnits 2\n"
                                            "expect-message \"Error\" \"Module interface doesn't exist\"\n"
                                            "fail GetModuleInterface off\n"
                                            "double rEnumProjectUnits 2\n"
                                            "form \"*Unit2.cpp\"\n"
                                            "key Esc\n"
                                            "key Esc\n");
  const TRun R =
      RunIde("--trace " + Trace + " --script " + S + " " + Project.Dir().string(), Project.Path(""));
  EXPECT_EQ(R.Status, 0) << R.Output;
  const std::string Calls = Project.Read("calls.trace");
  EXPECT_NE(
      Calls.find("ToolServices.GetModuleInterface(\"" + Project.Path("Unit2.cpp") + "\") -> nil (fault)"),
      std::string::npos)
      << Calls;
  EXPECT_NE(Calls.find(".Release() -> 0"), std::string::npos) << Calls;
  const TRun Bad =
      RunIde("--script " + Script("bad.ombx", "fail NoSuchOperation\n") + " " + Project.Dir().string(),
             Project.Path(""));
  EXPECT_EQ(Bad.Status, 1);
  EXPECT_NE(Bad.Output.find(":1: fail: no API operation NoSuchOperation"), std::string::npos) << Bad.Output;
}

// GetMainMenu is first made to fail and then allowed, so the add-in has to recover from the error
// within one session. The item is found by its name, HelpAboutItem, and its click must bring up
// the IDE's own About box. The last check shows that neither the failed attempt nor the good one
// left an interface unreleased.
TEST_F(ScriptRun, MainMenuFromTheIdePageReachesAnItemAndClicksIt) {
  const std::string S = Script("menu.ombx", "menu \"Help|&Ombrex...\"\n"
                                            "page \"IDE\"\n"
                                            "fail GetMainMenu\n"
                                            "click GetMainMenu\n"
                                            "expect-message \"Error\" \"Main menu doesn't exist\"\n"
                                            "fail GetMainMenu off\n"
                                            "click GetMainMenu\n"
                                            "form \"Main Menu Interface\"\n"
                                            "set tFindMenuItem \"HelpAboutItem\"\n"
                                            "click FindMenuItem\n"
                                            "form \"*&About... [HelpAboutItem]\"\n"
                                            "expect tCaption \"&About...\"\n"
                                            "click ClickIt\n"
                                            "expect-message \"About IDE\" \"*\"\n"
                                            "close\n"
                                            "close\n"
                                            "key Esc\n");
  const TRun R = RunIde("--script " + S + " " + Project.Dir().string(), Project.Path(""));
  EXPECT_EQ(R.Status, 0) << R.Output;
  EXPECT_EQ(R.Output.find("interfaces at exit"), std::string::npos) << "nothing leaked: " << R.Output;
}

TEST_F(ScriptRun, AFailedRemoveNotifierStillUnregistersSoClosedWindowsAreNeverCalled) {
  // Closing a notifier window removes its notifier and deletes it; with the
  // removal failed on purpose the IDE must not keep calling it.
  const std::string Trace = Project.Path("calls.trace");
  // Two notifiers are registered, one with the IDE and one with the module of Unit2.cpp, before
  // RemoveNotifier is made to fail. Both windows are then closed, which deletes their notifiers.
  // The save and the make at the end are there to give the IDE reasons to notify: a notifier it
  // still kept would be called after its deletion.
  const std::string S = Script("give-back.ombx", "menu \"Help|&Ombrex...\"\n"
                                                 "page \"Notify\"\n"
                                                 "click btnAddNotifier\n"
                                                 "page \"Inspect\"\n"
                                                 "click EnumProjectUnits\n"
                                                 "double rEnumProjectUnits 2\n"
                                                 "form \"*Unit2.cpp\"\n"
                                                 "page \"Notify\"\n"
                                                 "click btnAddNotifier\n"
                                                 "key Esc\n"
                                                 "key Esc\n"
                                                 "fail RemoveNotifier\n"
                                                 "window \"ProjectNotifier\"\n"
                                                 "close\n"
                                                 "window \"" +
                                                     Project.Path("Unit2.cpp") +
                                                     "\"\n"
                                                     "close\n"
                                                     "window\n"
                                                     "menu \"File|Save &All\"\n"
                                                     "menu \"Project|&Make\"\n");
  const TRun R =
      RunIde("--trace " + Trace + " --script " + S + " " + Project.Dir().string(), Project.Path(""));
  EXPECT_EQ(R.Status, 0) << R.Output;
  const std::string Calls = Project.Read("calls.trace");
  // The space before module matches the one after the number that the trace puts in front of a
  // module. The answer is searched for from the found call onwards, so an earlier fault line
  // cannot satisfy it.
  for (const char *Who : {"ToolServices.RemoveNotifier(", " module.RemoveNotifier("}) {
    const std::size_t At = Calls.find(Who);
    ASSERT_NE(At, std::string::npos) << Who << "\n" << Calls;
    EXPECT_NE(Calls.find("-> false (fault; done all the same, the IDE answered true)", At), std::string::npos)
        << Calls;
  }
}

TEST_F(ScriptRun, TheWindowScriptPicturesTheEditorTheProjectPaneAndTheForm) {
  // The pictures land in the current folder: the copy's own.
  const TRun R =
      RunIde("--script " + std::string(OMBREX_EXAMPLES_DIR) + "/window.ombx " + Project.Dir().string(),
             Project.Path(""), Project.Dir().string());
  // In the loop that follows, file_size throws for a missing picture, which also fails the test,
  // and the floor of 1000 bytes rules out an empty or broken file without tying the test to exact
  // pixels.
  EXPECT_EQ(R.Status, 0) << R.Output;
  for (const char *Shot : {"window-main.png", "window-find.png"})
    EXPECT_GT(std::filesystem::file_size(Project.Path(Shot)), 1000u) << Shot;
}

// Each argument of set is one line of the editor's text. The empty third one puts a line break
// after "// two", so the saved file ends with a break and has two lines. The file must come out
// with carriage return and line feed, although the script names no line break at all.
TEST_F(ScriptRun, AScriptReadsAndSetsTheEditorsTextAndTheSaveWritesIt) {
  // The main source is the one file open.
  const std::string Run = Script("edit.ombx", "window \"IDE - Project1\"\n"
                                              "expect EditorView \"*USEUNIT(*Unit2.cpp*WinMain*\"\n"
                                              "set EditorView \"// one\" \"// two\" \"\"\n"
                                              "expect EditorView \"// one*// two*\"\n"
                                              "menu \"File|&Save\"\n");
  const TRun R = RunIde("--script " + Run + " " + Project.Dir().string());
  EXPECT_EQ(R.Status, 0) << R.Output;
  EXPECT_EQ(Project.Read("Project1.cpp"), "// one\r\n// two\r\n") << "the file's own line breaks";
}

namespace {

// Counts places that do not overlap, since the search goes on behind each hit: "aa" is in "aaa"
// once, found at 0 and then sought from 2. Part must not be empty, because the search would then
// stay at one place for ever.
std::size_t Occurrences(const std::string &Text, const std::string &Part) {
  std::size_t Count = 0;
  for (std::size_t At = Text.find(Part); At != std::string::npos; At = Text.find(Part, At + Part.size()))
    ++Count;
  return Count;
}

} // namespace

// A package that cannot be used stops the start with status 2, but naming a package twice is only
// remarked upon and the script still passes with 0. The count of exactly one catches a message
// that is given by both the loader and its caller, which a plain search would let through.
TEST_F(ScriptRun, APackageProblemIsSaidOnceAndASecondNameOfALoadedPackageLoadsNothing) {
  const std::string Ok = Script("ok.ombx", "form \"IDE*\"\n");
  const std::string Minimal = OMBREX_FIXTURE_PACKAGE_MINIMAL;
  struct {
    std::string Packages, Says;
    int Status;
  } Cases[] = {
      {"--package " + std::string(OMBREX_FIXTURE_PACKAGE_OTHER_API_VERSION), "built for API version", 2},
      {"--package " + std::string(OMBREX_FIXTURE_PACKAGE_REGISTERS_AND_THROWS),
       "Register failed: no licence for this machine", 2},
      {"--package " + Project.Path("Unit2.cpp"), "cannot load the package", 2},
      {"--package " + Minimal + " --package " + Minimal, Minimal + " is already loaded", 0},
  };
  for (const auto &C : Cases) {
    const TRun R = RunIde("--script " + Ok + " " + C.Packages + " " + Project.Dir().string());
    EXPECT_EQ(R.Status, C.Status) << C.Packages << "\n" << R.Output;
    EXPECT_EQ(Occurrences(R.Output, C.Says), 1u) << R.Output;
  }
}

TEST_F(ScriptRun, NewAddinWritesAProjectOnceAndRefusesWhatItCannotName) {
  const std::string Dir = Project.Path("greeter");
  TRun R = RunIde("--new-addin Greeter " + Dir);
  ASSERT_EQ(R.Status, 0) << R.Output;
  for (const char *File : {"CMakeLists.txt", "Greeter.cpp", "Greeter.ombx", "README.md"}) {
    const std::string Text = Project.Read("greeter/" + std::string(File));
    EXPECT_NE(Text.find("Greeter"), std::string::npos) << File;
    // An @ marks a placeholder in the templates, so one left in a written file means that a name
    // was not filled in.
    EXPECT_EQ(Text.find('@'), std::string::npos) << File << " keeps a placeholder:\n" << Text;
  }
  const std::string Source = Project.Read("greeter/Greeter.cpp");
  // The example add-in under the new name: one source for both.
  std::ifstream Hello(std::string(OMBREX_EXAMPLES_DIR) + "/addin/hello.cpp", std::ios::binary);
  std::string Example((std::istreambuf_iterator<char>(Hello)), std::istreambuf_iterator<char>());
  // Makes the same change to the example by hand that the command is expected to make. The search
  // respects case, so the two spellings need a pass each, and a lower-case hello stays. Going on
  // at At + To.size() skips the text just put in.
  for (const auto &[From, To] :
       {std::pair<std::string, std::string>{"Hello", "Greeter"}, {"HELLO", "GREETER"}})
    for (std::size_t At = Example.find(From); At != std::string::npos;
         At = Example.find(From, At + To.size()))
      Example.replace(At, From.size(), To);
  EXPECT_EQ(Source, Example);
  EXPECT_NE(Source.find("OTA_EXPORT_REGISTER void Register()"), std::string::npos);
  EXPECT_NE(Source.find("\"&Greeter...\""), std::string::npos);
  EXPECT_NE(Project.Read("greeter/Greeter.ombx").find("menu \"Help|&Greeter...\""), std::string::npos);
  EXPECT_NE(Project.Read("greeter/CMakeLists.txt").find("add_library(Greeter MODULE Greeter.cpp)"),
            std::string::npos);

  // A second time nothing is overwritten, not even a file the author changed.
  Project.Write("greeter/Greeter.cpp", "// mine\n");
  R = RunIde("--new-addin Greeter " + Dir);
  EXPECT_EQ(R.Status, 2) << R.Output;
  // The refusal covers the folder as a whole; the changed source file proves it, since a tool that
  // wrote over existing files would have replaced "// mine" with the example's text.
  EXPECT_NE(R.Output.find("is there already; nothing was written"), std::string::npos) << R.Output;
  EXPECT_EQ(Project.Read("greeter/Greeter.cpp"), "// mine\n");

  struct {
    std::string Args, Says;
  } Refused[] = {
      {"--new-addin 2fast " + Project.Path("x"), "\"2fast\" is not a name for an add-in"},
      {"--new-addin my-addin " + Project.Path("x"), "\"my-addin\" is not a name for an add-in"},
      {"--new-addin Ok --package p.so", "it takes no --package"},
      {"--new-addin Ok " + Project.Path("x") + " " + Project.Path("y"), "more than one project given"},
  };
  for (const auto &C : Refused) {
    R = RunIde(C.Args);
    EXPECT_EQ(R.Status, 2) << C.Args << "\n" << R.Output;
    EXPECT_NE(R.Output.find(C.Says), std::string::npos) << R.Output;
  }
  // Three of the refused rows name this folder, the last of them together with a valid add-in
  // name. It must not exist afterwards: the command line has to be judged before anything is
  // created.
  EXPECT_FALSE(std::filesystem::exists(Project.Path("x")));
}

namespace {

// A JUnit report read back as a CI server reads it: each test case with its
// failures.
struct TJunitCase {
  // The attributes are kept as text, just as they stand in the report. One that is absent reads as
  // an empty string and so cannot be mistaken for a number such as 0.
  std::string Name, File, Line;
  struct TFailure {
    std::string Type, Message, Text;
  };
  std::vector<TFailure> Failures;
};
struct TJunitReport {
  // Empty when the file could be opened and was well-formed XML to its end. Tests look at it
  // first, because after an error the cases hold only what was read before it.
  std::string Error;
  std::string SuiteTests, SuiteFailures;
  std::vector<TJunitCase> Cases;
};

// Walks through the report once from front to back. A failure element lies inside its testcase, so
// it belongs to the case added last; one that comes before any case is passed over.
TJunitReport ReadJunit(const std::string &Path) {
  TJunitReport R;
  QFile F(QString::fromStdString(Path));
  if (!F.open(QIODevice::ReadOnly)) {
    R.Error = "cannot read " + Path;
    return R;
  }
  QXmlStreamReader Xml(&F);
  auto Attr = [&Xml](const char *Name) { return Xml.attributes().value(Name).toString().toStdString(); };
  while (!Xml.atEnd()) {
    if (Xml.readNext() != QXmlStreamReader::StartElement)
      continue;
    if (Xml.name() == u"testsuite") {
      R.SuiteTests = Attr("tests");
      R.SuiteFailures = Attr("failures");
    } else if (Xml.name() == u"testcase") {
      R.Cases.push_back({Attr("name"), Attr("file"), Attr("line"), {}});
    } else if (Xml.name() == u"failure" && !R.Cases.empty()) {
      // The attributes are taken before the text, because readElementText moves the reader on to
      // the closing tag, where the attributes of the opening one can no longer be read.
      TJunitCase::TFailure Failure{Attr("type"), Attr("message"), {}};
      Failure.Text = Xml.readElementText().toStdString();
      R.Cases.back().Failures.push_back(Failure);
    }
  }
  // atEnd is also true after a parse error, so the loop ends in both cases and only hasError tells
  // a complete report from a broken one.
  if (Xml.hasError())
    R.Error = Xml.errorString().toStdString();
  return R;
}

} // namespace

TEST_F(ScriptRun, AJunitReportReadsBackAsTheScriptsCaseAndTheLedgersCase) {
  const std::string Report = Project.Path("report.xml");
  {
    SCOPED_TRACE("a passing script");
    const std::string Ok = Script("ok.ombx", "menu \"Help|&Ombrex...\"\nexpect-page \"Quick!\"\nkey Esc\n");
    const TRun R = RunIde("--script " + Ok + " --junit " + Report + " " + Project.Dir().string());
    ASSERT_EQ(R.Status, 0) << R.Output;
    const TJunitReport J = ReadJunit(Report);
    ASSERT_EQ(J.Error, "");
    // One script makes two cases: its own lines, and the ledger of interfaces checked at exit.
    // They are separate so that a leak can fail the second while the first passes, as the last
    // block shows.
    EXPECT_EQ(J.SuiteTests, "2");
    EXPECT_EQ(J.SuiteFailures, "0");
    ASSERT_EQ(J.Cases.size(), 2u);
    EXPECT_EQ(J.Cases[0].Name, "ok.ombx");
    EXPECT_EQ(J.Cases[0].File, Ok);
    EXPECT_TRUE(J.Cases[0].Failures.empty());
    EXPECT_EQ(J.Cases[1].Name, "ok.ombx: interfaces at exit");
    EXPECT_TRUE(J.Cases[1].Failures.empty());
  }
  {
    SCOPED_TRACE("a failing line, with a quote and a <tag> in what it says");
    const std::string Bad =
        Script("bad.ombx", "# looks first\nmenu \"Help|&Ombrex...\"\nexpect-page \"<Actions>\"\n");
    const TRun R = RunIde("--script " + Bad + " --junit " + Report + " " + Project.Dir().string());
    ASSERT_EQ(R.Status, 1) << R.Output;
    const TJunitReport J = ReadJunit(Report);
    ASSERT_EQ(J.Error, "");
    EXPECT_EQ(J.SuiteFailures, "1");
    ASSERT_EQ(J.Cases.size(), 2u);
    EXPECT_EQ(J.Cases[0].Line, "3");
    ASSERT_EQ(J.Cases[0].Failures.size(), 1u);
    EXPECT_EQ(J.Cases[0].Failures[0].Type, "script");
    EXPECT_EQ(J.Cases[0].Failures[0].Message, "line 3: expected page \"<Actions>\" but \"Quick!\" is shown");
    EXPECT_EQ(J.Cases[0].Failures[0].Text, Bad + ":3: expected page \"<Actions>\" but \"Quick!\" is shown");
    EXPECT_TRUE(J.Cases[1].Failures.empty());
  }
  {
    SCOPED_TRACE("a leak and a release too many, the script itself passing");
    const std::string Leaky = Script("leaky.ombx", "menu \"Help|LEAKY\"\n");
    const TRun R = RunIde("--script " + Leaky + " --junit " + Report + " --package " +
                          OMBREX_FIXTURE_PACKAGE_LEAKS_AND_RELEASES_TWICE + " " + Project.Dir().string());
    // The script's only line succeeds, yet the status is 1, because what the ledger finds at exit
    // fails the run too.
    ASSERT_EQ(R.Status, 1) << R.Output;
    const TJunitReport J = ReadJunit(Report);
    ASSERT_EQ(J.Error, "");
    EXPECT_EQ(J.SuiteFailures, "1");
    ASSERT_EQ(J.Cases.size(), 2u);
    EXPECT_TRUE(J.Cases[0].Failures.empty());
    ASSERT_EQ(J.Cases[1].Failures.size(), 1u);
    const TJunitCase::TFailure &Ledger = J.Cases[1].Failures[0];
    EXPECT_EQ(Ledger.Type, "ledger");
    EXPECT_EQ(Ledger.Message.rfind("1 leak, 1 fault: leak: #", 0), 0u) << Ledger.Message;
    EXPECT_NE(Ledger.Text.find("module with 1 reference(s), from ToolServices.GetModuleInterface("),
              std::string::npos)
        << Ledger.Text;
    // The first and the last line break differ only when there are at least two. With one break,
    // or with none, both searches give the same value and the check fails.
    EXPECT_NE(Ledger.Text.find("\n"), Ledger.Text.rfind("\n")) << "one line each: " << Ledger.Text;
  }
}

TEST_F(ScriptRun, JunitNeedsAScriptAndAPlaceItCanWrite) {
  const std::string Ok = Script("ok.ombx", "form \"IDE*\"\n");
  TRun R = RunIde("--junit " + Project.Path("r.xml"));
  EXPECT_EQ(R.Status, 2) << R.Output;
  EXPECT_NE(R.Output.find("--junit reports a script run; give --script too"), std::string::npos) << R.Output;
  R = RunIde("--script " + Ok + " --junit " + Project.Path("no/such/folder/r.xml") + " " +
             Project.Dir().string());
  EXPECT_EQ(R.Status, 2) << R.Output;
  EXPECT_NE(R.Output.find("r.xml: cannot write the JUnit report"), std::string::npos) << R.Output;
}

// The heading lasts until the first command; blank lines and indentation do not end it. Of the
// five lines that look alike, three count: "packages" is another word, and the last one comes
// after a command. Quotes are optional, but keep a path with a space in one piece.
TEST(RecordedPackages, AreTheHeadingsPackageLinesBeforeTheFirstCommand) {
  EXPECT_EQ(script::TScriptRecorder::RecordedPackages("# Recorded 2026-12-25 10:00 UTC on /p/Project1.cpp\n"
                                                      "# package \"/lib/a.so\"\n"
                                                      "\n"
                                                      "  # package \"/my dir/b.so\"\n"
                                                      "# packages \"/not/this.so\"\n"
                                                      "# package unquoted/too.so\n"
                                                      "menu \"Help|&Ombrex...\"\n"
                                                      "# package \"/after/a/command.so\"\n"),
            QStringList({"/lib/a.so", "/my dir/b.so", "unquoted/too.so"}));
  EXPECT_TRUE(script::TScriptRecorder::RecordedPackages("menu \"Help|&Ombrex...\"\n").isEmpty());
}

TEST_F(ScriptRun, AScriptLoadsThePackagesItsHeadingNamesUnlessTheCommandLineNamesOthers) {
  const std::string Minimal = OMBREX_FIXTURE_PACKAGE_MINIMAL;
  const std::string Recorded = Script("recorded.ombx", "# Recorded 2026-12-25 10:00 UTC on somewhere\n"
                                                       "# package \"" +
                                                           Minimal +
                                                           "\"\n"
                                                           "menu \"Help|MINIMAL\"\n");
  TRun R = RunIde("--script " + Recorded + " " + Project.Dir().string());
  EXPECT_EQ(R.Status, 0) << R.Output;
  EXPECT_NE(R.Output.find("Loaded package " + Minimal), std::string::npos) << R.Output;
  EXPECT_EQ(R.Output.find("libombrex3.so"), std::string::npos)
      << "the bundled add-in is not loaded: " << R.Output;

  R = RunIde("--script " + Recorded + " --package " +
             std::string(OMBREX_FIXTURE_PACKAGE_LEAKS_AND_RELEASES_TWICE) + " " + Project.Dir().string());
  EXPECT_EQ(R.Status, 1) << R.Output;
  EXPECT_NE(R.Output.find(":3: no menu item \"MINIMAL\""), std::string::npos)
      << "the command line's package, not the heading's: " << R.Output;

  const std::string Missing =
      Script("missing.ombx", "# package \"" + Project.Path("gone.so") + "\"\nmenu \"Help|X\"\n");
  // A package named in the heading that cannot be loaded is treated like one on the command line:
  // status 2, not the 1 of a failed script line.
  R = RunIde("--script " + Missing + " " + Project.Dir().string());
  EXPECT_EQ(R.Status, 2) << R.Output;
  EXPECT_NE(R.Output.find("gone.so: cannot load the package"), std::string::npos) << R.Output;
}

namespace {

// Splits at line feeds and drops them. A last line without one is kept, and a final line feed adds
// no empty line: "a\nb" and "a\nb\n" both give two lines, and an empty text gives none.
std::vector<std::string> LinesOf(const std::string &Text) {
  std::vector<std::string> Out;
  std::size_t At = 0;
  for (std::size_t End; (End = Text.find('\n', At)) != std::string::npos; At = End + 1)
    Out.push_back(Text.substr(At, End - At));
  if (At < Text.size())
    Out.push_back(Text.substr(At));
  return Out;
}

// Whether Text matches Pattern as the script language's expect reads it.
bool Matches(const std::string &Pattern, const std::string &Text) {
  // The pattern has to cover the whole line, not just a part of it, so the callers put a star
  // wherever numbers or further text may stand.
  script::TPieceGlob Glob = script::TPieceGlob::Pattern(QString::fromStdString(Pattern));
  Glob.Feed(Text.data(), Text.size());
  return Glob.Matched();
}

// Where the first line from From matching Pattern is, or -1.
int FirstLine(const std::vector<std::string> &Lines, const std::string &Pattern, int From = 0) {
  for (int I = std::max(From, 0); I < int(Lines.size()); ++I)
    if (Matches(Pattern, Lines[std::size_t(I)]))
      return I;
  return -1;
}

} // namespace

TEST_F(ScriptRun, TheTraceOfAScriptedSessionHasTheCallsIntoTheAddinInTheirPlaces) {
  const std::string Trace = Project.Path("inspect.trace");
  const TRun R = RunIde("--script " + std::string(OMBREX_EXAMPLES_DIR) + "/inspect.ombx --trace " + Trace +
                        " " + Project.Dir().string());
  ASSERT_EQ(R.Status, 0) << R.Output;
  const std::vector<std::string> Lines = LinesOf(Project.Read("inspect.trace"));
  // The menu item is made from what the expert answers, then chosen; the
  // window registers a module notifier, hears the save and unregisters.
  const int Caption = FirstLine(Lines, "<= #* expert.GetMenuText() -> \"&Ombrex...\"");
  const int Execute = FirstLine(Lines, "=> #* expert.Execute()");
  const int Added = FirstLine(Lines, "#* module.AddNotifier(#* module notifier) -> true");
  // At least 1, because the next check looks at the line just before. There the call must stand
  // ("=>") directly ahead of its return ("<="), which shows that nothing else was traced in
  // between.
  ASSERT_GE(Caption, 1);
  EXPECT_EQ(FirstLine(Lines, "=> #* expert.GetMenuText()"), Caption - 1);
  ASSERT_GT(Execute, Caption);
  ASSERT_GT(Added, Execute);
  const std::string &AddLine = Lines[std::size_t(Added)];
  // Takes what stands between the brackets: from "#7 module.AddNotifier(#9 module notifier) ->
  // true" it cuts "#9 module notifier". With its number, the name picks out this one notifier in
  // the searches below, not another of the same kind.
  const std::string Notifier =
      AddLine.substr(AddLine.find('(') + 1, AddLine.find(')') - AddLine.find('(') - 1);
  int At = Added;
  for (const char *Code : {"ncBeforeSave", "ncFormSaving", "ncAfterSave"}) {
    const int Next = FirstLine(Lines, "=> " + Notifier + ".Notify(" + Code + ")", At);
    EXPECT_GT(Next, At) << Code;
    // Keeps the place of the last notification found. If one is missing, Next is -1 and the max
    // leaves At where it was, so the remaining ones are still looked for in order and reported on
    // their own.
    At = std::max(At, Next);
  }
  EXPECT_GT(FirstLine(Lines, "#* module.RemoveNotifier(" + Notifier + ") -> true", Added), At);
  // The IDE gives its reference back as it ends.
  EXPECT_EQ(Lines.back().rfind("<= #", 0), 0u) << Lines.back();
  EXPECT_TRUE(Lines.back().ends_with(" expert.Release() -> 0")) << Lines.back();
}

TEST_F(ScriptRun, ACrashInsideAPackageSaysWhichCallAndWhichPackageThenEndsTheRun) {
  const std::string Package = OMBREX_FIXTURE_PACKAGE_CRASHES;
  // The host names the package by its resolved path, while the build's path may go through
  // symbolic links. The expected text is made from the canonical form for that reason.
  const std::string Resolved = std::filesystem::canonical(Package).string();
  Project.Write("Crash.cpp", "// opened, it crashes the package's notifier\n");
  struct {
    std::string Script, Signal, Call;
  } Cases[] = {
      {"menu \"Help|SEGV\"\n", "SIGSEGV", "#* expert.Execute()"},
      {"menu \"Help|ABORT\"\n", "SIGABRT", "#* expert.Execute()"},
      {"menu \"Help|FPE\"\n", "SIGFPE", "#* expert.Execute()"},
      {"menu \"File|&Open...\"\nanswer-file \"Crash.cpp\"\n", "SIGSEGV",
       "#* add-in notifier.FileNotify(fnFileOpened, \"*Crash.cpp\")"},
  };
  for (const auto &C : Cases) {
    SCOPED_TRACE(C.Script);
    const TRun R = RunIde("--script " + Script("crash.ombx", C.Script) + " --package " + Package + " " +
                          Project.Dir().string());
    EXPECT_NE(R.Status, 0);
    EXPECT_NE(R.Signal, 0) << "the signal ends the host, as it would have";
    const std::vector<std::string> Lines = LinesOf(R.Output);
    const int Said = FirstLine(Lines, "ide: " + C.Signal + " (*) while the IDE was calling into a package:");
    ASSERT_GE(Said, 0) << R.Output;
    // The line that names the call and the package must follow the signal's line directly. The
    // search starts at Said, so a match further up cannot stand in for it.
    EXPECT_EQ(FirstLine(Lines, "ide:   in " + C.Call + ", package " + Resolved, Said), Said + 1) << R.Output;
    const int Trace = FirstLine(Lines, "ide: the last lines of the trace:", Said);
    ASSERT_GT(Trace, Said) << R.Output;
    // The trace ends with the call in progress and what the package did in it.
    const int End = FirstLine(Lines, "ide: the IDE ends here*", Trace);
    const int Began = FirstLine(Lines, "ide:   => " + C.Call, Trace);
    ASSERT_GT(Began, Trace) << R.Output;
    const bool Executes = C.Call.find("Execute") != std::string::npos;
    // Executes counts as 0 or 1. In the three menu rows the package makes one call of its own,
    // GetUnitCount, before it crashes, so the end comes two lines after the call began; in the
    // notifier row it makes none and the end is the very next line.
    EXPECT_EQ(End, Began + 1 + Executes) << R.Output;
    if (Executes) {
      EXPECT_EQ(FirstLine(Lines, "ide:   ToolServices.GetUnitCount() -> 3", Began), Began + 1) << R.Output;
    }
  }
}

TEST_F(ScriptRun, ANotifierDeletedWhileRegisteredOrLeftRegisteredFailsTheRunWithoutACrash) {
  const std::string Package = OMBREX_FIXTURE_PACKAGE_DANGLING_NOTIFIER;
  const std::string Resolved = std::filesystem::canonical(Package).string();
  const TRun R = RunIde("--script " + Script("ok.ombx", "form \"IDE*\"\n") + " --package " + Package + " " +
                        Project.Dir().string());
  // Status 1 together with Signal 0 is the point: the run is failed by what the report lists, not
  // by a call on the deleted notifier that brought the host down.
  EXPECT_EQ(R.Status, 1) << R.Output;
  EXPECT_EQ(R.Signal, 0) << R.Output;
  const std::vector<std::string> Lines = LinesOf(R.Output);
  const int Report = FirstLine(Lines, "ide: interfaces at exit:");
  ASSERT_GE(Report, 0) << R.Output;
  EXPECT_GT(
      FirstLine(
          Lines,
          "notifier deleted while still registered: #* add-in notifier from ToolServices.AddNotifier in " +
              Resolved + "; *",
          Report),
      Report)
      << R.Output;
  EXPECT_GT(FirstLine(Lines,
                      "notifier still registered when the IDE was left: #* module notifier from #* "
                      "module.AddNotifier in " +
                          Resolved + "; *",
                      Report),
            Report)
      << R.Output;
}

namespace {

// The package that keeps a module from the IDE's call of its expert, and the
// main menu and an editor from its modeless form's Keep button.
const std::string KeepAll = "menu \"Help|KEEPER\"\n"
                            "window \"Keeper\"\n"
                            "click KeepButton\n"
                            "expect Answers \"kept: menu yes, editor yes\"\n"
                            "window\n";
// Its Use button once the IDE took back what it kept: every call answered
// with nothing.
const std::string UseAfterRemoval = "window \"Keeper\"\n"
                                    "click UseButton\n"
                                    "expect Answers \"project no, items no, lines 0\"\n";

// What the package kept, as the ledger reports each: its kind, the call
// that handed it out.
struct TKeptInterface {
  // Both are parts of a pattern: a star in From stands for what differs from run to run, such as a
  // folder or an interface's number.
  std::string Kind, From;
};
// Both tests of the keeping package go by this table, and the removal check also takes the number
// of leaks from its size. If the package comes to keep something more, it needs a row here.
const TKeptInterface KeptInterfaces[] = {
    {"module", "ToolServices.GetModuleInterface(\"*Project1.cpp\")"},
    {"main menu", "ToolServices.GetMainMenu()"},
    {"editor", "#* module.GetEditorInterface()"},
};

// The lines of Output from the exit report's heading on; empty without one.
std::vector<std::string> ExitReport(const std::string &Output) {
  // The heading itself is the first line returned, so an empty result means that there was no
  // report at all, not that the report had nothing to list.
  const std::vector<std::string> Lines = LinesOf(Output);
  const int Heading = FirstLine(Lines, "ide: interfaces at exit:");
  return Heading < 0 ? std::vector<std::string>()
                     : std::vector<std::string>(Lines.begin() + Heading, Lines.end());
}

// Output says, in the message pane and in the exit report, that the package
// at Resolved was removed holding each of what it kept, and that each of the
// calls its Use button made afterwards was on what the IDE took back.
void ExpectTakenBackAtRemoval(const std::string &Output, const std::string &Resolved) {
  const std::vector<std::string> Lines = LinesOf(Output);
  const std::vector<std::string> Report = ExitReport(Output);
  // ASSERT leaves only this function, and the calling test goes on. That is harmless as long as
  // this call stays the last step of its test.
  ASSERT_FALSE(Report.empty()) << Output;
  int Leaks = 0;
  for (const std::string &Line : Report)
    Leaks += Line.starts_with("leak: ");
  // Exactly three, the size of the table. A fourth line would be an interface that the removal
  // missed and that was only found at exit; the searches below would not notice it.
  EXPECT_EQ(Leaks, int(std::size(KeptInterfaces))) << "nothing left for the exit to find: " << Output;
  for (const TKeptInterface &Kept : KeptInterfaces) {
    SCOPED_TRACE(Kept.Kind);
    // The same sentence is due twice: with "ide: " in front when the package is removed, and
    // without it in the exit report. Since a pattern covers a whole line, neither of the two
    // searches can be satisfied by the other's line.
    const std::string Leak = "leak: #* " + Kept.Kind + " with 1 reference(s), from " + Kept.From +
                             ", held by " + Resolved + " when it was removed; the IDE released it";
    EXPECT_GE(FirstLine(Lines, "ide: " + Leak), 0) << "said in the message pane as it happens: " << Output;
    EXPECT_GE(FirstLine(Report, Leak), 0) << Output;
  }
  for (const auto &[Call, Kind] :
       {std::pair{"IsProjectModule", "module"}, std::pair{"GetMenuItems", "main menu"},
        std::pair{"LinesInBuffer", "editor"}})
    EXPECT_GE(FirstLine(Report, std::string(Call) +
                                    " on an interface the IDE released when its package was "
                                    "removed: #* " +
                                    Kind + " from * (held by " + Resolved + ")"),
              0)
        << Output;
}

} // namespace

TEST_F(ScriptRun, InterfacesAPackageKeepsAreItsOwnHoweverItGotThemAndAreReportedAtExit) {
  const std::string Package = OMBREX_FIXTURE_PACKAGE_KEEPS_INTERFACES;
  const std::string Resolved = std::filesystem::canonical(Package).string();
  const TRun R = RunIde("--script " + Script("keep.ombx", KeepAll) + " --package " + Package + " " +
                        Project.Dir().string());
  EXPECT_EQ(R.Status, 1) << R.Output;
  EXPECT_EQ(R.Signal, 0) << R.Output;
  const std::vector<std::string> Report = ExitReport(R.Output);
  ASSERT_FALSE(Report.empty()) << R.Output;
  for (const TKeptInterface &Kept : KeptInterfaces) {
    SCOPED_TRACE(Kept.Kind);
    const int At =
        FirstLine(Report, "leak: #* " + Kept.Kind + " with 1 reference(s), from " + Kept.From + "*");
    ASSERT_GE(At, 0) << R.Output;
    // The pattern above ends in a star, so the holder is checked here. Ending with the path also
    // shows that the package was still loaded at exit: after a removal the line would go on with
    // "when it was removed".
    EXPECT_TRUE(Report[std::size_t(At)].ends_with(", held by " + Resolved)) << Report[std::size_t(At)];
  }
}

TEST_F(ScriptRun, RemovingAPackageReleasesWhatItStillHoldsAndItsLaterCallsAreFaults) {
  const std::string Package = OMBREX_FIXTURE_PACKAGE_KEEPS_INTERFACES;
  const std::string Resolved = std::filesystem::canonical(Package).string();
  // Played between the two halves: the package first takes its interfaces, is then removed, and
  // its window, which is still there, is asked to use them. The exit report must therefore hold
  // both the leaks and the faulty calls.
  const std::string Remove = "menu \"Component|Remove Package...\"\nanswer-file \"" + Package + "\"\n";
  const TRun R = RunIde("--script " + Script("remove.ombx", KeepAll + Remove + UseAfterRemoval) +
                        " --package " + Package + " " + Project.Dir().string());
  EXPECT_EQ(R.Status, 1) << R.Output;
  EXPECT_EQ(R.Signal, 0) << R.Output;
  EXPECT_NE(R.Output.find("ide: Removed package " + Package), std::string::npos) << R.Output;
  ExpectTakenBackAtRemoval(R.Output, Resolved);
}

TEST_F(ScriptRun, AWatchedPackageRebuiltGoesAsRemovePackageTakesOneWithWhatItHeld) {
  namespace fs = std::filesystem;
  const std::string Watched = Project.Path("keeper.so");
  // As a build does: the new file written beside the old, then renamed over it.
  const auto Build = [&] {
    // The rename swaps the file in one step, so the watcher cannot load a half-written one. The
    // old file's content also stays intact for the host that has it loaded; copying straight over
    // it would change code in use.
    fs::copy_file(OMBREX_FIXTURE_PACKAGE_KEEPS_INTERFACES, Watched + ".tmp",
                  fs::copy_options::overwrite_existing);
    fs::rename(Watched + ".tmp", Watched);
  };
  Build();
  // The picture says the package keeps all it keeps; the script waits for
  // the test's word that the rebuilt package is loaded.
  const std::string Kept = Project.Path("kept.png"), Reloaded = Project.Path("reloaded");
  // Test and script wait for each other through files. The picture tells the test that the
  // interfaces are kept, and the file "reloaded" tells the script that it may press Use. Without
  // that wait the button could be pressed while the old package still holds working interfaces,
  // and the expected "project no" would not come.
  const std::string Text = KeepAll + "window \"Keeper\"\nshot \"" + Kept + "\"\nwait-file \"" + Reloaded +
                           "\"\n" + UseAfterRemoval;
  // RunIde returns only when the host has ended, but here the package has to be rebuilt while the
  // host runs. The configuration folder must be given by hand for the same reason.
  testing_support::THostProcess Host(
      OMBREX_IDE_PATH,
      {"--package", Watched, "--watch", "--script", Script("watch.ombx", Text), Project.Dir().string()},
      OwnConfigDir());
  // The wait also stops when the host ends early, so that the check after it fails at once with
  // the host's output rather than after the full waiting time.
  ASSERT_TRUE(testing_support::WaitUntil([&] { return fs::exists(Kept) || !Host.Running(); }));
  ASSERT_TRUE(Host.Running()) << Host.Output();
  Build();
  ASSERT_TRUE(testing_support::WaitUntil([&] {
    return Host.Output().find("Reloaded package " + Watched) != std::string::npos || !Host.Running();
  }));
  Project.Write("reloaded", "");
  ASSERT_TRUE(testing_support::WaitUntil([&] { return !Host.Running(); })) << Host.Output();
  // The script itself passes; the status is 1 because of the leaks and the late calls in the exit
  // report, just as after a removal through the menu.
  EXPECT_EQ(Host.Wait(), 1) << Host.Output();
  ExpectTakenBackAtRemoval(Host.Output(), fs::canonical(Watched).string());
}
