// The Informational and Palette pages: one question to the IDE per button,
// the answer in the label beside it. The Creation page's streams, through an
// IDE that releases them.
#include "dialog_fixture.h"

#include "vcl_updown.h"

#include <QApplication>

using namespace dialogs_test;

// The expected labels come from Services itself, read while the script is put together, so the
// test doesn't depend on what the example project is called or how many units and forms it holds.
TEST_F(DialogTest, InformationalShowsTheHostsAnswers) {
  const std::string Main = Services.GetProjectName();
  // With an empty name, the first label check would compare against nothing and prove little.
  ASSERT_FALSE(Main.empty());
  const std::string FirstUnit = Services.GetUnitName(0);
  // Drops whatever the direct calls above left in the log, so that it holds only what is asked
  // from here on.
  Services.Asked.clear();
  Play("page \"Informational\"\n"
       "click GetProjectName\n"
       "expect rGetProjectName \"" +
       Main +
       "\"\n"
       "click GetUnitCount\n"
       "expect rGetUnitCount \"" +
       std::to_string(Services.GetUnitCount()) +
       "\"\n"
       "click GetFormCount\n"
       "expect rGetFormCount \"" +
       std::to_string(Services.GetFormCount()) +
       "\"\n"
       "click GetFormName\n"
       "expect rGetFormName \"" +
       Services.GetFormName(0) +
       "\"\n"
       // With the designed text the first unit is asked for.
       "click GetUnitName\n"
       "expect rGetUnitName \"" +
       FirstUnit +
       "\"\n"
       "set tIsFileOpen \"\"\n"
       "click IsFileOpen\n"
       "expect rIsFileOpen \"false\"\n"
       "key Esc\n");
  // Only the unit name and the open check leave entries; the counts and the form name are asked
  // for both here and by the buttons without being logged. "open:" ends at the colon because the
  // file edit was emptied.
  const std::vector<std::string> Expected = {"unit:0", "open:"};
  EXPECT_EQ(Services.Asked, Expected);
}

// Three clicks, one question: -1 is a valid integer and goes through to the IDE unchecked by the
// page, while "1x" and the empty text fail in the conversion, which shows a message before
// anything is asked.
TEST_F(DialogTest, IndexEditsPassNegativeValuesAndStopAtBadText) {
  Play("page \"Informational\"\n"
       "set tGetUnitName \"-1\"\n"
       "click GetUnitName\n"
       "expect rGetUnitName \"\"\n"
       "set tGetUnitName \"1x\"\n"
       "click GetUnitName\n"
       "expect-message \"IDE\" \"'1x' is not a valid integer value\"\n"
       // The label keeps what the last good click wrote.
       "expect rGetUnitName \"\"\n"
       "set tGetUnitName \"\"\n"
       "click GetUnitName\n"
       "expect-message \"IDE\" \"'' is not a valid integer value\"\n"
       "key Esc\n");
  const std::vector<std::string> Expected = {"unit:-1"};
  EXPECT_EQ(Services.Asked, Expected);
}

TEST_F(DialogTest, NewModuleNameFillsAllThreeLabelsWhateverTheAnswer) {
  struct TCase {
    bool Answer;
    std::string Unit, Form, Shown;
  };
  // A refusal still fills the labels: the first case must read "unit:", "form:" and "false", the
  // second "unit:Unit3", "form:Form3" and "true".
  for (const TCase &C : {TCase{false, "", "", "false"}, TCase{true, "Unit3", "Form3", "true"}}) {
    SCOPED_TRACE(C.Shown);
    Services.NewModuleNameAnswer = C.Answer;
    Services.NewUnitName = C.Unit;
    Services.NewFormName = C.Form;
    // Services lives through both rounds, so without this the second would find two entries in the
    // log.
    Services.Asked.clear();
    Play("page \"Informational\"\n"
         "click GetNewModuleName\n"
         "expect rGetNewModuleName1 \"unit:" +
         C.Unit + "\"\nexpect rGetNewModuleName2 \"form:" + C.Form + "\"\nexpect rGetNewModuleName3 \"" +
         C.Shown + "\"\nkey Esc\n");
    // Both texts go in empty.
    EXPECT_EQ(Services.Asked, std::vector<std::string>{"new:|"});
  }
}

