#include "ide_dfm.h"

#include <cctype>
#include <cstring>
#include <optional>
#include <string_view>

namespace ide {

std::string TDfmObject::Property(const std::string &Key, const std::string &Default) const {
  for (const auto &[PropName, Value] : Properties)
    if (PropName == Key)
      return Value;
  return Default;
}

namespace {

std::string_view Trim(std::string_view Text) {
  std::size_t Begin = 0, End = Text.size();
  while (Begin < End && std::isspace(static_cast<unsigned char>(Text[Begin])))
    ++Begin;
  while (End > Begin && std::isspace(static_cast<unsigned char>(Text[End - 1])))
    --End;
  return Text.substr(Begin, End - Begin);
}

bool IsIdent(std::string_view Name) {
  if (Name.empty() || !(std::isalpha(static_cast<unsigned char>(Name[0])) || Name[0] == '_'))
    return false;
  for (char Char : Name)
    if (!(std::isalnum(static_cast<unsigned char>(Char)) || Char == '_' || Char == '.'))
      return false;
  return true;
}

// The length of the keyword that opens an object on the line, 0 for none.
std::size_t ObjectKeyword(std::string_view Line) {
  for (std::string_view Kw : {"object ", "inherited ", "inline "})
    if (Line.starts_with(Kw))
      return Kw.size();
  return 0;
}

// The text's lines, trimmed, one at a time and read where they lie: a
// picture of a million lines is then neither split into a string per line
// nor held twice.
class TLines {
public:
  // Where a line starts, to come back to it.
  struct TMark {
    std::size_t Pos, Index;
  };

  explicit TLines(std::string_view Text) : Text(Text) { Load(); }

  // Past the last line (the one after a final break, possibly empty).
  bool AtEnd() const { return Here.Pos > Text.size(); }
  std::string_view Current() const { return Line; }
  // The current line's number from 1, or at the end the last line's.
  std::size_t Number() const { return AtEnd() ? Here.Index : Here.Index + 1; }
  TMark Mark() const { return Here; }

  void Next() {
    Here = {NextPos, Here.Index + 1};
    Load();
  }
  void Seek(TMark Mark) {
    Here = Mark;
    Load();
  }

private:
  void Load() {
    Line = {};
    if (AtEnd())
      return;
    const char *Begin = Text.data() + Here.Pos;
    const void *Break = std::memchr(Begin, '\n', Text.size() - Here.Pos);
    const std::size_t Length =
        Break ? std::size_t(static_cast<const char *>(Break) - Begin) : Text.size() - Here.Pos;
    Line = Trim(std::string_view(Begin, Length));
    NextPos = Here.Pos + Length + 1;
  }

  std::string_view Text;
  TMark Here{0, 0};
  std::size_t NextPos = 0;
  std::string_view Line;
};

class TParser {
public:
  explicit TParser(const std::string &Text) : Lines(Text) {}

  bool Object(TDfmObject &Into, std::string &Error, int Depth = 0) {
    if (Depth > 64)
      return Fail("objects nested too deeply", Error);
    SkipBlank();
    if (Lines.AtEnd())
      return Fail("the form is empty", Error);
    const std::size_t Keyword = ObjectKeyword(Lines.Current());
    const std::string_view Rest = Keyword ? Lines.Current().substr(Keyword) : std::string_view();
    const std::size_t Colon = Rest.find(':');
    if (Rest.empty() || Colon == std::string_view::npos)
      return Fail("expected \"object Name: TClass\"", Error);
    Into.Name = Trim(Rest.substr(0, Colon));
    Into.ClassName = Trim(Rest.substr(Colon + 1));
    if (!IsIdent(Into.Name) || !IsIdent(Into.ClassName))
      return Fail("bad object name or class", Error);
    Lines.Next();
    for (;;) {
      SkipBlank();
      if (Lines.AtEnd())
        return Fail("missing \"end\" of " + Into.Name, Error);
      const std::string_view Line = Lines.Current();
      if (Line == "end") {
        Lines.Next();
        return true;
      }
      if (ObjectKeyword(Line)) {
        TDfmObject Child;
        if (!Object(Child, Error, Depth + 1))
          return false;
        Into.Children.push_back(std::move(Child));
        continue;
      }
      if (!Property(Into, Error))
        return false;
    }
  }

private:
  bool Fail(const std::string &What, std::string &Error) {
    Error = "line " + std::to_string(Lines.Number()) + ": " + What;
    return false;
  }
  void SkipBlank() {
    while (!Lines.AtEnd() && Lines.Current().empty())
      Lines.Next();
  }
  // Name = value, where a value opened with ( { or < runs to its closing
  // bracket and a string may continue with a trailing "+".
  bool Property(TDfmObject &Into, std::string &Error) {
    const std::string_view Line = Lines.Current();
    const std::size_t Eq = Line.find('=');
    if (Eq == std::string_view::npos)
      return Fail("expected \"Name = value\"", Error);
    const std::string Key(Trim(Line.substr(0, Eq)));
    const std::string_view First = Trim(Line.substr(Eq + 1));
    if (!IsIdent(Key))
      return Fail("bad property name", Error);
    if (First.empty())
      return Fail("property " + Key + " has no value", Error);
    const TLines::TMark Start = Lines.Mark();
    Lines.Next();
    const char Open = First[0];
    const char Close = Open == '(' ? ')' : Open == '{' ? '}' : Open == '<' ? '>' : Open == '[' ? ']' : 0;
    const std::optional<TExtent> Extent = Close ? Bracketed(First, Open, Close) : Continued(First);
    if (!Extent) {
      Lines.Seek(Start);
      return Fail("property " + Key +
                      (Close ? ": missing '" + std::string(1, Close) + "'"
                             : std::string(": a string continues past the end")),
                  Error);
    }
    Into.Properties.emplace_back(Key, Joined(First, Start, *Extent, /*KeepBlank=*/Close != 0));
    return true;
  }

