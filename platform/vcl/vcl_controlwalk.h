// Visiting a form's controls: every widget below it, pages, panels and group
// boxes included, but never another window (a form it owns).
#pragma once

#include <QObject>
#include <QWidget>

namespace vcl {

template <typename F> void ForEachControl(const QObject *Parent, F &&Visit) {
  for (QObject *Child : Parent->children()) {
    auto *Widget = qobject_cast<QWidget *>(Child);
    if (!Widget || Widget->isWindow())
      continue;
    Visit(Widget);
    ForEachControl(Widget, Visit);
  }
}

} // namespace vcl
