// The Resource File dialog's General tab over Project1's resources: the file's
// name and count, entries fetched by index, handle or type and name, and
// deletion, with the beeps and messages for what does not convert or exists.
#include "resdlg_fixture.h"

using namespace resdlg_test;

namespace {
// Carries its own line end, so it can be spliced between two script lines. It covers the message
// alone; where a beep follows, the script expects that separately.
const char *BadName =
    "expect-message \"Bad resource name\" \"Bad name. If you want a string name, enclose it in "
    "quotes.\"\n";
} // namespace

// "<result>" is what the label shows before its button is clicked, so the two expectations around
// btnGetEntryCount prove that the click itself fills in the 5.
TEST_F(ResDlgTest, OpensOnGeneralAndShowsTheFileAndItsCount) {
  TDriver D(QString::fromStdString(OpenResources() +
                                   "expect-page \"General\"\n"
                                   "expect eCreateLang \"0x00000407\"\n"
                                   "click btnFileName\n"
                                   "expect tFileName \"" +
                                   Project.Path("Project1.res") +
                                   "\"\n"
                                   "expect tGetEntryCount \"<result>\"\n"
                                   "click btnGetEntryCount\n"
                                   "expect tGetEntryCount \"5\"\n" +
                                   CloseResources()));
  // Has to come before Play: the script checks eCreateLang as soon as the dialog is open, and
  // 0x0407 is what it expects there as "0x00000407".
  D.SetLanguage(0x0407);
  Play({}, &D);
}

TEST_F(ResDlgTest, GetEntryOpensEachEntryByIndexInFileOrder) {
  struct TCase {
    const char *Index, *Type, *Name, *Handle;
  };
  // The index "0x2" shows that hexadecimal text is taken as well as decimal. String names carry a
  // doubly escaped quote because the script needs \" inside its own quoted argument; numeric names
  // stand bare. In this file each handle is the index plus one.
  const TCase Cases[] = {
      {"0", "RT_ICON", "1", "0x00000001"},
      {"1", "RT_ICON", "2", "0x00000002"},
      {"0x2", "RT_GROUP_ICON", "\\\"MAINICON\\\"", "0x00000003"},
      {"3", "RT_BITMAP", "\\\"BITMAP1\\\"", "0x00000004"},
      {"4", "RT_VERSION", "1", "0x00000005"},
  };
  std::string Script = OpenResources();
  // Each pass closes the entry form and makes "Resource File" current again, so the next pass
  // finds eGetEntry on the form it expects.
  for (const TCase &C : Cases)
    Script += std::string("set eGetEntry \"") + C.Index +
              "\"\n"
              "click btnGetEntry\n"
              "form \"ResourceEntryForm\"\n"
              "expect-page \"General\"\n"
              "click btnGetResourceType\n"
              "expect tGetResourceType \"" +
              C.Type +
              "\"\n"
              "click btnGetResourceName\n"
              "expect tGetResourceName \"" +
              C.Name +
              "\"\n"
              "click btnGetEntryHandle\n"
              "expect tGetEntryHandle \"" +
              C.Handle +
              "\"\n"
              "close\n"
              "form \"Resource File\"\n";
  Play(Script + CloseResources());
}

// The first three clicks use the edits' initial texts, and " 1" fails for its leading blank. "5"
// and "-1" do convert but lie outside the indexes 0 to 4, so they get a message instead of a beep.
// The final count of 5 shows that the failed delete removed nothing.
TEST_F(ResDlgTest, IndexAndHandleTextsThatAreNoNumberBeepAndMissingOnesAreReported) {
  Play(OpenResources() +
       "click btnGetEntry\n"
       "expect-beep\n"
       "click btnGetEntryFromHandle\n"
       "expect-beep\n"
       "click btnDeleteHandle\n"
       "expect-beep\n"
       "set eGetEntry \" 1\"\n"
       "click btnGetEntry\n"
       "expect-beep\n"
       "set eGetEntry \"5\"\n"
       "click btnGetEntry\n"
       "expect-message \"Error\" \"Resource entry not found\"\n"
       "set eGetEntry \"-1\"\n"
       "click btnGetEntry\n"
       "expect-message \"Error\" \"Resource entry not found\"\n"
       "set eGetEntryFromHandle \"0x77\"\n"
       "click btnGetEntryFromHandle\n"
       "expect-message \"Error\" \"Resource entry handle not found\"\n"
       // The form in which the entry dialog shows a handle.
       "set eGetEntryFromHandle \"0x00000004\"\n"
       "click btnGetEntryFromHandle\n"
       "form \"ResourceEntryForm\"\n"
       "click btnGetResourceName\n"
       "expect tGetResourceName \"\\\"BITMAP1\\\"\"\n"
       "close\n"
       "click btnGetEntryCount\n"
       "expect tGetEntryCount \"5\"\n" +
       CloseResources());
}

