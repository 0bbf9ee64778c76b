/*
 * Makes a new add-in project out of four texts: three templates with marked placeholders and the
 * example add-in's source, whose own names are turned into placeholders first. The texts are put
 * together in memory and paired with paths relative to the project's folder. Writing comes last:
 * the name and all target paths are checked before the folder is made, and the texts then go to
 * the file writer in one call. The command-line entry point wraps this with messages and an exit
 * status.
 */
#include "ide_addintemplate.h"

#include "ide_files.h"
#include "ide_install.h"
#include "ide_names.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>

namespace ide {

namespace {

// Goes through Filled, so the marks between @ signs are replaced here, while ${...} and $<...>
// hold no such mark and reach CMake as they stand. The raw string ends at the first closing
// parenthesis followed by a double quote, so the template cannot contain that pair.
const char *const CMakeText = R"(# The @NAME@ add-in for the IDE host, built against its installed SDK:
#   cmake -S . -B build -DCMAKE_PREFIX_PATH=/where/the/ide/is/installed
#   cmake --build build
#   ctest --test-dir build      # plays @NAME@.ombx with the installed IDE
cmake_minimum_required(VERSION 3.25)
project(@NAME@ LANGUAGES CXX)

set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)

# IdeHost::ota is the Open Tools API, IdeHost::vcl35 the class library,
# IdeHost::ide the IDE itself; the package finds Qt 6 Widgets too.
find_package(IdeHost @MAJOR@ CONFIG REQUIRED)

# A package is a library the IDE loads at run time and nothing links.
add_library(@NAME@ MODULE @NAME@.cpp)
target_link_libraries(@NAME@ PRIVATE IdeHost::ota IdeHost::vcl35)
# Only Register is the IDE's business.
set_target_properties(@NAME@ PROPERTIES CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
target_compile_options(@NAME@ PRIVATE -Wall -Wextra)

# The script plays a user of the add-in in the installed IDE, offscreen. It
# fails on an answer it does not expect and on an interface the add-in did
# not release. The IDE keeps its settings in the build tree, not in $HOME.
enable_testing()
add_test(NAME @NAME@.script
         COMMAND IdeHost::ide --package $<TARGET_FILE:@NAME@> --script ${CMAKE_CURRENT_SOURCE_DIR}/@NAME@.ombx)
set_tests_properties(@NAME@.script PROPERTIES ENVIRONMENT OMBREX_IDE_CONFIG=${CMAKE_CURRENT_BINARY_DIR}/ide-config)
)";

// The menu path and the expected box texts must agree with what the renamed example source shows:
// a caption or message changed there has to be changed here too, or the new project's own test
// fails.
const char *const ScriptText = R"(# Plays a user of the @NAME@ add-in in the IDE, on its example project:
#   ide --package build/lib@NAME@.so --script @NAME@.ombx [PROJECT]
# A run fails when a box says something else, and when the add-in leaves an
# interface unreleased (the IDE lists it at exit).
menu "Help|&@NAME@..."
expect-message "@NAME@" "Project: *Units: *"

# Fault injection: the IDE answers no module, and the add-in says so rather
# than calling through a null pointer.
fail GetModuleInterface
menu "Help|&@NAME@..."
expect-message "@NAME@" "No module for *"
fail GetModuleInterface off
)";

const char *const ReadmeText = R"(# @NAME@

An add-in for the IDE host: its menu item **Help > @NAME@...** says which project is open, how
many units it has and how many lines its main source has. Made by `ide --new-addin @NAME@`; change it at will.

| file | what |
|---|---|
| `CMakeLists.txt` | builds `lib@NAME@.so` against the installed SDK (the CMake package `IdeHost`) |
| `@NAME@.cpp` | the expert, its menu item and `Register` |
| `@NAME@.ombx` | a script that plays a user of the add-in in the IDE |

## Build, run, test

With the IDE installed in `PREFIX`:

```
cmake -S . -B build -DCMAKE_PREFIX_PATH=PREFIX
cmake --build build
PREFIX/bin/ide --package build/lib@NAME@.so                       # Help > @NAME@...
PREFIX/bin/ide --package build/lib@NAME@.so --script @NAME@.ombx   # plays the script, exit 0
ctest --test-dir build                                           # the same, as a test
```

The script chooses the menu item and checks what the box says, then makes `GetModuleInterface`
fail and checks that the add-in says so. A run fails, with the line and what was found, when a box
says something else, and when the add-in leaves an interface unreleased.

## Rules to keep

- Every interface an operation hands out is a new reference, yours to release once: hold it in an
  `ota::TRef` and it is. `ToolServices` is never released.
- `OTA_EXPORT_REGISTER` in front of `Register` exports it with the API version the IDE checks.
- The IDE takes no reference on a notifier: call `RemoveNotifier` before you delete it.
- Dialogs and message boxes go through `vcl::Application`, so that a script can play them.

