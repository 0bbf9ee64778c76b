// Records what a person does in the GUI as a script that plays it back. It is
// the application object's driver, standing in front of the one that was
// installed (message boxes, error reports, beeps, file dialogs and modal runs
// pass through it and are written down with their answers), and an
// application-wide event filter that sees clicks, keys and typing before the
// widgets do, so each action is written before anything it causes.
#pragma once

#include "script_driver.h"
#include "vcl_application.h"

#include <QFile>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QAbstractButton;
class QAction;
class QEvent;
class QInputMethodEvent;
class QKeyEvent;
class QListWidget;
class QListWidgetItem;
class QMouseEvent;
class QModelIndex;
class QTabWidget;
class QTreeView;

namespace script {

class TScriptRecorder : public QObject, public vcl::TApplicationDriver {
  Q_OBJECT
public:
  // Stream: the recording goes to FileName as a stream ("-" is standard
  // output), each line appended and flushed, for a pipe that reads it as it
  // comes. Otherwise FileName is a regular file of its own, rewritten whole
  // after every line; a link or a special file there is refused.
  explicit TScriptRecorder(QString FileName, bool Stream = false);
  ~TScriptRecorder() override;

  // The window whose menu bar the menus are chosen from.
  void SetMainWindow(QWidget *Window) { FMainWindow = Window; }
  // Files chosen inside this folder are written relative to it.
  void SetProjectFolder(const QString &Folder) { FProjectFolder = Folder; }
  // A menu item never recorded (the one that stops the recording).
  void IgnoreAction(QAction *Item) { FIgnored = Item; }

  // The packages loaded, which the heading names so that a replay loads them.
  void SetPackages(const QStringList &Packages) { FPackages = Packages; }
  // A package loaded while the recording is on: the heading names it from
  // now on, after the packages it names already, so that a replay loads it.
  void AddPackage(const QString &Package);
  // Writes the heading and takes over the application object's driver and
  // its events; false with Error when the file cannot be written.
  bool Start(const QString &Project, QString &Error);
  // The packages a recording's heading names: its "# package" lines before
  // the first command.
  static QStringList RecordedPackages(const QString &ScriptText);
  // Gives the driver back and writes the file a last time; false with Error
  // when it could not be written.
  bool Stop(QString &Error);
  bool Recording() const { return FInner != nullptr; }
  QString FileName() const { return FFileName; }
  // The script so far, pending texts included.
  QStringList Lines();

  int RunModal(vcl::TForm *Form) override;
  int MessageBox(const std::string &Text, const std::string &Caption, unsigned Flags) override;
  void ShowException(const std::string &Title, const std::string &Message) override;
  void Beep(unsigned Type) override;
  std::optional<std::string> OpenFile(const vcl::TOpenDialogRequest &Request) override;
  bool IsKeyDown(int VirtualKey) override;
  unsigned short UserDefaultLangID() override;

  // Held with a click on a control: records an expectation of it instead of
  // clicking. Held with S: records a picture of the front form.
  static constexpr Qt::KeyboardModifiers AssertModifiers = Qt::ControlModifier | Qt::AltModifier;

signals:
  // A stream that cannot be written any more (its reader went away): nothing
  // more is sent down it, and the recording is the owner's to stop. Sent
  // once, from inside the action being recorded: a receiver that stops the
  // recording does so from its own event (a queued connection).
  void StreamLost(const QString &Error);

protected:
  bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
  // A control whose text or index the user is changing; written once, when
  // the next action comes, if it then differs from Before.
  struct TPending {
    QPointer<QWidget> Control;
    QString Before;
  };

