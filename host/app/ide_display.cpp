/*
 * Deals with a missing screen in two stages. Before the application object exists, the options and
 * the environment are judged for a platform that could start. While that object is being made, a
 * guard puts its own handler in the place of Qt's message handler, which holds platform messages
 * back and turns a fatal one into a single line and an exit. Guard and handler share state at file
 * scope, so one guard may live at a time.
 */
#include "ide_display.h"

#include "ide_install.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace ide {

namespace {

const char Advice[] = "play a script (--script FILE), or run offscreen (-platform offscreen) or under "
                      "xvfb-run";

// A variable set to an empty text counts as not set.
bool Set(const char *Variable) {
  const char *Value = std::getenv(Variable);
  return Value && *Value;
}

// One platform of a list such as "wayland;xcb", its arguments (after ':') left out.
bool NeedsNoDisplay(const QString &Platform) {
  const QString Name = Platform.section(':', 0, 0).trimmed();
  return !Name.isEmpty() && !Name.startsWith("xcb") && !Name.startsWith("wayland");
}

bool HasDisplayFor(const QString &Platform, bool DisplayGiven) {
  const QString Name = Platform.section(':', 0, 0).trimmed();
  // A prefix test, so that variants such as "wayland-egl" are covered too. -display names an X
  // display and therefore counts for xcb alone.
  if (Name.startsWith("xcb"))
    return DisplayGiven || Set("DISPLAY");
  if (Name.startsWith("wayland"))
    return Set("WAYLAND_DISPLAY");
  return true;
}

// Holds copies, because the pointers in Qt's message context need not outlive the handler's call.
struct THeld {
  QtMsgType Type;
  QString Message;
  std::string File, Function, Category;
};

// Qt takes a plain function as its handler, with no place for an object, hence these two at file
// scope.
QtMessageHandler Previous = nullptr;
std::vector<THeld> Held;

void WhileStarting(QtMsgType Type, const QMessageLogContext &Context, const QString &Message) {
  const bool Platforms = Context.category && QByteArray(Context.category).startsWith("qt.qpa");
  // Qt aborts once a handler returns from a fatal message, so the program has to end in here.
  // _Exit runs no destructors or exit handlers, which could trip over a half-made application.
  if (Type == QtFatalMsg) {
    // Qt's platform warning says what went wrong ("could not connect to
    // display :9") before the plugin's loader and its fatal message say that
    // nothing started.
    const QString Why = (Held.empty() ? Message : Held.front().Message).section('\n', 0, 0);
    std::fprintf(stderr, "%s: cannot open a window (%s): %s\n", ProgramName().c_str(),
                 Why.toLocal8Bit().constData(), Advice);
    std::fflush(stderr);
    std::_Exit(2);
  }
  if (Platforms) {
    Held.push_back({Type, Message, Context.file ? Context.file : "", Context.function ? Context.function : "",
                    Context.category ? Context.category : ""});
    return;
  }
  if (Previous)
    Previous(Type, Context, Message);
}

} // namespace

std::string MissingDisplay(const TCommandLine &Options) {
  if (!Options.Script.empty())
    return {};
  // -platform outranks the environment variable.
  const QString Platforms = !Options.Platform.empty() ? QString::fromStdString(Options.Platform)
                                                      : qEnvironmentVariable("QT_QPA_PLATFORM");
  const QStringList Tried = Platforms.split(';', Qt::SkipEmptyParts);
  if (Tried.isEmpty()) {
    // Qt's own choice: X or Wayland.
    if (Options.DisplayGiven || Set("DISPLAY") || Set("WAYLAND_DISPLAY"))
      return {};
  } else {
    // One usable entry is enough: for "wayland;xcb" with just DISPLAY set, wayland is turned down
    // and xcb accepted.
    for (const QString &Platform : Tried)
      if (NeedsNoDisplay(Platform) || HasDisplayFor(Platform, Options.DisplayGiven))
        return {};
  }
  return ProgramName() +
         ": no display to open a window on (DISPLAY and WAYLAND_DISPLAY are unset): " + std::string(Advice);
}

TPlatformStartGuard::TPlatformStartGuard() { Previous = qInstallMessageHandler(WhileStarting); }

TPlatformStartGuard::~TPlatformStartGuard() {
  // The old handler goes back first; otherwise messages logged during the replay would be held
  // again, in the list being walked.
  qInstallMessageHandler(Previous);
  for (const THeld &HeldMessage : Held) {
    const QMessageLogContext Context(HeldMessage.File.c_str(), 0, HeldMessage.Function.c_str(),
                                     HeldMessage.Category.c_str());
    if (Previous)
      Previous(HeldMessage.Type, Context, HeldMessage.Message);
    else
      std::fprintf(stderr, "%s\n", HeldMessage.Message.toLocal8Bit().constData());
  }
  Held.clear();
  Previous = nullptr;
}

} // namespace ide
