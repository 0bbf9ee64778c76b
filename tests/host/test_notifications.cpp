/*
 * Checks which notifications add-ins and modules receive, in what order, and what happens when a
 * notifier acts during the call. A test registers a recorder, performs operations on the services
 * or the model, and compares the recorded codes as a whole list, so a missing, extra or misplaced
 * notification fails. Some recorders cancel, remove themselves or change files from inside the
 * callback, and the host must carry on correctly. Recorders that live on the stack are removed
 * before they go out of scope, since the host would otherwise be left with a dangling pointer.
 */
#include "host_fixture.h"

#include <filesystem>

namespace fs = std::filesystem;
using namespace ota;

TEST_F(HostTest, FileAndProjectNotificationsComeAtTheirMoments) {
  TRecordingAddIn N;
  ASSERT_TRUE(Services.AddNotifier(&N));
  EXPECT_FALSE(Services.AddNotifier(&N)) << "registered once";

  ASSERT_TRUE(Services.OpenFile("Unit2.cpp"));
  ASSERT_TRUE(Services.CloseFile("Unit2.cpp"));
  EXPECT_EQ(N.Codes(), (std::vector<int>{fnFileOpening, fnFileOpened, fnFileClosing}));
  EXPECT_EQ(N.Files[0].second, P.Path("Unit2.cpp"));

  // The record is cleared between stages so that each expected list covers just the operations
  // since the last check.
  N.Files.clear();
  ASSERT_TRUE(Services.CloseProject());
  ASSERT_TRUE(Services.OpenProject(P.Dir().string()));
  // The desktop is saved before any file closes, while the list of open files is still complete.
  // On opening, the main source comes first, then the desktop is loaded, and fnProjectOpened is
  // sent last. There is one fnFileClosing because only the main source was still open.
  EXPECT_EQ(N.Codes(),
            (std::vector<int>{fnProjectDesktopSave, fnProjectClosing, fnFileClosing, fnProjectOpening,
                              fnFileOpening, fnFileOpened, fnProjectDesktopLoad, fnProjectOpened}));
  EXPECT_TRUE(fs::exists(P.Dir() / "Project1.dsk"));

  N.Files.clear();
  Model.SaveDefaultDesktop();
  Model.LoadDefaultDesktop();
  EXPECT_EQ(N.Codes(), (std::vector<int>{fnDefaultDesktopSave, fnDefaultDesktopLoad}));
  EXPECT_TRUE(Services.RemoveNotifier(&N));
  // Removing a notifier that is no longer registered answers false and does no harm.
  EXPECT_FALSE(Services.RemoveNotifier(&N));
}

TEST_F(HostTest, OpeningNotificationsCanCancel) {
  TRecordingAddIn N;
  Services.AddNotifier(&N);
  // The recorder cancels when it is told this code, so the same object can veto a file first and
  // then a project.
  N.CancelCode = fnFileOpening;
  EXPECT_FALSE(Services.OpenFile("Unit2.cpp"));
  EXPECT_FALSE(Services.IsFileOpen("Unit2.cpp"));
  N.CancelCode = fnProjectOpening;
  EXPECT_FALSE(Services.OpenProject(P.Dir().string()));
  // The veto comes before the current project is closed, so a cancelled open does not leave the
  // user without a project.
  EXPECT_EQ(Services.GetProjectName(), P.Path("Project1.cpp")) << "the open project stays";
  Services.RemoveNotifier(&N);
}

TEST_F(HostTest, ProjectDesktopBringsBackTheOpenFiles) {
  ASSERT_TRUE(Services.OpenFile("Unit2.h"));
  // Unit1.cpp is opened last and is therefore in front at the close. The desktop has to bring back
  // which file was in front as well as which files were open.
  ASSERT_TRUE(Services.OpenFile("Unit1.cpp"));
  ASSERT_TRUE(Services.CloseProject());
  EXPECT_FALSE(Services.IsFileOpen("Unit2.h"));
  ASSERT_TRUE(Services.OpenProject(P.Dir().string()));
  EXPECT_TRUE(Services.IsFileOpen("Unit2.h"));
  EXPECT_EQ(Services.GetCurrentFile(), P.Path("Unit1.cpp"));
}

