// The names a screen reader, or a tool that finds controls as people do, says
// for a window's controls: a control's own caption; else the caption of the
// label that names it (its buddy, the platform's FocusControl); else, for an
// operation's argument edit or result list ("tGetUnitName", "eGetEntry",
// "rEnumProjectUnits"), the caption of the button whose operation it belongs
// to. The application object names every window's controls as it is shown.
#pragma once

#include <QString>

class QWidget;

namespace vcl {

// A caption as it is drawn: an & marks the letter after it as the
// accelerator and is not drawn, && draws as one &.
QString DrawnCaption(const QString &Caption);

// A caption as it is said: as drawn, without a closing colon or dots.
QString SpokenCaption(QString Caption);

// The name Control gets on Window when it has none of its own; empty when
// nothing names it.
QString NameFromWindow(const QWidget *Control, const QWidget *Window);

// Gives each control of Window without an accessible name the one
// NameFromWindow finds.
void NameControls(QWidget *Window);

} // namespace vcl
