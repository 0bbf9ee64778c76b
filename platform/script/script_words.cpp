#include "script_words.h"

#include "vcl_forms.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QWidget>

namespace script {

using namespace vcl;

std::optional<QString> QuotedWord(const QString &Text) {
  // Inside quotes only \" is an escape, so a backslash at the end would escape
  // the closing quote.
  if (Text.contains('\n') || Text.contains('\r') || Text.endsWith('\\'))
    return std::nullopt;
  return '"' + QString(Text).replace('"', "\\\"") + '"';
}

namespace {

// A pattern's text between its quotes.
QString PatternOf(const QString &Text) {
  QString Pattern;
  // A backslash of the text just written; before a star or the closing quote it
  // would read as an escape, so a star takes its place and matches it.
  bool Backslash = false;
  const auto Star = [&] {
    if (Backslash)
      Pattern.chop(1);
    if (!Pattern.endsWith('*') || Pattern.endsWith("\\*"))
      Pattern += '*';
    Backslash = false;
  };
  for (const QChar Char : Text) {
    if (Char == '\n' || Char == '\r' || Char == QChar::LineSeparator || Char == QChar::ParagraphSeparator) {
      Star();
      continue;
    }
    Backslash = Char == '\\';
    if (Char == '*')
      Pattern += "\\*";
    else if (Char == '"')
      Pattern += "\\\"";
    else
      Pattern += Char;
  }
  if (Backslash)
    Star();
  return Pattern;
}

} // namespace

QString QuotedPattern(const QString &Text, const QString &Varying) {
  if (Varying.isEmpty())
    return '"' + PatternOf(Text) + '"';
  QStringList Parts = Text.split(Varying);
  for (QString &Part : Parts)
    Part = PatternOf(Part);
  return '"' + Parts.join('*') + '"';
}

std::optional<QStringList> MenuPath(const QAction *Item) {
  QStringList Path;
  const QAction *Action = Item;
  while (Action) {
    Path.prepend(Action->text());
    const QAction *Up = nullptr;
    for (QObject *Object : Action->associatedObjects()) {
      if (qobject_cast<QMenuBar *>(Object))
        return Path;
      if (auto *Menu = qobject_cast<QMenu *>(Object); Menu && Menu->menuAction() != Action)
        Up = Menu->menuAction();
    }
    Action = Up;
  }
  return std::nullopt;
}

std::optional<QString> ScriptName(const QWidget *Window, const QWidget *Control) {
  const QString Name = Control->objectName();
  if (Name.isEmpty() || Name.startsWith("qt_") || FindControlIn(Window, Name) != Control)
    return std::nullopt;
  return Name;
}

} // namespace script