TEST_F(HostTest, MakeRefusesFormsNestedTooDeeplyWithoutCrashing) {
  // Each line opens an object inside the one before, and none is closed, which gives a nesting
  // depth of 100000. A parser that recursed without a limit could exhaust the stack long before
  // the end.
  std::string Deep;
  for (int I = 0; I < 100000; ++I)
    Deep += "object Form1: TForm1\r\n";
  P.Write("Unit1.dfm", Deep);
  EXPECT_FALSE(Model.Make());
  // All message lines are searched because the reason need not be the last one: Make may report
  // its overall failure after it.
  bool Said = false;
  for (const std::string &L : Model.MessageLines())
    Said |= L.find("nested too deeply") != std::string::npos;
  EXPECT_TRUE(Said);
}

TEST_F(HostTest, MakeReportsItsOutcomeToNotifiers) {
  TRecordingAddIn N;
  Services.AddNotifier(&N);
  EXPECT_TRUE(Model.Make());
  // The object is never closed with an end, so the form cannot be read and Make fails.
  P.Write("Unit1.dfm", "object Form1: TForm1\r\n  Left = 0\r\n");
  EXPECT_FALSE(Model.Make());
  EXPECT_TRUE(LastMessageHas("failed"));
  fs::remove(P.Dir() / "Unit2.h");
  EXPECT_FALSE(Model.Make());
  // Every Make sends a pair, the failed ones too. The flag carries the outcome in enAfterCompile:
  // true for the first build and false for the other two. In enBeforeCompile it is false each
  // time.
  EXPECT_EQ(N.Events, (std::vector<std::pair<int, bool>>{{enBeforeCompile, false},
                                                         {enAfterCompile, true},
                                                         {enBeforeCompile, false},
                                                         {enAfterCompile, false},
                                                         {enBeforeCompile, false},
                                                         {enAfterCompile, false}}));
  Services.RemoveNotifier(&N);
}

TEST_F(HostTest, AddAndRemoveUnitsOfTheProject) {
  TRecordingAddIn N;
  Services.AddNotifier(&N);
  P.Write("Extra.cpp", "int Extra;\r\n");
  ASSERT_TRUE(Model.AddToProject("Extra.cpp", ""));
  EXPECT_EQ(Services.GetUnitCount(), 4);
  // The use line is already in the main source on disk at this point. Adding and removing a unit
  // do not wait for SaveProject.
  EXPECT_NE(P.Read("Project1.cpp").find("USEUNIT(\"Extra.cpp\");"), std::string::npos);
  EXPECT_FALSE(Model.AddToProject("Extra.cpp", "")) << "in the project already";
  ASSERT_TRUE(Model.RemoveFromProject("Extra.cpp"));
  EXPECT_EQ(Services.GetUnitCount(), 3);
  EXPECT_EQ(P.Read("Project1.cpp").find("Extra.cpp"), std::string::npos);
  // The main source is what defines the project, so it cannot be taken out of it.
  EXPECT_FALSE(Model.RemoveFromProject("Project1.cpp"));
  // Just the two changes that succeeded are reported. The repeated add and the refused removal
  // leave no code behind.
  EXPECT_EQ(N.Codes(), (std::vector<int>{fnAddedToProject, fnRemovedFromProject}));
  Services.RemoveNotifier(&N);
}

