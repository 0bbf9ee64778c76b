#include "script_driver.h"
#include "script_memos.h"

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

#include <algorithm>

namespace vcl {

namespace {

QString Quote(const QString &S) { return '"' + S + '"'; }

QString StripAccel(QString S) {
  // "&&" is a literal ampersand; a single one marks the accelerator.
  QString Out;
  for (int I = 0; I < S.size(); ++I) {
    if (S[I] == '&' && I + 1 < S.size()) {
      ++I;
    }
    Out += S[I];
  }
  return Out;
}

void CollectTabs(QWidget *W, std::vector<QTabWidget *> &Out) {
  for (QObject *C : W->children()) {
    auto *CW = qobject_cast<QWidget *>(C);
    if (!CW || CW->isWindow())
      continue;
    if (auto *T = qobject_cast<QTabWidget *>(CW))
      Out.push_back(T);
    CollectTabs(CW, Out);
  }
}

bool ParseIndex(const QString &S, int &N) {
  bool Ok = false;
  N = S.toInt(&Ok);
  return Ok;
}

} // namespace

bool TScriptDriver::CaptionIs(const QString &Actual, const QString &Wanted) {
  return Actual == Wanted || StripAccel(Actual) == Wanted || StripAccel(Actual) == StripAccel(Wanted);
}

QTabWidget *TScriptDriver::FirstTabs(QWidget *Form) {
  // The outermost page control, not one inside another window.
  std::vector<QWidget *> Level{Form};
  while (!Level.empty()) {
    std::vector<QWidget *> NextLevel;
    for (QWidget *W : Level)
      for (QObject *C : W->children()) {
        auto *CW = qobject_cast<QWidget *>(C);
        if (!CW || CW->isWindow())
          continue;
        if (auto *T = qobject_cast<QTabWidget *>(CW))
          return T;
        NextLevel.push_back(CW);
      }
    Level = std::move(NextLevel);
  }
  return nullptr;
}

TScriptDriver::TScriptDriver(QString ScriptName, const QString &Text) : FName(std::move(ScriptName)) {
  const QStringList Lines = Text.split('\n');
  for (int I = 0; I < Lines.size(); ++I) {
    TArgs Words;
    QString Error;
    if (!SplitLine(Lines[I], Words, Error)) {
      Fail(I + 1, Error);
      return;
    }
    if (!Words.empty())
      FLines.push_back({I + 1, std::move(Words)});
  }
}

void TScriptDriver::AddCommand(const QString &Name, TCommand Command) {
  FCommands.emplace_back(Name, std::move(Command));
}

bool TScriptDriver::SplitLine(const QString &Line, TArgs &Words, QString &Error) {
  Words.clear();
  int I = 0;
  const int N = Line.size();
  while (I < N) {
    if (Line[I].isSpace()) {
      ++I;
      continue;
    }
    if (Line[I] == '#')
      break;
    QString Word;
    if (Line[I] == '"') {
      ++I;
      bool Closed = false;
      while (I < N) {
        if (Line[I] == '\\' && I + 1 < N && Line[I + 1] == '"') {
          Word += '"';
          I += 2;
          continue;
        }
        if (Line[I] == '"') {
          Closed = true;
          ++I;
          break;
        }
        Word += Line[I++];
      }
      if (!Closed) {
        Error = "unterminated string";
        return false;
      }
    } else {
      while (I < N && !Line[I].isSpace())
        Word += Line[I++];
    }
    Words.push_back(Word);
  }
  return true;
}

namespace {

// A large memo's text as a pattern reads it: its 8-bit bytes, each one
// character, so that the text is made at half the size of the widgets' own.
struct TAnsiText {
  const std::string &Bytes;
  qsizetype size() const { return qsizetype(Bytes.size()); }
  QChar operator[](qsizetype I) const {
    QChar C;
    FromAnsi(&Bytes[std::size_t(I)], 1, &C);
    return C;
  }
};

template <typename TText> bool Glob(const QString &Pattern, const TText &Text) {
  // Tokens: literal characters and stars; backtracking over the last star is
  // enough for "*" patterns.
  struct TTok {
    bool Star;
    QChar C;
  };
  std::vector<TTok> P;
  for (int I = 0; I < Pattern.size(); ++I) {
    if (Pattern[I] == '\\' && I + 1 < Pattern.size() && Pattern[I + 1] == '*') {
      P.push_back({false, '*'});
      ++I;
    } else if (Pattern[I] == '*') {
      P.push_back({true, {}});
    } else {
      P.push_back({false, Pattern[I]});
    }
  }
  std::size_t Pi = 0, Ti = 0, StarP = std::string::npos, StarT = 0;
  const std::size_t TN = std::size_t(Text.size());
  while (Ti < TN) {
    if (Pi < P.size() && !P[Pi].Star && P[Pi].C == Text[qsizetype(Ti)]) {
      ++Pi;
      ++Ti;
    } else if (Pi < P.size() && P[Pi].Star) {
      StarP = Pi++;
      StarT = Ti;
    } else if (StarP != std::string::npos) {
      Pi = StarP + 1;
      Ti = ++StarT;
    } else {
      return false;
    }
  }
  while (Pi < P.size() && P[Pi].Star)
    ++Pi;
  return Pi == P.size();
}

// expect and expect-contains on a memo for large texts.
QString ExpectLargeText(const TLargeMemo &Memo, const TScriptDriver::TArgs &A) {
  // Its line breaks are CR LF here; a pattern holds no line break, so it
  // matches as it would the widgets' text.
  const std::string Bytes = Memo.Text();
  const bool Whole = A[0] == "expect";
  bool Ok = false;
  if (Whole) {
    Ok = Glob(A[2], TAnsiText{Bytes});
  } else {
    const std::string Part = ToAnsi(A[2]);
    Ok = FromAnsi(Part) == A[2] && Bytes.find(Part) != std::string::npos;
  }
  if (Ok)
    return {};
  constexpr std::size_t Shown = 1000;
  const QString Found = FromAnsiLines(Bytes.substr(0, Shown)) + (Bytes.size() > Shown ? "..." : "");
  return (Whole ? "expected " : "expected text containing ") + A[1] + " " + Quote(A[2]) + " but found " +
         Quote(Found);
}

} // namespace

bool TScriptDriver::GlobMatch(const QString &Pattern, const QString &Text) { return Glob(Pattern, Text); }

bool TScriptDriver::ControlText(QWidget *W, QString &Text) {
  if (auto *L = qobject_cast<QLabel *>(W))
    Text = L->text();
  else if (auto *B = qobject_cast<QAbstractButton *>(W))
    Text = B->text();
  else if (auto *E = qobject_cast<QLineEdit *>(W))
    Text = E->text();
  else if (IsTextEditor(W))
    Text = TextEditorText(W);
  else if (auto *Large = qobject_cast<TLargeMemo *>(W))
    Text = Large->PlainText();
  else if (auto *C = qobject_cast<QComboBox *>(W))
    Text = C->currentText();
  else if (auto *G = qobject_cast<QGroupBox *>(W))
    Text = G->title();
  else if (auto *List = qobject_cast<QListWidget *>(W)) {
    QStringList Lines;
    for (int I = 0; I < List->count(); ++I)
      Lines << List->item(I)->text();
    Text = Lines.join('\n');
  } else if (W->isWindow())
    Text = W->windowTitle();
  else
    return false;
  return true;
}

bool TScriptDriver::ControlLine(QWidget *W, std::size_t N, QString &Line) {
  // A large memo hands out one line without making the whole text.
  if (auto *Large = qobject_cast<TLargeMemo *>(W)) {
    const TMemoText &Lines = Large->Lines();
    if (N >= Lines.LineCount())
      return false;
    Line = Lines.Span({N, 0}, {N, Lines.LineLength(N)});
    return true;
  }
  QString Text;
  if (!ControlText(W, Text))
    return false;
  const QStringList All = Text.split('\n');
  if (N >= std::size_t(All.size()))
    return false;
  Line = All[qsizetype(N)];
  return true;
}

void TScriptDriver::Fail(int Line, const QString &Message) {
  if (Failed())
    return;
  FError = FName + ":" + QString::number(Line) + ": " + Message;
}

QWidget *TScriptDriver::Front() const {
  if (FAddressed)
    return FAddressed;
  for (auto It = FModal.rbegin(); It != FModal.rend(); ++It)
    if (*It)
      return It->data();
  return FMainWindow;
}

bool TScriptDriver::Run() {
  RunLines(nullptr);
  return !Failed();
}

void TScriptDriver::RunLines(TForm *Modal) {
  QPointer<TForm> Guard(Modal);
  while (!Failed() && FNext < FLines.size()) {
    if (Modal && (!Guard || !Guard->isVisible()))
      return;
    const TLine &Line = FLines[FNext++];
    FCurrentLine = Line.Number;
    Execute(Line);
    QApplication::processEvents();
  }
}

int TScriptDriver::RunModal(TForm *Form) {
  QPointer<TForm> Guard(Form);
  FModal.emplace_back(Form);
  FAddressed = nullptr;
  Form->setModal(true);
  Form->show();
  QApplication::processEvents();
  RunLines(Form);
  // The script ended or failed with the form still open: close it as Esc would,
  // so that every modal run returns.
  if (Guard && Guard->isVisible())
    Guard->done(mrCancel);
  std::erase_if(FModal, [Form](const QPointer<TForm> &P) { return P.isNull() || P.data() == Form; });
  return Guard ? Guard->result() : mrCancel;
}

bool TScriptDriver::TakeAnswer(const QString &Kind, const QString &What, TArgs &Words) {
  if (Failed())
    return false;
  if (FNext >= FLines.size() || FLines[FNext].Words[0] != Kind) {
    Fail(FCurrentLine, "unexpected " + What);
    return false;
  }
  const TLine &Line = FLines[FNext++];
  FCurrentLine = Line.Number;
  Words = Line.Words;
  return true;
}

int TScriptDriver::MessageBox(const std::string &Text, const std::string &Caption, unsigned Flags) {
  const QString T = FromAnsi(Text), C = FromAnsi(Caption);
  // A box's buttons, the first of which answers when the script names none.
  const unsigned Kind = Flags & 0x0F;
  const std::vector<std::pair<QString, int>> Buttons =
      Kind == MB_YESNOCANCEL
          ? std::vector<std::pair<QString, int>>{{"Yes", IDYES}, {"No", IDNO}, {"Cancel", IDCANCEL}}
      : Kind == MB_YESNO    ? std::vector<std::pair<QString, int>>{{"Yes", IDYES}, {"No", IDNO}}
      : Kind == MB_OKCANCEL ? std::vector<std::pair<QString, int>>{{"OK", IDOK}, {"Cancel", IDCANCEL}}
                            : std::vector<std::pair<QString, int>>{{"OK", IDOK}};
  TArgs W;
  if (!TakeAnswer("expect-message", "message box " + Quote(C) + " " + Quote(T), W))
    return Buttons.back().second;
  if (W.size() != 3 && W.size() != 4) {
    Fail(FCurrentLine, "expect-message takes a caption, a text and, for a box that asks, a button");
    return Buttons.back().second;
  }
  if (!GlobMatch(W[1], C) || !GlobMatch(W[2], T))
    Fail(FCurrentLine, "expected message box " + Quote(W[1]) + " " + Quote(W[2]) + " but found " + Quote(C) +
                           " " + Quote(T));
  if (W.size() == 3)
    return Buttons.front().second;
  for (const auto &[Name, Code] : Buttons)
    if (Name.compare(W[3], Qt::CaseInsensitive) == 0)
      return Code;
  Fail(FCurrentLine, "the box " + Quote(C) + " has no button " + W[3]);
  return Buttons.back().second;
}

void TScriptDriver::ShowException(const std::string &Title, const std::string &Message) {
  MessageBox(Message, Title, MB_ICONHAND);
}

void TScriptDriver::Beep(unsigned) {
  TArgs W;
  TakeAnswer("expect-beep", "beep", W);
}

std::optional<std::string> TScriptDriver::OpenFile(const TOpenDialogRequest &Request) {
  TArgs W;
  if (!TakeAnswer("answer-file", "file dialog (" + FromAnsi(Request.Filter) + ")", W))
    return std::nullopt;
  if (W.size() != 2) {
    Fail(FCurrentLine, "answer-file takes a path or cancel");
    return std::nullopt;
  }
  if (W[1] == "cancel")
    return std::nullopt;
  if (!FFileFolder.isEmpty() && QDir::isRelativePath(W[1]))
    return ToAnsi(QDir(FFileFolder).filePath(W[1]));
  return ToAnsi(W[1]);
}

bool TScriptDriver::IsKeyDown(int VirtualKey) { return VirtualKey == VK_SHIFT && FShiftDown; }

unsigned short TScriptDriver::UserDefaultLangID() { return FLangId; }

QString TScriptDriver::ChooseMenu(const QString &Path) {
  auto *Main = qobject_cast<QMainWindow *>(FMainWindow.data());
  if (!Main)
    return "there is no main window with a menu bar";
  for (auto &P : FModal)
    if (P)
      return "a modal form is open (" + Quote(P->windowTitle()) + "); its menu bar cannot be reached";
  const QStringList Captions = Path.split('|');
  QList<QAction *> Actions = Main->menuBar()->actions();
  QAction *Chosen = nullptr;
  for (int Level = 0; Level < Captions.size(); ++Level) {
    Chosen = nullptr;
    for (QAction *A : Actions)
      if (!A->isSeparator() && CaptionIs(A->text(), Captions[Level])) {
        Chosen = A;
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
  Chosen->trigger();
  return {};
}

void TScriptDriver::Execute(const TLine &Line) {
  const TArgs &A = Line.Words;
  if (A[0] == "expect-message" || A[0] == "expect-beep" || A[0] == "answer-file") {
    Fail(Line.Number, A[0] + ": nothing of the kind was shown");
    return;
  }
  for (auto &[Name, Command] : FCommands)
    if (Name == A[0]) {
      if (QString E = Command(A); !E.isEmpty())
        Fail(Line.Number, E);
      return;
    }
  if (A[0] == "menu") {
    if (A.size() != 2) {
      Fail(Line.Number, "menu takes one path such as \"Help|&About\"");
      return;
    }
    if (QString E = ChooseMenu(A[1]); !E.isEmpty())
      Fail(Line.Number, E);
    return;
  }
  if (A[0] == "shift") {
    if (A.size() != 2 || (A[1] != "on" && A[1] != "off")) {
      Fail(Line.Number, "shift takes on or off");
      return;
    }
    FShiftDown = A[1] == "on";
    return;
  }
  if (A[0] == "window") {
    if (A.size() == 1) {
      FAddressed = nullptr;
      return;
    }
    // A modal form may carry the same caption (a log window takes its
    // opener's); the modeless window is the one meant.
    const auto IsModal = [this](QWidget *W) {
      return std::any_of(FModal.begin(), FModal.end(),
                         [W](const QPointer<TForm> &P) { return P.data() == W; });
    };
    for (QWidget *W : QApplication::topLevelWidgets())
      if (W->isVisible() && W->windowTitle() == A[1] && !IsModal(W)) {
        FAddressed = W;
        return;
      }
    Fail(Line.Number, "no open window " + Quote(A[1]));
    return;
  }
  QWidget *F = Front();
  if (!F) {
    Fail(Line.Number, "no form is open for " + A[0]);
    return;
  }
  if (QString E = ExecuteOn(F, A); !E.isEmpty())
    Fail(Line.Number, E);
}

QString TScriptDriver::ExecuteOn(QWidget *F, const TArgs &A) {
  const QString &Cmd = A[0];
  auto Need = [&A](std::size_t N) { return A.size() == N; };
  auto Control = [F](const QString &Name, QString &Error) -> QWidget * {
    QWidget *W = FindControlIn(F, Name);
    if (!W)
      Error = "no control " + Name + " on " + Quote(F->windowTitle());
    return W;
  };
  QString Error;

  if (Cmd == "form") {
    if (!Need(2))
      return "form takes a caption";
    if (!GlobMatch(A[1], F->windowTitle()))
      return "expected form " + Quote(A[1]) + " but the front form is " + Quote(F->windowTitle());
    return {};
  }
  if (Cmd == "page" || Cmd == "expect-page") {
    if (!Need(2))
      return Cmd + " takes a page caption";
    if (Cmd == "expect-page") {
      QTabWidget *T = FirstTabs(F);
      if (!T)
        return Quote(F->windowTitle()) + " has no pages";
      const QString Shown = T->tabText(T->currentIndex());
      if (!GlobMatch(A[1], Shown))
        return "expected page " + Quote(A[1]) + " but " + Quote(Shown) + " is shown";
      return {};
    }
    std::vector<QTabWidget *> All;
    CollectTabs(F, All);
    for (QTabWidget *T : All)
      for (int I = 0; I < T->count(); ++I)
        if (CaptionIs(T->tabText(I), A[1])) {
          T->setCurrentIndex(I);
          return {};
        }
    return "no page " + Quote(A[1]) + " on " + Quote(F->windowTitle());
  }
  if (Cmd == "close") {
    F->close();
    return {};
  }
  if (Cmd == "key") {
    if (A.size() < 2 || A.size() > 3)
      return "key takes a key name (Esc, Enter, Up, Down, Home, End, PageUp, PageDown) and may name a "
             "control";
    static const std::pair<const char *, Qt::Key> Keys[] = {
        {"Esc", Qt::Key_Escape},    {"Enter", Qt::Key_Return},     {"Up", Qt::Key_Up},
        {"Down", Qt::Key_Down},     {"Home", Qt::Key_Home},        {"End", Qt::Key_End},
        {"PageUp", Qt::Key_PageUp}, {"PageDown", Qt::Key_PageDown}};
    int Key = 0;
    for (const auto &[Name, Code] : Keys)
      if (A[1] == Name)
        Key = Code;
    if (!Key)
      return "unknown key " + A[1];
    QWidget *Target = F->focusWidget() && F->isAncestorOf(F->focusWidget()) ? F->focusWidget() : F;
    if (A.size() > 2) {
      // A named control gets the focus first, as a user's click into it would.
      Target = Control(A[2], Error);
      if (!Target)
        return Error;
      Target->setFocus(Qt::OtherFocusReason);
    }
    QKeyEvent Press(QEvent::KeyPress, Key, Qt::NoModifier);
    QApplication::sendEvent(Target, &Press);
    return {};
  }
  if (Cmd == "shot") {
    if (!Need(2))
      return "shot takes a file name";
    if (!F->grab().save(A[1]))
      return "cannot write " + A[1];
    return {};
  }
  if (Cmd == "click") {
    if (!Need(2))
      return "click takes a control name";
    QWidget *W = Control(A[1], Error);
    auto *B = qobject_cast<QAbstractButton *>(W);
    if (!W)
      return Error;
    if (!B)
      return A[1] + " is not a button";
    if (!B->isEnabled())
      return A[1] + " is disabled";
    B->click();
    return {};
  }
  if (Cmd == "set") {
    if (A.size() < 3)
      return "set takes a control name and a text (a memo: one text per line)";
    if (A.size() > 3 && !IsTextEditor(FindControlIn(F, A[1])) &&
        !qobject_cast<TLargeMemo *>(FindControlIn(F, A[1])))
      return "set takes one text for " + A[1] + "; only a memo takes lines";
    QWidget *W = Control(A[1], Error);
    if (!W)
      return Error;
    if (!W->isEnabled())
      return A[1] + " is disabled";
    if (auto *E = qobject_cast<QLineEdit *>(W)) {
      if (E->isReadOnly())
        return A[1] + " is read-only";
      E->setText(A[2]);
    } else if (IsTextEditor(W)) {
      if (IsTextEditorReadOnly(W))
        return A[1] + " is read-only";
      // Each further text is a line of its own; an empty last one leaves the
      // text ending in a line break.
      QStringList Lines;
      for (std::size_t I = 2; I < A.size(); ++I)
        Lines << A[I];
      SetTextEditorText(W, Lines.join('\n'));
    } else if (qobject_cast<TLargeMemo *>(W)) {
      // A memo for large texts only ever shows what the program gives it.
      return A[1] + " is read-only";
    } else if (auto *C = qobject_cast<QComboBox *>(W)) {
      if (!C->isEditable())
        return A[1] + " takes no typed text; pick an item";
      C->setEditText(A[2]);
    } else {
      return A[1] + " takes no text";
    }
    return {};
  }
  if (Cmd == "check" || Cmd == "expect-checked") {
    if (!Need(3) || (A[2] != "on" && A[2] != "off"))
      return Cmd + " takes a control name and on or off";
    QWidget *W = Control(A[1], Error);
    auto *B = qobject_cast<QAbstractButton *>(W);
    if (!W)
      return Error;
    if (!B || !B->isCheckable())
      return A[1] + " is not a check box";
    const bool On = A[2] == "on";
    if (Cmd == "expect-checked") {
      if (B->isChecked() != On)
        return "expected " + A[1] + " " + A[2] + " but it is " + (B->isChecked() ? "on" : "off");
      return {};
    }
    if (!B->isEnabled())
      return A[1] + " is disabled";
    if (B->isChecked() != On)
      B->click();
    return {};
  }
  if (Cmd == "pick" || Cmd == "double") {
    int N = 0;
    if (!Need(3) || !ParseIndex(A[2], N))
      return Cmd + " takes a control name and a line number";
    QWidget *W = Control(A[1], Error);
    if (!W)
      return Error;
    if (!W->isEnabled())
      return A[1] + " is disabled";
    if (auto *C = qobject_cast<QComboBox *>(W); C && Cmd == "pick") {
      if (N < 0 || N >= C->count())
        return A[1] + " has no item " + A[2];
      C->setCurrentIndex(N);
      emit C->activated(N);
      return {};
    }
    auto *L = qobject_cast<QListWidget *>(W);
    if (!L)
      return A[1] + " is not a list";
    if (N < 0 || N >= L->count())
      return A[1] + " has no line " + A[2];
    L->setCurrentRow(N);
    emit L->itemClicked(L->item(N));
    if (Cmd == "double")
      emit L->itemDoubleClicked(L->item(N));
    return {};
  }
  if (Cmd == "expect" || Cmd == "expect-contains") {
    if (!Need(3))
      return Cmd + " takes a control name and a text";
    QWidget *W = Control(A[1], Error);
    if (!W)
      return Error;
    if (auto *Large = qobject_cast<TLargeMemo *>(W))
      return ExpectLargeText(*Large, A);
    QString Text;
    if (!ControlText(W, Text))
      return A[1] + " shows no text";
    const bool Ok = Cmd == "expect" ? GlobMatch(A[2], Text) : Text.contains(A[2]);
    if (!Ok)
      return (Cmd == "expect" ? "expected " : "expected text containing ") + A[1] + " " + Quote(A[2]) +
             " but found " + Quote(Text);
    return {};
  }
  if (Cmd == "expect-line") {
    int N = 0;
    if (!Need(4) || !ParseIndex(A[2], N) || N < 0)
      return "expect-line takes a control name, a line number and a text";
    QWidget *W = Control(A[1], Error);
    if (!W)
      return Error;
    QString Line;
    if (!ControlLine(W, std::size_t(N), Line))
      return A[1] + " has no line " + A[2];
    if (!GlobMatch(A[3], Line))
      return "expected line " + A[2] + " of " + A[1] + " " + Quote(A[3]) + " but found " + Quote(Line);
    return {};
  }
  return "unknown command " + Cmd;
}

} // namespace vcl
