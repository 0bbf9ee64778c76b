/*
 * Checks how a project is read from disk and which file names belong to it, with no window
 * involved. The use lines of the main source decide the units, so parsing is tested first, then
 * loading with TProject::Load or, where the model's view of the units counts, through
 * TIdeModel::OpenProject. Several tests rewrite files of a temporary project before they load it.
 * The main source is itself a unit, at index 0, so a project has one unit more than its main
 * source names.
 */
#include "ide_model.h"
#include "ide_project.h"
#include "ide_services.h"
#include "test_app.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

using namespace ide;
using testing_support::TTempProject;

TEST(ProjectParse, UseLinesInOrderWithKindsAndForms) {
  // Line ends are mixed and one use line is indented and spaced out, so neither may matter. Of the
  // six lines the include and the comment yield nothing, which leaves the four asserted below.
  const std::string Text = "#include <vcl.h>\r\n"
                           "USERES(\"Project1.res\");\r\n"
                           "USEFORM(\"Unit1.cpp\", Form1);\r\n"
                           "  USEUNIT( \"sub/Unit2.cpp\" );\r\n"
                           "// USEUNIT(\"Commented.cpp\") is not at the start of a line\n"
                           "USEFORM(\"NoForm.cpp\");\n";
  const auto Lines = ParseUseLines(Text);
  ASSERT_EQ(Lines.size(), 4u);
  EXPECT_EQ(Lines[0].Kind, TUseLine::Res);
  EXPECT_EQ(Lines[0].File, "Project1.res");
  EXPECT_EQ(Lines[1].Kind, TUseLine::Form);
  EXPECT_EQ(Lines[1].FormName, "Form1");
  EXPECT_EQ(Lines[2].Kind, TUseLine::Unit);
  EXPECT_EQ(Lines[2].File, "sub/Unit2.cpp");
  // A form line without a form name is a plain unit.
  EXPECT_EQ(Lines[3].Kind, TUseLine::Unit);
}

TEST(ProjectParse, OnlyWellFormedUseLinesCount) {
  struct {
    const char *Line;
    int Kind; // -1: not a use line
    const char *File, *Form;
  } Cases[] = {
      {"\tUSERES(\"p.res\") // what follows is free", TUseLine::Res, "p.res", ""},
      {"USEFORM(\"a b.cpp\",Form_1 )\r", TUseLine::Form, "a b.cpp", "Form_1"},
      {"\v\f USEUNIT\t(\t\"\"\t)", TUseLine::Unit, "", ""},
      {"USEFORM(\"a.cpp\", 1x);", -1, "", ""},
      {"USEFORM(\"a.cpp\", Form1 x);", -1, "", ""},
      {"USEUNIT(\"a.cpp\" , );", -1, "", ""},
      {"USEUNIT(\"a.cpp\"", -1, "", ""},
      {"USEUNIT(\"a.cpp)", -1, "", ""},
      {"USEUNITS(\"a.cpp\")", -1, "", ""},
      {"useunit(\"a.cpp\")", -1, "", ""},
      {"x USEUNIT(\"a.cpp\")", -1, "", ""},
      {"USEUNIT", -1, "", ""},
  };
  for (const auto &C : Cases) {
    const auto Lines = ParseUseLines(C.Line);
    // A malformed line must leave no entry at all, not a half-filled one. Skipping on also keeps
    // Lines[0] from being read in an empty vector.
    if (C.Kind < 0) {
      EXPECT_TRUE(Lines.empty()) << C.Line;
      continue;
    }
    ASSERT_EQ(Lines.size(), 1u) << C.Line;
    EXPECT_EQ(Lines[0].Kind, C.Kind) << C.Line;
    EXPECT_EQ(Lines[0].File, C.File) << C.Line;
    EXPECT_EQ(Lines[0].FormName, C.Form) << C.Line;
  }
}

