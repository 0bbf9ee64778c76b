// Two hosts on one project: opening it in one never takes away the temporary
// of a save the other is making, and still clears what a killed save left.
#include "host_fixture.h"

#include "ide_files.h"

#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

// The other host's side of two pipes: it says when its temporary is written
// and flushed, then waits for a word before it renames it into place.
int ReadyWrite = -1, GoRead = -1;

int PausedRename(const char *From, const char *To) {
  const char Ready = 'r';
  char Go = 0;
  if (::write(ReadyWrite, &Ready, 1) != 1 || ::read(GoRead, &Go, 1) != 1)
    return -1;
  return ::rename(From, To);
}

// A save of Unit1.cpp in a process of its own, held just before its rename.
struct TOtherHostsSave {
  pid_t Child = -1;
  int Ready[2] = {-1, -1}, Go[2] = {-1, -1};

  TOtherHostsSave(const std::string &File, const std::string &Bytes) {
    if (::pipe(Ready) != 0 || ::pipe(Go) != 0)
      return;
    Child = ::fork();
    if (Child == 0) {
      ReadyWrite = Ready[1];
      GoRead = Go[0];
      ide::DurableCalls().Rename = PausedRename;
      std::string Error;
      ::_exit(ide::WriteFilesWhole({{File, Bytes}}, Error) ? 0 : 1);
    }
  }
  ~TOtherHostsSave() {
    for (int Fd : {Ready[0], Ready[1], Go[0], Go[1]})
      if (Fd >= 0)
        ::close(Fd);
  }
  // True once the other host holds its written temporary.
  bool WaitUntilWritten() {
    char Byte = 0;
    return Child > 0 && ::read(Ready[0], &Byte, 1) == 1;
  }
  // The other host's exit status once it went on (or was killed).
  int Finish(bool Kill) {
    if (Kill)
      ::kill(Child, SIGKILL);
    else if (::write(Go[1], "g", 1) != 1)
      return -1;
    int Status = 0;
    if (::waitpid(Child, &Status, 0) != Child)
      return -1;
    return WIFEXITED(Status) ? WEXITSTATUS(Status) : 128 + WTERMSIG(Status);
  }
};

std::vector<std::string> Temporaries(const fs::path &Dir) {
  std::vector<std::string> Found;
  for (const auto &E : fs::directory_iterator(Dir))
    if (E.path().filename().string().starts_with("Unit1.cpp.~ide-save-"))
      Found.push_back(E.path().filename().string());
  return Found;
}

} // namespace

TEST_F(HostTest, OpeningAProjectLeavesAnotherHostsSaveInProgressAlone) {
  ASSERT_TRUE(Services.CloseProject());
  TOtherHostsSave Other(P.Path("Unit1.cpp"), "// the other host's save\r\n");
  ASSERT_TRUE(Other.WaitUntilWritten());
  ASSERT_EQ(Temporaries(P.Dir()).size(), 1u);
  ASSERT_TRUE(Services.OpenProject(P.Dir().string()));
  EXPECT_EQ(Temporaries(P.Dir()).size(), 1u) << "a save in progress is not a leftover";
  EXPECT_EQ(Other.Finish(false), 0) << "the other host's save lands";
  EXPECT_EQ(P.Read("Unit1.cpp"), "// the other host's save\r\n");
  EXPECT_TRUE(Temporaries(P.Dir()).empty());
}

TEST_F(HostTest, ASaveWhoseHostWasKilledIsClearedAtTheNextOpen) {
  ASSERT_TRUE(Services.CloseProject());
  const std::string Before = P.Read("Unit1.cpp");
  TOtherHostsSave Other(P.Path("Unit1.cpp"), "// never landed\r\n");
  ASSERT_TRUE(Other.WaitUntilWritten());
  EXPECT_EQ(Other.Finish(true), 128 + SIGKILL);
  ASSERT_EQ(Temporaries(P.Dir()).size(), 1u);
  ASSERT_TRUE(Services.OpenProject(P.Dir().string()));
  EXPECT_TRUE(Temporaries(P.Dir()).empty());
  EXPECT_EQ(P.Read("Unit1.cpp"), Before);
}
