/*
 * Runs a text script against the forms of a Qt program. The constructor splits the text into
 * numbered word lists; Run takes them in order, and Dispatch finds the command, checks its
 * argument count and calls it. A command answers an empty string for success or the reason it
 * failed, and the first failure ends the run. A modal form opened by a command runs the following
 * lines inside that command, and a message box, beep or file dialog takes the next unread line as
 * its answer. All of them share the position FNext, so an answer must be the next line when its
 * box appears.
 */
#include "script_driver.h"
#include "script_glob.h"
#include "script_keys.h"
#include "script_memos.h"

#include "vcl_accessnames.h"
#include "vcl_cp1252.h"
#include "vcl_forms.h"
#include "vcl_largememo.h"
#include "vcl_win32.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QTabWidget>
#include <QTreeView>

#include <algorithm>
#include <cassert>

namespace script {

using namespace vcl;

namespace {

QString Quote(const QString &Text) { return '"' + Text + '"'; }

// A failure names what the script said and what was found, which may be
// megabytes long: its start and its end are enough to tell where it went wrong.
QString Shortened(const QString &Message) {
  // A message of up to 1300 characters stays whole. One of 1301 loses 101, and the spare 100 in
  // the test keeps the notice from being longer than what it replaces.
  constexpr qsizetype Head = 1000, Tail = 200;
  if (Message.size() <= Head + Tail + 100)
    return Message;
  return Message.left(Head) + " ... (" + QString::number(Message.size() - Head - Tail) +
         " characters left out) ... " + Message.right(Tail);
}

// Gathers the page controls depth first, an outer one before those on its pages, so that a caption
// is looked for in that order by RunPage.
void CollectTabs(QWidget *Parent, std::vector<QTabWidget *> &Out) {
  for (QObject *Child : Parent->children()) {
    auto *CW = qobject_cast<QWidget *>(Child);
    // A dialog is a child object of its parent form too; its pages belong to another window and
    // are left out.
    if (!CW || CW->isWindow())
      continue;
    if (auto *Tabs = qobject_cast<QTabWidget *>(CW))
      Out.push_back(Tabs);
    CollectTabs(CW, Out);
  }
}

// Fails on an empty word or one such as "3x". A negative number passes, so callers check the range
// themselves.
bool ParseIndex(const QString &Text, int &Index) {
  bool Ok = false;
  Index = Text.toInt(&Ok);
  return Ok;
}

} // namespace

// A script may write a caption as the program stores it or as it is drawn. The last comparison
// also accepts two stored forms that differ but are drawn alike.
bool TScriptDriver::CaptionIs(const QString &Actual, const QString &Wanted) {
  return Actual == Wanted || vcl::DrawnCaption(Actual) == Wanted ||
         vcl::DrawnCaption(Actual) == vcl::DrawnCaption(Wanted);
}

// Searches level by level, so a page control directly on the form is found before one nested
// deeper in an earlier child, which the depth-first CollectTabs would put first. Null when the
// form has none.
QTabWidget *TScriptDriver::FirstTabs(QWidget *Form) {
  // The outermost page control, not one inside another window.
  std::vector<QWidget *> Level{Form};
  while (!Level.empty()) {
    std::vector<QWidget *> NextLevel;
    for (QWidget *Widget : Level)
      for (QObject *Child : Widget->children()) {
        auto *CW = qobject_cast<QWidget *>(Child);
        if (!CW || CW->isWindow())
          continue;
        if (auto *Tabs = qobject_cast<QTabWidget *>(CW))
          return Tabs;
        NextLevel.push_back(CW);
      }
    Level = std::move(NextLevel);
  }
  return nullptr;
}

// Line numbers count from 1 and include blank and comment lines, although those are not stored. A
// line that does not split is recorded as a failure at once, so a later Run executes nothing, not
// even the good lines before it.
TScriptDriver::TScriptDriver(QString ScriptName, const QString &Text) : FName(std::move(ScriptName)) {
  const QStringList Lines = Text.split('\n');
  for (int I = 0; I < Lines.size(); ++I) {
    TArgs Words;
    QString Error;
    if (!SplitLine(Lines[I], Words, Error)) {
      Fail(I + 1, Error);
      return;
    }
    // A stored line thus has at least one word; Dispatch and TakeAnswer read word 0 without
    // asking.
    if (!Words.empty())
      FLines.push_back({I + 1, std::move(Words)});
  }
}

// A program cannot add a command of the Answer kind: such lines are taken by TakeAnswer, which is
// called with built-in verbs, and would have nothing to run them.
void TScriptDriver::AddCommand(TScriptCommand Command) {
  assert(!Command.Verb.isEmpty() && Command.Run && Command.Place != TCommandPlace::Answer);
  FCommands.push_back(std::move(Command));
}

// The short form for commands that need no form. The function gets the words with the verb at
// index 0, and with no limit on their count it has to check them itself.
void TScriptDriver::AddCommand(const QString &Name, TCommand Command) {
  AddCommand(TScriptCommand{
      .Verb = Name,
      .MaxArgs = TScriptCommand::AnyCount,
      .Place = TCommandPlace::Driver,
      .Run = [Command = std::move(Command)](TScriptDriver &, QWidget *,
                                            const TArgs &Args) { return Command(Args); },
  });
}

// The built-in commands come first here, while FindCommand looks at the program's own first. A
// program's command that replaces a built-in one is therefore listed as well as the one it hides.
std::vector<TScriptCommand> TScriptDriver::Commands() const {
  std::vector<TScriptCommand> All = BuiltInCommands();
  All.insert(All.end(), FCommands.begin(), FCommands.end());
  return All;
}

// A program's command hides a built-in one of the same verb. Answers are not affected: TakeAnswer
// compares a line's first word with the built-in verb directly. Null when neither table has the
// verb.
const TScriptCommand *TScriptDriver::FindCommand(const QString &Verb) const {
  // The program's own come first, as they always did.
  for (const TScriptCommand &Command : FCommands)
    if (Command.Verb == Verb)
      return &Command;
  for (const TScriptCommand &Command : BuiltInCommands())
    if (Command.Verb == Verb)
      return &Command;
  return nullptr;
}

// The verb's value is its index in the table. Code that compares or reports a verb asks here, so
// that the spelling stands in one place.
const QString &TScriptDriver::Verb(TVerb Which) {
  assert(Which < TVerb::Count);
  return BuiltInCommands()[std::size_t(Which)].Verb;
}

// Syntax texts need the escaping most: "check NAME on|off" would otherwise break its row into an
// extra cell.
QString CommandTableMarkdown(const std::vector<TScriptCommand> &Commands) {
  // The bar separates a table's cells in Markdown, so a cell's own is escaped.
  const auto Cell = [](const QString &Text) { return QString(Text).replace('|', "\\|"); };
  QString Table = "| command | what it does | recorded from |\n|---|---|---|\n";
  for (const TScriptCommand &Command : Commands)
    Table += "| `" + Cell(Command.Syntax) + "` | " + Cell(Command.Does) + " | " +
             (Command.Recorded.isEmpty() ? QString("not recorded") : Cell(Command.Recorded)) + " |\n";
  return Table;
}

// Splits at white space, with quotes holding words together: expect Edit1 "say \"hi\"" # note
// gives the three words expect, Edit1 and say "hi". An empty pair of quotes gives an empty word,
// which set needs for an empty line. A quote counts as an opening one just at a word's start, so
// a"b is one word of three characters.
bool TScriptDriver::SplitLine(const QString &Line, TArgs &Words, QString &Error) {
  Words.clear();
  int At = 0;
  const int Length = Line.size();
  while (At < Length) {
    if (Line[At].isSpace()) {
      ++At;
      continue;
    }
    // A comment starts where a word could start; the sign inside a word, as in a#b, or inside
    // quotes is an ordinary character.
    if (Line[At] == '#')
      break;
    QString Word;
    if (Line[At] == '"') {
      ++At;
      bool Closed = false;
      while (At < Length) {
        // The backslash escapes nothing but a quote, and otherwise stays in the word, so that \*
        // reaches GlobMatch intact. A quoted text therefore cannot end in a backslash: the closing
        // quote would be read as part of the text and the line as unterminated.
        if (Line[At] == '\\' && At + 1 < Length && Line[At + 1] == '"') {
          Word += '"';
          At += 2;
          continue;
        }
        if (Line[At] == '"') {
          Closed = true;
          ++At;
          break;
        }
        Word += Line[At++];
      }
      if (!Closed) {
        Error = "unterminated string";
        return false;
      }
    } else {
      while (At < Length && !Line[At].isSpace())
        Word += Line[At++];
    }
    Words.push_back(Word);
  }
  return true;
}

namespace {

// Matches the whole text, letter case included, with the star standing for any run of characters,
// also an empty one. Text needs no more than size() and indexing.
template <typename TText> bool Glob(const QString &Pattern, const TText &Text) {
  // Tokens: literal characters and stars; backtracking over the last star is
  // enough for "*" patterns.
  struct TTok {
    bool Star;
    QChar C;
  };
  std::vector<TTok> Tokens;
  for (int I = 0; I < Pattern.size(); ++I) {
    // An escaped star becomes a literal token, told from a real one by its flag. A backslash
    // before any other character is a literal backslash.
    if (Pattern[I] == '\\' && I + 1 < Pattern.size() && Pattern[I + 1] == '*') {
      Tokens.push_back({false, '*'});
      ++I;
    } else if (Pattern[I] == '*') {
      Tokens.push_back({true, {}});
    } else {
      Tokens.push_back({false, Pattern[I]});
    }
  }
  // StarP and StarT remember the last star and where its run ends. With "a*bc" on "abbc" the star
  // is met at text index 1; b matches there, c fails on index 2, so the star takes one character
  // more and b and c match at 2 and 3.
  std::size_t Pi = 0, Ti = 0, StarP = std::string::npos, StarT = 0;
  const std::size_t TN = std::size_t(Text.size());
  while (Ti < TN) {
    if (Pi < Tokens.size() && !Tokens[Pi].Star && Tokens[Pi].C == Text[qsizetype(Ti)]) {
      ++Pi;
      ++Ti;
    } else if (Pi < Tokens.size() && Tokens[Pi].Star) {
      StarP = Pi++;
      StarT = Ti;
    } else if (StarP != std::string::npos) {
      // Goes back to just behind the star and lets it swallow one more character. StarT grows each
      // time, so the loop ends.
      Pi = StarP + 1;
      Ti = ++StarT;
    } else {
      return false;
    }
  }
  // Stars left over match the empty rest, so "abc*" accepts "abc"; a literal left over makes the
  // match fail.
  while (Pi < Tokens.size() && Tokens[Pi].Star)
    ++Pi;
  return Pi == Tokens.size();
}

// expect and expect-contains on a memo for large texts, matched a piece at a
// time as the text is made, never held whole. Its line breaks are CR LF
// here; a pattern holds no line break, so it matches as it would the
// widgets' text.
QString ExpectLargeText(const TLargeMemo &Memo, const TScriptDriver::TArgs &Args) {
  // The same function serves both verbs. The first word decides whether the pattern must cover the
  // whole text or may be found anywhere in it.
  const bool Whole = Args[0] == "expect";
  TPieceGlob Match = Whole ? TPieceGlob::Pattern(Args[2]) : TPieceGlob::Containing(Args[2]);
  Memo.Lines().WholeText([&Match](const char *Piece, std::size_t Size) { Match.Feed(Piece, Size); });
  if (Match.Matched())
    return {};
  // The report quotes at most 1000 bytes of the start the matcher offers, and the dots say that it
  // had more.
  constexpr std::size_t Shown = 1000;
  const std::string &Start = Match.Start();
  const QString Found = FromAnsiLines(Start.substr(0, Shown)) + (Start.size() > Shown ? "..." : "");
  return (Whole ? "expected " : "expected text containing ") + Args[1] + " " + Quote(Args[2]) +
         " but found " + Quote(Found);
}

} // namespace

// The pattern has to cover the whole text: "Proj*" accepts "Project1" but not "My Project1".
bool TScriptDriver::GlobMatch(const QString &Pattern, const QString &Text) { return Glob(Pattern, Text); }

// Answers the text a user would look at in the control. For a combo box that is the current text,
// not its items; a window's title is the last resort, tried when no control type fits. False
// leaves Text as it was.
bool TScriptDriver::ControlText(QWidget *Control, QString &Text) {
  if (auto *Label = qobject_cast<QLabel *>(Control))
    Text = Label->text();
  else if (auto *Button = qobject_cast<QAbstractButton *>(Control))
    Text = Button->text();
  else if (auto *Edit = qobject_cast<QLineEdit *>(Control))
    Text = Edit->text();
  else if (IsTextEditor(Control))
    Text = TextEditorText(Control);
  else if (auto *Large = qobject_cast<TLargeMemo *>(Control))
    Text = Large->PlainText();
  else if (auto *Combo = qobject_cast<QComboBox *>(Control))
    Text = Combo->currentText();
  else if (auto *Group = qobject_cast<QGroupBox *>(Control))
    Text = Group->title();
  else if (auto *List = qobject_cast<QListWidget *>(Control)) {
    // One line per item, so that ControlLine can find an item by its number. An item whose own
    // text has a line break takes up two numbers.
    QStringList Lines;
    for (int I = 0; I < List->count(); ++I)
      Lines << List->item(I)->text();
    Text = Lines.join('\n');
  } else if (Control->isWindow())
    Text = Control->windowTitle();
  else
    return false;
  return true;
}

// Numbers count from 0. False when the control has no text or the number is past the end.
bool TScriptDriver::ControlLine(QWidget *Control, std::size_t Number, QString &Line) {
  // A large memo hands out one line without making the whole text.
  if (auto *Large = qobject_cast<TLargeMemo *>(Control)) {
    const TMemoText &Lines = Large->Lines();
    if (Number >= Lines.LineCount())
      return false;
    Line = Lines.Span({Number, 0}, {Number, Lines.LineLength(Number)});
    return true;
  }
  QString Text;
  if (!ControlText(Control, Text))
    return false;
  const QStringList All = Text.split('\n');
  if (Number >= std::size_t(All.size()))
    return false;
  Line = All[qsizetype(Number)];
  return true;
}

// Keeps the first failure, since what follows is often a consequence of it. FFailure holds the
// reason alone, FError puts the script's name and line in front.
void TScriptDriver::Fail(int Line, const QString &Message) {
  if (Failed())
    return;
  FFailedLine = Line;
  FFailure = Shortened(Message);
  FError = FName + ":" + QString::number(Line) + ": " + FFailure;
}

// The window a command acts on: the one addressed with window, else the innermost modal form that
// still exists, else the main window. A form deleted while it ran leaves a null entry in FModal,
// which is passed over.
QWidget *TScriptDriver::Front() const {
  if (FAddressed)
    return FAddressed;
  for (auto It = FModal.rbegin(); It != FModal.rend(); ++It)
    if (*It)
      return It->data();
  return FMainWindow;
}

// No modal form limits this outermost loop, so it ends with the last line or the first failure. A
// script without commands succeeds.
bool TScriptDriver::Run() {
  RunLines(nullptr);
  return !Failed();
}

// Runs lines until the script ends, fails or the given modal form goes away. It is entered again
// for a form opened by a command: with "click Open", "click OK", "expect ...", the first click
// opens a form whose inner loop runs the second; that closes the form, and the outer loop goes on
// with expect.
void TScriptDriver::RunLines(TForm *Modal) {
  QPointer<TForm> Guard(Modal);
  while (!Failed() && FNext < FLines.size()) {
    // Asked before a line is taken, so the line after the one that closed the form is left for the
    // outer loop. The guard is needed because the form may have been deleted, not just hidden.
    if (Modal && (!Guard || !Guard->isVisible()))
      return;
    // The position moves on before the line runs. Execute may come back here through RunModal or
    // TakeAnswer, and they must find the next line, not this one again.
    const TLine &Line = FLines[FNext++];
    FCurrentLine = Line.Number;
    Execute(Line);
    // Lets the program handle what the line caused before the next line looks at it. A form or box
    // may also open from here and take the lines that follow.
    QApplication::processEvents();
  }
}

// Finds the outermost modal form that found this window open when it came up. FModal and FBlocked
// are read by the same index. A window opened later is in no list and stays usable, so null means
// that nothing blocks it.
const TForm *TScriptDriver::BlockerOf(const QWidget *Window) const {
  for (std::size_t I = 0; I < FModal.size() && I < FBlocked.size(); ++I)
    if (FModal[I] &&
        std::any_of(FBlocked[I].begin(), FBlocked[I].end(),
                    [Window](const QPointer<QWidget> &Blocked) { return Blocked.data() == Window; }))
      return FModal[I].data();
  return nullptr;
}

// Takes the place of a modal event loop: the form is shown without one, and the script's next
// lines run until it closes. Answers the form's result, which the program gets as it would from a
// user's choice.
int TScriptDriver::RunModal(TForm *Form) {
  QPointer<TForm> Guard(Form);
  std::vector<QPointer<QWidget>> Blocked;
  // Taken before the form is shown, while the list still holds just the windows that the form will
  // block. Outer modal forms are among them.
  for (QWidget *Window : QApplication::topLevelWidgets())
    if (Window != Form && Window->isVisible())
      Blocked.emplace_back(Window);
  // Both lists grow together, and shrink together below, so that an index means the same form in
  // both.
  FModal.emplace_back(Form);
  FBlocked.push_back(std::move(Blocked));
  // Commands now go to the new form even if another window was addressed. The address is not put
  // back when the form closes; the script names the window again if it needs it.
  FAddressed = nullptr;
  // Must come before show, because Qt applies a change of modality when a window is shown, not
  // while it is visible.
  Form->setModal(true);
  Form->show();
  QApplication::processEvents();
  RunLines(Form);
  // The script ended or failed with the form still open: close it as Esc would,
  // so that every modal run returns.
  if (Guard && Guard->isVisible())
    Guard->done(mrCancel);
  // Removes this form by searching for it, along with any entry whose form has been deleted. Going
  // from the end keeps an erase from shifting entries not yet visited.
  for (std::size_t I = FModal.size(); I-- > 0;)
    if (FModal[I].isNull() || FModal[I].data() == Form) {
      FModal.erase(FModal.begin() + std::ptrdiff_t(I));
      FBlocked.erase(FBlocked.begin() + std::ptrdiff_t(I));
    }
  // A form deleted during its run has no result left to read and counts as cancelled.
  return Guard ? Guard->result() : mrCancel;
}

// Consumes the next line if it is the expected kind of answer and hands over its words. False
// means that the run has failed, now or earlier, and the caller must fall back on an answer of its
// own so that the program can go on.
bool TScriptDriver::TakeAnswer(const QString &Kind, const QString &What, TArgs &Words) {
  if (Failed())
    return false;
  if (FNext >= FLines.size() || FLines[FNext].Words[0] != Kind) {
    // Reported at the line that was running when the box came up. The line that did not fit stays
    // unread.
    Fail(FCurrentLine, "unexpected " + What);
    return false;
  }
  const TLine &Line = FLines[FNext++];
  // From here on a complaint about the answer names the answer's own line.
  FCurrentLine = Line.Number;
  Words = Line.Words;
  return true;
}

// Nothing is shown: the next script line is compared with the box and picks the button. Whatever
// goes wrong is recorded as the failure, but a button's code is returned in all cases, because the
// program is waiting for one.
int TScriptDriver::MessageBox(const std::string &Text, const std::string &Caption, unsigned Flags) {
  const QString ShownText = FromAnsi(Text), ShownCaption = FromAnsi(Caption);
  // A box's buttons, the first of which answers when the script names none.
  const unsigned Kind = Flags & 0x0F;
  // The low four bits choose the buttons, so the icon bits do not matter here: MB_YESNO with
  // MB_ICONHAND still gives Yes and No. Any kind not named gets OK alone. The order counts: the
  // first button is the default answer, and the last one is given back after a failure.
  const std::vector<std::pair<QString, int>> Buttons =
      Kind == MB_YESNOCANCEL
          ? std::vector<std::pair<QString, int>>{{"Yes", IDYES}, {"No", IDNO}, {"Cancel", IDCANCEL}}
      : Kind == MB_YESNO    ? std::vector<std::pair<QString, int>>{{"Yes", IDYES}, {"No", IDNO}}
      : Kind == MB_OKCANCEL ? std::vector<std::pair<QString, int>>{{"OK", IDOK}, {"Cancel", IDCANCEL}}
                            : std::vector<std::pair<QString, int>>{{"OK", IDOK}};
  TArgs Words;
  if (!TakeAnswer(Verb(TVerb::ExpectMessage), "message box " + Quote(ShownCaption) + " " + Quote(ShownText),
                  Words))
    return Buttons.back().second;
  // Counted here because Dispatch never runs an answer line and so never applies the table's
  // limits to it. The verb is one of the words, hence 3 or 4.
  if (Words.size() != 3 && Words.size() != 4) {
    Fail(FCurrentLine, "expect-message takes a caption, a text and, for a box that asks, a button");
    return Buttons.back().second;
  }
  // The mismatch is recorded and the box is still answered as the line says; the run stops once
  // control is back in RunLines.
  if (!GlobMatch(Words[1], ShownCaption) || !GlobMatch(Words[2], ShownText))
    Fail(FCurrentLine, "expected message box " + Quote(Words[1]) + " " + Quote(Words[2]) + " but found " +
                           Quote(ShownCaption) + " " + Quote(ShownText));
  if (Words.size() == 3)
    return Buttons.front().second;
  for (const auto &[Name, Code] : Buttons)
    if (Name.compare(Words[3], Qt::CaseInsensitive) == 0)
      return Code;
  Fail(FCurrentLine, "the box " + Quote(ShownCaption) + " has no button " + Words[3]);
  return Buttons.back().second;
}

// An error report is a box with no button bits set, so it has OK alone and an expect-message line
// answers it, with Title as the caption.
void TScriptDriver::ShowException(const std::string &Title, const std::string &Message) {
  MessageBox(Message, Title, MB_ICONHAND);
}

// Takes one expect-beep line for each beep; words after the verb are not looked at.
void TScriptDriver::Beep(unsigned) {
  TArgs Words;
  TakeAnswer(Verb(TVerb::ExpectBeep), "beep", Words);
}

// No value means a cancelled dialog. It is also the answer after a failure, so the program takes
// its cancel path while the run ends.
std::optional<std::string> TScriptDriver::OpenFile(const TOpenDialogRequest &Request) {
  TArgs Words;
  if (!TakeAnswer(Verb(TVerb::AnswerFile), "file dialog (" + FromAnsi(Request.Filter) + ")", Words))
    return std::nullopt;
  if (Words.size() != 2) {
    Fail(FCurrentLine, "answer-file takes a path or cancel");
    return std::nullopt;
  }
  // Quotes are gone by now, so "cancel" in quotes cancels too; a file of that name can be given as
  // ./cancel.
  if (Words[1] == "cancel")
    return std::nullopt;
  // With the folder /p, the answer a.txt becomes /p/a.txt. An absolute path, or any path when no
  // folder is set, is passed on as written.
  if (!FFileFolder.isEmpty() && QDir::isRelativePath(Words[1]))
    return ToAnsi(QDir(FFileFolder).filePath(Words[1]));
  return ToAnsi(Words[1]);
}

// Reports the state that the shift command set; any other key counts as up.
bool TScriptDriver::IsKeyDown(int VirtualKey) { return VirtualKey == VK_SHIFT && FShiftDown; }

unsigned short TScriptDriver::UserDefaultLangID() { return FLangId; }

// Walks down from the menu bar, one caption for each level: "File|Open" looks for File in the bar
// and for Open in its sub-menu. It uses the main window whatever window is addressed, and refuses
// while a modal form is open.
QString TScriptDriver::ChooseMenu(const QString &Path) {
  auto *Main = qobject_cast<QMainWindow *>(FMainWindow.data());
  if (!Main)
    return "there is no main window with a menu bar";
  for (auto &Modal : FModal)
    if (Modal)
      return "a modal form is open (" + Quote(Modal->windowTitle()) + "); its menu bar cannot be reached";
  // Splitting gives at least one caption, even for an empty path, so the loop runs and Chosen is
  // set when it ends.
  const QStringList Captions = Path.split('|');
  QList<QAction *> Actions = Main->menuBar()->actions();
  QAction *Chosen = nullptr;
  for (int Level = 0; Level < Captions.size(); ++Level) {
    Chosen = nullptr;
    // The first item with the caption is taken, and whether it can be used is asked afterwards. An
    // enabled item of the same caption further down is not tried.
    for (QAction *Action : Actions)
      if (!Action->isSeparator() && CaptionIs(Action->text(), Captions[Level])) {
        Chosen = Action;
        break;
      }
    if (!Chosen)
      return "no menu item " + Quote(Captions[Level]);
    if (!Chosen->isEnabled() || !Chosen->isVisible())
      return "menu item " + Quote(Captions[Level]) + " is disabled or hidden";
    if (Level + 1 < Captions.size()) {
      if (!Chosen->menu())
        return "menu item " + Quote(Captions[Level]) + " has no sub-menu";
      Actions = Chosen->menu()->actions();
    }
  }
  if (Chosen->menu())
    return "menu item " + Quote(Captions.last()) + " opens a sub-menu; name an item in it";
  // The item's handler runs inside this call. If it opens a modal form through RunModal, the
  // script's lines for that form have run before this returns.
  Chosen->trigger();
  return {};
}

// The table is made on first use and kept for the whole run, so references into it stay good. Code
// that fills it must not call Verb or BuiltInCommands, since entering a static's initialization
// again is undefined behaviour.
const std::vector<TScriptCommand> &TScriptDriver::BuiltInCommands() {
  static const std::vector<TScriptCommand> Table = [] {
    using D = TScriptDriver;
    // The two adapters give member functions and plain functions the one signature that Run has.
    // This one drops the form, which is null for commands placed on the driver.
    const auto OnDriver = [](QString (D::*Action)(const TArgs &)) {
      return [Action](D &Driver, QWidget *, const TArgs &Args) { return (Driver.*Action)(Args); };
    };
    // For actions that work on the front form and need nothing of the driver's state.
    const auto OnForm = [](QString (*Action)(QWidget *, const TArgs &)) {
      return [Action](D &, QWidget *Front, const TArgs &Args) { return Action(Front, Args); };
    };
    const std::size_t Any = TScriptCommand::AnyCount;
    // Rows are filled by the verb's value, so their order below is free. A verb added to TVerb
    // without a row leaves an empty one, which the assert at the end catches.
    std::vector<TScriptCommand> Rows(static_cast<std::size_t>(TVerb::Count));
    const auto Row = [&Rows](TVerb Which) -> TScriptCommand & { return Rows[std::size_t(Which)]; };
    Row(TVerb::Menu) = {.Verb = "menu",
                        .Syntax = "menu \"Help|&Ombrex...\"",
                        .Takes = "one path such as \"Help|&About\"",
                        .MinArgs = 1,
                        .MaxArgs = 1,
                        .Does = "choose a menu item by its captions, parent first",
                        .Recorded = "a menu item chosen",
                        .Place = TCommandPlace::Driver,
                        .Run = OnDriver(&D::RunMenu)};
    Row(TVerb::Form) = {.Verb = "form",
                        .Syntax = "form \"Caption\"",
                        .Takes = "a caption",
                        .MinArgs = 1,
                        .MaxArgs = 1,
                        .Does = "assert the front form's caption",
                        .Recorded =
                            "an action on a form other than the last one named, or Ctrl+Alt+click on a "
                            "form's face",
                        .Run = OnForm(&D::RunForm)};
    Row(TVerb::Page) = {.Verb = "page",
                        .Syntax = "page \"Caption\"",
                        .Takes = "a page caption",
                        .MinArgs = 1,
                        .MaxArgs = 1,
                        .Does = "show a tab page of the front form",
                        .Recorded = "a tab chosen, by the mouse or the keys, and the pages Ctrl+Tab, "
                                    "Ctrl+Shift+Tab, Ctrl+PgDn and Ctrl+PgUp show from any control",
                        .UserInput = true,
                        .Run = OnForm(&D::RunPage)};
    // The table sets no upper limit, as a memo takes any number of lines; RunSet itself refuses
    // several texts for other controls.
    Row(TVerb::Set) = {.Verb = "set",
                       .Syntax = "set NAME \"text\"",
                       .Takes = "a control name and a text (a memo: one text per line)",
                       .MinArgs = 2,
                       .MaxArgs = Any,
                       .Does =
                           "set the text of an edit, memo or combo box; a memo takes one text per line (`set "
                           "tInsert \"line\" \"\"` ends the text with a line break)",
                       .Recorded = "text typed into a control, written when the next action comes",
                       .UserInput = true,
                       .Run = OnForm(&D::RunSet)};
    Row(TVerb::Type) = {.Verb = "type",
                        .Syntax = "type NAME \"text\"",
                        .Takes = "a control name and a text",
                        .MinArgs = 2,
                        .MaxArgs = 2,
                        .Does = "type the text at the cursor of the named control (which takes the focus "
                                "first), a key for each character, as a person types it",
                        .Recorded = "text typed into the IDE's editor, one line for a run of characters",
                        .UserInput = true,
                        .Run = OnForm(&D::RunType)};
    Row(TVerb::Check) = {.Verb = "check",
                         .Syntax = "check NAME on|off",
                         .Takes = "a control name and on or off",
                         .MinArgs = 2,
                         .MaxArgs = 2,
                         .Does = "tick or untick a check box",
                         .Recorded = "a check box or radio button clicked, or pressed with Space or Alt and "
                                     "the letter its caption marks",
                         .UserInput = true,
                         .Run = OnForm(&D::RunCheck)};
    Row(TVerb::Pick) = {.Verb = "pick",
                        .Syntax = "pick NAME N|\"Item|Child\"",
                        .Takes = "a control name and a line number, or for a tree its items' captions, "
                                 "parent first",
                        .MinArgs = 2,
                        .MaxArgs = 2,
                        .Does = "choose item N of a combo box, select line N of a list (its click fires), or "
                                "make the item of a tree its captions name the current one",
                        .Recorded = "an item of a combo box, a line of a list or an item of a tree "
                                    "chosen, by the mouse or the keys",
                        .UserInput = true,
                        .Run = OnForm(&D::RunPick)};
    Row(TVerb::Double) = {.Verb = "double",
                          .Syntax = "double NAME N|\"Item|Child\"",
                          .Takes = "a control name and a line number, or for a tree its items' captions, "
                                   "parent first",
                          .MinArgs = 2,
                          .MaxArgs = 2,
                          .Does = "double-click line N of a list, or the item of a tree its captions name "
                                  "(`double ProjectPane \"Project1|Unit1|Unit1.cpp\"`)",
                          .Recorded =
                              "a line of a list or an item of a tree double-clicked, or Enter pressed "
                              "on an item of a tree",
                          .UserInput = true,
                          .Run = OnForm(&D::RunPick)};
    Row(TVerb::Fold) = {.Verb = "fold",
                        .Syntax = "fold NAME \"Item|Child\" on|off",
                        .Takes = "a control name, a tree's item by its captions, parent first, and on or off",
                        .MinArgs = 3,
                        .MaxArgs = 3,
                        .Does = "fold the item of a tree its captions name (on), hiding what it holds, or "
                                "unfold it (off)",
                        .Recorded =
                            "an item of a tree folded or unfolded, by its arrow, the keys or a double "
                            "click",
                        .UserInput = true,
                        .Run = OnForm(&D::RunFold)};
    Row(TVerb::Click) = {.Verb = "click",
                         .Syntax = "click NAME",
                         .Takes = "a control name",
                         .MinArgs = 1,
                         .MaxArgs = 1,
                         .Does = "click a button",
                         .Recorded = "a button clicked, or pressed with Space, Enter or Alt and the letter "
                                     "its caption marks",
                         .UserInput = true,
                         .Run = OnForm(&D::RunClick)};
    Row(TVerb::Key) = {
        .Verb = "key",
        .Syntax = "key [Ctrl+][Alt+][Shift+]KEY|\"c\" [NAME]",
        .Takes = "a key name (Esc, Enter, Tab, Backspace, Delete, Insert, Up, Down, Left, Right, Home, End, "
                 "PageUp, PageDown, Space, Backslash, F1 to F12, or with Ctrl or Alt a capital letter or "
                 "a digit), with Ctrl+, Alt+ or Shift+ in front if held, or one character to type, and may "
                 "name a control",
        .MinArgs = 1,
        .MaxArgs = 2,
        .Does = "press a key, with the modifiers named before it, on the named control (which takes the "
                "focus first) or on the one that has the focus (`key Ctrl+A DataMemo`, then `key Ctrl+C`, "
                "copies a memo's whole text; `key Ctrl+End EditorView`, `key Shift+Up`)",
        .Recorded = "Esc, or Enter on what no button takes, on a form; Enter and Esc in an edit of the main "
                    "window (the find and go-to-line bars); a key that types no text in the IDE's editor "
                    "(arrows, Home, End, Ctrl+ combinations, Backspace, Delete, Enter, Tab), and a click "
                    "there that moves the cursor, as the keys that move it; a key pressed in a list with "
                    "Ctrl, Shift or Alt held",
        .UserInput = true,
        .Run = OnForm(&D::RunKey)};
    Row(TVerb::Close) = {.Verb = "close",
                         .Syntax = "close",
                         .MaxArgs = Any,
                         .Does = "close the front form with its close box",
                         .Recorded = "a window's close box",
                         .UserInput = true,
                         .Run = OnForm(&D::RunClose)};
    Row(TVerb::Expect) = {.Verb = "expect",
                          .Syntax = "expect NAME \"text\"",
                          .Takes = "a control name and a text",
                          .MinArgs = 2,
                          .MaxArgs = 2,
                          .Does = "assert a control's caption or text",
                          .Recorded = "Ctrl+Alt+click on a control with a text",
                          .Run = OnForm(&D::RunExpect)};
    // Shares its function with expect, which tells the two apart by the line's first word.
    Row(TVerb::ExpectContains) = {.Verb = "expect-contains",
                                  .Syntax = "expect-contains NAME \"text\"",
                                  .Takes = "a control name and a text",
                                  .MinArgs = 2,
                                  .MaxArgs = 2,
                                  .Does = "assert that a control's text contains the text",
                                  .Run = OnForm(&D::RunExpect)};
    Row(TVerb::ExpectLine) = {.Verb = "expect-line",
                              .Syntax = "expect-line NAME N \"text\"",
                              .Takes = "a control name, a line number and a text",
                              .MinArgs = 3,
                              .MaxArgs = 3,
                              .Does =
                                  "assert line N (from 0) of a memo's or a list's text; a memo of any size "
                                  "answers without making its whole text",
                              .Run = OnForm(&D::RunExpectLine)};
    // Shares RunCheck with check, but is not marked as user input: it looks without touching,
    // which is allowed on a window that a modal form blocks.
    Row(TVerb::ExpectChecked) = {.Verb = "expect-checked",
                                 .Syntax = "expect-checked NAME on|off",
                                 .Takes = "a control name and on or off",
                                 .MinArgs = 2,
                                 .MaxArgs = 2,
                                 .Does = "assert a check box",
                                 .Recorded = "Ctrl+Alt+click on a check box or radio button",
                                 .Run = OnForm(&D::RunCheck)};
    Row(TVerb::ExpectPage) = {.Verb = "expect-page",
                              .Syntax = "expect-page \"Caption\"",
                              .Takes = "a page caption",
                              .MinArgs = 1,
                              .MaxArgs = 1,
                              .Does = "assert the front form's shown page",
                              .Recorded = "Ctrl+Alt+click on the tabs of a form's outermost pages",
                              .Run = OnForm(&D::RunExpectPage)};
    // The answer rows have no function and no limits. MessageBox, Beep and OpenFile take their
    // lines straight from the script, and MessageBox and OpenFile count the words.
    Row(TVerb::ExpectMessage) = {.Verb = "expect-message",
                                 .Syntax = "expect-message \"Caption\" \"Text\" [BUTTON]",
                                 .Does =
                                     "a message box (or error report) was shown; dismiss it with its first "
                                     "button (OK, or Yes for a box that asks), or with the named one (`Yes`, "
                                     "`No`, `Cancel`)",
                                 .Recorded = "a message box or error report, with the button that closed it",
                                 .Place = TCommandPlace::Answer};
    Row(TVerb::ExpectBeep) = {.Verb = "expect-beep",
                              .Syntax = "expect-beep",
                              .Does = "the program beeped",
                              .Recorded = "a beep",
                              .Place = TCommandPlace::Answer};
    Row(TVerb::AnswerFile) = {
        .Verb = "answer-file",
        .Syntax = "answer-file \"PATH\"|cancel",
        .Does = "answer a file-open dialog; a relative PATH names a file in the project's "
                "folder",
        .Recorded = "a file dialog's answer, relative to the project's folder when inside it",
        .Place = TCommandPlace::Answer};
    // Changes just what IsKeyDown answers. A key command takes its modifiers from its own text, so
    // "key Shift+Up" does not depend on this.
    Row(TVerb::Shift) = {.Verb = "shift",
                         .Syntax = "shift on|off",
                         .Takes = "on or off",
                         .MinArgs = 1,
                         .MaxArgs = 1,
                         .Does = "hold the Shift key down, or let it go (what the program reads as the key's "
                                 "state)",
                         .Recorded = "Shift held while the program reads it",
                         .Place = TCommandPlace::Driver,
                         .Run = OnDriver(&D::RunShift)};
    // Placed on the driver so that the blocking check is not applied: a blocked window can be
    // addressed, and the check comes with the next input to it.
    Row(TVerb::Window) = {
        .Verb = "window",
        .Syntax = "window [\"Caption\"]",
        .MaxArgs = Any,
        .Does = "address an open modeless window, or without a caption go back to the front "
                "modal form; a window that was open when the front modal form came up is blocked "
                "by it, as for a user: input to it (`click`, `set`, `check`, `pick`, `double`, `fold`, "
                "`key`, `close`, `page`) stops the run with the line and the reason, while "
                "`expect` still reads it",
        .Recorded = "an action on a modeless window, or back on the modal form",
        .Place = TCommandPlace::Driver,
        .Run = OnDriver(&D::RunWindow)};
    Row(TVerb::Shot) = {.Verb = "shot",
                        .Syntax = "shot \"FILE.png\"",
                        .Takes = "a file name",
                        .MinArgs = 1,
                        .MaxArgs = 1,
                        .Does = "save a picture of the front form (path relative to the current folder)",
                        .Recorded = "Ctrl+Alt+S",
                        .Run = OnForm(&D::RunShot)};
    Row(TVerb::WaitFile) = {.Verb = "wait-file",
                            .Syntax = "wait-file \"PATH\"",
                            .Takes = "a path",
                            .MinArgs = 1,
                            .MaxArgs = 1,
                            .Does =
                                "wait, with the program running on, until a file exists at PATH (relative "
                                "to the current folder): for a script that works alongside another program",
                            .Place = TCommandPlace::Driver,
                            .Run = [](D &, QWidget *, const TArgs &Args) { return RunWaitFile(Args); }};
    // Each verb must have a row, and a row must lack a function exactly when it is an answer,
    // since Dispatch calls Run unasked for the others.
    for ([[maybe_unused]] const TScriptCommand &Command : Rows)
      assert(!Command.Verb.isEmpty() && (Command.Place == TCommandPlace::Answer) == !Command.Run);
    return Rows;
  }();
  return Table;
}

// Uses the line's own number, not FCurrentLine, which an answer taken during the command has moved
// on. If such an answer failed already, Fail keeps that earlier reason.
void TScriptDriver::Execute(const TLine &Line) {
  if (QString Error = Dispatch(Line.Words); !Error.isEmpty())
    Fail(Line.Number, Error);
}

// Chooses the command, finds its form, checks the count and runs it, in that order. A program's
// command placed on a form gets the same checks as a built-in one.
QString TScriptDriver::Dispatch(const TArgs &Args) {
  const TScriptCommand *Command = FindCommand(Args[0]);
  // An answer line that gets this far was not taken by TakeAnswer, so the box, beep or dialog it
  // waits for did not appear.
  if (Command && Command->Place == TCommandPlace::Answer)
    return Args[0] + ": nothing of the kind was shown";
  QWidget *Form = nullptr;
  // An unknown verb is treated as a form command first, so without any form the message is about
  // the missing form. The blocking check concerns an addressed window alone: otherwise Front
  // answers the innermost modal form, or the main window when no modal form is open.
  if (!Command || Command->Place == TCommandPlace::Form) {
    Form = Front();
    if (!Form)
      return "no form is open for " + Args[0];
    // A window a modal form blocks takes no input from a user, so none from a script; it can
    // still be looked at.
    if (const TForm *Blocker =
            Command && Command->UserInput && Form == FAddressed ? BlockerOf(Form) : nullptr)
      return Args[0] + " on " + Quote(Form->windowTitle()) + ": the modal form " +
             Quote(Blocker->windowTitle()) + " keeps the user from that window";
  }
  if (!Command)
    return "unknown command " + Args[0];
  // The verb is not counted: "check Box on" has three words and a count of 2.
  const std::size_t Count = Args.size() - 1;
  if (Count < Command->MinArgs || Count > Command->MaxArgs)
    return Command->Verb + " takes " + Command->Takes;
  return Command->Run(*this, Form, Args);
}

namespace {

// Sets Error just when it answers null, so callers test the control, not the text.
QWidget *ControlOn(QWidget *Front, const QString &Name, QString &Error) {
  QWidget *Control = FindControlIn(Front, Name);
  if (!Control)
    Error = "no control " + Name + " on " + Quote(Front->windowTitle());
  return Control;
}

// "on" or "off", or the command's own words for what it takes.
bool OnOff(const QString &Word) { return Word == "on" || Word == "off"; }

// Builds the same message as Dispatch, for arguments that are right in number but wrong in kind.
QString Takes(TVerb Which) {
  const TScriptCommand &Command = TScriptDriver::BuiltInCommands()[std::size_t(Which)];
  return Command.Verb + " takes " + Command.Takes;
}

} // namespace

QString TScriptDriver::RunMenu(const TArgs &Args) { return ChooseMenu(Args[1]); }

// Event handlers run during the wait. A box that one of them shows takes its answer from the line
// after wait-file.
QString TScriptDriver::RunWaitFile(const TArgs &Args) {
  // The program goes on meanwhile (its timers, a file watcher's news); the
  // wait ends with the file's coming, not with a time.
  while (!QFileInfo::exists(Args[1]))
    QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
  return {};
}

// The state lasts until the next shift line, across forms and commands.
QString TScriptDriver::RunShift(const TArgs &Args) {
  if (!OnOff(Args[1]))
    return Takes(TVerb::Shift);
  FShiftDown = Args[1] == "on";
  return {};
}

// The address lasts until window is given without a caption, another window is named or a new
// modal form opens.
QString TScriptDriver::RunWindow(const TArgs &Args) {
  if (Args.size() == 1) {
    FAddressed = nullptr;
    return {};
  }
  // A modal form may carry the same caption (a log window takes its
  // opener's); the modeless window is the one meant.
  const auto IsModal = [this](QWidget *Window) {
    return std::any_of(FModal.begin(), FModal.end(),
                       [Window](const QPointer<TForm> &Modal) { return Modal.data() == Window; });
  };
  // Compares the title exactly, without stars, and takes the first visible window that fits;
  // hidden ones are ignored.
  for (QWidget *Window : QApplication::topLevelWidgets())
    if (Window->isVisible() && Window->windowTitle() == Args[1] && !IsModal(Window)) {
      FAddressed = Window;
      return {};
    }
  return "no open window " + Quote(Args[1]);
}

// The caption is a pattern, so form "Project*" accepts any front form whose title begins that way.
QString TScriptDriver::RunForm(QWidget *Front, const TArgs &Args) {
  if (!GlobMatch(Args[1], Front->windowTitle()))
    return "expected form " + Quote(Args[1]) + " but the front form is " + Quote(Front->windowTitle());
  return {};
}

// Looks at the outermost page control alone, whereas page searches nested ones as well. The wanted
// caption is a pattern over the tab's stored text and does not go through CaptionIs.
QString TScriptDriver::RunExpectPage(QWidget *Front, const TArgs &Args) {
  QTabWidget *Tabs = FirstTabs(Front);
  if (!Tabs)
    return Quote(Front->windowTitle()) + " has no pages";
  const QString Shown = Tabs->tabText(Tabs->currentIndex());
  if (!GlobMatch(Args[1], Shown))
    return "expected page " + Quote(Args[1]) + " but " + Quote(Shown) + " is shown";
  return {};
}

// The first page with the caption wins, outer page controls being asked before those inside them.
// Pages further in can be named directly, but showing one does not bring its outer page to the
// front.
QString TScriptDriver::RunPage(QWidget *Front, const TArgs &Args) {
  std::vector<QTabWidget *> All;
  CollectTabs(Front, All);
  for (QTabWidget *Tabs : All)
    for (int I = 0; I < Tabs->count(); ++I)
      if (CaptionIs(Tabs->tabText(I), Args[1])) {
        Tabs->setCurrentIndex(I);
        return {};
      }
  return "no page " + Quote(Args[1]) + " on " + Quote(Front->windowTitle());
}

// The form may refuse in its close event, and the command succeeds all the same; a later line can
// check. When a modal form does close, RunLines notices that it is no longer visible.
QString TScriptDriver::RunClose(QWidget *Front, const TArgs &) {
  Front->close();
  return {};
}

namespace {

// The control a key goes to: the named one, which takes the focus first as a
// user's click into it would, or the one that has the focus.
QWidget *KeyTarget(QWidget *Front, const TScriptDriver::TArgs &Args, std::size_t NameAt, QString &Error) {
  // Without a name the key goes to the form's focus control, or to the form itself if it has none.
  // Qt remembers this control for each window, so the window need not be the active one.
  if (Args.size() <= NameAt)
    return Front->focusWidget() && Front->isAncestorOf(Front->focusWidget()) ? Front->focusWidget() : Front;
  QWidget *Target = ControlOn(Front, Args[NameAt], Error);
  if (!Target)
    return nullptr;
  // Events sent directly would reach a disabled control, which a user's keys do not.
  if (!Target->isEnabled()) {
    Error = Args[NameAt] + " is disabled";
    return nullptr;
  }
  Target->setFocus(Qt::OtherFocusReason);
  return Target;
}

// A press and its release, as the window system sends them: a key that acts
// on its press acts once.
void Press(QWidget *Target, const TKeyPress &Key) {
  // The press may delete its target, as when Esc closes a form, and the release must then not be
  // sent. Both events are delivered within the call, so what the key sets off has happened on
  // return.
  QPointer<QWidget> Alive(Target);
  QKeyEvent Down(QEvent::KeyPress, Key.Key, Key.Modifiers, Key.Text);
  QApplication::sendEvent(Target, &Down);
  if (!Alive)
    return;
  QKeyEvent Up(QEvent::KeyRelease, Key.Key, Key.Modifiers, Key.Text);
  QApplication::sendEvent(Target, &Up);
}

// Any other kind of control answers false, so type sends it the keys and leaves it to the control
// to use or ignore them.
bool IsReadOnlyText(const QWidget *Control) {
  if (auto *Edit = qobject_cast<const QLineEdit *>(Control))
    return Edit->isReadOnly();
  return IsTextEditor(Control) && IsTextEditorReadOnly(Control);
}

} // namespace

// The key is read before the target is looked for, so an unknown key does not move the focus.
QString TScriptDriver::RunKey(QWidget *Front, const TArgs &Args) {
  const std::optional<TKeyPress> Key = ParseKey(Args[1]);
  if (!Key)
    return "unknown key " + Args[1];
  QString Error;
  QWidget *Target = KeyTarget(Front, Args, 2, Error);
  if (!Target)
    return Error;
  Press(Target, *Key);
  return {};
}

// The name always stands at index 1 here, so the control takes the focus first. An empty text does
// no more than that.
QString TScriptDriver::RunType(QWidget *Front, const TArgs &Args) {
  QString Error;
  QWidget *Target = KeyTarget(Front, Args, 1, Error);
  if (!Target)
    return Error;
  if (IsReadOnlyText(Target))
    return Args[1] + " is read-only";
  QPointer<QWidget> Alive(Target);
  for (const QChar Character : Args[2]) {
    // A typed character can make the program delete the control. Asked before each character, this
    // fails when some are left to type; a control that goes with the last one is no failure.
    if (!Alive)
      return Args[1] + " went away while the text was typed";
    Press(Target, TypedKey(Character));
  }
  return {};
}

// The picture is drawn from the form itself, so windows in front of it do not show. Qt takes the
// image format from the file name's ending.
QString TScriptDriver::RunShot(QWidget *Front, const TArgs &Args) {
  if (!Front->grab().save(Args[1]))
    return "cannot write " + Args[1];
  return {};
}

// The cast passes a null control through, so the checks can go from the plainest reason to the
// finest: not there, not a button, disabled.
QString TScriptDriver::RunClick(QWidget *Front, const TArgs &Args) {
  QString Error;
  QWidget *Control = ControlOn(Front, Args[1], Error);
  auto *Button = qobject_cast<QAbstractButton *>(Control);
  if (!Control)
    return Error;
  if (!Button)
    return Args[1] + " is not a button";
  if (!Button->isEnabled())
    return Args[1] + " is disabled";
  // A disabled button would ignore this silently, hence the check above. The handler runs within
  // the call and may delete the button, which is not touched again.
  Button->click();
  return {};
}

QString TScriptDriver::RunSet(QWidget *Front, const TArgs &Args) {
  // More than three words means more than one text, as in set Edit1 "a" "b". A memo for large
  // texts is let through so that the real reason, that it is read-only, is reported below.
  if (Args.size() > 3 && !IsTextEditor(FindControlIn(Front, Args[1])) &&
      !qobject_cast<TLargeMemo *>(FindControlIn(Front, Args[1])))
    return "set takes one text for " + Args[1] + "; only a memo takes lines";
  QString Error;
  QWidget *Control = ControlOn(Front, Args[1], Error);
  if (!Control)
    return Error;
  if (!Control->isEnabled())
    return Args[1] + " is disabled";
  if (auto *Edit = qobject_cast<QLineEdit *>(Control)) {
    if (Edit->isReadOnly())
      return Args[1] + " is read-only";
    // Replaces the whole text at once. Qt signals textChanged for this but not textEdited, which
    // is kept for a user's typing; the type command sends keys instead.
    Edit->setText(Args[2]);
  } else if (IsTextEditor(Control)) {
    if (IsTextEditorReadOnly(Control))
      return Args[1] + " is read-only";
    // Each further text is a line of its own; an empty last one leaves the
    // text ending in a line break.
    QStringList Lines;
    // The words "line" and "" are joined to "line" and a line break; a single text is set as it
    // is.
    for (std::size_t I = 2; I < Args.size(); ++I)
      Lines << Args[I];
    SetTextEditorText(Control, Lines.join('\n'));
  } else if (qobject_cast<TLargeMemo *>(Control)) {
    // A memo for large texts only ever shows what the program gives it.
    return Args[1] + " is read-only";
  } else if (auto *Combo = qobject_cast<QComboBox *>(Control)) {
    // Qt ignores a text set on a combo box that cannot be edited, so without this check the
    // command would succeed and change nothing.
    if (!Combo->isEditable())
      return Args[1] + " takes no typed text; pick an item";
    Combo->setEditText(Args[2]);
  } else {
    return Args[1] + " takes no text";
  }
  return {};
}

// Serves check and expect-checked. Any checkable button will do, a radio button included. The
// disabled state matters just for check, so the question comes after the expecting part has
// returned.
QString TScriptDriver::RunCheck(QWidget *Front, const TArgs &Args) {
  const bool Expecting = Args[0] == Verb(TVerb::ExpectChecked);
  if (!OnOff(Args[2]))
    return Takes(Expecting ? TVerb::ExpectChecked : TVerb::Check);
  QString Error;
  QWidget *Control = ControlOn(Front, Args[1], Error);
  auto *Button = qobject_cast<QAbstractButton *>(Control);
  if (!Control)
    return Error;
  if (!Button || !Button->isCheckable())
    return Args[1] + " is not a check box";
  const bool On = Args[2] == "on";
  if (Expecting) {
    if (Button->isChecked() != On)
      return "expected " + Args[1] + " " + Args[2] + " but it is " + (Button->isChecked() ? "on" : "off");
    return {};
  }
  if (!Button->isEnabled())
    return Args[1] + " is disabled";
  // Clicking, rather than setting the state, fires the handlers a user's click would. A button
  // already in the wanted state is left alone, as a click would turn a check box the other way.
  if (Button->isChecked() != On)
    Button->click();
  return {};
}

namespace {

// The item of a tree whose captions, parent first, are Path; or none.
QModelIndex TreeItem(const QTreeView *Tree, const QString &Path) {
  const QAbstractItemModel *Model = Tree->model();
  if (!Model)
    return {};
  // Starts at the item the view shows as its root, which need not be the root of the model.
  QModelIndex Parent = Tree->rootIndex();
  for (const QString &Caption : Path.split('|')) {
    QModelIndex Found;
    // Captions are read from column 0, and the first of several siblings with the same caption is
    // taken. One missing level ends the search with an invalid index.
    for (int Row = 0; Row < Model->rowCount(Parent) && !Found.isValid(); ++Row)
      if (const QModelIndex Cell = Model->index(Row, 0, Parent);
          TScriptDriver::CaptionIs(Cell.data(Qt::DisplayRole).toString(), Caption))
        Found = Cell;
    if (!Found.isValid())
      return {};
    Parent = Found;
  }
  return Parent;
}

// A tree's item made current, and for a double click activated, as a user's
// double click on it does.
QString PickInTree(QTreeView *Tree, const TScriptDriver::TArgs &Args, bool Double) {
  const QModelIndex Item = TreeItem(Tree, Args[2]);
  if (!Item.isValid())
    return Args[1] + " has no item " + Quote(Args[2]);
  if (!(Item.flags() & Qt::ItemIsEnabled))
    return Args[1] + ": the item " + Quote(Args[2]) + " is disabled";
  // No mouse event is involved, so the clicked signal has to be sent by hand after the item is
  // made current.
  Tree->setCurrentIndex(Item);
  emit Tree->clicked(Item);
  if (Double) {
    // A double-click handler may change the model, after which a plain index could point at
    // nothing. The persistent one follows the item and turns invalid if it is removed, and then no
    // activation is sent.
    QPersistentModelIndex Kept(Item);
    emit Tree->doubleClicked(Kept);
    if (Kept.isValid())
      emit Tree->activated(Kept);
  }
  return {};
}

} // namespace

// Serves pick and double. The kind of control decides what the second argument means: captions for
// a tree, a number from 0 for a combo box or a list.
QString TScriptDriver::RunPick(QWidget *Front, const TArgs &Args) {
  const bool Double = Args[0] == Verb(TVerb::Double);
  QString Error;
  QWidget *Control = ControlOn(Front, Args[1], Error);
  if (!Control)
    return Error;
  if (!Control->isEnabled())
    return Args[1] + " is disabled";
  // Before the number is parsed, because a tree's item is named by its captions.
  if (auto *Tree = qobject_cast<QTreeView *>(Control))
    return PickInTree(Tree, Args, Double);
  int Index = 0;
  if (!ParseIndex(Args[2], Index))
    return Takes(Double ? TVerb::Double : TVerb::Pick);
  // A combo box cannot be double-clicked, so double falls through and is told that the control is
  // not a list.
  if (auto *Combo = qobject_cast<QComboBox *>(Control); Combo && !Double) {
    if (Index < 0 || Index >= Combo->count())
      return Args[1] + " has no item " + Args[2];
    Combo->setCurrentIndex(Index);
    // Qt sends activated for a user's choice and not for setCurrentIndex, so handlers waiting for
    // it need this. It is sent even if the item was the current one already.
    emit Combo->activated(Index);
    return {};
  }
  auto *List = qobject_cast<QListWidget *>(Control);
  if (!List)
    return Args[1] + " is not a list";
  if (Index < 0 || Index >= List->count())
    return Args[1] + " has no line " + Args[2];
  // Making the row current sends the list's own change signals; the click is added by hand because
  // there is no mouse event.
  List->setCurrentRow(Index);
  emit List->itemClicked(List->item(Index));
  // The click comes first, as with a mouse, and its handler may have changed the list, so the item
  // is asked for again by its number.
  if (Double)
    emit List->itemDoubleClicked(List->item(Index));
  return {};
}

// The word on or off is checked before the tree is looked for, so a misspelt one is reported even
// if the control is missing.
QString TScriptDriver::RunFold(QWidget *Front, const TArgs &Args) {
  if (!OnOff(Args[3]))
    return Takes(TVerb::Fold);
  QString Error;
  QWidget *Control = ControlOn(Front, Args[1], Error);
  if (!Control)
    return Error;
  auto *Tree = qobject_cast<QTreeView *>(Control);
  if (!Tree)
    return Args[1] + " is not a tree";
  if (!Tree->isEnabled())
    return Args[1] + " is disabled";
  const QModelIndex Item = TreeItem(Tree, Args[2]);
  if (!Item.isValid())
    return Args[1] + " has no item " + Quote(Args[2]);
  // Unfolding an item without children would have no visible effect, so the script is told instead
  // of passing.
  if (!Tree->model()->hasChildren(Item))
    return Args[1] + ": the item " + Quote(Args[2]) + " holds nothing to fold";
  // The command speaks of folding and Qt of expanding, so the sense is turned round: off expands,
  // on collapses.
  Tree->setExpanded(Item, Args[3] == "off");
  return {};
}

// Serves expect and expect-contains, told apart by the first word.
QString TScriptDriver::RunExpect(QWidget *Front, const TArgs &Args) {
  const bool Whole = Args[0] == Verb(TVerb::Expect);
  QString Error;
  QWidget *Control = ControlOn(Front, Args[1], Error);
  if (!Control)
    return Error;
  // Has to come before ControlText, which would make the memo's whole text in memory.
  if (auto *Large = qobject_cast<TLargeMemo *>(Control))
    return ExpectLargeText(*Large, Args);
  QString Text;
  if (!ControlText(Control, Text))
    return Args[1] + " shows no text";
  // For expect the text is a pattern that must cover everything. For expect-contains it is taken
  // literally, so "a*" asks for a real star in the text, and an empty text is found in anything.
  const bool Ok = Whole ? GlobMatch(Args[2], Text) : Text.contains(Args[2]);
  if (!Ok)
    return (Whole ? "expected " : "expected text containing ") + Args[1] + " " + Quote(Args[2]) +
           " but found " + Quote(Text);
  return {};
}

QString TScriptDriver::RunExpectLine(QWidget *Front, const TArgs &Args) {
  int Number = 0;
  // ParseIndex lets negative numbers through; turned into an unsigned number below, -1 would
  // become a huge line number and be reported as a missing line instead of a wrong argument.
  if (!ParseIndex(Args[2], Number) || Number < 0)
    return Takes(TVerb::ExpectLine);
  QString Error;
  QWidget *Control = ControlOn(Front, Args[1], Error);
  if (!Control)
    return Error;
  QString Line;
  if (!ControlLine(Control, std::size_t(Number), Line))
    return Args[1] + " has no line " + Args[2];
  // The wanted line is a pattern too, and has to cover the whole line.
  if (!GlobMatch(Args[3], Line))
    return "expected line " + Args[2] + " of " + Args[1] + " " + Quote(Args[3]) + " but found " + Quote(Line);
  return {};
}

} // namespace script
