/*
 * Takes over the painting of a label's scaled picture through an event filter that is a child of
 * the label; unscaled or empty pictures and all other events still go to the label.
 */
#include "vcl_image.h"

#include <QEvent>
#include <QPainter>
#include <QPixmap>

namespace vcl {

namespace {

class TRepeatedPixels : public QObject {
public:
  explicit TRepeatedPixels(QLabel *Image) : QObject(Image), FImage(Image) { Image->installEventFilter(this); }

protected:
  bool eventFilter(QObject *Watched, QEvent *Event) override {
    if (Watched != FImage || Event->type() != QEvent::Paint || !FImage->hasScaledContents())
      return false;
    const QPixmap Picture = FImage->pixmap();
    if (Picture.isNull())
      return false;
    QPainter Painter(FImage);
    Painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    Painter.drawPixmap(FImage->contentsRect(), Picture);
    // Ends the event here, or the label would paint its smoothed picture over this one.
    return true;
  }

private:
  QLabel *FImage;
};

} // namespace

void StretchByRepeatingPixels(QLabel *Image) {
  if (!Image->findChild<TRepeatedPixels *>(QString(), Qt::FindDirectChildrenOnly))
    new TRepeatedPixels(Image);
}

} // namespace vcl
