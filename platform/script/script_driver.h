// The scripted driver: plays a user from a plain-text script, one command a
// line. Modal forms take the lines that follow until they close; message boxes,
// error reports, beeps and file dialogs must each be expected by the line that
// follows the action that caused them.
#pragma once

#include "vcl_application.h"

#include <QPointer>
#include <QString>

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include <QWidget>

class QTabWidget;

namespace vcl {
class TForm;
}

namespace script {

class TScriptDriver;

// Words of a command line, quotes removed; Args[0] is the command.
using TArgs = std::vector<QString>;

// The commands the driver itself knows, in the order of its command table.
enum class TVerb {
  Menu,
  Form,
  Page,
  Set,
  Type,
  Check,
  Pick,
  Double,
  Fold,
  Click,
  Key,
  Close,
  Expect,
  ExpectContains,
  ExpectLine,
  ExpectChecked,
  ExpectPage,
  ExpectMessage,
  ExpectBeep,
  AnswerFile,
  Shift,
  Window,
  Shot,
  WaitFile,
  Count
};

// What a command line needs before it can act.
enum class TCommandPlace {
  Driver, // nothing: it acts on the driver or the program
  Form,   // an open form: the front one, or the window addressed
  Answer, // the action on the line before it: it answers what that showed
};

// One row of the command table: the runner plays it, the recorder writes its
// verb, and the README's table of commands is made from it.
struct TScriptCommand {
  static constexpr std::size_t AnyCount = std::size_t(-1);
  QString Verb{};
  QString Syntax{}; // how a line reads: "check NAME on|off"
  QString Takes{};  // its arguments in words, for "check takes ..."
  std::size_t MinArgs = 0;
  std::size_t MaxArgs = 0;
  QString Does{};     // what it does
  QString Recorded{}; // what a person does that the recorder writes as it
  TCommandPlace Place = TCommandPlace::Form;
  // Input a user gives a window (a click, a key, text): refused on a window a modal form blocks.
  bool UserInput = false;
  // Answers an error text, empty on success. Front is null for a command
  // that acts on the driver. An answer has none: the driver plays it.
  std::function<QString(TScriptDriver &Driver, QWidget *Front, const TArgs &Args)> Run{};
};

// The README's table of those commands: a header and a row each.
QString CommandTableMarkdown(const std::vector<TScriptCommand> &Commands);

class TScriptDriver : public vcl::TApplicationDriver {
public:
  using TArgs = script::TArgs;
  // Answers an error text, empty on success.
  using TCommand = std::function<QString(const TArgs &Args)>;

  // The commands every driver knows, indexed by their verb.
  static const std::vector<TScriptCommand> &BuiltInCommands();
  static const QString &Verb(TVerb Which);

  TScriptDriver(QString ScriptName, const QString &Text);

  // The window that menus and the top-level form commands address.
  void SetMainWindow(QWidget *Window) { FMainWindow = Window; }
  // A command of the embedding program's own (the host's "fail", say), a row
  // of the command table like the driver's own.
  void AddCommand(TScriptCommand Command);
  // A command of a test's own, which checks its arguments itself.
  void AddCommand(const QString &Name, TCommand Command);
  // The built-in commands, then those added.
  std::vector<TScriptCommand> Commands() const;

  // Plays the script until its end or the first failure.
  bool Run();
  bool Failed() const { return !FError.isEmpty(); }
  // Every line has been played.
  bool Finished() const { return FNext >= FLines.size(); }
  // "script:LINE: what happened", empty while nothing failed.
  QString Error() const { return FError; }
  // The same in its parts: the line (from 1) and what happened there.
  int FailedLine() const { return FFailedLine; }
  QString FailureMessage() const { return FFailure; }
  // Holding Shift, as a test may.
  void SetShiftDown(bool Down) { FShiftDown = Down; }
  void SetLanguage(unsigned short LangId) { FLangId = LangId; }
  // A relative path an answer-file line gives names a file in this folder (the
  // project's), so that a script plays on any copy of the project.
  void SetFileFolder(const QString &Folder) { FFileFolder = Folder; }

