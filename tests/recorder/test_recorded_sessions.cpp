// Sessions at the real IDE, each recorded, checked line by line, and replayed
// on a fresh copy of the project it started from to the same files on disk.
#include "recorder_fixture.h"

#include "vcl_resformat.h"

#include <QAction>
#include <QFile>
#include <QLabel>

#include <algorithm>

using namespace recorder_test;

// Steps come in the order a user takes them, each WaitFor naming the form that the next ones act
// on. The wait itself writes nothing; a form line appears in the script with the first action on
// that form.
TEST_F(RecorderTest, ActionsAndCreationPagesMakeAModule) {
  WaitFor("IDE - Project1");
  Menu("&Help", "&Ombrex...");
  WaitFor("Tool Services");
  Page("Actions");
  // The click and the answer to the box it opens become two lines: the click, then expect-message
  // with the box's title and text. Ok adds nothing after the text, while the Yes in a later test
  // is written out.
  Click("BtnAbout");
  AnswerBox(QMessageBox::Ok);
  Page("Creation");
  Type("ModuleName", {"Made"});
  // The recorded set line has one quoted word for each line of the text, and the inner quotes get
  // backslashes.
  Type("Source", {"// made \"here\"", "int x;"});
  Click("cAddToProject");
  Click("CreateModule");
  // With Ctrl and Alt held a click asserts instead of acting: what the control shows, here true,
  // is written as an expect line for the replay to check.
  Click("rCreateModule", Qt::ControlModifier | Qt::AltModifier);
  Key(Qt::Key_Escape);
  const QStringList Lines = Record("creation");
  ASSERT_FALSE(Lines.isEmpty());
  EXPECT_TRUE(Lines[0].startsWith("# Recorded ")) << Lines[0].toStdString();
  EXPECT_TRUE(Lines[0].endsWith(QString::fromStdString(Project.Path("Project1.cpp"))))
      << Lines[0].toStdString();
  // The package the session had loaded, by the file it resolves to, so that a
  // replay loads the same one.
  ASSERT_GT(Lines.size(), 1);
  EXPECT_EQ(Lines[1].toStdString(),
            "# package \"" + std::filesystem::weakly_canonical(OMBREX_PACKAGE_PATH).string() + "\"");
  ExpectLines(Body(Lines),
              {"form \"IDE - Project1\"", "menu \"&Help|&Ombrex...\"", "form \"Tool Services\"",
               "page \"Actions\"", "click BtnAbout",
               // The box's line breaks are stars: a script line holds none.
               "expect-message \"Ombrex\" \"Ombrex 3, a browser for the C++Builder 3 Open Tools API.*See "
               "Readme.txt*\"",
               "page \"Creation\"", "set ModuleName \"Made\"",
               "set Source \"// made \\\"here\\\"\" \"int x;\"", "check cAddToProject on",
               "click CreateModule", "expect rCreateModule \"true\"", "key Esc"});
  EXPECT_NE(Project.Read("Made.cpp").find("int x;"), std::string::npos);
  ExpectReplaysToTheSameFiles();
}

// What the next two tests share. InsertALine takes the steps and InsertedLines gives the script
// lines they must produce, so a step changed in one needs its line changed in the other. The lines
// stop at the last Esc although the steps go on to wait for Form1: its form line is written with
// the first action there, so each test's own list begins with it.
class InspectTest : public RecorderTest {
protected:
  // Tool Services > Inspect > Unit1's form > Editor Interface > Edit Writer,
  // where a line is inserted; back on the module's form.
  void InsertALine() {
    WaitFor("IDE - Project1");
    Menu("&Help", "&Ombrex...");
    WaitFor("Tool Services");
    Page("Inspect");
    Click("EnumProjectUnits");
    DoubleClickLine("rEnumProjectUnits", 1);
    WaitFor("Form1");
    Page("Inspect");
    Click("GetEditorInterface");
    WaitFor("Editor Interface");
    Click("CreateWriter");
    WaitFor("Edit Writer");
    // The empty second line makes the text end in a line break, so a whole line is inserted. The
    // script has it as an empty word, and in Unit1.cpp it comes out as CR LF.
    Type("tInsert", {"// inserted by the Edit Writer", ""});
    Click("Insert");
    Click("rInsert", Qt::ControlModifier | Qt::AltModifier);
    Key(Qt::Key_Escape);
    WaitFor("Editor Interface");
    Key(Qt::Key_Escape);
    WaitFor("Form1");
  }
  static QStringList InsertedLines() {
    return {"form \"IDE - Project1\"", "menu \"&Help|&Ombrex...\"", "form \"Tool Services\"",
            "page \"Inspect\"", "click EnumProjectUnits",
            // The double click's own first click is in it.
            "double rEnumProjectUnits 1", "form \"Form1\"", "page \"Inspect\"", "click GetEditorInterface",
            "form \"Editor Interface\"", "click CreateWriter", "form \"Edit Writer\"",
            "set tInsert \"// inserted by the Edit Writer\" \"\"", "click Insert", "expect rInsert \"true\"",
            "key Esc", "form \"Editor Interface\"", "key Esc"};
  }
};

