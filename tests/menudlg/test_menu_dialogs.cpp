// The Main Menu and Menu Item dialogs over the IDE's real menu bar.
#include "menudlg_fixture.h"

using namespace menudlg_test;

namespace {
// The lines are quoted and parted by spaces, ready to follow expect-lines. Each is the item's
// number, its caption and its name in brackets. There is no "^" line, because the top has no
// parent.
const std::string TopLines =
    "\"0. &File [FileMenu]\" \"1. &Edit [EditMenu]\" \"2. &Search [SearchMenu]\" "
    "\"3. &View [ViewMenu]\" \"4. &Project [ProjectMenu]\" \"5. &Run [RunMenu]\" "
    "\"6. &Component [ComponentMenu]\" \"7. &Tools [ToolsMenu]\" \"8. &Help [HelpMenu]\"";
// The parent comes first, marked "^", and its caption is empty, which leaves two spaces before the
// bracket. Separators are numbered like other items. With the parent in place 0, the sub-item
// numbered N stands in place N + 1.
const std::string ViewLines =
    "\"^.  [MainMenu1]\" \"0. &Project Manager [ViewPrjMgrItem]\" "
    "\"1. &Messages [ViewMessagesItem]\" \"2. API &Trace [ViewTraceItem]\" "
    "\"3. Live &Interfaces [ViewLedgerItem]\" \"4. - [ViewN2]\" "
    "\"5. Tabs at T&op [ViewTabsTopItem]\" \"6. Tabs at &Bottom [ViewTabsBottomItem]\" "
    "\"7. - [ViewN1]\" \"8. &Load Desktop [ViewLoadDesktopItem]\" "
    "\"9. &Save Desktop [ViewSaveDesktopItem]\"";

// The flags' check boxes, in the order the dialog sets them.
std::string Flags(bool Invalid, bool Break, bool BarBreak, bool Enabled, bool Visible, bool Radio,
                  bool Checked) {
  std::string S;
  // Every box gets a line, the ones that are off too, so a flag set by mistake fails as surely as
  // one that is missing. Only the first entry spells out the pair type, and the others take theirs
  // from it.
  for (auto [Name, On] : {std::pair{"cbInvalid", Invalid},
                          {"cbBreak", Break},
                          {"cbBarBreak", BarBreak},
                          {"cbEnabled", Enabled},
                          {"cbVisible", Visible},
                          {"cbRadioItem", Radio},
                          {"cbChecked", Checked}})
    S += std::string("expect-checked ") + Name + (On ? " on\n" : " off\n");
  return S;
}
} // namespace

// Esc has no effect here, so scripts leave this dialog with "close", while Tool Services does go
// away on Esc. The edit starts out with its own name as text. The main menu stays alive for as
// long as the dialog is open and is released when it closes.
TEST_F(SessionTest, MainMenuDialogHasItsDesignedCaptionAndEscLeavesItOpen) {
  Play(OpenMainMenu() + "key Esc\n"
                        "form \"Main Menu Interface\"\n"
                        "expect tFindMenuItem \"tFindMenuItem\"\n"
                        "expect-live \"main menu\"\n"
                        "close\n"
                        "form \"Tool Services\"\n"
                        "expect-live\n"
                        "key Esc\n");
}

TEST_F(SessionTest, MissingMainMenuOrItemsAreReportedAndOpenNothing) {
  // GetMainMenu has to work again before the second half, which needs the dialog open.
  // GetMenuItems is left failing, which does not disturb the searches by name that follow. The
  // last expect-live shows that no failed lookup left a menu item behind.
  Play(OpenPage("IDE") + "fail GetMainMenu\n"
                         "click GetMainMenu\n"
                         "expect-message \"Error\" \"Main menu doesn't exist\"\n"
                         "form \"Tool Services\"\n"
                         "fail GetMainMenu off\n"
                         "click GetMainMenu\n"
                         "fail GetMenuItems\n"
                         "click GetMenuItems\n"
                         "expect-message \"Error\" \"Main items don't exist\"\n"
                         "set tFindMenuItem \"NoSuchItem\"\n"
                         "click FindMenuItem\n"
                         "expect-message \"Error\" \"Menu item doesn't exist\"\n"
                         // The name goes untrimmed: with a space it matches nothing.
                         "set tFindMenuItem \"HelpAboutItem \"\n"
                         "click FindMenuItem\n"
                         "expect-message \"Error\" \"Menu item doesn't exist\"\n"
                         "set tFindMenuItem \"\"\n"
                         "click FindMenuItem\n"
                         "expect-message \"Error\" \"Menu item doesn't exist\"\n"
                         "form \"Main Menu Interface\"\n"
                         "expect-live \"main menu\"\n"
                         "close\nkey Esc\n");
}

