// What is typed into the IDE reaches the file it was typed into, and leaving
// never drops it unasked.
#include "ide_editor.h"
#include "ide_install.h"
#include "ide_session.h"
#include "session_fixture.h"
#include "test_app.h"

#include <QTabWidget>

#include <filesystem>

#include <gtest/gtest.h>

namespace {

struct UnsavedWork : IdeSessionTest {
  // The view of the file in its tab, found by the tab's place, never by name.
  ide::TCodeEditor *ViewOf(const std::string &File) const {
    const ide::TBuffer *B = S->Model.FindBuffer(File);
    const std::vector<ide::TBuffer *> Shown = S->Model.VisibleBuffers();
    for (std::size_t I = 0; I < Shown.size(); ++I)
      if (Shown[I] == B)
        return qobject_cast<ide::TCodeEditor *>(S->Window->EditorTabs()->widget(int(I)));
    return nullptr;
  }
};

} // namespace

TEST_F(UnsavedWork, TypingIntoAFileWhoseNameIsNotUtf8ChangesThatFileAlone) {
  // Both names show as the same text; only their bytes tell them apart.
  const std::string Latin = "\xe9t\xe9.cpp", Replaced = "\xef\xbf\xbdt\xef\xbf\xbd.cpp";
  P.Write(Latin, "// latin-1 name\n");
  P.Write(Replaced, "// replacement characters\n");
  ASSERT_TRUE(S->Model.OpenFile(Replaced));
  ASSERT_TRUE(S->Model.OpenFile(Latin));
  ide::TCodeEditor *View = ViewOf(Latin);
  ASSERT_NE(View, nullptr);
  ASSERT_NE(View, ViewOf(Replaced));
  View->SetCursorPosition(0);
  View->InsertText("// typed\n");
  EXPECT_TRUE(S->Model.FindBuffer(Latin)->Modified);
  EXPECT_FALSE(S->Model.FindBuffer(Replaced)->Modified);
  ASSERT_TRUE(S->Model.SaveProject()) << S->Model.MessageLines().back();
  EXPECT_EQ(P.Read(Latin), "// typed\n// latin-1 name\n");
  EXPECT_EQ(P.Read(Replaced), "// replacement characters\n");
  // A rebuild of the tabs keeps each view with its own file.
  S->Model.SetFront(S->Model.FindBuffer(Replaced));
  EXPECT_EQ(ViewOf(Latin), View);
}

TEST_F(UnsavedWork, YesToSaveChangesWithNoProjectSavesTheLooseFilesOrStays) {
  P.Write("Loose.cpp", "// loose\n");
  P.Write("Locked.cpp", "// locked\n");
  ASSERT_TRUE(S->Model.CloseProject());
  for (const char *Name : {"Loose.cpp", "Locked.cpp"})
    ASSERT_TRUE(S->Model.OpenFile(P.Path(Name)));
  S->Model.ChangeBuffer(*S->Model.FindBuffer(P.Path("Locked.cpp")), "// not to be lost\n");
  std::filesystem::permissions(P.Path("Locked.cpp"), std::filesystem::perms::owner_read);
  testing_support::TRecordingDriver D(
      "expect-message \"IDE\" \"Save changes to Locked.cpp?\" Yes\n"
      "expect-message \"IDE\" \"Save changes to Loose.cpp, Locked.cpp?\" Yes\n");
  testing_support::TDriverScope Scope(D);
  S->Window->show();
  EXPECT_FALSE(S->Window->close()) << "a save that fails keeps the window";
  EXPECT_NE(S->Model.MessageLines().back().find("Locked.cpp is read-only"), std::string::npos)
      << S->Model.MessageLines().back();
  EXPECT_TRUE(S->Model.FindBuffer(P.Path("Locked.cpp"))->Modified);

  std::filesystem::permissions(P.Path("Locked.cpp"), std::filesystem::perms::owner_all);
  S->Model.ChangeBuffer(*S->Model.FindBuffer(P.Path("Loose.cpp")), "// saved on leaving\n");
  EXPECT_TRUE(S->Window->close());
  EXPECT_EQ(P.Read("Loose.cpp"), "// saved on leaving\n");
  EXPECT_EQ(P.Read("Locked.cpp"), "// not to be lost\n");
  EXPECT_FALSE(D.Failed()) << D.Error().toStdString();
  EXPECT_TRUE(D.Finished());
}

TEST_F(UnsavedWork, TypingKeepsARecoveryCopyThatLeavingWithoutSavingTakesAway) {
  // A file of the project, and one of none (no project open): the copies are
  // kept in different places and go the same way.
  struct TCase {
    const char *Name;
    bool Loose;
    std::filesystem::path Copies;
  };
  for (const TCase &C : {TCase{"Unit2.cpp", false, P.Dir() / ".ide-recovery"},
                         TCase{"Loose.cpp", true, std::filesystem::path(ide::LooseRecoveryFolder())}}) {
    // The session left before this case starts anew with no project.
    if (!S)
      S = std::make_unique<ide::TIdeSession>();
    if (C.Loose)
      P.Write(C.Name, "// loose\n");
    ASSERT_EQ(S->Model.Project() != nullptr, !C.Loose);
    const std::string Before = P.Read(C.Name);
    ASSERT_TRUE(S->Model.OpenFile(P.Path(C.Name)));
    ide::TCodeEditor *View = ViewOf(P.Path(C.Name));
    ASSERT_NE(View, nullptr) << C.Name;
    View->SetCursorPosition(0);
    View->InsertText("// typed\n");
    const std::string Typed = S->Model.FindBuffer(P.Path(C.Name))->Text();
    ASSERT_TRUE(Typed.starts_with("// typed"));
    ASSERT_TRUE(testing_support::EventsUntil([&] {
      return testing_support::OneRecoveryCopyUnderHolds(C.Copies, Typed);
    })) << C.Name;
    testing_support::TRecordingDriver D(
        QString("expect-message \"IDE\" \"Save changes to %1?\" No\n").arg(C.Name));
    testing_support::TDriverScope Scope(D);
    S->Window->show();
    EXPECT_TRUE(S->Window->close()) << C.Name;
    // Leaving closes the project, with nothing unsaved now.
    S.reset();
    EXPECT_FALSE(D.Failed()) << D.Error().toStdString();
    EXPECT_TRUE(testing_support::RecoveryCopiesUnder(C.Copies).empty()) << C.Name;
    EXPECT_FALSE(std::filesystem::exists(C.Copies)) << C.Name;
    EXPECT_EQ(P.Read(C.Name), Before) << C.Name;
  }
}