TEST_F(InspectTest, DownToTheEditWriterALineIsInsertedAndSaved) {
  InsertALine();
  Page("General");
  Click("Save");
  Key(Qt::Key_Escape);
  WaitFor("Tool Services");
  Key(Qt::Key_Escape);
  const QStringList Lines = Record("inspect");
  ExpectLines(Body(Lines), InsertedLines() + QStringList{"form \"Form1\"", "page \"General\"", "click Save",
                                                         "key Esc", "form \"Tool Services\"", "key Esc"});
  EXPECT_NE(Project.Read("Unit1.cpp").find("// inserted by the Edit Writer\r\n"), std::string::npos);
  ExpectReplaysToTheSameFiles();
}

// Nothing is saved by hand here, so the inserted text reaches the disk through the answer to the
// question asked on closing.
TEST_F(InspectTest, LeavingWithTheInsertedLineUnsavedAsksAndTheAnswerIsRecorded) {
  InsertALine();
  Key(Qt::Key_Escape);
  WaitFor("Tool Services");
  Key(Qt::Key_Escape);
  WaitFor("IDE - Project1");
  CloseBox();
  // The Yes is written after the message's text, since a replay has to give the same answer for
  // Unit1.cpp to come out the same.
  AnswerBox(QMessageBox::Yes);
  const QStringList Lines = Record("leaving");
  ExpectLines(Body(Lines),
              InsertedLines() + QStringList{"form \"Form1\"", "key Esc", "form \"Tool Services\"", "key Esc",
                                            "form \"IDE - Project1\"", "close",
                                            "expect-message \"IDE\" \"Save changes to Unit1.cpp?\" Yes"});
  EXPECT_NE(Project.Read("Unit1.cpp").find("// inserted by the Edit Writer\r\n"), std::string::npos);
  ExpectReplaysToTheSameFiles();
}

TEST_F(RecorderTest, TypingInTheEditorThePanesDoubleClicksAndTheFindBarReplayToTheSameFiles) {
  WaitFor("IDE - Project1");
  DoubleClickItem("ProjectPane", {"Project1", "Unit1", "Unit1.cpp"});
  ClickAtCursor("EditorView");
  Key(Qt::Key_End, Qt::ControlModifier);
  Keys("// typed at the end");
  Key(Qt::Key_Return);
  // Ctrl+Home, Shift+Down and Delete remove the first line with its break, which brings the
  // include to the top. The cursor stays at the start of the file, so the search that follows
  // begins there.
  Key(Qt::Key_Home, Qt::ControlModifier);
  Key(Qt::Key_Down, Qt::ShiftModifier);
  Key(Qt::Key_Delete);
  // A shortcut is recorded as the menu item it stands for: Ctrl+F here, Alt+G and Ctrl+S further
  // down.
  Key(Qt::Key_F, Qt::ControlModifier);
  Keys("Form1");
  Key(Qt::Key_Return);
  Key(Qt::Key_Escape);
  // The bar is gone but its match is still selected. The first Form1 is the one inside TForm1, so
  // typing over it gives TMainForm and leaves the variable's name alone.
  Keys("MainForm");
  Key(Qt::Key_G, Qt::AltModifier);
  Keys("3");
  Key(Qt::Key_Return);
  // A quoted word cannot end in a backslash, so the last character is split off into a line of its
  // own, key Backslash.
  Keys("// line three \\");
  Key(Qt::Key_Return);
  ClickAtCursor("EditorView", -2);
  Keys("/* clicked */");
  Key(Qt::Key_S, Qt::ControlModifier);
  DoubleClickItem("ProjectPane", {"Project1", "Unit2", "Unit2.h"});
  ClickAtCursor("EditorView");
  Key(Qt::Key_End, Qt::ControlModifier);
  Keys("// and here");
  Key(Qt::Key_S, Qt::ControlModifier);
  const QStringList Lines = Record("editing");
  // The first click into the editor left its cursor where it was: nothing to
  // say; the second is the keys that move it.
  ExpectLines(Body(Lines),
              {"form \"IDE - Project1\"", "double ProjectPane \"Project1|Unit1|Unit1.cpp\"",
               "key Ctrl+End EditorView", "type EditorView \"// typed at the end\"", "key Enter EditorView",
               "key Ctrl+Home EditorView", "key Shift+Down EditorView", "key Delete EditorView",
               "menu \"&Search|&Find...\"", "set FindText \"Form1\"", "key Enter FindText",
               "key Esc FindText", "type EditorView \"MainForm\"", "menu \"&Search|&Go to Line Number...\"",
               "set GoToLineText \"3\"", "key Enter GoToLineText", "type EditorView \"// line three \"",
               "key Backslash EditorView", "key Enter EditorView",
               // Two lines up, at the line's start.
               "key Up EditorView", "key Up EditorView", "key Home EditorView",
               "type EditorView \"/* clicked */\"", "menu \"&File|&Save\"",
               "double ProjectPane \"Project1|Unit2|Unit2.h\"", "key Ctrl+End EditorView",
               "type EditorView \"// and here\"", "menu \"&File|&Save\""});
  const std::string Unit1 = Project.Read("Unit1.cpp");
  // The first line deleted; the find bar found the class's name, typed over.
  EXPECT_EQ(Unit1.rfind("#include <vcl.h>\r\n", 0), 0u) << Unit1;
  EXPECT_NE(Unit1.find("TMainForm *Form1;"), std::string::npos) << Unit1;
  EXPECT_NE(Unit1.find("// line three \\"), std::string::npos) << Unit1;
  EXPECT_NE(Unit1.find("// typed at the end"), std::string::npos) << Unit1;
  EXPECT_NE(Unit1.find("/* clicked */#pragma hdrstop"), std::string::npos) << Unit1;
  EXPECT_NE(Project.Read("Unit2.h").find("// and here"), std::string::npos);
  ExpectReplaysToTheSameFiles();
  // Leaving wrote the desktop with both files open, which the replay's is too.
  const std::string Desktop = Project.Read("Project1.dsk");
  EXPECT_NE(Desktop.find("Unit1.cpp"), std::string::npos) << Desktop;
  EXPECT_NE(Desktop.find("Unit2.h"), std::string::npos) << Desktop;
}

