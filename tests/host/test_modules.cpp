/*
 * Tests the module interfaces that the services hand out, and the editor, reader, writer and form
 * interfaces reached through them. A test asks for a module by file or form name, works through
 * its interfaces, and then compares the model's buffers, the disk and the codes a notifier
 * recorded. The interfaces are reference counted, so what a test obtains it also gives back, inner
 * interfaces before the module. A writer collects its edits and applies them when it is released,
 * so buffer checks must come after that release.
 */
#include "host_fixture.h"

#include <filesystem>

using namespace ota;

namespace fs = std::filesystem;

TEST_F(HostTest, ModulesByFileNameAndFormName) {
  // Found says whether an interface is expected, and Project whether it must be the project's own
  // module. Any file of a unit leads to a module: source, header or form file. An unknown or empty
  // name gives null.
  struct {
    std::string Name;
    bool Found, Project;
  } Cases[] = {
      {"Unit1.cpp", true, false}, {P.Path("Unit2.cpp"), true, false}, {"Unit1.h", true, false},
      {"Unit1.dfm", true, false}, {"Project1.cpp", true, true},       {"Nowhere.cpp", false, false},
      {"", false, false},
  };
  for (const auto &C : Cases) {
    ota::TIModuleInterface *M = Services.GetModuleInterface(C.Name);
    EXPECT_EQ(M != nullptr, C.Found) << C.Name;
    if (!M) {
      EXPECT_TRUE(LastMessageHas("GetModuleInterface")) << C.Name;
      // There is no interface to question or release after a miss, so the loop goes on to the next
      // name.
      continue;
    }
    EXPECT_EQ(M->IsProjectModule(), C.Project) << C.Name;
    ReleaseLast(M);
  }
  ota::TIModuleInterface *ByForm = Services.GetFormModuleInterface("Form1");
  ASSERT_NE(ByForm, nullptr);
  ota::TIFormInterface *Form = ByForm->GetFormInterface();
  ASSERT_NE(Form, nullptr);
  EXPECT_EQ(Form->GetFileName(), P.Path("Unit1.dfm"));
  ReleaseLast(Form);
  ReleaseLast(ByForm);
  EXPECT_EQ(Services.GetFormModuleInterface("Form9"), nullptr);

  // Unit2.cpp is a unit without a form, and not the project module either. Both getters answer
  // null and ShowForm answers false, so callers must check before using the result.
  ota::TIModuleInterface *NoForm = Services.GetModuleInterface("Unit2.cpp");
  EXPECT_EQ(NoForm->GetFormInterface(), nullptr);
  EXPECT_EQ(NoForm->GetProjectResource(), nullptr);
  EXPECT_FALSE(NoForm->ShowForm());
  ReleaseLast(NoForm);
}

TEST_F(HostTest, ReaderCopiesWhatIsThere) {
  ota::TIModuleInterface *M = Services.GetModuleInterface("Unit2.cpp");
  ota::TIEditorInterface *E = M->GetEditorInterface();
  ota::TIEditReader *R = E->CreateReader();
  const std::string Text = P.Read("Unit2.cpp");
  // A read is cut short at the end of the text: from five characters before the end, asking for 40
  // gives 5, and starting exactly at the end gives 0. A negative position or count also gives 0.
  struct {
    int Pos, Count, Expect;
  } Cases[] = {
      {0, 40, 40}, {0, 0, 0},  {int(Text.size()) - 5, 40, 5}, {int(Text.size()), 10, 0},
      {-1, 10, 0}, {3, -2, 0},
  };
  for (const auto &C : Cases) {
    // The buffer is filled with a marker byte and is longer than the largest read of 40. The first
    // byte after the reported count must still hold the marker: with 5 characters read, that is
    // Buf[5].
    std::string Buf(64, '\x7f');
    EXPECT_EQ(R->GetText(C.Pos, Buf.data(), C.Count), C.Expect) << C.Pos << "," << C.Count;
    if (C.Expect > 0) {
      EXPECT_EQ(Buf.substr(0, std::size_t(C.Expect)), Text.substr(std::size_t(C.Pos), std::size_t(C.Expect)));
    }
    EXPECT_EQ(Buf[std::size_t(std::max(C.Expect, 0))], '\x7f') << "wrote past what it reported";
  }
  ReleaseLast(R);
  EXPECT_EQ(E->FileName(), P.Path("Unit2.cpp"));
  EXPECT_GT(E->LinesInBuffer(), 3);
  // Having an editor interface and a reader does not put the file on view. ShowSource does that,
  // and the count then goes from 0 to 1.
  EXPECT_EQ(E->GetViewCount(), 0);
  EXPECT_TRUE(M->ShowSource());
  EXPECT_EQ(E->GetViewCount(), 1);
  EXPECT_EQ(Services.GetCurrentFile(), P.Path("Unit2.cpp"));
  ReleaseLast(E);
  ReleaseLast(M);
}

