#include "ide_dfm.h"

#include <cctype>
#include <cstring>
#include <optional>
#include <string_view>

namespace ide {

std::string TDfmObject::Property(const std::string &Key, const std::string &Default) const {
  for (const auto &[K, V] : Properties)
    if (K == Key)
      return V;
  return Default;
}

namespace {

std::string_view Trim(std::string_view S) {
  std::size_t B = 0, E = S.size();
  while (B < E && std::isspace(static_cast<unsigned char>(S[B])))
    ++B;
  while (E > B && std::isspace(static_cast<unsigned char>(S[E - 1])))
    --E;
  return S.substr(B, E - B);
}

bool IsIdent(std::string_view S) {
  if (S.empty() || !(std::isalpha(static_cast<unsigned char>(S[0])) || S[0] == '_'))
    return false;
  for (char C : S)
    if (!(std::isalnum(static_cast<unsigned char>(C)) || C == '_' || C == '.'))
      return false;
  return true;
}

// The length of the keyword that opens an object on the line, 0 for none.
std::size_t ObjectKeyword(std::string_view L) {
  for (std::string_view Kw : {"object ", "inherited ", "inline "})
    if (L.starts_with(Kw))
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
  void Seek(TMark M) {
    Here = M;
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

  bool Object(TDfmObject &O, std::string &Error, int Depth = 0) {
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
    O.Name = Trim(Rest.substr(0, Colon));
    O.ClassName = Trim(Rest.substr(Colon + 1));
    if (!IsIdent(O.Name) || !IsIdent(O.ClassName))
      return Fail("bad object name or class", Error);
    Lines.Next();
    for (;;) {
      SkipBlank();
      if (Lines.AtEnd())
        return Fail("missing \"end\" of " + O.Name, Error);
      const std::string_view L = Lines.Current();
      if (L == "end") {
        Lines.Next();
        return true;
      }
      if (ObjectKeyword(L)) {
        TDfmObject Child;
        if (!Object(Child, Error, Depth + 1))
          return false;
        O.Children.push_back(std::move(Child));
        continue;
      }
      if (!Property(O, Error))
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
  bool Property(TDfmObject &O, std::string &Error) {
    const std::string_view L = Lines.Current();
    const std::size_t Eq = L.find('=');
    if (Eq == std::string_view::npos)
      return Fail("expected \"Name = value\"", Error);
    const std::string Key(Trim(L.substr(0, Eq)));
    const std::string_view First = Trim(L.substr(Eq + 1));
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
    O.Properties.emplace_back(Key, Joined(First, Start, *Extent, /*KeepBlank=*/Close != 0));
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
      for (char C : Part) {
        if (C == '\'')
          InString = !InString;
        else if (!InString && C == Open)
          ++Depth;
        else if (!InString && C == Close)
          --Depth;
      }
    };
    Scan(First);
    TExtent E{0, First.size()};
    for (; Depth > 0; ++E.Lines, Lines.Next()) {
      if (Lines.AtEnd())
        return std::nullopt;
      E.Size += 1 + Lines.Current().size();
      Scan(Lines.Current());
    }
    return E;
  }
  // A value ending in '+' goes on with the next non-blank line.
  std::optional<TExtent> Continued(std::string_view First) {
    char Last = First.back();
    TExtent E{0, First.size()};
    for (; Last == '+' && !Lines.AtEnd(); ++E.Lines, Lines.Next()) {
      if (Lines.Current().empty())
        continue;
      E.Size += 1 + Lines.Current().size();
      Last = Lines.Current().back();
    }
    if (Last == '+')
      return std::nullopt;
    return E;
  }
  // The first line and the lines of the extent after the one at Start, each
  // after a space, blank ones too where KeepBlank. Made at its full size at
  // once, from a second walk over the lines: a long value grown line by line
  // is copied and its memory faulted in anew at every doubling.
  std::string Joined(std::string_view First, TLines::TMark Start, TExtent E, bool KeepBlank) {
    const TLines::TMark End = Lines.Mark();
    std::string Value;
    Value.reserve(E.Size);
    Value += First;
    Lines.Seek(Start);
    for (std::size_t I = 0; I < E.Lines; ++I) {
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

// One quoted run from Value[P] (a quote), '' standing for a quote.
bool QuotedRun(const std::string &Value, std::size_t &P, std::string &Out) {
  for (++P; P < Value.size(); ++P) {
    if (Value[P] != '\'') {
      Out += Value[P];
      continue;
    }
    if (P + 1 < Value.size() && Value[P + 1] == '\'') {
      Out += '\'';
      ++P;
      continue;
    }
    ++P;
    return true;
  }
  return false;
}

// One character code from Value[P] ('#'): decimal, or hexadecimal after '$'.
bool CharCode(const std::string &Value, std::size_t &P, std::string &Out) {
  const bool Hex = P + 1 < Value.size() && Value[P + 1] == '$';
  P += Hex ? 2 : 1;
  unsigned Code = 0;
  const std::size_t From = P;
  for (; P < Value.size() && std::isxdigit(static_cast<unsigned char>(Value[P])); ++P) {
    const char C = Value[P];
    if (!Hex && !std::isdigit(static_cast<unsigned char>(C)))
      break;
    Code = Code * (Hex ? 16 : 10) +
           unsigned(std::isdigit(static_cast<unsigned char>(C)) ? C - '0' : (C | 0x20) - 'a' + 10);
    if (Code > 255)
      return false;
  }
  if (P == From)
    return false;
  Out += char(Code);
  return true;
}

} // namespace

std::optional<std::string> DfmStringValue(const std::string &Value) {
  std::string Out;
  std::size_t P = 0;
  bool WantPart = true;
  while (P < Value.size()) {
    const char C = Value[P];
    if (C == ' ') {
      ++P;
    } else if (C == '+' && !WantPart) {
      WantPart = true;
      ++P;
    } else if (C == '\'' && QuotedRun(Value, P, Out)) {
      WantPart = false;
    } else if (C == '#' && CharCode(Value, P, Out)) {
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
  TParser P(Text);
  return P.Object(Root, Error);
}

} // namespace ide