// The top item has no place in any parent, so its caption starts with -1, and its empty text
// leaves two spaces before the bracket. Closing its dialog releases the menu item and leaves only
// the main menu alive.
TEST_F(SessionTest, TopOfTheTreeHasNoParentLineAndNothingSelected) {
  Play(OpenMainMenu() +
       "click GetMenuItems\n"
       "form \"-1.  [MainMenu1]\"\n"
       "expect-lines ListBox " +
       TopLines +
       "\n"
       "expect-selected ListBox -1\n"
       "expect tCaption \"\"\n"
       // Esc leaves the Menu Item dialog open too.
       "key Esc\n"
       "form \"-1.  [MainMenu1]\"\n"
       "expect-live \"main menu\" \"menu item\"\n"
       "close\n"
       "form \"Main Menu Interface\"\n"
       "expect-live \"main menu\"\n"
       "close\nkey Esc\n");
}

// Walks down and back up in one dialog. At the top there is no parent line, so place 3 is item 3,
// the View menu. Inside View the parent takes place 0, so place 4 is item 3. Place 0 then leads up
// twice, back to the same top lines as at the start.
TEST_F(SessionTest, LinesNavigateByTheirNumberNotTheirPlace) {
  Play(OpenMainMenu() +
       "click GetMenuItems\n"
       "pick ListBox 3\n"
       // The caption is the item's own index among its parent's.
       "form \"3. &View [ViewMenu]\"\n"
       "expect-lines ListBox " +
       ViewLines +
       "\n"
       "expect-selected ListBox -1\n"
       // Line 4 of the list is the sub-item numbered 3.
       "pick ListBox 4\n"
       "form \"3. Live &Interfaces [ViewLedgerItem]\"\n"
       // An item without sub-items shows only its parent.
       "expect-lines ListBox \"^. &View [ViewMenu]\"\n"
       "pick ListBox 0\n"
       "form \"3. &View [ViewMenu]\"\n"
       "pick ListBox 0\n"
       "form \"-1.  [MainMenu1]\"\n"
       "expect-lines ListBox " +
       TopLines +
       "\n"
       // Only one item is held however far the walk went.
       "expect-live \"main menu\" \"menu item\"\n"
       "close\nclose\nkey Esc\n");
}