TEST_F(HostTest, ANotifierDeletedDuringDispatchIsNotCalledAgain) {
  struct TSelfDeleting : TRecordingAddIn {
    ide::THostServices *S = nullptr;
    // The order here is essential: record while the object is intact, unregister while the pointer
    // is valid, and delete last. Nothing may touch a member after that.
    void FileNotify(TFileNotification Code, const std::string &F, bool &C) override {
      TRecordingAddIn::FileNotify(Code, F, C);
      S->RemoveNotifier(this);
      delete this;
    }
  };
  // The object must come from the heap because it deletes itself. The test must not use or delete
  // First once the file has been opened.
  auto *First = new TSelfDeleting;
  First->S = &Services;
  TRecordingAddIn Second;
  Services.AddNotifier(First);
  Services.AddNotifier(&Second);
  ASSERT_TRUE(Services.OpenFile("Unit2.cpp"));
  // Opening sends two notifications, and First is gone after the first of them. Second still gets
  // both, so the removal neither skips the next notifier nor ends the walk.
  EXPECT_EQ(Second.Codes(), (std::vector<int>{fnFileOpening, fnFileOpened}));
  Services.RemoveNotifier(&Second);
}

TEST_F(HostTest, ReloadingAChangedFileTellsItsModule) {
  ota::TIModuleInterface *M = Services.GetModuleInterface("Unit1.cpp");
  TRecordingModuleNotifier N;
  M->AddNotifier(&N);
  ASSERT_TRUE(Services.OpenFile("Unit1.dfm"));
  ASSERT_TRUE(Services.OpenFile("Unit1.h"));
  // A reload that finds the same content succeeds but sends nothing, which is why the list below
  // holds two codes for three reloads.
  EXPECT_TRUE(Services.ReloadFile("Unit1.dfm")) << "unchanged on disk: nothing to tell";
  P.Write("Unit1.dfm", P.Read("Unit1.dfm") + "\r\n");
  P.Write("Unit1.h", P.Read("Unit1.h") + "// more\r\n");
  EXPECT_TRUE(Services.ReloadFile("Unit1.dfm"));
  EXPECT_TRUE(Services.ReloadFile("Unit1.h"));
  // Both files belong to the same module, but the code depends on which one changed: the form file
  // gives ncFormModified and the header ncEditorModified.
  EXPECT_EQ(N.Codes, (std::vector<int>{ncFormModified, ncEditorModified}));
  M->RemoveNotifier(&N);
  // Release returns the number of references left, so 0 shows that this was the last one and none
  // has leaked.
  EXPECT_EQ(M->Release(), 0);
}

TEST_F(HostTest, TheProjectModuleHandsOutTheProjectsResources) {
  ota::TIModuleInterface *NotProject = Services.GetModuleInterface("Unit1.cpp");
  EXPECT_EQ(NotProject->GetProjectResource(), nullptr);
  EXPECT_EQ(NotProject->Release(), 0);

  ota::TIModuleInterface *M = Services.GetModuleInterface(Services.GetProjectName());
  TRecordingModuleNotifier N;
  M->AddNotifier(&N);
  ota::TIResourceFile *R = M->GetProjectResource();
  ASSERT_NE(R, nullptr) << Model.MessageLines().back();
  EXPECT_EQ(R->FileName(), P.Path("Project1.res"));
  // The count is kept so that the check after reopening does not depend on how many entries the
  // project starts with.
  const int Before = R->GetEntryCount();
  EXPECT_GT(Before, 0);
  ota::TIResourceEntry *E = R->CreateEntry(10, 77, 0x1030, 0x0409, 0, 0, 0);
  ASSERT_NE(E, nullptr);
  // Creating an entry reports the change at once, before anything is saved.
  EXPECT_EQ(N.Codes, std::vector<int>{ncProjResModified});
  EXPECT_EQ(E->Release(), 0);
  EXPECT_FALSE(Services.CloseProject()) << "unsaved resources keep the project open";
  ASSERT_TRUE(Services.SaveProject());
  // The resource file and the module are released before the project closes, so what is found
  // later comes from newly obtained interfaces.
  EXPECT_EQ(R->Release(), 0);
  M->RemoveNotifier(&N);
  EXPECT_EQ(M->Release(), 0);
  ASSERT_TRUE(Services.CloseProject());

  // Read again from disk: the new entry is there.
  ASSERT_TRUE(Services.OpenProject(P.Dir().string()));
  ota::TIModuleInterface *Again = Services.GetModuleInterface("Project1.cpp");
  ota::TIResourceFile *R2 = Again->GetProjectResource();
  ASSERT_NE(R2, nullptr);
  EXPECT_EQ(R2->GetEntryCount(), Before + 1);
  ota::TIResourceEntry *Found = R2->FindEntry(10, 77);
  EXPECT_NE(Found, nullptr);
  // EXPECT_NE does not end the test, so a missing entry would otherwise lead to a call through a
  // null pointer.
  if (Found) {
    EXPECT_EQ(Found->Release(), 0);
  }
  EXPECT_EQ(R2->Release(), 0);
  EXPECT_EQ(Again->Release(), 0);
}

