#include "ide_afterfirstpaint.h"

#include <QEvent>
#include <QWidget>
#include <QWindow>

#include <utility>

namespace ide {

TAfterFirstPaint::TAfterFirstPaint(QWidget &Window, std::function<void()> Shown, std::function<void()> Drawn)
    : FWindow(Window), FShown(std::move(Shown)), FDrawn(std::move(Drawn)) {
  FWindow.installEventFilter(this);
}

TAfterFirstPaint::~TAfterFirstPaint() {
  if (FStage == TStage::Shown || FStage == TStage::Painted)
    Finish();
}

bool TAfterFirstPaint::eventFilter(QObject *Watched, QEvent *Event) {
  const QEvent::Type Type = Event->type();
  if (Watched == &FWindow && Type == QEvent::Show && FStage == TStage::Unshown) {
    FStage = TStage::Shown;
    FShown();
    // The window's paint comes with its exposure, which its platform window
    // is told of.
    if (QWindow *Handle = FWindow.windowHandle())
      Handle->installEventFilter(this);
    else
      Finish();
  } else if (Watched == &FWindow && Type == QEvent::Hide && FStage == TStage::Shown) {
    Finish();
  } else if (Type == QEvent::Expose && FStage == TStage::Shown && Watched == FWindow.windowHandle() &&
             FWindow.windowHandle()->isExposed()) {
    // The paint is done while this event is handled: the work is queued to
    // come after it.
    FStage = TStage::Painted;
    QMetaObject::invokeMethod(
        this, [this] { Finish(); }, Qt::QueuedConnection);
  }
  return false;
}

void TAfterFirstPaint::Finish() {
  if (std::exchange(FStage, TStage::Done) == TStage::Done)
    return;
  FWindow.removeEventFilter(this);
  if (QWindow *Handle = FWindow.windowHandle())
    Handle->removeEventFilter(this);
  FDrawn();
}

} // namespace ide