TEST_F(HostTest, WriterIsForwardOnlyAndCommitsOneUndoableChange) {
  ota::TIModuleInterface *M = Services.GetModuleInterface("Unit2.cpp");
  TRecordingModuleNotifier N;
  ASSERT_TRUE(M->AddNotifier(&N));
  ota::TIEditorInterface *E = M->GetEditorInterface();
  const std::string Original = P.Read("Unit2.cpp");
  ota::TIEditWriter *W = E->CreateWriter();
  ASSERT_NE(W, nullptr);
  // Just one writer may be open on a buffer at a time. A further request gives null until the
  // first is released.
  EXPECT_EQ(E->CreateWriter(), nullptr) << "a second writer at once";
  // Position counts characters of the original text, not of the result. Insert leaves it alone,
  // while CopyTo and DeleteTo move it to their argument, which is why it reads 12 below despite
  // the 12 characters inserted.
  EXPECT_EQ(W->Position(), 0);
  EXPECT_TRUE(W->Insert("// first\r\n"));
  EXPECT_TRUE(W->CopyTo(10));
  // The two refused calls must not move the position or spoil the edits already collected, because
  // the writer goes on being used after them.
  EXPECT_FALSE(W->CopyTo(5)) << "behind the current position";
  EXPECT_FALSE(W->DeleteTo(int(Original.size()) + 1)) << "past the end";
  EXPECT_TRUE(W->DeleteTo(12));
  EXPECT_TRUE(W->Insert("XY"));
  EXPECT_EQ(W->Position(), 12);
  // Nothing changes until the writer goes.
  EXPECT_EQ(Model.FindBuffer("Unit2.cpp")->Text(), Original);
  ReleaseLast(W);
  // The result is the inserted line, original characters 0 to 9, "XY" in place of characters 10
  // and 11, and then the rest from 12. What the writer did not reach is kept, not cut off.
  const std::string Expected = "// first\r\n" + Original.substr(0, 10) + "XY" + Original.substr(12);
  ide::TBuffer *B = Model.FindBuffer("Unit2.cpp");
  EXPECT_EQ(B->Text(), Expected);
  EXPECT_TRUE(B->Modified);
  // Two inserts, a copy and a delete arrive as a single change: one notification, and one Undo
  // that restores the whole original.
  EXPECT_EQ(N.Codes, std::vector<int>{ota::ncEditorModified});
  EXPECT_TRUE(Model.Undo(*B));
  EXPECT_EQ(B->Text(), Original);
  const std::vector<int> CodesBefore = N.Codes;
  ota::TIEditWriter *Idle = E->CreateWriter();
  // That writer changed nothing; releasing it leaves the buffer alone.
  ReleaseLast(Idle);
  EXPECT_EQ(B->Text(), Original);
  EXPECT_EQ(N.Codes, CodesBefore);
  M->RemoveNotifier(&N);
  ReleaseLast(E);
  ReleaseLast(M);
}

