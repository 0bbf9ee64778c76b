// Desktops follow their project: a project's names its files relative to its
// folder, and the IDE's own never opens a file of another project.
#include "host_fixture.h"
#include "ide_desktopfile.h"

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>

namespace fs = std::filesystem;

namespace {

// Searches every message the model holds, not just the last, so a line left by an earlier step
// counts as well.
bool Said(const ide::TIdeModel &M, const std::string &Part) {
  for (const std::string &L : M.MessageLines())
    if (L.find(Part) != std::string::npos)
      return true;
  return false;
}

std::vector<std::string> OpenFiles(const ide::TIdeModel &M) {
  std::vector<std::string> Files;
  for (const auto &B : M.Buffers())
    Files.push_back(B->FileName);
  return Files;
}

// A folder outside every project, removed at the end.
struct TLooseFolder {
  // The process id keeps test processes running side by side out of each other's folder. Two of
  // these alive in one process would share a folder, and the first destroyed would delete it for
  // both.
  fs::path Dir = fs::temp_directory_path() / ("ombrex-loose-" + std::to_string(::getpid()));
  TLooseFolder() { fs::create_directories(Dir); }
  ~TLooseFolder() { fs::remove_all(Dir); }
  std::string Write(const std::string &Name) const {
    // The stream is a temporary, closed at the end of this statement, so the bytes are in the file
    // before its absolute path is returned.
    std::ofstream((Dir / Name), std::ios::binary) << "// loose\r\n";
    return (Dir / Name).string();
  }
};

} // namespace

TEST_F(HostTest, ACopiedProjectOpensItsOwnFiles) {
  ASSERT_TRUE(Services.OpenFile("Unit2.h"));
  ASSERT_TRUE(Services.OpenFile("Unit1.cpp"));
  // Closing the project is what writes its desktop, so both files must be open before this and the
  // read must come after.
  ASSERT_TRUE(Services.CloseProject());
  const std::string Desktop = P.Read("Project1.dsk");
  EXPECT_EQ(Desktop.find(P.Dir().string()), std::string::npos) << Desktop;
  EXPECT_NE(Desktop.find("File=Unit2.h\n"), std::string::npos) << Desktop;
  EXPECT_NE(Desktop.find("Front=Unit1.cpp\n"), std::string::npos) << Desktop;

  // Taken after the close, so that the copied folder brings the desktop just written with it.
  testing_support::TTempProject Copy(P.Dir());
  ide::TIdeModel Other;
  ASSERT_TRUE(Other.OpenProject(Copy.Dir().string(), true));
  // rfind from position 0 matches only at the start. The added slash matters: without it a folder
  // /tmp/p1 would also accept /tmp/p10/Unit1.cpp.
  for (const std::string &F : OpenFiles(Other))
    EXPECT_EQ(F.rfind(Copy.Dir().string() + "/", 0), 0u) << F << " is not the copy's";
  EXPECT_NE(Other.FindBuffer(Copy.Path("Unit2.h")), nullptr);
  ASSERT_NE(Other.FrontBuffer(), nullptr);
  EXPECT_EQ(Other.FrontBuffer()->FileName, Copy.Path("Unit1.cpp"));
}

