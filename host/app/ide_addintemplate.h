// ide --new-addin NAME [DIR]: a small add-in project to start from, built
// against the installed SDK and tested by a script the IDE plays.
#pragma once

#include <string>
#include <vector>

namespace ide {

// examples/addin/hello.cpp as it was when the host was built.
extern const char *const ExampleAddinSource;

// The files of the add-in project NAME, each a path relative to its folder
// and its text.
struct TTemplateFile {
  std::string Path;
  std::string Text;
};
std::vector<TTemplateFile> AddinTemplate(const std::string &Name);

// Writes the project NAME into Dir (made when missing), all of its files or
// none. False with Error when NAME is no C++ identifier, a file of the project
// is in Dir already (nothing is overwritten) or the files cannot be written.
bool WriteAddinTemplate(const std::string &Name, const std::string &Dir, std::string &Error);

// ide --new-addin NAME [DIR]: writes the project into DIR (default ./NAME),
// says what it wrote and how to build it on standard output, and answers
// the exit status: 0, or 2 with the reason on standard error.
int NewAddin(const std::string &Name, const std::string &Dir);

} // namespace ide
