#include "ide_project.h"

#include "ide_files.h"

#include <algorithm>
#include <filesystem>
#include <string_view>

namespace ide {

namespace fs = std::filesystem;

namespace {

// A cursor over one line; every step moves forward, so a line costs its length.
class TLineScanner {
public:
  explicit TLineScanner(std::string_view Line) : L(Line) {}

  void Spaces() {
    while (P < L.size() && IsSpace(L[P]))
      ++P;
  }
  bool Take(std::string_view Word) {
    if (L.substr(P, Word.size()) != Word)
      return false;
    P += Word.size();
    return true;
  }
  // "..." holding no quote.
  std::optional<std::string> Quoted() {
    if (!Take("\""))
      return std::nullopt;
    const std::size_t End = L.find('"', P);
    if (End == std::string_view::npos)
      return std::nullopt;
    std::string Text(L.substr(P, End - P));
    P = End + 1;
    return Text;
  }
  std::string Identifier() {
    const std::size_t From = P;
    if (P < L.size() && IsLetter(L[P]))
      while (++P < L.size() && (IsLetter(L[P]) || (L[P] >= '0' && L[P] <= '9'))) {
      }
    return std::string(L.substr(From, P - From));
  }

private:
  static bool IsSpace(char C) { return C == ' ' || (C >= '\t' && C <= '\r'); }
  static bool IsLetter(char C) { return (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z') || C == '_'; }
  std::string_view L;
  std::size_t P = 0;
};

// A line that starts (after white space) with USEUNIT("file"), USEFORM("file",
// Form) or USERES("file"); whatever follows the closing parenthesis is free.
std::optional<TUseLine> ParseUseLine(std::string_view Line) {
  TLineScanner S(Line);
  S.Spaces();
  TUseLine U{};
  if (S.Take("USEUNIT"))
    U.Kind = TUseLine::Unit;
  else if (S.Take("USEFORM"))
    U.Kind = TUseLine::Form;
  else if (S.Take("USERES"))
    U.Kind = TUseLine::Res;
  else
    return std::nullopt;
  S.Spaces();
  if (!S.Take("("))
    return std::nullopt;
  S.Spaces();
  std::optional<std::string> File = S.Quoted();
  if (!File)
    return std::nullopt;
  U.File = std::move(*File);
  S.Spaces();
  if (S.Take(",")) {
    S.Spaces();
    U.FormName = S.Identifier();
    if (U.FormName.empty())
      return std::nullopt;
    S.Spaces();
  }
  if (!S.Take(")"))
    return std::nullopt;
  // A USEFORM line without a form name is not a form.
  if (U.Kind == TUseLine::Form && U.FormName.empty())
    U.Kind = TUseLine::Unit;
  return U;
}

} // namespace

std::vector<TUseLine> ParseUseLines(const std::string &Text) {
  std::vector<TUseLine> Lines;
  const std::string_view All(Text);
  std::size_t Start = 0;
  while (Start <= All.size()) {
    std::size_t End = All.find('\n', Start);
    if (End == std::string_view::npos)
      End = All.size();
    if (std::optional<TUseLine> U = ParseUseLine(All.substr(Start, End - Start)))
      Lines.push_back(std::move(*U));
    Start = End + 1;
  }
  return Lines;
}

std::string TProject::FindMainSource(const std::string &Folder) {
  // A folder of a large project holds tens of thousands of files: names are
  // read as they are, without making a path of each.
  std::vector<std::string> Candidates;
  for (TFolderEntry &E : ReadFolder(Folder))
    if (E.Name.size() > 4 && E.Name.ends_with(".cpp") && E.Kind != TFolderEntry::Other)
      Candidates.push_back(std::move(E.Name));
  std::sort(Candidates.begin(), Candidates.end());
  const std::string Prefix = Folder.ends_with('/') ? Folder : Folder + "/";
  for (const std::string &C : Candidates) {
    std::string Text, Error;
    const std::string Path = Prefix + C;
    std::error_code EC;
    if (fs::is_regular_file(Path, EC) && ReadWholeFile(Path, Text, Error) && !ParseUseLines(Text).empty())
      return Path;
  }
  return {};
}

namespace {
// A unit's file beside the main source or below it: a plain relative name
// needs no clean-up, which keeps a project of many units quick to read.
bool PlainRelative(std::string_view Name) {
  if (Name.empty() || Name.front() == '/' || Name.find('\\') != std::string_view::npos)
    return false;
  std::size_t Start = 0;
  for (;;) {
    const std::size_t Slash = Name.find('/', Start);
    const std::string_view Part = Name.substr(Start, Slash == std::string_view::npos ? Slash : Slash - Start);
    if (Part.empty() || Part == "." || Part == "..")
      return false;
    if (Slash == std::string_view::npos)
      return true;
    Start = Slash + 1;
  }
}

std::string Stem(std::string_view File) {
  const std::size_t Slash = File.rfind('/');
  std::string_view Name = Slash == std::string_view::npos ? File : File.substr(Slash + 1);
  const std::size_t Dot = Name.rfind('.');
  if (Dot != std::string_view::npos && Dot != 0)
    Name = Name.substr(0, Dot);
  return std::string(Name);
}
} // namespace

std::optional<TProject> TProject::Load(const std::string &Path, std::string &Error) {
  if (Path.empty()) {
    Error = "no project name given";
    return std::nullopt;
  }
  const std::string Full = CleanPath(Path);
  std::error_code EC;
  std::string Main = Full;
  if (fs::is_directory(Full, EC)) {
    Main = FindMainSource(Full);
    if (Main.empty()) {
      Error = Full + ": no main source (a .cpp file with USEUNIT, USEFORM or USERES lines) in this folder";
      return std::nullopt;
    }
  }
  std::string Text;
  if (!ReadWholeFile(Main, Text, Error))
    return std::nullopt;
  TProject P;
  P.MainSource = Main;
  P.Folder = fs::path(Main).parent_path().string();
  P.Name = fs::path(Main).stem().string();
  P.Units.push_back({Main, P.Name, ""});
  const std::vector<TUseLine> Uses = ParseUseLines(Text);
  P.Units.reserve(Uses.size() + 1);
  const std::string Prefix = P.Folder.ends_with('/') ? P.Folder : P.Folder + "/";
  for (const TUseLine &U : Uses) {
    const std::string File =
        PlainRelative(U.File) ? Prefix + U.File : (fs::path(P.Folder) / U.File).lexically_normal().string();
    if (U.Kind == TUseLine::Res) {
      P.ResourceFile = File;
      continue;
    }
    P.Units.push_back({File, Stem(File), U.FormName});
  }
  return P;
}

std::vector<const TProjectUnit *> TProject::Forms() const {
  std::vector<const TProjectUnit *> F;
  for (const TProjectUnit &U : Units)
    if (!U.FormName.empty())
      F.push_back(&U);
  return F;
}

namespace {
// The name with its extension replaced, as path::replace_extension does, in
// one pass over the string: asked for every unit of a project, often.
std::string WithExtension(const std::string &File, const char *Extension) {
  const std::size_t Slash = File.rfind('/');
  const std::size_t NameAt = Slash == std::string::npos ? 0 : Slash + 1;
  const std::size_t Dot = File.rfind('.');
  const bool HasExtension =
      Dot != std::string::npos && Dot > NameAt && File.compare(NameAt, std::string::npos, "..") != 0;
  return (HasExtension ? File.substr(0, Dot) : File) + Extension;
}
} // namespace

std::string TProject::FormFileOf(const TProjectUnit &Unit) { return WithExtension(Unit.FileName, ".dfm"); }

std::string TProject::HeaderFileOf(const TProjectUnit &Unit) { return WithExtension(Unit.FileName, ".h"); }

} // namespace ide
