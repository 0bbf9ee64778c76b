// A recording streamed by a running host, read as it comes: from a named FIFO
// and from the host's standard output through a pipe.
#include "host_process.h"
#include "test_app.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The lines a reader has taken from the stream so far, and whether the
// writer has gone (end of file).
struct TStreamReader {
  int Fd = -1;
  std::string Taken;
  bool Ended = false;

  explicit TStreamReader(int Descriptor) : Fd(Descriptor) {}
  ~TStreamReader() {
    if (Fd >= 0)
      ::close(Fd);
  }
  std::vector<std::string> Lines() const {
    std::vector<std::string> All;
    std::size_t From = 0;
    for (std::size_t End; (End = Taken.find('\n', From)) != std::string::npos; From = End + 1)
      All.push_back(Taken.substr(From, End - From));
    return All;
  }
  // Reads what is there, waiting a little for more: never blocks for long,
  // so that the caller can look at the host between reads.
  void ReadSome() {
    pollfd P{Fd, POLLIN, 0};
    if (::poll(&P, 1, 20) <= 0)
      return;
    char Buffer[4096];
    const ssize_t N = ::read(Fd, Buffer, sizeof Buffer);
    if (N > 0)
      Taken.append(Buffer, std::size_t(N));
    else if (N == 0 && (P.revents & POLLHUP))
      Ended = true;
  }
};

struct RecordStream : ::testing::Test {
  testing_support::TTempProject Project;
  fs::path Config = Project.Dir() / "config";

  std::vector<std::string> Arguments(const std::string &Stream) const {
    return {"-platform", "offscreen", "--record-stream", Stream, Project.Dir().string()};
  }
  // The heading comes down the stream while the host runs on: the line that
  // names the project and the package line, each flushed as written.
  void ExpectHeadingWhileRunning(testing_support::THostProcess &Host, TStreamReader &Reader) {
    ASSERT_TRUE(Host.Started());
    ASSERT_TRUE(testing_support::WaitUntil([&] {
      Reader.ReadSome();
      return Reader.Lines().size() >= 2 || !Host.Running();
    })) << Reader.Taken;
    EXPECT_TRUE(Host.Running()) << "the host ended: " << Host.Output();
    const std::vector<std::string> Lines = Reader.Lines();
    ASSERT_EQ(Lines.size(), 2u) << Reader.Taken << Host.Output();
    EXPECT_TRUE(Lines[0].starts_with("# Recorded ")) << Lines[0];
    EXPECT_NE(Lines[0].find(Project.Path("Project1.cpp")), std::string::npos) << Lines[0];
    EXPECT_TRUE(Lines[1].starts_with("# package \"")) << Lines[1];
    // Once the host is gone the stream ends, with nothing torn after it.
    EXPECT_EQ(Host.Kill(SIGTERM), 128 + SIGTERM);
    ASSERT_TRUE(testing_support::WaitUntil([&] {
      Reader.ReadSome();
      return Reader.Ended;
    }));
    EXPECT_EQ(Reader.Lines(), Lines);
    EXPECT_TRUE(Reader.Taken.ends_with('\n'));
  }
};

} // namespace

TEST_F(RecordStream, AFifoIsReadAsTheHostRecordsAndStaysAFifo) {
  const fs::path Fifo = Project.Dir() / "recording.ombx";
  ASSERT_EQ(::mkfifo(Fifo.c_str(), 0600), 0);
  // Opened for reading before the host opens it for writing, without
  // waiting for the host: a host that fails to start fails the test.
  TStreamReader Reader(::open(Fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  ASSERT_GE(Reader.Fd, 0);
  testing_support::THostProcess Host(OMBREX_IDE_PATH, Arguments(Fifo.string()), Config.string());
  ExpectHeadingWhileRunning(Host, Reader);
  struct stat St {};
  ASSERT_EQ(::lstat(Fifo.c_str(), &St), 0);
  EXPECT_TRUE(S_ISFIFO(St.st_mode)) << "the FIFO was replaced by a file";
}

TEST_F(RecordStream, StandardOutputIsReadThroughAPipe) {
  int Pipe[2];
  ASSERT_EQ(::pipe2(Pipe, O_CLOEXEC), 0);
  TStreamReader Reader(Pipe[0]);
  testing_support::THostProcess Host(OMBREX_IDE_PATH, Arguments("-"), Config.string(), Pipe[1]);
  // Only the host writes into the pipe: its end comes when the host goes.
  ::close(Pipe[1]);
  ExpectHeadingWhileRunning(Host, Reader);
}

TEST_F(RecordStream, AReaderThatGoesAwayStopsTheRecordingAndTheSessionGoesOn) {
  // Standard output through a pipe, and a named FIFO.
  for (const bool Fifo : {false, true}) {
    const fs::path FifoPath = Project.Dir() / "recording.ombx";
    int Pipe[2] = {-1, -1};
    if (Fifo) {
      ASSERT_EQ(::mkfifo(FifoPath.c_str(), 0600), 0);
      Pipe[0] = ::open(FifoPath.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    } else {
      ASSERT_EQ(::pipe2(Pipe, O_CLOEXEC), 0);
    }
    TStreamReader Reader(Pipe[0]);
    ASSERT_GE(Reader.Fd, 0);
    // The package presses a key in the editor, a line of the recording, when told to.
    const fs::path Told = Project.Dir() / "key-now";
    fs::remove(Told);
    ::setenv("OMBREX_FIXTURE_KEY_WHEN", Told.c_str(), 1);
    std::vector<std::string> Args = Arguments(Fifo ? FifoPath.string() : "-");
    Args.insert(Args.begin(), {"--package", OMBREX_FIXTURE_PACKAGE_KEYS_WHEN_TOLD});
    testing_support::THostProcess Host(OMBREX_IDE_PATH, Args, Config.string(), Pipe[1]);
    ::unsetenv("OMBREX_FIXTURE_KEY_WHEN");
    if (Pipe[1] >= 0)
      ::close(Pipe[1]);
    ASSERT_TRUE(testing_support::WaitUntil([&] {
      Reader.ReadSome();
      return Reader.Lines().size() >= 2 || !Host.Running();
    })) << Reader.Taken;
    ASSERT_TRUE(Host.Running()) << Host.Output();
    // The reader goes while the host records, and the host records on.
    ::close(std::exchange(Reader.Fd, -1));
    Project.Write("key-now", "");
    ASSERT_TRUE(testing_support::WaitUntil(
        [&] { return Host.Output().find("the recording stopped") != std::string::npos || !Host.Running(); }));
    EXPECT_TRUE(Host.Running()) << (Fifo ? "FIFO" : "pipe") << ": the host ended: " << Host.Output();
    EXPECT_EQ(Host.Kill(SIGTERM), 128 + SIGTERM) << Host.Output();
    fs::remove(FifoPath);
  }
}
