// What a user typed survives a kill -9 of the real host: the next host on the
// project offers it back, restored as unsaved changes, or discards it.
#include "host_process.h"
#include "test_app.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <functional>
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
    TypeAndKill("", [&] { return testing_support::OneRecoveryCopyHolds(Project.Dir(), Typed); });
    EXPECT_EQ(Project.Read("Project1.cpp"), Before);
  }
  // A host plays Steps, types into the front editor and is killed once
  // Written holds.
  void TypeAndKill(const std::string &Steps, const std::function<bool()> &Written) {
    const std::string Type =
        Steps + "set EditorView \"" + Typed + "\"\nwait-file \"" + Project.Path("never") + "\"\n";
    testing_support::THostProcess Host(
        OMBREX_IDE_PATH, {"--script", Script("type.ombx", Type), Project.Dir().string()}, Config.string());
    ASSERT_TRUE(testing_support::WaitUntil([&] { return Written() || !Host.Running(); }));
    ASSERT_TRUE(Host.Running()) << Host.Output();
    EXPECT_EQ(Host.Kill(SIGKILL), 128 + SIGKILL);
  }
  // Plays a script to its end on a project (this one unless named); its exit
  // status, and its output on failure.
  int Play(const std::string &Text, std::string &Output, const testing_support::TTempProject *On = nullptr) {
    testing_support::THostProcess Host(
        OMBREX_IDE_PATH, {"--script", Script("play.ombx", Text), (On ? *On : Project).Dir().string()},
        Config.string());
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

TEST_F(RecoveryAfterKill, ALooseFileComesBackAtTheNextStartOnAnyProjectAndIsAskedAboutOnce) {
  testing_support::TTempProject Loose(""), OtherProject;
  Loose.Write("Note.cpp", "// as it was\n");
  const fs::path Data =
      fs::path(testing_support::THostProcess::DataHome(Config.string())) / "ombrex-ide" / "recovery";
  TypeAndKill("menu \"File|&Open...\"\nanswer-file \"" + Loose.Path("Note.cpp") + "\"\n",
              [&] { return testing_support::OneRecoveryCopyUnderHolds(Data, Typed); });
  EXPECT_TRUE(testing_support::RecoveryCopiesIn(Project.Dir()).empty()) << "no file of the project's";
  // Asked once, about the one file, on a project that never had it.
  std::string Output;
  ASSERT_EQ(Play("expect-message \"Recover unsaved changes\" \"*" + Loose.Path("Note.cpp") +
                     ", outside any project*\" Yes\n"
                     "expect EditorView \"" +
                     Typed +
                     "\"\n"
                     "expect StatusModified \"Modified\"\n",
                 Output, &OtherProject),
            0)
      << Output;
  EXPECT_EQ(Loose.Read("Note.cpp"), "// as it was\n") << "restored, not saved";
  EXPECT_TRUE(testing_support::OneRecoveryCopyUnderHolds(Data, Typed)) << "kept for the next start";
  ASSERT_EQ(Play("expect-message \"Recover unsaved changes\" \"*Note.cpp*\" No\n"
                 "expect-contains EditorView \"USEFORM\"\n",
                 Output),
            0)
      << Output;
  EXPECT_FALSE(fs::exists(Data)) << "the copies were discarded";
  ASSERT_EQ(Play("expect-contains EditorView \"USEFORM\"\n", Output), 0) << Output;
  EXPECT_EQ(Loose.Read("Note.cpp"), "// as it was\n");
}