Each operation's comment in the headers (`PREFIX/include/ombrex-ide/`) says what it answers when it
fails and what it hands out; the API reference made from them is
`PREFIX/share/doc/ombrex-ide-dev/html/index.html`, beside the chapters on writing an add-in, the
host's tools (trace, live interfaces, fault injection, recording) and the script language. `--trace
FILE` lists every call the add-in makes.
)";

// Replaces the marks one key after the other. With Name "Tally", @NAME@ becomes Tally and @UPPER@
// becomes TALLY. An identifier contains no @, so a filled-in name cannot form a new mark for a
// later key.
std::string Filled(std::string Text, const std::string &Name) {
  std::string Upper = Name;
  // The character is taken as unsigned because std::toupper is undefined for negative values other
  // than EOF.
  std::transform(Upper.begin(), Upper.end(), Upper.begin(),
                 [](unsigned char Char) { return char(std::toupper(Char)); });
  // Version "3.2.1" gives "3". Without a dot, find answers npos and substr keeps the whole text.
  const std::string Major = Version().substr(0, Version().find('.'));
  // The search goes on behind the inserted value, so a value is not searched again for the key it
  // replaced.
  for (const auto &[Key, Value] :
       {std::pair<std::string, std::string>{"@NAME@", Name}, {"@UPPER@", Upper}, {"@MAJOR@", Major}})
    for (std::size_t At = Text.find(Key); At != std::string::npos; At = Text.find(Key, At + Value.size()))
      Text.replace(At, Key.size(), Value);
  return Text;
}

// The example add-in's source with its names made Name's: "Hello" in its
// words, its class and its captions, "HELLO" in its identifier.
std::string Renamed(std::string Text, const std::string &Name) {
  // Placeholders go in rather than Name itself because the search resumes at the place of the
  // replacement: with a Name such as "HelloWorld" it would find "Hello" there again and loop
  // forever.
  for (std::size_t At = Text.find("HELLO"); At != std::string::npos; At = Text.find("HELLO", At))
    Text.replace(At, 5, "@UPPER@");
  // The search heeds case, so this pass and the one above do not touch each other's words, and a
  // lower-case "hello" stays. "HelloExpert" becomes "@NAME@Expert" and, for Tally, "TallyExpert".
  for (std::size_t At = Text.find("Hello"); At != std::string::npos; At = Text.find("Hello", At))
    Text.replace(At, 5, "@NAME@");
  return Filled(Text, Name);
}

} // namespace

std::vector<TTemplateFile> AddinTemplate(const std::string &Name) {
  // The names of the .cpp and .ombx files must stay as CMakeText spells them, since the build and
  // the test look for them under those names.
  return {{"CMakeLists.txt", Filled(CMakeText, Name)},
          {Name + ".cpp", Renamed(ExampleAddinSource, Name)},
          {Name + ".ombx", Filled(ScriptText, Name)},
          {"README.md", Filled(ReadmeText, Name)}};
}

bool WriteAddinTemplate(const std::string &Name, const std::string &Dir, std::string &Error) {
  namespace fs = std::filesystem;
  // Comes before a path is built, because Name becomes part of file names as well as of C++ and
  // CMake names.
  if (!IsIdentifier(Name)) {
    Error = "\"" + Name + "\" is not a name for an add-in: letters, digits and _, not starting with a digit";
    return false;
  }
  std::vector<TFileWrite> Writes;
  // Looks at all the paths before anything is created, so one file found in the way leaves the
  // folder as it was.
  for (TTemplateFile &File : AddinTemplate(Name)) {
    const std::string Path = (fs::path(Dir) / File.Path).string();
    if (Exists(Path)) {
      Error = Path + " is there already; nothing was written";
      return false;
    }
    // The text can be moved out because the loop runs over a temporary list that nobody reads
    // afterwards.
    Writes.push_back({Path, std::move(File.Text)});
  }
  // The error code is tested, not the return value: create_directories also answers false when the
  // folder exists already, which is fine here.
  std::error_code Failed;
  fs::create_directories(Dir, Failed);
  if (Failed) {
    Error = Dir + ": cannot make the folder: " + Failed.message();
    return false;
  }
  return WriteFilesWhole(Writes, Error);
}

int NewAddin(const std::string &Name, const std::string &Dir) {
  // "--new-addin Tally" alone writes into ./Tally.
  const std::string Folder = Dir.empty() ? Name : Dir;
  std::string Error;
  if (!WriteAddinTemplate(Name, Folder, Error)) {
    std::fprintf(stderr, "%s: --new-addin: %s\n", ProgramName().c_str(), Error.c_str());
    return 2;
  }
  std::printf("%s: wrote the add-in %s in %s:", ProgramName().c_str(), Name.c_str(), Folder.c_str());
  // Builds the list a second time just for the file names; the first one was used up inside
  // WriteAddinTemplate.
  for (const TTemplateFile &File : AddinTemplate(Name))
    std::printf(" %s", File.Path.c_str());
  // PREFIX is printed as it stands, for the user to replace. Folder fills the four places: the
  // source folder, the build folder twice, and the folder ctest runs in.
  std::printf("\nBuild it against this IDE's install and play its script (see its README.md):\n"
              "  cmake -S %s -B %s/build -DCMAKE_PREFIX_PATH=PREFIX && cmake --build %s/build\n"
              "  ctest --test-dir %s/build\n",
              Folder.c_str(), Folder.c_str(), Folder.c_str(), Folder.c_str());
  return 0;
}

} // namespace ide
