// The Inspect page: the project's units as lines, a line's parts copied into
// the two edits, and the Module Interface dialog for the module they name.
#include "dialog_fixture.h"

#include "vcl_listbox.h"

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>

#include <algorithm>

using namespace dialogs_test;

namespace {
// Stands between two parts of a unit's line, and only there: a line with one part holds none. The
// expected lines are built with it, so its four spaces count.
const std::string Sep = ",    ";
} // namespace

// The second click must replace the lines, not add to them. The count of enumerations shows that
// it did ask the services again, so the unchanged lines are not just the first answer left
// standing.
TEST_F(DialogTest, EnumeratingTwiceShowsEachUnitOnce) {
  Services.Units = {{"C:\\P\\Project1.cpp", "Project1", ""}, {"C:\\P\\Unit1.cpp", "Unit1", "Form1"}};
  // Each expected line is one quoted script argument, since the lines hold spaces. Project1 has no
  // form, so its line ends after the unit part.
  const std::string Lines = "\"file=C:\\P\\Project1.cpp" + Sep + "unit=Project1\" \"file=C:\\P\\Unit1.cpp" +
                            Sep + "unit=Unit1" + Sep + "form=Form1\"";
  Play("page \"Inspect\"\n"
       "click EnumProjectUnits\n"
       "expect-lines rEnumProjectUnits " +
       Lines +
       "\n"
       "click EnumProjectUnits\n"
       "expect-lines rEnumProjectUnits " +
       Lines +
       "\n"
       "key Esc\n");
  EXPECT_EQ(Services.Enumerations, 2);
}

// A missing part takes its separator with it. File a.cpp with no unit and form F reads
// "file=a.cpp,    form=F", with one separator and not two, and a unit with nothing at all still
// gives one line, an empty one.
TEST_F(DialogTest, UnitLinesNameOnlyThePartsThatAreThere) {
  struct TCase {
    std::string File, Unit, Form, Line;
  };
  const TCase Cases[] = {
      {"C:\\P\\Unit1.cpp", "Unit1", "Form1",
       "file=C:\\P\\Unit1.cpp" + Sep + "unit=Unit1" + Sep + "form=Form1"},
      {"", "Project1", "", "unit=Project1"},
      {"", "", "Form2", "form=Form2"},
      {"a.cpp", "", "F", "file=a.cpp" + Sep + "form=F"},
      {"", "", "", ""},
  };
  for (const TCase &C : Cases) {
    // The case's expected line names it in a failure; the last case's trace is therefore empty.
    SCOPED_TRACE(C.Line);
    // Each case puts one unit in place of the last and plays a whole script, from choosing the
    // page to Esc.
    Services.Units = {{C.File, C.Unit, C.Form}};
    Play("page \"Inspect\"\nclick EnumProjectUnits\nexpect-lines rEnumProjectUnits \"" + C.Line +
         "\"\nkey Esc\n");
  }
}

TEST_F(DialogTest, ClickingALineCopiesItsFileAndFormParts) {
  Services.Units = {
      {"C:\\P\\Unit1.cpp", "Unit1", "Form1"},
      {"C:\\P\\a,b.cpp", "ab", ""},
      {"", "", ""},
      {"", "", "Form9"},
  };
  Play("page \"Inspect\"\n"
       "click EnumProjectUnits\n"
       "pick rEnumProjectUnits 0\n"
       "expect tGetModuleInterface \"C:\\P\\Unit1.cpp\"\n"
       "expect tGetFormModuleInterface \"Form1\"\n"
       // A comma in the file name ends the part there; no form part empties
       // the form edit.
       "pick rEnumProjectUnits 1\n"
       "expect tGetModuleInterface \"C:\\P\\a\"\n"
       "expect tGetFormModuleInterface \"\"\n"
       "pick rEnumProjectUnits 3\n"
       "expect tGetModuleInterface \"\"\n"
       "expect tGetFormModuleInterface \"Form9\"\n"
       "pick rEnumProjectUnits 2\n"
       "expect tGetModuleInterface \"\"\n"
       "expect tGetFormModuleInterface \"\"\n"
       "key Esc\n");
}

