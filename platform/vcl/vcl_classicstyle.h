// The platform's look: the classic Windows style of flat grey dialogs and
// bevelled buttons, drawn as that style draws it.
#pragma once

#include <QProxyStyle>

namespace vcl {

class TClassicStyle : public QProxyStyle {
public:
  TClassicStyle();

  void drawControl(ControlElement Element, const QStyleOption *Option, QPainter *Painter,
                   const QWidget *Widget = nullptr) const override;
  // A page tab's dotted focus rectangle goes around its caption, with the platform's margin,
  // rather than over the caption's letters.
  void drawPrimitive(PrimitiveElement Element, const QStyleOption *Option, QPainter *Painter,
                     const QWidget *Widget = nullptr) const override;
  // A menu opened from the keyboard lights its first enabled item; the keys
  // pass greyed ones over.
  int styleHint(StyleHint Hint, const QStyleOption *Option = nullptr, const QWidget *Widget = nullptr,
                QStyleHintReturn *Returned = nullptr) const override;
  // The tool bar's and the menu bar's extension button is made with every
  // menu bar, and shows only when the bar's items do not fit: its picture is
  // read from Qt's files when it is first drawn, not when the bar is made
  // (reading it makes Qt load its image format plugins to ask each of them).
  QIcon standardIcon(StandardPixmap Which, const QStyleOption *Option = nullptr,
                     const QWidget *Widget = nullptr) const override;
};

} // namespace vcl
