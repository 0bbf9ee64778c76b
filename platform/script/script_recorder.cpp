#include "script_recorder.h"

#include "script_driver.h"
#include "script_keys.h"
#include "script_memos.h"
#include "script_words.h"
#include "vcl_cp1252.h"
#include "vcl_forms.h"
#include "vcl_listbox.h"
#include "vcl_pagekeys.h"
#include "vcl_win32.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollBar>
#include <QShortcutEvent>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QTreeView>

#include <sys/stat.h>

#include <algorithm>

namespace script {

using namespace vcl;

namespace {

// A command's verb as the runner reads it.
const QString &VerbText(TVerb Which) { return TScriptDriver::Verb(Which); }

// The line a navigation key moves a list's choice to, or -1 for another key. A library list box
// with no chosen line starts from none; a plain list from its current line, paging as Qt's does.
// A list box of the class library, which moves and chooses as the platform's.
bool IsListBox(const QListWidget *List) {
  return List->findChild<TListBoxEvents *>(QString(), Qt::FindDirectChildrenOnly) != nullptr;
}

int LineAfterKey(const QListWidget *List, int Key) {
  if (IsListBox(List))
    return vcl::LineAfterKey(List, ItemIndex(List), Key);
  if (Key == Qt::Key_PageUp || Key == Qt::Key_PageDown)
    return -1;
  return vcl::LineAfterKey(List, List->currentRow(), Key);
}

// The captions from a tree's top down to Item, which a script names it by.
QStringList ItemPath(const QModelIndex &Item, const QModelIndex &Root) {
  QStringList Path;
  for (QModelIndex I = Item; I.isValid() && I != Root; I = I.parent())
    Path.prepend(I.data(Qt::DisplayRole).toString());
  return Path;
}

// A key pressed with Ctrl, Shift or Alt held, other than one of those alone
// or a character typed with Shift.
bool IsHeldKey(const QKeyEvent &Event) {
  const Qt::KeyboardModifiers Held =
      Event.modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier | Qt::MetaModifier);
  return Held != Qt::NoModifier && !IsModifierKey(Event.key()) && !IsTypedCharacter(Event.text(), Held);
}

// The text of a control the user types into or chooses in, if it is one: for
// a tree, its current item.
bool TypedText(const QWidget *Control, QString &Text) {
  if (auto *Edit = qobject_cast<const QLineEdit *>(Control); Edit && !Edit->isReadOnly())
    Text = Edit->text();
  else if (IsTextEditor(Control) && !IsTextEditorReadOnly(Control))
    Text = TextEditorText(Control);
  else if (auto *Combo = qobject_cast<const QComboBox *>(Control))
    Text = Combo->isEditable() ? Combo->currentText() : QString::number(Combo->currentIndex());
  else if (auto *Tabs = qobject_cast<const QTabWidget *>(Control))
    Text = QString::number(Tabs->currentIndex());
  else if (auto *List = qobject_cast<const QListWidget *>(Control))
    Text = QString::number(ItemIndex(List));
  else if (auto *Tree = qobject_cast<const QTreeView *>(Control))
    Text = ItemPath(Tree->currentIndex(), Tree->rootIndex()).join('|');
  else
    return false;
  return true;
}

bool IsMultiLine(const QWidget *Control) { return IsTextEditor(Control); }

// An editor a user types into, as the IDE's own is: Control itself, or the one whose
// viewport Control is.
QWidget *EditableEditor(QWidget *Control) {
  if (auto *Area = qobject_cast<QAbstractScrollArea *>(Control ? Control->parentWidget() : nullptr);
      Area && Area->viewport() == Control)
    Control = Area;
  return Control && IsTextEditor(Control) && !IsTextEditorReadOnly(Control) ? Control : nullptr;
}

// An editor's anchor and cursor.
std::pair<int, int> SelectionOf(const QWidget *Editor) {
  if (auto *Plain = qobject_cast<const QPlainTextEdit *>(Editor))
    return {Plain->textCursor().anchor(), Plain->textCursor().position()};
  if (auto *Rich = qobject_cast<const QTextEdit *>(Editor))
    return {Rich->textCursor().anchor(), Rich->textCursor().position()};
  return {Editor->property("anchorPosition").toInt(), Editor->property("cursorPosition").toInt()};
}

// Where an editor's cursor is, line and column from 0, as its keys move it:
// for an editor whose lines wrap, Up and Down go by the rows on show, which
// another window's width makes others, so it has none.
std::optional<QPoint> CaretOf(const QWidget *Editor) {
  if (auto *Plain = qobject_cast<const QPlainTextEdit *>(Editor)) {
    if (Plain->lineWrapMode() != QPlainTextEdit::NoWrap)
      return std::nullopt;
    return QPoint(Plain->textCursor().positionInBlock(), Plain->textCursor().blockNumber());
  }
  const QVariant Line = Editor->property("cursorLine"), Column = Editor->property("cursorColumn");
  if (!Line.isValid() || !Column.isValid())
    return std::nullopt;
  return QPoint(Column.toInt() - 1, Line.toInt() - 1);
}

// The keys that move an editor's cursor from one place to another, with no
// selection: line by line from where it was, or from the top when that is
// nearer, then along the line.
QStringList KeysFromTo(QPoint From, bool Selected, QPoint To) {
  QStringList Keys;
  const int Lines = To.y() - From.y();
  if (std::abs(Lines) > To.y() + 1) {
    Keys << "Ctrl+Home";
    for (int I = 0; I < To.y(); ++I)
      Keys << "Down";
  } else {
    for (int I = 0; I < std::abs(Lines); ++I)
      Keys << (Lines > 0 ? "Down" : "Up");
  }
  // Along the same line, with nothing selected, the cursor steps from where
  // it is; anywhere else from the line's start.
  if (Keys.isEmpty() && !Selected) {
    for (int I = 0; I < std::abs(To.x() - From.x()); ++I)
      Keys << (To.x() > From.x() ? "Right" : "Left");
    return Keys;
  }
  Keys << "Home";
  for (int I = 0; I < To.x(); ++I)
    Keys << "Right";
  return Keys;
}

// The control a script names for Control: an editable combo box for its edit.
QWidget *Named(QWidget *Control) {
  if (auto *Combo = qobject_cast<QComboBox *>(Control ? Control->parentWidget() : nullptr);
      Combo && Combo->lineEdit() == Control)
    return Combo;
  return Control;
}

QTabWidget *TabsOf(QWidget *Control) {
  for (; Control && !Control->isWindow(); Control = Control->parentWidget())
    if (auto *Tabs = qobject_cast<QTabWidget *>(Control))
      return Tabs;
  return nullptr;
}

// The page a script's "page" line names on Window: the first tab of any page
// control whose caption matches, searched as the script does.
bool FirstPageNamed(QWidget *Window, const QString &Caption, QTabWidget *&Tabs, int &Index) {
  std::vector<QWidget *> Stack{Window};
  while (!Stack.empty()) {
    QWidget *Widget = Stack.front();
    Stack.erase(Stack.begin());
    std::vector<QWidget *> Children;
    for (QObject *Child : Widget->children()) {
      auto *CW = qobject_cast<QWidget *>(Child);
      if (!CW || CW->isWindow())
        continue;
      if (auto *Found = qobject_cast<QTabWidget *>(CW))
        for (int I = 0; I < Found->count(); ++I)
          if (TScriptDriver::CaptionIs(Found->tabText(I), Caption)) {
            Tabs = Found;
            Index = I;
            return true;
          }
      Children.push_back(CW);
    }
    // Depth first, as the script walks them.
    Stack.insert(Stack.begin(), Children.begin(), Children.end());
  }
  return false;
}

QString ButtonName(int Code) {
  switch (Code) {
  case IDYES:
    return "Yes";
  case IDNO:
    return "No";
  case IDCANCEL:
    return "Cancel";
  default:
    return "OK";
  }
}

} // namespace

