// How the script language writes its words: quoted strings, patterns that
// match a text exactly, a menu item's path of captions.
#pragma once

#include <QString>
#include <QStringList>

#include <optional>

class QAction;
class QWidget;

namespace script {

// S as a quoted word that reads back as S, or nothing when the language cannot
// say it (a line break, or a backslash that would read as an escape).
std::optional<QString> QuotedWord(const QString &Text);

// A quoted pattern that matches Text: stars escaped, each run of line breaks
// (which a script line cannot hold) matched by a star, and so is each
// occurrence of Varying (a folder that differs between copies of a project).
QString QuotedPattern(const QString &Text, const QString &Varying = {});

// The captions from the menu bar down to Item ("&Help", "&About..."), or
// nothing when Item is not reached from a menu bar.
std::optional<QStringList> MenuPath(const QAction *Item);

// The design name by which a script finds Control on Window, or nothing when
// it has none or another control answers to it first.
std::optional<QString> ScriptName(const QWidget *Window, const QWidget *Control);

} // namespace script
