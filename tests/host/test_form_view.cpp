// The form pane reads a form file as the form and draws it: each control kind
// at its place with its caption, read-only; what it cannot draw it shows as
// text with the reason.
#include "ide_formview.h"
#include "test_app.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QToolButton>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

using ide::TControlDesign;
using ide::TControlKind;

namespace {

// Binary mode keeps the file's line ends as they are. A file that does not open leaves the string
// empty, and the text reader then refuses it, so the tests that need the drawing fail instead of
// passing on nothing.
std::string Fixture() {
  std::ifstream F(OMBREX_FORM_FIXTURES "/controls.dfm", std::ios::binary);
  std::stringstream S;
  S << F.rdbuf();
  return S.str();
}

// Searches depth first, the control itself before its children, and returns the first match or
// null. The pointer leads into the tree passed in, so that tree must outlive it; callers keep the
// form in a local variable for that reason.
const TControlDesign *Find(const TControlDesign &In, const std::string &Name) {
  if (In.Name == Name)
    return &In;
  for (const TControlDesign &C : In.Children)
    if (const TControlDesign *Found = Find(C, Name))
      return Found;
  return nullptr;
}

// Takes the same two steps as the view: text to object tree, then object tree to design. The
// checks are EXPECT_ because ASSERT_ cannot be used in a function that returns a value, so after a
// failure the caller still gets a form, perhaps an empty one.
TControlDesign ReadFixture() {
  ide::TDfmObject Root;
  std::string Error;
  EXPECT_TRUE(ide::ParseDfmText(Fixture(), Root, Error)) << Error;
  TControlDesign Form;
  EXPECT_TRUE(ide::ReadFormDesign(Root, Form, Error)) << Error;
  return Form;
}

// One expected control. The last three fields have defaults, so a row stops at its last telling
// value: "bOk" gives only a caption and thereby also demands no lines, not checked and an item
// index of -1.
struct TControlCase {
  const char *Name;
  TControlKind Kind;
  QRect Bounds;
  const char *Caption;
  QStringList Lines = {};
  bool Checked = false;
  int ItemIndex = -1;
};

// Bounds are relative to the parent, not to the form: "bClose" at 316, 4 lies inside "pBottom",
// which itself starts at 0, 240. The empty third line of "mNotes" must survive reading, as a list
// of two strings would not compare equal.
const TControlCase Controls[] = {
    {"Sample", TControlKind::Form, {0, 0, 400, 300}, "All the controls"},
    {"bOk", TControlKind::Button, {8, 8, 75, 25}, "&OK"},
    {"lName", TControlKind::Label, {8, 40, 60, 13}, "It's a 'name'"},
    {"eName", TControlKind::Edit, {72, 36, 121, 21}, "Sample"},
    {"mNotes", TControlKind::Memo, {8, 64, 185, 57}, "", {"First line", "Second 'quoted' line", ""}},
    {"cbDone", TControlKind::CheckBox, {8, 128, 97, 17}, "Done", {}, true},
    {"rbOne", TControlKind::RadioButton, {8, 148, 113, 17}, "One", {}, true},
    {"rbTwo", TControlKind::RadioButton, {8, 168, 113, 17}, "Two"},
    {"cbKind", TControlKind::ComboBox, {200, 8, 145, 21}, "", {"Alpha", "Beta"}, false, 1},
    {"lbItems", TControlKind::ListBox, {200, 36, 121, 57}, "", {"Red", "Green", "Blue"}},
    {"pBottom", TControlKind::Panel, {0, 240, 400, 33}, "Status"},
    {"bClose", TControlKind::Button, {316, 4, 75, 25}, "Close"},
    {"gbOptions", TControlKind::GroupBox, {200, 100, 185, 49}, "Options"},
    {"cbFast", TControlKind::CheckBox, {8, 20, 97, 17}, "Fast"},
    {"rgSize", TControlKind::RadioGroup, {200, 152, 185, 81}, "Size", {"Small", "Large"}, false, 0},
    {"pcPages", TControlKind::PageControl, {8, 188, 185, 49}, ""},
    {"tsSecond", TControlKind::TabSheet, {0, 0, 185, 41}, "Second"},
    {"lOnPage", TControlKind::Label, {4, 4, 40, 13}, "On page"},
    {"Timer1", TControlKind::NonVisual, {360, 8, 28, 28}, ""},
    {"Gauge1", TControlKind::Other, {336, 40, 57, 49}, ""},
};

TEST(FormDesign, EachControlKindIsReadWithItsPlaceSizeAndCaption) {
  const TControlDesign Form = ReadFixture();
  for (const TControlCase &C : Controls) {
    SCOPED_TRACE(C.Name);
    const TControlDesign *D = Find(Form, C.Name);
    // D is dereferenced right below, so a missing control has to end the test here, not just fail
    // its row.
    ASSERT_NE(D, nullptr);
    EXPECT_EQ(int(D->Kind), int(C.Kind));
    if (C.Kind != TControlKind::TabSheet) { // a sheet fills its page control
      EXPECT_EQ(D->Bounds, C.Bounds);
    }
    EXPECT_EQ(D->Caption.toStdString(), C.Caption);
    EXPECT_EQ(D->Lines, C.Lines);
    EXPECT_EQ(D->Checked, C.Checked);
    EXPECT_EQ(D->ItemIndex, C.ItemIndex);
  }
  // Find needs no null check here: both names are in Controls, and the loop has already asserted
  // that each of those is found.
  EXPECT_EQ(Find(Form, "pBottom")->Bevel, TControlDesign::Lowered);
  EXPECT_EQ(Find(Form, "pcPages")->ActivePage, "tsSecond");
  EXPECT_EQ(Form.FontPixels, 11);
}

// A form file the view cannot draw, and the reason it gives (null: the text
// form reader's own).
struct TFaultCase {
  // The first two texts fail in the text reader itself, one empty and one without its "end". The
  // others are well-formed text whose property value does not fit, and their reason begins with
  // the name of the component that holds it.
  const char *Text;
  const char *Reason;
};

const TFaultCase Faults[] = {
    {"", nullptr},
    {"object F: TForm\n  Width = 100\n", nullptr},
    {"object F: TForm\n  Width = wide\nend\n", "F: Width is not a number: wide"},
    {"object F: TForm\n  object B: TButton\n    Left = 99999\n  end\nend\n", "B: Left 99999 is out of range"},
    {"object F: TForm\n  Caption = Form1\nend\n", "F: Caption is not a string: Form1"},
    {"object F: TForm\n  object M: TMemo\n    Lines.Strings = 'x'\n  end\nend\n",
     "M: Lines.Strings is not a list of strings"},
    {"object F: TForm\n  object M: TListBox\n    Items.Strings = (\n      'x' +)\n  end\nend\n",
     "M: Items.Strings is not a list of strings"},
    {"object F: TForm\n  object C: TCheckBox\n    Checked = Yes\n  end\nend\n",
     "C: Checked is not True or False: Yes"},
};

TEST(FormView, AFormFileItCannotDrawIsShownAsTextWithTheReason) {
  for (const TFaultCase &C : Faults) {
    SCOPED_TRACE(C.Text);
    ide::TFormView View;
    View.ShowFormFile("/p/Broken.dfm", C.Text);
    EXPECT_FALSE(View.ShowsDrawing());
    EXPECT_EQ(View.Surface(), nullptr);
    // Without a fixed reason, the expected words come from running the text reader on the same
    // text. ParseDfmText writes its error straight into Reason, so the comparison below follows
    // that reader's wording when it changes.
    std::string Reason = C.Reason ? C.Reason : "";
    ide::TDfmObject Root;
    if (!C.Reason) {
      EXPECT_FALSE(ide::ParseDfmText(C.Text, Root, Reason));
    }
    EXPECT_EQ(View.Reason().toStdString(), Reason);
    // The text page must hold the whole file unchanged, even when it is empty, so that the user
    // can still read what could not be drawn.
    EXPECT_EQ(View.TextView()->toPlainText().toStdString(), C.Text);
    EXPECT_TRUE(View.findChild<QLabel *>("FormViewTitle")->text().contains(QString::fromStdString(Reason)));
    EXPECT_FALSE(View.findChild<QToolButton *>("FormViewAsForm")->isEnabled());
  }
}

// The widget that draws each kind, and what it shows.
struct TWidgetCase {
  const char *Name;
  const char *QtClass;
  const char *Shows;
};

// Boils a widget down to one string that the table can compare. QAbstractButton stands for push
// buttons, check boxes and radio buttons alike, and only a checked one gets " [x]". A combo box
// with Alpha and Beta at index 1 gives "Beta of 2". A widget of another class gives an empty
// string.
QString Shown(QWidget *W) {
  if (auto *B = qobject_cast<QAbstractButton *>(W))
    return B->text() + (B->isChecked() ? " [x]" : "");
  if (auto *L = qobject_cast<QLabel *>(W))
    return L->text();
  if (auto *E = qobject_cast<QLineEdit *>(W))
    return E->text();
  if (auto *M = qobject_cast<QPlainTextEdit *>(W))
    return M->toPlainText();
  if (auto *C = qobject_cast<QComboBox *>(W))
    return C->currentText() + " of " + QString::number(C->count());
  if (auto *L = qobject_cast<QListWidget *>(W))
    return QString::number(L->count()) + " items";
  if (auto *G = qobject_cast<QGroupBox *>(W))
    return G->title();
  // Names the first two tabs and then the current one, so both the order of the pages and the
  // active page are checked: "First|Second on Second".
  if (auto *T = qobject_cast<QTabWidget *>(W))
    return T->tabText(0) + "|" + T->tabText(1) + " on " + T->tabText(T->currentIndex());
  return {};
}

const TWidgetCase Widgets[] = {
    {"bOk", "QPushButton", "&OK"},
    {"lName", "QLabel", "It's a 'name'"},
    {"eName", "QLineEdit", "Sample"},
    {"mNotes", "QPlainTextEdit", "First line\nSecond 'quoted' line\n"},
    {"cbDone", "QCheckBox", "Done [x]"},
    {"rbOne", "QRadioButton", "One [x]"},
    {"rbTwo", "QRadioButton", "Two"},
    {"cbKind", "QComboBox", "Beta of 2"},
    {"lbItems", "QListWidget", "3 items"},
    {"pBottom", "QLabel", "Status"},
    {"bClose", "QPushButton", "Close"},
    {"gbOptions", "QGroupBox", "Options"},
    {"cbFast", "QCheckBox", "Fast"},
    {"rgSize", "QGroupBox", "Size"},
    {"rgSize_Item0", "QRadioButton", "Small [x]"},
    {"rgSize_Item1", "QRadioButton", "Large"},
    {"pcPages", "QTabWidget", "First|Second on Second"},
    {"lOnPage", "QLabel", "On page"},
    {"Timer1", "QLabel", "Tim"},
    {"Gauge1", "QLabel", "Gauge1: TGauge"},
};

TEST(FormView, EachControlIsDrawnByItsWidgetAtItsPlace) {
  ide::TFormView View;
  View.ShowFormFile("/p/controls.dfm", Fixture());
  // Surface() is null when the file is shown as text, so the test stops here with the view's
  // reason before anything is looked up in it.
  ASSERT_TRUE(View.ShowsDrawing()) << View.Reason().toStdString();
  QWidget *Surface = View.Surface();
  ASSERT_NE(Surface, nullptr);
  EXPECT_EQ(Surface->objectName(), "Sample");
  // The form's bounds are 400 by 300, so the frame with its caption adds 8 to the width and 27 to
  // the height.
  EXPECT_EQ(Surface->size(), QSize(408, 327)) << "the client area and the frame";
  EXPECT_EQ(Surface->findChild<QLabel *>("FormCaptionBar")->text().trimmed(), "All the controls");
  const TControlDesign Form = ReadFixture();
  for (const TWidgetCase &C : Widgets) {
    SCOPED_TRACE(C.Name);
    auto *W = Surface->findChild<QWidget *>(C.Name);
    ASSERT_NE(W, nullptr);
    // Compares the exact class name from the meta-object; a subclass with its own Q_OBJECT would
    // not match.
    EXPECT_STREQ(W->metaObject()->className(), C.QtClass);
    EXPECT_EQ(Shown(W).toStdString(), C.Shows);
    // The radio buttons "rgSize_Item0" and "rgSize_Item1" are made by the view and have no entry
    // in the form, so Find gives null and their place is not checked.
    if (const TControlDesign *D = Find(Form, C.Name)) {
      EXPECT_EQ(W->geometry(), D->Bounds);
    }
    EXPECT_EQ(W->focusPolicy(), Qt::NoFocus) << "drawn, not used";
  }
  EXPECT_EQ(Surface->findChild<QWidget *>("bClose")->parentWidget()->objectName(), "pBottom");
  EXPECT_EQ(Surface->findChild<QWidget *>("lOnPage")->parentWidget()->objectName(), "tsSecond");
  EXPECT_TRUE(Surface->findChild<QLineEdit *>("eName")->isReadOnly());
  // Clicks land on the pane, not on the drawn controls.
  auto *Scroll = View.findChild<QScrollArea *>("FormViewDrawing");
  // The pane must be shown and laid out for the mapped position to mean anything. It must also be
  // large enough to hold the centre of "cbDone", because childAt returns null for a point outside
  // the viewport too, and the check would then pass for the wrong reason.
  View.resize(600, 500);
  View.show();
  const QWidget *Check = Surface->findChild<QWidget *>("cbDone");
  EXPECT_EQ(Scroll->viewport()->childAt(Check->mapTo(Scroll->viewport(), Check->rect().center())), nullptr);
}

TEST(FormView, TheTextIsOneClickAwayAndAChangedFileIsRedrawn) {
  ide::TFormView View;
  const std::string Text = Fixture();
  View.ShowFormFile("/p/controls.dfm", Text);
  // Kept only to compare addresses later. Showing a changed text may replace the surface, so it
  // must not be dereferenced after that.
  QWidget *First = View.Surface();
  View.findChild<QToolButton *>("FormViewAsText")->click();
  EXPECT_FALSE(View.ShowsDrawing());
  EXPECT_TRUE(View.TextView()->toPlainText().startsWith("object Sample: TSample\n"));
  View.findChild<QToolButton *>("FormViewAsForm")->click();
  EXPECT_TRUE(View.ShowsDrawing());

  View.ShowFormFile("/p/controls.dfm", Text);
  EXPECT_EQ(View.Surface(), First) << "the same text is not drawn again";
  std::string Changed = Text;
  // The 5 is the length of '&OK' with its quotes. If the fixture lost that caption, find would
  // return npos and replace would throw, so the test cannot go on with an unchanged text.
  Changed.replace(Changed.find("'&OK'"), 5, "'&Apply'");
  View.ShowFormFile("/p/controls.dfm", Changed);
  ASSERT_NE(View.Surface(), nullptr);
  EXPECT_EQ(View.Surface()->findChild<QPushButton *>("bOk")->text(), "&Apply");
  // A fault on the way keeps the text page, and its mending brings the drawing back.
  View.ShowFormFile("/p/controls.dfm", "object Sample: TSample\n");
  EXPECT_FALSE(View.ShowsDrawing());
  // No button is clicked here: the text page came from the fault, not from the user's choice, so a
  // readable file alone must bring the drawing back.
  View.ShowFormFile("/p/controls.dfm", Text);
  EXPECT_TRUE(View.ShowsDrawing());
}

} // namespace
