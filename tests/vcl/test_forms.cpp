// Forms with the class library's behaviour: modal results, Esc and the cancel
// button, handlers whose exceptions go to the error report, the up-down control.
#include "test_app.h"
#include "vcl_forms.h"
#include "vcl_sysutils.h"
#include "vcl_updown.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

// Drives small modal forms with short scripts and checks what ShowModal returns and what the
// form's fields hold afterwards. Play makes a driver from a script, installs it for the length of
// one ShowModal call, checks that the script ran without failing and hands back the modal result.
// Tests that add commands of their own, or that expect a script to fail, build the driver and its
// scope themselves. The scope has to be in place before ShowModal, because the script plays inside
// the modal run.
class TSampleForm : public vcl::TForm {
public:
  explicit TSampleForm(bool WithCancel, bool WithDefault = false) : vcl::TForm(nullptr) {
    setObjectName("SampleForm");
    setWindowTitle("Sample");
    Edit = new QLineEdit("12", this);
    Edit->setObjectName("eNumber");
    Edit->setGeometry(8, 8, 80, 21);
    Convert = new QPushButton("Convert", this);
    Convert->setObjectName("btnConvert");
    if (WithCancel) {
      auto *Cancel = new QPushButton("Cancel", this);
      Cancel->setObjectName("Cancel");
      // Wholly outside the form: 75 wide from x = -100, its right edge is at -26. The button can
      // still answer Esc, but nobody sees it, so the Tab order must pass it by.
      Cancel->setGeometry(-100, -100, 75, 25);
      Cancel->setProperty("cancel", true);
      Cancel->setProperty("modalResult", 2);
    }
    if (WithDefault) {
      auto *Ok = new QPushButton("OK", this);
      Ok->setObjectName("OK");
      Ok->setProperty("default", true);
      Ok->setProperty("modalResult", 1);
    }
    Up = new vcl::TUpDown(this);
    Up->setObjectName("udNumber");
    Up->SetMin(0);
    Up->SetMax(13);
    Up->SetAssociate(Edit);
    Edit->setText("12");
    InitDesign();
    vcl::OnEvent(Convert, &QPushButton::clicked, this, &TSampleForm::ConvertClick);
  }
  void ConvertClick(QObject *) {
    // StrToInt throws on text such as "12x", and then neither Value nor Converted changes; "0x1F"
    // is accepted and gives 31.
    Value = vcl::StrToInt(vcl::TextOf(Edit));
    ++Converted;
  }
  QLineEdit *Edit;
  QPushButton *Convert;
  vcl::TUpDown *Up;
  int Value = -1;
  int Converted = 0;
};

int Play(vcl::TForm &F, const char *Script, testing_support::TRecordingDriver *&Out) {
  static std::unique_ptr<testing_support::TRecordingDriver> D;
  // Replaces the driver of the previous call, so a pointer got from an earlier Play no longer
  // holds. The driver is kept past the return so that the caller can still look at it.
  D = std::make_unique<testing_support::TRecordingDriver>(Script);
  Out = D.get();
  testing_support::TDriverScope Scope(*D);
  const int R = F.ShowModal();
  // EXPECT and not ASSERT, since gtest's ASSERT macros return without a value and cannot stand in
  // a function that returns int.
  EXPECT_FALSE(D->Failed()) << D->Error().toStdString();
  EXPECT_TRUE(D->Finished());
  return R;
}

} // namespace

TEST(Forms, EscPressesTheCancelButtonAndAFormWithoutOneIgnoresIt) {
  testing_support::TRecordingDriver *D = nullptr;
  TSampleForm WithCancel(true);
  EXPECT_EQ(Play(WithCancel, "key Esc\n", D), vcl::mrCancel);
  TSampleForm Without(false);
  // Esc does nothing there; the close box ends the modal run with mrCancel.
  EXPECT_EQ(Play(Without, "key Esc\nform \"Sample\"\nclose\n", D), vcl::mrCancel);
}

TEST(Forms, EnterClicksTheFocusedButtonElseTheDefaultOne) {
  testing_support::TRecordingDriver *D = nullptr;
  // A focused button takes Enter itself, whichever button is the default; the form stays open.
  TSampleForm Focused(true, true);
  EXPECT_EQ(Play(Focused, "set eNumber \"0x1F\"\nkey Enter btnConvert\nkey Enter btnConvert\nkey Esc\n", D),
            vcl::mrCancel);
  // Two presses, two clicks: had Enter gone to OK, the first would have ended the run with mrOk.
  EXPECT_EQ(Focused.Converted, 2);
  EXPECT_EQ(Focused.Value, 31);
  // From an edit, Enter is the default button's, and it ends the modal run with its result.
  TSampleForm FromEdit(true, true);
  EXPECT_EQ(Play(FromEdit, "key Enter eNumber\n", D), vcl::mrOk);
  EXPECT_EQ(FromEdit.Converted, 0);
  // The cancel button focused answers Enter as a click too: the run ends with its result.
  TSampleForm OnCancel(true, true);
  EXPECT_EQ(Play(OnCancel, "key Enter Cancel\n", D), vcl::mrCancel);
}