TEST_F(DialogTest, ReplacingTheLinesSelectsNoneAndCopiesNothing) {
  Services.Units = {{"C:\\P\\Unit1.cpp", "Unit1", "Form1"}};
  // The driver gets the script up front and Play an empty one, because list-click must be added
  // before the script runs. The form edit is expected to hold its own name, the text it starts
  // with, so the click left it alone. The second half does the same after a line had been chosen:
  // enumerating again must drop that choice, or the last list-click would write the unit's file
  // over "kept".
  testing_support::TRecordingDriver D("page \"Inspect\"\n"
                                      "set tGetModuleInterface \"kept\"\n"
                                      "click EnumProjectUnits\n"
                                      "list-click rEnumProjectUnits\n"
                                      "expect tGetModuleInterface \"kept\"\n"
                                      "expect tGetFormModuleInterface \"tGetFormModuleInterface\"\n"
                                      "pick rEnumProjectUnits 0\n"
                                      "click EnumProjectUnits\n"
                                      "list-click rEnumProjectUnits\n"
                                      "set tGetModuleInterface \"kept\"\n"
                                      "list-click rEnumProjectUnits\n"
                                      "expect tGetModuleInterface \"kept\"\n"
                                      "key Esc\n");
  // The list's click event with nothing selected, as a click on the empty
  // area under the lines gives it.
  D.AddCommand("list-click", [](const script::TScriptDriver::TArgs &A) -> QString {
    // The list is looked up by object name in whichever top-level window holds it. An empty result
    // means the command succeeded; any text is the failure's message.
    for (QWidget *W : QApplication::topLevelWidgets())
      if (auto *L = W->findChild<QListWidget *>(A.at(1))) {
        // Raises the event itself and sends no mouse press, so the list's selection stays as it
        // was.
        emit vcl::TListBoxEvents::Of(L)->Click();
        return {};
      }
    return "no list " + A.at(1);
  });
  Play("", &D);
}

TEST_F(DialogTest, DoubleClickOpensByFormNameOrElseByFileName) {
  TFakeModule &Unit2 = Services.AddModule("C:\\P\\Unit2.cpp");
  Services.Units = {{"C:\\P\\Unit1.cpp", "Unit1", "Form1"}, {"C:\\P\\Unit2.cpp", "Unit2", ""}, {"", "", ""}};
  Play("page \"Inspect\"\n"
       "click EnumProjectUnits\n"
       "double rEnumProjectUnits 0\n"
       "form \"Form1\"\n"
       "expect-page \"General\"\n"
       "key Esc\n"
       "double rEnumProjectUnits 1\n"
       "form \"C:\\P\\Unit2.cpp\"\n"
       "key Esc\n"
       // An empty line asks for the module of the empty file name.
       "double rEnumProjectUnits 2\n"
       "expect-message \"Error\" \"Module interface doesn't exist\"\n"
       "form \"Tool Services\"\n"
       "key Esc\n");
  // The list is exact and in order, so a double-click asks once and does not try the file name
  // after the form name. The last entry is the empty line's request, with nothing after the colon.
  const std::vector<std::string> Expected = {"form:Form1", "file:C:\\P\\Unit2.cpp", "file:"};
  EXPECT_EQ(Services.Asked, Expected);
  EXPECT_EQ(Unit1->Releases, 1);
  EXPECT_EQ(Unit2.Releases, 1);
}

// The edits are left as they start, holding their own names, so those are the names asked for. No
// module was handed out, and so there is no reference to give back.
TEST_F(DialogTest, UnknownModulesAreReportedAndNothingIsReleased) {
  testing_support::TRecordingDriver D("page \"Inspect\"\n"
                                      "click GetModuleInterface\n"
                                      "expect-message \"Error\" \"Module interface doesn't exist\"\n"
                                      "click GetFormModuleInterface\n"
                                      "expect-message \"Error\" \"Module interface doesn't exist\"\n"
                                      "key Esc\n");
  Play("", &D);
  const std::vector<std::string> Expected = {"file:tGetModuleInterface", "form:tGetFormModuleInterface"};
  EXPECT_EQ(Services.Asked, Expected);
  // Stops the test here if a box is missing, since the next line indexes the first one.
  ASSERT_EQ(D.Boxes.size(), 2u);
  EXPECT_EQ(D.Boxes[0].Flags, 0u);
  EXPECT_EQ(Unit1->Releases, 0);
}

