// The IDE's main window: menu bar, editor tabs for open files, message pane.
#pragma once

#include "ide_afterfirstpaint.h"
#include "ide_commands.h"
#include "ide_editortabs.h"
#include "ide_model.h"
#include "ide_toolwindows.h"
#include "ota.h"

#include <QMainWindow>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QAction;
class QLabel;
class QMenu;
class QPlainTextEdit;

namespace script {
class TScriptRecorder;
}

namespace ide {

class TCodeEditor;
class TFindBar;
class TGoToLineBar;
class TFormView;
class TProjectPane;

class TMainWindow : public QMainWindow {
  Q_OBJECT
public:
  explicit TMainWindow(TIdeModel &Model);
  ~TMainWindow() override;

  // Puts the expert's menu text on the Help menu with the state it reports;
  // choosing the item calls its Execute. The expert is borrowed.
  QAction *AddExpertItem(ota::TIExpert *Expert);
  // The top-level menu whose caption is Caption ("&Help").
  QMenu *Menu(const QString &Caption) const;
  QTabWidget *EditorTabs() const { return FTabs; }
  QPlainTextEdit *MessagePane() const { return FMessages; }
  TFormView *FormPane() const { return FForm; }
  TProjectPane *ProjectPane() const { return FProjectPane; }
  TFindBar *FindBar() const { return FFindBar; }
  TGoToLineBar *GoToLineBar() const { return FGoToLine; }
  // The editor of the front tab, or null.
  TCodeEditor *FrontEditor() const;
  // Removes the menu items of these experts (their package is going).
  void RemoveExpertItems(const std::vector<ota::TIExpert *> &Experts);

  // The trace and faults that View > API Trace and Tools > Fault Injection show.
  void SetApiLayer(TApiLayer *Layer) { FLayer = Layer; }
  TTraceWindow *TraceWindow();
  TLedgerWindow *LedgerWindow();
  TFaultWindow *FaultWindow();

  // What Component > Install Package and Remove Package do; set by the owner
  // of the package loader. Each answers false when nothing changed.
  std::function<bool(const std::string &)> InstallPackage;
  std::function<bool(const std::string &)> RemovePackage;
  // The files of the packages loaded, which a recording names.
  std::function<std::vector<std::string>()> LoadedPackages;

  // Records what the user does into a script file until stopped (Tools >
  // Record Script...); false with Error when the file cannot be written.
  bool StartRecording(const QString &FileName, QString &Error, bool Stream = false);
  bool StopRecording(QString &Error);
  script::TScriptRecorder *Recorder() const { return FRecorder.get(); }

protected:
  void closeEvent(QCloseEvent *Event) override;

private:
  // The menus' commands, each with what choosing it does here.
  std::vector<TMenuSpec> MenuTable();
  void BuildMenus();
  // The editor tabs made to show the model's shown buffers, in their order.
  void SyncTabs();
  TCodeEditor *NewEditorView(TBuffer &Buffer);
  // The document the tab at Index shows or is to show; null for none.
  const TDocument *DocumentAt(int Index) const;
  // Gives the tab at Index its editor view if it has none yet.
  void ShowTab(int Index);
  // The front tab's view is the one named EditorView.
  void NameFrontView();
  void UpdateTitle();
  void FileOpenClick();
  void ProjectOpenClick();
  void AboutClick();
  void AddToProjectClick();
  void RemoveFromProjectClick();
  void InstallPackageClick(bool Install);
  void ShowFormText();
  // The project pane's double-click: open the file, or show the form.
  void ProjectItemActivated(const std::string &File, int Kind);
  // The status bar's line, column and modified mark, and the front tab's mark.
  void UpdateStatus();
  // An editor action on the front editor; says so when no file is open.
  void OnFrontEditor(const char *Op, void (TCodeEditor::*Act)());
  std::optional<std::string> AskFile(const std::string &Title, const std::string &Filter, bool Save = false);
  void RecordClick();
  void AcceptClose(QCloseEvent *Event);
  void ShowRecording();

  TIdeModel &FModel;
  TEditorTabs *FTabs;
  QPlainTextEdit *FMessages;
  TFormView *FForm;
  TProjectPane *FProjectPane;
  TFindBar *FFindBar;
  TGoToLineBar *FGoToLine;
  QLabel *FStatusPosition;
  QLabel *FStatusModified;
  std::vector<std::pair<ota::TIExpert *, QAction *>> FExpertItems;
  std::vector<QMenu *> FMenus;
  bool FRebuilding = false;
  // The help context of the next expert's item: after the menus' own.
  int FNextHelpContext = 0;
  TApiLayer *FLayer = nullptr;
  TTraceWindow *FTrace = nullptr;
  TLedgerWindow *FLedger = nullptr;
  TFaultWindow *FFaultWindow = nullptr;
  std::unique_ptr<script::TScriptRecorder> FRecorder;
  QAction *FRecordItem = nullptr;
  QLabel *FRecordLabel = nullptr;
  // The watch of the files a desktop opened waits for the window's first
  // paint.
  TAfterFirstPaint FFirstPaint;
};

} // namespace ide
