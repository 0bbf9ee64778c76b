#include "vcl_classicstyle.h"

#include <QStyleFactory>
#include <QStyleOptionSlider>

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

} // namespace vcl
