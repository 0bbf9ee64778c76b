// The list box's events over a QListWidget. A click means the user selected a
// line, with the mouse or the keyboard; replacing the items is no click. A
// double-click comes after the click of its first press.
#pragma once

#include "vcl_application.h"

#include <QListWidget>
#include <QObject>

#include <string>
#include <vector>

namespace vcl {

class TListBoxEvents : public QObject {
  Q_OBJECT
public:
  // The one set of events of List, made on first use; List owns it.
  static TListBoxEvents *Of(QListWidget *List);

signals:
  void Click();
  void DblClick();

protected:
  bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
  explicit TListBoxEvents(QListWidget *List);
  QListWidget *FList;
  QWidget *FViewport;
  bool FInKey = false;
};

template <typename Obj> void OnClick(QListWidget *List, Obj *Target, void (Obj::*Handler)(QObject *)) {
  QObject::connect(TListBoxEvents::Of(List), &TListBoxEvents::Click, Target,
                   [List, Target, Handler] { Guarded([&] { (Target->*Handler)(List); }); });
}

template <typename Obj> void OnDblClick(QListWidget *List, Obj *Target, void (Obj::*Handler)(QObject *)) {
  QObject::connect(TListBoxEvents::Of(List), &TListBoxEvents::DblClick, Target,
                   [List, Target, Handler] { Guarded([&] { (Target->*Handler)(List); }); });
}

// The selected line, or -1 when none is (the library's ItemIndex).
int ItemIndex(const QListWidget *List);
// The line an arrow, Home, End or page key chooses from line From (-1: none chosen), as the
// platform's list box moves; -1 for another key or an empty list.
int LineAfterKey(const QListWidget *List, int From, int Key);
// Replaces every line by Lines (8-bit texts), leaving none selected.
void SetItems(QListWidget *List, const std::vector<std::string> &Lines);

} // namespace vcl
