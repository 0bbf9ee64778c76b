// ide [--script FILE [--junit REPORT] | --record FILE] [--package FILE]... [--trace FILE] [PROJECT]
// ide --new-addin NAME [DIR]
#include "ide_addintemplate.h"
#include "ide_callsin.h"
#include "ide_cmdline.h"
#include "ide_display.h"
#include "ide_failcommand.h"
#include "ide_files.h"
#include "ide_install.h"
#include "ide_junit.h"
#include "ide_ledger.h"
#include "ide_offscreen.h"
#include "ide_packagewatch.h"
#include "ide_processexit.h"
#include "ide_session.h"
#include "ide_startup.h"

#include "script_driver.h"
#include "script_recorder.h"
#include "vcl_application.h"

#include <QApplication>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <future>
#include <optional>
#include <string>
#include <vector>

int main(int Argc, char **Argv) {
  // A reader of standard output or error, a recording's stream or a trace
  // that goes away makes a write fail, which is said and survived; the
  // signal's default would end the session and lose the user's work.
  std::signal(SIGPIPE, SIG_IGN);
  ide::TParsedCommandLine Parsed = ide::ParseCommandLine(Argc, Argv);
  if (!Parsed.Options)
    return Parsed.ExitStatus;
  ide::TCommandLine &Options = *Parsed.Options;
  // Writing a project needs no display.
  if (!Options.NewAddin.empty())
    return ide::NewAddin(Options.NewAddin, Options.Project);
  if (const std::string Missing = ide::MissingDisplay(Options); !Missing.empty()) {
    std::fprintf(stderr, "%s\n", Missing.c_str());
    return 2;
  }
  // The project's folder and main source are read on a thread of their own
  // while the application and its window are made: a pure read, whose result
  // the model takes over when it opens the same project. A named project is
  // read from the start; the bundled one is found beside the program, which
  // the application knows.
  const bool NamedProject = !Options.Project.empty();
  std::future<ide::TProjectRead> ReadAhead;
  const auto ReadAheadFrom = [&ReadAhead](const std::string &Project) {
    ReadAhead =
        std::async(std::launch::async, [Path = ide::CleanPath(Project)] { return ide::ReadProject(Path); });
  };
  if (NamedProject)
    ReadAheadFrom(Options.Project);
  // A script plays the user, so it needs no screen: the last -platform is
  // the one Qt takes.
  if (!Options.Script.empty()) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    Options.QtArguments.insert(Options.QtArguments.end(), {"-platform", "offscreen"});
  }
  std::vector<char *> QtArgv{Argv[0]};
  for (std::string &Arg : Options.QtArguments)
    QtArgv.push_back(Arg.data());
  QtArgv.push_back(nullptr);
  int QtArgc = int(QtArgv.size()) - 1;
  // The product's name: the user's data folder (the example project's copy) is named after it.
  QApplication::setApplicationName("ombrex-ide");
  QApplication::setApplicationVersion(QString::fromStdString(ide::Version()));
  std::optional<ide::TPlatformStartGuard> Starting(std::in_place);
  QApplication App(QtArgc, QtArgv.data());
  Starting.reset();
  ide::QuietOffscreenPlatform();
  ide::KeepQtSettingsInConfigFolder();
  // Offscreen, nobody sees a message box: a failure at the start is said on
  // standard error only, and ends the run.
  const bool Unseen = !Options.Script.empty() || QGuiApplication::platformName() == "offscreen";
  vcl::TApplication VclApp;

  QString ScriptText;
  if (!Options.Script.empty()) {
    std::string Bytes, Error;
    if (!ide::ReadWholeFile(Options.Script, Bytes, Error, nullptr, ide::ScriptSizeLimit)) {
      // The reason without the name it starts with, which comes first here.
      if (Error.starts_with(Options.Script + ": "))
        Error.erase(0, Options.Script.size() + 2);
      std::fprintf(stderr, "%s: %s: cannot read the script: %s\n", ide::ProgramName().c_str(),
                   Options.Script.c_str(), Error.c_str());
      return 2;
    }
    ScriptText = QString::fromUtf8(Bytes.data(), qsizetype(Bytes.size()));
  }

  const std::string Project = NamedProject ? Options.Project : ide::DefaultProjectPath();
  if (!NamedProject)
    ReadAheadFrom(Project);

  int Status = 0;
  ide::TScriptOutcome Outcome;
  Outcome.Script = Options.Script;
  // A return from inside the session's block (a package or a trace file that
  // cannot be had) still frees the released shells while the application
  // objects stand, and stops the crash report reading a trace that is gone.
  struct TAfterSession {
    ~TAfterSession() {
      ide::ReportCrashesInPackages(nullptr);
      ide::TLedger::Instance().EmptyGraveyard();
    }
  } AfterSession;
  {
    ide::TIdeSession Session;
    // A package that crashes the IDE is named, with the call it was in.
    ide::ReportCrashesInPackages(&Session.Api.Tracer);
    if (!Options.Trace.empty()) {
      std::string Error;
      if (!Session.Api.Tracer.SetFile(Options.Trace, Error)) {
        std::fprintf(stderr, "%s: %s: cannot write the trace\n", ide::ProgramName().c_str(), Error.c_str());
        return 2;
      }
    }
    // A script run echoes the message pane on standard error; otherwise what
    // goes wrong at the start is printed there by itself.
    const bool EchoMessages = Unseen;
    if (EchoMessages)
      QObject::connect(&Session.Model, &ide::TIdeModel::MessageAdded, [](const QString &Line) {
        std::fprintf(stderr, "%s: %s\n", ide::ProgramName().c_str(), Line.toLocal8Bit().constData());
      });
    // A script plays from the start: a box the project's opening shows (the
    // recovery of unsaved changes) is answered by its first lines.
    std::optional<script::TScriptDriver> Driver;
    // However the run ends, the application object never keeps a driver gone.
    struct TDriverScope {
      vcl::TApplication &App;
      ~TDriverScope() { App.SetDriver(nullptr); }
    } DriverScope{VclApp};
    if (!Options.Script.empty()) {
      Driver.emplace(QString::fromStdString(Options.Script), ScriptText);
      Driver->SetMainWindow(Session.Window.get());
      Driver->AddCommand(ide::FailCommand(Session.Api.Faults));
      VclApp.SetDriver(&*Driver);
    } else if (Unseen) {
      // Nobody could answer the question: what a killed host left is kept.
      Session.Model.AskAboutRecovery = nullptr;
    }
    ide::TProjectRead Read = ReadAhead.get();
    if (!ide::OpenStartupProject(Session.Model, Project, !Unseen, &Read) && (NamedProject || Unseen))
      return 2;
    // Then what a host that is gone left of files of no project, asked once
    // whichever project this host runs on.
    Session.Model.OfferLooseRecovery();
    // A recording names the packages it was made with; a replay loads them
    // unless the command line names others.
    if (Options.Packages.empty())
      for (const QString &Package : script::TScriptRecorder::RecordedPackages(ScriptText))
        Options.Packages.push_back(Package.toStdString());
    const bool NamedPackages = !Options.Packages.empty();
    if (!NamedPackages)
      Options.Packages.push_back(ide::DefaultPackagePath());
    std::optional<ide::TPackageWatch> Watch;
    if (Options.Watch)
      Watch.emplace(Session);
    for (const std::string &Package : Options.Packages) {
      std::string Message;
      const ide::TLoadOutcome Outcome =
          Watch ? Watch->Load(Package, Message) : Session.LoadPackage(Package, Message);
      if (Outcome == ide::TLoadOutcome::Loaded)
        continue;
      if (!EchoMessages)
        std::fprintf(stderr, "%s: %s\n", ide::ProgramName().c_str(), Message.c_str());
      if (Outcome == ide::TLoadOutcome::Failed && NamedPackages)
        return 2;
    }
    Session.Window->show();
    if (!Options.Record.empty()) {
      QString Error;
      if (!Session.Window->StartRecording(QString::fromStdString(Options.Record), Error,
                                          Options.RecordStream)) {
        std::fprintf(stderr, "%s: %s\n", ide::ProgramName().c_str(), Error.toLocal8Bit().constData());
        return 2;
      }
    }

    if (Options.Script.empty()) {
      Status = App.exec();
    } else {
      if (const ide::TProject *Opened = Session.Model.Project())
        Driver->SetFileFolder(QString::fromStdString(Opened->Folder));
      const auto Started = std::chrono::steady_clock::now();
      if (!Driver->Run()) {
        std::fprintf(stderr, "%s\n", Driver->Error().toLocal8Bit().constData());
        Status = 1;
        Outcome.Failed = true;
        Outcome.Line = Driver->FailedLine();
        Outcome.Message = Driver->FailureMessage().toStdString();
      }
      Outcome.Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - Started).count();
      VclApp.DestroyOwnedForms();
      VclApp.SetDriver(nullptr);
    }
    VclApp.DestroyOwnedForms();
    if (!Session.Api.Tracer.Flush()) {
      std::fprintf(stderr, "%s: %s: the trace file could not be written in full\n",
                   ide::ProgramName().c_str(), Options.Trace.c_str());
      Status = Status ? Status : 1;
    }
  }
  ide::ReportCrashesInPackages(nullptr);
  // The released shells go while the application objects still stand; what
  // stays in the ledger now is a leak, and the leak checker sees it as one.
  ide::TLedger::Instance().EmptyGraveyard();
  // Whatever a package still holds now, it leaked; a release past zero was a
  // fault of its own. A script run fails on either.
  const std::string Report = ide::TLedger::Instance().Report();
  if (!Report.empty()) {
    std::fprintf(stderr, "%s: interfaces at exit:\n%s", ide::ProgramName().c_str(), Report.c_str());
    if (!Options.Script.empty() && Status == 0)
      Status = 1;
  }
  if (!Options.Junit.empty()) {
    Outcome.Ledger = Report;
    std::string Error;
    if (!ide::WriteJunitReport(Options.Junit, Outcome, Error)) {
      std::fprintf(stderr, "%s: %s: cannot write the JUnit report: %s\n", ide::ProgramName().c_str(),
                   Options.Junit.c_str(), Error.c_str());
      Status = Status ? Status : 2;
    }
  }
  return ide::ExitWithoutTeardown(Status);
}
