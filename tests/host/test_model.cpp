/*
 * Drives project and file operations through THostServices and checks their effect on the
 * TIdeModel behind it and on the files on disk. Each test gets a temporary project of its own,
 * which it opens before working on its buffers. Answers are compared with three kinds of shared
 * state: the open buffers, the message lines and the current file. Operations that are refused
 * must leave buffers and files as they were, and the save tests cover both a save that stops
 * before any file is replaced and one that fails halfway.
 */
#include "ide_model.h"
#include "ide_services.h"
#include "test_app.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

using namespace ide;
using testing_support::TTempProject;

namespace {

// The order of the members matters: Services is built on Model, so Model has to be constructed
// before it and destroyed after it.
struct ModelTest : ::testing::Test {
  TTempProject P;
  TIdeModel Model;
  THostServices Services{Model};
  // Only the newest line is searched, so a test must call this right after the operation it asks
  // about. The check for an empty list comes first because back() on an empty container is
  // undefined.
  bool LastMessageHas(const std::string &Part) const {
    return !Model.MessageLines().empty() && Model.MessageLines().back().find(Part) != std::string::npos;
  }
};

} // namespace

TEST_F(ModelTest, OpenProjectOpensItsMainSourceAndInfoOpensNothing) {
  ASSERT_TRUE(Services.OpenProjectInfo(P.Dir().string()));
  EXPECT_EQ(Services.GetProjectName(), P.Path("Project1.cpp"));
  EXPECT_EQ(Services.GetUnitCount(), 3);
  // Reading a project's information makes its name and units known without loading a single
  // buffer.
  EXPECT_TRUE(Model.Buffers().empty());

  ASSERT_TRUE(Services.OpenProject(P.Path("Project1.cpp")));
  EXPECT_TRUE(Services.IsFileOpen(P.Path("Project1.cpp")));
  EXPECT_EQ(Services.GetCurrentFile(), P.Path("Project1.cpp"));
}

TEST_F(ModelTest, BadNamesAnswerFalseSayWhyAndChangeNothing) {
  ASSERT_TRUE(Services.OpenProject(P.Dir().string()));
  // Each row pairs a call that must fail with the operation name its message has to contain. The
  // rows share one open project, so damage done by one row would also show in the rows after it.
  struct {
    const char *Op;
    std::function<bool()> Call;
  } Cases[] = {
      {"OpenProject", [&] { return Services.OpenProject("tOpenProject"); }},
      {"OpenProjectInfo", [&] { return Services.OpenProjectInfo(""); }},
      {"OpenFile", [&] { return Services.OpenFile("NoSuchFile.cpp"); }},
      {"OpenFile", [&] { return Services.OpenFile(""); }},
      {"CloseFile", [&] { return Services.CloseFile("Unit2.cpp"); }},
      {"ReloadFile", [&] { return Services.ReloadFile("tReloadFile"); }},
  };
  for (auto &C : Cases) {
    // The count is taken anew for each row, so a refusal that says nothing fails the check just as
    // one that reports twice does.
    const std::size_t Lines = Model.MessageLines().size();
    EXPECT_FALSE(C.Call()) << C.Op;
    EXPECT_EQ(Model.MessageLines().size(), Lines + 1) << C.Op;
    EXPECT_TRUE(LastMessageHas(C.Op)) << Model.MessageLines().back();
    EXPECT_EQ(Services.GetProjectName(), P.Path("Project1.cpp"));
    EXPECT_EQ(Model.Buffers().size(), 1u);
  }
}

TEST_F(ModelTest, OpenFileTakesNamesRelativeToTheProjectAndOpensEachFileOnce) {
  ASSERT_TRUE(Services.OpenProject(P.Dir().string()));
  EXPECT_TRUE(Services.OpenFile("Unit2.cpp"));
  EXPECT_TRUE(Services.OpenFile(P.Path("Unit2.cpp")));
  // The relative and the absolute name lead to the same buffer. The two buffers are the main
  // source, opened with the project, and Unit2.cpp.
  EXPECT_EQ(Model.Buffers().size(), 2u);
  EXPECT_TRUE(Services.IsFileOpen("Unit2.cpp"));
  EXPECT_EQ(Services.GetCurrentFile(), P.Path("Unit2.cpp"));
  EXPECT_EQ(Model.FindBuffer("Unit2.cpp")->Text(), P.Read("Unit2.cpp"));

  EXPECT_TRUE(Services.CloseFile("Unit2.cpp"));
  EXPECT_FALSE(Services.IsFileOpen("Unit2.cpp"));
  EXPECT_EQ(Services.GetCurrentFile(), P.Path("Project1.cpp"));
}

