// The script commands as one table: the README's table of them is the
// table's, and the host's fail command is the one the program adds.
#include "ide_failcommand.h"
#include "script_driver.h"

#include <gtest/gtest.h>

#include <QString>

#include <fstream>
#include <set>
#include <string>

namespace {

// Returns the table's rows, each ending in a newline, from the README one level above the examples
// directory. If the file can't be read or has no such header row, the result is empty, and the
// comparison with the generated table fails.
std::string ReadmeCommandTable() {
  std::ifstream In(std::string(OMBREX_EXAMPLES_DIR) + "/../README.md");
  std::string Line, Table;
  bool Inside = false;
  while (std::getline(In, Line)) {
    if (Line.rfind("| command | what it does |", 0) == 0)
      Inside = true;
    // The first line that doesn't start with a pipe ends the table, so other tables further down
    // the README are never picked up.
    if (Inside && Line.rfind("|", 0) != 0)
      break;
    if (Inside)
      Table += Line + "\n";
  }
  return Table;
}

TEST(ScriptCommands, TheReadmesTableIsTheCommandTable) {
  ide::TFaults Faults;
  script::TScriptDriver Driver("test", "");
  // The fail command is not among the built-in ones, so it has to be added before Commands() is
  // read, or its row would be missing from the generated table.
  Driver.AddCommand(ide::FailCommand(Faults));
  const std::string Made = script::CommandTableMarkdown(Driver.Commands()).toStdString();
  EXPECT_EQ(ReadmeCommandTable(), Made) << "the README's table of script commands, as it should read:\n"
                                        << Made;
}

TEST(ScriptCommands, EachVerbIsItsRowsAndNamesOneCommand) {
  const auto &Table = script::TScriptDriver::BuiltInCommands();
  // Count closes the enumeration, so it equals the number of rows. This is an ASSERT because the
  // loop below turns each row index into a TVerb, so the table must be in enumerator order.
  ASSERT_EQ(Table.size(), std::size_t(script::TVerb::Count));
  for (std::size_t I = 0; I < Table.size(); ++I) {
    EXPECT_EQ(script::TScriptDriver::Verb(script::TVerb(I)), Table[I].Verb);
    EXPECT_TRUE(Table[I].Syntax.startsWith(Table[I].Verb)) << Table[I].Verb.toStdString();
    // J starts after I, so each pair of rows is compared once and no row with itself.
    for (std::size_t J = I + 1; J < Table.size(); ++J)
      EXPECT_NE(Table[I].Verb, Table[J].Verb);
  }
}

TEST(ScriptCommands, FailSetsAndStopsAFaultAndRefusesWhatTheApiDoesNotHave) {
  struct TCase {
    const char *Script;
    const char *Error; // empty: the script plays
    // The operations still set to fail once the script has ended; empty when the script was
    // refused or switched its fault off again.
    std::set<std::string> Active;
  };
  // In the expected errors, "test" is the name given to the driver and 1 is the script line. An
  // operation with a space in its name is quoted so that it stays one argument.
  const TCase Cases[] = {
      {"fail GetMainMenu\n", "", {"GetMainMenu"}},
      {"fail module.Save\n", "", {"module.Save"}},
      {"fail GetMainMenu on\n", "", {"GetMainMenu"}},
      {"fail GetMainMenu\nfail GetMainMenu off\n", "", {}},
      {"fail NoSuchCall\n", "test:1: fail: no API operation NoSuchCall", {}},
      {"fail module.NoSuchCall\n", "test:1: fail: no API operation module.NoSuchCall", {}},
      {"fail \"resource file.FileName\"\n", "", {"resource file.FileName"}},
      {"fail reader.Save\n", "test:1: fail: no API operation reader.Save", {}},
      {"fail nothing.Save\n", "test:1: fail: no API operation nothing.Save", {}},
      {"fail\n", "test:1: fail takes an operation and, to stop it failing, off", {}},
      {"fail GetMainMenu maybe\n", "test:1: fail takes an operation and, to stop it failing, off", {}},
      {"fail GetMainMenu off now\n", "test:1: fail takes an operation and, to stop it failing, off", {}},
  };
  for (const TCase &C : Cases) {
    // Each case gets its own TFaults, so a fault set by one script can't show up in the next one's
    // Active().
    ide::TFaults Faults;
    script::TScriptDriver Driver("test", C.Script);
    Driver.AddCommand(ide::FailCommand(Faults));
    EXPECT_EQ(Driver.Run(), std::string(C.Error).empty()) << C.Script;
    EXPECT_EQ(Driver.Error().toStdString(), C.Error) << C.Script;
    EXPECT_EQ(Faults.Active(), C.Active) << C.Script;
  }
}

} // namespace