TScriptRecorder::TScriptRecorder(QString FileName, bool Stream)
    : FFileName(std::move(FileName)), FStream(Stream) {}

TScriptRecorder::~TScriptRecorder() {
  QString Error;
  if (Recording())
    Stop(Error);
}

namespace {
// A heading line of a recording; a comment, so the script plays as before.
const QString PackageLine = "# package";
} // namespace

QStringList TScriptRecorder::RecordedPackages(const QString &ScriptText) {
  QStringList Packages;
  for (const QString &Line : ScriptText.split('\n')) {
    const QString Trimmed = Line.trimmed();
    if (Trimmed.isEmpty())
      continue;
    if (!Trimmed.startsWith('#'))
      break;
    if (!Trimmed.startsWith(PackageLine + " "))
      continue;
    TScriptDriver::TArgs Words;
    QString Ignored;
    if (TScriptDriver::SplitLine(Trimmed.mid(2), Words, Ignored) && Words.size() == 2)
      Packages << Words[1];
  }
  return Packages;
}

namespace {
// The heading's line for Package: a comment either way, so the script plays as before.
QString PackageHeading(const QString &Package) {
  const std::optional<QString> Word = QuotedWord(Package);
  return Word ? PackageLine + " " + *Word
              : "# not recorded: the package " + Package + ", whose name a script line cannot hold";
}
} // namespace

void TScriptRecorder::AddPackage(const QString &Package) {
  if (FPackages.contains(Package))
    return;
  FPackages << Package;
  if (!Recording())
    return;
  // After the line that says when and where, and the packages named so far.
  const qsizetype At = std::min<qsizetype>(FPackages.size(), FLines.size());
  if (FStream && At < FSent) {
    // A stream's heading is gone already: said where it happened instead.
    Append("# not in the heading (installed while recording): " + PackageHeading(Package).mid(2));
    return;
  }
  FLines.insert(At, PackageHeading(Package));
  FChangedFrom = std::min(FChangedFrom, At);
  if (FLastAction >= At)
    ++FLastAction;
  WriteQuietly();
}

bool TScriptRecorder::Start(const QString &Project, QString &Error) {
  if (Recording() || !Application) {
    Error = "a recording is already on";
    return false;
  }
  FFile.reset();
  FChangedFrom = 0;
  FLines = {"# Recorded " + QDateTime::currentDateTimeUtc().toString("yyyy-MM-dd hh:mm") + " UTC on " +
            QDir::toNativeSeparators(Project)};
  for (const QString &Package : FPackages)
    FLines << PackageHeading(Package);
  if (!Write(Error))
    return false;
  FInner = Application->Driver();
  Application->SetDriver(this);
  qApp->installEventFilter(this);
  // The clipboard holds the recording's own text only after a copy it wrote;
  // what it held before, or got from elsewhere, a replay does not have.
  FClipboardOurs = false;
  FCopiedAt = -1;
  connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this,
          [this] { FClipboardOurs = FCopiedAt >= 0 && FCopiedAt == FLines.size(); });
  return true;
}

bool TScriptRecorder::Stop(QString &Error) {
  if (!Recording())
    return Write(Error);
  FlushPending();
  qApp->removeEventFilter(this);
  disconnect(QGuiApplication::clipboard(), nullptr, this, nullptr);
  if (Application && Application->Driver() == this)
    Application->SetDriver(FInner);
  FInner = nullptr;
  const bool Written = Write(Error);
  FFile.reset();
  FChangedFrom = 0;
  return Written;
}

QStringList TScriptRecorder::Lines() {
  FlushPending();
  return FLines;
}

namespace {

// Why a recording is not written over what stands at Path: a link (its
// target is someone else's) or anything but a regular file (a pipe, a
// device). Empty when it may be.
QString RefusedTarget(const QString &Path) {
  struct stat St {};
  const QByteArray Name = QFile::encodeName(Path);
  if (::lstat(Name.constData(), &St) != 0)
    return {};
  if (S_ISLNK(St.st_mode))
    return Path + " is a symbolic link; a recording is written only as a file of its own";
  if (!S_ISREG(St.st_mode))
    return Path + " is not a regular file; to record to a pipe or standard output, name it as a stream";
  return {};
}

} // namespace

bool TScriptRecorder::WriteStream(QString &Error) {
  if (!FStreamError.isEmpty()) {
    Error = FStreamError;
    return false;
  }
  if (!FOut) {
    FOut = std::make_unique<QFile>();
    const bool Open = FFileName == "-" ? FOut->open(stdout, QIODevice::WriteOnly)
                                       : (FOut->setFileName(FFileName), FOut->open(QIODevice::WriteOnly));
    if (!Open) {
      Error = FFileName + ": " + FOut->errorString();
      FOut.reset();
      return false;
    }
  }
  bool Written = true;
  for (; Written && FSent < FLines.size(); ++FSent)
    Written = FOut->write((FLines[FSent] + '\n').toUtf8()) >= 0;
  if (Written && FOut->flush())
    return true;
  Error = FStreamError = FFileName + ": " + FOut->errorString();
  return false;
}

