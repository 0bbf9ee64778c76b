#include "ide_project.h"

#include "ide_files.h"

#include <algorithm>
#include <filesystem>
#include <new>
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
  std::optional<std::string_view> Quoted() {
    if (!Take("\""))
      return std::nullopt;
    const std::size_t End = L.find('"', P);
    if (End == std::string_view::npos)
      return std::nullopt;
    const std::string_view Text = L.substr(P, End - P);
    P = End + 1;
    return Text;
  }
  std::string_view Identifier() {
    const std::size_t From = P;
    if (P < L.size() && IsLetter(L[P]))
      while (++P < L.size() && (IsLetter(L[P]) || (L[P] >= '0' && L[P] <= '9'))) {
      }
    return L.substr(From, P - From);
  }

private:
  static bool IsSpace(char Char) { return Char == ' ' || (Char >= '\t' && Char <= '\r'); }
  static bool IsLetter(char Char) {
    return (Char >= 'A' && Char <= 'Z') || (Char >= 'a' && Char <= 'z') || Char == '_';
  }
  std::string_view L;
  std::size_t P = 0;
};

// A use line as it stands in the text.
struct TUseLineView {
  TUseLine::TKind Kind;
  std::string_view File;
  std::string_view FormName;
};

// A line that starts (after white space) with USEUNIT("file"), USEFORM("file",
// Form) or USERES("file"); whatever follows the closing parenthesis is free.
std::optional<TUseLineView> ParseUseLine(std::string_view Line) {
  TLineScanner Scanner(Line);
  Scanner.Spaces();
  TUseLineView Use{};
  if (Scanner.Take("USEUNIT"))
    Use.Kind = TUseLine::Unit;
  else if (Scanner.Take("USEFORM"))
    Use.Kind = TUseLine::Form;
  else if (Scanner.Take("USERES"))
    Use.Kind = TUseLine::Res;
  else
    return std::nullopt;
  Scanner.Spaces();
  if (!Scanner.Take("("))
    return std::nullopt;
  Scanner.Spaces();
  const std::optional<std::string_view> File = Scanner.Quoted();
  if (!File)
    return std::nullopt;
  Use.File = *File;
  Scanner.Spaces();
  if (Scanner.Take(",")) {
    Scanner.Spaces();
    Use.FormName = Scanner.Identifier();
    if (Use.FormName.empty())
      return std::nullopt;
    Scanner.Spaces();
  }
  if (!Scanner.Take(")"))
    return std::nullopt;
  // A USEFORM line without a form name is not a form.
  if (Use.Kind == TUseLine::Form && Use.FormName.empty())
    Use.Kind = TUseLine::Unit;
  return Use;
}

// A line ends at a line feed, a carriage return or both: a file from an old
// Mac ends its lines with carriage returns alone.
constexpr std::string_view LineBreaks = "\r\n";

// Each use line of a text in order, while Each answers true.
template <class TEach> void ForEachUseLine(std::string_view Text, TEach &&Each) {
  std::size_t Start = 0;
  while (Start <= Text.size()) {
    std::size_t End = Text.find_first_of(LineBreaks, Start);
    if (End == std::string_view::npos)
      End = Text.size();
    if (std::optional<TUseLineView> Use = ParseUseLine(Text.substr(Start, End - Start)); Use && !Each(*Use))
      return;
    Start = End + 1;
  }
}

// Whether a line's start may still begin a use line.
bool MayBeUseLine(std::string_view Line) {
  const std::size_t First = Line.find_first_not_of(" \t\v\f");
  if (First == std::string_view::npos)
    return true;
  const std::string_view Word = Line.substr(First);
  for (std::string_view Keyword : {"USEUNIT", "USEFORM", "USERES"})
    if (Keyword.starts_with(Word.substr(0, Keyword.size())))
      return true;
  return false;
}

