// Files the host reads may be anything a folder can hold: a FIFO, a device, a
// file far larger than memory, a file the kernel makes up as it is read. The
// host never waits on one, never reads more than what it reads for needs, and
// a read that does not fit in memory is a message.
#include "host_fixture.h"

#include "ide_files.h"
#include "ide_project.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

namespace fs = std::filesystem;
using ide::TProject;
using testing_support::TTempProject;

namespace {

// A file of Size bytes that takes no room on the disk: its first bytes Start,
// then nothing.
void WriteSparse(const fs::path &Path, const std::string &Start, std::uint64_t Size) {
  std::ofstream(Path, std::ios::binary | std::ios::trunc) << Start;
  ASSERT_EQ(::truncate(Path.c_str(), off_t(Size)), 0) << Path;
}

constexpr std::uint64_t GB = std::uint64_t(1) << 30;

bool Has(const std::string &Text, const std::string &Part) { return Text.find(Part) != std::string::npos; }

} // namespace

TEST_F(HostTest, AFifoOrADeviceIsRefusedWithoutWaitingOnIt) {
  // The project's resource file as a FIFO nobody writes to.
  fs::remove(P.Dir() / "Project1.res");
  ASSERT_EQ(::mkfifo(P.Path("Project1.res").c_str(), 0600), 0);
  EXPECT_EQ(Model.Resources(), nullptr);
  EXPECT_TRUE(LastMessageHas("Project1.res: not a file")) << Model.MessageLines().back();

  ASSERT_EQ(::mkfifo(P.Path("Pipe.cpp").c_str(), 0600), 0);
  fs::create_symlink("/dev/zero", P.Dir() / "Zero.cpp");
  for (const char *Name : {"Pipe.cpp", "Zero.cpp"}) {
    std::string Bytes, Error;
    EXPECT_FALSE(ide::ReadWholeFile(P.Path(Name), Bytes, Error)) << Name;
    EXPECT_TRUE(Has(Error, "not a file")) << Error;
  }
}

TEST_F(HostTest, AFileTooLargeForTheEditorIsRefusedWithItsSize) {
  WriteSparse(P.Dir() / "Huge.cpp", "// huge\r\n", 200 * GB);
  std::string Bytes, Error;
  EXPECT_FALSE(ide::ReadWholeFile(P.Path("Huge.cpp"), Bytes, Error));
  EXPECT_TRUE(Has(Error, "Huge.cpp: too large to open (200 GB; at most 2.0 GB)")) << Error;
  // Named by the desktop, it is skipped with that reason; the rest opens.
  ASSERT_TRUE(Services.CloseProject());
  P.Write("Project1.dsk", "[Desktop]\nFile=Huge.cpp\nFile=Unit2.cpp\n");
  ASSERT_TRUE(Services.OpenProject(P.Dir().string()));
  EXPECT_TRUE(Model.FindBuffer(P.Path("Unit2.cpp")));
  EXPECT_FALSE(Model.FindBuffer(P.Path("Huge.cpp")));
  const auto &Lines = Model.MessageLines();
  EXPECT_TRUE(std::any_of(Lines.begin(), Lines.end(),
                          [](const std::string &L) { return Has(L, "Huge.cpp: too large to open"); }));
}

TEST_F(HostTest, AFileTheKernelMakesAsItIsReadIsReadOnlyToABound) {
  // It says it holds nothing and gives hundreds of gigabytes.
  if (!fs::exists("/proc/self/pagemap"))
    GTEST_SKIP() << "this kernel shows no page map";
  fs::create_symlink("/proc/self/pagemap", P.Dir() / "Pages.cpp");
  EXPECT_FALSE(Services.OpenFile(P.Path("Pages.cpp")));
  // Its size is not known: the message says how far it was read, not a size.
  EXPECT_TRUE(LastMessageHas("pagemap: too large to open (it goes on past 1.0 MB, the most read of it)"))
      << Model.MessageLines().back();
  // What such a file holds within the bound is read whole.
  std::string Bytes, Error;
  ASSERT_TRUE(ide::ReadWholeFile("/proc/self/status", Bytes, Error)) << Error;
  EXPECT_TRUE(Has(Bytes, "Pid:"));
}

TEST(ProjectLoad, TheMainSourceIsFoundPastHugeAndEndlessFilesThatSortFirst) {
  TTempProject P;
  WriteSparse(P.Dir() / "A.cpp", "// not the main source\r\n", 200 * GB);
  fs::create_symlink("/proc/self/pagemap", P.Dir() / "B.cpp");
  std::string Text, Unreadable;
  const std::string Main = TProject::FindMainSource(
      P.Dir().string(), ide::TFolderListing::Read(P.Dir().string()), &Text, &Unreadable);
  EXPECT_EQ(Main, P.Path("Project1.cpp"));
  EXPECT_EQ(Text, P.Read("Project1.cpp"));
}

