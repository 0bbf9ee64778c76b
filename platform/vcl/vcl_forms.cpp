#include "vcl_forms.h"

#include "vcl_controlwalk.h"
#include "vcl_cp1252.h"
#include "vcl_logmemo.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>

#include <utility>
#include <vector>

namespace vcl {

namespace {

QWidget *OwnerWidget(QObject *Owner) { return qobject_cast<QWidget *>(Owner); }

QWidget *FindIn(const QObject *Parent, const QString &Name) {
  for (QObject *Child : Parent->children()) {
    auto *Widget = qobject_cast<QWidget *>(Child);
    if (!Widget || Widget->isWindow())
      continue;
    if (Widget->objectName() == Name)
      return Widget;
    if (QWidget *Found = FindIn(Widget, Name))
      return Found;
  }
  return nullptr;
}

} // namespace

QWidget *FindControlIn(const QWidget *Form, const QString &Name) { return FindIn(Form, Name); }

bool SeenOnForm(const QWidget *Control, const QWidget *Form) {
  for (const QWidget *Ancestor = Control; Ancestor && Ancestor != Form; Ancestor = Ancestor->parentWidget()) {
    if (Ancestor->isHidden())
      return false;
    const QWidget *Parent = Ancestor->parentWidget();
    if (Parent && !QRect(QPoint(), Parent->size()).intersects(Ancestor->geometry()))
      return false;
  }
  return true;
}

std::string TextOf(const QWidget *Control) {
  if (auto *Edit = qobject_cast<const QLineEdit *>(Control))
    return ToAnsi(Edit->text());
  // A memo's text has the platform's line breaks, CR LF, between its lines.
  if (auto *Memo = qobject_cast<const QPlainTextEdit *>(Control))
    return ToAnsiLines(Memo->toPlainText());
  if (auto *Memo = qobject_cast<const TLargeMemo *>(Control))
    return Memo->Text();
  if (auto *Combo = qobject_cast<const QComboBox *>(Control))
    return ToAnsi(Combo->currentText());
  if (auto *Label = qobject_cast<const QLabel *>(Control))
    return ToAnsi(Label->text());
  if (auto *Button = qobject_cast<const QAbstractButton *>(Control))
    return ToAnsi(Button->text());
  return {};
}

void SetCaption(QWidget *Control, const std::string &Text) {
  if (auto *Memo = qobject_cast<QPlainTextEdit *>(Control)) {
    Memo->setPlainText(FromAnsiLines(Text));
    return;
  }
  if (auto *Memo = qobject_cast<TLogMemo *>(Control)) {
    Memo->SetAnsiText(Text);
    return;
  }
  if (auto *Memo = qobject_cast<TLargeMemo *>(Control)) {
    Memo->SetText(Text);
    return;
  }
  const QString Shown = FromAnsi(Text);
  if (auto *Label = qobject_cast<QLabel *>(Control))
    Label->setText(Shown);
  else if (auto *Edit = qobject_cast<QLineEdit *>(Control))
    Edit->setText(Shown);
  else if (auto *Button = qobject_cast<QAbstractButton *>(Control))
    Button->setText(Shown);
  else if (auto *Combo = qobject_cast<QComboBox *>(Control))
    Combo->setEditText(Shown);
  else if (Control->isWindow())
    Control->setWindowTitle(Shown);
}

TForm::TForm(QObject *AOwner) : QDialog(OwnerWidget(AOwner)) {
  // The platform's 8-point dialog font; the application maps the family to
  // what this machine has.
  QFont DialogFont("MS Sans Serif");
  DialogFont.setPixelSize(11);
  setFont(DialogFont);
  if (!OwnerWidget(AOwner) && AOwner && AOwner == Application)
    Application->Adopt(this);
}

TForm::~TForm() = default;

int TForm::ShowModal() { return Application->ShowModal(this); }

void TForm::Show() {
  show();
  raise();
}

QWidget *TForm::FindControl(const QString &Name) const { return FindIn(this, Name); }

QAbstractButton *TForm::CancelButton() const {
  QAbstractButton *Found = nullptr;
  ForEachControl(this, [&Found](QWidget *Widget) {
    auto *Button = qobject_cast<QAbstractButton *>(Widget);
    if (!Found && Button && Button->property("cancel").toBool())
      Found = Button;
  });
  return Found;
}

void TForm::InitDesign() {
  const bool FixedBorder = property("borderStyle").toString() == "bsDialog";
  Qt::WindowFlags Flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
  if (property("borderIcons").toString() == "minmax")
    Flags |= Qt::WindowMinMaxButtonsHint;
  else
    Flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
  if (!FixedBorder && property("borderIcons").toString() != "minmax")
    Flags |= Qt::WindowMinMaxButtonsHint;
  if (FixedBorder)
    Flags |= Qt::MSWindowsFixedSizeDialogHint;
  if (property("stayOnTop").toBool())
    Flags |= Qt::WindowStaysOnTopHint;
  setWindowFlags(Flags);
  if (FixedBorder)
    setFixedSize(size());
  else
    setSizeGripEnabled(true);

  ForEachControl(this, [this](QWidget *Widget) {
    // The platform's tabs are only as wide as their captions.
    if (auto *Tabs = qobject_cast<QTabWidget *>(Widget))
      Tabs->tabBar()->setStyleSheet(
          "QTabBar::tab { padding: 2px 5px 3px 5px; border: 1px solid #a0a0a0; border-bottom: none;"
          " border-top-left-radius: 2px; border-top-right-radius: 2px; background: palette(button); }"
          "QTabBar::tab:selected { border-color: #ffffff #404040 #404040 #ffffff; }"
          "QTabBar::tab:!selected { margin-top: 2px; }");
    // The platform's memos leave Tab to the form unless designed to take it.
    if (auto *Memo = qobject_cast<QPlainTextEdit *>(Widget))
      Memo->setTabChangesFocus(!Memo->property("wantTabs").toBool());
    auto *Button = qobject_cast<QPushButton *>(Widget);
    if (!Button)
      return;
    // Only a button designed as default answers Enter, as in the library.
    Button->setAutoDefault(false);
    Button->setDefault(Button->property("default").toBool());
    const int Result = Button->property("modalResult").toInt();
    if (Result != mrNone)
      connect(Button, &QAbstractButton::clicked, this, [this, Result] {
        if (FModalRun)
          done(Result);
      });
  });
}

void TForm::FormClose(TCloseAction &) {}

void TForm::keyPressEvent(QKeyEvent *Event) {
  if (Event->key() == Qt::Key_Escape && Event->modifiers() == Qt::NoModifier) {
    // Esc belongs to the cancel button; a form without one ignores it.
    if (QAbstractButton *Cancel = CancelButton(); Cancel && Cancel->isEnabled())
      Cancel->click();
    Event->accept();
    return;
  }
  if (Event->key() == Qt::Key_Return || Event->key() == Qt::Key_Enter) {
    Event->accept();
    // A button with the focus is the default one while it has it, as the platform's buttons are.
    if (auto *Focused = qobject_cast<QPushButton *>(focusWidget()); Focused && Focused->isEnabled()) {
      Focused->click();
      return;
    }
    ForEachControl(this, [](QWidget *Widget) {
      auto *Button = qobject_cast<QPushButton *>(Widget);
      if (Button && Button->isDefault() && Button->isEnabled())
        Button->click();
    });
    return;
  }
  QDialog::keyPressEvent(Event);
}

bool TForm::focusNextPrevChild(bool Next) {
  // The toolkit's own walk (tab order, focus proxies, pages), with the
  // controls nobody can see taking no focus while it runs.
  std::vector<std::pair<QWidget *, Qt::FocusPolicy>> Unseen;
  ForEachControl(this, [this, &Unseen](QWidget *Widget) {
    if ((Widget->focusPolicy() & Qt::TabFocus) && !SeenOnForm(Widget, this))
      Unseen.emplace_back(Widget, Widget->focusPolicy());
  });
  for (const auto &[Control, Policy] : Unseen)
    Control->setFocusPolicy(Qt::NoFocus);
  const bool Moved = QDialog::focusNextPrevChild(Next);
  for (const auto &[Control, Policy] : Unseen)
    Control->setFocusPolicy(Policy);
  return Moved;
}

void TForm::showEvent(QShowEvent *Event) {
  QDialog::showEvent(Event);
  // Opening gives the focus to the first control in the tab order that can be seen.
  if (QWidget *Focus = focusWidget(); !Focus || Focus == this || !SeenOnForm(Focus, this))
    focusNextPrevChild(true);
}

void TForm::closeEvent(QCloseEvent *Event) {
  TCloseAction Action = caHide;
  Guarded([&] { FormClose(Action); });
  if (Action == caNone) {
    Event->ignore();
    return;
  }
  Event->accept();
  if (FModalRun) {
    setResult(mrCancel);
    QDialog::done(mrCancel);
    return;
  }
  if (Action == caFree)
    deleteLater();
}

void TForm::done(int Result) {
  // Outside a modal run a modal result means nothing: the form stays.
  if (!FModalRun) {
    setResult(Result);
    return;
  }
  QDialog::done(Result);
}

void TForm::reject() {
  // The close box and Esc with no cancel button both come here in Qt; the
  // library closes the form as its close box does.
  close();
}

} // namespace vcl
