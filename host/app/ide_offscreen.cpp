/*
 * Filters one family of Qt warnings and passes other messages to the earlier handler.
 */
#include "ide_offscreen.h"

#include <QGuiApplication>
#include <QString>

namespace ide {

namespace {

QtMessageHandler Previous = nullptr;

void Filter(QtMsgType Type, const QMessageLogContext &Context, const QString &Message) {
  if (Type == QtWarningMsg && Message.startsWith("This plugin does not support"))
    return;
  if (Previous)
    Previous(Type, Context, Message);
}

} // namespace

void QuietOffscreenPlatform() {
  // Previous already set means installed: a second install would make Filter call itself without
  // end.
  if (QGuiApplication::platformName() != "offscreen" || Previous)
    return;
  Previous = qInstallMessageHandler(Filter);
}

} // namespace ide