namespace {
// Runs Work in a child process made ready by Ready; Work's answer, or false
// when the child could not be made ready or did not end by itself.
bool InAChild(const std::function<bool()> &Ready, const std::function<bool()> &Work) {
  const pid_t Child = ::fork();
  if (Child < 0)
    return false;
  if (Child == 0)
    ::_exit(Ready() && Work() ? 0 : 1);
  int Status = 0;
  return ::waitpid(Child, &Status, 0) == Child && WIFEXITED(Status) && WEXITSTATUS(Status) == 0;
}
// Runs Work as a user to whom files' permissions apply: root reads every
// file, so a test run as root runs it as nobody.
bool AsAUser(const std::function<bool()> &Work) {
  if (::geteuid() != 0)
    return Work();
  constexpr uid_t Nobody = 65534;
  return InAChild(
      [] {
        return ::setgroups(0, nullptr) == 0 && ::setresgid(Nobody, Nobody, Nobody) == 0 &&
               ::setresuid(Nobody, Nobody, Nobody) == 0;
      },
      Work);
}
} // namespace

// A sanitizer's shadow memory does not fit under the child's limit. GCC says
// so with its own macros, clang through __has_feature.
#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define OMBREX_TESTS_UNDER_A_SANITIZER 1
#endif
#endif
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__) &&                                       \
    !defined(OMBREX_TESTS_UNDER_A_SANITIZER)
namespace {
// Runs Work in a child process that may take half a gigabyte more memory than
// it holds now; its answer, or false when the child did not end by itself.
bool WithLittleMemory(const std::function<bool()> &Work) {
  return InAChild(
      [] {
        rlimit Limit{};
        ::getrlimit(RLIMIT_AS, &Limit);
        std::uint64_t Pages = 0;
        std::ifstream("/proc/self/statm") >> Pages;
        Limit.rlim_cur = rlim_t(Pages * std::uint64_t(::sysconf(_SC_PAGESIZE)) + GB / 2);
        return ::setrlimit(RLIMIT_AS, &Limit) == 0;
      },
      Work);
}
} // namespace

TEST(ProjectLoad, OnlyWhatTheSearchNeedsOfACandidateIsHeld) {
  TTempProject P;
  // Larger than the memory left, without a line break: held whole, or even
  // its one line held, the search would run out of memory.
  WriteSparse(P.Dir() / "A.cpp", "x", 3 * GB / 2);
  EXPECT_TRUE(WithLittleMemory(
      [&P] { return TProject::FindMainSource(P.Dir().string()) == P.Path("Project1.cpp"); }));
}

TEST(ProjectLoad, AProjectThatDoesNotFitInMemoryIsAMessage) {
  TTempProject P;
  // A main source of a gigabyte and a half, read as on the read-ahead thread.
  WriteSparse(P.Dir() / "Project1.cpp", P.Read("Project1.cpp"), 3 * GB / 2);
  EXPECT_TRUE(WithLittleMemory([&P] {
    const ide::TProjectRead Read = ide::ReadProject(P.Dir().string());
    std::fprintf(stderr, "%s\n", Read.Error.c_str());
    return !Read.Project && Has(Read.Error, "not enough memory");
  }));
}
#endif

TEST(ProjectLoad, MainSourcesAreFoundWhateverTheirLineBreaksAndUnreadableOnesSaySo) {
  TTempProject P;
  std::string Main = P.Read("Project1.cpp");
  std::string CrOnly;
  for (std::size_t I = 0; I < Main.size(); ++I)
    if (!(Main[I] == '\n' && I > 0 && Main[I - 1] == '\r'))
      CrOnly += Main[I] == '\n' ? '\r' : Main[I];
  ASSERT_EQ(CrOnly.find('\n'), std::string::npos);
  P.Write("Project1.cpp", CrOnly);
  std::string Error;
  std::optional<TProject> Loaded = TProject::Load(P.Dir().string(), Error);
  ASSERT_TRUE(Loaded) << Error;
  EXPECT_EQ(Loaded->Units.size(), 3u);
  EXPECT_FALSE(Loaded->ResourceFile.empty());

  fs::permissions(P.Dir() / "Project1.cpp", fs::perms::none);
  EXPECT_TRUE(AsAUser([&P] {
    std::string Why;
    const bool Loaded = bool(TProject::Load(P.Dir().string(), Why));
    std::fprintf(stderr, "%s\n", Why.c_str());
    return !Loaded && Has(Why, std::string("Project1.cpp: ") + std::strerror(EACCES));
  }));
  fs::permissions(P.Dir() / "Project1.cpp", fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(HostTest, MakeFailsWhereAUnitsFileIsAFolder) {
  ASSERT_TRUE(Model.Make());
  fs::remove(P.Dir() / "Unit2.h");
  fs::create_directory(P.Dir() / "Unit2.h");
  EXPECT_FALSE(Model.Make());
  const auto &Lines = Model.MessageLines();
  EXPECT_TRUE(std::any_of(Lines.begin(), Lines.end(),
                          [](const std::string &L) { return Has(L, "Make: Unit2.h: not a file"); }));
}
