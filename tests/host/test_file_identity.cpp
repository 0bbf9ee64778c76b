// A file is the one the kernel finds: a link's ".." is taken where the link
// led, names are bytes (never a text made of them), and a save keeps what the
// file was: its owner and group, and a name up to the file system's limit.
#include "host_fixture.h"

#include "ide_files.h"
#include "ide_folders.h"
#include "ide_names.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// A folder beside the project, outside it, removed at the end.
struct TElsewhere {
  fs::path Dir;
  explicit TElsewhere(const testing_support::TTempProject &P) : Dir(P.Dir().string() + "-elsewhere") {
    fs::create_directories(Dir / "deep");
  }
  ~TElsewhere() { fs::remove_all(Dir); }
  std::string Read(const std::string &Name) const {
    std::string Text, Error;
    ide::ReadWholeFile((Dir / Name).string(), Text, Error);
    return Text;
  }
};

bool NoTemporaryIn(const fs::path &Dir) {
  for (const auto &E : fs::directory_iterator(Dir))
    if (E.path().filename().string().find(".~ide-save-") != std::string::npos)
      return false;
  return true;
}

} // namespace

TEST_F(HostTest, ALinksDotDotIsTakenWhereTheLinkLedForReadingWritingAndTheBoundary) {
  // sub leads elsewhere/deep, so sub/.. is elsewhere, not the project.
  TElsewhere Away(P);
  std::ofstream(Away.Dir / "Real.cpp", std::ios::binary) << "// the file the kernel finds\r\n";
  P.Write("Real.cpp", "// the project's own Real.cpp\r\n");
  fs::create_directory_symlink(Away.Dir / "deep", P.Dir() / "sub");
  fs::create_symlink("sub/../Real.cpp", P.Dir() / "Linked.cpp");

  EXPECT_EQ(ide::ResolvedPath(P.Path("Linked.cpp")), (Away.Dir / "Real.cpp").string());
  ASSERT_TRUE(Model.OpenFile("Linked.cpp"));
  ide::TBuffer *B = Model.FindBuffer("Linked.cpp");
  ASSERT_NE(B, nullptr);
  EXPECT_EQ(B->Text(), "// the file the kernel finds\r\n");
  Model.ChangeBuffer(*B, "// saved where it was read\r\n");
  ASSERT_TRUE(Model.SaveFile(*B)) << Model.MessageLines().back();
  EXPECT_EQ(Away.Read("Real.cpp"), "// saved where it was read\r\n");
  EXPECT_EQ(P.Read("Real.cpp"), "// the project's own Real.cpp\r\n");
  EXPECT_TRUE(fs::is_symlink(P.Dir() / "Linked.cpp"));
  EXPECT_TRUE(NoTemporaryIn(Away.Dir));

  // The same file by its other name is the same buffer.
  EXPECT_EQ(Model.FindBuffer((Away.Dir / "Real.cpp").string()), B);

  // A unit made through sub/.. lands elsewhere by the kernel: refused.
  ide::TIdeModel::TCreateRequest R;
  R.Operation = "CreateModuleEx";
  R.ModuleName = "sub/../Escaped";
  R.Flags = ota::cmNewUnit;
  EXPECT_EQ(Model.CreateUnit(R), nullptr);
  EXPECT_TRUE(LastMessageHas("is outside the project's folder")) << Model.MessageLines().back();
  EXPECT_FALSE(fs::exists(Away.Dir / "Escaped.cpp"));
  EXPECT_FALSE(fs::exists(P.Dir() / "Escaped.cpp"));
}