// Whether a file holds a use line, read only up to the first one: of a folder's
// many .cpp files, most are no main source and need not be held whole. Of the
// line being read only what may still be a use line is kept.
bool FileHasUseLine(const std::string &Path, std::string &Error) {
  bool Found = false, Hopeless = false;
  std::string Line;
  const auto Ended = [&] {
    Found = !Hopeless && ParseUseLine(Line).has_value();
    Line.clear();
    Hopeless = false;
  };
  const bool Read = ScanFile(Path, EditorSizeLimit, Error, [&](std::string_view Chunk) {
    for (std::size_t Start = 0; Start < Chunk.size() && !Found;) {
      const std::size_t Break = Chunk.find_first_of(LineBreaks, Start);
      const std::size_t End = Break == std::string_view::npos ? Chunk.size() : Break;
      if (!Hopeless) {
        Line.append(Chunk.substr(Start, End - Start));
        Hopeless = !MayBeUseLine(Line);
        if (Hopeless)
          Line.clear();
      }
      if (Break != std::string_view::npos)
        Ended();
      Start = End + 1;
    }
    return !Found;
  });
  if (Read && !Found)
    Ended();
  return Read && Found;
}

} // namespace

std::vector<TUseLine> ParseUseLines(const std::string &Text) {
  std::vector<TUseLine> Lines;
  ForEachUseLine(Text, [&Lines](const TUseLineView &Use) {
    Lines.push_back({Use.Kind, std::string(Use.File), std::string(Use.FormName)});
    return true;
  });
  return Lines;
}

std::string TProject::FindMainSource(const std::string &Folder) {
  return FindMainSource(Folder, TFolderListing::Read(Folder));
}