  int RunModal(vcl::TForm *Form) override;
  int MessageBox(const std::string &Text, const std::string &Caption, unsigned Flags) override;
  void ShowException(const std::string &Title, const std::string &Message) override;
  void Beep(unsigned Type) override;
  std::optional<std::string> OpenFile(const vcl::TOpenDialogRequest &Request) override;
  bool IsKeyDown(int VirtualKey) override;
  unsigned short UserDefaultLangID() override;

  // "*" matches any run of characters, "\*" a star.
  static bool GlobMatch(const QString &Pattern, const QString &Text);
  // Splits a line into words; a double-quoted word may hold spaces, and \" in
  // it stands for a quote. Everything after an unquoted '#' is a comment.
  static bool SplitLine(const QString &Line, TArgs &Words, QString &Error);
  // The text a script sees for a control: a caption, an edit's text, a list's
  // lines joined by line feeds.
  static bool ControlText(QWidget *Control, QString &Text);
  // Line N (from 0) of that text.
  static bool ControlLine(QWidget *Control, std::size_t Number, QString &Line);
  // A caption as a script names it: as shown, or without its accelerator marks.
  static bool CaptionIs(const QString &Actual, const QString &Wanted);
  // The outermost page control of a form, the one expect-page looks at.
  static QTabWidget *FirstTabs(QWidget *Form);

private:
  struct TLine {
    int Number;
    TArgs Words;
  };
  void RunLines(vcl::TForm *Modal);
  void Execute(const TLine &Line);
  QString Dispatch(const TArgs &Args);
  const TScriptCommand *FindCommand(const QString &Verb) const;
  // The actions of the built-in commands; Args[0] is the verb.
  QString RunMenu(const TArgs &Args);
  QString RunShift(const TArgs &Args);
  QString RunWindow(const TArgs &Args);
  static QString RunForm(QWidget *Front, const TArgs &Args);
  static QString RunPage(QWidget *Front, const TArgs &Args);
  static QString RunExpectPage(QWidget *Front, const TArgs &Args);
  static QString RunClose(QWidget *Front, const TArgs &Args);
  static QString RunKey(QWidget *Front, const TArgs &Args);
  static QString RunType(QWidget *Front, const TArgs &Args);
  static QString RunShot(QWidget *Front, const TArgs &Args);
  static QString RunWaitFile(const TArgs &Args);
  static QString RunClick(QWidget *Front, const TArgs &Args);
  static QString RunSet(QWidget *Front, const TArgs &Args);
  static QString RunCheck(QWidget *Front, const TArgs &Args);
  static QString RunPick(QWidget *Front, const TArgs &Args);
  static QString RunFold(QWidget *Front, const TArgs &Args);
  static QString RunExpect(QWidget *Front, const TArgs &Args);
  static QString RunExpectLine(QWidget *Front, const TArgs &Args);
  // The next command line, if it is an answer of the given kind; else fails.
  bool TakeAnswer(const QString &Kind, const QString &What, TArgs &Words);
  void Fail(int Line, const QString &Message);
  QWidget *Front() const;
  QString ChooseMenu(const QString &Path);

  QString FName;
  QString FFileFolder;
  std::vector<TLine> FLines;
  std::size_t FNext = 0;
  int FCurrentLine = 0;
  QString FError;
  int FFailedLine = 0;
  QString FFailure;
  QPointer<QWidget> FMainWindow;
  std::vector<QPointer<vcl::TForm>> FModal;
  // The windows each modal run found open when it began, in step with FModal: a user reaches none
  // of them until it ends (windows opened during the run are not blocked by it, as the platform's
  // modal run disables only the windows it finds).
  std::vector<std::vector<QPointer<QWidget>>> FBlocked;
  // The modal form that keeps the user from W, or none.
  const vcl::TForm *BlockerOf(const QWidget *Window) const;
  QPointer<QWidget> FAddressed;
  std::vector<TScriptCommand> FCommands;
  bool FShiftDown = false;
  unsigned short FLangId = 0x0409;
};

} // namespace script