bool TScriptRecorder::Write(QString &Error) {
  if (FStream)
    return WriteStream(Error);
  // Only the lines from the first that changed go out: a line added costs its
  // own length, not the recording's.
  if (!FFile) {
    if (Error = RefusedTarget(FFileName); !Error.isEmpty())
      return false;
    auto File = std::make_unique<QFile>(FFileName);
    if (!File->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
      Error = FFileName + ": " + File->errorString();
      return false;
    }
    FFile = std::move(File);
    FLineEnds.clear();
  }
  const qsizetype From = std::min({FChangedFrom, FLines.size(), qsizetype(FLineEnds.size())});
  const qint64 At = From == 0 ? 0 : FLineEnds[std::size_t(From - 1)];
  FLineEnds.resize(std::size_t(From));
  QByteArray Out;
  for (qsizetype I = From; I < FLines.size(); ++I) {
    Out += FLines[I].toUtf8() + '\n';
    FLineEnds.push_back(At + Out.size());
  }
  // A line taken back or put in front of others shortens the file to there.
  const bool Ok = (FFile->size() == At || FFile->resize(At)) && FFile->seek(At) &&
                  FFile->write(Out) == Out.size() && FFile->flush();
  if (!Ok) {
    Error = FFileName + ": " + FFile->errorString();
    // Written again whole next time, from a file opened anew.
    FFile.reset();
    FChangedFrom = 0;
    return false;
  }
  FChangedFrom = FLines.size();
  return true;
}

void TScriptRecorder::WriteQuietly() {
  // The file is complete after every line, so a session that ends badly still
  // leaves what it did; the last write's error is reported by Stop. A file
  // may take the next write again (a disk that had no room); a stream that
  // failed is done with, and said so at once.
  const bool Lost = !FStreamError.isEmpty();
  QString Error;
  if (!Write(Error) && FStream && !Lost)
    emit StreamLost(Error);
}

void TScriptRecorder::Append(const QString &Line) {
  FLines << Line;
  WriteQuietly();
}

void TScriptRecorder::Note(const QString &What) {
  const QString Line = "# not recorded: " + What;
  if (!FLines.isEmpty() && FLines.back() == Line)
    return;
  Append(Line);
}

void TScriptRecorder::Answer(const QString &Line) {
  // What a key of the run typed caused comes after the run, and what a key
  // that chose an item, a line or a page caused (its handler's message box),
  // after the line that chooses it.
  FlushPending();
  Append(Line);
}

QString TScriptRecorder::Pattern(const QString &Text) const {
  // A text naming the project's folder matches any copy of the project.
  QString Folder = FProjectFolder;
  while (Folder.size() > 1 && Folder.endsWith('/'))
    Folder.chop(1);
  return QuotedPattern(Text, Folder.size() > 1 ? Folder : QString());
}

bool TScriptRecorder::Address(QWidget *Window) {
  std::erase_if(FModal, [](const QPointer<QWidget> &Modal) { return Modal.isNull(); });
  QWidget *Top = FModal.empty() ? nullptr : FModal.back().data();
  if (Window == Top || (!Top && Window == FMainWindow)) {
    if (FAddressed) {
      Append(VerbText(TVerb::Window));
      FAddressed = nullptr;
    }
    if (FAsserted != Window || FAssertedCaption != Window->windowTitle()) {
      Append(VerbText(TVerb::Form) + " " + Pattern(Window->windowTitle()));
      FAsserted = Window;
      FAssertedCaption = Window->windowTitle();
    }
    return true;
  }
  const bool Modal = std::any_of(FModal.begin(), FModal.end(),
                                 [Window](const QPointer<QWidget> &Held) { return Held == Window; });
  if (Modal || Window == FMainWindow)
    return false;
  if (FAddressed == Window)
    return true;
  // The script takes the first open modeless window of that caption.
  const std::optional<QString> Caption = QuotedWord(Window->windowTitle());
  if (!Caption)
    return false;
  for (QWidget *Open : QApplication::topLevelWidgets()) {
    const bool IsModal = std::any_of(FModal.begin(), FModal.end(),
                                     [Open](const QPointer<QWidget> &Held) { return Held == Open; });
    if (Open->isVisible() && Open->windowTitle() == Window->windowTitle() && !IsModal && Open != Window)
      return false;
    if (Open == Window)
      break;
  }
  Append(VerbText(TVerb::Window) + " " + *Caption);
  FAddressed = Window;
  return true;
}

void TScriptRecorder::Action(QWidget *Window, const QString &Line) {
  FlushPending();
  if (FShiftOn) {
    Append(VerbText(TVerb::Shift) + " off");
    FShiftOn = false;
  }
  if (!Window || !Address(Window)) {
    Note(Line + " (on " + (Window ? Window->windowTitle() : QString("no window")) +
         ", which a script cannot address there)");
    return;
  }
  Append(Line);
  FLastAction = FLines.size() - 1;
}

void TScriptRecorder::NamedAction(QWidget *Control, const QString &Command,
                                  const std::function<QString(const QString &)> &Make) {
  QWidget *Window = Control->window();
  const std::optional<QString> Name = ScriptName(Window, Control);
  if (!Name) {
    FlushPending();
    Note(Command + " on a control without a name of its own on " + Window->windowTitle());
    return;
  }
  Action(Window, Make(*Name));
}

void TScriptRecorder::ControlAction(QWidget *Control, const QString &Command, const QString &Rest) {
  NamedAction(Control, Command, [&](const QString &Name) {
    return Command + " " + Name + (Rest.isEmpty() ? QString() : " " + Rest);
  });
}

void TScriptRecorder::KeyAction(QWidget *Control, const QString &Key) {
  const QString Command = VerbText(TVerb::Key) + " " + Key;
  NamedAction(Control, Command, [&](const QString &Name) { return Command + " " + Name; });
}

void TScriptRecorder::MarkPending(QWidget *Control) {
  // The run typed into the IDE's editor came first.
  FlushTyping();
  for (const TPending &Typed : FPending)
    if (Typed.Control == Control)
      return;
  QString Text;
  if (TypedText(Control, Text))
    FPending.push_back({Control, Text});
}

