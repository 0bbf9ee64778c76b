/*
 * Turns the program's arguments into options in two passes. The first takes out the options that
 * belong to Qt and keeps them for the application object; what remains goes to Qt's command-line
 * parser, which knows the host's own options. Then the combinations that make no sense are
 * refused, and the values are copied into the result last of all. An early return leaves the
 * result without options, which tells the caller to leave with the status it holds: 2 after an
 * error line, 0 after help or version.
 */
#include "ide_cmdline.h"

#include "ide_install.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <iterator>

namespace ide {

namespace {

std::vector<std::string> ToStd(const QStringList &Values) {
  std::vector<std::string> Out;
  for (const QString &Value : Values)
    Out.push_back(Value.toStdString());
  return Out;
}

// Qt's "Missing value after '--script'." as a clause of our one line.
std::string Sentence(QString Text) {
  // Fail puts a parenthesis behind the reason, so the full stop goes and the first letter becomes
  // small.
  if (Text.endsWith('.'))
    Text.chop(1);
  if (!Text.isEmpty())
    Text[0] = Text[0].toLower();
  return Text.toStdString();
}

// The options every Qt program takes, which the application object reads.
// Those of the first list take a value, the next argument.
const char *const QtOptionsWithValue[] = {"platform",      "platformpluginpath",
                                          "platformtheme", "plugin",
                                          "qmljsdebugger", "qwindowgeometry",
                                          "qwindowicon",   "qwindowtitle",
                                          "session",       "style",
                                          "stylesheet",    "display",
                                          "geometry",      "title"};
// Flags stand alone. One written with a value, such as -reverse=1, is not taken for Qt's and goes
// on to the parser below.
const char *const QtFlags[] = {"reverse", "widgetcount", "nograb", "dograb", "sync"};

// N is deduced from the array, so a name added to a list is searched without a count to keep in
// step. Names must match in full and in case.
template <std::size_t N> bool Among(const QString &Name, const char *const (&Names)[N]) {
  return std::any_of(std::begin(Names), std::end(Names),
                     [&Name](const char *Known) { return Name == Known; });
}

// Answers the status as well as printing, so that a caller reports and sets ExitStatus in one
// statement. A reason reads like "ide: unknown option --foo (ide --help lists the options)".
int Fail(const std::string &Reason) {
  const std::string Name = ProgramName();
  std::fprintf(stderr, "%s: %s (%s --help lists the options)\n", Name.c_str(), Reason.c_str(), Name.c_str());
  return 2;
}

} // namespace

TParsedCommandLine ParseCommandLine(int Argc, char **Argv) {
  // Qt's options are taken apart first, as the application object takes them
  // (one dash or two): our parser would read -platform as -p -l -a ...
  SetProgramName(Argc > 0 ? Argv[0] : nullptr);
  // Options is filled on the side and moved into Result at the very end; until then Result.Options
  // is empty, and each early return relies on that.
  TParsedCommandLine Result;
  TCommandLine Options;
  QStringList Args;
  for (int I = 0; I < Argc; ++I) {
    const QString Arg = QString::fromLocal8Bit(Argv[I]);
    // The program's name stays first because the parser skips the first entry of its list. After a
    // "--" nothing is an option any more, so the rest passes through untouched, even "-style".
    if (I == 0 || !Arg.startsWith('-') || Arg == "--" || Args.contains("--")) {
      Args << Arg;
      continue;
    }
    // "--style=fusion" gives Bare "style=fusion" and Name "style"; "-style" gives "style" for
    // both.
    const QString Bare = Arg.mid(Arg.startsWith("--") ? 2 : 1);
    const QString Name = Bare.section('=', 0, 0);
    if (Among(Name, QtFlags) && !Bare.contains('=')) {
      Options.QtArguments.push_back(Argv[I]);
      continue;
    }
    // Qt reads a value after '=' for the style options only.
    if (!Among(Name, QtOptionsWithValue) || (Bare.contains('=') && Name != "style" && Name != "stylesheet")) {
      Args << Arg;
      continue;
    }
    // Takes all that follows the first '=', further '=' signs included: "stylesheet=a=b" gives
    // "a=b". Without an '=' it is empty and is replaced below.
    QString Value = Bare.section('=', 1);
    Options.QtArguments.push_back(Argv[I]);
    if (!Bare.contains('=')) {
      if (I + 1 == Argc) {
        Result.ExitStatus = Fail("missing value after '" + Arg.toStdString() + "'");
        return Result;
      }
      Value = QString::fromLocal8Bit(Argv[++I]);
      Options.QtArguments.push_back(Argv[I]);
    }
    // Overwritten by each further -platform, so the last one given counts.
    if (Name == "platform")
      Options.Platform = Value.toStdString();
    if (Name == "display")
      Options.DisplayGiven = true;
  }

  QCommandLineParser Parser;
  // Qt's parser wraps the options' descriptions but not this one.
  Parser.setApplicationDescription("An IDE host for design-time packages: it loads add-ins and implements\n"
                                   "the Open Tools API over a project folder on disk.");
  // Not addHelpOption: its --help-all lists Qt's own options, which are taken
  // apart before this parser sees the command line.
  const QCommandLineOption Help(QStringList{"h", "help"}, "Show this help and exit.");
  const QCommandLineOption Version(QStringList{"v", "version"}, "Show the version and exit.");
  Parser.addOption(Help);
  Parser.addOption(Version);
  const QCommandLineOption Script(
      "script", "Run offscreen, playing a user from FILE; exit 0 when it runs to its end.", "FILE");
  const QCommandLineOption Package(
      "package", "Load the package FILE instead of the bundled add-in (repeatable).", "FILE");
  const QCommandLineOption Record("record", "Write what the user does, as a script, to FILE.", "FILE");
  const QCommandLineOption RecordStream(
      "record-stream", "Record as --record does, as a stream to FILE: a pipe, or - for standard output.",
      "FILE");
  const QCommandLineOption Watch("watch",
                                 "With --package: load each package again whenever its file is rebuilt.");
  const QCommandLineOption Trace("trace", "Write every call a package makes into the API to FILE.", "FILE");
  const QCommandLineOption Junit(
      "junit", "With --script, also write the run's outcome as a JUnit XML report to FILE.", "FILE");
  const QCommandLineOption NewAddin(
      "new-addin", "Write a small add-in project NAME into the folder PROJECT (default: ./NAME) and exit.",
      "NAME");
  Parser.addOption(Script);
  Parser.addOption(Junit);
  Parser.addOption(Record);
  Parser.addOption(RecordStream);
  Parser.addOption(Package);
  Parser.addOption(Trace);
  Parser.addOption(Watch);
  Parser.addOption(NewAddin);
  Parser.addPositionalArgument(
      "PROJECT", "A project folder or its main source (default: the example project).", "[PROJECT]");

  // parse reports a failure and returns, where process would print its own message and end the
  // program, past Fail and its status.
  if (!Parser.parse(Args)) {
    // The names come without dashes, so they are put back by length: "x" is shown as -x, "foo" as
    // --foo.
    const QStringList Unknown = Parser.unknownOptionNames();
    if (!Unknown.isEmpty())
      Result.ExitStatus = Fail("unknown option " + std::string(Unknown.first().size() == 1 ? "-" : "--") +
                               Unknown.first().toStdString());
    else
      Result.ExitStatus = Fail(Sentence(Parser.errorText()));
    return Result;
  }
  // Stands before the checks of combinations, so --help answers even beside options that exclude
  // each other. An unknown option has been refused by then.
  if (Parser.isSet(Help) || Parser.isSet(Version)) {
    // The help text names the program from the application object's arguments;
    // a core application needs no display.
    QCoreApplication::setApplicationName(QString::fromStdString(ProgramName()));
    // Qualified because the local option named Version hides the function.
    QCoreApplication::setApplicationVersion(QString::fromStdString(ide::Version()));
    QCoreApplication Core(Argc, Argv);
    const QString QtOptions = "\nQt's own options are taken as every Qt program takes them: -platform NAME,\n"
                              "-style NAME, -display DISPLAY, -reverse, -qwindowgeometry WxH+X+Y, ...\n"
                              "Without a display, play a script (--script FILE), or run offscreen\n"
                              "(-platform offscreen) or under xvfb-run.\n";
    // With both options given, help wins.
    const QString Text = Parser.isSet(Help) ? Parser.helpText() + QtOptions
                                            : Core.applicationName() + " " + Core.applicationVersion() + "\n";
    std::fputs(Text.toLocal8Bit().constData(), stdout);
    return Result;
  }
  const QStringList Positional = Parser.positionalArguments();
  if (Positional.size() > 1) {
    Result.ExitStatus = Fail("more than one project given (" + Positional[1].toStdString() + ")");
    return Result;
  }
  // Both would land in the one field Options.Record, so just one of them can be meant.
  if (Parser.isSet(Record) && Parser.isSet(RecordStream)) {
    Result.ExitStatus = Fail("--record and --record-stream exclude each other");
    return Result;
  }
  if (Parser.isSet(Script) && (Parser.isSet(Record) || Parser.isSet(RecordStream))) {
    // A script plays no person whose doing could be recorded.
    Result.ExitStatus = Fail("--script and --record exclude each other");
    return Result;
  }
  if (Parser.isSet(Junit) && !Parser.isSet(Script)) {
    Result.ExitStatus = Fail("--junit reports a script run; give --script too");
    return Result;
  }
  if (Parser.isSet(Watch) && !Parser.isSet(Package)) {
    Result.ExitStatus = Fail("--watch reloads the packages named with --package; give one");
    return Result;
  }
  if (Parser.isSet(NewAddin)) {
    for (const QCommandLineOption *Other : {&Script, &Junit, &Record, &Package, &Trace})
      if (Parser.isSet(*Other)) {
        Result.ExitStatus = Fail("--new-addin writes a project and runs nothing; it takes no --" +
                                 Other->names().first().toStdString());
        return Result;
      }
  }
  // value answers an empty text for an option not given, and the caller takes an empty field as
  // not asked for. Of a repeated option the last value counts; packages alone are read as a list.
  Options.NewAddin = Parser.value(NewAddin).toStdString();
  Options.Junit = Parser.value(Junit).toStdString();
  Options.Script = Parser.value(Script).toStdString();
  Options.RecordStream = Parser.isSet(RecordStream);
  // One field serves both ways of recording, and the flag tells them apart: "--record-stream -"
  // gives Record "-" with RecordStream true.
  Options.Record = Parser.value(Options.RecordStream ? RecordStream : Record).toStdString();
  Options.Trace = Parser.value(Trace).toStdString();
  Options.Packages = ToStd(Parser.values(Package));
  Options.Watch = Parser.isSet(Watch);
  // With --new-addin this is the folder to write into: "--new-addin Tally work" gives NewAddin
  // "Tally" and Project "work".
  if (!Positional.isEmpty())
    Options.Project = Positional.first().toStdString();
  Result.Options = std::move(Options);
  return Result;
}

} // namespace ide