namespace {

// An icon file of one image of three bytes.
std::string OneImageIcon() {
  // The lengths are given because the bytes hold zeros: a string made from the literal alone would
  // end at the first zero, which here is the very first byte.
  const std::string Dir = std::string("\0\0\1\0\1\0", 6);
  const std::string Entry = std::string("\x30\x18\x02\x07\x03\x00\x01\x00", 8) +
                            std::string("\x03\0\0\0", 4) + std::string("\x16\0\0\0", 4);
  return Dir + Entry + "\x01\x02\x03";
}

} // namespace

TEST_F(RecorderTest, ResourceFileDialogImportsAnIconChosenInTheFileDialog) {
  // Written into the project's folder before the session, so the file chosen later lies inside the
  // project and is recorded by its relative name.
  Project.Write("app.ico", OneImageIcon());
  WaitFor("IDE - Project1");
  Menu("&Help", "&Ombrex...");
  WaitFor("Tool Services");
  Page("Inspect");
  Click("EnumProjectUnits");
  // The form of the project's source has the file's full path as its caption. The star in the next
  // wait covers the folder, and the recorder writes one there too, since a copy of the project
  // lies elsewhere.
  DoubleClickLine("rEnumProjectUnits", 0);
  WaitFor("*Project1.cpp");
  Page("Inspect");
  Click("GetProjectResource");
  WaitFor("Resource File");
  Page("Creation");
  // The designed name is no name: two boxes, each answered.
  Click("btnCreate");
  AnswerBox(QMessageBox::Ok);
  AnswerBox(QMessageBox::Ok);
  // The name is typed with quotes around it, which the script escapes. The resource itself is
  // named without them, as the search at the end shows.
  Type("eCreateName", {"\"APPICON\""});
  Click("btnCreateIcon");
  AnswerFile(QString::fromStdString(Project.Path("app.ico")));
  WaitFor("ResourceEntryForm");
  CloseBox();
  WaitFor("Resource File");
  CloseBox();
  WaitFor("*Project1.cpp");
  Page("General");
  Click("Save");
  Key(Qt::Key_Escape);
  WaitFor("Tool Services");
  Key(Qt::Key_Escape);
  const QStringList Lines = Record("resources");
  ExpectLines(Body(Lines), {"form \"IDE - Project1\"", "menu \"&Help|&Ombrex...\"", "form \"Tool Services\"",
                            "page \"Inspect\"", "click EnumProjectUnits", "double rEnumProjectUnits 0",
                            "form \"*/Project1.cpp\"", "page \"Inspect\"", "click GetProjectResource",
                            "form \"Resource File\"", "page \"Creation\"", "click btnCreate",
                            "expect-message \"Bad resource name\" \"Bad name*\"",
                            "expect-message \"Error\" \"Failed to create resource entry\"",
                            "set eCreateName \"\\\"APPICON\\\"\"", "click btnCreateIcon",
                            // Inside the project: relative, so the replay reads its own copy.
                            "answer-file \"app.ico\"", "form \"ResourceEntryForm\"", "close",
                            "form \"Resource File\"", "close", "form \"*/Project1.cpp\"", "page \"General\"",
                            "click Save", "key Esc", "form \"Tool Services\"", "key Esc"});
  // The group and its image joined the project's resources.
  const std::string Res = Project.Read("Project1.res");
  // Parsed rather than searched as raw bytes: a .res file keeps its names in UTF-16, so a plain
  // search for APPICON would miss it.
  const auto Records = vcl::ParseResFile(reinterpret_cast<const std::uint8_t *>(Res.data()), Res.size());
  // Type 14 is RT_GROUP_ICON, the entry that bears the icon's name.
  EXPECT_TRUE(std::any_of(Records.begin(), Records.end(), [](const vcl::TResRecord &R) {
    return R.Type == vcl::TResIdent::FromOrdinal(14) && R.Name == vcl::TResIdent::FromName(u"APPICON");
  }));
  ExpectReplaysToTheSameFiles();
}