void TScriptRecorder::FlushTyping() {
  const QPointer<QWidget> Editor = std::exchange(FTypingIn, nullptr);
  QString Text = std::exchange(FTyped, QString());
  if (!Editor || Text.isEmpty())
    return;
  // A backslash cannot end a quoted word (it would escape the closing quote):
  // those at the end are keys of their own.
  qsizetype Backslashes = 0;
  while (Text.endsWith('\\')) {
    Text.chop(1);
    ++Backslashes;
  }
  if (!Text.isEmpty()) {
    if (const std::optional<QString> Word = QuotedWord(Text))
      ControlAction(Editor, VerbText(TVerb::Type), *Word);
    else
      Note("a text typed into " + Editor->objectName() + " that a script line cannot hold");
  }
  for (; Backslashes > 0 && Editor; --Backslashes)
    KeyAction(Editor, "Backslash");
}

void TScriptRecorder::FlushPending() {
  FlushTyping();
  std::vector<TPending> Pending;
  Pending.swap(FPending);
  for (const TPending &Typed : Pending) {
    QString Now;
    if (!Typed.Control || !TypedText(Typed.Control, Now) || Now == Typed.Before)
      continue;
    QWidget *Control = Typed.Control;
    if (auto *Tabs = qobject_cast<QTabWidget *>(Control)) {
      RecordPage(Tabs, Tabs->currentIndex());
      continue;
    }
    if (auto *Tree = qobject_cast<QTreeView *>(Control)) {
      if (Tree->currentIndex().isValid())
        RecordTreeItem(Tree, Tree->currentIndex(), TVerb::Pick);
      continue;
    }
    if (auto *Combo = qobject_cast<QComboBox *>(Control);
        (Combo && !Combo->isEditable()) || qobject_cast<QListWidget *>(Control)) {
      if (Now != "-1")
        ControlAction(Control, VerbText(TVerb::Pick), Now);
      continue;
    }
    // A memo takes one word per line; an empty last one ends it with a break.
    const QStringList Parts = IsMultiLine(Control) ? Now.split('\n') : QStringList{Now};
    QString Words;
    bool Sayable = true;
    for (const QString &Part : Parts) {
      const std::optional<QString> Word = QuotedWord(Part);
      Sayable = Sayable && Word;
      Words += ' ' + Word.value_or(QString());
    }
    if (!Sayable) {
      Note("a text typed into " + Control->objectName() + " that a script line cannot hold");
      continue;
    }
    ControlAction(Control, VerbText(TVerb::Set), Words.mid(1));
  }
}

void TScriptRecorder::RecordMenu(const QAction *Item) {
  if (!Item || Item == FIgnored || Item->isSeparator() || Item->menu() || !Item->isEnabled())
    return;
  const std::optional<QStringList> Path = MenuPath(Item);
  if (!Path) {
    // A context menu's item, or a shortcut of an action on no menu: nothing
    // a script can choose.
    FlushPending();
    Note("the item " + QString(Item->text()).remove('&') + " of a menu off the menu bar");
    return;
  }
  const std::optional<QString> Word = QuotedWord(Path->join('|'));
  if (!Word ||
      std::any_of(Path->begin(), Path->end(), [](const QString &Caption) { return Caption.contains('|'); })) {
    FlushPending();
    Note("the menu item " + Path->join(" > ") + ", whose caption a script cannot name");
    return;
  }
  Action(FMainWindow, VerbText(TVerb::Menu) + " " + *Word);
  const auto Is = [Item](QKeySequence::StandardKey Key) {
    return !Item->shortcut().isEmpty() && QKeySequence::keyBindings(Key).contains(Item->shortcut());
  };
  ClipboardAction(Is(QKeySequence::Copy) || Is(QKeySequence::Cut), Is(QKeySequence::Paste));
}

void TScriptRecorder::RecordPage(QTabWidget *Tabs, int Index) {
  QWidget *Window = Tabs->window();
  const QString Caption = Tabs->tabText(Index);
  QTabWidget *Found = nullptr;
  int FoundIndex = -1;
  const std::optional<QString> Word = QuotedWord(Caption);
  if (Word && FirstPageNamed(Window, Caption, Found, FoundIndex) && Found == Tabs && FoundIndex == Index) {
    Action(Window, VerbText(TVerb::Page) + " " + *Word);
    return;
  }
  FlushPending();
  Note("the page " + Caption + " shown, which another page's caption hides");
}

void TScriptRecorder::RecordAssertion(QWidget *Control) {
  QWidget *Window = Control->window();
  if (auto *Bar = qobject_cast<QTabBar *>(Control)) {
    QTabWidget *Tabs = TabsOf(Bar);
    if (Tabs && Tabs == TScriptDriver::FirstTabs(Window)) {
      Action(Window, VerbText(TVerb::ExpectPage) + " " + Pattern(Tabs->tabText(Tabs->currentIndex())));
      return;
    }
  }
  for (QWidget *Widget = Named(Control); Widget && Widget != Window; Widget = Widget->parentWidget()) {
    if (auto *List = qobject_cast<QListWidget *>(Widget->parentWidget()); List && List->viewport() == Widget)
      continue;
    if (!ScriptName(Window, Widget))
      continue;
    if (auto *Button = qobject_cast<QAbstractButton *>(Widget); Button && Button->isCheckable()) {
      ControlAction(Widget, VerbText(TVerb::ExpectChecked), Button->isChecked() ? "on" : "off");
      return;
    }
    QString Text;
    if (TScriptDriver::ControlText(Widget, Text)) {
      ControlAction(Widget, VerbText(TVerb::Expect), Pattern(Text));
      return;
    }
  }
  // The form itself: its caption.
  FlushPending();
  FAsserted = nullptr;
  if (!Address(Window))
    Note("an expectation on " + Window->windowTitle() + ", which a script cannot address there");
}

int TScriptRecorder::RunModal(TForm *Form) {
  FModal.emplace_back(Form);
  FAddressed = nullptr;
  FAsserted = nullptr;
  const int Result = FInner->RunModal(Form);
  std::erase_if(FModal, [Form](const QPointer<QWidget> &Modal) { return Modal.isNull() || Modal == Form; });
  FAsserted = nullptr;
  return Result;
}

int TScriptRecorder::MessageBox(const std::string &Text, const std::string &Caption, unsigned Flags) {
  ++FInDialog;
  const int Result = FInner->MessageBox(Text, Caption, Flags);
  --FInDialog;
  const bool Asks = (Flags & 0x0F) != MB_OK;
  Answer(VerbText(TVerb::ExpectMessage) + " " + Pattern(FromAnsi(Caption)) + " " + Pattern(FromAnsi(Text)) +
         (Asks ? " " + ButtonName(Result) : QString()));
  return Result;
}