TEST_F(SessionTest, ControlsShowWhatTheItemAnswersAndEditingThemChangesNothing) {
  // The numbers are kept as text because the script compares them with the text of the edits.
  // Index is the item's number among its parent's sub-items and is used to find it again.
  struct {
    const char *Name;
    int Index;
    const char *Caption, *Shortcut, *Group, *Hint, *Context;
    std::string Flags;
  } Cases[] = {
      // Ctrl+F9: the virtual key 0x78 plus 0x4000 for Ctrl.
      {"ProjectMakeItem", 3, "&Make", "16504", "0", "Check the project", "400",
       Flags(false, false, false, true, true, false, false)},
      {"ViewTabsTopItem", 5, "Tabs at T&op", "0", "1", "Put the editor's tabs here", "340",
       Flags(false, false, false, true, true, true, true)},
      // A command this IDE does not have is disabled.
      {"RunRunItem", 0, "&Run", "120", "0", "Run the program", "410",
       Flags(false, false, false, false, true, false, false)},
  };
  // Each case plays a whole script and closes every dialog, so the next one starts from the main
  // window again.
  for (const auto &C : Cases) {
    SCOPED_TRACE(C.Name);
    // The same block is played twice, before and after the edits, so a value that the dialog wrote
    // back to the menu would show up as a difference.
    const std::string Expect = std::string("expect tCaption \"") + C.Caption + "\"\nexpect tShortcut \"" +
                               C.Shortcut + "\"\n" + C.Flags + "expect tGroupIndex \"" + C.Group +
                               "\"\nexpect tHint \"" + C.Hint + "\"\nexpect tContext \"" + C.Context + "\"\n";
    Play(OpenMainMenu() + "set tFindMenuItem \"" + C.Name + "\"\nclick FindMenuItem\nform \"* [" + C.Name +
         "]\"\n" + Expect +
         "set tCaption \"typed\"\n"
         "check cbVisible off\n"
         "check cbInvalid on\n"
         "pick ListBox 0\n"
         "expect-selected ListBox -1\n"
         // Back on the item (below its parent's line), everything is as the IDE has it.
         "pick ListBox " +
         std::to_string(C.Index + 1) + "\nform \"" + std::to_string(C.Index) + ". * [" + C.Name + "]\"\n" +
         Expect + "close\nclose\nkey Esc\n");
  }
}

TEST_F(SessionTest, ClickItRunsTheCommandAndTheDialogStaysAsItWas) {
  Play(OpenMainMenu() + "set tFindMenuItem \"ViewTabsBottomItem\"\n"
                        "click FindMenuItem\n"
                        "form \"6. Tabs at &Bottom [ViewTabsBottomItem]\"\n"
                        "expect-checked cbChecked off\n"
                        "click ClickIt\n"
                        "form \"6. Tabs at &Bottom [ViewTabsBottomItem]\"\n"
                        "expect-checked cbChecked off\n"
                        "pick ListBox 0\n"
                        "pick ListBox 7\n"
                        "expect-checked cbChecked on\n"
                        // A menu has no command of its own.
                        "pick ListBox 0\n"
                        "form \"3. &View [ViewMenu]\"\n"
                        "click ClickIt\n"
                        "expect-message \"Error\" \"Menu item has no click event\"\n"
                        "form \"3. &View [ViewMenu]\"\n"
                        "close\nclose\nkey Esc\n");
}

TEST_F(SessionTest, ALineThatNoLongerResolvesKeepsTheItemAndRebuildsTheList) {
  Play(OpenMainMenu() + "set tFindMenuItem \"ViewMenu\"\n"
                        "click FindMenuItem\n"
                        "form \"3. &View [ViewMenu]\"\n"
                        "fail GetItem\n"
                        "pick ListBox 2\n"
                        "expect-message \"Error\" \"Menu item no longer exists\"\n"
                        "form \"3. &View [ViewMenu]\"\n"
                        "expect-lines ListBox \"^.  [MainMenu1]\"\n"
                        "expect-selected ListBox -1\n"
                        "fail GetItem off\n"
                        "fail GetParent\n"
                        "pick ListBox 0\n"
                        "expect-message \"Error\" \"Menu item no longer exists\"\n"
                        "form \"3. &View [ViewMenu]\"\n"
                        "fail GetParent off\n"
                        "expect-live \"main menu\" \"menu item\"\n"
                        "close\nclose\nkey Esc\n");
}

TEST_F(SessionTest, UpOrHomeOnTheFreshListSelectsTheFirstLineAndNavigates) {
  // The first line of View's list is its parent, so navigating lands on the top.
  for (const char *Key : {"Up", "Home"}) {
    // Names the key in a failure message, since both rounds play the same script otherwise.
    SCOPED_TRACE(Key);
    Play(OpenMainMenu() +
         "set tFindMenuItem \"ViewMenu\"\nclick FindMenuItem\n"
         "form \"3. &View [ViewMenu]\"\n"
         "expect-selected ListBox -1\n"
         "key " +
         Key +
         " ListBox\n"
         "form \"-1.  [MainMenu1]\"\n"
         "expect-selected ListBox -1\n"
         "close\nclose\nkey Esc\n");
  }
}
