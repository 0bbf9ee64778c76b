// A project on disk: its main source names its units and resource file.
#pragma once

#include "ide_files.h"

#include <optional>
#include <string>
#include <string_view>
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
  // Listing, when given, gets the entries of the project's folder, read once
  // for everything the opening looks for there.
  static std::optional<TProject> Load(const std::string &Path, std::string &Error,
                                      TFolderListing *Listing = nullptr);
  // The main source among a folder's .cpp files: the first by name that names
  // units or a resource file. Empty when there is none. Text, when given, gets
  // the main source's bytes; Unreadable, when given, why the first file that
  // could not be looked at could not (empty when every one could).
  static std::string FindMainSource(const std::string &Folder);
  static std::string FindMainSource(const std::string &Folder, const TFolderListing &Listing,
                                    std::string *Text = nullptr, std::string *Unreadable = nullptr);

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
  // Whether File is that name, without making it.
  static bool IsFormFileOf(const TProjectUnit &Unit, std::string_view File);
  static bool IsHeaderFileOf(const TProjectUnit &Unit, std::string_view File);
};

// Whether a file is a source, header or form file of one of a project's units,
// answered without making their names: the units are indexed on the first
// question that needs it, then each answer is a look-up. It reads the units as
// they were then: ask a new one after the units change.
class TUnitFiles {
public:
  explicit TUnitFiles(const TProject &Project) : FProject(Project) {}
  bool Has(std::string_view File);

private:
  const TProject &FProject;
  bool FIndexed = false;
  std::vector<std::string_view> FSources; // sorted
  std::vector<std::string_view> FStems;   // each source without its extension, sorted
};

// What opening a project reads from disk, apart from the model: a pure read,
// so that it can be done ahead on another thread while the host starts.
struct TProjectRead {
  std::string Path; // as given to TProject::Load
  std::optional<TProject> Project;
  std::string Error;
  TFolderListing Listing; // the project's folder
};
TProjectRead ReadProject(const std::string &Path);

// Reads the USEFORM/USEUNIT/USERES lines of a main source's text.
struct TUseLine {
  enum TKind { Unit, Form, Res } Kind;
  std::string File;
  std::string FormName;
};
std::vector<TUseLine> ParseUseLines(const std::string &Text);

} // namespace ide