std::string TProject::FindMainSource(const std::string &Folder, const TFolderListing &Listing,
                                     std::string *Text, std::string *Unreadable) {
  // A folder of a large project holds tens of thousands of .cpp files, and
  // the main source is most often the first by name: they are taken from a
  // heap smallest first, not sorted all.
  std::vector<std::string_view> Candidates;
  for (const TFolderEntry &Entry : Listing.Entries())
    if (Entry.Name.size() > 4 && Entry.Name.ends_with(".cpp") && Entry.Kind != TFolderEntry::Other)
      Candidates.push_back(Entry.Name);
  const auto Later = std::greater<std::string_view>();
  std::make_heap(Candidates.begin(), Candidates.end(), Later);
  const std::string Prefix = Folder.ends_with('/') ? Folder : Folder + "/";
  std::string Bytes, Error;
  for (auto End = Candidates.end(); End != Candidates.begin(); --End) {
    std::pop_heap(Candidates.begin(), End, Later);
    const std::string Path = Prefix + std::string(End[-1]);
    if (!FileHasUseLine(Path, Error)) {
      if (Unreadable && !Error.empty() && Unreadable->empty())
        *Unreadable = Error;
      Error.clear();
      continue;
    }
    if (Text && !ReadWholeFile(Path, *Text, Error)) {
      if (Unreadable)
        *Unreadable = Error;
      return {};
    }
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

std::optional<TProject> TProject::Load(const std::string &Path, std::string &Error, TFolderListing *Listing) {
  if (Path.empty()) {
    Error = "no project name given";
    return std::nullopt;
  }
  const std::string Full = CleanPath(Path);
  std::error_code EC;
  std::string Main, Text;
  const bool GivenFolder = fs::is_directory(Full, EC);
  if (GivenFolder) {
    TFolderListing Entries = TFolderListing::Read(Full);
    std::string Unreadable;
    Main = FindMainSource(Full, Entries, &Text, &Unreadable);
    if (Main.empty()) {
      Error = Full + ": no main source (a .cpp file with USEUNIT, USEFORM or USERES lines) in this folder";
      // A file that could not be looked at may have been the one.
      if (!Unreadable.empty())
        Error += "; " + Unreadable;
      return std::nullopt;
    }
    if (Listing)
      *Listing = std::move(Entries);
  } else {
    Main = Full;
    if (!ReadWholeFile(Main, Text, Error))
      return std::nullopt;
  }
  TProject Project;
  Project.MainSource = Main;
  Project.Folder = fs::path(Main).parent_path().string();
  Project.Name = fs::path(Main).stem().string();
  if (Listing && !GivenFolder)
    *Listing = TFolderListing::Read(Project.Folder);
  // The lines first, as views of the text: the units are then made in place,
  // each with the one string of its full name.
  std::vector<TUseLineView> Uses;
  ForEachUseLine(Text, [&Uses](const TUseLineView &Use) {
    Uses.push_back(Use);
    return true;
  });
  Project.Units.reserve(Uses.size() + 1);
  Project.Units.push_back({Main, Project.Name, ""});
  const std::string Prefix = Project.Folder.ends_with('/') ? Project.Folder : Project.Folder + "/";
  for (const TUseLineView &Use : Uses) {
    std::string File;
    if (PlainRelative(Use.File)) {
      File.reserve(Prefix.size() + Use.File.size());
      File.append(Prefix).append(Use.File);
    } else {
      File = CleanPath((fs::path(Project.Folder) / Use.File).string());
    }
    if (Use.Kind == TUseLine::Res) {
      Project.ResourceFile = std::move(File);
      continue;
    }
    std::string Unit = Stem(File);
    Project.Units.push_back({std::move(File), std::move(Unit), std::string(Use.FormName)});
  }
  return Project;
}

TProjectRead ReadProject(const std::string &Path) {
  TProjectRead Read;
  Read.Path = Path;
  // Run on a thread of its own at the start: what escapes it would end the host.
  try {
    Read.Project = TProject::Load(Path, Read.Error, &Read.Listing);
  } catch (const std::bad_alloc &) {
    Read.Project.reset();
    Read.Listing = {};
    Read.Error = Path + ": not enough memory to read the project";
  }
  return Read;
}

std::vector<const TProjectUnit *> TProject::Forms() const {
  std::vector<const TProjectUnit *> Found;
  for (const TProjectUnit &Unit : Units)
    if (!Unit.FormName.empty())
      Found.push_back(&Unit);
  return Found;
}

namespace {
// The name without its extension, as path::replace_extension takes it off, in
// one pass over the string: asked for every unit of a project, often.
std::string_view WithoutExtension(std::string_view File) {
  const std::size_t Slash = File.rfind('/');
  const std::size_t NameAt = Slash == std::string_view::npos ? 0 : Slash + 1;
  const std::size_t Dot = File.rfind('.');
  const bool HasExtension = Dot != std::string_view::npos && Dot > NameAt && File.substr(NameAt) != "..";
  return HasExtension ? File.substr(0, Dot) : File;
}

std::string WithExtension(const std::string &File, const char *Extension) {
  return std::string(WithoutExtension(File)) + Extension;
}

bool IsWithExtension(std::string_view Source, std::string_view File, std::string_view Extension) {
  const std::string_view Stem = WithoutExtension(Source);
  return File.size() == Stem.size() + Extension.size() && File.starts_with(Stem) && File.ends_with(Extension);
}

bool Holds(const std::vector<std::string_view> &Sorted, std::string_view Name) {
  return std::binary_search(Sorted.begin(), Sorted.end(), Name);
}
} // namespace

std::string TProject::FormFileOf(const TProjectUnit &Unit) { return WithExtension(Unit.FileName, ".dfm"); }

std::string TProject::HeaderFileOf(const TProjectUnit &Unit) { return WithExtension(Unit.FileName, ".h"); }

bool TProject::IsFormFileOf(const TProjectUnit &Unit, std::string_view File) {
  return IsWithExtension(Unit.FileName, File, ".dfm");
}

bool TProject::IsHeaderFileOf(const TProjectUnit &Unit, std::string_view File) {
  return IsWithExtension(Unit.FileName, File, ".h");
}

bool TUnitFiles::Has(std::string_view File) {
  if (!FIndexed) {
    FIndexed = true;
    for (const TProjectUnit &Unit : FProject.Units) {
      FSources.push_back(Unit.FileName);
      FStems.push_back(WithoutExtension(Unit.FileName));
    }
    std::sort(FSources.begin(), FSources.end());
    std::sort(FStems.begin(), FStems.end());
  }
  // A header or form file is its unit's source with the extension replaced.
  const auto Replaced = [&](std::string_view Extension) {
    return File.ends_with(Extension) && Holds(FStems, File.substr(0, File.size() - Extension.size()));
  };
  return Holds(FSources, File) || Replaced(".h") || Replaced(".dfm");
}

} // namespace ide
