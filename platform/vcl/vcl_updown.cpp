#include "vcl_updown.h"

#include "vcl_sysutils.h"

#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace vcl {

TUpDown::TUpDown(QWidget *Parent)
    : QWidget(Parent), FUp(new QToolButton(this)), FDown(new QToolButton(this)) {
  auto *Layout = new QVBoxLayout(this);
  Layout->setContentsMargins(0, 0, 0, 0);
  Layout->setSpacing(0);
  for (QToolButton *Button : {FUp, FDown}) {
    Button->setAutoRepeat(true);
    Button->setFocusPolicy(Qt::NoFocus);
    Button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    Layout->addWidget(Button);
  }
  FUp->setArrowType(Qt::UpArrow);
  FDown->setArrowType(Qt::DownArrow);
  connect(FUp, &QToolButton::clicked, this, &TUpDown::StepUp);
  connect(FDown, &QToolButton::clicked, this, &TUpDown::StepDown);
}

void TUpDown::SetAssociateName(const QString &Name) {
  FAssociateName = Name;
  Attach();
}

void TUpDown::SetAssociate(QLineEdit *Edit) {
  FAssociate = Edit;
  if (!Edit)
    return;
  FAssociateName = Edit->objectName();
  // Sit on the edit's right edge inside its designed width, as the control
  // does when it aligns to its buddy.
  const int Width = 16;
  const QRect EditRect = Edit->geometry();
  if (EditRect.width() > 2 * Width)
    Edit->setGeometry(EditRect.x(), EditRect.y(), EditRect.width() - Width, EditRect.height());
  setGeometry(Edit->geometry().right() + 1, EditRect.y(), Width, EditRect.height());
  Edit->setText(IntToStr(FPosition).c_str());
}

void TUpDown::SetPosition(int Value) {
  FPosition = Value;
  if (FAssociate)
    FAssociate->setText(QString::number(Value));
}

void TUpDown::showEvent(QShowEvent *Event) {
  if (!FAssociate)
    Attach();
  QWidget::showEvent(Event);
}

void TUpDown::Attach() {
  if (FAssociate || FAssociateName.isEmpty() || !parentWidget())
    return;
  if (auto *Edit = parentWidget()->findChild<QLineEdit *>(FAssociateName, Qt::FindDirectChildrenOnly))
    SetAssociate(Edit);
}

void TUpDown::Step(int Delta) {
  // The edit's text is the value; a text that is not a number steps from the
  // control's own position, as the control does.
  int Current = FPosition;
  if (FAssociate) {
    try {
      Current = StrToInt(FAssociate->text().toStdString());
    } catch (const EConvertError &) {
    }
  }
  long long Next = static_cast<long long>(Current) + Delta;
  if (Next > FMax)
    Next = FWrap ? FMin : FMax;
  if (Next < FMin)
    Next = FWrap ? FMax : FMin;
  SetPosition(static_cast<int>(Next));
}

} // namespace vcl
