/*
 * Builds the find and replace bar and turns its buttons and the Enter key into searches of the
 * front editor. Each click fetches the editor anew, reads the fields and check boxes through
 * Options, lets the editor do the work and shows the outcome through Say. The bar holds no search
 * state beyond its widgets, so a repeated search uses whatever they contain at that time. Edited
 * is emitted only after a replace.
 */
#include "ide_findbar.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace ide {

TFindBar::TFindBar(std::function<TCodeEditor *()> Front, QWidget *Parent)
    : TEditorBar(std::move(Front), Parent), FFind(new QLineEdit), FReplace(new QLineEdit),
      FMatchCase(new QCheckBox("Match &case")), FWholeWords(new QCheckBox("&Whole words")),
      FBackwards(new QCheckBox("&Backwards")), FReplaceRow(new QWidget), FResult(new QLabel) {
  setObjectName("FindBar");
  FFind->setObjectName("FindText");
  FReplace->setObjectName("ReplaceText");
  FMatchCase->setObjectName("FindMatchCase");
  FWholeWords->setObjectName("FindWholeWords");
  FBackwards->setObjectName("FindBackwards");
  FResult->setObjectName("FindResult");
  auto Button = [this](const char *Name, const QString &Caption, void (TFindBar::*Click)()) {
    auto *PushButton = new QPushButton(Caption);
    PushButton->setObjectName(Name);
    // Enter is left to the line edits' returnPressed connections below, not to a button that a
    // surrounding dialog might press for it.
    PushButton->setAutoDefault(false);
    connect(PushButton, &QPushButton::clicked, this, Click);
    return PushButton;
  };
  auto *Close = new QPushButton("Close");
  Close->setObjectName("FindClose");
  connect(Close, &QPushButton::clicked, this, &TFindBar::Dismiss);

  auto *FindRow = new QHBoxLayout;
  FindRow->setContentsMargins(0, 0, 0, 0);
  auto *FindLabel = new QLabel("Find:");
  FindLabel->setBuddy(FFind);
  FindRow->addWidget(FindLabel);
  FindRow->addWidget(FFind, 1);
  FindRow->addWidget(Button("FindNextButton", "Find &Next", &TFindBar::FindNextClick));
  FindRow->addWidget(FMatchCase);
  FindRow->addWidget(FWholeWords);
  FindRow->addWidget(FBackwards);
  FindRow->addWidget(FResult);
  FindRow->addWidget(Close);
  // The replace row is a widget with its own layout, so that Open can show or hide all of it at
  // once.
  auto *ReplaceRow = new QHBoxLayout(FReplaceRow);
  ReplaceRow->setContentsMargins(0, 0, 0, 0);
  auto *ReplaceLabel = new QLabel("Replace with:");
  ReplaceLabel->setBuddy(FReplace);
  ReplaceRow->addWidget(ReplaceLabel);
  ReplaceRow->addWidget(FReplace, 1);
  ReplaceRow->addWidget(Button("ReplaceButton", "&Replace", &TFindBar::ReplaceClick));
  ReplaceRow->addWidget(Button("ReplaceAllButton", "Replace &All", &TFindBar::ReplaceAllClick));
  ReplaceRow->addStretch();
  // The widgets were created without a parent; this layout puts them under the bar, which then
  // owns them.
  auto *Layout = new QVBoxLayout(this);
  Layout->setContentsMargins(4, 2, 4, 2);
  Layout->addLayout(FindRow);
  Layout->addWidget(FReplaceRow);
  connect(FFind, &QLineEdit::returnPressed, this, &TFindBar::FindNextClick);
  connect(FReplace, &QLineEdit::returnPressed, this, &TFindBar::ReplaceClick);
  // Hidden explicitly, so that showing the parent does not bring the bar up before Open does.
  hide();
}

TFindOptions TFindBar::Options() const {
  // Filled by position: the order must stay that of TFindOptions' fields, as swapped flags would
  // still compile.
  return {FFind->text(), FMatchCase->isChecked(), FWholeWords->isChecked(), FBackwards->isChecked()};
}

QString TFindBar::Result() const { return FResult->text(); }

void TFindBar::Say(const QString &Text) { FResult->setText(Text); }

void TFindBar::Open(bool Replace) {
  if (TCodeEditor *Editor = Front()) {
    // An empty selection, or one that spans lines, leaves the previous search text in place.
    const QString Selected = Editor->SelectedText();
    // A selection within one line is what the user means to find.
    if (!Selected.isEmpty() && !Selected.contains(u'\n'))
      FFind->setText(Selected);
  }
  FReplaceRow->setVisible(Replace);
  Say({});
  show();
  FFind->setFocus();
  FFind->selectAll();
}

void TFindBar::FindNextClick() {
  if (FFind->text().isEmpty()) {
    // The replace row stays if it is on screen now; a hidden bar opens for finding only.
    Open(FReplaceRow->isVisible() && isVisible());
    return;
  }
  TCodeEditor *Editor = Front();
  if (!Editor) {
    Say("No file is open");
    return;
  }
  Say(Editor->FindNext(Options()) ? QString() : "\"" + FFind->text() + "\" not found");
}

void TFindBar::ReplaceClick() {
  TCodeEditor *Editor = Front();
  if (!Editor || FFind->text().isEmpty()) {
    Say(Editor ? "Nothing to find" : "No file is open");
    return;
  }
  // ReplaceNext also answers true when it only selected the next match, so its answer cannot tell
  // whether the text changed. Comparing the text before and after does, and replacing a match by
  // the same text emits nothing.
  const QString Before = Editor->toPlainText();
  const bool Any = Editor->ReplaceNext(Options(), FReplace->text());
  if (Editor->toPlainText() != Before)
    emit Edited();
  Say(Any ? QString() : "\"" + FFind->text() + "\" not found");
}

void TFindBar::ReplaceAllClick() {
  TCodeEditor *Editor = Front();
  if (!Editor || FFind->text().isEmpty()) {
    Say(Editor ? "Nothing to find" : "No file is open");
    return;
  }
  const int Count = Editor->ReplaceAll(Options(), FReplace->text());
  // Here the count tells whether anything was replaced, so the text need not be compared; with no
  // match the bar says "0 replaced".
  if (Count > 0)
    emit Edited();
  Say(QString("%1 replaced").arg(Count));
}

} // namespace ide
