// A package that marks, inside a running host, when the user's input arrives
// and when the windows it changes have painted, so that a benchmark can time
// what the user waits for in the real program, as a whole process started on
// fresh memory. Loaded beside the add-in with --package; silent unless
// OMBREX_PROBE names the file its marks go to, one line each:
//   KIND <tab> NAME <tab> NANOSECONDS <tab> RESIDENT-BYTES <tab> PEAK-BYTES
// on the monotonic clock, which the benchmark reads too. Kinds:
//   loaded             the package was registered
//   press, clicked     a button went down (before its handler), and its click
//                      handler returned (name: the button's object name)
//   key-begin, key-end a key press on a watched control, before and after it
//                      was handled (name: control, a blank, the key's text)
//   paint-begin, paint-end   a watched control's paint, before and after
//   window-paint-begin, window-paint-end   a watched form's whole window
//                      drawn and flushed, when shown and at each update
//   clipboard          the clipboard's content changed
// Watched controls are those whose object names OMBREX_PROBE_WATCH lists
// (comma-separated), a scroll area's viewport counting as its area. With
// OMBREX_PROBE_PEAK set, each press starts the peak resident size afresh, so
// that a later mark's peak is the peak since that press.
//
// What a benchmark of long logs needs made before it times anything, in the
// host as the user has it:
//   OMBREX_PROBE_CALLS=N   N calls into the API when the package is loaded
//                          (GetUnitCount, traced as every package's calls are)
//   OMBREX_PROBE_FILL=N    Ctrl+Q on a watched log memo adds N lines to it, as
//                          N notifications would have (before its key marks)
//   OMBREX_PROBE_APPEND=N  Ctrl+W on a watched control makes N calls into the
//                          API and has its window take them in at once, as its
//                          poll would (between its key marks)
#include "ota.h"
#include "ota_package.h"
#include "vcl_logmemo.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <set>
#include <string>

namespace {

std::size_t EnvCount(const char *Name) {
  const char *Value = std::getenv(Name);
  return Value ? std::size_t(std::strtoull(Value, nullptr, 10)) : 0;
}

void CallTheApi(std::size_t Count) {
  if (!ota::ToolServices)
    return;
  for (std::size_t I = 0; I < Count; ++I)
    ota::ToolServices->GetUnitCount();
}

long long NowNs() {
  timespec Now{};
  clock_gettime(CLOCK_MONOTONIC, &Now);
  return static_cast<long long>(Now.tv_sec) * 1000000000LL + Now.tv_nsec;
}

// The first number after Key in /proc/self/status, in bytes.
long long StatusBytes(const char *Status, const char *Key) {
  const char *At = std::strstr(Status, Key);
  return At ? std::atoll(At + std::strlen(Key)) * 1024 : 0;
}

class TProbe : public QObject {
public:
  TProbe(int Fd, std::set<QString> Watched, bool Peak) : FFd(Fd), FWatched(std::move(Watched)), FPeak(Peak) {}

  void Mark(const char *Kind, const QString &Name) {
    const long long At = NowNs();
    char Status[4096] = {};
    if (const int Fd = ::open("/proc/self/status", O_RDONLY | O_CLOEXEC); Fd >= 0) {
      const ssize_t Read = ::read(Fd, Status, sizeof Status - 1);
      Status[Read > 0 ? Read : 0] = '\0';
      ::close(Fd);
    }
    char Line[512];
    const int Length = std::snprintf(Line, sizeof Line, "%s\t%s\t%lld\t%lld\t%lld\n", Kind,
                                     Name.toUtf8().left(300).constData(), At, StatusBytes(Status, "VmRSS:"),
                                     StatusBytes(Status, "VmHWM:"));
    if (Length > 0 && ::write(FFd, Line, std::size_t(std::min<int>(Length, sizeof Line - 1))) < 0)
      return;
  }

