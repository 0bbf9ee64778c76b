/*
 * Turns a key press into a page change in two steps: the key gives a direction, then the focus
 * gives the page control it applies to. PageKeyPressed carries the change out, while PageKeyTarget
 * follows the same path but only reports the page. Both share PageAfterStep, so the page reported
 * is the page shown as long as focus and pages stay the same between the calls.
 */
#include "vcl_pagekeys.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTabBar>
#include <QTabWidget>

namespace vcl {

int PageStep(const QKeyEvent &Key) {
  // Other modifier bits, such as the one Qt sets for keypad keys, are dropped here.
  const Qt::KeyboardModifiers Mods =
      Key.modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier | Qt::MetaModifier);
  const bool Shift = Mods & Qt::ShiftModifier;
  if (!(Mods & Qt::ControlModifier) || (Mods & (Qt::AltModifier | Qt::MetaModifier)))
    return 0;
  switch (Key.key()) {
  case Qt::Key_Tab:
    return Shift ? -1 : 1;
  // Qt usually reports Shift+Tab as this key, so it steps back without asking for Shift.
  case Qt::Key_Backtab:
    return -1;
  case Qt::Key_PageDown:
    return Shift ? 0 : 1;
  case Qt::Key_PageUp:
    return Shift ? 0 : -1;
  default:
    return 0;
  }
}

QTabWidget *PageControlOf(QWidget *Focus) {
  for (QWidget *Ancestor = Focus; Ancestor && !Ancestor->isWindow(); Ancestor = Ancestor->parentWidget())
    if (auto *Pages = qobject_cast<QTabWidget *>(Ancestor))
      return Pages;
  return nullptr;
}

int PageAfterStep(const QTabWidget *Pages, int Step) {
  const int Count = Pages->count();
  const int From = Pages->currentIndex();
  if (Count < 2 || From < 0 || Step == 0)
    return -1;
  for (int Tried = 1; Tried < Count; ++Tried) {
    // C++ keeps the sign in %, hence the second + Count: from page 0 of 3 with Step -1, -1 % 3 is
    // -1, and (-1 + 3) % 3 gives page 2.
    const int To = ((From + Step * Tried) % Count + Count) % Count;
    if (Pages->isTabEnabled(To) && Pages->isTabVisible(To))
      return To;
  }
  return -1;
}

bool StepPage(QTabWidget *Pages, int Step) {
  const int To = PageAfterStep(Pages, Step);
  if (To < 0)
    return false;
  const int From = Pages->currentIndex();
  QWidget *Focus = QApplication::focusWidget();
  // Worked out before the switch, because hiding the old page can itself move the focus.
  const bool FocusGoes = Focus && Pages->widget(From) && Pages->widget(From)->isAncestorOf(Focus);
  Pages->setCurrentIndex(To);
  if (FocusGoes)
    Pages->tabBar()->setFocus(Qt::TabFocusReason);
  return true;
}

namespace {

// The page control a page key pressed on Receiver steps: a key goes to the
// focus first and up through its parents, so it is looked for from where the
// key started.
QTabWidget *SteppedPages(QWidget *Receiver) {
  QWidget *Focus = QApplication::focusWidget();
  QWidget *From = Focus && (Focus == Receiver || Receiver->isAncestorOf(Focus)) ? Focus : Receiver;
  QTabWidget *Pages = PageControlOf(From);
  return Pages && Pages->isEnabled() ? Pages : nullptr;
}

} // namespace

bool PageKeyTarget(QWidget *Receiver, const QKeyEvent &Key, QTabWidget *&Pages, int &Index) {
  const int Step = PageStep(Key);
  Pages = Step == 0 ? nullptr : SteppedPages(Receiver);
  Index = Pages ? PageAfterStep(Pages, Step) : -1;
  return Index >= 0;
}

bool PageKeyPressed(QWidget *Receiver, const QKeyEvent &Key) {
  const int Step = PageStep(Key);
  QTabWidget *Pages = Step == 0 ? nullptr : SteppedPages(Receiver);
  return Pages && StepPage(Pages, Step);
}

} // namespace vcl