TEST_F(HostTest, SaveWithAndWithoutForce) {
  ota::TIModuleInterface *M = Services.GetModuleInterface("Unit1.cpp");
  TRecordingModuleNotifier N;
  M->AddNotifier(&N);
  const auto Stamp = fs::last_write_time(P.Dir() / "Unit1.cpp");
  EXPECT_TRUE(M->Save(false));
  EXPECT_EQ(fs::last_write_time(P.Dir() / "Unit1.cpp"), Stamp) << "nothing was modified, nothing written";
  // The notifications are sent even though no file was written. A listener cannot take ncAfterSave
  // as proof that the disk changed.
  EXPECT_EQ(N.Codes, (std::vector<int>{ota::ncBeforeSave, ota::ncFormSaving, ota::ncAfterSave}));
  P.Write("Unit1.cpp", P.Read("Unit1.cpp")); // the same bytes, a new time stamp below
  // The stamp is set an hour back so that a forced write shows clearly, whatever the resolution of
  // the file system's clock.
  fs::last_write_time(P.Dir() / "Unit1.cpp", Stamp - std::chrono::hours(1));
  EXPECT_TRUE(M->Save(true));
  EXPECT_NE(fs::last_write_time(P.Dir() / "Unit1.cpp"), Stamp - std::chrono::hours(1));

  ota::TIEditorInterface *E = M->GetEditorInterface();
  ota::TIEditWriter *W = E->CreateWriter();
  W->Insert("// saved\r\n");
  ReleaseLast(W);
  EXPECT_TRUE(M->Save(false));
  // Searching backwards from position 0 can match only at the very start, so this checks that the
  // file begins with the inserted line.
  EXPECT_EQ(P.Read("Unit1.cpp").rfind("// saved\r\n", 0), 0u);
  EXPECT_FALSE(Model.FindBuffer("Unit1.cpp")->Modified);
  M->RemoveNotifier(&N);
  ReleaseLast(E);
  ReleaseLast(M);
}

TEST_F(HostTest, RenameMovesTheUnitsFilesAndTellsTheNotifiers) {
  ota::TIModuleInterface *M = Services.GetModuleInterface("Unit1.cpp");
  TRecordingModuleNotifier N;
  M->AddNotifier(&N);
  // An empty name, a name already in use and a name with a space are all refused before any file
  // has moved.
  EXPECT_FALSE(M->Rename(""));
  EXPECT_FALSE(M->Rename("Unit2")) << "onto an existing unit";
  EXPECT_FALSE(M->Rename("bad name"));
  EXPECT_TRUE(fs::exists(P.Dir() / "Unit1.cpp"));

  ASSERT_TRUE(M->Rename("Main"));
  for (const char *Gone : {"Unit1.cpp", "Unit1.h", "Unit1.dfm"})
    EXPECT_FALSE(fs::exists(P.Dir() / Gone)) << Gone;
  for (const char *There : {"Main.cpp", "Main.h", "Main.dfm"})
    EXPECT_TRUE(fs::exists(P.Dir() / There)) << There;
  // Moving the files is not enough: the unit's own include and the use line in the main source
  // name them too, and both must follow.
  EXPECT_NE(P.Read("Main.cpp").find("#include \"Main.h\""), std::string::npos);
  EXPECT_NE(P.Read("Project1.cpp").find("USEFORM(\"Main.cpp\", Form1)"), std::string::npos);
  EXPECT_EQ(Services.GetUnitName(1), P.Path("Main.cpp"));
  // A single entry shows that the three refused attempts above reported no rename.
  ASSERT_EQ(N.Renames.size(), 1u);
  EXPECT_EQ(N.Renames[0], std::make_pair(P.Path("Unit1.cpp"), P.Path("Main.cpp")));
  EXPECT_EQ(N.Codes.back(), ota::ncModuleRenamed);
  // The same interface goes on working under the new name.
  ota::TIFormInterface *F = M->GetFormInterface();
  EXPECT_EQ(F->GetFileName(), P.Path("Main.dfm"));
  ReleaseLast(F);
  M->RemoveNotifier(&N);
  ReleaseLast(M);
}

