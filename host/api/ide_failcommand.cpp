/*
 * Builds the script command that turns the failing of one API operation on or off in Faults. Run
 * holds Faults by reference, so Faults must outlive the command and its copies.
 */
#include "ide_failcommand.h"

#include <string>

namespace ide {

script::TScriptCommand FailCommand(TFaults &Faults) {
  return {
      .Verb = "fail",
      .Syntax = "fail OPERATION [off]",
      .Takes = "an operation and, to stop it failing, off",
      .MinArgs = 1,
      .MaxArgs = 2,
      .Does = "make an API operation (`GetMainMenu`, or `module.Save` for one interface only) answer false, "
              "zero or no interface, or stop that",
      .Place = script::TCommandPlace::Driver,
      .Run = [&Faults](script::TScriptDriver &, QWidget *, const script::TArgs &Args) -> QString {
        if (Args.size() == 3 && Args[2] != "off" && Args[2] != "on")
          return "fail takes an operation and, to stop it failing, off";
        const std::string Op = Args[1].toStdString();
        if (!TFaults::IsOperation(Op))
          return "fail: no API operation " + Args[1];
        // The verb counts in Args, so "fail GetMainMenu" has size 2 and switches the failure on.
        Faults.Set(Op, Args.size() == 2 || Args[2] == "on");
        return {};
      },
  };
}

} // namespace ide