TEST(ProjectLoad, FolderAndMainSourceGiveTheSameProject) {
  TTempProject P;
  std::string Error;
  for (const std::string &Name : {P.Dir().string(), P.Path("Project1.cpp")}) {
    auto Project = TProject::Load(Name, Error);
    ASSERT_TRUE(Project) << Error;
    EXPECT_EQ(Project->MainSource, P.Path("Project1.cpp"));
    EXPECT_EQ(Project->Name, "Project1");
    EXPECT_EQ(Project->ResourceFile, P.Path("Project1.res"));
    // Three, not two: the main source is followed by the units of its two use lines. The resource
    // file has its own field and is not counted.
    ASSERT_EQ(Project->Units.size(), 3u);
    EXPECT_EQ(Project->Units[0].UnitName, "Project1");
    EXPECT_EQ(Project->Units[1].FileName, P.Path("Unit1.cpp"));
    EXPECT_EQ(Project->Units[1].FormName, "Form1");
    EXPECT_EQ(Project->Units[2].UnitName, "Unit2");
    EXPECT_EQ(Project->Units[2].FormName, "");
  }
}

TEST(ProjectLoad, BadNamesSayWhy) {
  TTempProject P;
  std::filesystem::create_directories(P.Dir() / "empty");
  struct {
    std::string Name, Says;
  } Cases[] = {
      {"", "no project name"},
      {P.Path("Missing.cpp"), "Missing.cpp"},
      {P.Path("empty"), "no main source"},
  };
  for (const auto &C : Cases) {
    std::string Error;
    EXPECT_FALSE(TProject::Load(C.Name, Error)) << C.Name;
    EXPECT_NE(Error.find(C.Says), std::string::npos) << Error;
  }
}

TEST(ProjectLoad, AMainSourceWithAHundredMegabyteLineOpens) {
  TTempProject P;
  std::string Text = P.Read("Project1.cpp");
  const std::string Use = "USEUNIT(\"Unit2.cpp\");";
  // At is where the word USEUNIT begins, so the 104,857,600 spaces (100 << 20) become leading
  // white space of that same line.
  const std::size_t At = Text.find(Use);
  ASSERT_NE(At, std::string::npos);
  // The unit's own line, after 100 MB of white space, still names it.
  Text.insert(At, std::string(std::size_t(100) << 20, ' '));
  P.Write("Project1.cpp", Text);
  TIdeModel Model;
  ASSERT_TRUE(Model.OpenProject(P.Dir().string(), true));
  THostServices Services{Model};
  ASSERT_EQ(Services.GetUnitCount(), 3);
  EXPECT_EQ(Services.GetUnitName(2), P.Path("Unit2.cpp"));
}

TEST(ProjectLoad, AFolderOpensTheFirstMainSourceByNameAndListsItself) {
  TTempProject P;
  const std::string Main = P.Read("Project1.cpp");
  P.Write("A.cpp", "// no use lines\r\n");
  P.Write("B.cpp", "USEUNIT(\"Unit2.cpp\");\r\n");
  P.Write("C.cpp", Main);
  // Sorted by name, the candidates are 0.cpp, A.cpp, B.cpp, C.cpp and Project1.cpp. The first is a
  // folder and the second has no use lines, which makes B.cpp the first that can be a main source.
  std::filesystem::create_directory(P.Dir() / "0.cpp");
  std::string Error;
  TFolderListing Listing;
  const auto Project = TProject::Load(P.Dir().string(), Error, &Listing);
  ASSERT_TRUE(Project) << Error;
  EXPECT_EQ(Project->MainSource, P.Path("B.cpp"));
  ASSERT_EQ(Project->Units.size(), 2u);
  EXPECT_EQ(Project->Units[1].FileName, P.Path("Unit2.cpp"));
  // The listing handed back is the project's folder, read once.
  std::vector<std::string> Names;
  for (const TFolderEntry &E : Listing.Entries())
    Names.emplace_back(E.Name);
  // directory_iterator promises no order, so both lists are sorted before they are compared. The
  // comparison covers folders and other files too, not sources alone.
  std::sort(Names.begin(), Names.end());
  std::vector<std::string> OnDisk;
  for (const auto &E : std::filesystem::directory_iterator(P.Dir()))
    OnDisk.push_back(E.path().filename().string());
  std::sort(OnDisk.begin(), OnDisk.end());
  EXPECT_EQ(Names, OnDisk);
  // Named by its main source, the project's folder is listed as well.
  TFolderListing OfFile;
  ASSERT_TRUE(TProject::Load(P.Path("C.cpp"), Error, &OfFile)) << Error;
  EXPECT_EQ(OfFile.Entries().size(), OnDisk.size());
}