TEST_F(HostTest, RenameChangesOnlyTheUseLineAndTheGuardsOwnWords) {
  // The main source names the unit in a comment before its use line; the
  // unit's words begin with its name.
  P.Write("Helper.cpp", "#include \"Helper.h\"\r\nint HelperHeight = 2;\r\n");
  // HelperHeight begins with the guard name HelperH. Replacing plain text would turn it into
  // ToolHeight, so the guard has to be matched as a whole word.
  P.Write("Helper.h",
          "#ifndef HelperH\r\n#define HelperH\r\nextern int HelperHeight;\r\n#endif // HelperH\r\n");
  ASSERT_TRUE(Model.AddToProject("Helper.cpp", ""));
  // The project is closed while its main source is edited on disk, and opened again so that the
  // model reads the new first line.
  ASSERT_TRUE(Services.CloseProject());
  const std::string Comment = "// \"Helper.cpp\" was written first\r\n";
  P.Write("Project1.cpp", Comment + P.Read("Project1.cpp"));
  ASSERT_TRUE(Services.OpenProject(P.Dir().string()));

  ota::TIModuleInterface *M = Services.GetModuleInterface("Helper.cpp");
  ASSERT_NE(M, nullptr);
  ASSERT_TRUE(M->Rename("Tool")) << Model.MessageLines().back();
  const std::string Main = P.Read("Project1.cpp");
  // The comment must still be the first line, unchanged. A rename that replaced the first mention
  // of "Helper.cpp" would have altered it and missed the use line.
  EXPECT_EQ(Main.rfind(Comment, 0), 0u) << Main;
  EXPECT_NE(Main.find("USEUNIT(\"Tool.cpp\");"), std::string::npos) << Main;
  EXPECT_EQ(Main.find("USEUNIT(\"Helper.cpp\")"), std::string::npos) << Main;
  EXPECT_EQ(P.Read("Tool.cpp"), "#include \"Tool.h\"\r\nint HelperHeight = 2;\r\n");
  EXPECT_EQ(P.Read("Tool.h"),
            "#ifndef ToolH\r\n#define ToolH\r\nextern int HelperHeight;\r\n#endif // ToolH\r\n");
  EXPECT_FALSE(fs::exists(P.Dir() / "Helper.cpp"));
  EXPECT_FALSE(fs::exists(P.Dir() / "Helper.h"));
  EXPECT_TRUE(Model.Make()) << Model.MessageLines().back();
  ReleaseLast(M);
}

TEST_F(HostTest, RenameKeepsTheOldFilesWhenTheProjectCannotBeUpdated) {
  ASSERT_TRUE(Services.OpenFile("Project1.cpp"));
  ide::TBuffer *Main = Model.FindBuffer("Project1.cpp");
  // Replacing zero characters at the end appends. The main source now has text in its buffer that
  // is not on disk, and a rename would have to change its use line.
  Main->Doc.Replace(Main->Doc.Size(), 0, "// unsaved\r\n");
  Main->Modified = true;
  ota::TIModuleInterface *M = Services.GetModuleInterface("Unit2.cpp");
  EXPECT_FALSE(M->Rename("Other"));
  EXPECT_TRUE(fs::exists(P.Dir() / "Unit2.cpp"));
  // The refusal must be complete: the old source is still there and no file exists under the new
  // name, so the project and its files still agree.
  EXPECT_FALSE(fs::exists(P.Dir() / "Other.cpp"));
  EXPECT_FALSE(fs::exists(P.Dir() / "Other.h"));
  ReleaseLast(M);
}

