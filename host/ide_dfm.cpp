#include "ide_dfm.h"

#include <cctype>

namespace ide {

std::string TDfmObject::Property(const std::string &Key, const std::string &Default) const {
  for (const auto &[K, V] : Properties)
    if (K == Key)
      return V;
  return Default;
}

namespace {

std::string Trim(const std::string &S) {
  std::size_t B = 0, E = S.size();
  while (B < E && std::isspace(static_cast<unsigned char>(S[B])))
    ++B;
  while (E > B && std::isspace(static_cast<unsigned char>(S[E - 1])))
    --E;
  return S.substr(B, E - B);
}

bool IsIdent(const std::string &S) {
  if (S.empty() || !(std::isalpha(static_cast<unsigned char>(S[0])) || S[0] == '_'))
    return false;
  for (char C : S)
    if (!(std::isalnum(static_cast<unsigned char>(C)) || C == '_' || C == '.'))
      return false;
  return true;
}

class TParser {
public:
  explicit TParser(const std::string &Text) {
    std::size_t Start = 0;
    while (Start <= Text.size()) {
      std::size_t End = Text.find('\n', Start);
      if (End == std::string::npos)
        End = Text.size();
      Lines.push_back(Trim(Text.substr(Start, End - Start)));
      Start = End + 1;
    }
  }

  bool Object(TDfmObject &O, std::string &Error, int Depth = 0) {
    if (Depth > 64)
      return Fail("objects nested too deeply", Error);
    SkipBlank();
    if (Line >= Lines.size())
      return Fail("the form is empty", Error);
    const std::string Head = Lines[Line];
    std::string Rest;
    for (const char *Kw : {"object ", "inherited ", "inline "})
      if (Head.rfind(Kw, 0) == 0)
        Rest = Head.substr(std::string(Kw).size());
    const std::size_t Colon = Rest.find(':');
    if (Rest.empty() || Colon == std::string::npos)
      return Fail("expected \"object Name: TClass\"", Error);
    O.Name = Trim(Rest.substr(0, Colon));
    O.ClassName = Trim(Rest.substr(Colon + 1));
    if (!IsIdent(O.Name) || !IsIdent(O.ClassName))
      return Fail("bad object name or class", Error);
    ++Line;
    for (;;) {
      SkipBlank();
      if (Line >= Lines.size())
        return Fail("missing \"end\" of " + O.Name, Error);
      const std::string &L = Lines[Line];
      if (L == "end") {
        ++Line;
        return true;
      }
      if (L.rfind("object ", 0) == 0 || L.rfind("inherited ", 0) == 0 || L.rfind("inline ", 0) == 0) {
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
    Error = "line " + std::to_string(Line + 1) + ": " + What;
    return false;
  }
  void SkipBlank() {
    while (Line < Lines.size() && Lines[Line].empty())
      ++Line;
  }
  // Name = value, where a value opened with ( { or < runs to its closing
  // bracket and a string may continue with a trailing "+".
  bool Property(TDfmObject &O, std::string &Error) {
    const std::string &L = Lines[Line];
    const std::size_t Eq = L.find('=');
    if (Eq == std::string::npos)
      return Fail("expected \"Name = value\"", Error);
    const std::string Key = Trim(L.substr(0, Eq));
    std::string Value = Trim(L.substr(Eq + 1));
    if (!IsIdent(Key))
      return Fail("bad property name", Error);
    if (Value.empty())
      return Fail("property " + Key + " has no value", Error);
    const std::size_t Start = Line;
    ++Line;
    const char Open = Value[0];
    const char Close = Open == '(' ? ')' : Open == '{' ? '}' : Open == '<' ? '>' : Open == '[' ? ']' : 0;
    if (Close) {
      int Depth = 0;
      std::string All = Value;
      for (;;) {
        Depth = 0;
        bool InString = false;
        for (char C : All) {
          if (C == '\'')
            InString = !InString;
          else if (!InString && C == Open)
            ++Depth;
          else if (!InString && C == Close)
            --Depth;
        }
        if (Depth <= 0)
          break;
        if (Line >= Lines.size()) {
          Line = Start;
          return Fail("property " + Key + ": missing '" + std::string(1, Close) + "'", Error);
        }
        All += " " + Lines[Line++];
      }
      Value = All;
    } else {
      while (!Value.empty() && Value.back() == '+' && Line < Lines.size())
        Value = Trim(Value + " " + Lines[Line++]);
      if (!Value.empty() && Value.back() == '+') {
        Line = Start;
        return Fail("property " + Key + ": a string continues past the end", Error);
      }
    }
    O.Properties.emplace_back(Key, Value);
    return true;
  }

  std::vector<std::string> Lines;
  std::size_t Line = 0;
};

} // namespace

bool ParseDfmText(const std::string &Text, TDfmObject &Root, std::string &Error) {
  TParser P(Text);
  return P.Object(Root, Error);
}

} // namespace ide
