#include "vcl_accessnames.h"

#include "vcl_controlwalk.h"
#include "vcl_forms.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QWidget>

namespace vcl {

namespace {

QString LabelNaming(const QWidget *Control, const QWidget *Window) {
  QString Name;
  ForEachControl(Window, [&](QWidget *Widget) {
    auto *Label = qobject_cast<QLabel *>(Widget);
    if (Name.isEmpty() && Label && Label->buddy() == Control)
      Name = SpokenCaption(Label->text());
  });
  return Name;
}

// The button of the operation a design name such as "tGetUnitName",
// "cbFindEntry" or "rEnumProjectUnits" belongs to: the rest of the name, bare
// or with the later dialogs' "btn" prefix, or the operation that sets or gets
// what the rest names ("tCaption" of "SetCaption").
const QAbstractButton *OperationButton(const QString &Rest, const QWidget *Window) {
  for (const char *Verb : {"", "Set", "Get"})
    for (const char *Prefix : {"", "btn"})
      if (auto *Button =
              qobject_cast<const QAbstractButton *>(FindControlIn(Window, QString(Prefix) + Verb + Rest)))
        return Button;
  return nullptr;
}

QString OperationNaming(const QWidget *Control, const QWidget *Window) {
  const QString Design = Control->objectName();
  qsizetype PrefixEnd = 0;
  while (PrefixEnd < Design.size() && Design[PrefixEnd].isLower())
    ++PrefixEnd;
  if (PrefixEnd == 0 || PrefixEnd > 2 || PrefixEnd == Design.size())
    return {};
  const QString Prefix = Design.left(PrefixEnd);
  const QAbstractButton *Button = OperationButton(Design.mid(PrefixEnd), Window);
  if (!Button || Button == Control)
    return {};
  const QString Operation = SpokenCaption(Button->text());
  if (Prefix == "t" || Prefix == "e" || Prefix == "cb")
    return Operation + " argument";
  if (Prefix == "r")
    return Operation + " result";
  return {};
}

} // namespace

QString DrawnCaption(const QString &Caption) {
  // A loop, not a pattern: captions are named for every control of every
  // window as it is first shown, and a pattern is compiled at each use.
  QString Drawn;
  Drawn.reserve(Caption.size());
  for (qsizetype At = 0; At < Caption.size(); ++At) {
    if (Caption[At] != '&') {
      Drawn += Caption[At];
      continue;
    }
    if (At + 1 < Caption.size() && Caption[At + 1] == '&') {
      Drawn += '&';
      ++At;
    }
  }
  return Drawn;
}

QString SpokenCaption(QString Caption) {
  Caption = DrawnCaption(Caption).trimmed();
  while (Caption.endsWith(':') || Caption.endsWith('.'))
    Caption.chop(1);
  return Caption.trimmed();
}

QString NameFromWindow(const QWidget *Control, const QWidget *Window) {
  if (auto *Button = qobject_cast<const QAbstractButton *>(Control); Button && !Button->text().isEmpty())
    return SpokenCaption(Button->text());
  if (QString Name = LabelNaming(Control, Window); !Name.isEmpty())
    return Name;
  if (QString Name = OperationNaming(Control, Window); !Name.isEmpty())
    return Name;
  // An editable combo box's edit is the combo box to whoever reads it.
  if (auto *Combo = qobject_cast<const QComboBox *>(Control->parentWidget());
      Combo && Combo->lineEdit() == Control)
    return Combo->accessibleName().isEmpty() ? NameFromWindow(Combo, Window) : Combo->accessibleName();
  // A page control, and its tabs named for it.
  if (qobject_cast<const QTabWidget *>(Control))
    return "Pages";
  if (auto *Tabs = qobject_cast<const QTabWidget *>(Control->parentWidget());
      Tabs && qobject_cast<const QTabBar *>(Control))
    return Tabs->accessibleName().isEmpty() ? QString("Pages") : Tabs->accessibleName();
  return {};
}

void NameControls(QWidget *Window) {
  ForEachControl(Window, [Window](QWidget *Widget) {
    if (!Widget->accessibleName().isEmpty() || Widget->focusPolicy() == Qt::NoFocus)
      return;
    if (const QString Name = NameFromWindow(Widget, Window); !Name.isEmpty())
      Widget->setAccessibleName(Name);
  });
}

} // namespace vcl