TEST(Forms, TheHiddenCancelButtonNeverTakesTheFocus) {
  TSampleForm F(true, true);
  QStringList Opened, Stops;
  testing_support::TRecordingDriver D("walk\nkey Esc\n");
  // Runs in the middle of ShowModal, while the form is open. It holds references to the form and
  // both lists, which are declared before the driver and so outlive it.
  D.AddCommand("walk", [&](const script::TScriptDriver::TArgs &) {
    Opened << (F.focusWidget() ? F.focusWidget()->objectName() : QString("(none)"));
    // Round twice each way, as a person presses Tab and Shift+Tab.
    for (const bool Back : {false, true})
      for (int I = 0; I < 8 && F.focusWidget(); ++I) {
        QKeyEvent Press(QEvent::KeyPress, Back ? Qt::Key_Backtab : Qt::Key_Tab,
                        Back ? Qt::ShiftModifier : Qt::NoModifier);
        QApplication::sendEvent(F.focusWidget(), &Press);
        Stops << (F.focusWidget() ? F.focusWidget()->objectName() : QString("(none)"));
      }
    return QString();
  });
  testing_support::TDriverScope Scope(D);
  F.ShowModal();
  EXPECT_FALSE(D.Failed()) << D.Error().toStdString();
  EXPECT_EQ(Opened.join(' ').toStdString(), "eNumber");
  // Two directions of eight presses; fewer would mean that the focus was lost on the way and the
  // inner loop stopped.
  EXPECT_EQ(Stops.size(), 16);
  EXPECT_FALSE(Stops.contains("Cancel")) << Stops.join(' ').toStdString();
  EXPECT_TRUE(Stops.contains("btnConvert") && Stops.contains("OK")) << Stops.join(' ').toStdString();
}

TEST(Forms, AWindowAModalFormBlocksTakesNoInputFromAScript) {
  // A modeless window open before the modal run, and one the run opens.
  QWidget Before;
  Before.setWindowTitle("Before");
  auto *Pressed = new QPushButton("Press", &Before);
  Pressed->setObjectName("btnPress");
  int Presses = 0;
  // One button adds 1 and the other 10, so the sum tells which was clicked though both are named
  // btnPress.
  QObject::connect(Pressed, &QPushButton::clicked, [&Presses] { ++Presses; });
  Before.show();
  QWidget During;
  During.setWindowTitle("During");
  auto *Open = new QPushButton("Press", &During);
  Open->setObjectName("btnPress");
  QObject::connect(Open, &QPushButton::clicked, [&Presses] { Presses += 10; });

  // Each action is the third line of its script, after window and expect, which have to succeed;
  // hence the ":3: " looked for below.
  for (const char *Action : {"click btnPress", "set eNumber \"1\"", "key Enter", "close"}) {
    SCOPED_TRACE(Action);
    TSampleForm F(true);
    testing_support::TRecordingDriver D(QString("window \"Before\"\nexpect btnPress \"Press\"\n") + Action +
                                        "\n");
    testing_support::TDriverScope Scope(D);
    F.ShowModal();
    EXPECT_TRUE(D.Failed());
    // The line and the reason; looking at the window was allowed.
    EXPECT_NE(D.Error().indexOf(":3: "), -1) << D.Error().toStdString();
    EXPECT_NE(D.Error().indexOf("the modal form \"Sample\" keeps the user from that window"), -1)
        << D.Error().toStdString();
  }
  EXPECT_EQ(Presses, 0);
  TSampleForm F(true);
  testing_support::TRecordingDriver D("show-during\nwindow \"During\"\nclick btnPress\nwindow\nkey Esc\n");
  D.AddCommand("show-during", [&During](const script::TScriptDriver::TArgs &) -> QString {
    // Shown from within the run, after F became modal, which is what lets the script click in it.
    During.show();
    return {};
  });
  testing_support::TDriverScope Scope(D);
  F.ShowModal();
  EXPECT_FALSE(D.Failed()) << D.Error().toStdString();
  EXPECT_EQ(Presses, 10);
}

TEST(Forms, AnExceptionInAHandlerIsReportedAndTheFormStaysUsable) {
  testing_support::TRecordingDriver *D = nullptr;
  TSampleForm F(true);
  Play(F,
       "set eNumber \"12x\"\n"
       "click btnConvert\n"
       "expect-message \"IDE\" \"'12x' is not a valid integer value\"\n"
       "set eNumber \"0x1F\"\n"
       "click btnConvert\n"
       "key Esc\n",
       D);
  // The first click threw before the count went up, so only the second one is in it.
  EXPECT_EQ(F.Converted, 1);
  EXPECT_EQ(F.Value, 31);
}

TEST(Forms, UpDownStepsTheEditsNumberWithinItsRange) {
  TSampleForm F(true);
  F.Up->StepUp();
  EXPECT_EQ(F.Edit->text(), "13");
  F.Up->StepUp();
  EXPECT_EQ(F.Edit->text(), "13") << "no wrap: stays at the maximum";
  // Text set from outside counts: from 13 a step down would give 12, from the edit's 5 it gives 4.
  F.Edit->setText("5");
  F.Up->StepDown();
  EXPECT_EQ(F.Edit->text(), "4") << "the edit's text is the value";
  F.Edit->setText("0");
  F.Up->StepDown();
  EXPECT_EQ(F.Edit->text(), "0");
  F.Up->SetWrap(true);
  F.Up->StepDown();
  EXPECT_EQ(F.Edit->text(), "13");
  // Sits on the edit's right edge.
  EXPECT_EQ(F.Up->geometry().left(), F.Edit->geometry().right() + 1);
}
