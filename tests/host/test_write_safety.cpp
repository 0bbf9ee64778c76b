// What the host writes stays where it belongs: the project's folder bounds new
// units through links as well as by name, a linked unit is saved into the file
// it leads to, a read-only file is never replaced, and what an interrupted
// save left is cleared at the next open.
#include "host_fixture.h"

#include "ide_files.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;
using namespace ota;

namespace {

// A folder beside the project, outside it, removed at the end.
struct TOutside {
  fs::path Dir;
  explicit TOutside(const testing_support::TTempProject &P) : Dir(P.Dir().string() + "-outside") {
    fs::create_directories(Dir);
  }
  ~TOutside() { fs::remove_all(Dir); }
  std::string Path(const std::string &Name) const { return (Dir / Name).string(); }
  void Write(const std::string &Name, const std::string &Bytes) const {
    std::ofstream(Dir / Name, std::ios::binary) << Bytes;
  }
};

std::vector<std::string> Names(const fs::path &Dir) {
  std::vector<std::string> N;
  for (const auto &E : fs::directory_iterator(Dir))
    N.push_back(E.path().filename().string());
  std::sort(N.begin(), N.end());
  return N;
}

bool Has(const std::vector<std::string> &V, const std::string &S) {
  return std::find(V.begin(), V.end(), S) != V.end();
}

} // namespace

TEST_F(HostTest, NewUnitsStayInsideTheProjectThroughLinksToo) {
  TOutside Out(P);
  fs::create_directory_symlink(Out.Dir, P.Dir() / "Away");
  fs::create_directories(P.Dir() / "sub");
  fs::create_directory_symlink(P.Dir() / "sub", P.Dir() / "Near");
  struct TCase {
    const char *Name;
    bool Created;
  };
  for (const TCase &C : {TCase{"Away/Evil", false}, TCase{"../Evil", false}, TCase{"sub/Good", true},
                         TCase{"Near/Fine", true}}) {
    ide::TIdeModel::TCreateRequest R;
    R.Operation = "CreateModuleEx";
    R.ModuleName = C.Name;
    R.Flags = cmNewUnit;
    const bool Made = Model.CreateUnit(R) != nullptr;
    EXPECT_EQ(Made, C.Created) << C.Name;
    if (!C.Created) {
      EXPECT_TRUE(LastMessageHas("is outside the project's folder")) << C.Name;
    }
  }
  EXPECT_TRUE(Names(Out.Dir).empty()) << "nothing written outside";
  EXPECT_FALSE(fs::exists(P.Dir().parent_path() / "Evil.cpp"));
  EXPECT_TRUE(fs::exists(P.Dir() / "sub" / "Fine.cpp"));
}

TEST_F(HostTest, SavingALinkedUnitWritesTheFileItLeadsToAndKeepsTheLink) {
  TOutside Out(P);
  Out.Write("Real.cpp", P.Read("Unit2.cpp"));
  fs::remove(P.Dir() / "Unit2.cpp");
  // A chain: a relative link to a link to the file.
  fs::create_symlink(Out.Path("Real.cpp"), Out.Path("Hop.cpp"));
  fs::create_symlink(fs::path("..") / Out.Dir.filename() / "Hop.cpp", P.Dir() / "Unit2.cpp");
  ASSERT_TRUE(Model.OpenFile("Unit2.cpp"));
  ide::TBuffer *B = Model.FindBuffer("Unit2.cpp");
  Model.ChangeBuffer(*B, "// saved through the link\r\n");
  ASSERT_TRUE(Model.SaveFile(*B)) << Model.MessageLines().back();
  EXPECT_TRUE(fs::is_symlink(P.Dir() / "Unit2.cpp"));
  EXPECT_TRUE(fs::is_symlink(Out.Path("Hop.cpp")));
  EXPECT_EQ(P.Read("Unit2.cpp"), "// saved through the link\r\n");
  EXPECT_EQ(Names(Out.Dir), (std::vector<std::string>{"Hop.cpp", "Real.cpp"})) << "no temporary left";
  Model.ChangeBuffer(*B, "// and again\r\n");
  ASSERT_TRUE(Model.SaveProject());
  EXPECT_TRUE(fs::is_symlink(P.Dir() / "Unit2.cpp"));
  std::string Text, Error;
  ASSERT_TRUE(ide::ReadWholeFile(Out.Path("Real.cpp"), Text, Error));
  EXPECT_EQ(Text, "// and again\r\n");
}

