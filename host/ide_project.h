// A project on disk: its main source names its units and resource file.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace ide {

struct TProjectUnit {
  std::string FileName; // full path of the unit's source
  std::string UnitName; // the source's base name
  std::string FormName; // empty for a unit without a form
};

class TProject {
public:
  // Path is a project folder or its main source. On failure Error says why.
  static std::optional<TProject> Load(const std::string &Path, std::string &Error);
  // The main source among a folder's .cpp files: the one that names units or a
  // resource file. Empty when there is none.
  static std::string FindMainSource(const std::string &Folder);

  std::string MainSource; // full path
  std::string Folder;
  std::string Name;         // "Project1"
  std::string ResourceFile; // full path, empty when USERES names none
  // The project's own module first (unit name only), then each USEFORM and
  // USEUNIT line in order.
  std::vector<TProjectUnit> Units;

  // Units with a form, in order.
  std::vector<const TProjectUnit *> Forms() const;
  // The form file beside a unit's source.
  static std::string FormFileOf(const TProjectUnit &Unit);
  static std::string HeaderFileOf(const TProjectUnit &Unit);
};

// Reads the USEFORM/USEUNIT/USERES lines of a main source's text.
struct TUseLine {
  enum TKind { Unit, Form, Res } Kind;
  std::string File;
  std::string FormName;
};
std::vector<TUseLine> ParseUseLines(const std::string &Text);

} // namespace ide