  bool FilterMenu(QObject *Watched, QEvent *Event);
  bool FilterPopupList(QWidget *Control, QEvent *Event);
  bool FilterMouse(QWidget *Control, QMouseEvent *Event);
  bool FilterKey(QWidget *Control, QKeyEvent *Event);
  void FilterDrag(QWidget *Control, QMouseEvent *Event);
  // A click on a line of a list, the button coming up where it went down.
  void RecordLineClick(QListWidget *List, QListWidgetItem *Item, Qt::KeyboardModifiers Held);
  void FilterOther(QWidget *Control, QEvent *Event);
  void RecordAssertion(QWidget *Control);
  void RecordMenu(const QAction *Item);
  // A button clicked: "check" for one that is checked by it, else "click".
  void RecordButton(QAbstractButton *Button);
  void RecordPage(QTabWidget *Tabs, int Index);
  // A key in the IDE's editor: a character joins the run being typed, any
  // other key is a line of its own.
  void RecordEditorKey(QWidget *Editor, QKeyEvent *Event);
  // What an input method commits there: typed text, or a note when it takes
  // the place of text already there.
  void RecordEditorInput(QWidget *Editor, QInputMethodEvent *Event);
  void TypeInto(QWidget *Editor, const QString &Text);
  // "key KEY NAME" for a key pressed on Control, or a comment when a script
  // has no name for it; a copy, cut or paste it makes is followed.
  void RecordKey(QWidget *Control, QKeyEvent *Event);
  // After an action's line: a copy or cut it made, or a paste of what the
  // recording did not put on the clipboard, which is a comment.
  void ClipboardAction(bool Copies, bool Pastes);
  // A click in the IDE's editor that moved its cursor, written as the keys
  // that move it there; a selection made with the mouse is left out.
  void FilterEditorMouse(QWidget *Editor, QMouseEvent *Event);
  // A tree's item double-clicked, or Enter pressed on it; or made current.
  void RecordTreeItem(QTreeView *Tree, const QModelIndex &Item, TVerb Verb = TVerb::Double);
  // Takes back the line that picked Item of Control just now: a double
  // click's first click, which the "double" line does too.
  void TakeBackPick(QWidget *Control, const QString &Item);
  // The user's click or key is on Tree: what it folds or unfolds is written.
  void WatchTree(QTreeView *Tree);
  void RecordFold(QTreeView *Tree, const QModelIndex &Item, bool Folded);

  // An action on a control of Window: the pending texts first, then what makes
  // the script address Window, then the line.
  void Action(QWidget *Window, const QString &Line);
  // The line for Control on its window, or a comment when it has no name.
  void ControlAction(QWidget *Control, const QString &Command, const QString &Rest = {});
  // "key KEY NAME" for Control: the key goes to the control named.
  void KeyAction(QWidget *Control, const QString &Key);
  // The line Make makes of Control's name, or a comment when it has none.
  void NamedAction(QWidget *Control, const QString &Command,
                   const std::function<QString(const QString &)> &Make);
  // The answer to what the last action caused, written right after it.
  void Answer(const QString &Line);
  void Note(const QString &What);
  QString Pattern(const QString &Text) const;
  bool Address(QWidget *Window);
  void FlushPending();
  // The run of characters typed into the IDE's editor, as one "type" line.
  void FlushTyping();
  void MarkPending(QWidget *Control);
  void Append(const QString &Line);
  bool Write(QString &Error);
  bool WriteStream(QString &Error);
  void WriteQuietly();

  QString FFileName;
  QStringList FPackages;
  QString FProjectFolder;
  QPointer<QWidget> FMainWindow;
  QPointer<QAction> FIgnored;
  vcl::TApplicationDriver *FInner = nullptr;
  QStringList FLines;
  bool FStream = false;
  std::unique_ptr<QFile> FOut;
  // Lines already sent down the stream.
  qsizetype FSent = 0;
  // Why the stream cannot be written, once it cannot: a line torn at a
  // write that failed cannot be mended by sending more.
  QString FStreamError;
  // The recording's file while it is on, where each line written ends in it,
  // and the first line changed since (lines put in or taken back).
  std::unique_ptr<QFile> FFile;
  std::vector<qint64> FLineEnds;
  qsizetype FChangedFrom = 0;
  // Where the last action's line is, so that a Shift read during it goes in
  // front of it.
  qsizetype FLastAction = -1;
  bool FShiftOn = false;
  // While a driver's own dialog (a message box, a file dialog) is up its
  // widgets are not the program's: the answer is what gets recorded.
  int FInDialog = 0;
  bool FSwallowRelease = false;
  // Where the left button went down, to tell a drag from a click.
  QPointer<QWidget> FPressedOn;
  QPoint FPressedAt;
  // Whether the line of a list the button went down on was chosen already.
  bool FLineChosenAtPress = false;
  bool FDragNoted = false;
  int FShots = 0;
  std::vector<TPending> FPending;
  // The trees whose folding is watched, and the one the user's click or key
  // in hand is on.
  std::vector<QPointer<QTreeView>> FWatched;
  QPointer<QTreeView> FInputOn;
  // The IDE's editor a run of characters is being typed into, and the run.
  QPointer<QWidget> FTypingIn;
  QString FTyped;
  // The IDE's editor the left button went down in, and its selection then
  // (anchor and cursor).
  QPointer<QWidget> FEditorPressed;
  std::pair<int, int> FSelectionAtPress{};
  std::optional<QPoint> FCaretAtPress;
  // Whether the clipboard holds what a recorded copy or cut put there, and
  // how many lines there were right after the last such action.
  bool FClipboardOurs = false;
  qsizetype FCopiedAt = -1;
  // What the script addresses: the modal forms, a modeless window, and the
  // front form whose caption was last asserted.
  std::vector<QPointer<QWidget>> FModal;
  QPointer<QWidget> FAddressed;
  QPointer<QWidget> FAsserted;
  QString FAssertedCaption;
};

} // namespace script