void TScriptRecorder::ShowException(const std::string &Title, const std::string &Message) {
  ++FInDialog;
  FInner->ShowException(Title, Message);
  --FInDialog;
  Answer(VerbText(TVerb::ExpectMessage) + " " + Pattern(FromAnsi(Title)) + " " + Pattern(FromAnsi(Message)));
}

void TScriptRecorder::Beep(unsigned Type) {
  FInner->Beep(Type);
  Answer(VerbText(TVerb::ExpectBeep));
}

std::optional<std::string> TScriptRecorder::OpenFile(const TOpenDialogRequest &Request) {
  ++FInDialog;
  std::optional<std::string> Chosen = FInner->OpenFile(Request);
  --FInDialog;
  if (!Chosen) {
    Answer(VerbText(TVerb::AnswerFile) + " cancel");
    return Chosen;
  }
  QString Path = QFileInfo(FromAnsi(*Chosen)).absoluteFilePath();
  if (!FProjectFolder.isEmpty()) {
    const QString Relative = QDir(FProjectFolder).relativeFilePath(Path);
    if (!Relative.startsWith("..") && !QDir::isAbsolutePath(Relative))
      Path = Relative;
  }
  // A relative name that reads as the word "cancel" would cancel.
  const std::optional<QString> Word = QuotedWord(Path == "cancel" ? "./cancel" : Path);
  if (!Word)
    Note("the file " + Path + " chosen, whose name a script line cannot hold");
  else
    Answer(VerbText(TVerb::AnswerFile) + " " + *Word);
  return Chosen;
}

bool TScriptRecorder::IsKeyDown(int VirtualKey) {
  const bool Down = FInner->IsKeyDown(VirtualKey);
  if (!Down)
    return false;
  if (VirtualKey != VK_SHIFT) {
    Note(QString(VirtualKey == VK_CONTROL ? "Ctrl" : "a key") +
         " held during the last action, which a script cannot hold");
    return true;
  }
  // The action that reads Shift is already written: Shift goes down before it
  // and comes up before the next one.
  if (!FShiftOn && FLastAction >= 0) {
    FLines.insert(FLastAction, VerbText(TVerb::Shift) + " on");
    FChangedFrom = std::min(FChangedFrom, FLastAction);
    ++FLastAction;
    FShiftOn = true;
    WriteQuietly();
  }
  return true;
}

unsigned short TScriptRecorder::UserDefaultLangID() {
  // A script's user speaks US English; another language the program reads
  // would make the replay differ.
  const unsigned short Id = FInner->UserDefaultLangID();
  if (Id != 0x0409)
    Note("the user's language read as 0x" + QString::number(Id, 16).rightJustified(4, '0') +
         "; a script plays with 0x0409");
  return Id;
}

bool TScriptRecorder::eventFilter(QObject *Watched, QEvent *Event) {
  if (FInDialog > 0)
    return false;
  // The user's input comes from the window system; a program passing an event
  // on to another widget is not the user acting again.
  if (dynamic_cast<QInputEvent *>(Event) && !Event->spontaneous())
    return false;
  if (FilterMenu(Watched, Event))
    return false;
  auto *Widget = qobject_cast<QWidget *>(Watched);
  if (!Widget)
    return false;
  QWidget *Window = Widget->window();
  if (FilterPopupList(Widget, Event))
    return false;
  // Only the program's windows: not tooltips, menus and other pop-ups.
  if (Window->windowType() == Qt::Popup || Window->windowType() == Qt::ToolTip)
    return false;
  switch (Event->type()) {
  case QEvent::MouseButtonPress:
  case QEvent::MouseButtonRelease:
  case QEvent::MouseButtonDblClick:
    FInputOn = nullptr;
    return FilterMouse(Widget, static_cast<QMouseEvent *>(Event));
  case QEvent::MouseMove:
    FilterDrag(Widget, static_cast<QMouseEvent *>(Event));
    return false;
  case QEvent::KeyPress:
  case QEvent::KeyRelease:
    FInputOn = nullptr;
    return FilterKey(Widget, static_cast<QKeyEvent *>(Event));
  default:
    FilterOther(Widget, Event);
    return false;
  }
}

void TScriptRecorder::RecordButton(QAbstractButton *Button) {
  if (Button->isCheckable())
    ControlAction(Button, VerbText(TVerb::Check),
                  !Button->isChecked() || Button->autoExclusive() ? "on" : "off");
  else
    ControlAction(Button, VerbText(TVerb::Click));
}

bool TScriptRecorder::FilterMenu(QObject *Watched, QEvent *Event) {
  if (Event->type() == QEvent::Shortcut) {
    if (auto *Action = qobject_cast<QAction *>(Watched)) {
      RecordMenu(Action);
      return true;
    }
    // Alt and the letter its caption marks press a button as a click does;
    // a letter that marks more than one only takes the focus there.
    auto *Button = qobject_cast<QAbstractButton *>(Watched);
    if (Button && Button->isEnabled() && !static_cast<QShortcutEvent *>(Event)->isAmbiguous()) {
      RecordButton(Button);
      return true;
    }
    return false;
  }
  auto *Menu = qobject_cast<QMenu *>(Watched);
  if (!Menu)
    return false;
  if (Event->type() == QEvent::MouseButtonRelease) {
    auto *Mouse = static_cast<QMouseEvent *>(Event);
    if (Mouse->button() == Qt::LeftButton)
      RecordMenu(Menu->actionAt(Mouse->position().toPoint()));
    return true;
  }
  if (Event->type() != QEvent::KeyPress)
    return true;
  auto *Key = static_cast<QKeyEvent *>(Event);
  if (Key->key() == Qt::Key_Return || Key->key() == Qt::Key_Enter) {
    RecordMenu(Menu->activeAction());
    return true;
  }
  // A letter chooses the one item whose caption marks it.
  if (Key->text().size() != 1 || !Key->text()[0].isLetterOrNumber())
    return true;
  QAction *Only = nullptr;
  int Count = 0;
  for (QAction *Action : Menu->actions()) {
    const QString Caption = Action->text();
    const qsizetype Amp = Caption.indexOf('&');
    if (Action->isVisible() && Amp >= 0 && Amp + 1 < Caption.size() &&
        Caption[Amp + 1].toLower() == Key->text()[0].toLower()) {
      Only = Action;
      ++Count;
    }
  }
  if (Count == 1)
    RecordMenu(Only);
  return true;
}

