// Where windows open: on the screen of the window that opened them, inside
// that screen's available geometry and no larger than it, at any scale factor.
// One watcher places every window the program shows (the main window, tool
// windows, forms, message boxes), so that no form places itself.
#pragma once

#include <QRect>

class QScreen;
class QWidget;

namespace vcl {

// Frame shrunk to Available's size where it is larger, then moved the least
// that puts it inside Available.
QRect FitInside(const QRect &Frame, const QRect &Available);

// The window Window opens over: its parent's window; for a window without a
// parent, the active window, else the first visible main window. Null when
// there is none, or only Window itself.
QWidget *OpenerOf(const QWidget *Window);

// The screen Window belongs on: its opener's, else the one under its own
// place, else the primary screen.
QScreen *ScreenFor(const QWidget *Window);

// Places Window, about to be shown, on its screen: forms by their design's
// position kind (centred on the screen, or cascading from their opener),
// other windows with a parent cascading from it, every window then capped to
// the screen's available size and moved inside it. On a later show it is only
// brought back inside.
void PlaceWindow(QWidget *Window, bool FirstShow);

// What the application object does as a top-level window is about to be
// shown: places it, the first time (FirstShow) and each time after.
void PlaceOnShow(QWidget *Window);

} // namespace vcl
