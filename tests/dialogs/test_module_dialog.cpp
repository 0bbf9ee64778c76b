// The Module Interface dialog over a recording module: each button's call and
// label, and the inspectors for the interfaces the module hands out.
#include "dialog_fixture.h"

using namespace dialogs_test;

// The dialog is left on the Notify page and opened again, and must start on General once more: the
// page is not remembered. Each opening takes a reference of its own, hence two releases. Of the
// last two Esc keys the first closes the module dialog and the second Tool Services.
TEST_F(DialogTest, ModuleDialogOpensOnGeneralAndEscCloses) {
  Play(OpenUnit1() + "expect-page \"General\"\n"
                     "page \"Notify\"\n"
                     "key Esc\n"
                     "form \"Tool Services\"\n"
                     "page \"Inspect\"\n"
                     "click GetModuleInterface\n"
                     "expect-page \"General\"\n"
                     "key Esc\n"
                     "key Esc\n");
  EXPECT_EQ(Unit1->Releases, 2);
}

TEST_F(DialogTest, BoolButtonsShowTheModulesAnswers) {
  struct TCase {
    bool Answer;
    const char *Shown;
  };
  for (const TCase &C : {TCase{true, "true"}, TCase{false, "false"}}) {
    SCOPED_TRACE(C.Shown);
    Unit1->Answer = C.Answer;
    // The module lives on through both rounds, so the first round's calls must go before the
    // second is compared.
    Unit1->Calls.clear();
    std::string Script = OpenUnit1();
    // Each label is checked before its click as well. It must still read "<result>", which shows
    // that the answer came from its own button and not from an earlier one.
    for (const char *Button : {"IsProjectModule", "Close", "Save", "Rename", "ShowSource", "ShowForm"})
      Script += std::string("expect r") + Button + " \"<result>\"\nclick " + Button + "\nexpect r" + Button +
                " \"" + C.Shown + "\"\n";
    Play(Script + "key Esc\nkey Esc\n");
    // Save passes false because ForceSave starts unchecked, and Rename passes the text its edit
    // starts with.
    const std::vector<std::string> Expected = {"IsProjectModule",    "Close",      "Save false",
                                               "Rename \"tRename\"", "ShowSource", "ShowForm"};
    EXPECT_EQ(Unit1->Calls, Expected);
  }
}

TEST_F(DialogTest, SaveReadsForceSaveAtEachClickAndRenamePassesAnEmptyName) {
  Unit1->Answer = false;
  Play(OpenUnit1() + "click Save\n"
                     "check ForceSave on\n"
                     "click Save\n"
                     "check ForceSave off\n"
                     "click Save\n"
                     "set tRename \"\"\n"
                     "click Rename\n"
                     "expect rRename \"false\"\n"
                     "set tRename \" Unit9 \"\n"
                     "click Rename\n"
                     "key Esc\nkey Esc\n");
  // The box is read at the moment of each click, so false, true, false follows it on and off
  // again. The new name goes to the module just as typed: an empty one is not held back, and the
  // spaces around Unit9 are not trimmed.
  const std::vector<std::string> Expected = {"Save false", "Save true", "Save false", "Rename \"\"",
                                             "Rename \" Unit9 \""};
  EXPECT_EQ(Unit1->Calls, Expected);
}

TEST_F(DialogTest, AncestorModuleOnlyShowsItsNotice) {
  testing_support::TRecordingDriver D(QString::fromStdString(OpenUnit1() +
                                                             "page \"Inspect\"\n"
                                                             "click GetAncestorModule\n"
                                                             "expect-message \"Module Interface\" "
                                                             "\"Not implemented\"\n"
                                                             "key Esc\nkey Esc\n"));
  Play("", &D);
  // The module is not asked anything; the button's notice is its whole effect.
  EXPECT_TRUE(Unit1->Calls.empty());
  EXPECT_EQ(D.Boxes.at(0).Flags, 0u);
}

TEST_F(DialogTest, MissingInterfacesAreReportedAndNoDialogOpens) {
  // The module now hands out none of the three. After the messages the script finds the module
  // dialog itself in front, so no inspector was opened without an interface.
  Unit1->HasEditor = Unit1->HasForm = Unit1->HasResource = false;
  Play(OpenUnit1() + "page \"Inspect\"\n"
                     "click GetEditorInterface\n"
                     "expect-message \"Error\" \"Editor Interface not found\"\n"
                     "click GetFormInterface\n"
                     "expect-message \"Error\" \"Form Interface not found\"\n"
                     "click GetProjectResource\n"
                     "expect-message \"Error\" \"Resource File not found\"\n"
                     "form \"C:\\P\\Unit1.cpp\"\n"
                     "key Esc\nkey Esc\n");
}

// Each inspector is closed before the next one is opened. The form inspector's FileName starts
// with its own name as text and changes only when GetFileName is clicked. Esc is tried on it first
// and must leave it open, so close is needed to get back to the module dialog.
TEST_F(DialogTest, ChildInspectorsGetTheirInterfaceAndReleaseItAfterClosing) {
  // The fixture's ledger checks each release came after its dialog was gone.
  Play(OpenUnit1() + "page \"Inspect\"\n"
                     "click GetEditorInterface\n"
                     "form \"Editor Interface\"\n"
                     "key Esc\n"
                     "click GetFormInterface\n"
                     "form \"Form Interface\"\n"
                     "expect FileName \"FileName\"\n"
                     "click GetFileName\n"
                     "expect FileName \"C:\\P\\Unit1.dfm\"\n"
                     // No cancel button: Esc leaves it open.
                     "key Esc\n"
                     "form \"Form Interface\"\n"
                     "close\n"
                     "click GetProjectResource\n"
                     "form \"Resource File\"\n"
                     "close\n"
                     "form \"C:\\P\\Unit1.cpp\"\n"
                     "key Esc\nkey Esc\n");
  // Without this check a ledger with no fakes would pass the loop below untested.
  ASSERT_EQ(Ledger.Fakes.size(), 4u);
  for (const auto &F : Ledger.Fakes)
    EXPECT_EQ(F->Releases, 1) << F->Name;
}