TEST_F(HostTest, ClosingDeletesTheModuleAndANotifierMayLeaveDuringTheCall) {
  ota::TIModuleInterface *M = Services.GetModuleInterface("Unit2.cpp");
  ota::TIEditorInterface *E = M->GetEditorInterface();
  // Leaver is registered first, so it is called first and can remove Stayer before its turn. The
  // walk over the notifiers must therefore cope with the list changing under it and check that an
  // entry is still registered.
  TRecordingModuleNotifier Leaver, Stayer;
  // The first leaves (and unregisters the other too) from inside its call.
  Leaver.OnNotify = [&](int Code) {
    if (Code == ota::ncModuleDeleted) {
      M->RemoveNotifier(&Leaver);
      M->RemoveNotifier(&Stayer);
    }
  };
  M->AddNotifier(&Leaver);
  M->AddNotifier(&Stayer);
  ASSERT_TRUE(M->Close());
  EXPECT_EQ(Leaver.Codes, std::vector<int>{ota::ncModuleDeleted});
  EXPECT_TRUE(Stayer.Codes.empty()) << "removed during the walk, so not called";
  EXPECT_FALSE(Services.IsFileOpen("Unit2.cpp"));
  // Interfaces on what was closed answer nothing and do not crash.
  EXPECT_EQ(E->CreateReader(), nullptr);
  EXPECT_EQ(E->FileName(), "");
  EXPECT_FALSE(M->Save(true));
  // The module and editor objects outlive the close because the test still holds references to
  // them. They answer null, false or an empty string, and still have to be released.
  EXPECT_EQ(M->GetEditorInterface(), nullptr);
  ReleaseLast(E);
  ReleaseLast(M);
}

TEST_F(HostTest, AModifiedModuleIsNotClosed) {
  ota::TIModuleInterface *M = Services.GetModuleInterface("Unit2.cpp");
  ota::TIEditorInterface *E = M->GetEditorInterface();
  // The text is the same as before. The modified mark alone is enough to refuse the close.
  EXPECT_TRUE(E->MarkModified());
  EXPECT_FALSE(M->Close());
  EXPECT_TRUE(Services.IsFileOpen("Unit2.cpp"));
  ReleaseLast(E);
  ReleaseLast(M);
}

TEST_F(HostTest, AWriterDoesNotUndoAChangeMadeWhileItWasOpen) {
  ota::TIModuleInterface *M = Services.GetModuleInterface("Unit2.cpp");
  ota::TIEditorInterface *E = M->GetEditorInterface();
  ota::TIEditWriter *W = E->CreateWriter();
  W->Insert("// from the writer\r\n");
  ide::TBuffer *B = Model.FindBuffer("Unit2.cpp");
  // The buffer changes after the writer was created, so the writer's positions refer to text that
  // is no longer there. On release its edits are dropped with a message, and the newer text wins.
  Model.ChangeBuffer(*B, B->Text() + "// typed meanwhile\r\n");
  ReleaseLast(W);
  EXPECT_NE(B->Text().find("// typed meanwhile"), std::string::npos);
  EXPECT_EQ(B->Text().find("// from the writer"), std::string::npos);
  EXPECT_TRUE(LastMessageHas("not applied"));
  // The typed change can still be undone, so the rejected writer has not disturbed the undo
  // history.
  EXPECT_TRUE(Model.Undo(*B));
  ReleaseLast(E);
  ReleaseLast(M);
}

TEST_F(HostTest, NamesThatAreNotIdentifiersOrLeaveTheFolderAreRefused) {
  // The names fail for different reasons: a quote, a space, a leading digit and a path out of the
  // folder. A quote would also break the quoted name in the project's use line.
  for (const char *Name : {"Un\"it9", "My Unit", "9Lives", "../Escaped"}) {
    EXPECT_FALSE(Services.CreateModule(Name, nullptr, nullptr, cmNewUnit | cmAddToProject)) << Name;
    EXPECT_TRUE(LastMessageHas("not a unit name")) << Model.MessageLines().back();
  }
  EXPECT_EQ(Services.GetUnitCount(), 3);
  // The unit name is valid here, but the form name has a space. One bad name is enough to refuse
  // the whole module.
  EXPECT_EQ(Services.CreateModuleEx("Good", "My Form", "TForm", "", nullptr, nullptr, cmNewUnit | cmNewForm),
            nullptr);
  ota::TIModuleInterface *M = Services.GetModuleInterface("Unit2.cpp");
  EXPECT_FALSE(M->Rename("../Escaped"));
  // An absolute path is refused even though it points into the project's own folder, because
  // Rename takes a unit name and not a path.
  EXPECT_FALSE(M->Rename(P.Path("Abs")));
  EXPECT_FALSE(fs::exists(P.Dir().parent_path() / "Escaped.cpp"));
  EXPECT_TRUE(fs::exists(P.Dir() / "Unit2.cpp"));
  ReleaseLast(M);
}