TEST_F(HostTest, AProjectDesktopSkipsWhatIsMissingOrOutsideAndSaysSo) {
  TLooseFolder Loose;
  const std::string Outside = Loose.Write("Outside.cpp");
  // By its spelling LinkOut/Outside.cpp lies inside the project; only following the link shows
  // that it does not.
  fs::create_symlink(Loose.Dir, P.Dir() / "LinkOut");
  fs::create_directories(P.Dir() / "sub");
  P.Write("sub/Inner.cpp", "// inner\r\n");
  struct TCase {
    std::string Entry;
    const char *Why; // null: opened
  };
  const std::vector<TCase> Cases{
      {"Unit2.h", nullptr},
      {"sub/Inner.cpp", nullptr},
      {"Gone.cpp", "no such file"},
      {"../" + fs::path(Loose.Dir).filename().string() + "/Outside.cpp",
       "it lies outside the project's folder"},
      {Outside, "it lies outside the project's folder"},
      {"LinkOut/Outside.cpp", "it lies outside the project's folder"},
  };
  // Closed before the desktop is written by hand, since closing saves a desktop of its own over
  // Project1.dsk.
  ASSERT_TRUE(Services.CloseProject());
  std::string Text = "[Desktop]\n";
  for (const TCase &C : Cases)
    Text += "File=" + C.Entry + "\n";
  // Front names an outside file too, so bringing a file to the front must not open what the File
  // lines were refused.
  P.Write("Project1.dsk", Text + "Front=" + Outside + "\n");
  ASSERT_TRUE(Services.OpenProject(P.Dir().string()));
  for (const TCase &C : Cases) {
    const std::string Full = fs::path(C.Entry).is_absolute() ? C.Entry : P.Path(C.Entry);
    if (!C.Why) {
      EXPECT_NE(Model.FindBuffer(Full), nullptr) << C.Entry;
      continue;
    }
    // The name is folded first, so that an entry with ".." is looked up by its plain path:
    // /tmp/p/../x/Outside.cpp becomes /tmp/x/Outside.cpp.
    EXPECT_EQ(Model.FindBuffer(fs::path(Full).lexically_normal().string()), nullptr) << C.Entry;
    EXPECT_TRUE(Said(Model, C.Entry + " skipped: " + C.Why)) << C.Entry;
  }
  // The loop above looks up only the names it expects; this one also catches a file opened under
  // some other path, such as the target of the link.
  for (const std::string &F : OpenFiles(Model))
    EXPECT_TRUE(F.rfind(P.Dir().string() + "/", 0) == 0) << F;
}

TEST_F(HostTest, ADesktopOfManyMissingFilesSaysSoOnceAndOpensTheRest) {
  ASSERT_TRUE(Services.CloseProject());
  std::string Text = "[Desktop]\nFile=Unit2.h\n";
  for (int I = 0; I < 300000; ++I)
    Text += "File=Gone" + std::to_string(I) + ".cpp\n";
  P.Write("Project1.dsk", Text);
  // Marks where this opening's messages begin, so that earlier ones are not counted among the
  // skips.
  const std::size_t Before = Model.MessageLines().size();
  ASSERT_TRUE(Services.OpenProject(P.Dir().string()));
  EXPECT_NE(Model.FindBuffer(P.Path("Unit2.h")), nullptr);
  std::vector<std::string> Skips;
  for (std::size_t I = Before; I < Model.MessageLines().size(); ++I)
    if (Model.MessageLines()[I].find("skipped") != std::string::npos)
      Skips.push_back(Model.MessageLines()[I]);
  // Must stop the test on failure, because Skips[0] is read next.
  ASSERT_EQ(Skips.size(), 1u);
  EXPECT_NE(Skips[0].find("300000 entries skipped: no such file (Gone0.cpp, Gone1.cpp, Gone2.cpp, ...)"),
            std::string::npos)
      << Skips[0];
}

