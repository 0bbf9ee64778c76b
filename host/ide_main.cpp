// ide [--script FILE] [--package FILE]... [PROJECT]
#include "ide_session.h"

#include "vcl_application.h"
#include "vcl_script.h"

#include <QApplication>
#include <QFile>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct TOptions {
  std::string Script;
  std::vector<std::string> Packages;
  std::string Project;
  bool Ok = true;
};

void Usage() { std::fprintf(stderr, "usage: ide [--script FILE] [--package FILE]... [PROJECT]\n"); }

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
  QApplication App(Argc, Argv);
  vcl::TApplication VclApp;

  QString ScriptText;
  if (!Options.Script.empty()) {
    QFile F(QString::fromStdString(Options.Script));
    if (!F.open(QIODevice::ReadOnly)) {
      std::fprintf(stderr, "ide: %s: cannot read the script: %s\n", Options.Script.c_str(),
                   F.errorString().toLocal8Bit().constData());
      return 2;
    }
    ScriptText = QString::fromUtf8(F.readAll());
  }

  int Status = 0;
  {
    ide::TIdeSession Session;
    if (!Options.Script.empty())
      QObject::connect(&Session.Model, &ide::TIdeModel::MessageAdded,
                       [](const QString &Line) { std::fprintf(stderr, "ide: %s\n", Line.toLocal8Bit().constData()); });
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

    if (Options.Script.empty()) {
      Status = App.exec();
    } else {
      vcl::TScriptDriver Driver(QString::fromStdString(Options.Script), ScriptText);
      Driver.SetMainWindow(Session.Window.get());
      VclApp.SetDriver(&Driver);
      if (!Driver.Run()) {
        std::fprintf(stderr, "%s\n", Driver.Error().toLocal8Bit().constData());
        Status = 1;
      }
      VclApp.DestroyOwnedForms();
      VclApp.SetDriver(nullptr);
    }
  }
  return Status;
}
