#include "package_fixture.h"

#include "vcl_win32.h"

#include <QImage>

TEST_F(PackageTest, ExpertAnswersWhatTheIdeAsks) {
  EXPECT_EQ(Expert->GetName(), "Ombrex 3");
  EXPECT_EQ(Expert->GetAuthor(), "Kelmar");
  EXPECT_EQ(Expert->GetComment(), "For browsing the BCB3 Tool Services");
  EXPECT_EQ(Expert->GetPage(), "");
  EXPECT_EQ(Expert->GetStyle(), ota::esStandard);
  EXPECT_EQ(Expert->GetState(), 1);
  EXPECT_EQ(Expert->GetIDString(), "KELMAR.OMBREX3");
  EXPECT_EQ(Expert->GetMenuText(), "&Ombrex...");
}

TEST_F(PackageTest, GlyphIsThePackagesOwn32x32Icon) {
  const QImage *Glyph = vcl::IconImage(Expert->GetGlyph());
  ASSERT_NE(Glyph, nullptr);
  EXPECT_EQ(Glyph->size(), QSize(32, 32));
  // Not a blank picture: the icon has both opaque and transparent pixels.
  int Opaque = 0;
  for (int Y = 0; Y < 32; ++Y)
    for (int X = 0; X < 32; ++X)
      Opaque += qAlpha(Glyph->pixel(X, Y)) > 0;
  EXPECT_GT(Opaque, 100);
  EXPECT_LT(Opaque, 32 * 32);
  // The same expert answers the same handle every time.
  EXPECT_EQ(Expert->GetGlyph(), Expert->GetGlyph());
}

TEST_F(PackageTest, TheGlyphIsSharedAndOutlivesItsExpert) {
  // A second load makes a second expert: both hold the module's one icon,
  // which the platform owns, so no expert frees it under the other.
  ide::TIdeModel OtherModel;
  ide::THostServices Other(OtherModel);
  std::string Error;
  HICON Glyph = nullptr;
  {
    ide::TPackageLoader OtherLoader(&Other);
    ASSERT_EQ(OtherLoader.Load(OMBREX_PACKAGE_PATH, Error), ide::TLoadOutcome::Loaded) << Error;
    Glyph = OtherLoader.Packages().back().Experts.at(0)->GetGlyph();
  }
  EXPECT_EQ(Glyph, Expert->GetGlyph());
  EXPECT_FALSE(DestroyIcon(Glyph)) << "a shared icon is not its holder's to destroy";
  ASSERT_NE(vcl::IconImage(Expert->GetGlyph()), nullptr);
  EXPECT_EQ(vcl::IconImage(Expert->GetGlyph())->size(), QSize(32, 32));
}

TEST_F(PackageTest, RegisterCopiesTheServicesPointerOfThatMoment) {
  // Loading again registers a second expert; it holds the services set then.
  ide::TIdeModel OtherModel;
  TRecordingServices Other(OtherModel);
  ide::TPackageLoader OtherLoader(&Other);
  std::string Error;
  ASSERT_EQ(OtherLoader.Load(OMBREX_PACKAGE_PATH, Error), ide::TLoadOutcome::Loaded) << Error;
  ota::TIExpert *Second = OtherLoader.Packages().back().Experts.at(0);
  {
    testing_support::TRecordingDriver D("page \"Actions\"\nclick SaveProject\nkey Esc\n");
    testing_support::TDriverScope Scope(D);
    Second->Execute();
  }
  EXPECT_EQ(Other.Calls.size(), 1u);
  EXPECT_TRUE(Services.Calls.empty());
}

TEST_F(PackageTest, AnExceptionInsideExecuteIsReportedAndSwallowed) {
  struct TFailingDriver : testing_support::TRecordingDriver {
    using TRecordingDriver::TRecordingDriver;
    int RunModal(vcl::TForm *) override { throw std::runtime_error("the modal loop broke"); }
  } Driver("expect-message \"Error\" \"An exception occurred in the expert\"\n");
  {
    testing_support::TDriverScope Scope(Driver);
    EXPECT_NO_THROW(Expert->Execute());
  }
  EXPECT_FALSE(Driver.Failed()) << Driver.Error().toStdString();
  ASSERT_EQ(Driver.Boxes.size(), 1u);
  EXPECT_EQ(Driver.Boxes[0].Flags, 0u);
  // The failed run leaves no dialog behind.
  EXPECT_TRUE(vcl::Application->OwnedForms().empty());
}