TEST_F(RecorderTest, ToolsRecordScriptStartsAndStopsARecordingShownInTheStatusBar) {
  // No extension is given here; the label's text and the file opened at the end both show that
  // .ombx is added.
  const QString File = QString::fromStdString((Scratch / "by-menu").string());
  QAction *Item = Session->Window->findChild<QAction *>("ToolsRecordItem");
  auto *Label = Session->Window->findChild<QLabel *>("RecordingLabel");
  ASSERT_TRUE(Item && Label);
  EXPECT_FALSE(Item->isChecked());
  EXPECT_FALSE(Label->isVisible());
  WaitFor("IDE - Project1");
  Menu("&Tools", "&Record Script...");
  AnswerFile(File);
  // Checks on the middle of the session have to run between its steps, so they go in Then. Those
  // after Play see how things stand once the recording has stopped.
  Then([&] {
    EXPECT_TRUE(Item->isChecked());
    EXPECT_TRUE(Label->isVisible());
    EXPECT_EQ(Label->text(), "Recording to by-menu.ombx");
  });
  Menu("&Help", "&Ombrex...");
  WaitFor("Tool Services");
  Key(Qt::Key_Escape);
  WaitFor("IDE - Project1");
  // The item that stops it is not in the recording.
  Menu("&Tools", "&Record Script...");
  Play();
  EXPECT_FALSE(Item->isChecked());
  EXPECT_FALSE(Label->isVisible());
  QFile F(File + ".ombx");
  ASSERT_TRUE(F.open(QIODevice::ReadOnly));
  // The file ends in a line break, so the split gives an empty string at the end, the last entry
  // expected below. Neither the menu pick that started the recording nor its file dialog is among
  // the lines.
  const QStringList Lines = QString::fromUtf8(F.readAll()).split('\n');
  ExpectLines(Body(Lines), {"form \"IDE - Project1\"", "menu \"&Help|&Ombrex...\"", "form \"Tool Services\"",
                            "key Esc", ""});
}