TEST(ResolvedPath, FollowsLinksAsTheKernelDoes) {
  testing_support::TTempProject P;
  const fs::path D = P.Dir();
  fs::create_directories(D / "a" / "b");
  fs::create_directory_symlink(D / "a" / "b", D / "toB");
  fs::create_symlink("toB/../x", D / "viaB");
  fs::create_symlink("loop2", D / "loop1");
  fs::create_symlink("loop1", D / "loop2");
  fs::create_symlink("nowhere/new.cpp", D / "dangling");
  struct TCase {
    std::string Path, Resolved;
  } Cases[] = {
      {(D / "toB" / ".." / "f").string(), (D / "a" / "f").string()},
      {(D / "viaB").string(), (D / "a" / "x").string()},
      {(D / "a" / "." / "b" / "").string(), (D / "a" / "b").string()},
      {(D / "missing" / ".." / "f").string(), (D / "f").string()},
      // A link that leads to nothing yet: a write makes the file it names.
      {(D / "dangling").string(), (D / "nowhere" / "new.cpp").string()},
      {(D / "loop1").string(), ""},
      {(D / "loop1" / "f").string(), ""},
      {"/", "/"},
      // Files below a linked folder, a missing one and a plain one.
      {(D / "toB" / "f.cpp").string(), (D / "a" / "b" / "f.cpp").string()},
      {(D / "toB" / "g.cpp").string(), (D / "a" / "b" / "g.cpp").string()},
      {(D / "missing" / "f.cpp").string(), (D / "missing" / "f.cpp").string()},
      {(D / "a" / "b").string(), (D / "a" / "b").string()},
      {(D / "a" / "viaB2").string(), (D / "a" / "x").string()},
  };
  fs::create_symlink("../toB/../x", D / "a" / "viaB2");
  // A resolver keeps what it found for the folders: asked about each path
  // twice, in one pass, it answers as the walk of the whole path does.
  ide::TPathResolver Pass;
  for (int Round = 0; Round < 2; ++Round)
    for (const TCase &C : Cases) {
      EXPECT_EQ(ide::ResolvedPath(C.Path), C.Resolved) << C.Path;
      EXPECT_EQ(Pass.Resolve(C.Path), C.Resolved) << C.Path;
    }
}

TEST(CleanPath, AFullPathComesOutInItsLexicalNormalForm) {
  // None of these has a "..", so none asks the disk.
  for (const char *Path :
       {"/p/Unit1.cpp", "/p/q/Unit1.cpp", "/p//Unit1.cpp", "/p/./Unit1.cpp", "/p/q/.", "/p/q/", "/p/.hidden",
        "/p/..x/Unit1.cpp", "/p/x../a", "/", "//p/a", "/p/a.", "/."})
    EXPECT_EQ(ide::CleanPath(Path), fs::path(Path).lexically_normal().string()) << Path;
}

TEST(ResolvedLiesInside, TellsTheFilesOfAFolderPartByPart) {
  struct TCase {
    const char *File, *Folder;
    bool Inside;
  };
  const TCase Cases[] = {
      {"/a/b/c", "/a/b", true},    {"/a/bc", "/a/b", false},  {"/a/b", "/a/b", true},
      {"/a/b/c", "/a/b/", true},   {"/a//b/c", "/a/b", true}, {"/a/b/c", "/a//b", true},
      {"/a", "/a/b", false},       {"/a/b/c", "/", true},     {"/a/b", "", false},
      {"/a/b/../c", "/a/b", true}, {"/x/a/b", "/a", false},
  };
  for (const TCase &Case : Cases)
    EXPECT_EQ(ide::ResolvedLiesInside(Case.File, Case.Folder), Case.Inside)
        << Case.File << " in " << Case.Folder;
}

