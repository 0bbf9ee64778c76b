#include "vcl_classicstyle.h"

#include <QRegularExpression>
#include <QStyleFactory>
#include <QStyleOptionFocusRect>
#include <QStyleOptionSlider>
#include <QTabBar>

#include <algorithm>

namespace vcl {

namespace {

// The raster engine hands a patterned fill of about a hundred rows or more to
// a pool of threads, started for it and woken for each fill; the stippled
// groove of a tall scroll bar is such a fill, and on a busy machine waiting
// for those threads costs more than the fill. Strips of fewer rows are filled
// where they are drawn. The pattern keeps to the painter's brush origin, so
// the strips meet without a seam.
constexpr int GrooveStrip = 64;

// Between a tab's caption and its focus rectangle.
constexpr int FocusMarginX = 3, FocusMarginY = 1;

} // namespace

TClassicStyle::TClassicStyle() : QProxyStyle(QStyleFactory::create("Windows")) {}

void TClassicStyle::drawControl(ControlElement Element, const QStyleOption *Option, QPainter *Painter,
                                const QWidget *Widget) const {
  const auto *Bar = qstyleoption_cast<const QStyleOptionSlider *>(Option);
  const bool Groove = Element == CE_ScrollBarAddPage || Element == CE_ScrollBarSubPage;
  if (!Groove || !Bar || Option->rect.height() <= GrooveStrip) {
    QProxyStyle::drawControl(Element, Option, Painter, Widget);
    return;
  }
  QStyleOptionSlider Strip = *Bar;
  const QRect Whole = Option->rect;
  for (int Top = Whole.top(); Top <= Whole.bottom(); Top += GrooveStrip) {
    Strip.rect = QRect(Whole.left(), Top, Whole.width(), std::min(GrooveStrip, Whole.bottom() - Top + 1));
    QProxyStyle::drawControl(Element, &Strip, Painter, Widget);
  }
}

void TClassicStyle::drawPrimitive(PrimitiveElement Element, const QStyleOption *Option, QPainter *Painter,
                                  const QWidget *Widget) const {
  const auto *Tabs = qobject_cast<const QTabBar *>(Widget);
  if (Element != PE_FrameFocusRect || !Tabs || Tabs->currentIndex() < 0) {
    QProxyStyle::drawPrimitive(Element, Option, Painter, Widget);
    return;
  }
  // The caption's line, centred where the tab's label is drawn, and the margin around it, kept
  // inside the tab.
  const QRect Tab = Tabs->tabRect(Tabs->currentIndex());
  QString Caption = Tabs->tabText(Tabs->currentIndex());
  Caption.remove(QRegularExpression("&(?!&)"));
  const QFontMetrics Metrics(Tabs->font());
  QRect Around(0, 0, Metrics.horizontalAdvance(Caption), Metrics.height());
  Around.moveCenter(Option->rect.center());
  Around.adjust(-FocusMarginX, -FocusMarginY, FocusMarginX, FocusMarginY);
  QStyleOptionFocusRect Focus;
  if (const auto *Given = qstyleoption_cast<const QStyleOptionFocusRect *>(Option))
    Focus = *Given;
  else
    Focus.QStyleOption::operator=(*Option);
  Focus.rect = Around.intersected(Tab.adjusted(1, 1, -1, -1));
  // The platform shows a focused tab's rectangle however the focus came, not only after a key.
  Focus.state |= State_KeyboardFocusChange;
  QProxyStyle::drawPrimitive(Element, &Focus, Painter, Widget);
}

int TClassicStyle::styleHint(StyleHint Hint, const QStyleOption *Option, const QWidget *Widget,
                             QStyleHintReturn *Returned) const {
  if (Hint == SH_Menu_AllowActiveAndDisabled)
    return 0;
  return QProxyStyle::styleHint(Hint, Option, Widget, Returned);
}

} // namespace vcl
