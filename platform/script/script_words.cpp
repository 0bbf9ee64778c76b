#include "script_words.h"

#include "vcl_forms.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QWidget>

namespace script {

using namespace vcl;

std::optional<QString> QuotedWord(const QString &S) {
  // Inside quotes only \" is an escape, so a backslash at the end would escape
  // the closing quote.
  if (S.contains('\n') || S.contains('\r') || S.endsWith('\\'))
    return std::nullopt;
  return '"' + QString(S).replace('"', "\\\"") + '"';
}

namespace {

// A pattern's text between its quotes.
QString PatternOf(const QString &Text) {
  QString P;
  // A backslash of the text just written; before a star or the closing quote it
  // would read as an escape, so a star takes its place and matches it.
  bool Backslash = false;
  const auto Star = [&] {
    if (Backslash)
      P.chop(1);
    if (!P.endsWith('*') || P.endsWith("\\*"))
      P += '*';
    Backslash = false;
  };
  for (const QChar C : Text) {
    if (C == '\n' || C == '\r' || C == QChar::LineSeparator || C == QChar::ParagraphSeparator) {
      Star();
      continue;
    }
    Backslash = C == '\\';
    if (C == '*')
      P += "\\*";
    else if (C == '"')
      P += "\\\"";
    else
      P += C;
  }
  if (Backslash)
    Star();
  return P;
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
  const QAction *A = Item;
  while (A) {
    Path.prepend(A->text());
    const QAction *Up = nullptr;
    for (QObject *O : A->associatedObjects()) {
      if (qobject_cast<QMenuBar *>(O))
        return Path;
      if (auto *M = qobject_cast<QMenu *>(O); M && M->menuAction() != A)
        Up = M->menuAction();
    }
    A = Up;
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
