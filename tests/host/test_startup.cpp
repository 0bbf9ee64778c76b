// The project the host starts on, what the user hears when it cannot be opened,
// and the version the host says it is.
#include "ide_model.h"
#include "ide_session.h"
#include "ide_startup.h"
#include "test_app.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include <QAction>

#include <filesystem>

namespace {

// P is declared before Model, so the model is destroyed first, while its folder still exists.
struct StartupTest : ::testing::Test {
  testing_support::TTempProject P;
  ide::TIdeModel Model;
};

} // namespace

TEST_F(StartupTest, AProjectThatOpensShowsNoBox) {
  testing_support::TRecordingDriver D("");
  testing_support::TDriverScope Scope(D);
  EXPECT_TRUE(ide::OpenStartupProject(Model, P.Dir().string(), true));
  EXPECT_TRUE(D.Boxes.empty());
  EXPECT_FALSE(D.Failed()) << D.Error().toStdString();
}

TEST_F(StartupTest, AProjectThatCannotBeOpenedIsReportedWithItsReasonInABox) {
  // Without its main source the folder exists but cannot be opened as a project, which gives the
  // second case a different reason from the missing folder of the first.
  std::filesystem::remove(P.Path("Project1.cpp"));
  struct {
    std::string Project, Reason;
  } Cases[] = {
      {P.Path("NoSuchFolder"), std::strerror(ENOENT)},
      {P.Dir().string(), "no main source"},
  };
  for (const auto &C : Cases) {
    // A new driver for each case starts with no boxes, so exactly one is expected each time. The
    // pattern leaves the end of the text open; the project and the reason are looked for below.
    testing_support::TRecordingDriver D("expect-message \"IDE\" \"Cannot open the project*\"\n");
    testing_support::TDriverScope Scope(D);
    EXPECT_FALSE(ide::OpenStartupProject(Model, C.Project, true)) << C.Project;
    ASSERT_EQ(D.Boxes.size(), 1u) << C.Project;
    EXPECT_NE(D.Boxes[0].Text.find(C.Project), std::string::npos) << D.Boxes[0].Text;
    EXPECT_NE(D.Boxes[0].Text.find(C.Reason), std::string::npos) << D.Boxes[0].Text;
    // The box gives the reason without the operation's prefix.
    EXPECT_EQ(D.Boxes[0].Text.find("OpenProject:"), std::string::npos) << D.Boxes[0].Text;
    EXPECT_FALSE(D.Failed()) << D.Error().toStdString();
  }
}

TEST_F(StartupTest, AScriptRunHearsOfItWithoutABox) {
  testing_support::TRecordingDriver D("");
  testing_support::TDriverScope Scope(D);
  // With false as the last argument the failure shows in the return value, and no box comes up.
  EXPECT_FALSE(ide::OpenStartupProject(Model, P.Path("NoSuchFolder"), false));
  EXPECT_TRUE(D.Boxes.empty());
  EXPECT_FALSE(D.Failed()) << D.Error().toStdString();
}

TEST(AboutBox, SaysTheHostsVersion) {
  ide::TIdeSession Session;
  testing_support::TRecordingDriver D("expect-message \"About IDE\" \"IDE " OMBREX_VERSION "*\"\n");
  testing_support::TDriverScope Scope(D);
  QAction *About = Session.Window->findChild<QAction *>("HelpAboutItem");
  ASSERT_NE(About, nullptr);
  About->trigger();
  ASSERT_EQ(D.Boxes.size(), 1u);
  // A search that may only match at position 0 is a test for a prefix. The line break after the
  // version pins its end, so 1.2 would not pass for 1.20.
  EXPECT_EQ(D.Boxes[0].Text.rfind("IDE " OMBREX_VERSION "\n", 0), 0u) << D.Boxes[0].Text;
  EXPECT_FALSE(D.Failed()) << D.Error().toStdString();
}
