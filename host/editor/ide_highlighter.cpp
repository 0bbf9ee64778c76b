#include "ide_highlighter.h"

#include <QColor>
#include <QSet>

namespace ide {

namespace {

bool IsIdentStart(QChar C) { return C.isLetter() || C == u'_'; }
bool IsIdentChar(QChar C) { return C.isLetterOrNumber() || C == u'_'; }

const QSet<QString> &Keywords() {
  // The language's keywords and the platform compiler's extensions that units
  // written for it use.
  static const QSet<QString> Set = {"alignas",
                                    "alignof",
                                    "and",
                                    "asm",
                                    "auto",
                                    "bool",
                                    "break",
                                    "case",
                                    "catch",
                                    "char",
                                    "char8_t",
                                    "char16_t",
                                    "char32_t",
                                    "class",
                                    "co_await",
                                    "co_return",
                                    "co_yield",
                                    "concept",
                                    "const",
                                    "consteval",
                                    "constexpr",
                                    "constinit",
                                    "const_cast",
                                    "continue",
                                    "decltype",
                                    "default",
                                    "delete",
                                    "do",
                                    "double",
                                    "dynamic_cast",
                                    "else",
                                    "enum",
                                    "explicit",
                                    "export",
                                    "extern",
                                    "false",
                                    "float",
                                    "for",
                                    "friend",
                                    "goto",
                                    "if",
                                    "inline",
                                    "int",
                                    "long",
                                    "mutable",
                                    "namespace",
                                    "new",
                                    "noexcept",
                                    "not",
                                    "nullptr",
                                    "operator",
                                    "or",
                                    "private",
                                    "protected",
                                    "public",
                                    "register",
                                    "reinterpret_cast",
                                    "requires",
                                    "return",
                                    "short",
                                    "signed",
                                    "sizeof",
                                    "static",
                                    "static_assert",
                                    "static_cast",
                                    "struct",
                                    "switch",
                                    "template",
                                    "this",
                                    "thread_local",
                                    "throw",
                                    "true",
                                    "try",
                                    "typedef",
                                    "typeid",
                                    "typename",
                                    "union",
                                    "unsigned",
                                    "using",
                                    "virtual",
                                    "void",
                                    "volatile",
                                    "wchar_t",
                                    "while",
                                    "xor",
                                    "__fastcall",
                                    "__published",
                                    "__property",
                                    "__closure",
                                    "__classid",
                                    "__declspec",
                                    "__int64",
                                    "__finally"};
  return Set;
}

// Scans a quoted literal from its opening quote; answers the index past its
// closing quote, or the line's end when it is not closed.
int QuotedEnd(const QString &Line, int From, QChar Quote) {
  int I = From + 1;
  while (I < Line.size()) {
    if (Line[I] == u'\\') {
      I += 2;
      continue;
    }
    if (Line[I++] == Quote)
      return I;
  }
  return int(Line.size());
}

// R"delim( ... )delim" on one line, from the R.
int RawStringEnd(const QString &Line, int From) {
  const int Open = int(Line.indexOf(u'(', From + 2));
  if (Open < 0)
    return int(Line.size());
  const QString Close = u')' + Line.mid(From + 2, Open - From - 2) + u'"';
  const int End = int(Line.indexOf(Close, Open + 1));
  return End < 0 ? int(Line.size()) : End + int(Close.size());
}

int NumberEnd(const QString &Line, int From) {
  int I = From;
  while (I < Line.size()) {
    const QChar C = Line[I];
    const bool Exponent = (C == u'+' || C == u'-') && I > From && QString("eEpP").contains(Line[I - 1]) &&
                          !Line.mid(From, 2).startsWith(QLatin1String("0x"), Qt::CaseInsensitive);
    // A digit separator only between digits.
    const bool Separator = C == u'\'' && I + 1 < Line.size() && Line[I + 1].isLetterOrNumber();
    if (!(IsIdentChar(C) || C == u'.' || Exponent || Separator))
      break;
    ++I;
  }
  return I;
}

} // namespace

std::vector<TCppRun> ScanCppLine(const QString &Line, bool &InComment) {
  std::vector<TCppRun> Runs;
  const int N = int(Line.size());
  int I = 0;
  auto Add = [&Runs](int Start, int End, TCppToken Kind) {
    if (End > Start)
      Runs.push_back({Start, End - Start, Kind});
  };
  if (InComment) {
    const int End = int(Line.indexOf(QLatin1String("*/")));
    if (End < 0) {
      Add(0, N, TCppToken::Comment);
      return Runs;
    }
    Add(0, End + 2, TCppToken::Comment);
    InComment = false;
    I = End + 2;
  }
  // A directive: the hash and its name; the rest of the line reads as code.
  bool LineStart = true;
  for (int J = 0; J < I; ++J)
    LineStart = LineStart && Line[J].isSpace();
  while (I < N) {
    const QChar C = Line[I];
    if (C.isSpace()) {
      ++I;
      continue;
    }
    if (C == u'#' && LineStart) {
      int End = I + 1;
      while (End < N && Line[End].isSpace())
        ++End;
      while (End < N && IsIdentChar(Line[End]))
        ++End;
      Add(I, End, TCppToken::Preprocessor);
      I = End;
      // #include <file>: the file name reads as a string.
      if (Line.mid(Runs.back().Start, Runs.back().Length).endsWith(QLatin1String("include"))) {
        int Open = I;
        while (Open < N && Line[Open].isSpace())
          ++Open;
        if (Open < N && Line[Open] == u'<') {
          const int Close = int(Line.indexOf(u'>', Open));
          I = Close < 0 ? N : Close + 1;
          Add(Open, I, TCppToken::String);
        }
      }
      LineStart = false;
      continue;
    }
    LineStart = false;
    if (C == u'/' && I + 1 < N && Line[I + 1] == u'/') {
      Add(I, N, TCppToken::Comment);
      break;
    }
    if (C == u'/' && I + 1 < N && Line[I + 1] == u'*') {
      const int End = int(Line.indexOf(QLatin1String("*/"), I + 2));
      if (End < 0) {
        Add(I, N, TCppToken::Comment);
        InComment = true;
        break;
      }
      Add(I, End + 2, TCppToken::Comment);
      I = End + 2;
      continue;
    }
    if (C == u'"' || C == u'\'') {
      const int End = QuotedEnd(Line, I, C);
      Add(I, End, C == u'"' ? TCppToken::String : TCppToken::Char);
      I = End;
      continue;
    }
    if (C.isDigit() || (C == u'.' && I + 1 < N && Line[I + 1].isDigit())) {
      const int End = NumberEnd(Line, I);
      Add(I, End, TCppToken::Number);
      I = End;
      continue;
    }
    if (IsIdentStart(C)) {
      int End = I + 1;
      while (End < N && IsIdentChar(Line[End]))
        ++End;
      const QString Word = Line.mid(I, End - I);
      // A prefixed literal: u8"...", L'x', R"(...)".
      if (End < N && (Line[End] == u'"' || Line[End] == u'\'') &&
          QStringList({"L", "u", "U", "u8", "R", "LR", "uR", "UR", "u8R"}).contains(Word)) {
        const int LitEnd = Word.endsWith(u'R') && Line[End] == u'"' ? RawStringEnd(Line, End - 1)
                                                                    : QuotedEnd(Line, End, Line[End]);
        Add(I, LitEnd, Line[End] == u'"' ? TCppToken::String : TCppToken::Char);
        I = LitEnd;
        continue;
      }
      if (Keywords().contains(Word))
        Add(I, End, TCppToken::Keyword);
      I = End;
      continue;
    }
    ++I;
  }
  return Runs;
}

TCppColouring::TCppColouring() {
  auto Set = [this](TCppToken Kind, const QColor &Colour, bool Bold = false, bool Italic = false) {
    QTextCharFormat &F = FFormats[int(Kind)];
    F.setForeground(Colour);
    if (Bold)
      F.setFontWeight(QFont::Bold);
    F.setFontItalic(Italic);
  };
  Set(TCppToken::Keyword, QColor(0x00, 0x00, 0x80), true);
  Set(TCppToken::Preprocessor, QColor(0x00, 0x80, 0x80));
  Set(TCppToken::String, QColor(0xA3, 0x15, 0x15));
  Set(TCppToken::Char, QColor(0xA3, 0x15, 0x15));
  Set(TCppToken::Number, QColor(0x09, 0x86, 0x58));
  Set(TCppToken::Comment, QColor(0x00, 0x80, 0x00), false, true);
}

const QTextCharFormat &TCppColouring::FormatOf(TCppToken Kind) const { return FFormats[int(Kind)]; }

std::vector<TCppRun> TCppColouring::RunsOf(const TEditorText &Text, int Line) {
  bool InComment = StartsInComment(Text, Line);
  return ScanCppLine(Text.LineView(Line), InComment);
}

TCppColouring::TMark TCppColouring::LastMark(const TEditorText &Text, int Pos, int &Star) {
  const TDocument &D = Text.Doc();
  for (std::size_t At = std::size_t(Pos); At > 0;) {
    const std::size_t Found = D.FindLast('*', 0, At);
    if (Found == At)
      return TMark::None;
    const bool Opens = Found > 0 && D.At(Found - 1) == '/';
    const bool Closes = Found + 1 < std::size_t(Pos) && D.At(Found + 1) == '/';
    Star = int(Found);
    if (Opens)
      return TMark::Open;
    if (Closes)
      return TMark::Close;
    At = Found;
  }
  return TMark::None;
}

bool TCppColouring::StartsInComment(const TEditorText &Text, int Line) {
  if (Line <= 0)
    return false;
  if (auto It = FStarts.find(Line); It != FStarts.end())
    return It->second;
  // The line after one that is known, as drawing goes down a page.
  if (auto It = FStarts.find(Line - 1); It != FStarts.end()) {
    bool InComment = It->second;
    ScanCppLine(Text.LineView(Line - 1), InComment);
    return FStarts[Line] = InComment;
  }
  // Up from the line to the last mark: nothing above, or a "*/", says the
  // line starts outside; a "/*" leaves it to how the mark's own line ends,
  // which depends on how that line starts. The lines so asked are walked
  // up in a loop, then read down.
  std::vector<std::pair<int, int>> Asked; // a line, and the line of its last mark
  int At = Line;
  bool InComment = false;
  for (;;) {
    if (auto It = FStarts.find(At); It != FStarts.end()) {
      InComment = It->second;
      break;
    }
    int Star = 0;
    const TMark Mark = At == 0 ? TMark::None : LastMark(Text, Text.LineStart(At), Star);
    if (Mark != TMark::Open) {
      InComment = false;
      break;
    }
    const int MarkLine = Text.LineOf(Star);
    Asked.emplace_back(At, MarkLine);
    At = MarkLine;
  }
  FStarts[At] = InComment;
  for (auto It = Asked.rbegin(); It != Asked.rend(); ++It) {
    ScanCppLine(Text.LineView(It->second), InComment);
    FStarts[It->first] = InComment;
  }
  return InComment;
}

void TCppColouring::Reset(int) { FStarts.clear(); }

void TCppColouring::Changed(const TEditorText::TLineChange &Change) {
  // A line's start depends on the lines above it only: what is known down to
  // the first changed line stays.
  FStarts.erase(FStarts.upper_bound(Change.From), FStarts.end());
  // Kept from scrolling about a large text: a bound on what is kept.
  if (FStarts.size() > 100000)
    FStarts.clear();
}

} // namespace ide