// The pages stand in the order IDE, Inspect, Notify. From Inspect, Ctrl+PageDown shows Notify and
// the backward Tab returns; later Ctrl+PageUp shows IDE and Ctrl+Tab returns. The script names the
// page shown, not the key.
TEST_F(RecorderTest, PageKeysPressedInAListAreThePagesTheyShow) {
  WaitFor("IDE - Project1");
  Menu("&Help", "&Ombrex...");
  WaitFor("Tool Services");
  Page("Inspect");
  Click("EnumProjectUnits");
  ClickLine("rEnumProjectUnits", 1);
  Key(Qt::Key_PageDown, Qt::ControlModifier);
  Key(Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
  ClickLine("rEnumProjectUnits", 2);
  Key(Qt::Key_Up);
  Key(Qt::Key_PageUp, Qt::ControlModifier);
  Key(Qt::Key_Tab, Qt::ControlModifier);
  Key(Qt::Key_Escape);
  const QStringList Lines = Record("page-keys");
  // The list's own keys choose its lines; with Ctrl they show pages, from
  // the list or from the tabs the focus went to with the page it was on.
  ExpectLines(Body(Lines), {"form \"IDE - Project1\"", "menu \"&Help|&Ombrex...\"", "form \"Tool Services\"",
                            "page \"Inspect\"", "click EnumProjectUnits", "pick rEnumProjectUnits 1",
                            "page \"Notify\"", "page \"Inspect\"", "pick rEnumProjectUnits 2",
                            "pick rEnumProjectUnits 1", "page \"IDE\"", "page \"Inspect\"", "key Esc"});
  ExpectReplaysToTheSameFiles();
}

TEST_F(RecorderTest, ThePanesItemsChosenAndFoldedAndTheEditorsPageKeysReplayToTheSameDesktop) {
  WaitFor("IDE - Project1");
  // The unit starts open, so a click on its arrow folds it. In a fold line, on means folded and
  // off means open.
  ClickItem("ProjectPane", {"Project1", "Unit1"}, TSpot::Arrow);
  ClickItem("ProjectPane", {"Project1", "Unit2"});
  // Unit2 is open, so Right goes to its first item and Down to the header. The items passed are
  // not written as picks; Enter is written as a double click that names the header.
  Key(Qt::Key_Right);
  Key(Qt::Key_Down);
  Key(Qt::Key_Return);
  ClickAtCursor("EditorView");
  Keys("// in Unit2.h");
  ClickItem("ProjectPane", {"Project1", "Unit1"}, TSpot::Arrow);
  ClickItem("ProjectPane", {"Project1", "Unit1"});
  // Minus folds the chosen unit and the asterisk opens it again, a fold line each. Two Downs then
  // pass Unit1.cpp and stop on Unit1.h.
  Key(Qt::Key_Minus);
  Key(Qt::Key_Asterisk);
  Key(Qt::Key_Down);
  Key(Qt::Key_Down);
  Key(Qt::Key_Return);
  ClickAtCursor("EditorView");
  // Unit1.h was opened after Unit2.h, so the page before it is Unit2.h. The cursor there is still
  // behind the first comment, which is why the new text joins it without a break.
  Key(Qt::Key_PageUp, Qt::ControlModifier);
  ClickAtCursor("EditorView");
  Keys("// in front again");
  Key(Qt::Key_S, Qt::ControlModifier);
  const QStringList Lines = Record("pane");
  ExpectLines(Body(Lines),
              {"form \"IDE - Project1\"", "fold ProjectPane \"Project1|Unit1\" on",
               "pick ProjectPane \"Project1|Unit2\"",
               // Right into the unit, Down to its header, Enter on it.
               "double ProjectPane \"Project1|Unit2|Unit2.h\"", "type EditorView \"// in Unit2.h\"",
               "fold ProjectPane \"Project1|Unit1\" off", "pick ProjectPane \"Project1|Unit1\"",
               "fold ProjectPane \"Project1|Unit1\" on", "fold ProjectPane \"Project1|Unit1\" off",
               "double ProjectPane \"Project1|Unit1|Unit1.h\"", "page \"Unit2.h *\"",
               "type EditorView \"// in front again\"", "menu \"&File|&Save\""});
  EXPECT_NE(Project.Read("Unit2.h").find("// in Unit2.h// in front again"), std::string::npos);
  ExpectReplaysToTheSameFiles();
  const std::string Desktop = Project.Read("Project1.dsk");
  // Unit1.h was opened but not edited, so the desktop is where a trace of it is looked for.
  EXPECT_NE(Desktop.find("Unit1.h"), std::string::npos) << Desktop;
}

TEST_F(RecorderTest, AButtonPressedWithAltAndItsMarkedLetterIsClickedInTheReplay) {
  WaitFor("IDE - Project1");
  Menu("&Help", "&Ombrex...");
  WaitFor("Tool Services");
  Page("Actions");
  // A is the letter marked in BtnAbout's caption. The script gets the click this causes, not the
  // key, and the box is the one from the first test, matched below with a star for most of its
  // text.
  Key(Qt::Key_A, Qt::AltModifier);
  AnswerBox(QMessageBox::Ok);
  Key(Qt::Key_Escape);
  const QStringList Lines = Record("mnemonic");
  ExpectLines(Body(Lines),
              {"form \"IDE - Project1\"", "menu \"&Help|&Ombrex...\"", "form \"Tool Services\"",
               "page \"Actions\"", "click BtnAbout", "expect-message \"Ombrex\" \"Ombrex 3*\"", "key Esc"});
  ExpectReplaysToTheSameFiles();
}
