#include "ide_cmdline.h"

#include "ide_install.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

namespace ide {

namespace {

std::vector<std::string> ToStd(const QStringList &Values) {
  std::vector<std::string> Out;
  for (const QString &V : Values)
    Out.push_back(V.toStdString());
  return Out;
}

// Qt's "Missing value after '--script'." as a clause of our one line.
std::string Sentence(QString Text) {
  if (Text.endsWith('.'))
    Text.chop(1);
  if (!Text.isEmpty())
    Text[0] = Text[0].toLower();
  return Text.toStdString();
}

int Fail(const std::string &Reason) {
  std::fprintf(stderr, "ide: %s (ide --help lists the options)\n", Reason.c_str());
  return 2;
}

} // namespace

TParsedCommandLine ParseCommandLine(int Argc, char **Argv) {
  QStringList Args;
  for (int I = 0; I < Argc; ++I)
    Args << QString::fromLocal8Bit(Argv[I]);

  QCommandLineParser Parser;
  Parser.setApplicationDescription(
      "An IDE host for design-time packages: it loads add-ins and implements the "
      "Open Tools API over a project folder on disk.");
  // Not addHelpOption: its --help-all lists Qt's own options, which this
  // command line, read before Qt starts, does not take.
  const QCommandLineOption Help(QStringList{"h", "help"}, "Show this help and exit.");
  const QCommandLineOption Version(QStringList{"v", "version"}, "Show the version and exit.");
  Parser.addOption(Help);
  Parser.addOption(Version);
  const QCommandLineOption Script(
      "script", "Run offscreen, playing a user from FILE; exit 0 when it runs to its end.", "FILE");
  const QCommandLineOption Package(
      "package", "Load the package FILE instead of the bundled add-in (repeatable).", "FILE");
  const QCommandLineOption Record("record", "Write what the user does, as a script, to FILE.", "FILE");
  const QCommandLineOption Trace("trace", "Write every call a package makes into the API to FILE.", "FILE");
  Parser.addOption(Script);
  Parser.addOption(Record);
  Parser.addOption(Package);
  Parser.addOption(Trace);
  Parser.addPositionalArgument(
      "PROJECT", "A project folder or its main source (default: the example project).", "[PROJECT]");

  TParsedCommandLine Result;
  if (!Parser.parse(Args)) {
    const QStringList Unknown = Parser.unknownOptionNames();
    if (!Unknown.isEmpty())
      Result.ExitStatus = Fail("unknown option " + std::string(Unknown.first().size() == 1 ? "-" : "--") +
                               Unknown.first().toStdString());
    else
      Result.ExitStatus = Fail(Sentence(Parser.errorText()));
    return Result;
  }
  if (Parser.isSet(Help) || Parser.isSet(Version)) {
    // The help text names the program from the application object's arguments;
    // a core application needs no display.
    QCoreApplication::setApplicationName("ide");
    QCoreApplication::setApplicationVersion(QString::fromStdString(ide::Version()));
    QCoreApplication Core(Argc, Argv);
    const QString Text = Parser.isSet(Help) ? Parser.helpText() : "ide " + Core.applicationVersion() + "\n";
    std::fputs(Text.toLocal8Bit().constData(), stdout);
    return Result;
  }
  const QStringList Positional = Parser.positionalArguments();
  if (Positional.size() > 1) {
    Result.ExitStatus = Fail("more than one project given (" + Positional[1].toStdString() + ")");
    return Result;
  }
  if (Parser.isSet(Script) && Parser.isSet(Record)) {
    // A script plays no person whose doing could be recorded.
    Result.ExitStatus = Fail("--script and --record exclude each other");
    return Result;
  }
  TCommandLine Options;
  Options.Script = Parser.value(Script).toStdString();
  Options.Record = Parser.value(Record).toStdString();
  Options.Trace = Parser.value(Trace).toStdString();
  Options.Packages = ToStd(Parser.values(Package));
  if (!Positional.isEmpty())
    Options.Project = Positional.first().toStdString();
  Result.Options = std::move(Options);
  return Result;
}

} // namespace ide