TEST_F(HostTest, TheDefaultDesktopNeverOpensAnotherProjectsFiles) {
  TLooseFolder Loose;
  const std::string Notes = Loose.Write("Notes.cpp");
  ASSERT_TRUE(Services.OpenFile("Unit2.h"));
  ASSERT_TRUE(Services.OpenFile(Notes));
  Model.SaveDefaultDesktop();
  const std::string Saved = P.Read("config/default.dsk");
  EXPECT_NE(Saved.find("File=" + Notes + "\n"), std::string::npos) << Saved;
  EXPECT_EQ(Saved.find("Unit2.h"), std::string::npos)
      << "the project's files are in its own desktop: " << Saved;

  // A desktop from elsewhere (or an older IDE) that names a project's file.
  P.Write("config/default.dsk", "[Desktop]\nFile=" + P.Path("Unit1.h") + "\nFile=" + Notes + "\n");
  testing_support::TTempProject Other;
  // A model with no project open: even then a file belonging to some project is refused, while the
  // loose one opens.
  ide::TIdeModel Fresh;
  Fresh.LoadDefaultDesktop();
  EXPECT_EQ(Fresh.FindBuffer(P.Path("Unit1.h")), nullptr);
  EXPECT_TRUE(Said(Fresh, "Unit1.h skipped: a file of the project in " + P.Dir().string()));
  EXPECT_NE(Fresh.FindBuffer(Notes), nullptr);
  ASSERT_TRUE(Fresh.OpenProject(Other.Dir().string(), true));
  Fresh.LoadDefaultDesktop();
  EXPECT_EQ(Fresh.FindBuffer(P.Path("Unit1.h")), nullptr) << "another project's file, with a project open";

  // The open project's own file is no other project's.
  ASSERT_TRUE(Model.CloseFile("Unit2.h"));
  // The same desktop that Fresh refused in part: here the project that owns Unit1.h is the open
  // one, so the file is let in.
  Model.LoadDefaultDesktop();
  EXPECT_NE(Model.FindBuffer(P.Path("Unit1.h")), nullptr);
}

// The order of choice is OMBREX_IDE_CONFIG, taken as the folder itself, then ombrex-ide under
// XDG_CONFIG_HOME, then the same under .config in HOME. Each step removes the variable that won
// before.
TEST(DesktopPlace, FollowsXdgUnlessTheEnvironmentNamesAFolder) {
  const char *Was = std::getenv("OMBREX_IDE_CONFIG");
  // Copied, because setenv and unsetenv may invalidate what getenv returned. The pointer serves
  // afterwards only to tell unset from empty.
  const std::string Saved = Was ? Was : "";
  const char *XdgWas = std::getenv("XDG_CONFIG_HOME");
  const std::string XdgSaved = XdgWas ? XdgWas : "";
  ide::TIdeModel M;
  ::setenv("OMBREX_IDE_CONFIG", "/tmp/ombrex-here", 1);
  EXPECT_EQ(M.DefaultDesktopFile(), "/tmp/ombrex-here/default.dsk");
  ::unsetenv("OMBREX_IDE_CONFIG");
  ::setenv("XDG_CONFIG_HOME", "/tmp/ombrex-xdg", 1);
  EXPECT_EQ(M.DefaultDesktopFile(), "/tmp/ombrex-xdg/ombrex-ide/default.dsk");
  ::unsetenv("XDG_CONFIG_HOME");
  EXPECT_EQ(M.DefaultDesktopFile(), std::string(std::getenv("HOME")) + "/.config/ombrex-ide/default.dsk");
  // A variable that was not set before needs nothing here, as it has already been unset above.
  if (XdgWas)
    ::setenv("XDG_CONFIG_HOME", XdgSaved.c_str(), 1);
  if (Was)
    ::setenv("OMBREX_IDE_CONFIG", Saved.c_str(), 1);
}