TEST(SameFolder, TellsAFileOfTheFolderHoweverTheirNamesAreWritten) {
  struct TCase {
    const char *File, *Folder;
    bool Same;
  };
  const TCase Cases[] = {
      {"/p/Unit1.cpp", "/p", true},
      {"/p/q/Unit1.cpp", "/p", false},
      {"/p/q/Unit1.cpp", "/p/q", true},
      {"/pq/Unit1.cpp", "/p", false},
      {"/p/Unit1.cpp", "/p/", false},
      {"/p//Unit1.cpp", "/p", true},
      {"/p/", "/p", true},
      {"/Unit1.cpp", "/", true},
      {"Unit1.cpp", "", true},
      {"/p/q/", "/p/q", true},
      {"/p/..", "/p", true},
  };
  for (const TCase &Case : Cases) {
    EXPECT_EQ(ide::SameFolder(Case.File, Case.Folder), Case.Same) << Case.File << " in " << Case.Folder;
    // Whatever the text says at once, the answer is the one the paths give.
    EXPECT_EQ(ide::SameFolder(Case.File, Case.Folder),
              fs::path(Case.File).parent_path() == fs::path(Case.Folder))
        << Case.File << " in " << Case.Folder;
  }
}

TEST_F(HostTest, NamesThatAreNotUtf8AreTheirOwnFiles) {
  // Both names show as the same text; only their bytes tell them apart.
  const std::string Latin = "\xe9t\xe9.cpp", Replaced = "\xef\xbf\xbdt\xef\xbf\xbd.cpp";
  P.Write(Latin, "// latin-1 name\n");
  P.Write(Replaced, "// replacement characters\n");
  ASSERT_TRUE(Model.OpenFile(Latin));
  ASSERT_TRUE(Model.OpenFile(Replaced));
  ide::TBuffer *B = Model.FindBuffer(Latin);
  ASSERT_NE(B, nullptr);
  ASSERT_NE(B, Model.FindBuffer(Replaced));
  Model.ChangeBuffer(*B, "// changed\n");
  ASSERT_TRUE(Model.SaveProject()) << Model.MessageLines().back();
  EXPECT_TRUE(LastMessageHas("1 file(s) saved")) << Model.MessageLines().back();
  EXPECT_EQ(P.Read(Latin), "// changed\n");
  EXPECT_EQ(P.Read(Replaced), "// replacement characters\n");
}

TEST_F(HostTest, AFileNamedUpToTheLimitIsSaved) {
  const long Limit = ::pathconf(P.Dir().c_str(), _PC_NAME_MAX);
  ASSERT_GT(Limit, 20);
  for (const std::size_t Length : {std::size_t(Limit) - 17, std::size_t(Limit) - 16, std::size_t(Limit)}) {
    const std::string Name = std::string(Length - 4, 'n') + ".cpp";
    P.Write(Name, "// before\n");
    ASSERT_TRUE(Model.OpenFile(Name)) << Length;
    ide::TBuffer *B = Model.FindBuffer(Name);
    Model.ChangeBuffer(*B, "// after\n");
    EXPECT_TRUE(Model.SaveFile(*B)) << Length << ": " << Model.MessageLines().back();
    EXPECT_EQ(P.Read(Name), "// after\n") << Length;
    EXPECT_TRUE(NoTemporaryIn(P.Dir())) << Length;
    ASSERT_TRUE(Model.CloseFile(Name));
  }
}

TEST_F(HostTest, ASaveKeepsTheFilesOwnerGroupAndMode) {
  if (::geteuid() != 0)
    GTEST_SKIP() << "only root may give a file to another owner";
  ASSERT_EQ(::chown(P.Path("Unit2.h").c_str(), 4321, 8765), 0);
  ASSERT_EQ(::chmod(P.Path("Unit2.h").c_str(), 0640), 0);
  ASSERT_TRUE(Model.OpenFile("Unit2.h"));
  ide::TBuffer *B = Model.FindBuffer("Unit2.h");
  Model.ChangeBuffer(*B, "// owned by someone else\r\n");
  ASSERT_TRUE(Model.SaveFile(*B)) << Model.MessageLines().back();
  struct stat St {};
  ASSERT_EQ(::stat(P.Path("Unit2.h").c_str(), &St), 0);
  EXPECT_EQ(St.st_uid, 4321u);
  EXPECT_EQ(St.st_gid, 8765u);
  EXPECT_EQ(St.st_mode & 07777, 0640u);
  EXPECT_EQ(P.Read("Unit2.h"), "// owned by someone else\r\n");
}
