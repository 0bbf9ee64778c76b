/*
 * A bar that takes a typed line number and puts the front editor's cursor on that line. Open fills
 * and shows it; the Go button and the Enter key both run GoClick. Each asks Front for the editor
 * anew, since the front file may have changed or closed while the bar stayed up. Success dismisses
 * the bar, while failure leaves it open with the reason in FResult.
 */
#include "ide_gotoline.h"

#include "ide_editor.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace ide {

TGoToLineBar::TGoToLineBar(std::function<TCodeEditor *()> Front, QWidget *Parent)
    : TEditorBar(std::move(Front), Parent), FLine(new QLineEdit), FResult(new QLabel) {
  setObjectName("GoToLineBar");
  FLine->setObjectName("GoToLineText");
  FLine->setMaximumWidth(80);
  FResult->setObjectName("GoToLineResult");
  auto *Go = new QPushButton("&Go");
  Go->setObjectName("GoToLineButton");
  Go->setAutoDefault(false);
  auto *Close = new QPushButton("Close");
  Close->setObjectName("GoToLineClose");
  // The widgets are made without a parent; adding them to this layout makes the bar their owner.
  auto *Layout = new QHBoxLayout(this);
  Layout->setContentsMargins(4, 2, 4, 2);
  auto *LineLabel = new QLabel("Go to line:");
  LineLabel->setBuddy(FLine);
  Layout->addWidget(LineLabel);
  Layout->addWidget(FLine);
  Layout->addWidget(Go);
  Layout->addWidget(FResult, 1);
  Layout->addWidget(Close);
  connect(Go, &QPushButton::clicked, this, &TGoToLineBar::GoClick);
  connect(FLine, &QLineEdit::returnPressed, this, &TGoToLineBar::GoClick);
  connect(Close, &QPushButton::clicked, this, &TGoToLineBar::Dismiss);
  hide();
}

QString TGoToLineBar::Result() const { return FResult->text(); }

void TGoToLineBar::Open() {
  if (TCodeEditor *Editor = Front())
    FLine->setText(QString::number(Editor->CursorLine()));
  FResult->clear();
  show();
  FLine->setFocus();
  FLine->selectAll();
}

bool TGoToLineBar::GoClick() {
  TCodeEditor *Editor = Front();
  if (!Editor) {
    FResult->setText("No file is open");
    return false;
  }
  bool Number = false;
  const QString Typed = FLine->text().trimmed();
  // toInt clears Number for empty text, letters or a value too big for int, and GoToLine is then
  // not called.
  if (const int Line = Typed.toInt(&Number); !Number || !Editor->GoToLine(Line)) {
    const int Lines = Editor->LineCount();
    FResult->setText(
        QString("No line %1: the file has %2 line%3").arg(Typed).arg(Lines).arg(Lines == 1 ? "" : "s"));
    return false;
  }
  FResult->clear();
  Dismiss();
  return true;
}

} // namespace ide
