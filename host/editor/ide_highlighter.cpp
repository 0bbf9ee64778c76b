/*
 * Splits lines of C++ into coloured runs and works out, for any line, whether a block comment is
 * already open where it starts. ScanCppLine reads one line from left to right and carries the
 * comment state in and out through InComment. TCppColouring supplies that state: RunsOf asks
 * StartsInComment, scans the line, and stores how the next one starts. FStarts is the shared store
 * of known line starts. It is trusted without rereading the text, so Changed or Reset has to run
 * after an edit or a new text, before lines are asked for again.
 */
#include "ide_highlighter.h"

#include <QColor>

#include <algorithm>

namespace ide {

namespace {

bool IsIdentStart(QChar Char) { return Char.isLetter() || Char == u'_'; }
bool IsIdentChar(QChar Char) { return Char.isLetterOrNumber() || Char == u'_'; }

bool IsKeyword(QStringView Word) {
  // The language's keywords and the platform compiler's extensions that units
  // written for it use.
  static const std::vector<QString> Sorted = [] {
    std::vector<QString> Words = {"alignas",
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
    // The binary search needs the words in code unit order, and the list as written is not in it:
    // char8_t stands before char16_t. A keyword can therefore be added anywhere in the list.
    std::sort(Words.begin(), Words.end());
    return Words;
  }();
  // Looked up in place: an identifier is not copied to be looked for.
  return std::binary_search(Sorted.begin(), Sorted.end(), Word,
                            [](QStringView Left, QStringView Right) { return Left.compare(Right) < 0; });
}

bool IsLiteralPrefix(QStringView Word) {
  static constexpr const char16_t *Prefixes[] = {u"L", u"u", u"U", u"u8", u"R", u"LR", u"uR", u"UR", u"u8R"};
  return std::any_of(std::begin(Prefixes), std::end(Prefixes),
                     [Word](const char16_t *Prefix) { return Word == QStringView(Prefix); });
}

// Scans a quoted literal from its opening quote; answers the index past its
// closing quote, or the line's end when it is not closed.
int QuotedEnd(const QString &Line, int From, QChar Quote) {
  int At = From + 1;
  while (At < Line.size()) {
    if (Line[At] == u'\\') {
      // The backslash and the character after it go together, so an escaped quote does not close
      // the literal. A backslash that ends the line takes At past the size, which ends the loop,
      // and the line's size is answered.
      At += 2;
      continue;
    }
    if (Line[At++] == Quote)
      return At;
  }
  return int(Line.size());
}

// R"delim( ... )delim" on one line, from the R.
int RawStringEnd(const QString &Line, int From) {
  const int Open = int(Line.indexOf(u'(', From + 2));
  if (Open < 0)
    return int(Line.size());
  // The delimiter lies between the quote and the bracket. For R"x(a)x" with From 0, Open is 3, the
  // delimiter is the one character at 2, and the closing text )x" is found at 5, so the answer is
  // 8.
  const QString Close = u')' + Line.mid(From + 2, Open - From - 2) + u'"';
  const int End = int(Line.indexOf(Close, Open + 1));
  return End < 0 ? int(Line.size()) : End + int(Close.size());
}

// Takes digits, letters, underscores and dots alike, so suffixes and hexadecimal digits need no
// cases of their own. A sign belongs to the number only after an exponent letter: 1e-5 is one run,
// but 0x1E+2 stops before the plus, because E is a digit there.
int NumberEnd(const QString &Line, int From) {
  int At = From;
  while (At < Line.size()) {
    const QChar Char = Line[At];
    const bool Exponent = (Char == u'+' || Char == u'-') && At > From &&
                          QString("eEpP").contains(Line[At - 1]) &&
                          !Line.mid(From, 2).startsWith(QLatin1String("0x"), Qt::CaseInsensitive);
    // A digit separator only between digits.
    const bool Separator = Char == u'\'' && At + 1 < Line.size() && Line[At + 1].isLetterOrNumber();
    if (!(IsIdentChar(Char) || Char == u'.' || Exponent || Separator))
      break;
    ++At;
  }
  return At;
}

} // namespace

std::vector<TCppRun> ScanCppLine(const QString &Line, bool &InComment) {
  std::vector<TCppRun> Runs;
  const int Length = int(Line.size());
  int At = 0;
  // Takes an end index but stores a length, and drops empty runs, so a run in the result has at
  // least one character.
  auto Add = [&Runs](int Start, int End, TCppToken Kind) {
    if (End > Start)
      Runs.push_back({Start, End - Start, Kind});
  };
  if (InComment) {
    const int End = int(Line.indexOf(QLatin1String("*/")));
    if (End < 0) {
      Add(0, Length, TCppToken::Comment);
      return Runs;
    }
    Add(0, End + 2, TCppToken::Comment);
    InComment = false;
    At = End + 2;
  }
  // A directive: the hash and its name; the rest of the line reads as code.
  bool LineStart = true;
  for (int J = 0; J < At; ++J)
    LineStart = LineStart && Line[J].isSpace();
  while (At < Length) {
    const QChar Char = Line[At];
    if (Char.isSpace()) {
      ++At;
      continue;
    }
    if (Char == u'#' && LineStart) {
      int End = At + 1;
      while (End < Length && Line[End].isSpace())
        ++End;
      while (End < Length && IsIdentChar(Line[End]))
        ++End;
      // This run holds at least the hash, so it is surely added, and Runs.back() below is the
      // directive itself.
      Add(At, End, TCppToken::Preprocessor);
      At = End;
      // #include <file>: the file name reads as a string.
      if (Line.mid(Runs.back().Start, Runs.back().Length).endsWith(QLatin1String("include"))) {
        int Open = At;
        while (Open < Length && Line[Open].isSpace())
          ++Open;
        if (Open < Length && Line[Open] == u'<') {
          const int Close = int(Line.indexOf(u'>', Open));
          // Without a closing bracket the name runs to the line's end.
          At = Close < 0 ? Length : Close + 1;
          Add(Open, At, TCppToken::String);
        }
      }
      LineStart = false;
      continue;
    }
    LineStart = false;
    if (Char == u'/' && At + 1 < Length && Line[At + 1] == u'/') {
      Add(At, Length, TCppToken::Comment);
      break;
    }
    if (Char == u'/' && At + 1 < Length && Line[At + 1] == u'*') {
      const int End = int(Line.indexOf(QLatin1String("*/"), At + 2));
      if (End < 0) {
        Add(At, Length, TCppToken::Comment);
        InComment = true;
        break;
      }
      Add(At, End + 2, TCppToken::Comment);
      At = End + 2;
      continue;
    }
    if (Char == u'"' || Char == u'\'') {
      const int End = QuotedEnd(Line, At, Char);
      Add(At, End, Char == u'"' ? TCppToken::String : TCppToken::Char);
      At = End;
      continue;
    }
    if (Char.isDigit() || (Char == u'.' && At + 1 < Length && Line[At + 1].isDigit())) {
      const int End = NumberEnd(Line, At);
      Add(At, End, TCppToken::Number);
      At = End;
      continue;
    }
    // The word is taken whole even when it gets no colour. Stopping inside it would let the 2 of
    // x2 read as a number, or the int in print as a keyword.
    if (IsIdentStart(Char)) {
      int End = At + 1;
      while (End < Length && IsIdentChar(Line[End]))
        ++End;
      const QStringView Word = QStringView(Line).mid(At, End - At);
      // A prefixed literal: u8"...", L'x', R"(...)".
      if (End < Length && (Line[End] == u'"' || Line[End] == u'\'') && IsLiteralPrefix(Word)) {
        // End is at the quote, so End - 1 is the R that RawStringEnd counts from, whatever stands
        // before it: in u8R"(a)" that is index 2. The run itself still starts at the prefix.
        const int LitEnd = Word.endsWith(u'R') && Line[End] == u'"' ? RawStringEnd(Line, End - 1)
                                                                    : QuotedEnd(Line, End, Line[End]);
        Add(At, LitEnd, Line[End] == u'"' ? TCppToken::String : TCppToken::Char);
        At = LitEnd;
        continue;
      }
      if (IsKeyword(Word))
        Add(At, End, TCppToken::Keyword);
      At = End;
      continue;
    }
    ++At;
  }
  return Runs;
}

TCppColouring::TCppColouring() {
  auto Set = [this](TCppToken Kind, const QColor &Colour, bool Bold = false, bool Italic = false) {
    // The kind's enum value is the index, so FFormats must have as many entries as TCppToken has
    // kinds.
    QTextCharFormat &Format = FFormats[int(Kind)];
    Format.setForeground(Colour);
    if (Bold)
      Format.setFontWeight(QFont::Bold);
    Format.setFontItalic(Italic);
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
  std::vector<TCppRun> Runs = ScanCppLine(Text.LineView(Line), InComment);
  // How the next line starts is now known: a page is drawn downwards, and
  // the next line need not read this one again.
  if (Line + 1 < Text.LineCount())
    FStarts[Line + 1] = InComment;
  return Runs;
}

TCppColouring::TMark TCppColouring::LastMark(const TEditorText &Text, int Pos, int &Star) {
  const TDocument &Document = Text.Doc();
  // Goes up from star to star. FindLast answering At is taken as no star left. A star with no
  // slash beside it, as in a * b, is passed over and the search resumes before it.
  for (std::size_t At = std::size_t(Pos); At > 0;) {
    const std::size_t Found = Document.FindLast('*', 0, At);
    if (Found == At)
      return TMark::None;
    const bool Opens = Found > 0 && Document.At(Found - 1) == '/';
    // The slash must also lie before Pos, as text from Pos on is not to be looked at.
    const bool Closes = Found + 1 < std::size_t(Pos) && Document.At(Found + 1) == '/';
    Star = int(Found);
    if (Opens)
      return TMark::Open;
    if (Closes)
      return TMark::Close;
    At = Found;
  }
  return TMark::None;
}

// Tries the cheapest source first: the stored answer, then one scan of the line above if its start
// is known, then the walk up through the marks. What it works out is stored for later calls.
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

// The count is not needed, as starts are worked out only when a line is asked for.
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
