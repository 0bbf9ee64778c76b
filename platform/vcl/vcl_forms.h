// Forms with the class library's behaviour on top of Qt dialogs: modal
// results, a cancel button that Esc presses, close actions. Where a form opens
// is the application object's business (vcl_placement.h).
#pragma once

#include "vcl_application.h"

#include <QDialog>
#include <QString>

#include <string>

class QAbstractButton;

namespace vcl {

enum TModalResult : int {
  mrNone = 0,
  mrOk = 1,
  mrCancel = 2,
  mrAbort = 3,
  mrRetry = 4,
  mrIgnore = 5,
  mrYes = 6,
  mrNo = 7
};
enum TCloseAction { caNone, caHide, caFree, caMinimize };

// Design properties a form's .ui may set on itself or its controls, read by
// InitDesign:
//   form:    "position" = "poDesigned" | "poScreenCenter" | "poDefaultPosOnly" (a designed form
//            cascades from the window that opens it), "left"/"top" (designed screen position,
//            used when no window opens it), "borderStyle" = "bsDialog" | "bsSizeable",
//            "stayOnTop" = true, "borderIcons" = "minmax" (no system menu or close box)
//   memos:   "wantTabs" = true (Tab types a tab instead of going to the next control)
//   buttons: "modalResult" = n, "cancel" = true (Esc presses it), "default" = true (Enter presses it)
class TForm : public QDialog {
  Q_OBJECT
public:
  // Owner: a form (the new form is destroyed with it), the application object
  // (destroyed with the application) or null.
  explicit TForm(QObject *AOwner);
  ~TForm() override;

  int ShowModal();
  // Modeless.
  void Show();
  void Hide() { hide(); }
  // As the close box does: runs FormClose and acts on its answer.
  void Close() { close(); }

  bool InModalRun() const { return FModalRun; }
  void SetModalRun(bool On) { FModalRun = On; }

  // A direct child control by its design name (not one inside a child form).
  QWidget *FindControl(const QString &Name) const;
  template <typename T> T *Control(const QString &Name) const { return qobject_cast<T *>(FindControl(Name)); }

  // The button that Esc presses, if the design has one.
  QAbstractButton *CancelButton() const;

protected:
  // Call once the design is loaded (after setupUi).
  void InitDesign();
  virtual void FormClose(TCloseAction &Action);

  void keyPressEvent(QKeyEvent *Event) override;
  void closeEvent(QCloseEvent *Event) override;
  // A control nobody can see (hidden, or kept off the form's face, as the
  // cancel button Esc presses) never takes the focus from Tab or Shift+Tab,
  // nor when the form opens.
  bool focusNextPrevChild(bool Next) override;
  void showEvent(QShowEvent *Event) override;

public slots:
  void done(int Result) override;
  void reject() override;

private:
  bool FModalRun = false;
};

// Connects a control's signal to a handler taking the sender, so that an
// exception escaping the handler goes to the default error report and the form
// stays usable.
template <typename Sender, typename Signal, typename Obj>
void OnEvent(Sender *Control, Signal Sig, Obj *Target, void (Obj::*Handler)(QObject *)) {
  QObject::connect(Control, Sig, Target,
                   [Control, Target, Handler] { Guarded([&] { (Target->*Handler)(Control); }); });
}

// The 8-bit text of an edit or memo, and captions set from 8-bit text.
std::string TextOf(const QWidget *Control);
void SetCaption(QWidget *Control, const std::string &Text);

// Whether anything of Control can be seen on Form: neither it nor a parent
// between is hidden or lies wholly outside the parent it is in.
bool SeenOnForm(const QWidget *Control, const QWidget *Form);

// Every direct control of Form whose name is Name; walks into pages, panels and
// group boxes but never into another window.
QWidget *FindControlIn(const QWidget *Form, const QString &Name);

} // namespace vcl