TEST_F(ModelTest, ClosingTheFrontFileBringsTheLastOpenTabForward) {
  ASSERT_TRUE(Services.OpenProject(P.Dir().string()));
  ASSERT_TRUE(Services.OpenFile("Unit1.cpp"));
  ASSERT_TRUE(Services.OpenFile("Unit2.cpp"));
  // With Project1.cpp, Unit1.cpp and Unit2.cpp open in that order, closing the last must bring
  // Unit1.cpp forward and not fall back to the main source.
  ASSERT_EQ(Model.VisibleBuffers().size(), 3u);
  EXPECT_TRUE(Services.CloseFile("Unit2.cpp"));
  EXPECT_EQ(Services.GetCurrentFile(), P.Path("Unit1.cpp"));
}

TEST_F(ModelTest, UnsavedChangesAreNeverDroppedByClosing) {
  ASSERT_TRUE(Services.OpenProject(P.Dir().string()));
  ASSERT_TRUE(Services.OpenFile("Unit2.cpp"));
  TBuffer *B = Model.FindBuffer("Unit2.cpp");
  B->Doc.ReplaceAll("// changed\n");
  // The text is replaced directly in the document and not through ChangeBuffer, so the test sets
  // the flag that marks it as unsaved.
  B->Modified = true;

  EXPECT_FALSE(Services.CloseFile("Unit2.cpp"));
  EXPECT_FALSE(Services.CloseProject());
  // Opening a project would replace the current one, so it is refused for the same reason as
  // closing, even when it is the same project.
  EXPECT_FALSE(Services.OpenProject(P.Dir().string()));
  EXPECT_EQ(Model.FindBuffer("Unit2.cpp")->Text(), "// changed\n");

  ASSERT_TRUE(Services.SaveProject());
  EXPECT_EQ(P.Read("Unit2.cpp"), "// changed\n");
  EXPECT_TRUE(Services.CloseProject());
  EXPECT_EQ(Services.GetProjectName(), "");
  // With no project open there is nothing to close, and the answer is false.
  EXPECT_FALSE(Services.CloseProject());
}

TEST_F(ModelTest, ClosingTheProjectNamesItsUnsavedFilesAndTakesAllOfItsFilesOnly) {
  TTempProject Loose;
  ASSERT_TRUE(Services.OpenProject(P.Dir().string()));
  // This file has the same base name as a unit of the project but lies in another folder. A close
  // that matched files by base name alone would take it too.
  ASSERT_TRUE(Model.OpenFile(Loose.Path("Unit2.cpp")));
  for (const char *F : {"Unit2.h", "Unit1.cpp", "Unit1.h"})
    ASSERT_TRUE(Services.OpenFile(F));
  // The shared pointer keeps the module object alive past the close, so its Deleted flag can still
  // be read at the end.
  std::shared_ptr<TModule> Form = Model.ModuleFor("Unit1.cpp", "test");
  ASSERT_TRUE(Form && Model.ShowForm(*Form));
  for (const char *F : {"Unit1.h", "Unit2.h"})
    Model.ChangeBuffer(*Model.FindBuffer(F), "// changed\r\n");
  EXPECT_FALSE(Services.CloseProject());
  // The names come in the order the files were opened, Unit2.h before Unit1.h, although Unit1.h
  // was changed first.
  EXPECT_TRUE(LastMessageHas("CloseProject: Unit2.h, Unit1.h has unsaved changes"))
      << Model.MessageLines().back();
  Model.DiscardChanges();
  ASSERT_TRUE(Services.CloseProject());
  // The loose file stays, in front; the form on show went with its project.
  ASSERT_EQ(Model.Buffers().size(), 1u);
  EXPECT_EQ(Model.Buffers()[0]->FileName, Loose.Path("Unit2.cpp"));
  EXPECT_EQ(Model.FrontBuffer(), Model.Buffers()[0].get());
  EXPECT_EQ(Model.ShownForm(), "");
  EXPECT_TRUE(Form->Deleted);
}