TEST_F(HostTest, ADesktopIsWrittenWhenItsFilesChangeAndLeftAsItIsOtherwise) {
  ASSERT_TRUE(Services.OpenFile("Unit2.h"));
  ASSERT_TRUE(Services.CloseProject());
  // A file written anew is a new file: the old one is replaced by a rename.
  struct stat Before {};
  ASSERT_EQ(::stat(P.Path("Project1.dsk").c_str(), &Before), 0);
  // The same files again: the file that says so stays, not replaced.
  ASSERT_TRUE(Services.OpenProject(P.Dir().string()));
  ASSERT_TRUE(Services.CloseProject());
  struct stat Same {};
  ASSERT_EQ(::stat(P.Path("Project1.dsk").c_str(), &Same), 0);
  EXPECT_EQ(Same.st_ino, Before.st_ino);
  // Another file open: written anew, whole.
  ASSERT_TRUE(Services.OpenProject(P.Dir().string()));
  ASSERT_TRUE(Services.OpenFile("Unit1.h"));
  ASSERT_TRUE(Services.CloseProject());
  struct stat Changed {};
  ASSERT_EQ(::stat(P.Path("Project1.dsk").c_str(), &Changed), 0);
  // The old file still exists while its replacement is written, so the two cannot share an inode
  // number.
  EXPECT_NE(Changed.st_ino, Before.st_ino);
  EXPECT_NE(P.Read("Project1.dsk").find("File=Unit1.h\n"), std::string::npos) << P.Read("Project1.dsk");
}

TEST_F(HostTest, ADesktopIsNeverWrittenThroughALinkNorOntoASpecialFile) {
  TLooseFolder Loose;
  const std::string Victim = Loose.Write("bashrc");
  const std::string Desktop = P.Path("Project1.dsk");
  struct TCase {
    const char *Kind;
    std::function<void()> Make;
    std::function<bool()> Kept;
    const char *Says;
  } Cases[] = {
      {"a link out of the folder", [&] { fs::create_symlink(Victim, Desktop); },
       [&] { return fs::is_symlink(Desktop) && P.Read("Project1.dsk") == "// loose\r\n"; },
       "is a symbolic link"},
      {"a pipe", [&] { ASSERT_EQ(::mkfifo(Desktop.c_str(), 0644), 0); }, [&] { return fs::is_fifo(Desktop); },
       "is not a regular file"},
  };
  for (const TCase &C : Cases) {
    // Removes the link itself, not the file it points to, so the next kind can take its place.
    fs::remove(Desktop);
    C.Make();
    ASSERT_TRUE(Model.OpenFile("Unit2.cpp")) << C.Kind;
    // Closing still succeeds when the desktop cannot be saved; the refusal shows only as a
    // message.
    ASSERT_TRUE(Services.CloseProject()) << C.Kind;
    EXPECT_TRUE(C.Kept()) << C.Kind;
    EXPECT_TRUE(Said(Model, std::string("Desktop not saved: ") + Desktop + " " + C.Says)) << C.Kind;
    // Gives the next round a project to close. The obstacle is still in place, so opening must
    // also cope with a pipe that nobody writes to.
    ASSERT_TRUE(Services.OpenProject(P.Dir().string())) << C.Kind;
  }
  std::ifstream In(Victim, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(In), {}), "// loose\r\n");
}

TEST(DesktopText, ReadsBackWhatItWritesAndLeavesOutWhatNoLineHolds) {
  // A name with a line feed would split into two lines, and a final CR would be read as part of
  // the line break, so both are left out. A CR in the middle and an empty name survive the round
  // trip.
  const ide::TDesktop D{{"Unit1.cpp", "sub/a b.cpp", "bad\nname.cpp", "cr.cpp\r", "mid\rcr.cpp", ""},
                        "Unit1.cpp"};
  const ide::TDesktop Back = ide::ParseDesktop(ide::DesktopText(D));
  EXPECT_EQ(Back.Files, (std::vector<std::string>{"Unit1.cpp", "sub/a b.cpp", "mid\rcr.cpp", ""}));
  EXPECT_EQ(Back.Front, "Unit1.cpp");
  // Lines of either break, and lines of other kinds, as a desktop written elsewhere has them.
  const ide::TDesktop Read = ide::ParseDesktop("[Desktop]\r\nFile=a.cpp\r\nOther=1\nFront=a.cpp");
  // The CR before a line feed is dropped, the unknown key is ignored, and the last line counts
  // although no break ends it.
  EXPECT_EQ(Read, (ide::TDesktop{{"a.cpp"}, "a.cpp"}));
}
