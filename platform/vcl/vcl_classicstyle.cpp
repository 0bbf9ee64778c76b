#include "vcl_classicstyle.h"

#include "vcl_accessnames.h"

#include <QIconEngine>
#include <QPointer>
#include <QStyleFactory>
#include <QStyleOptionFocusRect>
#include <QStyleOptionSlider>
#include <QTabBar>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>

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

// An icon made by Make the first time anything but a copy is asked of it;
// copies made before then share the one that is made.
class TDeferredIconEngine : public QIconEngine {
public:
  explicit TDeferredIconEngine(std::function<QIcon()> Make)
      : FMade(std::make_shared<TMade>(TMade{std::move(Make), std::nullopt})) {}

  void paint(QPainter *Painter, const QRect &Rect, QIcon::Mode Mode, QIcon::State State) override {
    Icon().paint(Painter, Rect, Qt::AlignCenter, Mode, State);
  }
  QSize actualSize(const QSize &Size, QIcon::Mode Mode, QIcon::State State) override {
    return Icon().actualSize(Size, Mode, State);
  }
  QPixmap pixmap(const QSize &Size, QIcon::Mode Mode, QIcon::State State) override {
    return Icon().pixmap(Size, Mode, State);
  }
  QPixmap scaledPixmap(const QSize &Size, QIcon::Mode Mode, QIcon::State State, qreal Scale) override {
    return Icon().pixmap(Size, Scale, Mode, State);
  }
  void addPixmap(const QPixmap &Pixmap, QIcon::Mode Mode, QIcon::State State) override {
    Icon().addPixmap(Pixmap, Mode, State);
  }
  void addFile(const QString &File, const QSize &Size, QIcon::Mode Mode, QIcon::State State) override {
    Icon().addFile(File, Size, Mode, State);
  }
  QList<QSize> availableSizes(QIcon::Mode Mode, QIcon::State State) override {
    return Icon().availableSizes(Mode, State);
  }
  QString iconName() override { return Icon().name(); }
  bool isNull() override { return Icon().isNull(); }
  QString key() const override { return QStringLiteral("TDeferredIconEngine"); }
  QIconEngine *clone() const override { return new TDeferredIconEngine(*this); }

private:
  struct TMade {
    std::function<QIcon()> Make;
    std::optional<QIcon> Icon;
  };
  TDeferredIconEngine(const TDeferredIconEngine &Other) = default;
  QIcon &Icon() {
    if (!FMade->Icon)
      FMade->Icon = FMade->Make();
    return *FMade->Icon;
  }
  std::shared_ptr<TMade> FMade;
};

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
  const QString Caption = DrawnCaption(Tabs->tabText(Tabs->currentIndex()));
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

QIcon TClassicStyle::standardIcon(StandardPixmap Which, const QStyleOption *Option,
                                  const QWidget *Widget) const {
  if (Which != SP_ToolBarHorizontalExtensionButton && Which != SP_ToolBarVerticalExtensionButton)
    return QProxyStyle::standardIcon(Which, Option, Widget);
  // What the option and the widget say, kept as they are now: the widget may
  // be gone by the time the picture is drawn. The option is kept as a plain
  // one, so that no style takes it for the larger kind it was cut from.
  std::optional<QStyleOption> Kept;
  if (Option) {
    Kept = *Option;
    Kept->type = QStyleOption::SO_Default;
    Kept->version = QStyleOption::Version;
  }
  QPointer<QStyle> Style(const_cast<TClassicStyle *>(this));
  QPointer<QWidget> Asker(const_cast<QWidget *>(Widget));
  return QIcon(new TDeferredIconEngine([Style, Which, Kept, Asker] {
    if (!Style)
      return QIcon();
    auto *Classic = static_cast<TClassicStyle *>(Style.data());
    return Classic->QProxyStyle::standardIcon(Which, Kept ? &*Kept : nullptr, Asker.data());
  }));
}

int TClassicStyle::styleHint(StyleHint Hint, const QStyleOption *Option, const QWidget *Widget,
                             QStyleHintReturn *Returned) const {
  if (Hint == SH_Menu_AllowActiveAndDisabled)
    return 0;
  return QProxyStyle::styleHint(Hint, Option, Widget, Returned);
}

} // namespace vcl
