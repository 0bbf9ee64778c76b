// What a user typed survives a kill -9 of the real host: the next host on the
// project offers it back, restored as unsaved changes, or discards it.
#include "host_process.h"
#include "test_app.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

struct RecoveryAfterKill : ::testing::Test {
  testing_support::TTempProject Project;
  fs::path Config = Project.Dir() / "config";
  std::string Typed = "// typed before the kill";

  std::string Script(const std::string &Name, const std::string &Text) {
    Project.Write(Name, Text);
    return Project.Path(Name);
  }
  // A host types into the main source's editor and is killed once the copy
  // of the change is written; the file itself stays as it was.
  void TypeAndKill() {
    const std::string Before = Project.Read("Project1.cpp");
    const std::string Type =
        "set EditorView \"" + Typed + "\"\nwait-file \"" + Project.Path("never") + "\"\n";
    testing_support::THostProcess Host(
        OMBREX_IDE_PATH, {"--script", Script("type.ombx", Type), Project.Dir().string()}, Config.string());
    ASSERT_TRUE(testing_support::WaitUntil(
        [&] { return testing_support::OneRecoveryCopyHolds(Project.Dir(), Typed) || !Host.Running(); }));
    ASSERT_TRUE(Host.Running()) << Host.Output();
    EXPECT_EQ(Host.Kill(SIGKILL), 128 + SIGKILL);
    EXPECT_EQ(Project.Read("Project1.cpp"), Before);
  }
  // Plays a script to its end on the project; its exit status, and its
  // output on failure.
  int Play(const std::string &Text, std::string &Output) {
    testing_support::THostProcess Host(
        OMBREX_IDE_PATH, {"--script", Script("play.ombx", Text), Project.Dir().string()}, Config.string());
    // A host that would wait for ever (on a box nobody answers) fails the test.
    const bool Ended = testing_support::WaitUntil([&] { return !Host.Running(); });
    const int Status = Ended ? Host.Wait() : Host.Kill(SIGKILL);
    Output = (Ended ? "" : "(the host did not end)\n") + Host.Output();
    return Ended ? Status : -1;
  }
};

} // namespace

TEST_F(RecoveryAfterKill, TheTextComesBackUnsavedAndIsDiscardedOnlyWhenSaid) {
  const std::string Before = Project.Read("Project1.cpp");
  TypeAndKill();
  std::string Output;
  ASSERT_EQ(Play("expect-message \"Recover unsaved changes\" \"*Project1.cpp*\" Yes\n"
                 "expect EditorView \"" +
                     Typed +
                     "\"\n"
                     "expect StatusModified \"Modified\"\n",
                 Output),
            0)
      << Output;
  EXPECT_EQ(Project.Read("Project1.cpp"), Before) << "restored, not saved";
  // That host ended with the change unsaved and unasked: the copy, now its
  // own, is there for the next one.
  EXPECT_TRUE(testing_support::OneRecoveryCopyHolds(Project.Dir(), Typed));

  ASSERT_EQ(Play("expect-message \"Recover unsaved changes\" \"*Project1.cpp*\" No\n"
                 "expect-contains EditorView \"USEFORM\"\n",
                 Output),
            0)
      << Output;
  EXPECT_FALSE(fs::exists(Project.Dir() / ".ide-recovery")) << "the copies were discarded";
  EXPECT_EQ(Project.Read("Project1.cpp"), Before);
  // Nothing is offered any more: a box the script does not expect would fail it.
  ASSERT_EQ(Play("expect-contains EditorView \"USEFORM\"\n", Output), 0) << Output;
}

TEST_F(RecoveryAfterKill, ASaveOfTheRestoredTextWritesItAndTakesTheCopiesAway) {
  TypeAndKill();
  std::string Output;
  ASSERT_EQ(Play("expect-message \"Recover unsaved changes\" \"*Project1.cpp*\" Yes\n"
                 "menu \"File|&Save\"\n"
                 "expect StatusModified \"\"\n",
                 Output),
            0)
      << Output;
  EXPECT_NE(Project.Read("Project1.cpp").find(Typed), std::string::npos);
  EXPECT_TRUE(testing_support::RecoveryCopiesIn(Project.Dir()).empty());
  EXPECT_FALSE(fs::exists(Project.Dir() / ".ide-recovery"));
}
