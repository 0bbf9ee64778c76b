// ide [--script FILE | --record FILE] [--package FILE]... [--trace FILE] [PROJECT]
#include "ide_ledger.h"
#include "ide_session.h"

#include "script_driver.h"
#include "vcl_application.h"

#include <QApplication>
#include <QFile>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// What the command line asks for. Ok turns false on a bad option and also on a plain request for
// help; both end in the usage text and exit status 2.
struct TOptions {
  std::string Script;
  std::string Record;
  std::string Trace;
  std::vector<std::string> Packages;
  std::string Project;
  bool Ok = true;
};

void Usage() {
  std::fprintf(stderr, "usage: ide [--script FILE] [--package FILE]... [--trace FILE] [PROJECT]\n");
}

TOptions ParseArgs(int Argc, char **Argv) {
  TOptions O;
  for (int I = 1; I < Argc; ++I) {
    const std::string A = Argv[I];
    auto Value = [&](const char *Flag) -> std::string {
      if (I + 1 >= Argc) {
        std::fprintf(stderr, "ide: %s needs a file name\n", Flag);
        O.Ok = false;
        return {};
      }
      return Argv[++I];
    };
    if (A == "--script")
      O.Script = Value("--script");
    else if (A == "--record")
      O.Record = Value("--record");
    else if (A == "--trace")
      O.Trace = Value("--trace");
    else if (A == "--package")
      O.Packages.push_back(Value("--package"));
    else if (A == "--help" || A == "-h")
      O.Ok = false;
    else if (!A.empty() && A[0] == '-') {
      std::fprintf(stderr, "ide: unknown option %s\n", A.c_str());
      O.Ok = false;
    } else if (O.Project.empty())
      O.Project = A;
    else {
      std::fprintf(stderr, "ide: more than one project given (%s)\n", A.c_str());
      O.Ok = false;
    }
  }
  if (!O.Script.empty() && !O.Record.empty()) {
    // A script plays no person whose doing could be recorded.
    std::fprintf(stderr, "ide: --script and --record exclude each other\n");
    O.Ok = false;
  }
  return O;
}

} // namespace

int main(int Argc, char **Argv) {
  TOptions Options = ParseArgs(Argc, Argv);
  if (!Options.Ok) {
    Usage();
    return 2;
  }
  // A script plays the user, so it needs no screen.
  if (!Options.Script.empty())
    qputenv("QT_QPA_PLATFORM", "offscreen");
  // Qt picks its platform plugin while this object is built, so the variable above has to be set
  // by now.
  QApplication App(Argc, Argv);
  vcl::TApplication VclApp;

  QString ScriptText;
  if (!Options.Script.empty()) {
    QFile F(QString::fromStdString(Options.Script));
    // The script is read before the session exists, so an unreadable one ends the run without
    // opening a project.
    if (!F.open(QIODevice::ReadOnly)) {
      std::fprintf(stderr, "ide: %s: cannot read the script: %s\n", Options.Script.c_str(),
                   F.errorString().toLocal8Bit().constData());
      return 2;
    }
    ScriptText = QString::fromUtf8(F.readAll());
  }

  int Status = 0;
  {
    // The session lives in a block of its own: it must be gone, with what it holds, before the
    // ledger is emptied and reported below.
    ide::TIdeSession Session;
    if (!Options.Trace.empty()) {
      std::string Error;
      if (!Session.Api.Tracer.SetFile(Options.Trace, Error)) {
        std::fprintf(stderr, "ide: %s: cannot write the trace\n", Error.c_str());
        return 2;
      }
    }
    // Connected before the project is opened, so that messages from opening it reach stderr too.
    if (!Options.Script.empty())
      QObject::connect(&Session.Model, &ide::TIdeModel::MessageAdded, [](const QString &Line) {
        std::fprintf(stderr, "ide: %s\n", Line.toLocal8Bit().constData());
      });
    // A project named by the user must open or the run ends with 2. The default one may fail: that
    // is printed and the IDE starts without a project. Packages follow the same rule below.
    const bool NamedProject = !Options.Project.empty();
    const std::string Project = NamedProject ? Options.Project : ide::DefaultProjectPath();
    if (!Session.Model.OpenProject(Project, true)) {
      std::fprintf(stderr, "ide: %s: cannot open the project\n", Project.c_str());
      if (NamedProject)
        return 2;
    }
    const bool NamedPackages = !Options.Packages.empty();
    if (!NamedPackages)
      Options.Packages.push_back(ide::DefaultPackagePath());
    for (const std::string &P : Options.Packages) {
      std::string Error;
      if (!Session.LoadPackage(P, Error)) {
        std::fprintf(stderr, "ide: %s\n", Error.c_str());
        if (NamedPackages)
          return 2;
      }
    }
    Session.Window->show();
    if (!Options.Record.empty()) {
      QString Error;
      if (!Session.Window->StartRecording(QString::fromStdString(Options.Record), Error)) {
        std::fprintf(stderr, "ide: %s\n", Error.toLocal8Bit().constData());
        return 2;
      }
    }

    if (Options.Script.empty()) {
      Status = App.exec();
    } else {
      vcl::TScriptDriver Driver(QString::fromStdString(Options.Script), ScriptText);
      Driver.SetMainWindow(Session.Window.get());
      if (const ide::TProject *P = Session.Model.Project())
        Driver.SetFileFolder(QString::fromStdString(P->Folder));
      // fail OPERATION [off]: make an API operation answer false, zero or none.
      Driver.AddCommand("fail", [&Session](const vcl::TScriptDriver::TArgs &A) -> QString {
        if (A.size() < 2 || A.size() > 3 || (A.size() == 3 && A[2] != "off" && A[2] != "on"))
          return "fail takes an operation and, to stop it failing, off";
        // The known operations are listed without a prefix: for A.B the check looks up B, while
        // the fault is set under the full A.B.
        const std::string Op = A[1].toStdString();
        const std::string Bare = Op.substr(Op.find('.') == std::string::npos ? 0 : Op.find('.') + 1);
        if (!ide::TFaults::Known().count(Bare))
          return "fail: no API operation " + A[1];
        // Two arguments, or a third of "on", start the failing; "off" ends it.
        Session.Api.Faults.Set(Op, A.size() == 2 || A[2] == "on");
        return {};
      });
      VclApp.SetDriver(&Driver);
      if (!Driver.Run()) {
        std::fprintf(stderr, "%s\n", Driver.Error().toLocal8Bit().constData());
        Status = 1;
      }
      // The forms go while the driver is still set. The driver is a local of this branch, so the
      // application must let go of it before the branch ends.
      VclApp.DestroyOwnedForms();
      VclApp.SetDriver(nullptr);
    }
    VclApp.DestroyOwnedForms();
    // Flushed after the forms are destroyed, so that calls made while they go are in the trace.
    Session.Api.Tracer.Flush();
  }
  // The released shells go while the application objects still stand; what
  // stays in the ledger now is a leak, and the leak checker sees it as one.
  ide::TLedger::Instance().EmptyGraveyard();
  // Whatever a package still holds now, it leaked; a release past zero was a
  // fault of its own. A script run fails on either.
  const std::string Report = ide::TLedger::Instance().Report();
  // The report is printed in either mode, but only a script run turns it into status 1, and a
  // failure status set earlier is kept.
  if (!Report.empty()) {
    std::fprintf(stderr, "ide: interfaces at exit:\n%s", Report.c_str());
    if (!Options.Script.empty() && Status == 0)
      Status = 1;
  }
  return Status;
}