TEST_F(DialogTest, PaletteAsksByTheTypedIndexes) {
  // Two modules of different sizes tell the indexes apart: module 1 is Additional, module 0 has
  // two components, and component 1 of module 0 is TLabel.
  Services.Palette = {{"Standard", {"TButton", "TLabel"}}, {"Additional", {"TBitBtn"}}};
  Play("page \"Palette\"\n"
       "click GetModuleCount\n"
       "expect rGetModuleCount \"2\"\n"
       "set tGetModuleName \"1\"\n"
       "click GetModuleName\n"
       "expect rGetModuleName \"Additional\"\n"
       "click GetComponentCount\n"
       "expect rGetComponentCount \"2\"\n"
       "set tGetComponentName1 \"0\"\n"
       "set tGetComponentName2 \"1\"\n"
       "click GetComponentName\n"
       "expect rGetComponentName \"TLabel\"\n"
       "key Esc\n");
  // GetModuleCount leaves no entry. The component count was asked with its edit untouched, which
  // gives module 0, and the last entry reads module first, then component.
  const std::vector<std::string> Expected = {"module:1", "components:0", "component:0,1"};
  EXPECT_EQ(Services.Asked, Expected);
}

// With both edits bad, the message names the component's text "c"; once that is 0, the module's
// "m" is reported.
TEST_F(DialogTest, ComponentEditIsConvertedBeforeTheModuleEdit) {
  Play("page \"Palette\"\n"
       "set tGetComponentName1 \"m\"\n"
       "set tGetComponentName2 \"c\"\n"
       "click GetComponentName\n"
       "expect-message \"IDE\" \"'c' is not a valid integer value\"\n"
       "set tGetComponentName2 \"0\"\n"
       "click GetComponentName\n"
       "expect-message \"IDE\" \"'m' is not a valid integer value\"\n"
       "expect rGetComponentName \"<result>\"\n"
       "key Esc\n");
  // A failed conversion of either edit ends the click before the IDE is asked.
  EXPECT_TRUE(Services.Asked.empty());
}

TEST_F(DialogTest, UpDownsStepTheirEditsFromZero) {
  // Two steps up from 0 give 2, while a step down from 0 stays at 0, the lower bound.
  testing_support::TRecordingDriver D("page \"Palette\"\n"
                                      "expect tGetModuleName \"0\"\n"
                                      "step-up UpDown3\n"
                                      "step-up UpDown3\n"
                                      "expect tGetModuleName \"2\"\n"
                                      "step-down UpDown1\n"
                                      "expect tGetComponentName1 \"0\"\n"
                                      "page \"Informational\"\n"
                                      "step-up UpDown6\n"
                                      "expect tGetFormName \"1\"\n"
                                      "key Esc\n");
  // Both commands must be registered before Play runs the script. The lambda takes Up by value
  // because it is called after this loop has ended.
  for (const bool Up : {true, false})
    D.AddCommand(Up ? "step-up" : "step-down", [Up](const script::TScriptDriver::TArgs &A) -> QString {
      // The dialog exists only while the script plays, so the control is searched for by name at
      // each call, in whatever windows are then open.
      for (QWidget *W : QApplication::topLevelWidgets())
        if (auto *U = W->findChild<vcl::TUpDown *>(A.at(1))) {
          Up ? U->StepUp() : U->StepDown();
          return {};
        }
      return "no up-down " + A.at(1);
    });
  // The script text is empty here because D already carries the script along with its added
  // commands.
  Play("", &D);
}

TEST_F(DialogTest, CreationStreamsOutliveAnIdeThatReleasesThem) {
  Services.AddModule("Pair");
  Play("page \"Creation\"\n"
       "set ModuleName \"Made\"\n"
       "set Source \"int x;\"\n"
       "check cForm off\n"
       "click CreateModule\n"
       "expect rCreateModule \"true\"\n"
       "check cForm on\n"
       "set ModuleName \"Pair\"\n"
       "set HeaderSource \"#define PAIR\"\n"
       "click CreateCppModule\n"
       "form \"Pair\"\n"
       "key Esc\n"
       "key Esc\n");
  // What the IDE read was the handler's own, up to the moment it let go.
  ASSERT_EQ(Services.Streams.size(), 5u);
  // The first click logs two streams, source and form; the line break after the text is part of
  // what the IDE receives.
  EXPECT_EQ(Services.Streams[0], "int x;\r\n");
  // cForm was off for the first click, so no form stream was passed.
  EXPECT_EQ(Services.Streams[1], "nil");
  // The second click logs header, source and form in that order. The Source edit still held its
  // text from the first click.
  EXPECT_EQ(Services.Streams[2], "#define PAIR\r\n");
  EXPECT_EQ(Services.Streams[3], "int x;\r\n");
  // The form is a binary resource with a header before its signature, so the signature is searched
  // for rather than compared at the start.
  EXPECT_NE(Services.Streams[4].find("TPF0"), std::string::npos);
}