bool TScriptRecorder::FilterPopupList(QWidget *Control, QEvent *Event) {
  // A combo box's list is a pop-up window of its own whose parent is the box.
  QWidget *Popup = Control->window();
  auto *Combo = qobject_cast<QComboBox *>(Popup->parentWidget());
  if (!Combo || Popup == Combo->window())
    return false;
  auto *View = qobject_cast<QAbstractItemView *>(Control->parentWidget());
  if (Event->type() == QEvent::MouseButtonRelease && View && View->viewport() == Control) {
    const QModelIndex Row = View->indexAt(static_cast<QMouseEvent *>(Event)->position().toPoint());
    if (Row.isValid() && (Row.flags() & Qt::ItemIsEnabled))
      ControlAction(Combo, VerbText(TVerb::Pick), QString::number(Row.row()));
  } else if (Event->type() == QEvent::KeyPress) {
    const int Key = static_cast<QKeyEvent *>(Event)->key();
    auto *Keyed = qobject_cast<QAbstractItemView *>(Control);
    if (Keyed && (Key == Qt::Key_Return || Key == Qt::Key_Enter) && Keyed->currentIndex().isValid())
      ControlAction(Combo, VerbText(TVerb::Pick), QString::number(Keyed->currentIndex().row()));
  }
  return true;
}

bool TScriptRecorder::FilterMouse(QWidget *Control, QMouseEvent *Event) {
  const QPoint Pos = Event->position().toPoint();
  const bool Left = Event->button() == Qt::LeftButton;
  if (Event->type() == QEvent::MouseButtonPress &&
      (Event->modifiers() & AssertModifiers) == AssertModifiers) {
    RecordAssertion(Control);
    FSwallowRelease = true;
    return true;
  }
  if (Event->type() != QEvent::MouseButtonPress && FSwallowRelease) {
    FSwallowRelease = Event->type() != QEvent::MouseButtonRelease;
    return true;
  }
  if (!Left)
    return false;
  if (QWidget *Editor = Control->window() == FMainWindow ? EditableEditor(Control) : nullptr) {
    FilterEditorMouse(Editor, Event);
    return false;
  }
  if (auto *Tree = qobject_cast<QTreeView *>(Control->parentWidget()); Tree && Tree->viewport() == Control) {
    // The item a click makes current is written as the button comes up (the
    // view chose it as it went down); what it folds or unfolds, as it happens.
    WatchTree(Tree);
    if (Event->type() == QEvent::MouseButtonPress)
      MarkPending(Tree);
    else if (Event->type() == QEvent::MouseButtonRelease)
      FlushPending();
    else if (const QModelIndex Item = Tree->indexAt(Pos);
             Event->type() == QEvent::MouseButtonDblClick && Item.isValid())
      RecordTreeItem(Tree, Item);
    return false;
  }
  auto *List = qobject_cast<QListWidget *>(Control->parentWidget());
  if (List && List->viewport() != Control)
    List = nullptr;
  switch (Event->type()) {
  case QEvent::MouseButtonPress:
    if (auto *Bar = qobject_cast<QTabBar *>(Control)) {
      const int Tab = Bar->tabAt(Pos);
      if (QTabWidget *Tabs = TabsOf(Bar);
          Tabs && Tab >= 0 && Tab != Bar->currentIndex() && Bar->isTabEnabled(Tab)) {
        // Written from the index the click is about to show, before the
        // page's own handlers run.
        RecordPage(Tabs, Tab);
      }
    }
    FPressedOn = Control;
    FPressedAt = Event->globalPosition().toPoint();
    if (QListWidgetItem *Item = List ? List->itemAt(Pos) : nullptr)
      FLineChosenAtPress = Item->isSelected();
    FDragNoted = false;
    return false;
  case QEvent::MouseButtonRelease:
    if (auto *Button = qobject_cast<QAbstractButton *>(Control);
        Button && Button->isDown() && Button->rect().contains(Pos)) {
      RecordButton(Button);
    } else if (List && FPressedOn == Control) {
      // A list clicks only when the button comes up on the line it went down on.
      QListWidgetItem *Item = List->itemAt(Pos);
      if (Item && Item == List->itemAt(Control->mapFromGlobal(FPressedAt)))
        RecordLineClick(List, Item, Event->modifiers());
    }
    FPressedOn = nullptr;
    return false;
  case QEvent::MouseButtonDblClick:
    if (List) {
      QListWidgetItem *Item = List->itemAt(Pos);
      if (!Item)
        return false;
      const QString Row = QString::number(List->row(Item));
      TakeBackPick(List, Row);
      ControlAction(List, VerbText(TVerb::Double), Row);
      // The button coming up after a double click clicks nothing.
      FPressedOn = nullptr;
    }
    return false;
  default:
    return false;
  }
}

void TScriptRecorder::RecordLineClick(QListWidget *List, QListWidgetItem *Item, Qt::KeyboardModifiers Held) {
  const QString Row = QString::number(List->row(Item));
  if ((Held & Qt::ControlModifier) && FLineChosenAtPress && !IsListBox(List)) {
    // The toolkit's list lets Ctrl take its chosen line back as the button
    // comes up; nothing in a script unselects.
    FlushPending();
    Note("line " + Row + " of " + List->objectName() +
         " unselected with Ctrl+click, which a script cannot do");
    return;
  }
  ControlAction(List, VerbText(TVerb::Pick), Row);
}

void TScriptRecorder::FilterDrag(QWidget *Control, QMouseEvent *Event) {
  // Selecting text, scrolling and sliding off a button leave nothing a script
  // would need; anything else dragged (a splitter, an item) is left out.
  if (!(Event->buttons() & Qt::LeftButton) || Control != FPressedOn || FDragNoted ||
      (Event->globalPosition().toPoint() - FPressedAt).manhattanLength() < QApplication::startDragDistance())
    return;
  FDragNoted = true;
  QWidget *Named = Control;
  if (auto *Area = qobject_cast<QAbstractScrollArea *>(Control->parentWidget());
      Area && Area->viewport() == Control)
    Named = Area;
  if (qobject_cast<QLineEdit *>(Named) || IsMultiLine(Named) || qobject_cast<QAbstractButton *>(Named) ||
      qobject_cast<QScrollBar *>(Named) || qobject_cast<QMenu *>(Named))
    return;
  FlushPending();
  const QString Name =
      Named->objectName().isEmpty() ? QString(Named->metaObject()->className()) : Named->objectName();
  Note("a drag on " + Name + " in " + Control->window()->windowTitle());
}