  void StartPeakAfresh() {
    if (!FPeak)
      return;
    if (const int Fd = ::open("/proc/self/clear_refs", O_WRONLY | O_CLOEXEC); Fd >= 0) {
      if (::write(Fd, "5", 1) < 0) {
        // Without the reset the peak is the process's; the marks still say so.
      }
      ::close(Fd);
    }
  }

protected:
  bool eventFilter(QObject *Object, QEvent *Event) override {
    const QEvent::Type Type = Event->type();
    if (Type == QEvent::Polish)
      if (auto *Button = qobject_cast<QAbstractButton *>(Object))
        Follow(Button);
    if (FInside)
      return false;
    const char *Begin = nullptr, *End = nullptr;
    QString Label;
    if (Type == QEvent::Paint || Type == QEvent::KeyPress) {
      Label = WatchedName(Object);
      if (Label.isEmpty())
        return false;
      const bool Paint = Type == QEvent::Paint;
      if (!Paint) {
        const auto *Key = static_cast<QKeyEvent *>(Event);
        Label += ' ' + KeyText(Key);
        if (IsCtrl(Key, Qt::Key_Q))
          Fill(Object);
      }
      Begin = Paint ? "paint-begin" : "key-begin";
      End = Paint ? "paint-end" : "key-end";
    } else if (Type == QEvent::Expose || Type == QEvent::UpdateRequest) {
      // A window is drawn whole, its controls and the flush to the screen,
      // when it is exposed (first shown) and at each update it asks for.
      Label = WatchedWindow(Object);
      if (Label.isEmpty())
        return false;
      Begin = "window-paint-begin";
      End = "window-paint-end";
    } else {
      return false;
    }
    // The event is delivered here, between the two marks, and goes no
    // further afterwards: its end is the end of its handling.
    Mark(Begin, Label);
    if (Type == QEvent::KeyPress && IsCtrl(static_cast<QKeyEvent *>(Event), Qt::Key_W))
      Append(Object);
    FInside = true;
    QCoreApplication::sendEvent(Object, Event);
    FInside = false;
    Mark(End, Label);
    return true;
  }

private:
  static bool IsCtrl(const QKeyEvent *Key, int Code) {
    return Key->key() == Code && Key->modifiers() == Qt::ControlModifier;
  }

  static QObject *Area(QObject *Object) {
    return Object->objectName() == "qt_scrollarea_viewport" && Object->parent() ? Object->parent() : Object;
  }

  void Fill(QObject *Object) {
    auto *Log = qobject_cast<vcl::TLogMemo *>(Area(Object));
    if (!Log)
      return;
    const std::size_t Lines = EnvCount("OMBREX_PROBE_FILL");
    for (std::size_t I = 0; I < Lines; ++I)
      Log->Add("fnFileOpened - C:\\Projects\\Bench\\File" + std::to_string(I % 1000) + ".cpp");
  }

  void Append(QObject *Object) {
    CallTheApi(EnvCount("OMBREX_PROBE_APPEND"));
    if (auto *W = qobject_cast<QWidget *>(Area(Object)))
      QMetaObject::invokeMethod(W->window(), "Refresh", Qt::DirectConnection);
  }

  void Follow(QAbstractButton *Button) {
    if (Button->property("ombrexProbed").toBool())
      return;
    Button->setProperty("ombrexProbed", true);
    QPointer<QAbstractButton> Guard(Button);
    connect(Button, &QAbstractButton::pressed, this, [this, Guard] {
      if (!Guard)
        return;
      StartPeakAfresh();
      Mark("press", Guard->objectName());
      // Connected anew at each press, so that it is the last of the click's
      // handlers, whenever the form connected its own.
      disconnect(Guard, &QAbstractButton::clicked, this, nullptr);
      connect(Guard, &QAbstractButton::clicked, this, [this, Guard] {
        if (Guard)
          Mark("clicked", Guard->objectName());
      });
    });
  }

  QString WatchedName(QObject *Object) const {
    if (FWatched.empty())
      return {};
    if (FWatched.count(Object->objectName()))
      return Object->objectName();
    // A scroll area paints and takes keys through its viewport.
    if (Object->objectName() == "qt_scrollarea_viewport" && Object->parent() &&
        FWatched.count(Object->parent()->objectName()))
      return Object->parent()->objectName();
    return {};
  }

  // A watched form's window: the platform window a top-level widget draws
  // through carries the widget's name with "Window" after it.
  QString WatchedWindow(QObject *Object) const {
    if (FWatched.empty() || !Object->isWindowType())
      return {};
    QString Name = Object->objectName();
    if (!Name.endsWith("Window"))
      return {};
    Name.chop(6);
    return FWatched.count(Name) ? Name : QString();
  }

  static QString KeyText(const QKeyEvent *Key) {
    QString Text;
    if (Key->modifiers() & Qt::ControlModifier)
      Text += "Ctrl+";
    return Text + QKeySequence(Key->key()).toString();
  }

  int FFd;
  std::set<QString> FWatched;
  bool FPeak;
  bool FInside = false;
};

} // namespace

OTA_EXPORT_REGISTER void Register() {
  const char *File = std::getenv("OMBREX_PROBE");
  if (!File || !*File || !qApp)
    return;
  const int Fd = ::open(File, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (Fd < 0)
    return;
  std::set<QString> Watched;
  if (const char *Names = std::getenv("OMBREX_PROBE_WATCH"))
    for (const QString &Name : QString::fromUtf8(Names).split(',', Qt::SkipEmptyParts))
      Watched.insert(Name.trimmed());
  // Owned by the application, so that it goes before Qt does.
  auto *Probe = new TProbe(Fd, std::move(Watched), std::getenv("OMBREX_PROBE_PEAK") != nullptr);
  Probe->setParent(qApp);
  qApp->installEventFilter(Probe);
  QObject::connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, Probe,
                   [Probe] { Probe->Mark("clipboard", {}); });
  CallTheApi(EnvCount("OMBREX_PROBE_CALLS"));
  Probe->Mark("loaded", {});
}
