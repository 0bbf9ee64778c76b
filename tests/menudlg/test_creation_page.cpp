// The Creation page: flags from the boxes, memos and a generated form as the
// streams, and what the IDE made of them on disk.
#include "menudlg_fixture.h"

#include <gtest/gtest.h>

using namespace menudlg_test;

namespace {
// Only the disk is a file system the IDE offers.
const std::string OnDisk = "set FileSystem \"\"\n";
} // namespace

// The trace shows the flags as the IDE receives them, so the boxes are checked by the value they
// add up to. All nine together give 0x02FF: the first eight fill bits 0 to 7 (0x00FF), cExisting
// adds bit 9 (0x0200), and bit 8 stays clear.
TEST_F(SessionTest, FlagsComeFromTheBoxesWithExistingAsBitNine) {
  const char *const Enabled[] = {"cAddToProject", "cShowSource", "cShowForm",     "cUnNamed", "cNewUnit",
                                 "cNewForm",      "cMainForm",   "cMarkModified", "cExisting"};
  std::string All;
  for (const char *Box : Enabled)
    All += std::string("check ") + Box + " on\n";
  // The case with no checks comes first and also shows that the boxes start out clear.
  struct {
    std::string Checks;
    const char *Flags;
  } Cases[] = {{"", "0x0000"}, {"check cExisting on\n", "0x0200"}, {All, "0x02FF"}};
  for (const auto &C : Cases) {
    SCOPED_TRACE(C.Flags);
    // The quotes are escaped twice, once for C++ and once for the script, so the pattern holds
    // plain quotes around the module name. The stars stand for values that differ from run to run.
    // Esc at the end closes the dialog, so the next case can open it from the main window.
    Play(OpenPage("Creation") + C.Checks + "set ModuleName \"Missing\"\nclick CreateModule\n" +
         "expect-trace \"ToolServices.CreateModule(\\\"Missing\\\", 0x*, 0x*, " + C.Flags + ") -> *\"\n" +
         "key Esc\n");
  }
}

// Clicks the same button twice with the same input: the first call makes the files and the second
// must answer false. The bare expect-live shows that neither call left an interface behind.
TEST_F(SessionTest, CreateModuleWritesTheSourceLinesAndTheGeneratedForm) {
  Play(OpenPage("Creation") + "set ModuleName \"Made\"\n"
                              "set Source \"// made here\" \"int x;\"\n"
                              // The Form memo is never read.
                              "set Form \"object Nonsense\"\n"
                              "check cAddToProject on\n"
                              "click CreateModule\n"
                              "expect rCreateModule \"true\"\n"
                              "form \"Tool Services\"\n"
                              "click CreateModule\n"
                              // An existing file is never overwritten.
                              "expect rCreateModule \"false\"\n"
                              "expect-live\n"
                              "key Esc\n");
  // Each memo line is written with a carriage return and line feed, the last one included.
  EXPECT_EQ(Project.Read("Made.cpp"), "// made here\r\nint x;\r\n");
  const std::string Form = Project.Read("Made.dfm");
  // The script leaves the form's name as the dialog has it, so the class name and the caption both
  // follow from "FormName".
  for (const char *Line : {"object FormName: TFormName", "Caption = 'FormName'", "Width = 200",
                           "Height = 150", "Position = poDefaultPosOnly"})
    EXPECT_NE(Form.find(Line), std::string::npos) << Line << " in\n" << Form;
  // The project source names the new unit because cAddToProject was on.
  EXPECT_NE(Project.Read("Project1.cpp").find("Made.cpp"), std::string::npos);
}

// The module lives as long as the form that shows it: the ledger has it while "Pair" is open and
// is empty once Esc has closed that form.
TEST_F(SessionTest, CreateCppModuleShowsTheModuleUnderItsNameAndReleasesIt) {
  Play(OpenPage("Creation") + OnDisk +
       "set ModuleName \"Pair\"\n"
       "set FormName \"PairForm\"\n"
       "set HeaderSource \"#define PAIR\" \"\"\n"
       "set Source \"int y;\"\n"
       "click CreateCppModule\n"
       "form \"Pair\"\n"
       "expect-live \"module\"\n"
       "key Esc\n"
       "form \"Tool Services\"\n"
       "expect-live\n"
       "key Esc\n");
  // A memo whose text ends with a line break gets no second one.
  EXPECT_EQ(Project.Read("Pair.h"), "#define PAIR\r\n");
  // A single line without a break of its own gets one, so both memos end up with exactly one at
  // the end.
  EXPECT_EQ(Project.Read("Pair.cpp"), "int y;\r\n");
  // The class name is the form's name with a T in front.
  EXPECT_NE(Project.Read("Pair.dfm").find("object PairForm: TPairForm"), std::string::npos);
}

// A box that is off makes its stream nil in the call. With all three off the IDE answers nil and
// the dialog reports it. With header and source on again, CreateModuleEx gets one stream and a nil
// form, since its call has no place for a header.
TEST_F(SessionTest, EnableBoxesPassNullsAndTheHeaderOnlyToCreateCppModule) {
  Play(OpenPage("Creation") + OnDisk +
       "check cHeaderSource off\n"
       "check cSource off\n"
       "check cForm off\n"
       "set ModuleName \"None\"\n"
       "click CreateCppModule\n"
       "expect-message \"Error\" \"Module interface doesn't exist\"\n"
       "expect-trace \"ToolServices.CreateCppModule(\\\"None\\\", *, nil, nil, nil, 0x0000) -> nil\"\n"
       "check cHeaderSource on\n"
       "check cSource on\n"
       "click CreateModuleEx\n"
       // A source of its own but no form.
       "form \"None\"\n"
       "key Esc\n"
       "expect-trace \"ToolServices.CreateModuleEx(\\\"None\\\", *\\\"\\\", 0x*, nil, 0x0000) -> #*\"\n"
       "key Esc\n");
  EXPECT_EQ(Project.Read("None.cpp"), "");
}

// The space makes the name invalid. The result label still has its initial text and the trace has
// no CreateModule call, so the handler stopped before reaching the IDE. The parenthesis in the
// pattern keeps it from matching CreateModuleEx.
TEST_F(SessionTest, ABadFormNameEndsTheHandlerBeforeTheIdeIsCalled) {
  Play(OpenPage("Creation") + "set FormName \"My Form\"\n"
                              "click CreateModule\n"
                              "expect-message \"IDE\" \"*My Form*not a valid component name\"\n"
                              "expect rCreateModule \"<result>\"\n"
                              "expect-trace no \"ToolServices.CreateModule(*\"\n"
                              "key Esc\n");
}
