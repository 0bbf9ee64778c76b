// Work that can wait until a window has first been drawn: the user sees the
// window as soon as it can be, and the work follows at the next turn of the
// event loop.
#pragma once

#include <QObject>

#include <functional>

class QWidget;

namespace ide {

class TAfterFirstPaint : public QObject {
  Q_OBJECT
public:
  // Shown is called as Window is first shown; Drawn once its first paint is
  // over, or at once when it is hidden (or this goes) before that paint.
  TAfterFirstPaint(QWidget &Window, std::function<void()> Shown, std::function<void()> Drawn);
  ~TAfterFirstPaint() override;
  TAfterFirstPaint(const TAfterFirstPaint &) = delete;
  TAfterFirstPaint &operator=(const TAfterFirstPaint &) = delete;

protected:
  bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
  void Finish();

  QWidget &FWindow;
  std::function<void()> FShown, FDrawn;
  enum class TStage { Unshown, Shown, Painted, Done } FStage = TStage::Unshown;
};

} // namespace ide