TEST_F(ModelTest, SaveProjectWritesAllOrNothing) {
  ASSERT_TRUE(Services.OpenProject(P.Dir().string()));
  std::filesystem::create_directories(P.Dir() / "gone");
  P.Write("gone/Extra.cpp", "extra");
  ASSERT_TRUE(Services.OpenFile("Unit1.cpp"));
  ASSERT_TRUE(Services.OpenFile(P.Path("gone/Extra.cpp")));
  const std::string Unit1 = P.Read("Unit1.cpp");
  // The main source is open as well, so three buffers are waiting to be saved when the folder
  // disappears.
  for (const auto &B : Model.Buffers()) {
    B->Doc.ReplaceAll("new");
    B->Modified = true;
  }
  // The second file's folder vanishes, so its new text cannot be written;
  // the first file must then stay as it was.
  std::filesystem::remove_all(P.Dir() / "gone");
  EXPECT_FALSE(Services.SaveProject());
  EXPECT_TRUE(LastMessageHas("nothing saved"));
  EXPECT_EQ(P.Read("Unit1.cpp"), Unit1);
  EXPECT_TRUE(Model.FindBuffer("Unit1.cpp")->Modified);
  // A temporary named after its target with a further suffix, such as Unit1.cpp.x, would contain
  // ".cpp." and be caught here.
  for (const auto &E : std::filesystem::directory_iterator(P.Dir()))
    EXPECT_EQ(E.path().filename().string().find(".cpp."), std::string::npos) << "temporary left behind";
}

TEST_F(ModelTest, ReloadFileReadsTheDiskAgain) {
  ASSERT_TRUE(Services.OpenProject(P.Dir().string()));
  ASSERT_TRUE(Services.OpenFile("Unit2.h"));
  P.Write("Unit2.h", "// edited elsewhere\n");
  EXPECT_TRUE(Services.ReloadFile("Unit2.h"));
  EXPECT_EQ(Model.FindBuffer("Unit2.h")->Text(), "// edited elsewhere\n");
  std::filesystem::remove(P.Dir() / "Unit2.h");
  EXPECT_FALSE(Services.ReloadFile("Unit2.h"));
  // A reload that fails must keep the text already in the buffer, since that may now be the only
  // copy.
  EXPECT_EQ(Model.FindBuffer("Unit2.h")->Text(), "// edited elsewhere\n");
}

TEST_F(ModelTest, InformationalAnswersAndOutOfRangeIndexes) {
  EXPECT_EQ(Services.GetUnitName(0), "");
  EXPECT_EQ(Services.GetUnitCount(), 0);
  ASSERT_TRUE(Services.OpenProject(P.Dir().string()));
  EXPECT_EQ(Services.GetUnitName(1), P.Path("Unit1.cpp"));
  EXPECT_EQ(Services.GetFormCount(), 1);
  EXPECT_EQ(Services.GetFormName(0), "Form1");
  // The project has three units, so the valid indexes are 0 to 2. The values tried are one below
  // the range, the first one past it and one far beyond.
  for (int Bad : {-1, 3, 1 << 30})
    EXPECT_EQ(Services.GetUnitName(Bad), "") << Bad;
  EXPECT_EQ(Services.GetFormName(1), "");
  std::string Unit, Form;
  EXPECT_TRUE(Services.GetNewModuleName(Unit, Form));
  // Unit1, Unit2 and Form1 are taken, so the next free numbers are 3 for the unit and 2 for the
  // form. The two are counted separately.
  EXPECT_EQ(Unit, "Unit3");
  EXPECT_EQ(Form, "Form2");
}

TEST_F(ModelTest, ASaveThatLandsPartlySaysWhichAndKeepsTheRestModified) {
  ASSERT_TRUE(Services.OpenProject(P.Dir().string()));
  P.Write("Extra.cpp", "extra");
  ASSERT_TRUE(Services.OpenFile("Unit1.cpp"));
  ASSERT_TRUE(Services.OpenFile("Extra.cpp"));
  for (const char *Name : {"Unit1.cpp", "Extra.cpp"}) {
    Model.FindBuffer(Name)->Doc.ReplaceAll("new");
    Model.FindBuffer(Name)->Modified = true;
  }
  // Its target turned into a folder: the last rename fails, the first has landed.
  std::filesystem::remove(P.Dir() / "Extra.cpp");
  // The project folder itself still exists, so new text can be written beside the target, but a
  // file cannot be renamed onto a folder. That makes the failure come later than in the
  // all-or-nothing test.
  std::filesystem::create_directories(P.Dir() / "Extra.cpp" / "inside");
  EXPECT_FALSE(Services.SaveProject());
  // Just Unit1.cpp and Extra.cpp are modified. The open but unchanged main source is not part of
  // the total.
  EXPECT_TRUE(LastMessageHas("1 of 2 file(s) saved")) << Model.MessageLines().back();
  EXPECT_EQ(P.Read("Unit1.cpp"), "new");
  EXPECT_FALSE(Model.FindBuffer("Unit1.cpp")->Modified);
  // The flag stays set on the file that failed, so a later save tries it again and a close still
  // refuses to drop its text.
  EXPECT_TRUE(Model.FindBuffer("Extra.cpp")->Modified);
}