// The caption is the name as typed, here a form's, and not the file name of the module found by
// it. The dialog is ended by close instead of Esc, and the module must still be released once.
TEST_F(DialogTest, ModuleDialogTakesTheTypedNameAsCaption) {
  Play("page \"Inspect\"\n"
       "set tGetFormModuleInterface \"Form1\"\n"
       "click GetFormModuleInterface\n"
       "form \"Form1\"\n"
       "close\n"
       "form \"Tool Services\"\n"
       "key Esc\n");
  EXPECT_EQ(Unit1->Releases, 1);
}

TEST_F(DialogTest, NavigationKeysChooseUnitsAsThePlatformsListFromNoneAndFromALine) {
  // Forty lines are more than the list shows at once, so a page key has room to move. Each file
  // name carries its line's number, which lets the file edit tell which line was clicked.
  Services.Units.clear();
  for (int I = 0; I < 40; ++I)
    Services.Units.push_back({"U" + std::to_string(I) + ".cpp", "U" + std::to_string(I), ""});
  // From none: every key's line, its click copying the line's file.
  const std::pair<const char *, const char *> FromNone[] = {
      {"Up", "U0.cpp"}, {"Down", "U0.cpp"}, {"Home", "U0.cpp"}, {"End", "U39.cpp"}, {"PageUp", "U0.cpp"}};
  std::string Script = "page \"Inspect\"\n";
  // Enumerating again drops the choice made by the key before, so each key starts from none. The
  // edit is emptied too: four of the five keys expect U0.cpp, and a value left by the last one
  // would hide a missing click.
  for (const auto &[Key, File] : FromNone)
    Script += "click EnumProjectUnits\nset tGetModuleInterface \"\"\nkey " + std::string(Key) +
              " rEnumProjectUnits\nexpect tGetModuleInterface \"" + File + "\"\n";
  // From a chosen line; the page keys move by the lines wholly in view, less one.
  Script += "click EnumProjectUnits\nkey PageDown rEnumProjectUnits\nexpect-paged rEnumProjectUnits 0 1\n"
            "key PageDown rEnumProjectUnits\nexpect-paged rEnumProjectUnits 0 2\n"
            "key PageUp rEnumProjectUnits\nexpect-paged rEnumProjectUnits 0 1\n"
            "key Down rEnumProjectUnits\nexpect-paged rEnumProjectUnits 1 1\n"
            "key Up rEnumProjectUnits\nkey Up rEnumProjectUnits\nexpect-paged rEnumProjectUnits -1 1\n"
            "key Home rEnumProjectUnits\nexpect tGetModuleInterface \"U0.cpp\"\n"
            "key End rEnumProjectUnits\nexpect tGetModuleInterface \"U39.cpp\"\n"
            "key Up rEnumProjectUnits\nexpect tGetModuleInterface \"U38.cpp\"\n"
            "key Esc\n";
  testing_support::TRecordingDriver D(QString::fromStdString(Script));
  // The unit of line Line + Pages pages on, as the click put it into the file edit.
  D.AddCommand("expect-paged", [](const script::TScriptDriver::TArgs &A) -> QString {
    // Only visible windows count, and the file edit is taken from the same window as the list, so
    // the two belong together.
    QListWidget *List = nullptr;
    QLineEdit *File = nullptr;
    for (QWidget *W : QApplication::topLevelWidgets())
      if (W->isVisible() && W->findChild<QListWidget *>(A.at(1))) {
        List = W->findChild<QListWidget *>(A.at(1));
        File = W->findChild<QLineEdit *>("tGetModuleInterface");
      }
    // An empty list has to stop here, because the page size is measured on item 0.
    if (!List || !File || List->count() == 0)
      return "no list " + A.at(1);
    // Whole division drops a line cut off at the bottom: a view 200 high with lines of 18 gives
    // 11. It relies on all lines being of one height.
    const int Page = List->viewport()->height() / List->visualItemRect(List->item(0)).height();
    const int Line = std::clamp(A.at(2).toInt() + A.at(3).toInt() * (Page - 1), 0, List->count() - 1);
    const QString Expected = "U" + QString::number(Line) + ".cpp";
    return File->text() == Expected ? QString() : "expected " + Expected + " but found " + File->text();
  });
  Play("", &D);
}
