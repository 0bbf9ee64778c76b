#include "vcl_placement.h"

#include "vcl_forms.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace vcl {

namespace {

// How far a window cascades from the one that opened it when nothing tells
// the height of a title bar (a frame not drawn yet, no window manager).
constexpr int DefaultCascadeStep = 24;
// No cascade walks further than this many steps looking for a free place.
constexpr int MostCascadeSteps = 16;

bool IsPlacedWindow(const QWidget *Window) {
  if (!Window->isWindow())
    return false;
  switch (Window->windowType()) {
  case Qt::Popup:
  case Qt::ToolTip:
  case Qt::SplashScreen:
  case Qt::Desktop:
  case Qt::SubWindow:
    return false;
  default:
    return true;
  }
}

QMargins FrameOf(const QWidget *Window) {
  const QRect Frame = Window->frameGeometry(), Client = Window->geometry();
  return {Client.left() - Frame.left(), Client.top() - Frame.top(), Frame.right() - Client.right(),
          Frame.bottom() - Client.bottom()};
}

// A window not shown yet may not know its frame; it will have the one the
// window that opened it has.
QMargins ExpectedFrame(const QWidget *Window, const QWidget *Opener) {
  const QMargins Own = FrameOf(Window);
  if (!Own.isNull() || !Opener)
    return Own;
  return FrameOf(Opener);
}

int CascadeStep(const QMargins &Frame) { return Frame.top() > 4 ? Frame.top() : DefaultCascadeStep; }

// The top left of the opener's working area: below its menu bar, where a
// window cascading from it leaves the menus in sight.
QPoint CascadeAnchor(const QWidget *Opener) {
  QPoint Anchor = Opener->geometry().topLeft();
  if (const auto *Main = qobject_cast<const QMainWindow *>(Opener))
    if (const QWidget *Menus = Main->menuWidget(); Menus && Menus->isVisible())
      Anchor.ry() += Menus->height();
  return Anchor;
}

bool AnotherWindowAt(const QWidget *Window, const QPoint &FrameTopLeft, int Step) {
  for (const QWidget *Other : QApplication::topLevelWidgets()) {
    if (Other == Window || !Other->isVisible() || !IsPlacedWindow(Other))
      continue;
    const QPoint Gap = Other->frameGeometry().topLeft() - FrameTopLeft;
    if (std::abs(Gap.x()) < Step / 2 && std::abs(Gap.y()) < Step / 2)
      return true;
  }
  return false;
}

// The frame's top left one step down and right of the opener's working area,
// and a step further for each window already there.
QPoint Cascade(const QWidget *Window, const QWidget *Opener, int Step) {
  QPoint At = CascadeAnchor(Opener) + QPoint(Step, Step);
  for (int I = 0; I < MostCascadeSteps && AnotherWindowAt(Window, At, Step); ++I)
    At += QPoint(Step, Step);
  return At;
}

// Caps the window's size so that its frame fits Available, also where its
// design or layout asks for more.
void CapSize(QWidget *Window, const QMargins &Frame, const QRect &Available) {
  const QSize Most = Available.size().shrunkBy(Frame).expandedTo(QSize(1, 1));
  const QSize Size = Window->size();
  if (Size.width() <= Most.width() && Size.height() <= Most.height())
    return;
  if (Window->minimumWidth() > Most.width() || Window->minimumHeight() > Most.height())
    Window->setMinimumSize(Window->minimumSize().boundedTo(Most));
  Window->resize(Size.boundedTo(Most));
}

} // namespace

QRect FitInside(const QRect &Frame, const QRect &Available) {
  QRect Fitted(Frame.topLeft(), Frame.size().boundedTo(Available.size()));
  if (Fitted.right() > Available.right())
    Fitted.moveRight(Available.right());
  if (Fitted.bottom() > Available.bottom())
    Fitted.moveBottom(Available.bottom());
  if (Fitted.left() < Available.left())
    Fitted.moveLeft(Available.left());
  if (Fitted.top() < Available.top())
    Fitted.moveTop(Available.top());
  return Fitted;
}

QWidget *OpenerOf(const QWidget *Window) {
  if (QWidget *Parent = Window->parentWidget())
    return Parent->window();
  QWidget *Active = QApplication::activeWindow();
  if (Active && Active != Window && Active->isVisible())
    return Active;
  for (QWidget *TopLevel : QApplication::topLevelWidgets())
    if (TopLevel != Window && TopLevel->isVisible() && qobject_cast<QMainWindow *>(TopLevel))
      return TopLevel;
  return nullptr;
}

QScreen *ScreenFor(const QWidget *Window) {
  if (const QWidget *Opener = OpenerOf(Window); Opener && Opener->screen())
    return Opener->screen();
  if (QScreen *Under = QGuiApplication::screenAt(Window->geometry().center()))
    return Under;
  return Window->screen() ? Window->screen() : QGuiApplication::primaryScreen();
}

void PlaceWindow(QWidget *Window, bool FirstShow) {
  QScreen *Screen = ScreenFor(Window);
  if (!Screen)
    return;
  // A window not shown yet keeps the screen it was made on (the one under
  // its first size, say) until it is told.
  if (Window->screen() != Screen)
    Window->setScreen(Screen);
  const QRect Available = Screen->availableGeometry();
  QWidget *Opener = OpenerOf(Window);
  const QMargins Frame = ExpectedFrame(Window, Opener);
  CapSize(Window, Frame, Available);
  // Other dialogs (message boxes, file dialogs) are centred on their parent
  // by the toolkit, which keeps them on its screen once their size is known.
  const auto *Form = qobject_cast<const TForm *>(Window);
  if (!Form && qobject_cast<const QDialog *>(Window))
    return;
  // A window's pos() and move() are those of its frame.
  QPoint FrameAt = Window->pos();
  const QSize FrameSize = Window->size().grownBy(Frame);
  if (FirstShow && Form) {
    const QString Position = Form->property("position").toString();
    if (Position == "poScreenCenter")
      FrameAt = Available.center() - QRect(QPoint(), FrameSize).center();
    else if (Opener)
      FrameAt = Cascade(Window, Opener, CascadeStep(Frame));
    else if (Form->property("left").isValid() || Form->property("top").isValid())
      FrameAt = Available.topLeft() + QPoint(Form->property("left").toInt(), Form->property("top").toInt());
  } else if (FirstShow && Opener && Window->parentWidget() && !Window->testAttribute(Qt::WA_Moved)) {
    FrameAt = Cascade(Window, Opener, CascadeStep(Frame));
  }
  const QRect Fitted = FitInside(QRect(FrameAt, FrameSize), Available);
  // Moving only when the place changes leaves a window nobody placed to the
  // window manager.
  if (Fitted.topLeft() != Window->pos() || (Form && FirstShow))
    Window->move(Fitted.topLeft());
}

void PlaceOnShow(QWidget *Window) {
  if (!IsPlacedWindow(Window))
    return;
  const char *const Placed = "vclPlaced";
  const bool First = !Window->property(Placed).toBool();
  Window->setProperty(Placed, true);
  PlaceWindow(Window, First);
}

} // namespace vcl
