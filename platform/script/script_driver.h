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

class TScriptDriver : public TApplicationDriver {
public:
  // Words of a command line, quotes removed; Args[0] is the command.
  using TArgs = std::vector<QString>;
  // Answers an error text, empty on success.
  using TCommand = std::function<QString(const TArgs &Args)>;

  TScriptDriver(QString ScriptName, const QString &Text);

  // The window that menus and the top-level form commands address.
  void SetMainWindow(QWidget *Window) { FMainWindow = Window; }
  // A command of the embedding program's own (the host's "fail", say).
  void AddCommand(const QString &Name, TCommand Command);

  // Plays the script until its end or the first failure.
  bool Run();
  bool Failed() const { return !FError.isEmpty(); }
  // Every line has been played.
  bool Finished() const { return FNext >= FLines.size(); }
  // "script:LINE: what happened", empty while nothing failed.
  QString Error() const { return FError; }
  // Holding Shift, as a test may.
  void SetShiftDown(bool Down) { FShiftDown = Down; }
  void SetLanguage(unsigned short LangId) { FLangId = LangId; }
  // A relative path an answer-file line gives names a file in this folder (the
  // project's), so that a script plays on any copy of the project.
  void SetFileFolder(const QString &Folder) { FFileFolder = Folder; }

  int RunModal(TForm *Form) override;
  int MessageBox(const std::string &Text, const std::string &Caption, unsigned Flags) override;
  void ShowException(const std::string &Title, const std::string &Message) override;
  void Beep(unsigned Type) override;
  std::optional<std::string> OpenFile(const TOpenDialogRequest &Request) override;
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
  static bool ControlLine(QWidget *Control, std::size_t N, QString &Line);
  // A caption as a script names it: as shown, or without its accelerator marks.
  static bool CaptionIs(const QString &Actual, const QString &Wanted);
  // The outermost page control of a form, the one expect-page looks at.
  static QTabWidget *FirstTabs(QWidget *Form);

private:
  struct TLine {
    int Number;
    TArgs Words;
  };
  void RunLines(TForm *Modal);
  void Execute(const TLine &Line);
  QString ExecuteOn(QWidget *Front, const TArgs &A);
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
  QPointer<QWidget> FMainWindow;
  std::vector<QPointer<TForm>> FModal;
  QPointer<QWidget> FAddressed;
  std::vector<std::pair<QString, TCommand>> FCommands;
  bool FShiftDown = false;
  unsigned short FLangId = 0x0409;
};

} // namespace vcl