  // The lines a value takes after its first, and the length of all of them
  // joined.
  struct TExtent {
    std::size_t Lines, Size;
  };

  // The lines up to where the brackets opened on the first line close, each
  // scanned once; none when the text ends first.
  std::optional<TExtent> Bracketed(std::string_view First, char Open, char Close) {
    int Depth = 0;
    bool InString = false;
    const auto Scan = [&](std::string_view Part) {
      for (char Char : Part) {
        if (Char == '\'')
          InString = !InString;
        else if (!InString && Char == Open)
          ++Depth;
        else if (!InString && Char == Close)
          --Depth;
      }
    };
    Scan(First);
    TExtent Extent{0, First.size()};
    for (; Depth > 0; ++Extent.Lines, Lines.Next()) {
      if (Lines.AtEnd())
        return std::nullopt;
      Extent.Size += 1 + Lines.Current().size();
      Scan(Lines.Current());
    }
    return Extent;
  }
  // A value ending in '+' goes on with the next non-blank line.
  std::optional<TExtent> Continued(std::string_view First) {
    char Last = First.back();
    TExtent Extent{0, First.size()};
    for (; Last == '+' && !Lines.AtEnd(); ++Extent.Lines, Lines.Next()) {
      if (Lines.Current().empty())
        continue;
      Extent.Size += 1 + Lines.Current().size();
      Last = Lines.Current().back();
    }
    if (Last == '+')
      return std::nullopt;
    return Extent;
  }
  // The first line and the lines of the extent after the one at Start, each
  // after a space, blank ones too where KeepBlank. Made at its full size at
  // once, from a second walk over the lines: a long value grown line by line
  // is copied and its memory faulted in anew at every doubling.
  std::string Joined(std::string_view First, TLines::TMark Start, TExtent Extent, bool KeepBlank) {
    const TLines::TMark End = Lines.Mark();
    std::string Value;
    Value.reserve(Extent.Size);
    Value += First;
    Lines.Seek(Start);
    for (std::size_t I = 0; I < Extent.Lines; ++I) {
      Lines.Next();
      if (!KeepBlank && Lines.Current().empty())
        continue;
      Value += ' ';
      Value += Lines.Current();
    }
    Lines.Seek(End);
    return Value;
  }

  TLines Lines;
};

} // namespace

namespace {

// One quoted run from Value[At] (a quote), '' standing for a quote.
bool QuotedRun(const std::string &Value, std::size_t &At, std::string &Out) {
  for (++At; At < Value.size(); ++At) {
    if (Value[At] != '\'') {
      Out += Value[At];
      continue;
    }
    if (At + 1 < Value.size() && Value[At + 1] == '\'') {
      Out += '\'';
      ++At;
      continue;
    }
    ++At;
    return true;
  }
  return false;
}

// One character code from Value[At] ('#'): decimal, or hexadecimal after '$'.
bool CharCode(const std::string &Value, std::size_t &At, std::string &Out) {
  const bool Hex = At + 1 < Value.size() && Value[At + 1] == '$';
  At += Hex ? 2 : 1;
  unsigned Code = 0;
  const std::size_t From = At;
  for (; At < Value.size() && std::isxdigit(static_cast<unsigned char>(Value[At])); ++At) {
    const char Char = Value[At];
    if (!Hex && !std::isdigit(static_cast<unsigned char>(Char)))
      break;
    Code = Code * (Hex ? 16 : 10) +
           unsigned(std::isdigit(static_cast<unsigned char>(Char)) ? Char - '0' : (Char | 0x20) - 'a' + 10);
    if (Code > 255)
      return false;
  }
  if (At == From)
    return false;
  Out += char(Code);
  return true;
}

} // namespace

std::optional<std::string> DfmStringValue(const std::string &Value) {
  std::string Out;
  std::size_t At = 0;
  bool WantPart = true;
  while (At < Value.size()) {
    const char Char = Value[At];
    if (Char == ' ') {
      ++At;
    } else if (Char == '+' && !WantPart) {
      WantPart = true;
      ++At;
    } else if (Char == '\'' && QuotedRun(Value, At, Out)) {
      WantPart = false;
    } else if (Char == '#' && CharCode(Value, At, Out)) {
      WantPart = false;
    } else {
      return std::nullopt;
    }
  }
  if (WantPart)
    return std::nullopt;
  return Out;
}

bool ParseDfmText(const std::string &Text, TDfmObject &Root, std::string &Error) {
  TParser Parser(Text);
  return Parser.Object(Root, Error);
}

} // namespace ide
