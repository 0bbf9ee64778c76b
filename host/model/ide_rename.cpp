// Renaming a unit: its files move together and the main source follows.
#include "ide_model.h"

#include "ide_files.h"
#include "ide_names.h"

#include <cctype>
#include <filesystem>
#include <utility>

namespace ide {

namespace fs = std::filesystem;

namespace {

bool IsWordByte(char Char) { return std::isalnum(static_cast<unsigned char>(Char)) || Char == '_'; }

// Old becomes New where it stands as a whole: not inside a longer word
// (a guard UnitH, never UnitHeight).
void ReplaceWhole(std::string &Text, const std::string &Old, const std::string &New) {
  std::string Out;
  std::size_t From = 0;
  for (std::size_t At; (At = Text.find(Old, From)) != std::string::npos; From = At + Old.size()) {
    const bool Starts = At == 0 || !IsWordByte(Text[At - 1]) || !IsWordByte(Old.front());
    const std::size_t After = At + Old.size();
    const bool Ends = After == Text.size() || !IsWordByte(Text[After]) || !IsWordByte(Old.back());
    Out.append(Text, From, At - From).append(Starts && Ends ? New : Old);
  }
  Text = Out.append(Text, From);
}

} // namespace

bool TIdeModel::RenameModule(TModule &Module, const std::string &NewName) {
  if (NewName.empty()) {
    Message("Rename: no new name given");
    return false;
  }
  if (IsProjectModule(Module)) {
    Message("Rename: the project's own module keeps its name");
    return false;
  }
  const fs::path Old(Module.FileName);
  // A unit is renamed where it stands; it does not move to another folder.
  if (fs::path(NewName).has_parent_path()) {
    Message("Rename: " + NewName + " names a folder; give the unit's new name only");
    return false;
  }
  fs::path New = Old.parent_path() / NewName;
  if (!New.has_extension())
    New += ".cpp";
  New = New.lexically_normal();
  const std::string NewStem = New.stem().string(), OldStem = Old.stem().string();
  if (!IsIdentifier(NewStem) || New.extension() != Old.extension()) {
    Message("Rename: " + NewName + " is not a unit name (letters, digits and _, and the same extension)");
    return false;
  }
  if (New == Old) {
    Message("Rename: " + Old.filename().string() + " has that name already");
    return false;
  }
  // The unit's files move together: source, header and form.
  struct TMove {
    std::string From, To, Text;
  };
  std::vector<TMove> Moves;
  for (const char *Ext : {".cpp", ".h", ".dfm"}) {
    const std::string From = fs::path(Old).replace_extension(Ext).string();
    const std::string To = fs::path(New).replace_extension(Ext).string();
    if (!Exists(From) && !FindBuffer(From))
      continue;
    if (Exists(To)) {
      Message("Rename: " + fs::path(To).filename().string() + " exists already");
      return false;
    }
    std::string Text, Error;
    if (const TBuffer *Buffer = FindBuffer(From))
      Text = Buffer->Text();
    else if (!ReadWholeFile(From, Text, Error)) {
      Message("Rename: " + Error);
      return false;
    }
    // The unit's own references to its name follow it: the include of its
    // header and its header's guard, as whole words only.
    ReplaceWhole(Text, "\"" + OldStem + ".h\"", "\"" + NewStem + ".h\"");
    ReplaceWhole(Text, OldStem + "H", NewStem + "H");
    Moves.push_back({From, To, std::move(Text)});
  }
  std::vector<TFileWrite> Writes;
  for (const TMove &Mv : Moves)
    Writes.push_back({Mv.To, Mv.Text});
  std::string Error;
  if (!WriteFilesWhole(Writes, Error)) {
    Message("Rename: nothing renamed: " + Error);
    return false;
  }
  const bool InProject = UnitOf(Module) != nullptr;
  if (InProject) {
    std::string Main;
    bool Ok = ReadWholeFile(FProject->MainSource, Main, Error);
    const std::string OldRel = Old.lexically_relative(FProject->Folder).string();
    const std::string NewRel = New.lexically_relative(FProject->Folder).string();
    // The unit's own use line, and nothing else that names it (a comment).
    bool Found = false;
    if (Ok)
      Main = EditUseLine(Main, Old.string(), Found, [&](std::string Line, const TUseLine &Use) {
        if (const std::size_t At = Line.find("\"" + Use.File + "\""); At != std::string::npos)
          Line.replace(At, Use.File.size() + 2, "\"" + NewRel + "\"");
        return Line;
      });
    if (!Ok || !Found || !WriteMainSource(Main, Error)) {
      // The old files are still there; take the new ones back.
      std::string Left;
      for (const TMove &Mv : Moves) {
        std::error_code EC;
        if (!fs::remove(Mv.To, EC) && EC)
          Left += " " + Mv.To;
      }
      if (!Left.empty())
        Message("Rename: could not take back the new files:" + Left);
      Message("Rename: nothing renamed: " +
              (Error.empty() ? "the main source does not name " + OldRel : Error));
      return false;
    }
  }
  for (const TMove &Mv : Moves) {
    std::error_code EC;
    fs::remove(Mv.From, EC);
    if (TBuffer *Buffer = FindBuffer(Mv.From)) {
      Buffer->FileName = Mv.To;
      Buffer->RealPath = ResolvedPath(Mv.To);
      Buffer->Disk = StampOf(Buffer->RealPath);
      TOwnEdit Own(*this);
      Buffer->Doc.ReplaceAll(Mv.Text);
      Buffer->Modified = false;
    }
    if (FShownForm == Mv.From)
      FShownForm = Mv.To;
  }
  const std::string OldName = Module.FileName;
  auto Node = FModules.extract(OldName);
  Module.FileName = New.string();
  if (!Node.empty()) {
    Node.key() = Module.FileName;
    FModules.insert(std::move(Node));
  }
  Message("Rename: " + Old.filename().string() + " is now " + New.filename().string());
  Module.Notifiers.ForEach(
      [&](ota::TIModuleNotifier *Notifier) { Notifier->NameChanged(0, OldName, Module.FileName); });
  NotifyModule(Module, ota::ncModuleRenamed);
  emit BuffersChanged();
  return true;
}

} // namespace ide