bool TScriptRecorder::FilterKey(QWidget *Control, QKeyEvent *Event) {
  // A key goes to the focus widget first, then up its parents while ignored;
  // the first delivery is the one that counts.
  QWidget *First = QApplication::focusWidget() ? QApplication::focusWidget() : Control->window();
  if (Control != First)
    return false;
  const int Key = Event->key();
  QWidget *Window = Control->window();
  if (Event->type() == QEvent::KeyRelease) {
    auto *Button = qobject_cast<QAbstractButton *>(Control);
    if (Button && Key == Qt::Key_Space && !Event->isAutoRepeat() && Button->isDown())
      RecordButton(Button);
    return false;
  }
  if ((Event->modifiers() & AssertModifiers) == AssertModifiers && Key == Qt::Key_S) {
    // Named after the recording; a name no script line can hold (it ends in a
    // backslash) gives way to a plain one.
    const QString Number = QString::number(++FShots);
    Action(Window, VerbText(TVerb::Shot) + " " +
                       QuotedWord(QFileInfo(FFileName).completeBaseName() + "-" + Number + ".png")
                           .value_or("\"shot-" + Number + ".png\""));
    return true;
  }
  int Page = -1;
  // The platform's page keys show another page whatever control has the
  // focus (a list, an edit, the IDE's editor): written as the page they show,
  // before the page's own handlers run, as a click on its tab is.
  if (QTabWidget *Tabs = nullptr; PageKeyTarget(Control, *Event, Tabs, Page)) {
    RecordPage(Tabs, Page);
    return false;
  }
  const bool Enter = Key == Qt::Key_Return || Key == Qt::Key_Enter;
  QString Text;
  if (Window == FMainWindow && Control == EditableEditor(Control)) {
    RecordEditorKey(Control, Event);
    return false;
  }
  if (auto *Tree = qobject_cast<QTreeView *>(Control)) {
    // Enter on a tree's item does what a double click on it does; other keys
    // move to another item, written when the next action comes, or fold one.
    WatchTree(Tree);
    if (Enter && Tree->currentIndex().isValid())
      RecordTreeItem(Tree, Tree->currentIndex());
    else
      MarkPending(Tree);
    return false;
  }
  // In the main window, Esc and Enter act on the edit they are pressed in
  // (the find and go-to-line bars); a form takes them itself.
  auto *MainEdit = Window == FMainWindow ? qobject_cast<QLineEdit *>(Control) : nullptr;
  if (Key == Qt::Key_Escape && Event->modifiers() == Qt::NoModifier) {
    if (Window != FMainWindow)
      Action(Window, VerbText(TVerb::Key) + " Esc");
    else if (MainEdit)
      KeyAction(Named(Control), "Esc");
    return false;
  }
  if (Enter && !IsMultiLine(Control)) {
    // A push button that Enter presses is clicked; any other passes the key on
    // to its form.
    if (auto *Button = qobject_cast<QPushButton *>(Control);
        Button && (Button->autoDefault() || Button->isDefault())) {
      ControlAction(Button, VerbText(TVerb::Click));
      return false;
    }
    // An edit's text is set before the key that may act on it.
    if (auto *Combo = qobject_cast<QComboBox *>(Named(Control)))
      MarkPending(Combo);
    if (MainEdit)
      MarkPending(Named(Control));
    if (Window != FMainWindow)
      Action(Window, VerbText(TVerb::Key) + " Enter");
    else if (MainEdit)
      KeyAction(Named(Control), "Enter");
    return false;
  }
  if (auto *Bar = qobject_cast<QTabBar *>(Control)) {
    if (QTabWidget *Tabs = TabsOf(Bar))
      MarkPending(Tabs);
    return false;
  }
  if (auto *List = qobject_cast<QListWidget *>(Control)) {
    // With Ctrl, Shift or Alt held the list moves, selects or copies as the
    // toolkit's own does: the key itself, which does the same again. Tab only
    // moves the focus, which a script names controls instead of following.
    if (IsHeldKey(*Event) && Key != Qt::Key_Tab && Key != Qt::Key_Backtab) {
      RecordKey(List, Event);
      return false;
    }
    // The list's click comes with the key, before any later action: the line
    // it moves to is written now. Other keys (a page, a letter) are written
    // when the next action comes.
    const int Line = LineAfterKey(List, Key);
    if (Line >= 0 && Line != ItemIndex(List))
      ControlAction(List, VerbText(TVerb::Pick), QString::number(Line));
    else if (Line < 0)
      MarkPending(List);
    return false;
  }
  if (TypedText(Named(Control), Text))
    MarkPending(Named(Control));
  return false;
}

void TScriptRecorder::TypeInto(QWidget *Editor, const QString &Text) {
  if (FTypingIn != Editor) {
    FlushPending();
    FTypingIn = Editor;
  }
  FTyped += Text;
}

void TScriptRecorder::RecordEditorInput(QWidget *Editor, QInputMethodEvent *Event) {
  // What is still being composed is not in the text yet.
  if (Event->commitString().isEmpty() && Event->replacementLength() == 0)
    return;
  if (Event->replacementLength() == 0 && Event->replacementStart() == 0 &&
      IsTypedCharacter(Event->commitString(), Qt::NoModifier)) {
    TypeInto(Editor, Event->commitString());
    return;
  }
  FlushPending();
  Note("a text an input method put in place of another in " + Editor->objectName());
}

void TScriptRecorder::ClipboardAction(bool Copies, bool Pastes) {
  if (Copies)
    FCopiedAt = FLines.size();
  if (Pastes && !FClipboardOurs && !QGuiApplication::clipboard()->text().isEmpty())
    Note("a paste of what the clipboard held from outside the recording; a replay pastes its own");
}

void TScriptRecorder::RecordEditorKey(QWidget *Editor, QKeyEvent *Event) {
  if (IsModifierKey(Event->key()))
    return;
  if (IsTypedCharacter(Event->text(), Event->modifiers())) {
    TypeInto(Editor, Event->text());
    return;
  }
  RecordKey(Editor, Event);
}

void TScriptRecorder::RecordKey(QWidget *Control, QKeyEvent *Event) {
  if (const std::optional<QString> Name = KeyName(Event->key(), Event->modifiers())) {
    KeyAction(Control, *Name);
    ClipboardAction(Event->matches(QKeySequence::Copy) || Event->matches(QKeySequence::Cut),
                    Event->matches(QKeySequence::Paste));
    return;
  }
  FlushPending();
  Note("the key " + QKeySequence(Event->keyCombination()).toString() + " in " + Control->objectName() +
       ", which a script cannot name");
}