TEST_F(HostTest, NotifiersThatActWhileTheProjectClosesCannotBreakIt) {
  ASSERT_TRUE(Services.OpenFile("Unit1.cpp"));
  ASSERT_TRUE(Services.OpenFile("Unit2.cpp"));
  // This notifier works on the model from inside fnProjectClosing, when the close is already under
  // way. Any list of files or check for unsaved text made before that call may be out of date
  // after it.
  struct TMeddler : TRecordingAddIn {
    ide::TIdeModel *Model = nullptr;
    ide::THostServices *S = nullptr;
    bool Edit = false;
    void FileNotify(TFileNotification Code, const std::string &F, bool &C) override {
      TRecordingAddIn::FileNotify(Code, F, C);
      if (Code != fnProjectClosing)
        return;
      // Close one file and, the second time, change another.
      S->CloseFile("Unit1.cpp");
      if (Edit)
        Model->ChangeBuffer(*Model->FindBuffer("Unit2.cpp"), "// changed while closing\r\n");
    }
  } N;
  N.Model = &Model;
  N.S = &Services;
  Services.AddNotifier(&N);
  N.Edit = true;
  // Nothing was modified when the close began. The refusal shows that unsaved changes are looked
  // for after the notifiers have run; otherwise this edit would be lost.
  EXPECT_FALSE(Services.CloseProject()) << "a change made while closing keeps the project open";
  EXPECT_TRUE(Model.FindBuffer("Unit2.cpp")->Modified);
  // The refused close does not undo what the notifier did itself, so Unit1.cpp stays closed.
  EXPECT_FALSE(Services.IsFileOpen("Unit1.cpp"));
  ASSERT_TRUE(Services.SaveProject());
  N.Edit = false;
  EXPECT_TRUE(Services.CloseProject());
  EXPECT_EQ(P.Read("Unit2.cpp"), "// changed while closing\r\n");
  Services.RemoveNotifier(&N);
}

TEST_F(HostTest, ShowSourceAndUndoTellTheModule) {
  ota::TIModuleInterface *M = Services.GetModuleInterface("Unit2.cpp");
  TRecordingModuleNotifier N;
  M->AddNotifier(&N);
  EXPECT_TRUE(M->ShowSource());
  EXPECT_TRUE(M->ShowSource()) << "already in front: selected again";
  ide::TBuffer *B = Model.FindBuffer("Unit2.cpp");
  Model.ChangeBuffer(*B, "x");
  ASSERT_TRUE(Model.Undo(*B));
  // ShowSource reports a selection each time, even when the file is already in front. Undo counts
  // as a change of its own, so the edit and its undo each send ncEditorModified.
  EXPECT_EQ(N.Codes,
            (std::vector<int>{ncEditorSelected, ncEditorSelected, ncEditorModified, ncEditorModified}));
  M->RemoveNotifier(&N);
  EXPECT_TRUE(Services.SaveProject());
  EXPECT_EQ(M->Release(), 0);
}
