// The host's command line:
// ide [--script FILE [--junit REPORT] | --record FILE] [--package FILE]... [--trace FILE] [PROJECT],
// or ide --new-addin NAME [DIR].
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace ide {

struct TCommandLine {
  // Qt's own options (-platform NAME, -style NAME, -reverse, ...), as given,
  // after the program's name: what the application object is made with.
  std::vector<std::string> QtArguments;
  // The value of -platform, when given.
  std::string Platform;
  // True when -display names an X display.
  bool DisplayGiven = false;
  std::string Script;
  std::string Junit;
  // The add-in project to write; the folder is Project's place.
  std::string NewAddin;
  std::string Record;
  // The recording goes to Record as a stream (a pipe, "-" for standard output).
  bool RecordStream = false;
  std::string Trace;
  std::vector<std::string> Packages;
  // Load the packages named from copies, and again whenever a file is rebuilt.
  bool Watch = false;
  std::string Project;
};

// Either the options to run with, or the status to leave with at once: --help
// and --version print to standard output and answer 0, a wrong command line
// prints one line to standard error and answers 2.
struct TParsedCommandLine {
  std::optional<TCommandLine> Options;
  int ExitStatus = 0;
};

// Needs no application object and no display.
TParsedCommandLine ParseCommandLine(int Argc, char **Argv);

} // namespace ide