TEST_F(HostTest, SavingOverAReadOnlyFileIsRefusedAndTheChangeKept) {
  ASSERT_TRUE(Model.OpenFile("Unit2.h"));
  ide::TBuffer *B = Model.FindBuffer("Unit2.h");
  const std::string Before = P.Read("Unit2.h");
  Model.ChangeBuffer(*B, "// not to be lost\r\n");
  fs::permissions(P.Dir() / "Unit2.h",
                  fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  EXPECT_FALSE(Model.SaveFile(*B));
  EXPECT_TRUE(LastMessageHas("Unit2.h is read-only")) << Model.MessageLines().back();
  EXPECT_FALSE(Model.SaveProject());
  EXPECT_TRUE(LastMessageHas("Unit2.h is read-only")) << Model.MessageLines().back();
  EXPECT_TRUE(B->Modified);
  EXPECT_EQ(B->Text(), "// not to be lost\r\n");
  EXPECT_EQ(P.Read("Unit2.h"), Before);
  EXPECT_EQ(fs::status(P.Dir() / "Unit2.h").permissions() & fs::perms::owner_write, fs::perms::none);
  for (const std::string &N : Names(P.Dir()))
    EXPECT_EQ(N.find(".~ide-save-"), std::string::npos) << N;
}

namespace {

// The durable calls a write makes, in order: "flush NAME" and "rename NAME",
// each with the temporary's file name (the folder may be reached through links).
std::vector<std::string> DurableCallsMade;

// Puts recording calls in for the scope, then the real ones back.
struct TRecordDurableCalls {
  const ide::TDurableCalls Real = ide::DurableCalls();
  TRecordDurableCalls() {
    DurableCallsMade.clear();
    ide::DurableCalls().Flush = [](int Fd) {
      DurableCallsMade.push_back("flush " +
                                 fs::read_symlink("/proc/self/fd/" + std::to_string(Fd)).filename().string());
      return ::fsync(Fd);
    };
    ide::DurableCalls().Rename = [](const char *From, const char *To) {
      DurableCallsMade.push_back("rename " + fs::path(From).filename().string());
      return std::rename(From, To);
    };
  }
  ~TRecordDurableCalls() { ide::DurableCalls() = Real; }
};

} // namespace

TEST_F(HostTest, EveryTemporaryIsFlushedBeforeAnyIsRenamedAndTheFolderAfterThem) {
  std::vector<std::string> Calls;
  {
    TRecordDurableCalls Record;
    std::string Error;
    ASSERT_TRUE(ide::WriteFilesWhole({{P.Path("Unit1.cpp"), "one"}, {P.Path("Unit2.cpp"), "two"}}, Error))
        << Error;
    Calls = DurableCallsMade;
  }
  // Then the folder, once, so that the renames themselves survive a power cut.
  ASSERT_EQ(Calls.size(), 5u) << ::testing::PrintToString(Calls);
  for (std::size_t I = 0; I < 2; ++I) {
    const std::string Temp = Calls[2 + I].substr(std::string("rename ").size());
    EXPECT_EQ(Temp.rfind(I == 0 ? "Unit1.cpp.~ide-save-" : "Unit2.cpp.~ide-save-", 0), 0u) << Temp;
    EXPECT_EQ(Calls[I], "flush " + Temp);
  }
  EXPECT_EQ(Calls[4], "flush " + P.Dir().filename().string());
  EXPECT_EQ(P.Read("Unit2.cpp"), "two");
}

TEST_F(HostTest, ASaveKeepsTheFilesPermissions) {
  ASSERT_TRUE(Model.OpenFile("Unit2.h"));
  ide::TBuffer *B = Model.FindBuffer("Unit2.h");
  // A private file stays private, a script keeps its run bits.
  for (const fs::perms Mode : {fs::perms(0600), fs::perms(0755)}) {
    fs::permissions(P.Dir() / "Unit2.h", Mode);
    Model.ChangeBuffer(*B, "// saved under " + std::to_string(int(Mode)) + "\r\n");
    ASSERT_TRUE(Model.SaveFile(*B)) << Model.MessageLines().back();
    EXPECT_EQ(fs::status(P.Dir() / "Unit2.h").permissions(), Mode);
  }
}

TEST_F(HostTest, TheNextOpenRemovesWhatAKilledSaveLeftAndNothingElse) {
  TOutside Out(P);
  // A unit that is a link out of the folder: its leftovers are beside its target.
  Out.Write("Real.cpp", P.Read("Unit2.cpp"));
  fs::remove(P.Dir() / "Unit2.cpp");
  fs::create_symlink(Out.Path("Real.cpp"), P.Dir() / "Unit2.cpp");
  ASSERT_TRUE(Services.CloseProject());

  // A save killed between its write and its rename: the file grows past
  // the limit and the kernel stops the writer.
  const pid_t Child = ::fork();
  ASSERT_GE(Child, 0);
  if (Child == 0) {
    rlimit Limit{4096, 4096};
    ::setrlimit(RLIMIT_FSIZE, &Limit);
    std::string Error;
    ide::WriteFilesWhole(
        {{P.Path("Unit1.cpp"), std::string(1 << 20, 'x')}, {P.Path("Unit2.cpp"), std::string(1 << 20, 'y')}},
        Error);
    ::_exit(0);
  }
  int Status = 0;
  ASSERT_EQ(::waitpid(Child, &Status, 0), Child);
  ASSERT_TRUE(WIFSIGNALED(Status)) << "the save ran to its end";
  std::vector<std::string> Left;
  for (const std::string &N : Names(P.Dir()))
    if (N.rfind("Unit1.cpp.~ide-save-", 0) == 0)
      Left.push_back(N);
  ASSERT_EQ(Left.size(), 1u) << "the killed save left its temporary beside the target";
  ASSERT_EQ(P.Read("Unit1.cpp").find("xxxx"), std::string::npos) << "the target is untouched";

  // Leftovers of the linked unit's earlier saves, and names that only look like one.
  Out.Write("Real.cpp.~ide-save-Qw3rty", "left");
  Out.Write("Other.cpp.~ide-save-Qw3rty", "someone else's");
  P.Write("Unit2.h.~ide-save-a1B2c3", "left");
  const std::vector<std::string> Kept{"Unit1.cpp.~ide-save-abc", "Notes.~ide-save-abcdef.txt",
                                      ".~ide-save-abcdef", "Unit1.cpp.~ide-save-ab-def",
                                      "Unit1.cpp.~ide-save-abcdefg"};
  for (const std::string &N : Kept)
    P.Write(N, "mine");
  fs::create_directory(P.Dir() / "Dir.~ide-save-abcdef");
  fs::create_symlink(P.Path("Unit1.h"), P.Dir() / "Link.~ide-save-abcdef");

  ASSERT_TRUE(Services.OpenProject(P.Dir().string()));
  const auto After = Names(P.Dir());
  EXPECT_FALSE(Has(After, Left[0]));
  EXPECT_FALSE(Has(After, "Unit2.h.~ide-save-a1B2c3"));
  for (const std::string &N : Kept)
    EXPECT_TRUE(Has(After, N)) << N;
  EXPECT_TRUE(Has(After, "Dir.~ide-save-abcdef"));
  EXPECT_TRUE(Has(After, "Link.~ide-save-abcdef"));
  EXPECT_EQ(Names(Out.Dir), (std::vector<std::string>{"Other.cpp.~ide-save-Qw3rty", "Real.cpp"}));
  bool Said = false;
  for (const std::string &L : Model.MessageLines())
    Said |=
        L.find("removed " + P.Path(Left[0]) + ", left by a save that did not finish") != std::string::npos;
  EXPECT_TRUE(Said);
}

TEST_F(HostTest, LeftoversOfALinkedHeaderOrFormAreRemovedBesideWhatTheLinkLeadsTo) {
  TOutside Out(P);
  // The unit's source stays in the folder; its header and form lead out.
  for (const std::string Name : {"Unit1.h", "Unit1.dfm"}) {
    Out.Write("Real-" + Name, P.Read(Name));
    fs::remove(P.Dir() / Name);
    fs::create_symlink(Out.Path("Real-" + Name), P.Dir() / Name);
  }
  ASSERT_TRUE(Services.CloseProject());
  const std::vector<std::string> Gone{"Real-Unit1.h.~ide-save-aaaaaa", "Real-Unit1.dfm.~ide-save-bbbbbb"};
  const std::vector<std::string> Kept{"Real-Unit1.cpp.~ide-save-cccccc", "Real-Unit2.h.~ide-save-dddddd"};
  for (const std::string &N : Gone)
    Out.Write(N, "left");
  for (const std::string &N : Kept)
    Out.Write(N, "someone else's");
  ASSERT_TRUE(Services.OpenProject(P.Dir().string()));
  const auto After = Names(Out.Dir);
  for (const std::string &N : Gone)
    EXPECT_FALSE(Has(After, N)) << N;
  for (const std::string &N : Kept)
    EXPECT_TRUE(Has(After, N)) << N;
  std::vector<std::string> Said;
  for (const std::string &L : Model.MessageLines())
    if (L.find(", left by a save that did not finish") != std::string::npos)
      Said.push_back(L);
  EXPECT_EQ(Said, (std::vector<std::string>{
                      "OpenProject: removed " + Out.Path(Gone[1]) + ", left by a save that did not finish",
                      "OpenProject: removed " + Out.Path(Gone[0]) + ", left by a save that did not finish"}));
}