// While the name does not convert, the type is not reached, so the first click gives the name's
// message. Type names are matched with case, as "rt_icon" beeps, while quoted resource names are
// not: "mainicon" with type 14, the number of RT_GROUP_ICON, finds MAINICON at handle 3.
TEST_F(ResDlgTest, FindEntryParsesTheNameThenTheTypeAndFindsByBoth) {
  Play(OpenResources() +
       // The designed name is no name: its message, then the beep.
       "click btnFindEntry\n" + BadName +
       "expect-beep\n"
       // A type that is no type beeps without a message.
       "set eFindEntry \"1\"\n"
       "set cbFindEntry \"rt_icon\"\n"
       "click btnFindEntry\n"
       "expect-beep\n"
       "set cbFindEntry \"RT_ICON\"\n"
       "set eFindEntry \"9\"\n"
       "click btnFindEntry\n"
       "expect-message \"Error\" \"Resource entry not found\"\n"
       "set eFindEntry \"2\"\n"
       "click btnFindEntry\n"
       "form \"ResourceEntryForm\"\n"
       "click btnGetEntryHandle\n"
       "expect tGetEntryHandle \"0x00000002\"\n"
       "close\n"
       // A quoted name, a type typed as its number; the IDE ignores case.
       "set eFindEntry \"\\\"mainicon\\\"\"\n"
       "set cbFindEntry \"14\"\n"
       "click btnFindEntry\n"
       "form \"ResourceEntryForm\"\n"
       "click btnGetEntryHandle\n"
       "expect tGetEntryHandle \"0x00000003\"\n"
       "close\n"
       // A string name never matches a numeric one.
       "set eFindEntry \"\\\"1\\\"\"\n"
       "set cbFindEntry \"RT_ICON\"\n"
       "click btnFindEntry\n"
       "expect-message \"Error\" \"Resource entry not found\"\n" +
       CloseResources());
}

// The handle text stays in the edit, so the second click asks for the same, now missing, handle.
// The later lookup writes it as "4", the same number as 0x00000004.
TEST_F(ResDlgTest, DeleteHandleRemovesTheEntryFromTheSavedFile) {
  Play(OpenResources() +
       "set eDeleteHandle \"0x00000004\"\n"
       "click btnDeleteHandle\n"
       "click btnGetEntryCount\n"
       "expect tGetEntryCount \"4\"\n"
       // Deleting it again changes nothing and says nothing.
       "click btnDeleteHandle\n"
       "click btnGetEntryCount\n"
       "expect tGetEntryCount \"4\"\n"
       "set eGetEntryFromHandle \"4\"\n"
       "click btnGetEntryFromHandle\n"
       "expect-message \"Error\" \"Resource entry handle not found\"\n" +
       CloseResourcesSaving());
  // Read only after the script has closed the dialogs with saving, so these are the records on
  // disk and not the ones in memory.
  const auto Records = SavedRecords();
  ASSERT_EQ(Records.size(), 4u);
  // Type 2 is RT_BITMAP and 16 is RT_VERSION. The version record followed the deleted one, so
  // finding it shows that the deletion took out one record and not the rest of the file.
  EXPECT_FALSE(FindRecord(Records, 2, Named("BITMAP1")));
  EXPECT_TRUE(FindRecord(Records, 16, vcl::TResIdent::FromOrdinal(1)));
}

TEST_F(ResDlgTest, NoResourceFileIsReportedByTheModuleDialog) {
  // The opening script is cut before its last "form" line, because the form named there does not
  // appear when the lookup fails. The failure is set up first so that it is in force when the
  // dialog asks.
  Play("fail GetProjectResource\n" + OpenResources().substr(0, OpenResources().rfind("form")) +
       "expect-message \"Error\" \"Resource File not found\"\n"
       "key Esc\nkey Esc\n");
}
