/*
 * Opens the starting project and, on failure, reports the last message the model emitted while
 * trying.
 */
#include "ide_startup.h"

#include "ide_install.h"

#include "vcl_application.h"
#include "vcl_win32.h"

#include <cstdio>

namespace ide {

bool OpenStartupProject(TIdeModel &Model, const std::string &Project, bool ShowBox, TProjectRead *ReadAhead) {
  std::string Reason;
  // Each message overwrites Reason, so the last one counts; the lambda refers to a local and must
  // be disconnected before the function returns.
  QMetaObject::Connection Watch = QObject::connect(
      &Model, &TIdeModel::MessageAdded, [&Reason](const QString &Line) { Reason = Line.toStdString(); });
  const bool Opened = Model.OpenProject(Project, true, ReadAhead);
  QObject::disconnect(Watch);
  if (Opened)
    return true;
  // The model says "OpenProject: why"; here the operation goes without saying.
  const std::string Op = "OpenProject: ";
  // "OpenProject: no file" becomes "no file"; a reason without the prefix stays whole.
  if (Reason.rfind(Op, 0) == 0)
    Reason.erase(0, Op.size());
  const std::string Says = "Cannot open the project " + Project + "\n" + Reason;
  std::fprintf(stderr, "%s: %s: cannot open the project: %s\n", ProgramName().c_str(), Project.c_str(),
               Reason.c_str());
  if (ShowBox && vcl::Application)
    vcl::Application->MessageBox(Says, "IDE", MB_OK | MB_ICONHAND);
  return false;
}

} // namespace ide
