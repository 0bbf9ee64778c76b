// Edits of the project's main source: adding and removing units, the main form.
#include "ide_model.h"

#include "ide_files.h"
#include "ide_names.h"

#include <algorithm>
#include <filesystem>

namespace ide {

namespace fs = std::filesystem;

// Needs an open project. The disk is written first, and a failed write returns before the open
// buffer or FProject is touched. A unit reference taken from FProject before this call should not
// be used after it, since the project may be replaced.
bool TIdeModel::WriteMainSource(const std::string &Text, std::string &Error) {
  TBuffer *Main = FindBuffer(FProject->MainSource);
  if (Main && Main->Modified) {
    Error = FileOnly(FProject->MainSource) + " has unsaved changes; save it first";
    return false;
  }
  std::vector<TDiskStamp> Stamps;
  if (!WriteFilesWhole({{FProject->MainSource, Text}}, Error, nullptr, &Stamps))
    return false;
  if (Main) {
    NoteWritten({Main}, Stamps);
    // A step of its own, so a redo cannot bring back a main source that is
    // no longer on disk.
    TOwnEdit Own(*this);
    Main->Doc.ReplaceAll(Text);
    // The buffer now holds the very text that was written, so it has nothing left to save.
    Main->Modified = false;
  }
  std::string LoadError;
  // If the new text does not load, the old project stays and the result is still true, because the
  // write itself worked. AddToProject therefore looks at the units again afterwards.
  if (auto Reloaded = TProject::Load(FProject->MainSource, LoadError))
    FProject = std::move(Reloaded);
  emit ProjectChanged();
  emit BuffersChanged();
  return true;
}

// Rebuilds Text line by line, passing the lines that name Path through Edit and copying the others
// as they are. Path must be in the form CleanPath gives, or nothing matches. If several lines name
// the file, each is edited and Found is set once for all.
std::string
TIdeModel::EditUseLine(const std::string &Text, const std::string &Path, bool &Found,
                       const std::function<std::string(std::string, const TUseLine &)> &Edit) const {
  std::string Out;
  Found = false;
  std::size_t Start = 0;
  while (Start < Text.size()) {
    std::size_t End = Text.find('\n', Start);
    // The line keeps its line break, so an Edit that returns an empty string removes the whole
    // line and leaves no blank one. A last line without a break runs to the end of the text.
    End = End == std::string::npos ? Text.size() : End + 1;
    std::string Line = Text.substr(Start, End - Start);
    Start = End;
    const auto Uses = ParseUseLines(Line);
    // Resource lines do not count as units, even when their file is the one asked for.
    const bool Its = !Uses.empty() && Uses[0].Kind != TUseLine::Res &&
                     CleanPath((fs::path(FProject->Folder) / Uses[0].File).string()) == Path;
    Found |= Its;
    Out += Its ? Edit(std::move(Line), Uses[0]) : Line;
  }
  return Out;
}

bool TIdeModel::AddToProject(const std::string &FileName, const std::string &FormName) {
  if (!FProject) {
    Message("Add to Project: no project is open");
    return false;
  }
  const std::string Path = Resolve(FileName);
  for (const TProjectUnit &Unit : FProject->Units)
    if (Unit.FileName == Path) {
      Message("Add to Project: " + FileOnly(Path) + " is in the project already");
      return false;
    }
  std::string Text, Error;
  if (!ReadWholeFile(FProject->MainSource, Text, Error)) {
    Message("Add to Project: " + Error);
    return false;
  }
  // Worked out from the two paths alone, without looking at the disk: /p/sub/Unit1.cpp in a
  // project folder /p becomes sub/Unit1.cpp.
  std::string Rel = fs::path(Path).lexically_relative(FProject->Folder).string();
  const std::string Line =
      FormName.empty() ? "USEUNIT(\"" + Rel + "\");" : "USEFORM(\"" + Rel + "\", " + FormName + ");";
  const std::string Eol = Text.find("\r\n") != std::string::npos ? "\r\n" : "\n";
  // After the last USE line, so the units stay in the order they were added.
  std::size_t At = std::string::npos;
  // Only a USE at the very start of a line counts, so the word inside a comment or further along a
  // line does not move the insertion place.
  for (std::size_t Pos = 0; (Pos = Text.find("USE", Pos)) != std::string::npos; ++Pos)
    if (Pos == 0 || Text[Pos - 1] == '\n')
      At = Pos;
  // With no USE line at all, the new one goes at the top of the file.
  std::size_t Insert = 0;
  if (At != std::string::npos) {
    Insert = Text.find('\n', At);
    Insert = Insert == std::string::npos ? Text.size() : Insert + 1;
  }
  Text.insert(Insert, Line + Eol);
  if (!WriteMainSource(Text, Error)) {
    Message("Add to Project: " + Error);
    return false;
  }
  // The main source is already on disk here. This checks that the reloaded project really lists
  // the unit, and listeners are told of the addition only if it does.
  if (std::none_of(FProject->Units.begin(), FProject->Units.end(),
                   [&Path](const TProjectUnit &Unit) { return Unit.FileName == Path; })) {
    Message("Add to Project: the main source does not read back with " + Rel + " in it");
    return false;
  }
  FileNotify(ota::fnAddedToProject, Path);
  return true;
}

// Takes out the file's USE line from the main source and leaves the file itself where it is. The
// main source is refused first, as the lines being edited are its own.
bool TIdeModel::RemoveFromProject(const std::string &FileName) {
  if (!FProject) {
    Message("Remove from Project: no project is open");
    return false;
  }
  const std::string Path = Resolve(FileName);
  if (Path == FProject->MainSource) {
    Message("Remove from Project: the main source cannot be removed");
    return false;
  }
  std::string Text, Error;
  if (!ReadWholeFile(FProject->MainSource, Text, Error)) {
    Message("Remove from Project: " + Error);
    return false;
  }
  const std::string Rel = fs::path(Path).lexically_relative(FProject->Folder).string();
  bool Found = false;
  const std::string Out =
      EditUseLine(Text, Path, Found, [](const std::string &, const TUseLine &) { return std::string(); });
  // Nothing has been written yet, so a file that is not in the project leaves the main source as
  // it was.
  if (!Found) {
    Message("Remove from Project: " + Rel + " is not in the project");
    return false;
  }
  if (!WriteMainSource(Out, Error)) {
    Message("Remove from Project: " + Error);
    return false;
  }
  FileNotify(ota::fnRemovedFromProject, Path);
  return true;
}

bool TIdeModel::MakeMainForm(const std::string &FormName) {
  // The main form is the one the application creates first.
  std::string Text, Error;
  if (!ReadWholeFile(FProject->MainSource, Text, Error)) {
    Message("cmMainForm: " + Error);
    return false;
  }
  // For Form2 this gives Application->CreateForm(__classid(TForm2), &Form2); so the class has to
  // be the form's name with a T in front.
  const std::string Create = "Application->CreateForm(__classid(T" + FormName + "), &" + FormName + ");";
  std::size_t At = Text.find("Application->CreateForm(");
  if (At == std::string::npos) {
    // With no form created yet, the call goes on the line after Initialize. Without that line
    // either there is no known place for it, and the file is left alone.
    const std::size_t Init = Text.find("Application->Initialize();");
    if (Init == std::string::npos) {
      Message("cmMainForm: the main source creates no forms; " + FormName + " was not made the main form");
      return false;
    }
    At = Text.find('\n', Init);
    At = At == std::string::npos ? Text.size() : At + 1;
  } else {
    // Back to the start of the line with the first CreateForm, so the new call comes in before it
    // as a whole line.
    At = Text.rfind('\n', At);
    At = At == std::string::npos ? 0 : At + 1;
  }
  // Indent as the line it goes before.
  std::size_t Indent = At;
  while (Indent < Text.size() && (Text[Indent] == ' ' || Text[Indent] == '\t'))
    ++Indent;
  const std::string Eol = Text.find("\r\n") != std::string::npos ? "\r\n" : "\n";
  // The spaces and tabs between At and Indent are copied in front of the call, and the line that
  // was there keeps its own.
  Text.insert(At, Text.substr(At, Indent - At) + Create + Eol);
  if (!WriteMainSource(Text, Error)) {
    Message("cmMainForm: " + Error);
    return false;
  }
  return true;
}

} // namespace ide