void TScriptRecorder::FilterEditorMouse(QWidget *Editor, QMouseEvent *Event) {
  switch (Event->type()) {
  case QEvent::MouseButtonPress:
  case QEvent::MouseButtonDblClick:
    FEditorPressed = Editor;
    FSelectionAtPress = SelectionOf(Editor);
    FCaretAtPress = CaretOf(Editor);
    return;
  case QEvent::MouseButtonRelease: {
    // The editor has placed its cursor by the time the button comes up.
    const std::pair<int, int> Selection = SelectionOf(Editor);
    const bool Moved = FEditorPressed == Editor && Selection != FSelectionAtPress;
    FEditorPressed = nullptr;
    if (!Moved)
      return;
    const std::optional<QPoint> Caret = CaretOf(Editor);
    const bool Selecting = Selection.first != Selection.second;
    if (!Caret || !FCaretAtPress || Selecting) {
      FlushPending();
      Note((Selecting ? "a selection made with the mouse in " : "the cursor placed with the mouse in ") +
           Editor->objectName() + ", which a script makes with keys");
      return;
    }
    const bool Selected = FSelectionAtPress.first != FSelectionAtPress.second;
    for (const QString &Key : KeysFromTo(*FCaretAtPress, Selected, *Caret))
      KeyAction(Editor, Key);
    return;
  }
  default:
    return;
  }
}

namespace {

// A tree's item as a script's word names it: its captions, parent first; none
// when a caption holds the bar that parts them or the path is no word.
std::optional<QString> TreeItemWord(const QTreeView *Tree, const QModelIndex &Item) {
  const QStringList Path = ItemPath(Item, Tree->rootIndex());
  if (std::any_of(Path.begin(), Path.end(), [](const QString &Caption) { return Caption.contains('|'); }))
    return std::nullopt;
  return QuotedWord(Path.join('|'));
}

QString ItemCaptions(const QTreeView *Tree, const QModelIndex &Item) {
  return ItemPath(Item, Tree->rootIndex()).join(" > ");
}

} // namespace

void TScriptRecorder::TakeBackPick(QWidget *Control, const QString &Item) {
  // A double click's first click is in the "double" line already.
  const std::optional<QString> Name = ScriptName(Control->window(), Control);
  if (!Name || FLastAction != FLines.size() - 1 ||
      FLines.back() != VerbText(TVerb::Pick) + " " + *Name + " " + Item)
    return;
  FLines.removeLast();
  FChangedFrom = std::min(FChangedFrom, FLines.size());
  FLastAction = -1;
}

void TScriptRecorder::RecordTreeItem(QTreeView *Tree, const QModelIndex &Item, TVerb Verb) {
  const std::optional<QString> Word = TreeItemWord(Tree, Item);
  if (Verb == TVerb::Double && Word) {
    // The "double" line makes its item current, as the first click did.
    if (Item == Tree->currentIndex())
      std::erase_if(FPending, [Tree](const TPending &Typed) { return Typed.Control == Tree; });
    TakeBackPick(Tree, *Word);
  }
  if (!Word) {
    FlushPending();
    Note((Verb == TVerb::Double ? "a double click on " : "the item chosen, ") + ItemCaptions(Tree, Item) +
         ", whose caption a script cannot name");
    return;
  }
  ControlAction(Tree, VerbText(Verb), *Word);
}

void TScriptRecorder::WatchTree(QTreeView *Tree) {
  FInputOn = Tree;
  if (std::any_of(FWatched.begin(), FWatched.end(),
                  [Tree](const QPointer<QTreeView> &Watched) { return Watched == Tree; }))
    return;
  std::erase_if(FWatched, [](const QPointer<QTreeView> &Watched) { return Watched.isNull(); });
  FWatched.emplace_back(Tree);
  // Only while the user's own click or key is on the tree: the program opens
  // and closes items too (the project pane opens what comes into view).
  connect(Tree, &QTreeView::collapsed, this, [this, Tree](const QModelIndex &Item) {
    if (Recording() && FInputOn == Tree)
      RecordFold(Tree, Item, true);
  });
  connect(Tree, &QTreeView::expanded, this, [this, Tree](const QModelIndex &Item) {
    if (Recording() && FInputOn == Tree)
      RecordFold(Tree, Item, false);
  });
}

void TScriptRecorder::RecordFold(QTreeView *Tree, const QModelIndex &Item, bool Folded) {
  // The view opens and closes items with nothing in them too, which shows
  // nothing.
  if (!Tree->model() || !Tree->model()->hasChildren(Item))
    return;
  const std::optional<QString> Word = TreeItemWord(Tree, Item);
  if (!Word) {
    FlushPending();
    Note(QString(Folded ? "folding " : "unfolding ") + ItemCaptions(Tree, Item) +
         ", whose caption a script cannot name");
    return;
  }
  ControlAction(Tree, VerbText(TVerb::Fold), *Word + (Folded ? " on" : " off"));
}

void TScriptRecorder::FilterOther(QWidget *Control, QEvent *Event) {
  switch (Event->type()) {
  case QEvent::Close:
    // The main window's close box too: a script closes it the same way, and
    // its question about unsaved files follows.
    if (Control->isWindow() && Event->spontaneous())
      Action(Control, VerbText(TVerb::Close));
    return;
  case QEvent::InputMethod:
    if (Control->window() == FMainWindow && Control == EditableEditor(Control)) {
      RecordEditorInput(Control, static_cast<QInputMethodEvent *>(Event));
      return;
    }
    [[fallthrough]];
  case QEvent::Wheel:
  case QEvent::ContextMenu:
    // The IDE's editor is written key by key, never as a whole text.
    if (Control->window() == FMainWindow && EditableEditor(Control))
      return;
    if (QString Text; TypedText(Named(Control), Text))
      MarkPending(Named(Control));
    return;
  case QEvent::Drop:
    FlushPending();
    Note("a drop onto " +
         (Control->objectName().isEmpty() ? Control->window()->windowTitle() : Control->objectName()));
    return;
  case QEvent::Resize: {
    const auto *Resize = static_cast<QResizeEvent *>(Event);
    if (Control->isWindow() && Event->spontaneous() && Control->isVisible() && Resize->oldSize().isValid() &&
        !Resize->oldSize().isEmpty() && Resize->oldSize() != Resize->size())
      Note("resizing " + Control->windowTitle());
    return;
  }
  default:
    return;
  }
}

} // namespace script
