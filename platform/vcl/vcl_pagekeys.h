// The platform's keys for page controls: Ctrl+Tab and Ctrl+PgDn show the next
// page of the page control that holds the focus, Ctrl+Shift+Tab and Ctrl+PgUp
// the one before, round from the last to the first, whichever control of the
// page has the focus.
#pragma once

class QKeyEvent;
class QTabWidget;
class QWidget;

namespace vcl {

// +1 for a key that shows the next page, -1 for the one before, 0 for another.
int PageStep(const QKeyEvent &Key);

// The innermost page control that Focus is on: a control of one of its pages,
// or its tabs. Null when there is none.
QTabWidget *PageControlOf(QWidget *Focus);

// The page Step pages on from the shown one, skipping disabled and hidden
// pages; -1 when there is no other page to show.
int PageAfterStep(const QTabWidget *Pages, int Step);

// Shows that page; false when there is no other page to show. The focus, if it was on the
// page that goes, goes to the tabs.
bool StepPage(QTabWidget *Pages, int Step);

// What the application object does with a key pressed on Receiver: true
// when it was one of those keys and showed another page.
bool PageKeyPressed(QWidget *Receiver, const QKeyEvent &Key);

// The page control such a key steps and the page it shows, as PageKeyPressed
// finds them for a key pressed on Receiver; false for another key, or when it
// shows no other page.
bool PageKeyTarget(QWidget *Receiver, const QKeyEvent &Key, QTabWidget *&Pages, int &Index);

} // namespace vcl
