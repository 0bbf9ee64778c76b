/*
 * Ends the process through _Exit, or hands the status back for a full teardown under a leak
 * checker or while the clipboard is held.
 */
#include "ide_processexit.h"

#include <QClipboard>
#include <QGuiApplication>

#include <cstdio>
#include <cstdlib>

#if defined(__SANITIZE_ADDRESS__)
#define OMBREX_LEAK_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(leak_sanitizer)
#define OMBREX_LEAK_CHECKED 1
#endif
#endif

namespace ide {

#ifdef OMBREX_LEAK_CHECKED

int ExitWithoutTeardown(int Status) { return Status; }

#else

namespace {

bool HoldsClipboard() {
  if (!QGuiApplication::instance())
    return false;
  const QClipboard *Clipboard = QGuiApplication::clipboard();
  return Clipboard->ownsClipboard() || Clipboard->ownsSelection() || Clipboard->ownsFindBuffer();
}

} // namespace

int ExitWithoutTeardown(int Status) {
  if (HoldsClipboard())
    return Status;
  // Standard output and error reach their readers as they would at exit.
  std::fflush(nullptr);
  // _Exit runs no destructors or atexit handlers and need not write buffered output, hence the
  // flush before it.
  std::_Exit(Status);
}

#endif

} // namespace ide