TEST(ProjectLoad, UnitFilesAreTheUnitsSourcesHeadersAndFormsOnly) {
  TProject P;
  // These units exist in memory only, so TUnitFiles must work by name. They cover a unit with a
  // form, one in a subfolder with two dots in its name, and one without an extension.
  P.Units = {{"/p/Project1.cpp", "Project1", ""},
             {"/p/A.cpp", "A", "FormA"},
             {"/p/sub/B.x.cpp", "B", ""},
             {"/p/NoExt", "NoExt", ""}};
  TUnitFiles Files(P);
  for (const TProjectUnit &U : P.Units) {
    EXPECT_TRUE(Files.Has(U.FileName)) << U.FileName;
    EXPECT_TRUE(Files.Has(TProject::HeaderFileOf(U))) << U.FileName;
    EXPECT_TRUE(Files.Has(TProject::FormFileOf(U))) << U.FileName;
  }
  // Near misses, such as another extension, none, one appended, the wrong folder or another case.
  // /p/sub/B.h is not the header of B.x.cpp, so a name may not be cut at its first dot.
  for (const char *Not : {"/p/A.hpp", "/p/A", "/p/A.cpp.h", "/p/sub/B.h", "/p/B.x.cpp", "/p/a.cpp", "/p/.h",
                          "/p/NoExt.cpp", "", "/p/Project1.dsk"})
    EXPECT_FALSE(Files.Has(Not)) << Not;
}

TEST(ProjectLoad, AProjectReadAheadIsTakenOnlyForTheSameProject) {
  TTempProject P, Other;
  TProjectRead Ahead = ReadProject(P.Dir().string());
  ASSERT_TRUE(Ahead.Project) << Ahead.Error;
  // Changed on disk after the read: the model opens what was read ahead.
  P.Write("Project1.cpp", "USEUNIT(\"Unit2.cpp\");\r\n");
  TIdeModel Model;
  ASSERT_TRUE(Model.OpenProject(P.Dir().string(), false, &Ahead));
  EXPECT_EQ(Model.Project()->Units.size(), 3u);
  // A read of another project is not taken for this one.
  TProjectRead Elsewhere = ReadProject(Other.Dir().string());
  ASSERT_TRUE(Model.OpenProject(P.Dir().string(), false, &Elsewhere));
  // Two units, the main source and Unit2, are what the rewritten file on disk gives, so the
  // unfitting read was dropped and the folder read again.
  EXPECT_EQ(Model.Project()->Units.size(), 2u);
  EXPECT_EQ(Model.Project()->MainSource, P.Path("Project1.cpp"));
}

TEST(ProjectLoad, AUnitsHeaderAndFormAreKnownWithoutMakingTheirNames) {
  // The dots are placed to mislead a search for the extension: two in a name, none, one in front,
  // one in the folder only. The checks must agree with HeaderFileOf and FormFileOf on each.
  for (const char *Source : {"/p/A.cpp", "/p/sub/B.x.cpp", "/p/NoExt", "/p/.hidden", "/p/d.x/C"}) {
    const TProjectUnit U{Source, "", ""};
    EXPECT_TRUE(TProject::IsHeaderFileOf(U, TProject::HeaderFileOf(U))) << Source;
    EXPECT_TRUE(TProject::IsFormFileOf(U, TProject::FormFileOf(U))) << Source;
    EXPECT_FALSE(TProject::IsHeaderFileOf(U, TProject::FormFileOf(U))) << Source;
    EXPECT_FALSE(TProject::IsFormFileOf(U, TProject::HeaderFileOf(U))) << Source;
    EXPECT_FALSE(TProject::IsHeaderFileOf(U, Source)) << Source;
    EXPECT_FALSE(TProject::IsHeaderFileOf(U, std::string(Source) + ".h.h")) << Source;
  }
}
