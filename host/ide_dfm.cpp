/*
 * Reads a form's text into a tree of TDfmObject, and decodes string values on request. TParser
 * first cuts the text into trimmed lines; Object and Property then move one shared line position
 * forward, with Object calling itself for nested objects. A failure puts the line number into
 * Error and returns false up through the levels. Values stay as written in the tree, and
 * DfmStringValue turns one into plain text separately.
 */
#include "ide_dfm.h"

#include <algorithm>
#include <cctype>

namespace ide {

// Names are compared with case. The parser keeps duplicates, and the first one wins here.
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

// Dots are accepted after the first character, so a dotted key such as Font.Name passes as one
// name.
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
    // The comparison includes the end, so even an empty text yields one empty line and Lines is
    // never empty; Fail relies on that when it limits the line number. Trim also takes the
    // carriage return off CR LF lines.
    while (Start <= Text.size()) {
      std::size_t End = Text.find('\n', Start);
      if (End == std::string::npos)
        End = Text.size();
      Lines.push_back(Trim(Text.substr(Start, End - Start)));
      Start = End + 1;
    }
  }

  // Reads one object from the current line through its "end" and leaves Line behind it. On failure
  // O may already hold some of its properties and children.
  bool Object(TDfmObject &O, std::string &Error, int Depth = 0) {
    // The recursion depth comes from the text, so it is bounded: the root is at depth 0 and
    // children down to depth 64 are accepted.
    if (Depth > 64)
      return Fail("objects nested too deeply", Error);
    SkipBlank();
    if (Line >= Lines.size())
      return Fail("the form is empty", Error);
    const std::string Head = Lines[Line];
    std::string Rest;
    // The keywords include their space, so a longer word that merely begins with "object" does not
    // match. Which of the three was used is not recorded.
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
        // Added only when complete; by then the nested call has moved Line past the child's own
        // "end".
        O.Children.push_back(std::move(Child));
        continue;
      }
      if (!Property(O, Error))
        return false;
    }
  }

private:
  bool Fail(const std::string &What, std::string &Error) {
    // At the end of the text, the last line (the one after a final break).
    Error = "line " + std::to_string(std::min(Line + 1, Lines.size())) + ": " + What;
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
    // The first equals sign separates key and value, so later ones belong to the value.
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
    // Zero means the value opens with no bracket and can only go on through a trailing plus.
    const char Close = Open == '(' ? ')' : Open == '{' ? '}' : Open == '<' ? '>' : Open == '[' ? ']' : 0;
    const bool Joined = Close ? JoinBracketed(Value, Open, Close) : JoinContinued(Value);
    if (!Joined) {
      // The joining may have run to the end of the text; going back makes the error name the line
      // where the property began.
      Line = Start;
      return Fail("property " + Key +
                      (Close ? ": missing '" + std::string(1, Close) + "'"
                             : std::string(": a string continues past the end")),
                  Error);
    }
    O.Properties.emplace_back(Key, Value);
    return true;
  }

  // Appends the following lines, each after a space, until the brackets
  // opened on the first line close; each line is scanned once.
  bool JoinBracketed(std::string &Value, char Open, char Close) {
    int Depth = 0;
    // Kept across lines, like Depth. Brackets inside quotes do not count, and a doubled quote
    // flips the flag twice, leaving it as it was. For the lines "(", "'a)'" and "'b')" the depth
    // is 1, 1 and 0, and the value becomes "( 'a)' 'b')".
    bool InString = false;
    const auto Scan = [&](const std::string &Part) {
      for (char C : Part) {
        if (C == '\'')
          InString = !InString;
        else if (!InString && C == Open)
          ++Depth;
        else if (!InString && C == Close)
          --Depth;
      }
    };
    Scan(Value);
    while (Depth > 0) {
      if (Line >= Lines.size())
        return false;
      Value += ' ';
      Value += Lines[Line];
      Scan(Lines[Line++]);
    }
    return true;
  }
  // A value ending in '+' goes on with the next non-blank line.
  bool JoinContinued(std::string &Value) {
    // Property has refused empty values, so back() is valid. A plus inside a string does not
    // count, because the closing quote comes after it.
    while (Value.back() == '+' && Line < Lines.size()) {
      const std::string &Next = Lines[Line++];
      if (!Next.empty()) {
        Value += ' ';
        Value += Next;
      }
    }
    // Still ending in a plus means the text ran out before the next part.
    return Value.back() != '+';
  }

  std::vector<std::string> Lines;
  std::size_t Line = 0;
};

} // namespace

namespace {

// One quoted run from Value[P] (a quote), '' standing for a quote.
bool QuotedRun(const std::string &Value, std::size_t &P, std::string &Out) {
  // On success P ends up just behind the closing quote. 'It''s' gives It's, and a run without a
  // closing quote gives false.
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
    // A decimal code ends at a letter: in #65A the code is 65, and the A is left for the caller,
    // which accepts no such part.
    if (!Hex && !std::isdigit(static_cast<unsigned char>(C)))
      break;
    // Setting bit 0x20 turns A to F into lower case, so both cases work. #$4A gives 4 * 16 + 10 =
    // 74, the letter J.
    Code = Code * (Hex ? 16 : 10) +
           unsigned(std::isdigit(static_cast<unsigned char>(C)) ? C - '0' : (C | 0x20) - 'a' + 10);
    // Checked after each digit, so Code cannot overflow however long the run of digits is.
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
  // True while a part must follow: at the start and after a plus. Parts may also stand side by
  // side without one, so 'a'#66'c' gives aBc.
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
  // Nothing but spaces, or a trailing plus, is no string. A pair of quotes is one, and gives an
  // empty text rather than nullopt.
  if (WantPart)
    return std::nullopt;
  return Out;
}

// Reading stops at the root's own "end". Error is written only on failure, when Root may be partly
// filled.
bool ParseDfmText(const std::string &Text, TDfmObject &Root, std::string &Error) {
  TParser P(Text);
  return P.Object(Root, Error);
}

} // namespace ide
