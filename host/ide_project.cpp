#include "ide_project.h"

#include "ide_files.h"

#include <algorithm>
#include <filesystem>
#include <regex>

namespace ide {

namespace fs = std::filesystem;

std::vector<TUseLine> ParseUseLines(const std::string &Text) {
  static const std::regex Use(
      R"re(^\s*(USEUNIT|USEFORM|USERES)\s*\(\s*"([^"]*)"\s*(?:,\s*([A-Za-z_][A-Za-z_0-9]*)\s*)?\))re");
  std::vector<TUseLine> Lines;
  std::size_t Start = 0;
  while (Start <= Text.size()) {
    std::size_t End = Text.find('\n', Start);
    if (End == std::string::npos)
      End = Text.size();
    const std::string Line = Text.substr(Start, End - Start);
    std::smatch M;
    if (std::regex_search(Line, M, Use)) {
      const std::string Kind = M[1];
      TUseLine U{Kind == "USEUNIT"   ? TUseLine::Unit
                 : Kind == "USEFORM" ? TUseLine::Form
                                     : TUseLine::Res,
                 M[2], M[3]};
      // A USEFORM line without a form name is not a form.
      if (U.Kind == TUseLine::Form && U.FormName.empty())
        U.Kind = TUseLine::Unit;
      Lines.push_back(std::move(U));
    }
    Start = End + 1;
  }
  return Lines;
}

std::string TProject::FindMainSource(const std::string &Folder) {
  std::error_code EC;
  std::vector<std::string> Candidates;
  for (const auto &E : fs::directory_iterator(Folder, EC))
    if (E.is_regular_file() && E.path().extension() == ".cpp")
      Candidates.push_back(E.path().string());
  std::sort(Candidates.begin(), Candidates.end());
  for (const std::string &C : Candidates) {
    std::string Text, Error;
    if (ReadWholeFile(C, Text, Error) && !ParseUseLines(Text).empty())
      return C;
  }
  return {};
}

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
  for (const TUseLine &U : ParseUseLines(Text)) {
    const std::string File = (fs::path(P.Folder) / U.File).lexically_normal().string();
    if (U.Kind == TUseLine::Res) {
      P.ResourceFile = File;
      continue;
    }
    P.Units.push_back({File, fs::path(File).stem().string(), U.FormName});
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

std::string TProject::FormFileOf(const TProjectUnit &Unit) {
  return fs::path(Unit.FileName).replace_extension(".dfm").string();
}

std::string TProject::HeaderFileOf(const TProjectUnit &Unit) {
  return fs::path(Unit.FileName).replace_extension(".h").string();
}

} // namespace ide
